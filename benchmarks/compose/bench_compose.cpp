// Composition benchmark: milliseconds per page, one worker thread.
//
//     build/bench/bench_compose [runs]
//
// Run it pinned to one core (taskset -c 0) for the one-core figures, with
// TESSEL_PROGRAM_DIR naming the program folder (build/bin) when it is run
// from outside it.

#include "CKVBIP5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CStationTool.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PageComposition.h"
#include "PhotoFiles.h"
#include "PrintWork.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const QString kBin = QStringLiteral(TESSEL_BENCH_BIN_DIR);

template <class T>
T* Create(const char* pName)
{
    CKVTool5 tool;
    return static_cast<T*>(tool.CreateRZ7Class(kBin + "/" + pName));
}

template <class T>
void Release(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
}

double Median(int runs, const std::function<void()>& body)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        body();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

struct Blocks
{
    tagKVSHARPEN_PARAM sharpen{};
    tagKVBIP_PARAM saturation{};
    float gamma = 1.2f;
    Blocks()
    {
        sharpen.Version = 1;
        sharpen.Mode = 1;
        sharpen.nMax = 100;
        sharpen.nVal = 40;
        saturation.Version = 1;
        saturation.nMin = -100;
        saturation.nMax = 100;
        saturation.nVal = 20;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    tessel::test::WriteBytes(photo, tessel::test::MakeDatedJpeg(tessel::test::MakePicture(3000, 2000, Qt::darkCyan),
                                                                QStringLiteral("2015:07:04 09:30:00")));
    Blocks blocks;

    const struct {
        const char* name;
        int key;
        int w;
        int h;
        int paper;
    } pages[] = {{"4x6", 1844, 1844, 1240, 1}, {"8x12", 3636, 3636, 2464, 13}};

    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::printf("bench_compose, median of %d runs, ms\n", runs);
    for (const auto& page : pages) {
        const double ms = Median(runs, [&] {
            // A print unit's scene: the page itself, with the picture read at
            // the size the page needs (its long side), as the production
            // composes it.
            CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
            pScene->InitialMont(300.0f, 0, page.w, page.h, 0, 0);
            pScene->ReadImageFile(nullptr, photo, 3, uint32_t(page.w), 0, 0.0f, 0x3f, QString(), 0);
            MINILAB_IMAGE_INFO info;
            InitImageProcessParam(&info);
            std::memcpy(SetImageEffectBlock(&info, IP_SHARPEN), &blocks.sharpen, sizeof(blocks.sharpen));
            std::memcpy(SetImageEffectBlock(&info, IP_SATURATION), &blocks.saturation, sizeof(blocks.saturation));
            std::memcpy(SetImageEffectBlock(&info, IP_GAMMA), &blocks.gamma, sizeof(float));
            MINILAB_WORK_INFO work;
            QRectF target(page.key, page.h, 0, 0);
            const QImage image = RenderItemImage(pScene, &info, 3000, 2000, QString(), &target, &work, 0, nullptr, -1);
            ClearImageRecord(&info);
            Release(pScene);
        });
        std::printf("RenderItemImage %-5s %8.1f\n", page.name, ms);
    }

    CKvListItem5* pList = Create<CKvListItem5>("CKVListItem5");
    pList->SetAutoReadThumb(false);
    pList->AddFile(photo);
    tagITEM_PAGE_SETTING setting;
    setting.strImageFile = photo;
    setting.boIP[IP_SHARPEN] = 1;
    setting.pIP_Param[IP_SHARPEN] = &blocks.sharpen;
    setting.lIP_Bytes[IP_SHARPEN] = 128;
    setting.boIP[IP_SATURATION] = 1;
    setting.pIP_Param[IP_SATURATION] = &blocks.saturation;
    setting.lIP_Bytes[IP_SATURATION] = 128;
    setting.boIP[IP_GAMMA] = 1;
    setting.pIP_Param[IP_GAMMA] = &blocks.gamma;
    setting.lIP_Bytes[IP_GAMMA] = 4;
    for (const auto& page : pages) {
        setting.dCenterX = page.w / 2.0;
        setting.dCenterY = page.h / 2.0;
        setting.dWidth = page.w;
        setting.dHeight = page.w * 2000.0 / 3000.0;
        pList->SetItemData(0, &setting);
        MINILAB_PRINT_WORK work;
        work.bWorkKind = 1;
        work.bPaperSize = uint8_t(page.paper);
        work.pPhotoList = pList;
        const double ms = Median(runs, [&] {
            CKvMonScene5* pScene = Create<CKvMonScene5>("CKvMonScene5");
            pScene->InitialMont(300.0f, 0, 1, 1, 0, 0);
            CStationTool().BuildItemPage(&work, 0, pScene, kBin, 0, 0);
            const QImage image = pScene->GetMonImage();
            Release(pScene);
        });
        std::printf("BuildItemPage   %-5s %8.1f\n", page.name, ms);
    }
    {
        pList->SetItemData(0, nullptr);
        MINILAB_PRINT_WORK work;
        work.bWorkKind = 1;
        work.bPaperSize = 1;
        work.boDatePrint = 1;
        work.bDateType = 9;
        work.pPhotoList = pList;
        pList->SetItemData(0, &setting);
        setting.dCenterX = 922;
        setting.dCenterY = 620;
        setting.dWidth = 1844;
        setting.dHeight = 1229.33;
        const double ms = Median(runs, [&] { CStationTool().RenderWorkItem(&work, 0, kBin, 0, 0); });
        std::printf("RenderWorkItem  4x6 with date %8.1f  (aim: under 500)\n", ms);
    }
    pList->SetItemData(0, nullptr);
    Release(pList);
    return 0;
}
