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
#include <QSqlQuery>

using namespace tessel::pricing;
using tessel::records::BuildStatement;
using tessel::records::ConnectionSettings;
using tessel::records::RunStatement;
using tessel::records::SqlArg;

namespace {

// The detail statement takes the main row's id as %1, then detailArgs.
bool WriteDiagnosis(const QString& strConnection, ConnectionSettings settings, const QString& strDbFile,
                    int iTypeId, const QString& strDetailTemplate, const QList<SqlArg>& detailArgs)
{
    if (!QFileInfo::exists(strDbFile))
        return false;
    CallConnection conn(strConnection, strDbFile, settings);
    if (!conn.isOpen() || !conn.begin())
        return false;
    const QDateTime now = tessel::records::CurrentDateTime();
    bool bOk = false;
    {
        QSqlQuery q(conn.db());
        if (RunStatement(q, BuildStatement(QStringLiteral("Insert Into Diagnosis_Table (DiagnosisTypeId, Year, "
                                                          "Month, Day, Hour, Minute) Values(%1, %2, %3, %4, %5, %6)"),
                                           {SqlArg::I(iTypeId), SqlArg::I(now.date().year()),
                                            SqlArg::I(now.date().month()), SqlArg::I(now.date().day()),
                                            SqlArg::I(now.time().hour()), SqlArg::I(now.time().minute())}))) {
            const QVariant id = q.lastInsertId();
            if (id.isValid()) {
                QList<SqlArg> args = {SqlArg::I64(id)};
                args += detailArgs;
                bOk = RunStatement(q, BuildStatement(strDetailTemplate, args));
            }
        }
    }
    if (!bOk || !conn.commit()) {
        conn.rollback();
        return false;
    }
    return true;
}

} // namespace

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
