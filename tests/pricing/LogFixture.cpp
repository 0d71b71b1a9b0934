/*
 * Gives a test a known data folder and reads the results back: FreshRecordDb copies the default
 * database, Exec fills it with SQL, WriteProfileFile writes settings, and ReadBytes returns what a
 * close left. FreshRecordDb has to come before Exec, because SQLite creates an empty database when
 * the file is absent. Failures come back as false, an empty string, empty bytes or an invalid
 * QDateTime, so callers check them.
 */
#include "LogFixture.h"

#include "TesselPlaces.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>

namespace tessel::test::logs {

QString RecordDb() { return tessel::UserDataFolder() + QStringLiteral("/Record.sqlite"); }

QString SettingsFile() { return tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"); }

QString FreshRecordDb(const QString& strDefaultFolder)
{
    QDir().mkpath(tessel::UserDataFolder());
    // QFile::copy never overwrites, so an old database has to go first or the copy fails.
    QFile::remove(RecordDb());
    const QString folder = strDefaultFolder.isEmpty() ? tessel::ProgramFolder() : strDefaultFolder;
    if (!QFile::copy(folder + QStringLiteral("/Record_Default.sqlite"), RecordDb()))
        return QString();
    // The copy takes over the permissions of its source; a read-only default would otherwise
    // refuse the inserts.
    QFile::setPermissions(RecordDb(), QFile::ReadOwner | QFile::WriteOwner);
    return RecordDb();
}

bool Exec(const QStringList& statements) { return ExecOn(RecordDb(), statements); }

bool ExecOn(const QString& strDb, const QStringList& statements)
{
    static QAtomicInteger<int> s_calls;
    // Qt's connection names are shared by the whole process, and reusing one replaces the earlier
    // connection. The counter gives each call its own.
    const QString name = QStringLiteral("fixture_exec_%1").arg(s_calls.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        // db and q live in an inner block so that both are gone before removeDatabase, which
        // complains about a connection still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(strDb);
        if (db.open()) {
            ok = db.transaction();
            QSqlQuery q(db);
            for (const QString& s : statements) {
                // The first failed statement ends the run without a commit, and closing the
                // connection then drops the earlier inserts too.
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

bool WriteProfileFile(const QString& strFile, const QList<QStringList>& keys)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n";
    QStringList sections;
    // Sections keep the order of first appearance, so the triples of one section need not be
    // adjacent.
    for (const QStringList& k : keys)
        if (!sections.contains(k.at(0)))
            sections << k.at(0);
    for (const QString& s : sections) {
        xml += "    <Section Name=\"" + s.toUtf8() + "\">\n";
        for (const QStringList& k : keys)
            if (k.at(0) == s)
                xml += "        <Key data=\"" + k.at(2).toHtmlEscaped().toUtf8() + "\">" + k.at(1).toUtf8() +
                       "</Key>\n";
        xml += "    </Section>\n";
    }
    xml += "</Kelv>\n";
    QDir().mkpath(QFileInfo(strFile).path());
    QFile f(strFile);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(xml) == xml.size();
}

QByteArray ReadBytes(const QString& strFile)
{
    QFile f(strFile);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

MINILAB_LOG_EXPORT_INFO Info(const QString& strExportFolder)
{
    MINILAB_LOG_EXPORT_INFO info;
    info.strExportFolder = strExportFolder;
    info.byExportPeriodUnit = 1;
    info.byExportPeriodDay = 0;
    info.strDataIntervalSymbol = QStringLiteral(",");
    info.iFileKeepPeriodDay = 100000;
    info.iKeepPeriodDay = 100000;
    info.tmExportTime = QTime(8, 0);
    info.tmBusinessDayTime = QTime(8, 0);
    info.strStoreName = QStringLiteral("Shop");
    info.strStoreCode = QStringLiteral("001");
    info.byDateType = 9;
    info.byMeasureUnit = 0;
    info.strHomeFolder = QDir::homePath();
    return info;
}

QDateTime At(const QString& strStamp)
{
    // fromString has to match the whole text, so "2010-03-07 08:00" fails the two longer formats
    // and is read by the third.
    for (const char* f : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(strStamp, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    return QDateTime();
}

} // namespace tessel::test::logs
