// The order row and the service rows of a job's order folder database, and
// the station copy of the same records.

#include "CRecordData.h"
#include "RecordDataInternal.h"
#include "SystemDiagnosis.h"

#include "CStationTool.h"
#include "KVTool5.h"
#include "MinilabWork.h"
#include "PaperCodes.h"
#include "RecordsClock.h"
#include "SqlStatement.h"

#include <QDomDocument>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QStringList>

#include <cmath>

using namespace tessel::pricing;
using tessel::records::BuildStatement;
using tessel::records::PlainStatement;
using tessel::records::RunStatement;
using tessel::records::SqlArg;

namespace {

// Kiosk amounts beyond this are taken as damaged input, not as an order.
constexpr double kMaxKioskAmount = 1.0e9;

struct OrderValues
{
    float fPrice = 0.0f;
    int iYear = 0, iMonth = 0, iDay = 0, iHour = 0, iMinute = 0;
    int iBusinessYear = 0, iBusinessMonth = 0, iBusinessDay = 0;
    float fTax1 = 0.0f, fTax2 = 0.0f, fTax3 = 0.0f;
    QString strTax1Name, strTax2Name;
    float fSurcharge = 0.0f;
    float fPriceWithoutTax = 0.0f;
    float fAdjust = 0.0f;
    float fTotalTax = 0.0f;
};

struct KioskItem
{
    MINILAB_ORDER_PAPER_INFO* pItem = nullptr;
    int iApplicationId = 0;
    int iPaperId = 0;
    short shQuantity = 0;
    float fUnitPrice = 0.0f;
    float fPrice = 0.0f;
};

// What a writer needs of the work, copied under the work lock.
struct WorkCopy
{
    bool bKiosk = false;
    QString strKioskName;
    OrderValues kiosk;
    int iPaperId = 0;
    bool bEditMode = false;
    unsigned char byApplicationId = 0;
    QList<JobPrice> jobs;
    QList<KioskItem> items;
};

QList<KioskItem> CopyKioskItems(const MINILAB_WORK_INFO* pWork)
{
    QList<KioskItem> items;
    for (MINILAB_ORDER_PAPER_INFO* p : pWork->lstOrderPapers) {
        if (!p)
            continue;
        KioskItem k;
        k.pItem = p;
        k.iApplicationId = p->iApplicationId;
        k.iPaperId = p->iPaperKind; // the kiosk's PaperId, as the kiosk gave it
        k.shQuantity = p->shQuantity;
        k.fUnitPrice = p->fUnitPrice;
        k.fPrice = p->fPrice;
        items.append(k);
    }
    return items;
}

WorkCopy CopyWork(const MINILAB_WORK_INFO* pWork)
{
    WorkCopy c;
    c.strKioskName = pWork->strKioskName;
    c.bKiosk = !c.strKioskName.isEmpty();
    OrderValues& k = c.kiosk;
    k.fPrice = pWork->fPrice;
    k.fPriceWithoutTax = pWork->fPriceWithoutTax;
    k.fAdjust = pWork->fAdjust;
    k.fTotalTax = pWork->fTotalTax;
    k.fTax1 = pWork->fTax1;
    k.fTax2 = pWork->fTax2;
    k.fTax3 = pWork->fTax3;
    k.fSurcharge = pWork->fSurcharge;
    k.strTax1Name = pWork->strTax1Name;
    k.strTax2Name = pWork->strTax2Name;
    k.iBusinessYear = pWork->iBusinessYear;
    k.iBusinessMonth = pWork->iBusinessMonth;
    k.iBusinessDay = pWork->iBusinessDay;
    k.iYear = pWork->iYear;
    k.iMonth = pWork->iMonth;
    k.iDay = pWork->iDay;
    k.iHour = pWork->iHour;
    k.iMinute = pWork->iMinute;
    c.iPaperId = pWork->iPaperCode;
    c.bEditMode = pWork->iRunMode == 1;
    c.byApplicationId = WorkPrintKind(pWork);
    c.jobs = CopyJobPrices(pWork);
    c.items = CopyKioskItems(pWork);
    return c;
}

// Why the kiosk order's numbers cannot be recorded; empty when they can.
QString CheckKioskNumbers(const WorkCopy& c)
{
    auto amount = [](const char* name, float f) -> QString {
        if (!std::isfinite(f))
            return QStringLiteral("%1 is not a number").arg(QLatin1String(name));
        if (std::fabs(double(f)) > kMaxKioskAmount)
            return QStringLiteral("%1 %2 is out of range").arg(QLatin1String(name)).arg(double(f), 0, 'g', 6);
        return QString();
    };
    const OrderValues& k = c.kiosk;
    const std::pair<const char*, float> values[] = {
        {"Price", k.fPrice},   {"PriceWithoutTax", k.fPriceWithoutTax}, {"Adjust", k.fAdjust},
        {"TotalTax", k.fTotalTax}, {"Tax1", k.fTax1}, {"Tax2", k.fTax2}, {"Tax3", k.fTax3},
        {"Surcharge", k.fSurcharge},
    };
    for (const auto& v : values) {
        const QString why = amount(v.first, v.second);
        if (!why.isEmpty())
            return why;
    }
    for (int i = 0; i < c.items.size(); ++i) {
        const KioskItem& item = c.items.at(i);
        const QString where = QStringLiteral("Job%1 ").arg(i + 1);
        QString why = amount("Price", item.fPrice);
        if (why.isEmpty())
            why = amount("Unitrice", item.fUnitPrice);
        if (why.isEmpty() && item.shQuantity < 0)
            why = QStringLiteral("Quantity %1 is negative").arg(item.shQuantity);
        if (!why.isEmpty())
            return where + why;
    }
    return QString();
}

// The business date: 0/0/0 while business days are off, else the three
// "/"-separated numbers of GeneralDlg/BusinessDay (a missing or
// non-numeric part reads as 0).
void ReadBusinessDate(OrderValues* pValues)
{
    const QString strFile = DataFolder() + QStringLiteral("/N480BackendSet.xml");
    QDomDocument doc;
    CKVTool5 tool;
    tool.InitialReadProfile(&doc, strFile);
    QString enabled;
    tool.ReadProfile(QStringLiteral("StoreInfo"), QStringLiteral("EnableBusinessDay"), enabled, QStringLiteral("0"),
                     &doc);
    pValues->iBusinessYear = pValues->iBusinessMonth = pValues->iBusinessDay = 0;
    if (enabled == QLatin1String("0"))
        return;
    QString day;
    tool.ReadProfile(QStringLiteral("GeneralDlg"), QStringLiteral("BusinessDay"), day, QString(), &doc);
    const QStringList parts = day.split(QLatin1Char('/'));
    int* targets[3] = {&pValues->iBusinessYear, &pValues->iBusinessMonth, &pValues->iBusinessDay};
    for (int i = 0; i < 3 && i < parts.size(); ++i) {
        bool ok = false;
        const int n = parts.at(i).toInt(&ok, 10);
        *targets[i] = ok ? n : 0;
    }
}

// The values of a work made from files: taxes and totals on the writer's own
// copy of the job prices (the work keeps its gross prices), the business
// date and the current time.
OrderValues ComputeOrderValues(WorkCopy& c, const MINILAB_TAX_INFO& tax)
{
    OrderValues v;
    v.strTax1Name = tax.strTax1Name;
    v.strTax2Name = tax.strTax2Name;
    v.fSurcharge = tax.fSurcharge;
    ComputeTaxOn(c.jobs, tax, v.fTax1, v.fTax2, v.fTax3, v.fAdjust, v.fPriceWithoutTax, v.fPrice);
    ReadBusinessDate(&v);
    v.fTotalTax = CStationTool::RoundPrice(v.fTax1 + v.fTax2 + v.fTax3, tax.byTaxDecimalRoundMethod,
                                           tax.iTaxDecimalNum);
    const QDateTime now = tessel::records::CurrentDateTime();
    v.iYear = now.date().year();
    v.iMonth = now.date().month();
    v.iDay = now.date().day();
    v.iHour = now.time().hour();
    v.iMinute = now.time().minute();
    return v;
}

SqlArg Money(float f) { return SqlArg::R(MoneyValue(f)); }

// Older client record databases lack the order serial column.
void EnsureOrderSerialColumn(QSqlDatabase& db)
{
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT OrderSN FROM OrderTable")))
        probe.exec(QStringLiteral("ALTER table OrderTable add OrderSN varchar"));
}

// Inserts the order row; its id comes back from the insert itself.
bool InsertOrder(QSqlQuery& q, const OrderValues& v, bool bWithOrderType, qint64* piOrderId)
{
    QList<SqlArg> args = {SqlArg::I(1),
                          Money(v.fPrice),
                          SqlArg::I(v.iYear),
                          SqlArg::I(v.iMonth),
                          SqlArg::I(v.iDay),
                          SqlArg::I(v.iHour),
                          SqlArg::I(v.iMinute),
                          SqlArg::I(v.iBusinessYear),
                          SqlArg::I(v.iBusinessMonth),
                          SqlArg::I(v.iBusinessDay),
                          Money(v.fTax1),
                          SqlArg::T(v.strTax1Name),
                          Money(v.fTax2),
                          SqlArg::T(v.strTax2Name),
                          Money(v.fTax3),
                          Money(v.fSurcharge),
                          Money(v.fPriceWithoutTax),
                          Money(v.fAdjust),
                          Money(v.fTotalTax)};
    QString strColumns = QStringLiteral(
        "Insert Into OrderTable (PaymentId, Price, Year, Month, Day, Hour, Minute, Business_Year, Business_Month, "
        "Business_Day, Tax1, Tax1Name, Tax2, Tax2Name, Tax3, Surcharge, PriceWithoutTax, Adjust, TotalTax");
    QString strValues = QStringLiteral(
        "Values(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, '%12', %13, '%14', %15, %16, %17, %18, %19");
    if (bWithOrderType) {
        strColumns += QStringLiteral(", OrderType");
        strValues += QStringLiteral(", %20");
        args.append(SqlArg::I(3));
    }
    const QString strTemplate = strColumns + QStringLiteral(") ") + strValues + QStringLiteral(")");
    if (!RunStatement(q, BuildStatement(strTemplate, args)))
        return false;
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        return false;
    *piOrderId = id.toLongLong();
    return true;
}

// Edit mode: the order keeps its money and business date and takes the new
// date and time; its rows belong to the last order of the table.
bool UpdateEditedOrder(QSqlQuery& q, const OrderValues& v, qint64* piOrderId)
{
    if (!RunStatement(q, BuildStatement(QStringLiteral("update OrderTable SET  Year=%1, Month=%2, Day=%3, Hour=%4, "
                                                       "Minute=%5 where OrderId=1"),
                                        {SqlArg::I(v.iYear), SqlArg::I(v.iMonth), SqlArg::I(v.iDay),
                                         SqlArg::I(v.iHour), SqlArg::I(v.iMinute)})))
        return false;
    if (!q.exec(QStringLiteral("Select OrderId from OrderTable Order By OrderId")))
        return false;
    *piOrderId = q.last() ? q.value(0).toLongLong() : 0;
    q.finish();
    return true;
}

bool InsertService(QSqlQuery& q, qint64 iOrderId, int iApplicationId, int iPaperId, int iQuantity, float fPrice,
                   float fUnitPrice, const int* piMatte, qint64* piServiceId)
{
    QList<SqlArg> args = {SqlArg::I64(iOrderId), SqlArg::I(iApplicationId), SqlArg::I(iPaperId),
                          SqlArg::I(iQuantity),   Money(fPrice),             Money(fUnitPrice)};
    QString strTemplate;
    if (piMatte) {
        strTemplate = QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, Price, "
                                     "RealQuantity, UnitPrice, Matte) Values(%1, %2, %3, %4, %5, 0, %6, %7)");
        args.append(SqlArg::I(*piMatte));
    } else {
        strTemplate = QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, Price, "
                                     "RealQuantity, UnitPrice) Values(%1, %2, %3, %4, %5, 0, %6)");
    }
    if (!RunStatement(q, BuildStatement(strTemplate, args)))
        return false;
    const QVariant id = q.lastInsertId();
    if (!id.isValid())
        return false;
    *piServiceId = id.toLongLong();
    return true;
}

// One row per kiosk item, in list order, without Matte; the ids in the
// items' order.
bool InsertKioskRows(QSqlQuery& q, qint64 iOrderId, const QList<KioskItem>& items, QList<qint64>* pIds)
{
    for (const KioskItem& k : items) {
        qint64 id = 0;
        if (!InsertService(q, iOrderId, k.iApplicationId, k.iPaperId, k.shQuantity, k.fPrice, k.fUnitPrice,
                           nullptr, &id))
            return false;
        pIds->append(id);
    }
    return true;
}

// A service row to be written and the jobs that count into it.
struct RowPlan
{
    QList<MINILAB_JOB_INFO*> jobs;
    int iQuantity = 0;
    float fPrice = 0.0f;
    float fUnitPrice = 0.0f;
    int iMatte = 0;
};

// The order folder's rows: one per size that has a job of the first copy
// set, in slot order, with the call's Matte value; that size's job of the
// second (matte) copy set counts into the same row. A size that has only a
// matte job gets a row of its own after them, with the job's matte mode.
QList<RowPlan> PlanFileRows(const QList<JobPrice>& jobs, int iMatte)
{
    const JobPrice* first[MINILAB_SIZE_CLASSES] = {};
    const JobPrice* second[MINILAB_SIZE_CLASSES] = {};
    for (const JobPrice& j : jobs)
        (j.bSecondRow ? second : first)[j.iSlot] = &j;
    QList<RowPlan> plans;
    for (int slot = 0; slot < MINILAB_SIZE_CLASSES; ++slot) {
        if (!first[slot])
            continue;
        RowPlan p;
        p.jobs.append(first[slot]->pJob);
        p.iQuantity = first[slot]->shQuantity;
        p.fPrice = first[slot]->fPrice;
        p.fUnitPrice = first[slot]->fUnitPrice;
        p.iMatte = iMatte;
        if (second[slot]) {
            p.jobs.append(second[slot]->pJob);
            p.iQuantity += second[slot]->shQuantity;
            p.fPrice += second[slot]->fPrice;
        }
        plans.append(p);
    }
    for (int slot = 0; slot < MINILAB_SIZE_CLASSES; ++slot) {
        if (first[slot] || !second[slot])
            continue;
        RowPlan p;
        p.jobs.append(second[slot]->pJob);
        p.iQuantity = second[slot]->shQuantity;
        p.fPrice = second[slot]->fPrice;
        p.fUnitPrice = second[slot]->fUnitPrice;
        p.iMatte = second[slot]->iFinishMode;
        plans.append(p);
    }
    return plans;
}

// Writes the planned rows. In edit mode the order's existing rows, in
// table order, are reset one by one to the planned quantity with nothing
// printed, each by its own id; plans beyond them get new rows.
bool WriteFileRows(QSqlQuery& q, qint64 iOrderId, const WorkCopy& c, const QList<RowPlan>& plans,
                   QList<qint64>* pIds)
{
    QList<qint64> existing;
    if (c.bEditMode) {
        if (!RunStatement(q, BuildStatement(QStringLiteral("Select ServiceId from ServiceTable where OrderId = %1 "
                                                           "Order By ServiceId"),
                                            {SqlArg::I64(iOrderId)})))
            return false;
        while (q.next())
            existing.append(q.value(0).toLongLong());
        q.finish();
    }
    for (int i = 0; i < plans.size(); ++i) {
        const RowPlan& p = plans.at(i);
        if (i < existing.size()) {
            if (!RunStatement(q, BuildStatement(QStringLiteral("update ServiceTable SET Quantity=%1, "
                                                               "RealQuantity=%2 where ServiceId=%3"),
                                                {SqlArg::I(p.iQuantity), SqlArg::I(0), SqlArg::I64(existing.at(i))})))
                return false;
            pIds->append(existing.at(i));
            continue;
        }
        qint64 id = 0;
        if (!InsertService(q, iOrderId, c.byApplicationId, c.iPaperId, p.iQuantity, p.fPrice, p.fUnitPrice,
                           &p.iMatte, &id))
            return false;
        pIds->append(id);
    }
    return true;
}

// Refuses a kiosk order whose numbers cannot be recorded, with a system
// diagnosis row; true when the order may be written.
bool AcceptKioskOrder(const WorkCopy& c)
{
    const QString why = CheckKioskNumbers(c);
    if (why.isEmpty())
        return true;
    InsertSystemDiagnosis(DataFolder(), kSystemCodeKioskOrderRefused,
                          QStringLiteral("Kiosk order from %1 not recorded: %2").arg(c.strKioskName, why));
    return false;
}

// Copies the work under the work lock and gives the values its order rows
// carry: a kiosk order's own (when it is accepted), else the computed ones.
bool TakeOrderValues(QMutex& workLock, const MINILAB_WORK_INFO* pWork, const MINILAB_TAX_INFO& tax, WorkCopy& c,
                     OrderValues& v)
{
    {
        QMutexLocker lock(&workLock);
        c = CopyWork(pWork);
    }
    if (c.bKiosk) {
        if (!AcceptKioskOrder(c))
            return false;
        v = c.kiosk;
    } else {
        v = ComputeOrderValues(c, tax);
    }
    return true;
}

} // namespace

bool CRecordData::WriteDatabase_Tessel(QString strDbFile, int iMatte, MINILAB_WORK_INFO* pWork)
{
    if (!m_pOwner || !pWork)
        return false;
    const MINILAB_TAX_INFO tax = TaxInfo();
    WorkCopy c;
    OrderValues v;
    if (!TakeOrderValues(m_workLock, pWork, tax, c, v))
        return false;

    // The job production has made the database; a missing file is not
    // created here.
    if (!QFileInfo::exists(strDbFile))
        return false;
    CallConnection conn(QStringLiteral("WriteDatabase_Tessel"), strDbFile);
    if (!conn.isOpen())
        return false;
    tessel::records::KeepRollbackJournal(conn.db());
    EnsureOrderSerialColumn(conn.db());
    if (!conn.begin())
        return false;
    QList<qint64> ids;
    QList<RowPlan> plans;
    bool bOk = false;
    {
        QSqlQuery q(conn.db());
        qint64 iOrderId = 0;
        if (c.bEditMode)
            bOk = UpdateEditedOrder(q, v, &iOrderId);
        else
            bOk = InsertOrder(q, v, true, &iOrderId);
        if (bOk && c.bKiosk) {
            bOk = InsertKioskRows(q, iOrderId, c.items, &ids);
        } else if (bOk) {
            plans = PlanFileRows(c.jobs, iMatte);
            bOk = WriteFileRows(q, iOrderId, c, plans, &ids);
        }
    }
    if (!bOk || !conn.commit()) {
        conn.rollback();
        return false;
    }

    QMutexLocker lock(&m_workLock);
    if (c.bKiosk) {
        for (int i = 0; i < c.items.size(); ++i)
            c.items.at(i).pItem->iServiceId = int(ids.at(i));
    } else {
        for (int i = 0; i < plans.size(); ++i)
            for (MINILAB_JOB_INFO* pJob : plans.at(i).jobs)
                pJob->iServiceId = int(ids.at(i));
    }
    return true;
}

bool CRecordData::WriteKioskServices(QSqlQuery* pQuery, MINILAB_WORK_INFO* pWork)
{
    if (!pQuery || !pWork)
        return false;
    const qint64 iOrderId = pQuery->last() ? pQuery->value(0).toLongLong() : 0;
    pQuery->finish();
    QList<KioskItem> items;
    {
        QMutexLocker lock(&m_workLock);
        items = CopyKioskItems(pWork);
    }
    QList<qint64> ids;
    if (!InsertKioskRows(*pQuery, iOrderId, items, &ids))
        return false;
    QMutexLocker lock(&m_workLock);
    for (int i = 0; i < items.size(); ++i)
        items.at(i).pItem->iServiceId = int(ids.at(i));
    return true;
}

bool CRecordData::WriteDatabase(bool boSecondRow, MINILAB_WORK_INFO* pWork)
{
    if (!m_pOwner || !pWork)
        return false;
    const MINILAB_TAX_INFO tax = TaxInfo();
    WorkCopy c;
    OrderValues v;
    if (!TakeOrderValues(m_workLock, pWork, tax, c, v))
        return false;

    const QString strDbFile = DataFolder() + QStringLiteral("/Record.sqlite");
    if (!QFileInfo::exists(strDbFile))
        return false;
    CallConnection conn(QStringLiteral("WriteDatabase"), strDbFile);
    if (!conn.isOpen())
        return false;
    EnsureOrderSerialColumn(conn.db());
    if (!conn.begin())
        return false;
    QList<qint64> ids;
    QList<MINILAB_JOB_INFO*> written;
    bool bOk = false;
    {
        QSqlQuery q(conn.db());
        qint64 iOrderId = 0;
        bOk = InsertOrder(q, v, false, &iOrderId);
        if (bOk && c.bKiosk) {
            bOk = InsertKioskRows(q, iOrderId, c.items, &ids);
        } else if (bOk) {
            // One row per job of the chosen row; the paper id is the slot
            // plus one.
            for (const JobPrice& j : c.jobs) {
                if (j.bSecondRow != boSecondRow)
                    continue;
                qint64 id = 0;
                if (!InsertService(q, iOrderId, c.byApplicationId, j.iSlot + 1, j.shQuantity, j.fPrice, j.fUnitPrice,
                                   nullptr, &id)) {
                    bOk = false;
                    break;
                }
                ids.append(id);
                written.append(j.pJob);
            }
        }
    }
    if (!bOk || !conn.commit()) {
        conn.rollback();
        return false;
    }
    QMutexLocker lock(&m_workLock);
    if (c.bKiosk) {
        for (int i = 0; i < c.items.size(); ++i)
            c.items.at(i).pItem->iServiceId = int(ids.at(i));
    } else {
        // A job the GUI thread took out of the work meanwhile (its size
        // ended on another printer) may be gone: only the work's own jobs
        // are given their ids.
        for (int i = 0; i < written.size(); ++i) {
            bool bInWork = false;
            for (int k = 0; k < MINILAB_SIZE_CLASSES && !bInWork; ++k)
                bInWork = pWork->pJobs[k] == written.at(i) || pWork->pMatteJobs[k] == written.at(i);
            if (bInWork)
                written.at(i)->iServiceId = int(ids.at(i));
        }
    }
    return true;
}

void CRecordData::WithWorkLocked(const std::function<void()>& f)
{
    QMutexLocker lock(&m_workLock);
    f();
}
