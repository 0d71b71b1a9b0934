#include "LogViewerFixture.h"

#include "KVTool5.h"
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

namespace {

bool WriteProfile(const QString& strFile, const QList<QStringList>& keys)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n";
    QStringList sections;
    for (const QStringList& k : keys)
        if (!sections.contains(k.at(0)))
            sections << k.at(0);
    for (const QString& s : sections) {
        xml += "  <Section Name=\"" + s.toUtf8() + "\">\n";
        for (const QStringList& k : keys)
            if (k.at(0) == s)
                xml += "    <Key data=\"" + k.at(2).toHtmlEscaped().toUtf8() + "\">" + k.at(1).toUtf8() + "</Key>\n";
        xml += "  </Section>\n";
    }
    xml += "</Kelv>\n";
    QDir().mkpath(QFileInfo(strFile).path());
    QFile f(strFile);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xml) == xml.size();
}

} // namespace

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
    static QAtomicInteger<int> s_calls;
    const QString name = QStringLiteral("viewer_fixture_%1").arg(s_calls.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(strDb.isEmpty() ? RecordDb() : strDb);
        if (db.open()) {
            ok = db.transaction();
            QSqlQuery q(db);
            for (const QString& s : statements) {
                if (!ok)
                    break;
                ok = q.exec(s);
                if (!ok)
                    qWarning() << "fixture statement failed" << s << q.lastError().text();
            }
            q.clear();
            ok = ok && db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool Places::WriteSettings(const QList<QStringList>& keys) const
{
    return WriteProfile(tessel::UserDataFolder() + "/N480BackendSet.xml", keys);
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
    return WriteProfile(ProgramFolder() + "/System.xml", keys);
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
    QFile f(strFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace tessel::test::logviewers
