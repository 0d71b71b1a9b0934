// The start-up check and upgrade of the per-user databases.

#include "RecordDatabase.h"

#include "KVTool5.h"
#include "RecordsConnection.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSqlQuery>

namespace tessel::records {

namespace {

// Versions by TableID. ok is false when the file does not open or the
// version query fails.
struct TableVersions
{
    // ReadTableVersions fills in ids 0 to iLastId with 0 first, so a table without a version row
    // compares as version 0.
    QMap<int, int> versions;
    // Separates a version that really is 0 from one that could not be read; both give 0 from at().
    bool ok = false;
    int at(int id) const { return versions.value(id, 0); }
};

// Reads the DBVersion rows with a TableID from 0 to iLastId. The range must cover the ids the
// caller compares: 1 for the printer database, 5 for settings and records, and the mark's own id
// in HasOlderRecordsImported.
TableVersions ReadTableVersions(const QString& strConnection, const QString& strFile, int iLastId,
                                ConnectionSettings settings)
{
    TableVersions out;
    for (int id = 0; id <= iLastId; ++id)
        out.versions.insert(id, 0);
    // Tested first because SQLite by default creates a missing file on open; a file created that
    // way would no longer look missing to later checks.
    if (!QFileInfo::exists(strFile))
        return out;
    ScopedConnection conn(strConnection, strFile, settings);
    if (!conn.isOpen())
        return out;
    QSqlQuery query(conn.db());
    if (query.exec(QStringLiteral("SELECT TableID, Version FROM DBVersion"))) {
        // Set as soon as the query runs, so an empty DBVersion table is a readable file with all
        // versions 0.
        out.ok = true;
        while (query.next()) {
            const int id = ToInt32(query.value(0));
            // Rows outside the range are dropped: with iLastId 1, a row for TableID 2 takes no
            // part in the comparison.
            if (id >= 0 && id <= iLastId)
                out.versions[id] = ToInt32(query.value(1));
        }
    }
    query.clear();
    return out;
}

// A single newer table is enough. With user versions 1 and 3 against default versions 2 and 2 the
// result is true because 3 > 2, although the first table is older; the caller then replaces the
// whole file instead of upgrading that table.
bool AnyNewer(const TableVersions& user, const TableVersions& def, int iLastId)
{
    for (int id = 0; id <= iLastId; ++id) {
        if (user.at(id) > def.at(id))
            return true;
    }
    return false;
}

// Reads the number from the profile's Version/No entry. A missing entry falls back to "0", and
// text that is not a whole number gives 0: " 12 " yields 12, "1.2" yields 0.
int BackendVersion(const QString& strFile)
{
    CKVTool5 tool;
    QDomDocument doc;
    tool.InitialReadProfile(&doc, strFile);
    QString strValue;
    tool.ReadProfile(QStringLiteral("Version"), QStringLiteral("No"), strValue, QStringLiteral("0"), &doc);
    bool ok = false;
    const int v = strValue.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The anonymous namespace keeps this apart from the function of the same name in the older
// upgrade; a change to what counts as valid has to be made in both.
bool IsValidProfile(const QString& strFile)
{
    QFile f(strFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&f))
        return false;
    return doc.documentElement().tagName() == QLatin1String("Kelv");
}

// The mark is an ordinary DBVersion row under a reserved TableID, so reading up to that id brings
// it into range. No row, or a file that cannot be read, gives 0 and counts as not imported.
bool HasOlderRecordsImported(const QString& strRecordDb)
{
    const TableVersions v =
        ReadTableVersions(QStringLiteral("Record"), strRecordDb, kOlderRecordsImportedTableId,
                          ConnectionSettings::None);
    return v.at(kOlderRecordsImportedTableId) > 0;
}

} // namespace

// Backs strFile up under strBackup (verified), then puts a copy of
// strDefault in its place. A failed backup keeps the file and gives false
// with *pbBackupFailed set; a failed copy of the default gives false.
bool CRecordDatabase::BackUpAndReplace(const QString& strFile, const QString& strDefault,
                                       const QString& strBackup, bool* pbBackupFailed)
{
    *pbBackupFailed = false;
    // The backup folder may not exist yet on the first replacement.
    QDir().mkpath(QFileInfo(strBackup).absolutePath());
    if (!CopyVerified(strFile, strBackup)) {
        *pbBackupFailed = true;
        // Nothing has been removed at this point, so the caller may go on with the user's file in
        // place.
        return false;
    }
    // QFile::copy refuses an existing target, so the file has to go first. If the copy below then
    // fails, the backup remains, and the next run finds the file missing and creates it from the
    // default.
    if (!QFile::remove(strFile))
        return false;
    return QFile::copy(strDefault, strFile);
}

// Brings each file of the data folder up to the defaults, one step after another. The order
// matters: step 3 puts the printer database in place before step 4 inserts the older printers into
// it, and step 6 does the same for the records of step 7. A direct return of false ends the run;
// bComplete = false lets the remaining steps run and is reported at the end.
bool CRecordDatabase::UpgradeDatabases(QString strDefaultFolder, QString strDataFolder)
{
    const QString D = strDefaultFolder + QLatin1Char('/');
    const QString U = strDataFolder + QLatin1Char('/');
    bool bComplete = true; // false when a file had to be left as it was

    // 1. Back-end settings file.
    {
        const QString user = U + QLatin1String(kBackendSettings);
        const QString def = D + QLatin1String(kBackendSettingsDefault);
        // The version is compared only for a file that exists and parses, because a missing or
        // invalid one is replaced whatever its number.
        bool bReplace = !QFileInfo::exists(user) || !IsValidProfile(user);
        if (!bReplace) {
            const int iDefault = BackendVersion(def);
            // Strictly newer: default 12 replaces user 10, while a user file at 12 or above stays.
            bReplace = iDefault > BackendVersion(user);
        }
        if (bReplace) {
            QDir().mkpath(strDataFolder);
            // Needed for an outdated or invalid file, since the copy does not overwrite; for a
            // missing file the call simply fails, and its result is not used.
            QFile::remove(user);
            if (!QFile::copy(def, user))
                return false;
            CKVTool5 tool;
            // The copied default does not know this data folder, so both paths are written after
            // each replacement.
            tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("TempDiskFolder"), strDataFolder, user);
            tool.WriteProfile(QStringLiteral("LogData"), QStringLiteral("ExportFolder"),
                              strDataFolder + QStringLiteral("/log"), user);
        }
    }

    // 2. Parameter database.
    if (!QFileInfo::exists(U + QLatin1String(kParameterDb)))
        QFile::copy(D + QStringLiteral("Parameter_Default.sqlite"), U + QLatin1String(kParameterDb));

    // Steps 3, 5 and 6 share the handling of a missing, empty or newer file.
    enum class Check
    {
        Compare,  // the file is there; compare its versions
        Created,  // it was missing or empty and is now the default
        Failed,   // the default could not be copied: end with false
    };
    // Gives the state the steps branch on. Created needs no version comparison, because the file
    // is then a copy of the default.
    auto ensure = [&](const QString& strName, const QString& strDefaultName) {
        const QString user = U + strName;
        const QString def = D + strDefaultName;
        const QFileInfo info(user);
        if (!info.exists())
            return QFile::copy(def, user) ? Check::Created : Check::Failed;
        // SQLite opens a file of zero bytes as a database without tables, so its version query
        // would fail; such a file is treated like a missing one.
        if (info.size() == 0) {
            QFile::remove(user);
            return QFile::copy(def, user) ? Check::Created : Check::Failed;
        }
        return Check::Compare;
    };
    // Replaces a newer user file; false ends the operation.
    auto replaceNewer = [&](const QString& strName, const QString& strDefaultName, int iUserVersion) {
        bool bBackupFailed = false;
        const QString user = U + strName;
        if (BackUpAndReplace(user, D + strDefaultName, BackupName(strDataFolder, iUserVersion, strName),
                             &bBackupFailed))
            return true;
        if (bBackupFailed) {
            // Never removed without its backup: keep it and go on.
            bComplete = false;
            return true;
        }
        return false;
    };

    // 3. Printer database.
    {
        const QString name = QLatin1String(kPrinterDb);
        const Check c = ensure(name, QStringLiteral("Printer_Default.sqlite"));
        if (c == Check::Failed)
            return false;
        if (c == Check::Compare) {
            const TableVersions def = ReadTableVersions(QStringLiteral("Printer_Default"),
                                                        D + QStringLiteral("Printer_Default.sqlite"), 1,
                                                        ConnectionSettings::All);
            if (!def.ok) {
                bComplete = false; // a default that cannot be read replaces nothing
            } else {
                const TableVersions user =
                    ReadTableVersions(QStringLiteral("Printer"), U + name, 1, ConnectionSettings::None);
                // The && keeps replaceNewer from running unless some table is newer. A user file
                // with lower versions is left unchanged in this step.
                if (AnyNewer(user, def, 1) && !replaceNewer(name, QStringLiteral("Printer_Default.sqlite"), user.at(0)))
                    return false;
            }
        }
    }

    // 4. Printers of the older layout.
    if (QFileInfo::exists(U + QLatin1String(kOlderSettingDb))) {
        SqlStatementList list;
        bool bQueryRan = false;
        {
            // The block closes this connection before the older file is removed further down.
            ScopedConnection conn(QStringLiteral("SettingDb"), U + QLatin1String(kOlderSettingDb),
                                  ConnectionSettings::None);
            if (conn.isOpen()) {
                QSqlQuery query(conn.db());
                // The older layout names the print mode PrinterMode.
                if (query.exec(QStringLiteral(
                        "SELECT PrinterIdNo, PrinterName, Enable, RibbonType, P4x6, P5x7, P6x8, P6x9, P35x5, "
                        "Brightness, Contrast, Sharpness, Saturation, Cyan, Magenta, Yellow, Gamma, "
                        "EdgeSharpEnable, VidPid, SerialNum_40, PrinterMode FROM Printer"))) {
                    // Tells an empty Printer table from a failed query. Both leave the list empty,
                    // but only the first allows the older file to be removed. The query fails, for
                    // instance, when SerialNum_40 is missing, the column UpgradeOldDatabases adds
                    // to layouts 0 and 1.
                    bQueryRan = true;
                    while (query.next()) {
                        QList<SqlArg> args;
                        // The index is the column's position in the SELECT and fills placeholder i
                        // + 1. Columns 1, 18 and 19 (PrinterName, VidPid, SerialNum_40) are text
                        // and match the quoted '%2', '%19' and '%20'; column 16 is Gamma, a real
                        // number. A new column has to be added to both statements, to the count of
                        // 21 and, if needed, to these tests.
                        for (int i = 0; i < 21; ++i) {
                            SqlArg::Kind k = SqlArg::Int;
                            if (i == 1 || i == 18 || i == 19)
                                k = SqlArg::Text;
                            else if (i == 16)
                                k = SqlArg::Real;
                            args.append({k, query.value(i)});
                        }
                        list.append(BuildStatement(
                            QStringLiteral("Insert Into Printer (PrinterIdNo, PrinterName, Enable, RibbonType, P4x6, "
                                           "P5x7, P6x8, P6x9, P35x5, Brightness, Contrast, Sharpness, Saturation, "
                                           "Cyan, Magenta, Yellow, Gamma, EdgeSharpEnable, VidPid, SerialNum_40, "
                                           "PrintMode) Values(%1, '%2', %3, %4, %5, %6, %7, %8, %9, %10 , %11, "
                                           "%12, %13, %14, %15, %16, %17, %18, '%19', '%20' , %21)"),
                            args));
                    }
                }
                query.clear();
            }
        }
        // With no printers to take over there is nothing to insert, and that counts as success.
        const bool bInserted =
            list.isEmpty() || ExecSqlStatements(U + QLatin1String(kPrinterDb), list, BatchMode::EachAlone);
        // The older file is the source of these rows, so it is removed only after the query ran,
        // the insert succeeded and the target exists. Once it is gone, later runs skip this step;
        // otherwise it stays for another try.
        if (bQueryRan && bInserted && QFileInfo::exists(U + QLatin1String(kPrinterDb)))
            QFile::remove(U + QLatin1String(kOlderSettingDb));
        else
            bComplete = false;
    }

    // 5. Settings database.
    {
        const QString name = QLatin1String(kSettingDb);
        const QString defFile = D + QStringLiteral("Setting_Default.sqlite");
        const Check c = ensure(name, QStringLiteral("Setting_Default.sqlite"));
        if (c == Check::Failed)
            return false;
        if (c == Check::Compare) {
            const TableVersions def =
                ReadTableVersions(QStringLiteral("Setting_Default"), defFile, 5, ConnectionSettings::None);
            if (!def.ok) {
                bComplete = false;
            } else {
                const TableVersions user =
                    ReadTableVersions(QStringLiteral("Setting"), U + name, 5, ConnectionSettings::None);
                // One newer table replaces the whole file; the upgrade table by table runs only
                // when no version is above the default.
                if (AnyNewer(user, def, 5)) {
                    if (!replaceNewer(name, QStringLiteral("Setting_Default.sqlite"), user.at(0)))
                        return false;
                } else {
                    const QString target = U + name;
                    // Starts at 1: the version of id 0 counts in AnyNewer and goes into the backup
                    // name, but no builder belongs to it.
                    for (int id = 1; id <= 5; ++id) {
                        // With user version 3 and default version 5 the builder gets the range 3
                        // to 5; an equal version needs nothing.
                        if (user.at(id) >= def.at(id))
                            continue;
                        // A fresh list for each table, so a failure in one neither blocks the next
                        // nor carries statements over to it.
                        SqlStatementList list;
                        bool bBuilt = false;
                        switch (id) {
                        case 1:
                            bBuilt = FunctionInsert(defFile, list, user.at(id), def.at(id));
                            break;
                        case 2:
                            bBuilt = ItemInsert(defFile, list, user.at(id), def.at(id));
                            break;
                        case 3:
                            // The highest number comes from the user's file, since that is where
                            // the new rows go. Function and Item above are built without such a
                            // number.
                            bBuilt = CollageInsert(defFile, list,
                                                   GetMaxColumnValue(target, QStringLiteral("Collage"),
                                                                     QStringLiteral("CollageIdNo")),
                                                   user.at(id), def.at(id));
                            break;
                        case 4:
                            // DBVersion is keyed by TableID here, not by VerIdNo as in the older
                            // layout, whose upgrade calls this builder without the last argument.
                            bBuilt = IdPhotoInsert(defFile, list,
                                                   GetMaxColumnValue(target, QStringLiteral("IdPhoto"),
                                                                     QStringLiteral("IdNo")),
                                                   user.at(id), def.at(id), VersionRow::CurrentLayout);
                            break;
                        case 5:
                            bBuilt = eFrameInsert(defFile, list,
                                                  GetMaxColumnValue(target, QStringLiteral("eFrame"),
                                                                    QStringLiteral("eFrameIdNo")),
                                                  user.at(id), def.at(id), VersionRow::CurrentLayout);
                            break;
                        }
                        // The version is raised together with every row the target
                // takes; a row refused for an identifier it holds fails alone.
                        if (!bBuilt || !ExecSqlStatements(target, list, BatchMode::RefusedRowsAlone))
                            bComplete = false;
                    }
                }
            }
        }
    }

    // 6. Record database.
    {
        const QString name = QLatin1String(kRecordDb);
        const Check c = ensure(name, QStringLiteral("Record_Default.sqlite"));
        if (c == Check::Failed)
            return false;
        if (c == Check::Compare) {
            const TableVersions def = ReadTableVersions(
                QStringLiteral("Record_Default"), D + QStringLiteral("Record_Default.sqlite"), 5,
                ConnectionSettings::None);
            if (!def.ok) {
                bComplete = false;
            } else {
                const TableVersions user =
                    ReadTableVersions(QStringLiteral("Record"), U + name, 5, ConnectionSettings::None);
                if (AnyNewer(user, def, 5)) {
                    if (!replaceNewer(name, QStringLiteral("Record_Default.sqlite"), user.at(0)))
                        return false;
                } else if (user.at(2) < def.at(2)) {
                    ScopedConnection conn(QStringLiteral("Record"), U + name, ConnectionSettings::None);
                    if (conn.isOpen()) {
                        QSqlQuery query(conn.db());
                        // The version is raised only after the column was added, so a failed ALTER
                        // leaves the old number and the next run tries again.
                        if (query.exec(QStringLiteral("ALTER TABLE ServiceTable Add ItemSN VARCHAR")))
                            RunStatement(query, BuildStatement(QStringLiteral(
                                                    "Update DBVersion Set Version = %1 where TableID = 2"),
                                                {SqlArg::I(def.at(2))}));
                        query.clear();
                    }
                }
            }
        }
    }

    // 7. Records of the older layout, taken over once.
    {
        const QString older = U + QLatin1String(kOlderRecordDb);
        const QString target = U + QLatin1String(kRecordDb);
        // The older record file is not removed after the import, unlike the older settings file in
        // step 4, so the mark in the target is what stops a second import. The target is tested as
        // well because the rows need the database from step 6.
        if (QFileInfo::exists(older) && QFileInfo::exists(target) && !HasOlderRecordsImported(target)) {
            SqlStatementList list;
            // If the older records cannot be built into statements, neither rows nor mark are
            // written, and the next run tries again.
            if (RecordInsert(older, list)) {
                // The mark commits with the rows; rows the target holds already
                // are refused one by one.
                list.append(BuildStatement(QStringLiteral("Insert Or Replace Into DBVersion (TableID, Version) "
                                                          "Values(%1, %2)"),
                                           {SqlArg::I(kOlderRecordsImportedTableId), SqlArg::I(1)}));
                ExecSqlStatements(target, list, BatchMode::EachAlone);
            }
        }
    }

    // 8.
    return bComplete;
}

} // namespace tessel::records
