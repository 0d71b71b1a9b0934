#ifndef TESSEL_LOG_EXPORT_RUN_H
#define TESSEL_LOG_EXPORT_RUN_H

// One export run of the business day: the unexported diagnosis records
// into the day's system log file ("S-<store name><store code><ddMMyyyy>.txt"),
// the unexported orders into the day's transaction log file ("T-…"), both in
// the export folder, then the removal of old export files and old records.
//
// Each file stage reads its records in one short read transaction, writes
// the day's file (appended to and replaced whole, never half-written) and
// only then flags its records in one short write transaction; a failure at
// any step leaves the records unflagged and the file as it was. The run
// works on the thread that calls it, on connections of its own.

#include "BusinessDaySchedule.h"
#include "RecordDataTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace tessel::pricing {

// The two cut-offs of a run: records not later than them are taken. An
// invalid stamp takes nothing.
struct ExportCutOffs
{
    LocalStamp calendar;
    LocalStamp business;
};

// By the export period (1 daily, 2 weekly on weekday P, 3 monthly on day
// P), counted from today, and with business days on from the business
// date B as well. Each cut-off is midnight of the day before the latest
// export day before the counting day; a day P that the month lacks gives
// none.
ExportCutOffs ComputeExportCutOffs(const QDate& today, unsigned char byUnit, unsigned char byDay,
                                   bool boEnableBusinessDay, const QDate& businessDay);

// The export folder and the day's two file names.
struct ExportFileNames
{
    QString strFolder;        // the folder the files and the file purge use
    bool bFolderUsable = false; // an absolute folder; otherwise no file work
    QString strSystemLog;
    QString strTransactionLog;
};

// An empty folder setting means "<data folder>/log"; a folder that is not
// absolute is not used. "/", "\" and control characters of the store name
// and code become "_".
ExportFileNames MakeExportFileNames(const QString& strExportFolder, const QString& strStoreName,
                                    const QString& strStoreCode, const QDate& runDate);

// Whether a file name is one of the station's export files ("S-" or "T-",
// any text, eight digits, ".txt"); the date of its eight digits
// (ddMMyyyy), invalid when they form no date.
bool IsExportFileName(const QString& strName, QDate* pDate = nullptr);

// The date format of a date type (1 to 12) for the day's files; the empty
// text for any other type (the date field stays empty).
QString LogDateFormat(unsigned char byDateType);

// Everything the stages of one run share.
struct ExportRunContext
{
    MINILAB_LOG_EXPORT_INFO info;
    LocalStamp runTime;
    ExportCutOffs cutOffs;
    ExportFileNames files;
    QString strDataFolder; // holds Record.sqlite
    QString strProgramFolder; // holds System.xml
    // Asked between files: true ends the run there (the station is ending).
    // Unset, the run goes to its end.
    std::function<bool()> stopRequested;
    bool StopRequested() const { return stopRequested && stopRequested(); }
};

ExportRunContext PrepareExportRun(const MINILAB_LOG_EXPORT_INFO& info, const QDate& businessDay,
                                  const QDateTime& runTime);

// The stages, in the order a run calls them. The file stages return true
// when they wrote a file and flagged its records.
bool ExportSystemLog(const ExportRunContext& run);
bool ExportTransactionLog(const ExportRunContext& run);
// The number of files removed.
int PurgeExportFiles(const ExportRunContext& run);
// The number of main rows (diagnosis and order) deleted.
int PurgeRecords(const ExportRunContext& run);

// Removes what an interrupted earlier run left of its temporary files.
void RemoveLeftTemporaryFiles(const ExportFileNames& files);

// The whole run: folder, temporary files, the four stages. stopRequested,
// when set, is asked before each stage and before each file the purge
// removes; once it answers true the run ends there, each stage done whole
// or not begun (a stage not begun is taken up by the next run). False when
// the run ended so, true when it went to its end.
bool RunExport(const MINILAB_LOG_EXPORT_INFO& info, const QDate& businessDay,
               const std::function<bool()>& stopRequested = {});

// Appends lines to the day's file: a new file gets the header first. The
// whole new content replaces the file in one rename. pOld receives the
// earlier content (pExisted whether there was a file), for PutBackDayFile.
bool AppendDayFile(const QString& strFile, const QByteArray& header, const QByteArray& lines, QByteArray* pOld,
                   bool* pExisted);
// Replaces the file by the content in one rename (through a save file);
// false, with the file as it was, when any write or the commit fails.
bool ReplaceFileWhole(const QString& strFile, const QByteArray& content);
// Puts the earlier content back (or removes the file that had none).
bool PutBackDayFile(const QString& strFile, const QByteArray& old, bool bExisted);

// ---- fault points for tests --------------------------------------------
// Points of a run at which a test can stop it. The hook is never set in the
// station. Returning false makes the step fail (as a failed statement,
// commit, write or removal would); a test may also end the process there.
enum class ExportFaultPoint
{
    SystemLogFileInPlace,          // the day's system log file was replaced
    SystemLogFlagsCommit,          // before the system log's flags commit
    SystemLogFlagsCommitted,       // after that commit
    TransactionLogFileInPlace,
    TransactionLogFlagsCommit,
    TransactionLogFlagsCommitted,
    FileRemoval,                   // before each removal of the file purge
    RecordPurgeCommit,             // before the record purge's commit
    RollOverSettingsWritten,       // between the roll-over's two writes
};
using ExportFaultHook = std::function<bool(ExportFaultPoint)>;
void SetExportFaultHook(ExportFaultHook hook);
// True when no hook is set or the hook lets the step go on.
bool PassExportFaultPoint(ExportFaultPoint point);

} // namespace tessel::pricing

#endif
