#ifndef TESSEL_TEST_LOG_FIXTURE_H
#define TESSEL_TEST_LOG_FIXTURE_H

// Fixtures of the business-day tests: a fresh records database from the
// built default, filled by SQL; settings files; the day's files read back.

#include "RecordDataTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tessel::test::logs {

// The station's Record.sqlite in the data folder, a fresh copy of the
// default built beside the program (taken from strDefaultFolder when set).
QString FreshRecordDb(const QString& strDefaultFolder = QString());
QString RecordDb();
// Runs statements on the station's Record.sqlite (or another database
// file) in one transaction.
bool Exec(const QStringList& statements);
bool ExecOn(const QString& strDb, const QStringList& statements);
// A profile file from (section, key, value) triples.
bool WriteProfileFile(const QString& strFile, const QList<QStringList>& keys);
// N480BackendSet.xml of the data folder.
QString SettingsFile();
QByteArray ReadBytes(const QString& strFile);

// Export settings of a fixture: daily, "," and date type 9, metric paper,
// store "Shop" "001", the given export folder, keep periods long enough to
// keep everything.
MINILAB_LOG_EXPORT_INFO Info(const QString& strExportFolder);

QDateTime At(const QString& strStamp); // "yyyy-MM-dd hh:mm[:ss[.zzz]]"

} // namespace tessel::test::logs

#endif
