#ifndef TESSEL_TEST_LOG_VIEWER_FIXTURE_H
#define TESSEL_TEST_LOG_VIEWER_FIXTURE_H

// Fixtures of the log window tests: the test places with a program folder
// of their own, a records database from the built default filled by SQL,
// the kiosk program's database for the viewers' events, settings files and
// the save dialog answered by script.

#include "LogDialogInfo.h"
#include "TestSupport.h"

#include <QString>
#include <QStringList>

#include <memory>

class QDialog;

namespace tessel::test::logviewers {

class Places
{
public:
    Places();
    ~Places();
    LOG_DIALOG_INFO Info() const;
    QString RecordDb() const;
    QString KioskDb() const;
    QString ProgramFolder() const;
    bool Exec(const QStringList& statements, const QString& strDb = QString()) const;
    // N480BackendSet.xml of the data folder from (section, key, value).
    bool WriteSettings(const QList<QStringList>& keys) const;
    QString Setting(const QString& strSection, const QString& strKey) const;
    // System.xml in the program folder.
    bool WriteDescriptions(const QList<QPair<int, QString>>& codes) const;
    // The kiosk program's events: their codes in order.
    QStringList KioskEvents() const;

private:
    std::unique_ptr<TemporaryPlaces> m_places;
};

// A prompt script that answers a save dialog with the file (empty: cancel)
// and leaves any other box to be closed.
void AnswerSaveDialog(QDialog* pDialog, const QString& strFile);

QByteArray ReadFile(const QString& strFile);

} // namespace tessel::test::logviewers

#endif
