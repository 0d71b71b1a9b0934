#ifndef TESSEL_RECORD_DATABASE_H
#define TESSEL_RECORD_DATABASE_H

// The records-database object of the station: a small utility object that a
// caller makes for a call and discards. Its operations keep no state between
// calls; every database is opened and closed within one operation through
// the connection module (RecordsConnection.h).

#include "RecordsPlatform.h"
#include "SqlStatement.h"

#include <functional>

#include <QString>
#include <QStringList>

namespace tessel::records {

// File names of the station's databases.
inline constexpr const char* kPrinterDb = "Printer.sqlite";
inline constexpr const char* kSettingDb = "Setting.sqlite";
inline constexpr const char* kRecordDb = "Record.sqlite";
inline constexpr const char* kParameterDb = "Parameter.sqlite";
inline constexpr const char* kClientRecordDb = "ClientRecord.sqlite";
inline constexpr const char* kOlderSettingDb = "SettingDb.sqlite";
inline constexpr const char* kOlderRecordDb = "RecordDb.sqlite";
inline constexpr const char* kOlderSettingTmp = "SettingTmp.sqlite";
inline constexpr const char* kBackendSettings = "N480BackendSet.xml";
inline constexpr const char* kBackendSettingsDefault = "N480BackendSet_Default.xml";
inline constexpr const char* kBackupFolder = "DB_Backup";

// The DBVersion row of Record.sqlite that remembers that the records of an
// older RecordDb.sqlite beside it have been taken over.
inline constexpr int kOlderRecordsImportedTableId = 100;

// The row of DBVersion that a version merge records its version under.
enum class VersionRow
{
    OlderLayout,   // VerIdNo 3 / 4 / 7 of the older SettingDb.sqlite
    CurrentLayout, // TableID 4 / 5 of Setting.sqlite
};

// How a statement batch is run.
enum class BatchMode
{
    EachAlone,    // a statement that fails is skipped; the rest commits
    AllOrNothing, // the first failure rolls the whole batch back
    // A statement that the target refuses for one of its constraints (an
    // identifier it already holds) fails alone; any other failure rolls
    // the whole batch back.
    RefusedRowsAlone,
};

// System code of the diagnosis row for orders the daily export leaves out.
constexpr int kSystemCodeOrderNotExported = 1024;

class CRecordDatabase
{
public:
    CRecordDatabase() = default;

    // ---- files and connections ------------------------------------------
    // Copies the four per-user databases from their defaults where they are
    // missing (Parameter, Printer, Record, Setting); never overwrites.
    void CopyMissingUserDatabases(const QString& strProgramFolder, const QString& strDataFolder);

    // The largest whole number of a column; 0 for a missing file, -1 when the
    // file does not open, the query fails, the table is empty, no value is
    // above -1, or a name is not one the station uses.
    int GetMaxColumnValue(QString strDbFile, QString strTable, QString strColumn);

    // Runs the statements in list order in one transaction. False when the
    // file is missing or does not open, when any statement fails or when the
    // commit fails; true at once for an empty list on an existing file. With
    // AllOrNothing the first failure rolls everything back; with
    // RefusedRowsAlone refused rows are skipped and the result is true when
    // nothing else failed.
    bool ExecSqlStatements(QString strDbFile, const SqlStatementList& statements,
                           BatchMode mode = BatchMode::EachAlone);

    // ---- version merges and copies ----------------------------------------
    bool FunctionInsert(QString strSrcDb, SqlStatementList& list, int iOldVersion, int iNewVersion);
    bool ItemInsert(QString strSrcDb, SqlStatementList& list, int iOldVersion, int iNewVersion);
    bool CollageInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion, int iNewVersion);
    bool IndexPhotoInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion,
                          int iNewVersion);
    bool IdPhotoInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion, int iNewVersion,
                       VersionRow row = VersionRow::OlderLayout);
    bool eFrameInsert(QString strSrcDb, SqlStatementList& list, int iLastId, int iOldVersion, int iNewVersion,
                      VersionRow row = VersionRow::OlderLayout);
    bool UserIdPhotoInsert(QString strSrcDb, SqlStatementList& list, int iLastId);
    bool PrinterInsert(QString strSrcDb, SqlStatementList& list);

    // ---- record copy ------------------------------------------------------
    bool RecordInsert(QString strSrcDb, SqlStatementList& list);

    // ---- start-up check ---------------------------------------------------
    bool UpgradeDatabases(QString strDefaultFolder, QString strDataFolder);

    // ---- diagnosis rows ---------------------------------------------------
    // Into the kiosk-ordering program's RecordDb.sqlite.
    bool WriteSystemDiagnosis(int iCode, QString strNote);
    // Into the record database at strDbFile.
    bool WriteSystemLog(QString strDbFile, int iCode, QString strNote);

    // ---- older layout -----------------------------------------------------
    bool UpgradeOldDatabases(QString strDefaultBackendSet, QString strDefaultSettingDb,
                             QString strDefaultRecordDb, QString strDataFolder);

    // ---- daily export -----------------------------------------------------
    // An order whose stored date or time is no real one stays as stored
    // (not exported, not flagged); one system diagnosis row of
    // kSystemCodeOrderNotExported in Record.sqlite names such orders, and
    // the others are exported.
    bool ExportDailyRecords(const QString& strDefaultFolder, const QString& strIdentityFile,
                            const QString& strExportFolder);
    bool GetMacAddress(QString* pstrMacAddress);
    bool UpdateDb(QString strDbFile, QString strMacAddress, QString strStoreCode, QString strMachineCode,
                  QString strStoreID);

private:
    bool BackUpAndReplace(const QString& strFile, const QString& strDefault, const QString& strBackup,
                          bool* pbBackupFailed);
};

// Copies strSource to strTarget (never overwriting) and checks that the
// copy holds the same bytes; a failed check removes the bad copy.
bool CopyVerified(const QString& strSource, const QString& strTarget);

// The MAC-address rule: all-zero addresses are refused and the smallest of
// the rest (character codes compared) is taken. False when none is left.
bool PickMacAddress(const QStringList& addresses, QString* pstrMacAddress);

// Where GetMacAddress takes the machine's adapters from: the platform's
// network interfaces, or (for tests) the function given; an empty
// function restores the platform's.
void SetNetworkAdapterSource(std::function<QList<tessel::NetworkAdapter>()> source);

// True when the text can name one folder: not empty, no separator, not "."
// or "..".
bool IsSinglePathComponent(const QString& strName);

// The backup name "<folder>/DB_Backup/<version>_<yyyy_MM_dd_hh_mm>_<name>".
QString BackupName(const QString& strDataFolder, int iVersion, const QString& strFileName);

} // namespace tessel::records

#endif
