// The wholeness check of every arriving picture (kvimaging::JudgePictureFile),
// over files as kiosks and cards deliver them, named as no particular kind:
// nothing undefined happens and the check keeps within its memory (the
// engine's limit on a process's size tells), a verdict other than whole
// gives its reason, what the full check calls whole the structure alone
// does too, and what it calls whole the station's image reader reads (to
// the size it tells, where it tells one). The print's reader of a kind other
// than JPEG judges as the check does: it reads only what the check calls
// whole (and reads that, unless its scaling passes the memory bound), and
// what it reads has no side of 0 pixels.

#include "FuzzSupport.h"

#include "HostilePictures.h"
#include "KvJpegRead.h"
#include "KvPictureWhole.h"
#include "PhotoFiles.h"

#include <QImage>
#include <QImageReader>

#include <cstdio>
#include <cstdlib>

namespace {

void Require(bool bHolds, const char* pszWhat)
{
    if (!bHolds) {
        std::fprintf(stderr, "picture check: %s\n", pszWhat);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString strPath = tessel::fuzz::WriteInput(data, size, QStringLiteral("upload"));
    if (strPath.isEmpty())
        return 0;
    using kvimaging::PictureCheck;
    using kvimaging::PictureVerdict;
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath, PictureCheck::Decode);
    const kvimaging::PictureJudgement markers = kvimaging::JudgePictureFile(strPath, PictureCheck::Markers);
    Require(judged.strReason.isEmpty() == (judged.verdict == PictureVerdict::Whole), "a verdict without its reason");
    Require(markers.strReason.isEmpty() == (markers.verdict == PictureVerdict::Whole), "a verdict without its reason");
    Require(judged.verdict != PictureVerdict::Whole || markers.verdict == PictureVerdict::Whole,
            "whole, but not by its structure");
    QImageReader reader(strPath);
    const QSize full = reader.size();
    // (A JPEG past the reader's allocation limit is read at a reduced size.)
    if (judged.verdict == PictureVerdict::Whole &&
        qint64(full.width()) * full.height() * 4 <= qint64(QImageReader::allocationLimit()) << 20) {
        const QImage image = reader.read();
        // (Qt's BMP reader tells no size for rows stored top first.)
        Require(!image.isNull() && (!full.isValid() || image.size() == full),
                "whole, but the image reader does not read it whole");
    }
    if (size >= 2 && !(data[0] == 0xff && data[1] == 0xd8)) {
        const kvimaging::PrintPicture print = kvimaging::ReadPrintPicture(strPath, 64);
        const bool boRead = print.read == kvimaging::PrintPictureRead::Read;
        Require(!boRead || judged.verdict == PictureVerdict::Whole, "printed, but not whole by the check");
        Require(judged.verdict != PictureVerdict::Whole || boRead ||
                    print.read == kvimaging::PrintPictureRead::TooLarge,
                "whole by the check, but the print does not read it");
        Require(boRead == (!print.image.isNull() && print.image.width() > 0 && print.image.height() > 0),
                "read by the print without a picture");
    }
    return 0;
}

int FuzzMakeSeeds(const QString& strFolder)
{
    using namespace picturetest;
    using tessel::test::CutShort;
    using tessel::test::EncodeJpegKind;
    using tessel::test::MakeNoisePicture;
    const QImage photo = MakeNoisePicture(48, 32);
    const QByteArray baseline = EncodeJpegKind(photo, 3, false, 80);
    const QByteArray progressive = EncodeJpegKind(photo, 3, true, 80);
    const QByteArray png = Encoded(photo, "PNG");
    const QByteArray gif = MakeGif(24, 16);
    const QByteArray bmp = Encoded(photo, "BMP");
    const QList<QPair<QString, QByteArray>> seeds = {
        {QStringLiteral("baseline.jpg"), baseline},
        {QStringLiteral("progressive.jpg"), progressive},
        {QStringLiteral("grey-progressive.jpg"), EncodeJpegKind(photo, 1, true, 80)},
        {QStringLiteral("progressive-cut.jpg"), CutShort(progressive, 70)},
        {QStringLiteral("progressive-65317x65430.jpg"), JpegClaiming(progressive, 65317, 65430)},
        {QStringLiteral("progressive-8192x8192-full-colour.jpg"), JpegClaiming(progressive, 8192, 8192, true)},
        {QStringLiteral("picture.png"), png},
        {QStringLiteral("png-byte-changed.png"), DamagedPng(png, PngDamage::ByteFlippedChecksumMended)},
        {QStringLiteral("png-data-cut.png"), DamagedPng(png, PngDamage::DataCut)},
        {QStringLiteral("picture.gif"), gif},
        {QStringLiteral("gif-pixels-left-out.gif"), MakeGif(24, 16, 100)},
        {QStringLiteral("gif-16383x16383.gif"), GifClaiming(16383, 16383)},
        {QStringLiteral("gif-2x7.gif"), GifClaiming(2, 7)},
        {QStringLiteral("picture.bmp"), bmp},
        {QStringLiteral("bmp-top-down.bmp"), TopDownBmp(bmp)},
        {QStringLiteral("bmp-run-length.bmp"), RunLengthBmp(24, 16, false)},
        {QStringLiteral("bmp-run-length-4-bits.bmp"), RunLengthBmp(24, 16, true, true)},
        {QStringLiteral("bmp-run-length-ended-early.bmp"), RunLengthBmp(24, 16, false).left(1078 + 40) + QByteArray("\x00\x01", 2)},
        {QStringLiteral("bmp-2g-x-2g-65535-bits.bmp"), BmpClaiming(0x7fffffff, 0x7fffffff, 0xffff)},
        {QStringLiteral("bmp-2g-x-minus-2g.bmp"), BmpClaiming(0x7fffffff, -0x7fffffff, 32)},
    };
    bool bOk = true;
    for (const auto& seed : seeds)
        bOk &= tessel::fuzz::WriteSeed(strFolder, seed.first, seed.second);
    return bOk ? 0 : 1;
}
