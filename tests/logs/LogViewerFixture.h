#ifndef TESSEL_TEST_LOG_VIEWER_FIXTURE_H
#define TESSEL_TEST_LOG_VIEWER_FIXTURE_H

// Fixtures of the log window tests: the test places with a program folder
// of their own, a records database from the built default filled by SQL,
// the kiosk program's database for the viewers' events, settings files and
// the save dialog answered by script.

#include "LogDialogInfo.h"
#include "TestSupport.h"

#include <QDate>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QTreeWidget>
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

// One viewer over the places' record, with its widgets by object name and
// the clicks of a query.
template <typename Dlg>
struct ViewerUnderTest
{
    LOG_DIALOG_INFO info;
    std::unique_ptr<Dlg> dlg;
    explicit ViewerUnderTest(const Places& places) : info(places.Info())
    {
        dlg = std::make_unique<Dlg>(&info, nullptr, Qt::Widget);
    }
    template <typename W>
    W* W_(const char* name) const
    {
        return dlg->template findChild<W*>(QString::fromLatin1(name));
    }
    QTreeWidget* Tree() const { return dlg->template findChild<QTreeWidget*>(); }
    void Range(const QDate& from, const QDate& to) const
    {
        W_<QRadioButton>("DateRadioButton")->click();
        W_<QDateTimeEdit>("StartDateTimeEdit")->setDate(from);
        W_<QDateTimeEdit>("EndDateTimeEdit")->setDate(to);
    }
    void Query() const { W_<QPushButton>("QueryPushButton")->click(); }
};

// A prompt script that answers a save dialog with the file (empty: cancel)
// and leaves any other box to be closed.
void AnswerSaveDialog(QDialog* pDialog, const QString& strFile);

QByteArray ReadFile(const QString& strFile);

} // namespace tessel::test::logviewers

#endif
