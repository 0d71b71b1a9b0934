// Edit dialog benchmark: milliseconds per step on a 6000 x 4000 JPEG.
//
//     taskset -c 0 build/bench/bench_edit_dialog [runs]
//
// The program folder is the build's (TESSEL_PROGRAM_DIR when set).
// Runs offscreen with the dialog at 1680 x 1050 (the large, 660-pixel
// view). The first and the next picture are compared with vipsthumbnail
// --size 480 of the same file (VIPS_CONCURRENCY=1), run as often.

#include "CImageProcessDialog5.h"
#include "CKVBIP5.h"
#include "CKVRedEye5.h"
#include "CKvListItem5.h"
#include "CKvMonView5.h"
#include "KVTool5.h"
#include "KvEffectIds.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kBin = QStringLiteral(TESSEL_BENCH_BIN_DIR);

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

MINILAB_WORK_INFO* NewWork(const QString& strFolder, const QStringList& files)
{
    auto* pWork = new MINILAB_WORK_INFO;
    CKVTool5 tool;
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(kBin + QStringLiteral("/CKVListItem5")));
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(strFolder, kBin + QStringLiteral("/CKvImgRW5"));
    for (const QString& f : files)
        pWork->pItemList->AddFile(f);
    pWork->boSize[0] = pWork->boSize[1] = true;
    pWork->iCopies[0] = pWork->iCopies[1] = 1;
    return pWork;
}

struct Dialog
{
    QList<MINILAB_WORK_INFO*> works;
    int iCurrent = 0;
    int iCounter = 2;
    MINILAB_IMAGEDLG_INFO info;
    std::unique_ptr<CImageProcessDialog5> dialog;
    explicit Dialog(MINILAB_WORK_INFO* pWork)
    {
        works << pWork;
        info.pEditWorkList = &works;
        info.piCurrentWork = &iCurrent;
        info.piEditCounter = &iCounter;
        info.strAppFolder = kBin;
        dialog.reset(new CImageProcessDialog5(&info, 1680, 1050, nullptr, Qt::Widget));
    }
    ~Dialog()
    {
        dialog.reset();
        qDeleteAll(works);
    }
    void Painted() { dialog->findChild<QGraphicsView*>()->grab(); }
};

double Peer(const QString& strFile, int runs, bool* pboMissing)
{
    const QString strVips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    *pboMissing = strVips.isEmpty();
    if (*pboMissing)
        return 0;
    QTemporaryDir out;
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VIPS_CONCURRENCY"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        p.start(strVips, {strFile, QStringLiteral("--size"), QStringLiteral("480"), QStringLiteral("-o"),
                          out.path() + QStringLiteral("/t%s.jpg")});
        p.waitForFinished(60000);
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return Median(ms);
}

void Row(const char* name, double ms, double peer, bool boMissing, const char* target)
{
    if (peer > 0)
        std::printf("%-44s %9.2f ms   peer %9.2f ms   ratio %5.2f   (%s)\n", name, ms, peer, ms / peer, target);
    else if (boMissing)
        std::printf("%-44s %9.2f ms   peer missing   (%s)\n", name, ms, target);
    else
        std::printf("%-44s %9.3f ms   (%s)\n", name, ms, target);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TESSEL_BENCH_SOURCE_DIR "/scripts/headless/screen-1680x1050.json");
    // The plug-ins load each other from the program folder.
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", kBin.toLocal8Bit());
    QApplication app(argc, argv);
    // Messages are recorded, never shown; they are listed at the end.
    tessel::test::MessageRecorderScope messages;
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString a = dir.path() + QStringLiteral("/a.jpg");
    const QString b = dir.path() + QStringLiteral("/b.jpg");
    {
        const QImage big = tessel::test::MakePicture(6000, 4000, QColor(180, 120, 60));
        const QByteArray bytes = tessel::test::EncodeJpeg(big, 90);
        tessel::test::WriteBytes(a, bytes);
        tessel::test::WriteBytes(b, tessel::test::EncodeJpeg(big.mirrored(true, false), 90));
    }
    bool boMissing = false;
    const double peer = Peer(a, runs, &boMissing);

    // First picture: slotInitItem to the painted view, on a fresh list.
    std::vector<double> first;
    for (int i = 0; i < runs; ++i) {
        Dialog d(NewWork(dir.path(), {a}));
        QElapsedTimer t;
        t.start();
        QMetaObject::invokeMethod(d.dialog.get(), "slotInitItem");
        d.Painted();
        first.push_back(t.nsecsElapsed() / 1e6);
    }
    Row("first picture shown", Median(first), peer, boMissing, "no slower than the peer");

    // Next picture: a fresh list each run, so that the picture is decoded.
    std::vector<double> next;
    for (int i = 0; i < runs; ++i) {
        Dialog d(NewWork(dir.path(), {a, b}));
        QMetaObject::invokeMethod(d.dialog.get(), "slotInitItem");
        d.Painted();
        auto* pNext = d.dialog->findChild<QPushButton*>(QStringLiteral("nextItemButton"));
        QElapsedTimer t;
        t.start();
        pNext->click();
        d.Painted();
        next.push_back(t.nsecsElapsed() / 1e6);
    }
    Row("next picture shown", Median(next), peer, boMissing, "no slower than the peer");

    // The preview after a size change, with stored effects and red eyes.
    {
        Dialog d(NewWork(dir.path(), {a}));
        QMetaObject::invokeMethod(d.dialog.get(), "slotInitItem");
        void* pData = nullptr;
        d.works[0]->pItemList->GetItemData(0, &pData);
        auto* p = static_cast<MINILAB_IMAGE_INFO*>(pData);
        auto* pSharpen = static_cast<KVSHARPEN_PARAM*>(SetImageEffectBlock(p, IP_SHARPEN));
        pSharpen->Version = 1;
        pSharpen->Mode = 1;
        pSharpen->nMax = 100;
        pSharpen->nVal = 40;
        auto* pSat = static_cast<KVBIP_PARAM*>(SetImageEffectBlock(p, IP_SATURATION));
        pSat->Version = 1;
        pSat->nMin = -100;
        pSat->nMax = 100;
        pSat->nVal = 20;
        const float g = 1.2f;
        SetImageEffectBlock(p, IP_GAMMA, &g);
        AllocImageRedEyes(p, 3);
        auto* p4x6 = d.dialog->findChild<QRadioButton*>(QStringLiteral("4X6Radio"));
        auto* p5x7 = d.dialog->findChild<QRadioButton*>(QStringLiteral("5X7Radio"));
        std::vector<double> change, same;
        for (int i = 0; i < runs * 3; ++i) {
            (i % 2 ? p5x7 : p4x6)->setChecked(true);
            QElapsedTimer t;
            t.start();
            d.dialog->UpdatePreview();
            change.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            d.dialog->UpdatePreview();
            same.push_back(t.nsecsElapsed() / 1e6);
        }
        d.dialog->FlushPendingWrites();
        Row("UpdatePreview after a size change", Median(change), 0, false, "at most 10 ms");
        Row("UpdatePreview repeated (skipped)", Median(same), 0, false, "below 0.5 ms");
    }
    // Slider steps on a record with stored effects: to the view repainted,
    // one preview build per step.
    {
        Dialog d(NewWork(dir.path(), {a}));
        QMetaObject::invokeMethod(d.dialog.get(), "slotInitItem");
        void* pData = nullptr;
        d.works[0]->pItemList->GetItemData(0, &pData);
        auto* p = static_cast<MINILAB_IMAGE_INFO*>(pData);
        AllocImageRedEyes(p, 3);
        for (int i = 0; i < 3; ++i) {
            p->pRedEyePara[i].lVersion = 1;
            p->pRedEyePara[i].lRedEyeCenterX = 1000 + 900 * uint32_t(i);
            p->pRedEyePara[i].lRedEyeCenterY = 1500;
            p->pRedEyePara[i].lRedEyeRadius = 40;
            p->pRedEyePara[i].lApplyCount = 1;
        }
        auto* pSharp = d.dialog->findChild<QSlider*>(QStringLiteral("sharpnessSlider"));
        auto* pSat = d.dialog->findChild<QSlider*>(QStringLiteral("saturationSlider"));
        auto* pContrast = d.dialog->findChild<QSlider*>(QStringLiteral("contrastSlider"));
        auto* pGamma = d.dialog->findChild<QSlider*>(QStringLiteral("gammaSlider"));
        pSharp->setValue(40);
        pSat->setValue(20);
        pContrast->setValue(10);
        d.dialog->findChild<QLineEdit*>(QStringLiteral("gammaEdit"))->setText(QStringLiteral("1.2"));
        d.dialog->SetYmcdValue(0, 5);
        d.dialog->SetYmcdValue(1, -4);
        d.dialog->SetYmcdValue(2, 3);
        auto steps = [&](const char* name, const std::function<void(int)>& step) {
            std::vector<double> ms;
            int iBuildsWrong = 0;
            for (int i = 0; i <= 200; ++i) {
                const int n0 = d.dialog->PreviewBuildCount();
                QElapsedTimer t;
                t.start();
                step(i);
                d.Painted();
                const double v = t.nsecsElapsed() / 1e6;
                if (i > 0) {
                    ms.push_back(v);
                    iBuildsWrong += d.dialog->PreviewBuildCount() - n0 != 1;
                }
            }
            std::vector<double> sorted = ms;
            std::sort(sorted.begin(), sorted.end());
            std::printf("%-44s %9.2f ms   p95 %7.2f ms   steps with other than one build: %d   (16 / 25 ms)\n", name,
                        Median(ms), sorted[sorted.size() * 95 / 100], iBuildsWrong);
        };
        steps("saturation slider step", [&](int i) { pSat->setValue(20 + (i % 2 ? 1 : -1) * (1 + i % 7)); });
        auto* pAuto = d.dialog->findChild<QPushButton*>(QStringLiteral("autoColorButton"));
        pAuto->click();
        steps("saturation slider step, auto colour on", [&](int i) { pSat->setValue(20 + (i % 2 ? 1 : -1) * (1 + i % 7)); });
        pAuto->click();
        steps("gamma slider step", [&](int i) { pGamma->setValue(1020 + (i % 2 ? 1 : -1) * (1 + i % 5)); });
        auto* pAddY = d.dialog->findChild<QPushButton*>(QStringLiteral("addYmcd_Y"));
        auto* pSubY = d.dialog->findChild<QPushButton*>(QStringLiteral("subtractYmcd_Y"));
        steps("colour-balance Y step", [&](int i) { (i % 2 ? pAddY : pSubY)->click(); });
        // A crop-frame drag: no build.
        auto* pView = static_cast<CKvMonView5*>(d.dialog->findChild<QGraphicsView*>());
        std::vector<double> drag;
        const int n0 = d.dialog->PreviewBuildCount();
        d.dialog->FlushPendingWrites();
        const int w0 = d.dialog->StoredWriteCount();
        QElapsedTimer whole;
        whole.start();
        for (int i = 0; i < 100; ++i) {
            QElapsedTimer t;
            t.start();
            pView->SetCropPos(200 + (i % 40), 200 + (i % 30), 300, 200, 0.0f);
            drag.push_back(t.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
        }
        const double dDragMs = whole.nsecsElapsed() / 1e6;
        d.dialog->FlushPendingWrites();
        std::printf("%-44s %9.3f ms   builds %d   (4 ms, none)\n", "crop-frame drag step", Median(drag),
                    d.dialog->PreviewBuildCount() - n0);
        std::printf("%-44s %9d      allowed %d over %.0f ms\n", "stored writes of a 100-step drag",
                    d.dialog->StoredWriteCount() - w0, int(dDragMs / 250) + 1, dDragMs);
    }
    for (const QString& strText : messages.texts())
        std::printf("message: %s\n", qPrintable(strText));
    return 0;
}
