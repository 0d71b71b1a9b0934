#ifndef INTAKE_TEST_SUPPORT_H
#define INTAKE_TEST_SUPPORT_H

// What the intake tests share: a records database for diagnosis rows, the
// notes written into it, and a listing of every file below a folder (to see
// that nothing was written outside the station's folders).

#include <QString>
#include <QStringList>

namespace tessel::test {

// Copies the default records database into strFolder as "Record.sqlite".
bool MakeRecordsDatabase(const QString& strFolder);
// The notes of the system diagnosis rows of strFolder + "/Record.sqlite".
QStringList DiagnosisNotes(const QString& strFolder);
// Every file below strFolder, relative to it, sorted.
QStringList FilesBelow(const QString& strFolder);

} // namespace tessel::test

#endif
