// The upgrade of a data folder of the older database layout: SettingDb.sqlite
// with DBVersion rows keyed by VerIdNo, RecordDb.sqlite with DB_Version_Table.

#include "RecordDatabase.h"

#include "KVTool5.h"
#include "RecordsConnection.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>

#include <cstdio>

namespace tessel::records {

namespace {

constexpr int kDefaultUnreadable = 99;
// The same for the user's files, but with the opposite effect: with a default version of 3, the
// test 3 < 999 holds, so an unreadable user file takes the branch that backs it up and replaces
// it.
constexpr int kFolderUnreadable = 999;

// Versions of VerIdNo 1, 3, 4 and 7; iMissing for a key without a row, all
// iMissing when the file does not open or the query fails.
QMap<int, int> ReadOlderSettingVersions(const QString& strFile, int iMissing, bool* pbOpened)
{
    // The four keys inserted here also act as the filter for the loop below: a row whose VerIdNo
    // is not in the map is ignored.
    QMap<int, int> v{{1, iMissing}, {3, iMissing}, {4, iMissing}, {7, iMissing}};
    *pbOpened = false;
    // SQLite by default creates a missing database file on open, so existence is tested first.
    if (!QFileInfo::exists(strFile))
        return v;
    ScopedConnection conn(QString(), strFile, ConnectionSettings::All);
    if (!conn.isOpen())
        return v;
    *pbOpened = true;
    QSqlQuery query(conn.db());
    if (query.exec(QStringLiteral("SELECT VerIdNo, Version FROM DBVersion"))) {
        while (query.next()) {
            const int id = ToInt32(query.value(0));
            if (v.contains(id))
                v[id] = ToInt32(query.value(1));
        }
    }
    // Ends the statement while the connection is still open; conn is declared before query and so
    // outlives it.
    query.clear();
    return v;
}

// The version of the first DB_Version_Table row (0 for an empty table);
// iFailed when the query fails. *pbOpened tells whether the file opened.
int ReadOlderRecordVersion(const QString& strFile, int iFailed, bool* pbOpened)
{
    *pbOpened = false;
    if (!QFileInfo::exists(strFile))
        return iFailed;
    ScopedConnection conn(QString(), strFile, ConnectionSettings::All);
    if (!conn.isOpen())
        return iFailed;
    *pbOpened = true;
    // Three results are possible: iFailed when the query fails, 0 when the table has no row,
    // otherwise the first row's version. The value goes through trimmed text, so a stored " 2 " is
    // converted from "2".
    int v = iFailed;
    QSqlQuery query(conn.db());
    if (query.exec(QStringLiteral("SELECT Version FROM DB_Version_Table")))
        v = query.next() ? ToInt32(ToText(query.value(0)).trimmed()) : 0;
    query.clear();
    return v;
}

// A profile counts as valid when the whole file parses as XML and its root element is Kelv. A
// missing or unopenable file gives false as well, so the caller needs no separate existence test.
bool IsValidProfile(const QString& strFile)
{
    QFile f(strFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QDomDocument doc;
    return doc.setContent(&f) && doc.documentElement().tagName() == QLatin1String("Kelv");
}

// Replaces strTarget by strSource in one step (the target may exist).
bool RenameOver(const QString& strSource, const QString& strTarget)
{
    // The byte arrays from encodeName are temporaries that live until the end of the full
    // expression, so both pointers stay valid during the call.
    return std::rename(QFile::encodeName(strSource).constData(), QFile::encodeName(strTarget).constData()) == 0;
}

// The settings database opens and holds its DBVersion rows.
bool IsUsableSettingDb(const QString& strFile)
{
    bool bOpened = false;
    // With 999 as the missing value, a file that opens but has no row for VerIdNo 1, or whose
    // query fails, is refused just like one that does not open.
    const QMap<int, int> v = ReadOlderSettingVersions(strFile, kFolderUnreadable, &bOpened);
    return bOpened && v.value(1) != kFolderUnreadable;
}

} // namespace

// Checks both defaults, then handles the back-end settings, the settings database and the record
// database in that order. The version of VerIdNo 1 picks the route for the settings database.
// Failure is reported in two ways: a direct return of false skips the remaining steps, while
// bComplete = false marks a file left as it was and lets the later steps run.
bool CRecordDatabase::UpgradeOldDatabases(QString strDefaultBackendSet, QString strDefaultSettingDb,
                                          QString strDefaultRecordDb, QString strDataFolder)
{
    const QString U = strDataFolder + QLatin1Char('/');
    const QString settingDb = U + QLatin1String(kOlderSettingDb);
    const QString settingTmp = U + QLatin1String(kOlderSettingTmp);
    const QString recordDb = U + QLatin1String(kOlderRecordDb);
    bool bComplete = true;

    // 1. Default settings versions.
    bool bOpened = false;
    // Both defaults are read before anything in the data folder is copied or removed, so a missing
    // or unreadable default leaves the user's files as they were.
    const QMap<int, int> def = ReadOlderSettingVersions(strDefaultSettingDb, kDefaultUnreadable, &bOpened);
    if (!bOpened || def.value(1) == kDefaultUnreadable)
        return false;

    // 2. Default record version.
    const int iDefaultRecord = ReadOlderRecordVersion(strDefaultRecordDb, kDefaultUnreadable, &bOpened);
    if (!bOpened || iDefaultRecord == kDefaultUnreadable)
        return false;

    // 3. Back-end settings file.
    {
        const QString user = U + QLatin1String(kBackendSettings);
        // The test here is validity alone; unlike in UpgradeDatabases, the version number inside
        // the profile plays no part.
        if (!IsValidProfile(user)) {
            QDir().mkpath(strDataFolder);
            // QFile::copy does not overwrite, so an invalid profile has to go before the default
            // can take its place.
            QFile::remove(user);
            if (!QFile::copy(strDefaultBackendSet, user))
                return false;
            CKVTool5 tool;
            // The fresh copy holds the default's values, so both folder paths are pointed at this
            // data folder: for /data/u they become /data/u and /data/u/log.
            tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("TempDiskFolder"), strDataFolder, user);
            tool.WriteProfile(QStringLiteral("LogData"), QStringLiteral("ExportFolder"),
                              strDataFolder + QStringLiteral("/log"), user);
        }
    }

    // 4. Settings database.
    if (!QFileInfo::exists(settingDb)) {
        QFile::copy(strDefaultSettingDb, settingDb);
    } else {
        bool bFolderOpened = false;
        const QMap<int, int> folder = ReadOlderSettingVersions(settingDb, kFolderUnreadable, &bFolderOpened);
        const int iLayout = folder.value(1);
        // Taken for a layout newer than the default, such as 4 against 3, and for an unreadable
        // file, which reads as 999. That number is also passed on for the backup name.
        if (def.value(1) < iLayout) {
            // Replace, never without a verified backup.
            QDir().mkpath(U + QLatin1String(kBackupFolder));
            if (!CopyVerified(settingDb, BackupName(strDataFolder, iLayout, QLatin1String(kOlderSettingDb)))) {
                bComplete = false;
            } else {
                QFile::remove(settingDb);
                // If this copy fails, the settings file is gone but its verified backup exists,
                // and the next run finds the file missing and copies the default again.
                if (!QFile::copy(strDefaultSettingDb, settingDb))
                    return false;
            }
        } else if (iLayout == 0 || iLayout == 1) {
            // The 40-character serial column; only the layout's own version row
            // takes the new version.
            ScopedConnection conn(QString(), settingDb, ConnectionSettings::All);
            if (!conn.isOpen())
                return false;
            bool bOk = false;
            {
                QSqlQuery query(conn.db());
                // The chain stops at the first failure, so the version is raised after the column
                // exists and has been filled, not before.
                bOk = query.exec(QStringLiteral("ALTER TABLE Printer Add SerialNum_40 nvarchar(40) NULL")) &&
                      query.exec(QStringLiteral("Update Printer Set SerialNum_40 = SerialNum")) &&
                      RunStatement(query, BuildStatement(QStringLiteral("Update DBVersion Set Version = %1 "
                                                                        "where VerIdNo = 1"),
                                                         {SqlArg::I(def.value(1))}));
                query.clear();
            }
            if (!bOk)
                return false;
        } else if (iLayout == 2) {
            // Rebuild from the default; the old file stays until the new one is
            // verified and renamed over it.
            QDir().mkpath(U + QLatin1String(kBackupFolder));
            if (!CopyVerified(settingDb, BackupName(strDataFolder, 2, QLatin1String(kOlderSettingDb)))) {
                bComplete = false;
            } else {
                // A temporary file left by an interrupted run would make the copy below fail.
                QFile::remove(settingTmp);
                if (!QFile::copy(strDefaultSettingDb, settingTmp))
                    return false;
                SqlStatementList list;
                // The photo rows go into a copy of the default, so the highest IdNo is taken from
                // the default. The layout 3 branch adds rows to the user's own file and takes the
                // highest number from there.
                UserIdPhotoInsert(settingDb, list,
                                  GetMaxColumnValue(strDefaultSettingDb, QStringLiteral("IdPhoto"), QStringLiteral("IdNo")));
                ExecSqlStatements(settingTmp, list);
                // Emptied so that the photo statements do not run a second time together with the
                // printer statements.
                list.clear();
                PrinterInsert(settingDb, list);
                ExecSqlStatements(settingTmp, list);
                // The rename is reached only if the temporary file passes the check; until then
                // settingDb has not been touched.
                if (!(IsUsableSettingDb(settingTmp) && RenameOver(settingTmp, settingDb)))
                    bComplete = false; // the old file stays; the next run tries again
            }
        } else if (iLayout == 3) {
            // Ties a VerIdNo key to its table and number column. The key also selects the builder
            // in the loop below.
            struct Family
            {
                int iKey;
                const char* szTable;
                const char* szColumn;
            };
            for (const Family& f : {Family{4, "IdPhoto", "IdNo"}, Family{7, "eFrame", "eFrameIdNo"},
                                    Family{3, "IndexPhoto", "IndexIdNo"}}) {
                // Each table is upgraded on its own: with default 5 and folder 4 its builder gets
                // the range 4 to 5, while equal versions are skipped. A key without a row in the
                // folder reads 999 and is skipped too while the default is lower.
                if (def.value(f.iKey) <= folder.value(f.iKey))
                    continue;
                SqlStatementList list;
                const int iLast = GetMaxColumnValue(settingDb, QLatin1String(f.szTable), QLatin1String(f.szColumn));
                bool bBuilt = false;
                if (f.iKey == 4)
                    bBuilt = IdPhotoInsert(strDefaultSettingDb, list, iLast, folder.value(4), def.value(4));
                else if (f.iKey == 7)
                    bBuilt = eFrameInsert(strDefaultSettingDb, list, iLast, folder.value(7), def.value(7));
                else
                    bBuilt = IndexPhotoInsert(strDefaultSettingDb, list, iLast, folder.value(3), def.value(3));
                // The version is raised together with every row the target
                // takes; a row refused for an identifier it holds fails alone.
                if (!bBuilt || !ExecSqlStatements(settingDb, list, BatchMode::RefusedRowsAlone))
                    bComplete = false;
            }
        }
    }

    // 5. Record database.
    if (!QFileInfo::exists(recordDb))
        return QFile::copy(strDefaultRecordDb, recordDb) && bComplete;
    bool bRecordOpened = false;
    const int iRecord = ReadOlderRecordVersion(recordDb, kFolderUnreadable, &bRecordOpened);
    // An unreadable record database reads as 999 and is replaced here too, once its backup is
    // verified.
    if (iDefaultRecord < iRecord) {
        QDir().mkpath(U + QLatin1String(kBackupFolder));
        if (!CopyVerified(recordDb, BackupName(strDataFolder, iRecord, QLatin1String(kOlderRecordDb))))
            return false;
        QFile::remove(recordDb);
        // bComplete is carried along, so a settings database left behind in step 4 still makes the
        // result false.
        return QFile::copy(strDefaultRecordDb, recordDb) && bComplete;
    }
    if (iRecord == 0 || iRecord == 1) {
        // Both columns and the version, all or nothing.
        ScopedConnection conn(QString(), recordDb, ConnectionSettings::All);
        // SQLite can roll back ALTER TABLE, which is why one transaction can cover the two new
        // columns and the version.
        if (conn.isOpen() && conn.db().transaction()) {
            bool bOk = false;
            {
                QSqlQuery query(conn.db());
                bOk = query.exec(QStringLiteral("Alter Table OrderTable Add Second Integer")) &&
                      query.exec(QStringLiteral("Alter Table Diagnosis_Table Add Second Integer")) &&
                      RunStatement(query, BuildStatement(QStringLiteral("Update DB_Version_Table Set Version = %1"),
                                                         {SqlArg::I(iDefaultRecord)}));
                // The statement is finished and the query destroyed before commit or rollback
                // runs.
                query.clear();
            }
            if (!(bOk && conn.db().commit()))
                conn.db().rollback();
        }
    }
    return bComplete;
}

} // namespace tessel::records
