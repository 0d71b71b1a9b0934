#include "LogViewerFixture.h"

#include "KVTool5.h"
#include "LogFixture.h"
#include "SqlRows.h"
#include "TesselPlaces.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace tessel::test::logviewers {

Places::Places()
{
    const QString built = tessel::ProgramFolder();
    m_places = std::make_unique<TemporaryPlaces>(true);
    QDir().mkpath(tessel::UserDataFolder());
    QDir().mkpath(tessel::KioskFolder());
    QFile::copy(built + "/Record_Default.sqlite", RecordDb());
    QFile::setPermissions(RecordDb(), QFile::ReadOwner | QFile::WriteOwner);
    QFile::copy(built + "/Record_Default.sqlite", KioskDb());
    QFile::setPermissions(KioskDb(), QFile::ReadOwner | QFile::WriteOwner);
}

Places::~Places() = default;

LOG_DIALOG_INFO Places::Info() const
{
    LOG_DIALOG_INFO info;
    info.bLanguage = 1;
    info.strAppFolder = ProgramFolder();
    info.strDataFolder = tessel::UserDataFolder();
    return info;
}

QString Places::RecordDb() const { return tessel::UserDataFolder() + "/Record.sqlite"; }
QString Places::KioskDb() const { return tessel::KioskFolder() + "/RecordDb.sqlite"; }
QString Places::ProgramFolder() const { return tessel::ProgramFolder(); }

bool Places::Exec(const QStringList& statements, const QString& strDb) const
{
    return tessel::test::logs::ExecOn(strDb.isEmpty() ? RecordDb() : strDb, statements);
}

bool Places::WriteSettings(const QList<QStringList>& keys) const
{
    return tessel::test::logs::WriteProfileFile(tessel::UserDataFolder() + "/N480BackendSet.xml", keys);
}

QString Places::Setting(const QString& strSection, const QString& strKey) const
{
    QString v;
    CKVTool5().ReadProfile(strSection, strKey, v, QStringLiteral("<missing>"),
                           tessel::UserDataFolder() + "/N480BackendSet.xml");
    return v;
}

bool Places::WriteDescriptions(const QList<QPair<int, QString>>& codes) const
{
    QList<QStringList> keys;
    for (const auto& c : codes)
        keys << QStringList{"Description", QString::number(c.first), c.second};
    return tessel::test::logs::WriteProfileFile(ProgramFolder() + "/System.xml", keys);
}

QStringList Places::KioskEvents() const
{
    return QueryRows(KioskDb(), "Select SystemCodeId from System_Diagnosis_Table order by SystemDiagnosisId");
}

void AnswerSaveDialog(QDialog* pDialog, const QString& strFile)
{
    auto* pFiles = qobject_cast<QFileDialog*>(pDialog);
    if (!pFiles)
        return;
    if (strFile.isEmpty()) {
        pDialog->done(QDialog::Rejected);
        return;
    }
    pFiles->selectFile(strFile);
    pDialog->done(QDialog::Accepted);
}

QByteArray ReadFile(const QString& strFile)
{
    return tessel::test::logs::ReadBytes(strFile);
}

} // namespace tessel::test::logviewers
