#ifndef TESSEL_RECORD_DATA_INTERNAL_H
#define TESSEL_RECORD_DATA_INTERNAL_H

// Shared pieces of the record object's source files: the copy of a work's
// job prices that the tax computation works on, and the connection that a
// writer opens for one call.

#include "RecordDataTypes.h"
#include "RecordsConnection.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

struct MINILAB_JOB_INFO;
struct MINILAB_WORK_INFO;

namespace tessel::pricing {

// One job's price fields, copied out of the work.
struct JobPrice
{
    MINILAB_JOB_INFO* pJob = nullptr;
    int iSlot = 0;
    bool bSecondRow = false; // the job counts the second copy set
    short shQuantity = 0;
    float fUnitPrice = 0.0f;
    float fPrice = 0.0f;
    int iFinishMode = 0;
};

// The existing jobs of a work, slot by slot from 0 to 6, within a slot the
// first row before the second. The caller holds the record object's work
// lock.
QList<JobPrice> CopyJobPrices(const MINILAB_WORK_INFO* pWork);
// Writes the prices back into their jobs; the caller holds the work lock.
void StoreJobPrices(const QList<JobPrice>& prices);

// The order's taxes and totals on a copy of the job prices; with prices
// that include the taxes, the copies become net prices.
void ComputeTaxOn(QList<JobPrice>& jobs, const MINILAB_TAX_INFO& tax, float& fTax1, float& fTax2, float& fTax3,
                  float& fAdjust, float& fPriceWithoutTax, float& fPrice);

// A money amount as the records keep it: six significant digits.
double MoneyValue(float fValue);

// A connection registered for one call under a name of its own (the base
// name, a number for the call and, off the main thread, the thread), opened
// at once, and closed and removed when the object goes. Queries on db()
// must be gone before that. An exact name is registered as it stands
// (off the main thread still with the thread), for the stages that keep a
// fixed name.
enum class CallName
{
    Numbered,
    Exact,
};

class CallConnection
{
public:
    CallConnection(const QString& strBaseName, const QString& strFile,
                   tessel::records::ConnectionSettings settings = tessel::records::ConnectionSettings::None,
                   CallName nameKind = CallName::Numbered);
    ~CallConnection();
    CallConnection(const CallConnection&) = delete;
    CallConnection& operator=(const CallConnection&) = delete;

    bool isOpen() const { return m_bOpen; }
    QSqlDatabase& db() { return m_db; }

    // A transaction that takes the write lock at once, so that writers on
    // other connections wait for it (up to the driver's busy timeout)
    // instead of failing half-way.
    bool begin();
    // A read transaction: other connections may still read, and a writer
    // waits only until it ends.
    bool beginRead();
    bool commit();
    void rollback();

private:
    QString m_strName;
    QSqlDatabase m_db;
    bool m_bOpen = false;
};

// The per-user data folder (the station's "<home>/Application Data/Kelv/Tessel").
QString DataFolder();

} // namespace tessel::pricing

#endif
