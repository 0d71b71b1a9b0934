// Diagnosis rows of the station's records database: print errors (type 1)
// and system events (type 2), each a Diagnosis_Table row and its detail row
// written in one transaction, the detail tied to the id that the insert of
// the main row reported.

#include "CRecordData.h"
#include "RecordDataInternal.h"
#include "SystemDiagnosis.h"

#include "RecordsClock.h"
#include "SqlStatement.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace tessel::pricing;
using tessel::records::BuildStatement;
using tessel::records::ConnectionSettings;
using tessel::records::RunStatement;
using tessel::records::SqlArg;

namespace {

// How one write of a row ended.
enum class RowResult
{
    Written,
    NoSpace, // the database could not grow or write (a full disk): worth another try
    Failed,  // anything else: the row is given up
};

// SQLite's codes of a write that the disk refused: an I/O error and a full
// database or disk.
bool IsNoSpace(const QSqlError& error)
{
    bool bNumber = false;
    const int iCode = error.nativeErrorCode().toInt(&bNumber) & 0xff;
    return bNumber && (iCode == 10 || iCode == 13);
}

// The detail statement takes the main row's id as %1, then detailArgs; the
// main row is stamped with when.
RowResult WriteDiagnosisRow(const QString& strConnection, ConnectionSettings settings, const QString& strDbFile,
                            int iTypeId, const QString& strDetailTemplate, const QList<SqlArg>& detailArgs,
                            const QDateTime& when)
{
    if (!QFileInfo::exists(strDbFile))
        return RowResult::Failed;
    CallConnection conn(strConnection, strDbFile, settings);
    if (!conn.isOpen())
        return RowResult::Failed;
    QSqlError error;
    bool bOk = false;
    {
        QSqlQuery q(conn.db());
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return IsNoSpace(q.lastError()) ? RowResult::NoSpace : RowResult::Failed;
        if (RunStatement(q, BuildStatement(QStringLiteral("Insert Into Diagnosis_Table (DiagnosisTypeId, Year, "
                                                          "Month, Day, Hour, Minute) Values(%1, %2, %3, %4, %5, %6)"),
                                           {SqlArg::I(iTypeId), SqlArg::I(when.date().year()),
                                            SqlArg::I(when.date().month()), SqlArg::I(when.date().day()),
                                            SqlArg::I(when.time().hour()), SqlArg::I(when.time().minute())}))) {
            const QVariant id = q.lastInsertId();
            if (id.isValid()) {
                QList<SqlArg> args = {SqlArg::I64(id)};
                args += detailArgs;
                bOk = RunStatement(q, BuildStatement(strDetailTemplate, args));
            }
        }
        if (!bOk)
            error = q.lastError();
        if (bOk) {
            bOk = q.exec(QStringLiteral("COMMIT"));
            if (!bOk)
                error = q.lastError();
        }
    }
    if (!bOk) {
        conn.rollback();
        return IsNoSpace(error) ? RowResult::NoSpace : RowResult::Failed;
    }
    return RowResult::Written;
}

// A row that its database did not take for lack of space (a full disk, a
// file that cannot grow): kept, with the time of its event, until the
// database takes it.
struct HeldRow
{
    QString strConnection;
    ConnectionSettings settings = ConnectionSettings::None;
    QString strDbFile;
    int iTypeId = 0;
    QString strDetailTemplate;
    QList<SqlArg> detailArgs;
    QDateTime when;
};

// The most rows held at once; later ones beyond it are lost (a database
// that never takes a row again must not fill the memory).
constexpr int kMaxHeldRows = 1000;

// Held while rows are written, so that the rows of one database go in in
// the order of their events.
QMutex& HeldLock()
{
    static QMutex s_lock;
    return s_lock;
}

QList<HeldRow>& HeldRows()
{
    static QList<HeldRow> s_rows;
    return s_rows;
}

// Writes the held rows of strDbFile (every database's when empty), oldest
// first, up to the first one that still does not go in. Under HeldLock.
void WriteHeldRowsLocked(const QString& strDbFile)
{
    QList<HeldRow>& rows = HeldRows();
    QSet<QString> setStuck;
    for (int i = 0; i < rows.size();) {
        const HeldRow& row = rows.at(i);
        if ((!strDbFile.isEmpty() && row.strDbFile != strDbFile) || setStuck.contains(row.strDbFile)) {
            ++i;
            continue;
        }
        const RowResult result = WriteDiagnosisRow(row.strConnection, row.settings, row.strDbFile, row.iTypeId,
                                                   row.strDetailTemplate, row.detailArgs, row.when);
        // A row its database now refuses for another reason is given up.
        if (result != RowResult::NoSpace) {
            rows.removeAt(i);
            continue;
        }
        setStuck.insert(row.strDbFile);
        ++i;
    }
}

bool HasHeldRowsLocked(const QString& strDbFile)
{
    for (const HeldRow& row : qAsConst(HeldRows()))
        if (row.strDbFile == strDbFile)
            return true;
    return false;
}

// One row now: the rows held for its database go first, and while they do
// not go in, neither does this one, which is held behind them. A row the
// disk refused is held; one refused otherwise (no database, no table) is
// not. False when the row was not written now.
bool WriteDiagnosis(const QString& strConnection, ConnectionSettings settings, const QString& strDbFile,
                    int iTypeId, const QString& strDetailTemplate, const QList<SqlArg>& detailArgs)
{
    const QDateTime now = tessel::records::CurrentDateTime();
    QMutexLocker lock(&HeldLock());
    WriteHeldRowsLocked(strDbFile);
    RowResult result = RowResult::NoSpace;
    if (!HasHeldRowsLocked(strDbFile))
        result = WriteDiagnosisRow(strConnection, settings, strDbFile, iTypeId, strDetailTemplate, detailArgs, now);
    if (result == RowResult::Written)
        return true;
    if (result == RowResult::NoSpace && HeldRows().size() < kMaxHeldRows)
        HeldRows().append({strConnection, settings, strDbFile, iTypeId, strDetailTemplate, detailArgs, now});
    return false;
}

} // namespace

int WriteHeldDiagnosis()
{
    QMutexLocker lock(&HeldLock());
    WriteHeldRowsLocked(QString());
    return int(HeldRows().size());
}

int HeldDiagnosisCount()
{
    QMutexLocker lock(&HeldLock());
    return int(HeldRows().size());
}

bool InsertSystemDiagnosis(const QString& strRecordFolder, int iSystemCode, const QString& strNote)
{
    return WriteDiagnosis(QStringLiteral("InsertSystemDiagnosis"), ConnectionSettings::All,
                          strRecordFolder + QStringLiteral("/Record.sqlite"), 2,
                          QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) "
                                         "Values(%1, %2, '%3')"),
                          {SqlArg::I(iSystemCode), SqlArg::T(strNote)});
}

bool CRecordData::WritePrintError(int iPrintErrorCode, int iServiceId, int iErrorPage, int iClearTypeId)
{
    if (!m_pOwner)
        return false;
    return WriteDiagnosis(QStringLiteral("WritePrintError"), ConnectionSettings::None,
                          DataFolder() + QStringLiteral("/Record.sqlite"), 1,
                          QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, PrintErrorCode, ServiceId, "
                                         "ErrorPage, ClearTypeId, SystemCodeId) Values(%1, %2, %3, %4, %5, %6)"),
                          {SqlArg::I(iPrintErrorCode), SqlArg::I(iServiceId), SqlArg::I(iErrorPage),
                           SqlArg::I(iClearTypeId), SqlArg::I(kSystemCodePrintError)});
}

QString DiagnosisNameList(const QStringList& lstNames, int iShown)
{
    iShown = qMax(iShown, 1);
    if (lstNames.size() <= iShown)
        return lstNames.join(QStringLiteral(", "));
    return QStringLiteral("%1 and %2 more").arg(lstNames.mid(0, iShown).join(QStringLiteral(", ")))
        .arg(lstNames.size() - iShown);
}
