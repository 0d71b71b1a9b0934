// Saved-picture logs ("savePicLog.xml") as a damaged disk or an older
// version leaves them, read into the record of a kiosk work's picture; the
// record is then used as the station uses it: its prints counted, its
// placements rescaled and fitted into each page, its settings and copies
// written back into the kiosk order and the picture's scene file, and its
// log written again and read back. Whatever the log holds, every copy count
// stays within the order's limits and the station's own log of the record
// reads back to the same working size.

#include "FuzzSupport.h"

#include "CKVRedEye5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CropGeometry.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PhotoFiles.h"
#include "SavePicAgent.h"
#include "SavePicLog.h"
#include "WorkPrintCounts.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "record out of its limits: %s\n", pszWhat);
        std::abort();
    }
}

QString Picture()
{
    static const QString strPath = [] {
        const QString strFile = tessel::fuzz::WorkPath(QStringLiteral("order/p1.jpg"));
        QDir().mkpath(tessel::fuzz::WorkPath(QStringLiteral("order")));
        tessel::test::WriteBytes(strFile, tessel::test::EncodeJpeg(tessel::test::MakePicture(60, 40, Qt::gray)));
        return strFile;
    }();
    return strPath;
}

template <class T>
T* Make(const char* pszName)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(tessel::fuzz::ProgramFolder() + QLatin1Char('/') +
                                               QLatin1String(pszName)));
}

// A kiosk work of one picture with its order keys, using 4x6 and 8x10,
// twice each.
MINILAB_WORK_INFO* MakeWork()
{
    const QString strFolder = tessel::fuzz::WorkPath(QStringLiteral("order")) + QLatin1Char('/');
    MINILAB_WORK_INFO* pWork = new MINILAB_WORK_INFO;
    pWork->strKioskName = QStringLiteral("Kiosk1");
    pWork->strOrderFolder = strFolder;
    pWork->strOrderXml = strFolder + QStringLiteral("order.xml");
    pWork->boSize[0] = pWork->boSize[4] = true;
    pWork->iCopies[0] = pWork->iCopies[4] = 2;
    pWork->pItemList = Make<CKvListItem5>("CKVListItem5");
    if (!pWork->pItemList) {
        delete pWork;
        return nullptr;
    }
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->AddFile(Picture());
    pWork->pItemList->SetItemUserData(0, ITEM_UDATA_JOB_SECTION, QStringLiteral("Job0"));
    pWork->pItemList->SetItemUserData(0, ITEM_UDATA_COPY_KEY, QStringLiteral("Order_Copy1"));
    pWork->pItemList->SetItemUserData(0, ITEM_UDATA_APPLICATION_ID, 1);
    pWork->pItemList->SetItemUserData(0, ITEM_UDATA_ORDER_FILE, strFolder + QStringLiteral("p1.kvs"));
    return pWork;
}

CSavePicAgent& Agent()
{
    static CSavePicAgent* s_pAgent = [] {
        CSavePicAgent* p = new CSavePicAgent;
        const QString strFolder = tessel::fuzz::WorkPath(QStringLiteral("saved"));
        QDir().mkpath(strFolder);
        p->SetFolder(strFolder);
        return p;
    }();
    return *s_pAgent;
}

CKvMonScene5* Scene()
{
    static CKvMonScene5* s_pScene = Make<CKvMonScene5>("CKvMonScene5");
    return s_pScene;
}

MINILAB_IMAGE_INFO* Record(MINILAB_WORK_INFO* pWork)
{
    void* pData = nullptr;
    return pWork->pItemList->GetItemData(0, &pData) ? static_cast<MINILAB_IMAGE_INFO*>(pData) : nullptr;
}

void CheckCopies(const MINILAB_IMAGE_INFO* pInfo)
{
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        Require(pInfo->iPrintCount[k] >= 0 && pInfo->iPrintCount[k] <= tessel::intake::kMaxKioskCopies, "copies");
        Require(pInfo->iMattePrintCount[k] >= 0 && pInfo->iMattePrintCount[k] <= tessel::intake::kMaxKioskCopies,
                "matte copies");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString strLog = tessel::fuzz::WriteInput(data, size, QStringLiteral("savePicLog.xml"));
    MINILAB_WORK_INFO* pWork = MakeWork();
    if (strLog.isEmpty() || !pWork || !Scene()) {
        delete pWork;
        return 0;
    }
    QFile::remove(pWork->strOrderXml);
    CKVTool5().WriteProfile(QStringLiteral("Job0"), QStringLiteral("Order_Copy1"), QStringLiteral("2"),
                            pWork->strOrderXml);
    Require(ReadSavePicLog(pWork, 0, &Agent(), strLog), "log not read");
    MINILAB_IMAGE_INFO* pInfo = Record(pWork);
    if (pInfo) {
        CheckCopies(pInfo);
        int c[7] = {};
        CountWorkPrints(pWork, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], false);
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            FitPlacementIntoPage(pWork, 0, 1800, 1200, 1 << k);
            RescaleImageRecord(pInfo, 600, 400, 1 << k);
        }
        WriteOrderItemSettings(Scene(), pWork, 0);
        WriteOrderItemCopies(pWork, 0);
        // The same record in a work of the operator's: its log is written
        // and read back as it was.
        const QSize working = pInfo->szDownScale;
        pWork->strKioskName.clear();
        QString strOwnLog;
        Require(WriteSavePicLog(pWork, 0, &Agent(), strOwnLog), "log not written");
        if (!strOwnLog.isEmpty() && QFile::exists(strOwnLog)) {
            Require(ReadSavePicLog(pWork, 0, &Agent(), strOwnLog), "own log not read");
            MINILAB_IMAGE_INFO* pAgain = Record(pWork);
            Require(pAgain && pAgain->szDownScale == working, "own log reads back another working size");
            CheckCopies(pAgain);
        }
    }
    delete pWork;
    return 0;
}

void FuzzWarmUp()
{
    Agent();
    Scene();
    delete MakeWork();
}

int FuzzMakeSeeds(const QString& strFolder)
{
    MINILAB_WORK_INFO* pWork = MakeWork();
    if (!pWork)
        return 1;
    pWork->strKioskName.clear();
    MINILAB_IMAGE_INFO* pInfo = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pInfo);
    pWork->pItemList->SetItemData(0, pInfo);
    pInfo->szDownScale = QSize(60, 40);
    pInfo->stImageRegion[0] = {922, 620, 1844, 1229.33, 90.0f};
    pInfo->rc4x6 = QRectF(0, 0, 60, 40);
    pInfo->rc8x10 = QRectF(5, 0, 50, 40);
    pInfo->iPrintCount[0] = 2;
    pInfo->iBrightness = 3;
    SetImageEffectBlock(pInfo, IP_CONTRAST);
    SetImageEffectBlock(pInfo, IP_SATURATION);
    AllocImageRedEyes(pInfo, 2);
    pInfo->pRedEyePara[0].lRedEyeCenterX = 10;
    pInfo->pRedEyePara[0].lRedEyeRadius = 4;
    QString strLog;
    bool bOk = WriteSavePicLog(pWork, 0, &Agent(), strLog) && !strLog.isEmpty();
    // The picture's key names a folder of the run; the seeds name a
    // neutral one (the key is only a section name).
    const QByteArray root = QFile::encodeName(tessel::fuzz::WorkPath(QStringLiteral("order")));
    const QByteArray log = tessel::fuzz::ReadFile(strLog).replace(root, "/photos/order");
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("log.xml"), log);
    // The values of a damaged log: a huge working size and placement, and
    // counts beyond every limit.
    pInfo->szDownScale = QSize(2000000000, 30000);
    pInfo->stImageRegion[1] = {-2e300, 1e300, 1e10, -1, 0.0f};
    pInfo->iPrintCount[0] = 2000000000;
    bOk &= WriteSavePicLog(pWork, 0, &Agent(), strLog);
    QByteArray huge = tessel::fuzz::ReadFile(strLog).replace(root, "/photos/order");
    huge.replace("0,0,2e+09,30000", "0,0,1e+10,1e+10").replace("data=\"2\">RedEyeCount", "data=\"99999999\">RedEyeCount");
    bOk &= tessel::fuzz::WriteSeed(strFolder, QStringLiteral("huge-values.xml"), huge);
    delete pWork;
    return bOk ? 0 : 1;
}
