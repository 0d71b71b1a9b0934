// Kiosk order files loaded into works by the station, as the operator's
// "load" does with an order the copy thread has brought into the print-job
// folder: the order's pictures are there, the item list takes them, each
// picture gets its record, and the work's prints are counted. A loaded work
// keeps every copy count within the order's limits; a refused order adds no
// work; nothing undefined happens on the way.

#include "FuzzSupport.h"

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CMonitorThread.h"
#include "KioskOrder.h"
#include "KioskOrders.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "WorkPrintCounts.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

using namespace tessel::intake;

namespace {

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "loaded work out of its limits: %s\n", pszWhat);
        std::abort();
    }
}

QList<tessel::test::KioskJob> SeedJobs()
{
    tessel::test::KioskJob photos;
    photos.pictures << tessel::test::KioskPicture{QStringLiteral("p1.jpg"), 2, QString()}
                    << tessel::test::KioskPicture{QStringLiteral("p2.jpg"), 1, QStringLiteral("p2.kvs")};
    tessel::test::KioskJob matte;
    matte.iPaperId = 3;
    matte.iOverCoatType = 1;
    matte.pictures << tessel::test::KioskPicture{QStringLiteral("p3.jpg"), 4, QString()};
    tessel::test::KioskJob other;
    other.iPaperId = 2;
    other.iApplicationId = 4;
    other.pictures << tessel::test::KioskPicture{QStringLiteral("card.jpg"), 3, QString()};
    return {photos, matte, other};
}

// The station with its monitor stopped, so that nothing but the fuzz input
// is loaded; made once for the whole run.
class LoadStation : public C837MiniLab
{
public:
    LoadStation() : C837MiniLab(0, 0, QString())
    {
        if (m_pMonitorThread)
            m_pMonitorThread->Stop();
        // The order's pictures, as the copy thread leaves them.
        tessel::test::MakeKioskUpload(Jobs(), QStringLiteral("ord"), SeedJobs());
    }
    QString Jobs() const { return m_setting.m_strPrintJobTempFolder; }
    const QList<MINILAB_WORK_INFO*>& Works() const { return m_lstEditWorks; }
    void CloseWorks()
    {
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
        m_iCurrentWork = -1;
    }
};

LoadStation& Station()
{
    static LoadStation* s_pStation = new LoadStation;
    return *s_pStation;
}

void CheckWork(MINILAB_WORK_INFO* pWork)
{
    Require(pWork->pItemList != nullptr, "item list");
    const int iItems = pWork->pItemList->GetItemCnt();
    for (int i = 0; i < iItems; ++i) {
        MINILAB_IMAGE_INFO fallback;
        InitImageProcessParam(&fallback);
        MINILAB_IMAGE_INFO* pInfo = &fallback;
        GetItemImageInfo(&pInfo, pWork, i);
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            Require(pInfo->iPrintCount[k] >= 0 && pInfo->iPrintCount[k] <= kMaxKioskCopies, "copies");
            Require(pInfo->iMattePrintCount[k] >= 0 && pInfo->iMattePrintCount[k] <= kMaxKioskCopies, "matte copies");
        }
        ClearImageRecord(&fallback);
    }
    int c[7] = {};
    for (bool bMatte : {false, true})
        CountWorkPrints(pWork, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], bMatte);
    for (const MINILAB_ORDER_PAPER_INFO* pPaper : qAsConst(pWork->lstOrderPapers))
        Require(pPaper->iEndItem >= 0 && pPaper->iEndItem <= iItems, "paper's last item");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LoadStation& station = Station();
    const QString strXml = station.Jobs() + QStringLiteral("/xml/fuzz.xml");
    if (!tessel::fuzz::WriteInputTo(strXml, data, size))
        return 0;
    station.LoadKioskOrder(strXml, {});
    Require(station.Works().size() <= 1, "works");
    for (MINILAB_WORK_INFO* pWork : station.Works())
        CheckWork(pWork);
    station.CloseWorks();
    return 0;
}

void FuzzWarmUp()
{
    // The station, and one order loaded (the item list and image reader
    // plug-ins with it).
    LoadStation& station = Station();
    const QString strXml = station.Jobs() + QStringLiteral("/xml/ord.xml");
    station.LoadKioskOrder(strXml, {});
    station.CloseWorks();
}

int FuzzMakeSeeds(const QString& strFolder)
{
    const QString strRoot = tessel::fuzz::WorkPath(QStringLiteral("seeds"));
    bool bOk = tessel::fuzz::WriteSeed(
        strFolder, QStringLiteral("order.xml"),
        tessel::fuzz::ReadFile(tessel::test::MakeKioskUpload(strRoot, QStringLiteral("ord"), SeedJobs())));
    // A picture the upload lacks, and one whose copies lie beyond the limit.
    QList<tessel::test::KioskJob> jobs = SeedJobs();
    jobs[0].pictures << tessel::test::KioskPicture{QStringLiteral("gone.jpg"), 1, QString(), false};
    jobs[1].pictures[0].iCopies = 2000000000;
    bOk &= tessel::fuzz::WriteSeed(
        strFolder, QStringLiteral("missing-and-huge.xml"),
        tessel::fuzz::ReadFile(tessel::test::MakeKioskUpload(strRoot + QStringLiteral("/2"), QStringLiteral("ord"), jobs)));
    return bOk ? 0 : 1;
}
