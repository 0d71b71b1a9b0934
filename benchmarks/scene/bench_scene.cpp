// Scene benchmark: saving and loading a 4x6 page at 300 dpi with one photo
// layer (image source embedded and not), GetMonImage of a 4x6 and an 8x12
// page, and reading the EXIF thumbnail of a photo beside reading the whole
// photo: the figures "scene/...", five repetitions of one operation each,
// the median (wall time: files count).
//
//     build/bench/bench_scene [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CKvBmpDoc5.h"
#include "CKvImgRW5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

using tessel::bench::CreatePlugin;
using tessel::bench::ReleasePlugin;

QImage MakePhoto(int iW, int iH)
{
    QImage image(iW, iH, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, iW, iH);
    gradient.setColorAt(0, QColor(30, 90, 160));
    gradient.setColorAt(1, QColor(220, 180, 90));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 200; ++i)
        painter.fillRect((i * 97) % iW, (i * 53) % iH, 40, 30, QColor((i * 7) & 255, (i * 13) & 255, (i * 29) & 255));
    return image;
}

// A JPEG photo with an EXIF block that holds a 160 x 120 thumbnail.
QByteArray MakeExifPhoto(const QImage& photo)
{
    QByteArray jpeg, thumb;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        photo.save(&b, "JPG", 90);
    }
    {
        QBuffer b(&thumb);
        b.open(QIODevice::WriteOnly);
        photo.scaled(160, 120).save(&b, "JPG", 80);
    }
    ExifData* pData = exif_data_new();
    exif_data_unset_option(pData, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    ExifEntry* pEntry = exif_entry_new();
    exif_content_add_entry(pData->ifd[EXIF_IFD_0], pEntry);
    exif_entry_initialize(pEntry, EXIF_TAG_ORIENTATION);
    exif_set_short(pEntry->data, exif_data_get_byte_order(pData), 6);
    exif_entry_unref(pEntry);
    pData->data = static_cast<unsigned char*>(std::malloc(thumb.size()));
    std::memcpy(pData->data, thumb.constData(), thumb.size());
    pData->size = thumb.size();
    unsigned char* pBlock = nullptr;
    unsigned int uSize = 0;
    exif_data_save_data(pData, &pBlock, &uSize);
    exif_data_unref(pData);
    QByteArray out = jpeg.left(2);
    out.append(char(0xFF)).append(char(0xE1));
    const int iLength = int(uSize) + 2;
    out.append(char((iLength >> 8) & 0xFF)).append(char(iLength & 0xFF));
    out.append(reinterpret_cast<const char*>(pBlock), int(uSize));
    out.append(jpeg.mid(2));
    std::free(pBlock);
    return out;
}

CKvMonScene5* NewPage(double dW, double dH, const QString& strPhoto)
{
    CKvMonScene5* p = CreatePlugin<CKvMonScene5>("CKvMonScene5");
    if (!p)
        return nullptr;
    p->SetWorkingFolder(tessel::bench::ProgramFolder());
    p->InitialMont(300.0f, 0, dW, dH, 1, 1);
    if (p->ReadImageFile(nullptr, strPhoto, 3, 0, 0, 0.0f, 8, QString(), 0) != 1) {
        ReleasePlugin(p);
        return nullptr;
    }
    return p;
}

// One figure: one operation per iteration; a failed operation ends the
// figure with an error.
void Figure(const char* pszName, std::function<bool()> run)
{
    benchmark::RegisterBenchmark(pszName, [run](benchmark::State& state) {
        for (auto _ : state) {
            if (!run()) {
                state.SkipWithError("the operation failed");
                break;
            }
        }
    })->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString strPhoto = dir.filePath("photo.jpg");
    const QImage photo = MakePhoto(3000, 2000);
    {
        QFile f(strPhoto);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(MakeExifPhoto(photo));
    }
    CKvMonScene5* p46 = NewPage(6, 4, strPhoto);
    CKvMonScene5* p812 = NewPage(12, 8, strPhoto);
    CKvMonScene5* pLoad = CreatePlugin<CKvMonScene5>("CKvMonScene5");
    CKvImgRW5* pRW = CreatePlugin<CKvImgRW5>("CKvImgRW5");
    if (!p46 || !p812 || !pLoad || !pRW) {
        std::fprintf(stderr, "the scene, the bitmap document or the image reader could not be loaded from %s\n",
                     qPrintable(tessel::bench::ProgramFolder()));
        return 1;
    }
    pLoad->SetWorkingFolder(tessel::bench::ProgramFolder());
    pRW->SetWorkingFolder(tessel::bench::ProgramFolder());
    const QString strLinked = dir.filePath("linked.kvs");
    const QString strEmbedded = dir.filePath("embedded.kvs");
    Figure("scene/save/4x6/photo_by_path", [&] { return p46->SaveFile(strLinked, true, 0, false, true, 160) == 1; });
    Figure("scene/save/4x6/photo_embedded", [&] { return p46->SaveFile(strEmbedded, true, 0, true, true, 160) == 1; });
    Figure("scene/load/4x6/photo_by_path", [&] {
        return (QFile::exists(strLinked) || p46->SaveFile(strLinked, true, 0, false, true, 160) == 1)
               && pLoad->LoadFile(strLinked, 0) == 1;
    });
    Figure("scene/load/4x6/photo_embedded", [&] {
        return (QFile::exists(strEmbedded) || p46->SaveFile(strEmbedded, true, 0, true, true, 160) == 1)
               && pLoad->LoadFile(strEmbedded, 0) == 1;
    });
    Figure("scene/montage_image/4x6_1800x1200", [&] { return !p46->GetMonImage().isNull(); });
    Figure("scene/montage_image/8x12_3600x2400", [&] { return !p812->GetMonImage().isNull(); });
    Figure("scene/exif_thumbnail", [&] { return pRW->GetThumbnail(strPhoto).width() == 160; });
    Figure("scene/read_whole_photo", [&] { return !pRW->ReadImage(strPhoto).isNull(); });
    const int iResult = tessel::bench::RunBenchmarks(argc, argv);
    ReleasePlugin(pRW);
    ReleasePlugin(pLoad);
    ReleasePlugin(p46);
    ReleasePlugin(p812);
    return iResult;
}
