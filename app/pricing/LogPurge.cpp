// The last two stages of an export run: old export files out of the export
// folder, old records out of the records database.

#include "LogExportRun.h"

#include "RecordDataInternal.h"
#include "SystemDiagnosis.h"

#include "SqlStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace tessel::pricing {

using tessel::records::ConnectionSettings;
using tessel::records::PlainStatement;
using tessel::records::RunStatement;
using tessel::records::ToInt32;
using tessel::records::ToInt64;

namespace {

// Today minus a keep period; invalid for a negative period or a date out
// of range.
QDate KeepCutOff(const QDate& today, int iKeepDays)
{
    if (iKeepDays < 0 || !today.isValid())
        return {};
    return today.addDays(-qint64(iKeepDays));
}

// A row's date is expired only when strictly before the cut-off. With today 31 March 2024 and 30
// days kept, the cut-off is 1 March: a row of 29 February goes, one of 1 March stays. Numbers that
// form no date, such as 0/0/0, never expire.
bool Expired(int iYear, int iMonth, int iDay, const QDate& cutOff)
{
    const QDate date(iYear, iMonth, iDay);
    return date.isValid() && date < cutOff;
}

// Fills a temporary table of ids with one prepared insert.
bool FillIdTable(QSqlDatabase& db, const QString& strTable, const QList<QPair<qint64, int>>& ids)
{
    QSqlQuery q(db);
    // The table name goes into the text because SQLite binds values, not identifiers. Id is the
    // primary key, so a duplicate id fails the insert and with it the purge.
    if (!q.exec(QStringLiteral("Create Temp Table %1 (Id INTEGER PRIMARY KEY, Kind INTEGER)").arg(strTable)))
        return false;
    if (!q.prepare(QStringLiteral("Insert Into %1 (Id, Kind) Values(?, ?)").arg(strTable)))
        return false;
    for (const auto& id : ids) {
        q.bindValue(0, id.first);
        q.bindValue(1, id.second);
        if (!q.exec())
            return false;
    }
    return true;
}

} // namespace

// Returns the number of files removed. A file's age comes from the date in its name, not from its
// time stamp, and names that are not an export's are left alone. A negative keep period removes
// nothing.
int PurgeExportFiles(const ExportRunContext& run)
{
    if (!run.files.bFolderUsable)
        return 0;
    const QDate cutOff = KeepCutOff(run.runTime.date, run.info.iFileKeepPeriodDay);
    if (!cutOff.isValid())
        return 0;
    QDir dir(run.files.strFolder);
    int iRemoved = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        QDate date;
        if (!IsExportFileName(name, &date) || !date.isValid() || !(date < cutOff))
            continue;
        // The files left go with the next run.
        if (run.StopRequested())
            break;
        if (!PassExportFaultPoint(ExportFaultPoint::FileRemoval))
            continue;
        // A file that cannot be removed is not counted and does not stop the others.
        if (QFile::remove(dir.filePath(name)))
            ++iRemoved;
    }
    if (iRemoved > 0)
        InsertSystemDiagnosis(run.strDataFolder, kSystemCodeOldExportFilesRemoved, QString());
    return iRemoved;
}

// Collects the expired ids first, then deletes by them in the same transaction, so either all of
// them go or none. A result of 0 can mean a failure as well as nothing to purge.
int PurgeRecords(const ExportRunContext& run)
{
    const QDate cutOff = KeepCutOff(run.runTime.date, run.info.iKeepPeriodDay);
    if (!cutOff.isValid())
        return 0;
    const QString strDb = run.strDataFolder + QStringLiteral("/Record.sqlite");
    // Opening a missing SQLite file would create an empty one.
    if (!QFileInfo::exists(strDb))
        return 0;
    // While exports are configured a record goes only once a run wrote it.
    const bool bExportsConfigured = run.info.byExportPeriodUnit >= 1 && run.info.byExportPeriodUnit <= 3;

    CallConnection conn(QStringLiteral("savelog3"), strDb, ConnectionSettings::None, CallName::Exact);
    // The write lock is taken before the reads, so no other writer can change a row between its
    // selection and its deletion.
    if (!conn.isOpen() || !conn.begin())
        return 0;
    QList<QPair<qint64, int>> diagnosis, orders;
    bool bOk = true;
    {
        // The block ends the query before the connection is rolled back or closed.
        QSqlQuery q(conn.db());
        q.setForwardOnly(true);
        bOk = RunStatement(q, PlainStatement(QStringLiteral(
                                  "Select DiagnosisId, DiagnosisTypeId, Year, Month, Day, Export from Diagnosis_Table")));
        while (bOk && q.next())
            if (Expired(ToInt32(q.value(2)), ToInt32(q.value(3)), ToInt32(q.value(4)), cutOff) &&
                (!bExportsConfigured || ToInt32(q.value(5)) == 1))
                diagnosis.append({ToInt64(q.value(0)), ToInt32(q.value(1))});
        // next() returns false at the end and on an error alike; only the error tells a complete
        // list from a broken one.
        bOk = bOk && q.lastError().type() == QSqlError::NoError;
        bOk = bOk && RunStatement(q, PlainStatement(QStringLiteral(
                                         "Select OrderId, Year, Month, Day, Export from OrderTable")));
        // Kind is just a filler 0 here, as the order deletes do not look at it.
        while (bOk && q.next())
            if (Expired(ToInt32(q.value(1)), ToInt32(q.value(2)), ToInt32(q.value(3)), cutOff) &&
                (!bExportsConfigured || ToInt32(q.value(4)) == 1))
                orders.append({ToInt64(q.value(0)), 0});
        bOk = bOk && q.lastError().type() == QSqlError::NoError;
    }
    if (!bOk || (diagnosis.isEmpty() && orders.isEmpty())) {
        conn.rollback();
        return 0;
    }
    // Detail rows before their main rows; one statement per table.
    bOk = FillIdTable(conn.db(), QStringLiteral("PurgeDiagnosis"), diagnosis) &&
          FillIdTable(conn.db(), QStringLiteral("PurgeOrders"), orders);
    {
        QSqlQuery q(conn.db());
        // Kind carries DiagnosisTypeId, which picks the detail table: 1 for print errors, 2 for
        // system events.
        const char* const kDeletes[] = {
            "Delete from Print_Diagnosis_Table where DiagnosisId in "
            "(Select Id from temp.PurgeDiagnosis where Kind = 1)",
            "Delete from System_Diagnosis_Table where DiagnosisId in "
            "(Select Id from temp.PurgeDiagnosis where Kind = 2)",
            "Delete from Diagnosis_Table where DiagnosisId in (Select Id from temp.PurgeDiagnosis)",
            "Delete from ServiceTable where OrderId in (Select Id from temp.PurgeOrders)",
            "Delete from OrderTable where OrderId in (Select Id from temp.PurgeOrders)",
            "Drop Table temp.PurgeDiagnosis",
            "Drop Table temp.PurgeOrders",
        };
        // After the first failure the remaining statements are skipped.
        for (const char* pszSql : kDeletes)
            bOk = bOk && q.exec(QString::fromLatin1(pszSql));
    }
    bOk = bOk && PassExportFaultPoint(ExportFaultPoint::RecordPurgeCommit) && conn.commit();
    // The rollback also takes back the temporary tables, which were created inside the
    // transaction.
    if (!bOk) {
        conn.rollback();
        return 0;
    }
    // Must follow the commit: this writes to the same database over its own connection and would
    // otherwise wait for the lock held here.
    InsertSystemDiagnosis(run.strDataFolder, kSystemCodeOldRecordsPurged, QString());
    // Counts main rows only: 3 diagnoses and 2 orders with 7 service rows give 5.
    return int(diagnosis.size() + orders.size());
}

} // namespace tessel::pricing
