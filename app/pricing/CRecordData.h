#ifndef TESSEL_CRECORDDATA_H
#define TESSEL_CRECORDDATA_H

// The record and pricing object of the main window: the back-end settings
// that the records and exports need, the price lists and taxes, the pricing
// of works, and the writers of the order, service, quantity and print-error
// rows. The main window holds exactly one, by value, for its whole life.
//
// Threads. Construction, the settings loads, the pricing of works and the
// quantity and print-error writers run in the GUI thread; the order writer
// runs on the print threads, several at once. The tax settings and the
// price lists are replaced whole under a lock, and the writers copy them
// under it. The jobs' prices and service ids are read and written under one
// lock of the object, so that a print thread never sees half a price and
// two print threads never hand out ids at the same time. Every database
// connection is registered, used and removed within one call, under a name
// of its own, in the thread that makes the call.

#include "RecordDataTypes.h"

#include <QList>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QTime>

#include <functional>

class C837MiniLab;
class QDomDocument;
class QSqlQuery;
struct MINILAB_WORK_INFO;
struct MINILAB_JOB_INFO;

class CRecordData
{
public:
    explicit CRecordData(C837MiniLab* pOwner);
    ~CRecordData();
    CRecordData(const CRecordData&) = delete;
    CRecordData& operator=(const CRecordData&) = delete;

    // Empties the settings part (the price lists, taxes, folders and store
    // and export texts) from its last member to its first. The destructor
    // runs it; a later settings load fills the part again.
    void ReleaseSettingsBlock();

    // The program's folder first, the user's home folder second.
    void SetPaths(QString strAppFolder, QString strHomeFolder);

    // Reads N480BackendSet.xml of the per-user data folder: system, store,
    // log-export, price and tax settings. A missing file or key gives the
    // defaults.
    void LoadBackendSettings();
    void ReadSystemInfo(QDomDocument* pDoc);
    void ReadStoreInfo(QDomDocument* pDoc);
    void ReadLogSettings(QDomDocument* pDoc);
    void LoadPriceSettings(QDomDocument* pDoc);

    // The export settings as the business-day thread takes them; the
    // business day itself is left null.
    MINILAB_LOG_EXPORT_INFO LogExportInfo(const QString& strHomeFolder) const;

    // A copy of the tax settings, taken under the settings lock.
    MINILAB_TAX_INFO TaxInfo() const;

    // ---- pricing ----------------------------------------------------------
    // Unit price of a paper index (1 to 5) for a quantity, by quantity tier,
    // from the list of application id 1, 4 or 7; 0 for anything else.
    float GetUnitPrice(unsigned char byApplicationId, unsigned char byPaperIndex, short shQuantity);
    // Sets quantity, unit price and price of every job of the work.
    void ComputeJobPrice(MINILAB_WORK_INFO* pWork);
    // Taxes and totals of the work's order with the given tax settings.
    // When prices include the taxes, the work's jobs are turned into net
    // prices. The outputs are set only where a case gives them a value.
    bool ComputeTax(MINILAB_WORK_INFO* pWork, MINILAB_TAX_INFO taxInfo, float& fTax1, float& fTax2, float& fTax3,
                    float& fAdjust, float& fPriceWithoutTax, float& fPrice);

    // ---- records ----------------------------------------------------------
    // The order row and service rows of one job's order folder database.
    // The work's jobs (or kiosk items) receive the ids of their rows. The
    // work's prices are not changed: tax-inclusive prices are netted on the
    // writer's own copy.
    bool WriteDatabase_Tessel(QString strDbFile, int iMatte, MINILAB_WORK_INFO* pWork);
    // Runs f with the work lock held: for the GUI thread taking a job out
    // of its work (its size done) while a print thread of another of the
    // work's jobs copies the work's jobs for its order rows, or gives them
    // their service ids after writing them.
    void WithWorkLocked(const std::function<void()>& f);
    // The kiosk items of the work as service rows of the order that the
    // query's last row names (the query has just selected OrderId).
    bool WriteKioskServices(QSqlQuery* pQuery, MINILAB_WORK_INFO* pWork);
    // The same records in the station's own Record.sqlite; the flag takes the
    // second row of jobs.
    bool WriteDatabase(bool boSecondRow, MINILAB_WORK_INFO* pWork);

    // Adds the copies of a finished page to its service row; when the job is
    // complete, stamps the order with the job's order serial.
    bool WriteRealQuantity_Tessel(QString strDbFile, int iServiceId, MINILAB_JOB_INFO* pJob, int iCopies,
                                  bool boComplete);
    // The station copy: one copy more in Record.sqlite.
    bool WriteRealQuantity(int iServiceId);

    // A print error as a diagnosis row of type 1 with its detail row.
    bool WritePrintError(int iPrintErrorCode, int iServiceId, int iErrorPage, int iClearTypeId);

    // ---- settings -----------------------------------------------------------
    // System settings (SystemInfo)
    unsigned char m_byMeasureUnit = 0;
    unsigned char m_byDateType = 0;
    // Store settings (StoreInfo)
    QString m_strStoreName;
    QString m_strStoreCode;
    bool m_boEnableBusinessDay = false;
    QTime m_tmBusinessDayTime;
    // Log-export settings (LogData)
    QString m_strExportFolder;
    unsigned char m_byExportPeriodUnit = 0;
    unsigned char m_byExportPeriodDay = 0;
    QString m_strDataIntervalSymbol;
    int m_iFileKeepPeriodDay = 0;
    int m_iKeepPeriodDay = 0;
    QTime m_tmExportTime;
    // Price and tax settings
    QList<MINILAB_PRICE_INFO> m_lstPhotoPrice;
    QList<MINILAB_PRICE_INFO> m_lstFunPhotoPrice;
    QList<MINILAB_PRICE_INFO> m_lstIdPhotoPrice;
    MINILAB_TAX_INFO m_TaxInfo;
    // Folders and owner
    QString m_strHomeFolder;
    QString m_strAppFolder;
    C837MiniLab* const m_pOwner;

private:
    // Guards the price lists and m_TaxInfo against a reload while a print
    // thread copies them.
    mutable QReadWriteLock m_settingsLock;
    // Guards the prices and service ids of the works' jobs and kiosk items.
    mutable QMutex m_workLock;
};

#endif
