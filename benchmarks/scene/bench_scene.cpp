// Scene benchmark: milliseconds for saving and loading a 4x6 page at 300 dpi
// with one photo layer (image source embedded and not), GetMonImage of a
// 4x6 and an 8x12 page, and reading the EXIF thumbnail of a photo.
//
//     build/bench/bench_scene [runs]

#include "CKvBmpDoc5.h"
#include "CKvImgRW5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <libexif/exif-data.h>
#include <libexif/exif-utils.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    CKvMonScene5* p = Create<CKvMonScene5>("CKvMonScene5");
    if (!p)
        return nullptr;
    p->SetWorkingFolder(kBin);
    p->InitialMont(300.0f, 0, dW, dH, 1, 1);
    if (p->ReadImageFile(nullptr, strPhoto, 3, 0, 0, 0.0f, 8, QString(), 0) != 1) {
        Release(p);
        return nullptr;
    }
    return p;
}

void Report(const char* pName, int iRuns, const std::function<bool()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < iRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run()) {
            std::printf("%-44s failed\n", pName);
            return;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-44s best %9.2f ms   median %9.2f ms\n", pName, times.front(), times[times.size() / 2]);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int iRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString strPhoto = dir.filePath("photo.jpg");
    const QImage photo = MakePhoto(3000, 2000);
    {
        QFile f(strPhoto);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(MakeExifPhoto(photo));
    }
    std::printf("scene benchmark, %d runs, photo 3000 x 2000 JPEG\n", iRuns);

    CKvMonScene5* p46 = NewPage(6, 4, strPhoto);
    CKvMonScene5* p812 = NewPage(12, 8, strPhoto);
    if (!p46 || !p812) {
        std::printf("the scene or the bitmap document could not be loaded from %s\n", qPrintable(kBin));
        return 1;
    }
    const QString strLinked = dir.filePath("linked.kvs");
    const QString strEmbedded = dir.filePath("embedded.kvs");
    Report("SaveFile 4x6, photo by path", iRuns,
           [&] { return p46->SaveFile(strLinked, true, 0, false, true, 160) == 1; });
    Report("SaveFile 4x6, photo embedded", iRuns,
           [&] { return p46->SaveFile(strEmbedded, true, 0, true, true, 160) == 1; });
    CKvMonScene5* pLoad = Create<CKvMonScene5>("CKvMonScene5");
    pLoad->SetWorkingFolder(kBin);
    Report("LoadFile 4x6, photo by path", iRuns, [&] { return pLoad->LoadFile(strLinked, 0) == 1; });
    Report("LoadFile 4x6, photo embedded", iRuns, [&] { return pLoad->LoadFile(strEmbedded, 0) == 1; });
    Report("GetMonImage 4x6 (1800 x 1200)", iRuns, [&] { return !p46->GetMonImage().isNull(); });
    Report("GetMonImage 8x12 (3600 x 2400)", iRuns, [&] { return !p812->GetMonImage().isNull(); });

    CKvImgRW5* pRW = Create<CKvImgRW5>("CKvImgRW5");
    if (pRW) {
        pRW->SetWorkingFolder(kBin);
        Report("CKvImgRW5::GetThumbnail, EXIF thumbnail", iRuns,
               [&] { return pRW->GetThumbnail(strPhoto).width() == 160; });
        Report("CKvImgRW5::ReadImage, whole photo", iRuns, [&] { return !pRW->ReadImage(strPhoto).isNull(); });
        Release(pRW);
    }
    Release(pLoad);
    Release(p46);
    Release(p812);
    return 0;
}
