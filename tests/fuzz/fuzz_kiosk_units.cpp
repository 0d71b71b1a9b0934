// Kiosk orders loaded into works and composed into print units, as a print
// thread composes them: the order's pictures and a scene file of the order
// are there, each item's thumbnail is read (which applies the order's
// "SaveKVS" placement to its record), and every item with copies of a size
// is composed at that size. A unit keeps its page within what a scene can
// render; nothing undefined happens on the way.

#include "FuzzSupport.h"

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "KioskOrders.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PrintCursor.h"
#include "SlotStation.h"
#include "WorkPrintCounts.h"
#include "../../plugins/common/fileformat/KvCheckedNumbers.h"

#include <QFile>
#include <QImage>
#include <QRectF>

#include <cstdio>
#include <cstdlib>

namespace {

// Units composed for one input at most: enough for every size of a small
// order, few enough to keep an input quick.
constexpr int kMaxUnits = 8;

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "composed unit out of its limits: %s\n", pszWhat);
        std::abort();
    }
}

// A placement of the station's own: the record of a picture cropped and
// moved in the edit dialog, as the order write-back stores it.
QString StationPlacement(int iSlot, double dCenterX, double dCenterY, double dWidth, double dHeight, float fAngle,
                         const QRectF& crop, QSize downScale)
{
    MINILAB_IMAGE_INFO info;
    InitImageProcessParam(&info);
    info.iPrintCount[iSlot] = 1;
    MINILAB_IMAGE_REGION& region = info.stImageRegion[iSlot];
    region.dCenterX = dCenterX;
    region.dCenterY = dCenterY;
    region.dWidth = dWidth;
    region.dHeight = dHeight;
    region.fAngle = fAngle;
    CropRect(info, iSlot) = crop;
    info.szDownScale = downScale;
    const QString strValue = BuildSaveKvsValue(&info);
    ClearImageRecord(&info);
    return strValue;
}

QList<tessel::test::KioskJob> SeedJobs()
{
    tessel::test::KioskJob photos;
    photos.pictures << tessel::test::KioskPicture{QStringLiteral("p1.jpg"), 2, QString()}
                    << tessel::test::KioskPicture{QStringLiteral("p2.jpg"), 1, QStringLiteral("p2.kvs")};
    photos.extra << qMakePair(QStringLiteral("SaveKVS2"),
                              StationPlacement(0, 922, 620, 1844, 1240, 0.0f, QRectF(4, 3, 56, 37), QSize(64, 43)));
    tessel::test::KioskJob matte;
    matte.iPaperId = 5;
    matte.iOverCoatType = 1;
    matte.pictures << tessel::test::KioskPicture{QStringLiteral("p3.jpg"), 1, QStringLiteral("p3.kvs")};
    matte.extra << qMakePair(QStringLiteral("SaveKVS1"),
                             StationPlacement(4, 1400, 1100, 2600, 1950, 90.0f, QRectF(0, 0, 48, 36), QSize(64, 48)));
    tessel::test::KioskJob strip;
    strip.iPaperId = 7;
    strip.pictures << tessel::test::KioskPicture{QStringLiteral("p4.jpg"), 1, QString()};
    return {photos, matte, strip};
}

// A scene file as the station writes an order item's: a page with the
// picture layer, no effects.
bool WriteSceneFile(const QString& strPath, int w, int h)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::fuzz::ProgramFolder() + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return false;
    pScene->InitialMont(300, 0, w, h, 0, 0);
    QImage photo(w, h, QImage::Format_RGB32);
    photo.fill(Qt::darkYellow);
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    const bool bSaved = pScene->SaveFile(strPath, true, 0, true, false, 40) == 1;
    tool.ReleaseRZ7Class(&pScene);
    return bSaved;
}

// The slot station with the order's pictures and scene files; made once for
// the whole run.
class UnitStation : public tessel::test::SlotStation
{
public:
    UnitStation()
    {
        // The order's pictures and scene files, as the copy thread leaves them.
        tessel::test::MakeKioskUpload(Jobs(), QStringLiteral("ord"), SeedJobs());
        WriteSceneFile(Jobs() + QStringLiteral("/ord/p2.kvs"), 64, 43);
        WriteSceneFile(Jobs() + QStringLiteral("/ord/p3.kvs"), 48, 64);
    }
    const QList<MINILAB_WORK_INFO*>& Works() const { return m_lstEditWorks; }
    void CloseWorks()
    {
        ForgetPages();
        m_printerSlot[0].lstIndexThumbs.clear();
        qDeleteAll(m_lstEditWorks);
        m_lstEditWorks.clear();
        m_iCurrentWork = -1;
    }
};

UnitStation& Station()
{
    static UnitStation* s_pStation = new UnitStation;
    return *s_pStation;
}

// One unit of item iIndex at size class k, with the matte or the plain copies.
void ComposeUnit(UnitStation& station, MINILAB_WORK_INFO* pWork, int iIndex, int k, bool bMatte)
{
    tessel::test::SlotUnit unit;
    tessel::test::ComposeSlotUnit(station, pWork, iIndex, k, bMatte, QString(), &unit);
    const MINILAB_PRINT_CURSOR& cursor = unit.cursor;
    Require(kv::RenderableSize(cursor.iPageWidth, cursor.iPageHeight), "page size");
    Require(cursor.imgUnit.isNull() || kv::RenderableSize(cursor.imgUnit.width(), cursor.imgUnit.height()),
            "unit picture");
}

void ComposeWork(UnitStation& station, MINILAB_WORK_INFO* pWork)
{
    CKvListItem5* pList = pWork->pItemList;
    if (!pList)
        return;
    const int iItems = pList->GetItemCnt();
    for (int i = 0; i < iItems; ++i)
        pList->LoadItemThumb(i);
    int iUnits = 0;
    for (int i = 0; i < iItems && iUnits < kMaxUnits; ++i) {
        MINILAB_IMAGE_INFO fallback;
        InitImageProcessParam(&fallback);
        MINILAB_IMAGE_INFO* pInfo = &fallback;
        GetItemImageInfo(&pInfo, pWork, i);
        int plain[MINILAB_SIZE_SLOTS];
        int matte[MINILAB_SIZE_SLOTS];
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            plain[k] = pInfo->iPrintCount[k];
            matte[k] = pInfo->iMattePrintCount[k];
        }
        ClearImageRecord(&fallback);
        for (int k = 0; k < MINILAB_SIZE_SLOTS && iUnits < kMaxUnits; ++k) {
            if (plain[k] > 0) {
                ComposeUnit(station, pWork, i, k, false);
                ++iUnits;
            }
            if (matte[k] > 0 && iUnits < kMaxUnits) {
                ComposeUnit(station, pWork, i, k, true);
                ++iUnits;
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UnitStation& station = Station();
    const QString strXml = station.Jobs() + QStringLiteral("/xml/fuzz.xml");
    if (!tessel::fuzz::WriteInputTo(strXml, data, size))
        return 0;
    station.LoadKioskOrder(strXml, {});
    for (MINILAB_WORK_INFO* pWork : station.Works())
        ComposeWork(station, pWork);
    station.CloseWorks();
    return 0;
}

void FuzzWarmUp()
{
    // The station, and one order loaded and composed (the item list, image
    // reader and scene plug-ins with it).
    UnitStation& station = Station();
    station.LoadKioskOrder(station.Jobs() + QStringLiteral("/xml/ord.xml"), {});
    for (MINILAB_WORK_INFO* pWork : station.Works())
        ComposeWork(station, pWork);
    station.CloseWorks();
}

int FuzzMakeSeeds(const QString& strFolder)
{
    const QString strRoot = tessel::fuzz::WorkPath(QStringLiteral("seeds"));
    bool bOk = tessel::fuzz::WriteSeed(
        strFolder, QStringLiteral("order.xml"),
        tessel::fuzz::ReadFile(tessel::test::MakeKioskUpload(strRoot, QStringLiteral("ord"), SeedJobs())));
    // A placement whose size is negative (refused by the reader), and
    // pictures printed whole without a scene file after one with a scene
    // file (each prints as read, not as the page before).
    QList<tessel::test::KioskJob> jobs = SeedJobs();
    jobs[0].extra = {qMakePair(QStringLiteral("SaveKVS2"), QStringLiteral("1;922;620;-1240;-1240;0;4;3;56;37;64;43"))};
    bOk &= tessel::fuzz::WriteSeed(
        strFolder, QStringLiteral("negative-placement.xml"),
        tessel::fuzz::ReadFile(tessel::test::MakeKioskUpload(strRoot + QStringLiteral("/2"), QStringLiteral("ord"), jobs)));
    jobs = SeedJobs();
    jobs[0].extra.clear();
    jobs[0].pictures.swapItemsAt(0, 1);
    bOk &= tessel::fuzz::WriteSeed(
        strFolder, QStringLiteral("whole-after-scene.xml"),
        tessel::fuzz::ReadFile(tessel::test::MakeKioskUpload(strRoot + QStringLiteral("/3"), QStringLiteral("ord"), jobs)));
    return bOk ? 0 : 1;
}
