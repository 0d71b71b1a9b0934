// Printed quantities: the copies of every finished page added to its
// service row, and the order serial stamped when the job is complete.

#include "CRecordData.h"
#include "RecordDataInternal.h"

#include "MinilabWork.h"
#include "SqlStatement.h"

#include <QFileInfo>
#include <QSqlQuery>

using namespace tessel::pricing;
using tessel::records::BuildStatement;
using tessel::records::RunStatement;
using tessel::records::SqlArg;

namespace {

// Adds the copies to the row (in one statement, so that writers on other
// connections cannot lose a count) and, when asked, stamps the serial on
// the row's order; all in one transaction. An order folder's database
// keeps its journal between the pages' transactions.
bool AddCopies(const QString& strConnection, const QString& strDbFile, int iServiceId, int iCopies,
               const QString* pstrOrderSN, bool bOrderFolder)
{
    if (!QFileInfo::exists(strDbFile))
        return false;
    CallConnection conn(strConnection, strDbFile);
    if (!conn.isOpen())
        return false;
    if (bOrderFolder)
        tessel::records::KeepRollbackJournal(conn.db());
    if (!conn.begin())
        return false;
    bool bOk = false;
    {
        QSqlQuery q(conn.db());
        if (RunStatement(q, BuildStatement(QStringLiteral("Select RealQuantity, OrderId from ServiceTable where "
                                                          "ServiceId = %1"),
                                           {SqlArg::I(iServiceId)}))) {
            // Without a row the order id reads as 0 and nothing changes.
            const qint64 iOrderId = q.next() ? q.value(1).toLongLong() : 0;
            q.finish();
            bOk = RunStatement(q, BuildStatement(QStringLiteral("Update ServiceTable Set RealQuantity = "
                                                                "RealQuantity + %1 where ServiceId = %2"),
                                                 {SqlArg::I(iCopies), SqlArg::I(iServiceId)}));
            if (bOk && pstrOrderSN)
                bOk = RunStatement(q, BuildStatement(QStringLiteral("Update OrderTable Set OrderSN = '%1' where "
                                                                    "OrderId = %2"),
                                                     {SqlArg::T(*pstrOrderSN), SqlArg::I64(iOrderId)}));
        }
    }
    if (!bOk || !conn.commit()) {
        conn.rollback();
        return false;
    }
    return true;
}

} // namespace

bool CRecordData::WriteRealQuantity_Tessel(QString strDbFile, int iServiceId, MINILAB_JOB_INFO* pJob, int iCopies,
                                           bool boComplete)
{
    if (!m_pOwner)
        return false;
    QString strOrderSN;
    if (boComplete && pJob) {
        QMutexLocker lock(&m_workLock);
        strOrderSN = pJob->strOrderSN;
    }
    return AddCopies(QStringLiteral("WriteRealQuantity_Tessel"), strDbFile, iServiceId, iCopies,
                     boComplete && pJob ? &strOrderSN : nullptr, true);
}

bool CRecordData::WriteRealQuantity(int iServiceId)
{
    if (!m_pOwner)
        return false;
    return AddCopies(QStringLiteral("WriteRealQuantity"), DataFolder() + QStringLiteral("/Record.sqlite"),
                     iServiceId, 1, nullptr, false);
}
