// Pricing of works: the jobs' quantities and prices, and the taxes and
// totals of an order.

#include "CRecordData.h"
#include "RecordDataInternal.h"

#include "CStationTool.h"
#include "MinilabWork.h"
#include "PaperCodes.h"
#include "TesselPlaces.h"
#include "WorkPrintCounts.h"

#include <QAtomicInteger>
#include <QMutexLocker>
#include <QSqlQuery>

#include <limits>

namespace tessel::pricing {

namespace {

// The count (in the order of CountWorkPrints) and the price-list paper
// index of a job's size code. 8x10, 8x12 and 6xN have no price keys: their
// paper indices lie past the lists and price at 0.
bool SizeOfCode(int iSizeCode, int* piCount, unsigned char* pbyPaperIndex)
{
    // Each known code is a single bit, and 32 and 64 share paper index 13 while keeping separate
    // counts. An unknown code returns false and leaves both outputs untouched, so the caller's
    // starting values stay in force.
    switch (iSizeCode) {
    case 1: *piCount = 0; *pbyPaperIndex = 1; return true;
    case 2: *piCount = 1; *pbyPaperIndex = 2; return true;
    case 4: *piCount = 2; *pbyPaperIndex = 3; return true;
    case 8: *piCount = 3; *pbyPaperIndex = 4; return true;
    case 16: *piCount = 4; *pbyPaperIndex = 12; return true;
    case 32: *piCount = 5; *pbyPaperIndex = 13; return true;
    case 64: *piCount = 6; *pbyPaperIndex = 13; return true;
    default: return false;
    }
}

} // namespace

// Each entry carries copied figures plus a pointer to the live job, which StoreJobPrices later
// writes through. Empty slots are skipped, so the list may be shorter than the slots or empty.
// pWork must not be null, and the caller holds the work lock, as ComputeTax does.
QList<JobPrice> CopyJobPrices(const MINILAB_WORK_INFO* pWork)
{
    QList<JobPrice> out;
    for (int slot = 0; slot < MINILAB_SIZE_CLASSES; ++slot) {
        for (int row = 0; row < 2; ++row) {
            MINILAB_JOB_INFO* pJob = row == 0 ? pWork->pJobs[slot] : pWork->pMatteJobs[slot];
            if (!pJob)
                continue;
            JobPrice p;
            p.pJob = pJob;
            p.iSlot = slot;
            p.bSecondRow = row == 1;
            p.shQuantity = pJob->shQuantity;
            p.fUnitPrice = pJob->fUnitPrice;
            p.fPrice = pJob->fPrice;
            p.iFinishMode = pJob->iFinishMode;
            out.append(p);
        }
    }
    return out;
}

// Only quantity and the two prices go back; slot, row and finish mode are there for reading. The
// jobs must still exist, which ComputeTax ensures by holding one lock from copy to store.
void StoreJobPrices(const QList<JobPrice>& prices)
{
    for (const JobPrice& p : prices) {
        p.pJob->shQuantity = p.shQuantity;
        p.pJob->fUnitPrice = p.fUnitPrice;
        p.pJob->fPrice = p.fPrice;
    }
}

// Works from the job prices as they stand. With tax exclusive the jobs are left alone and tax is
// added on top; with tax inclusive the tax is taken out and the jobs are rewritten to net prices.
// Inclusive jobs must therefore come in gross: a second run on the same list would divide the tax
// out again.
void ComputeTaxOn(QList<JobPrice>& jobs, const MINILAB_TAX_INFO& tax, float& fTax1, float& fTax2, float& fTax3,
                  float& fAdjust, float& fPriceWithoutTax, float& fPrice)
{
    auto R = [&tax](float x) { return CStationTool::RoundPrice(x, tax.byTaxDecimalRoundMethod, tax.iTaxDecimalNum); };
    const float p1 = tax.fTax1Percent;
    const float p2 = tax.fTax2Percent;
    const float a = p1 / 100.0f;
    const float b = p2 / 100.0f;
    const float sur = tax.fSurcharge;
    // With the second tax on, a calculation method other than compound (2)
    // takes both taxes on the net amount, so that a configured tax is never
    // dropped for want of a method.
    const int method = !tax.bEnableTax2 ? 0 : (tax.byPriceCalcMethod == 2 ? 2 : 1);

    float s = 0.0f;
    for (const JobPrice& j : jobs)
        s += j.fPrice;

    // With s = 100 and rates of 5 and 8, the separate method gives taxes of 5 and 8, while
    // compound gives 1.05 * 1.08 - 1 = 13.4 percent, reported as the single amount fTax3. The
    // surcharge is added after tax and is not taxed.
    if (tax.bTaxExclusive) {
        fPriceWithoutTax = s;
        fAdjust = 0.0f;
        if (method == 0) {
            fTax1 = R(s * p1 / 100.0f);
            fTax2 = 0.0f;
            fTax3 = 0.0f;
            fPrice = s + fTax1 + sur;
        } else if (method == 1) {
            fTax1 = R(s * p1 / 100.0f);
            fTax2 = R(s * p2 / 100.0f);
            fTax3 = 0.0f;
            fPrice = s + fTax1 + fTax2 + sur;
        } else {
            fTax1 = 0.0f;
            fTax2 = 0.0f;
            fTax3 = R(s * ((1.0f + a) * (1.0f + b) - 1.0f));
            fPrice = s + fTax3 + sur;
        }
        return;
    }

    // The customer's total is fixed first, since the prices already hold the tax; what follows
    // only splits it up. For s = 113 with separate rates of 5 and 8, d is 1.13, the taxes are 5
    // and 8 and the net is 100.
    fPrice = s + sur;
    float d = 1.0f;
    if (method == 0) {
        d = 1.0f + a;
        fTax1 = R(s * a / d);
        fTax2 = 0.0f;
        fTax3 = 0.0f;
    } else if (method == 1) {
        d = 1.0f + a + b;
        fTax1 = R(s * a / d);
        fTax2 = R(s * b / d);
        fTax3 = 0.0f;
    } else {
        d = (1.0f + a) * (1.0f + b);
        fTax1 = 0.0f;
        fTax2 = 0.0f;
        fTax3 = R(s / d * (d - 1.0f));
    }
    float net = 0.0f;
    for (JobPrice& j : jobs) {
        // The unit price is rounded before it is multiplied, so that quantity times unit price
        // agrees with the job's price.
        j.fUnitPrice = R(j.fUnitPrice / d);
        j.fPrice = R(j.fUnitPrice * j.shQuantity);
        net += j.fPrice;
    }
    fPriceWithoutTax = net;
    // Takes up what the separate roundings leave over, so that the parts add up to the total. Ten
    // prints at 1.00 with 10 percent included, rounded to the nearest cent: unit 0.91, net 9.10,
    // tax 0.91, and an adjustment of -0.01.
    fAdjust = R(fPrice - fPriceWithoutTax - fTax1 - fTax2 - fTax3 - sur);
}

// Going through text drops the binary tail of a float: 0.1f widened directly would be
// 0.10000000149, but here it gives 0.1. Six significant digits are kept in all, counted from the
// first one and not from the decimal point.
double MoneyValue(float fValue)
{
    return QString::number(double(fValue), 'g', 6).toDouble();
}

// A failed open is not reported here, so callers check isOpen() before use. Unless the name is
// Exact, a counter shared by all threads is appended ("A" becomes "A#1", then "A#2"), because Qt
// keeps connections by name and two calls at once must not share one.
CallConnection::CallConnection(const QString& strBaseName, const QString& strFile,
                               tessel::records::ConnectionSettings settings, CallName nameKind)
{
    static QAtomicInteger<quint64> s_calls;
    const QString name = nameKind == CallName::Exact
                             ? strBaseName
                             : strBaseName + QLatin1Char('#') + QString::number(s_calls.fetchAndAddRelaxed(1) + 1);
    m_db = tessel::records::RegisterConnection(name, strFile, settings);
    m_strName = m_db.connectionName();
    m_bOpen = m_db.open();
}

CallConnection::~CallConnection()
{
    if (m_db.isOpen())
        m_db.close();
    // Qt wants no handle left on a connection when it is removed, so the member is replaced by an
    // empty one first. Queries on this connection must be gone by then as well.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_strName);
}

// IMMEDIATE takes SQLite's write lock at the start, so a competing writer shows up here and not
// halfway through, when a read would have to become a write.
bool CallConnection::begin()
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

// A plain BEGIN takes no lock until the first statement; the reads that follow then see one
// consistent state of the database.
bool CallConnection::beginRead()
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("BEGIN"));
}

// After a failure the transaction can still be open, so the caller has to roll back, as AddCopies
// does.
bool CallConnection::commit()
{
    QSqlQuery q(m_db);
    return q.exec(QStringLiteral("COMMIT"));
}

// The result is dropped on purpose of use: with no transaction open the statement merely fails.
void CallConnection::rollback()
{
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

QString DataFolder() { return tessel::UserDataFolder(); }

} // namespace tessel::pricing

using namespace tessel::pricing;

// Recounts the prints and prices each job before tax is split. ComputeTax starts from the fPrice
// stored here, so this runs first, and again before any repeat of an inclusive split.
void CRecordData::ComputeJobPrice(MINILAB_WORK_INFO* pWork)
{
    if (!pWork || !pWork->pItemList)
        return;
    const unsigned char byApplicationId = WorkPrintKind(pWork);
    // One copy serves the whole loop, so all jobs are rounded alike even if the settings are
    // reloaded meanwhile.
    const MINILAB_TAX_INFO tax = TaxInfo();
    for (int slot = 0; slot < MINILAB_SIZE_CLASSES; ++slot) {
        for (int row = 0; row < 2; ++row) {
            MINILAB_JOB_INFO* pJob = row == 0 ? pWork->pJobs[slot] : pWork->pMatteJobs[slot];
            if (!pJob || pJob->iSizeCode == 0)
                continue;
            int counts[7] = {};
            CountWorkPrints(pWork, &counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5],
                            &counts[6], row == 1);
            int iCount = 0;
            unsigned char byPaperIndex = 0;
            short shQuantity = 0;
            {
                // The stored quantity stands when the size code is unknown; paper index 0 then
                // prices the job at 0.
                QMutexLocker lock(&m_workLock);
                shQuantity = pJob->shQuantity;
            }
            if (SizeOfCode(pJob->iSizeCode, &iCount, &byPaperIndex)) {
                // A count beyond the 16-bit quantity is held at its largest
                // value rather than wrapped into a wrong or negative one.
                const int n = counts[iCount];
                shQuantity = static_cast<short>(qBound(int(std::numeric_limits<short>::min()), n,
                                                       int(std::numeric_limits<short>::max())));
            }
            // Called without m_workLock, since GetUnitPrice takes the settings lock itself and the
            // two are not nested here.
            const float fUnitPrice = GetUnitPrice(byApplicationId, byPaperIndex, shQuantity);
            const float fPrice =
                CStationTool::RoundPrice(fUnitPrice * shQuantity, tax.byTaxDecimalRoundMethod, tax.iTaxDecimalNum);
            // The three figures change under one lock, so ComputeTax cannot pick up a new quantity
            // with an old price.
            QMutexLocker lock(&m_workLock);
            pJob->shQuantity = shQuantity;
            pJob->fUnitPrice = fUnitPrice;
            pJob->fPrice = fPrice;
        }
    }
}

// Copy, split and store run under one hold of the work lock, so no job changes in between. A null
// work returns false with the outputs untouched; a work without jobs gives a total of just the
// surcharge.
bool CRecordData::ComputeTax(MINILAB_WORK_INFO* pWork, MINILAB_TAX_INFO taxInfo, float& fTax1, float& fTax2,
                             float& fTax3, float& fAdjust, float& fPriceWithoutTax, float& fPrice)
{
    if (!pWork)
        return false;
    QMutexLocker lock(&m_workLock);
    QList<JobPrice> prices = CopyJobPrices(pWork);
    ComputeTaxOn(prices, taxInfo, fTax1, fTax2, fTax3, fAdjust, fPriceWithoutTax, fPrice);
    StoreJobPrices(prices);
    return true;
}
