#include "KvPictureWhole.h"

#include "KvJpegErrors.h"
#include "KvJpegFileSource.h"
#include "KvJpegMarkers.h"
#include "KvPictureBudget.h"
#include "KvSmoothScale.h"

#include <jerror.h>

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace kvimaging {

namespace {

PictureJudgement Whole() { return {PictureVerdict::Whole, QString()}; }

PictureJudgement NotWhole(const QString& strReason) { return {PictureVerdict::NotWhole, strReason}; }

PictureJudgement Unreadable() { return {PictureVerdict::Unreadable, QStringLiteral("cannot be read")}; }

PictureJudgement TooLarge(quint64 ullWidth, quint64 ullHeight, quint64 ullNeeded, quint64 ullAllowed)
{
    return {PictureVerdict::TooLarge,
            QStringLiteral("%1 x %2 pixels, larger than the station takes (%3 MB to be read, at most %4 MB)")
                .arg(ullWidth)
                .arg(ullHeight)
                .arg((ullNeeded + (1u << 20) - 1) >> 20)
                .arg(ullAllowed >> 20)};
}

// The picture of a kind read whole may take the check's bound: it is read
// into a picture held at the size the check has counted
// (ReadPictureWhole), so the image reader's default allocation limit does
// not decide what the station takes.
qint64 ReaderAllows() { return kPictureCheckBytes; }

} // namespace

QSize PrintReadSize(const QSize& full, qint64 llLongSide)
{
    if (llLongSide <= 0 || !full.isValid() || full.isEmpty())
        return full;
    // A picture far longer than it is wide keeps a short side of a pixel.
    const QSize target = SizeScaledToLimit(full, llLongSide);
    return QSize(qMax(1, target.width()), qMax(1, target.height()));
}

namespace {

// What the print takes of a picture the judges below read (a kind read
// whole, or another kind read by the image reader): the long side it is
// made at, and the picture made.
struct PrintKeep
{
    qint64 llLongSide = 0; // 0: the picture as read
    QImage image;          // the picture at PrintReadSize(its size, llLongSide)
};

// The rows of a picture read whole, converted a strip at a time to four
// bytes a pixel for the smooth scaler: premultiplied colours, or (for the
// alpha plane) each pixel's alpha as its grey. The picture is never
// converted whole.
constexpr qint64 kStripBytes = qint64(1) << 20;

class StripRows : public RowSource
{
public:
    StripRows(const QImage& source, bool boTranslucent, bool boAlphaPlane)
        : m_source(source), m_boAlphaPlane(boAlphaPlane),
          m_format(boTranslucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32),
          m_iStrip(int(qMax<qint64>(1, kStripBytes / (qint64(source.width()) * 4)))),
          m_plane(boAlphaPlane ? size_t(source.width()) : 0)
    {
    }

    const uchar* NextRow() override
    {
        if (m_iNext >= m_source.height())
            return nullptr;
        if (m_iNext == m_iStripTop + m_strip.height() || m_strip.isNull()) {
            m_iStripTop = m_iNext;
            const int n = qMin(m_iStrip, m_source.height() - m_iNext);
            // A picture over the source's own rows (no copy), then its
            // strip in the scaler's format.
            QImage view(m_source.constScanLine(m_iNext), m_source.width(), n, m_source.bytesPerLine(),
                        m_source.format());
            if (m_source.colorCount() > 0)
                view.setColorTable(m_source.colorTable());
            m_strip = view.convertToFormat(m_format);
            if (m_strip.isNull())
                return nullptr;
        }
        const uchar* pRow = m_strip.constScanLine(m_iNext - m_iStripTop);
        ++m_iNext;
        if (!m_boAlphaPlane)
            return pRow;
        const auto* pIn = reinterpret_cast<const QRgb*>(pRow);
        for (size_t x = 0; x < m_plane.size(); ++x) {
            const int a = qAlpha(pIn[x]);
            m_plane[x] = qRgb(a, a, a);
        }
        return reinterpret_cast<const uchar*>(m_plane.data());
    }

private:
    const QImage& m_source;
    const bool m_boAlphaPlane;
    const QImage::Format m_format;
    const int m_iStrip;
    std::vector<QRgb> m_plane;
    QImage m_strip;
    int m_iStripTop = 0;
    int m_iNext = 0;
};

// What PrintScaled holds besides the picture read, for a picture of `full`
// made at `target`: two scaled pictures (colours and alpha) and a strip of
// rows, or, where a side is kept, the picture converted whole and one
// scaled picture.
// (The alpha plane's picture only for a picture that may have one.)
quint64 PrintScaleBytes(const QSize& full, const QSize& target, bool boMayBeTranslucent)
{
    if (target == full)
        return 0;
    const quint64 ullTarget = PictureBytes(target, QImage::Format_ARGB32_Premultiplied);
    if (target.width() < full.width() && target.height() < full.height())
        return (boMayBeTranslucent ? 2 : 1) * ullTarget + 2 * quint64(kStripBytes) + quint64(full.width()) * 8 +
               (quint64(1) << 20);
    return PictureBytes(full, QImage::Format_ARGB32_Premultiplied) + ullTarget;
}

// What the print keeps besides what the check holds, for a picture of
// uiWidth x uiHeight (0 for the check itself), one that may have pixels
// that are not opaque or not.
// The check counts the picture at iCountedBytes a pixel; the read holds
// it at dReadBytes (a paletted or grey picture at one byte or less), and
// the scaling beside it: only what passes the check's count is more.
quint64 KeepBytes(const PrintKeep* pKeep, quint32 uiWidth, quint32 uiHeight, bool boMayBeTranslucent,
                  int iCountedBytes, double dReadBytes)
{
    if (!pKeep || uiWidth == 0 || uiHeight == 0 || uiWidth > 0x7fffffffu || uiHeight > 0x7fffffffu)
        return 0;
    const QSize full{int(uiWidth), int(uiHeight)};
    const quint64 ullPixels = quint64(uiWidth) * uiHeight;
    const quint64 ullRead = quint64(double(ullPixels) * dReadBytes) + quint64(uiWidth) * 8;
    const quint64 ullCounted = ullPixels * quint64(iCountedBytes);
    const quint64 ullHeld = ullRead + PrintScaleBytes(full, PrintReadSize(full, pKeep->llLongSide), boMayBeTranslucent);
    return ullHeld > ullCounted ? ullHeld - ullCounted : 0;
}

// Whether a picture has a pixel that is not opaque.
bool Translucent(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return false;
    if (image.colorCount() > 0) {
        for (QRgb c : image.colorTable())
            if (qAlpha(c) != 255)
                return true;
        return false;
    }
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return true;
    for (int y = 0; y < image.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(p[x]) != 255)
                return true;
    }
    return false;
}

// A picture read whole made at `target` as QImage's smooth scaling makes it
// (premultiplied, four bytes a pixel), within what PrintScaleBytes counts:
// where both sides shrink, its rows are converted in strips and scaled as
// they come (an alpha channel scaled as a second plane with the same
// weights); else it is converted whole first. A null image when a picture
// cannot be made.
QImage PrintScaled(const QImage& image, const QSize& target)
{
    if (target == image.size())
        return image;
    QImage scaled;
    const bool boTranslucent = Translucent(image);
    if (target.width() < image.width() && target.height() < image.height()) {
        StripRows colours(image, boTranslucent, false);
        scaled = SmoothScaledRows(colours, image.width(), image.height(), target.width(), target.height());
        if (!scaled.isNull() && boTranslucent) {
            StripRows alpha(image, true, true);
            const QImage plane =
                SmoothScaledRows(alpha, image.width(), image.height(), target.width(), target.height());
            if (plane.isNull())
                return QImage();
            scaled.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < scaled.height(); ++y) {
                auto* pOut = reinterpret_cast<QRgb*>(scaled.scanLine(y));
                const auto* pAlpha = reinterpret_cast<const QRgb*>(plane.constScanLine(y));
                for (int x = 0; x < scaled.width(); ++x)
                    pOut[x] = (QRgb(qBlue(pAlpha[x])) << 24) | (pOut[x] & 0x00ffffffu);
            }
        }
    } else {
        const QImage whole =
            image.convertToFormat(boTranslucent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (whole.isNull())
            return QImage();
        scaled = SmoothScaled(whole, target.width(), target.height());
    }
    if (scaled.isNull())
        return QImage();
    scaled.setDotsPerMeterX(image.dotsPerMeterX());
    scaled.setDotsPerMeterY(image.dotsPerMeterY());
    scaled.setColorSpace(image.colorSpace());
    for (const QString& strKey : image.textKeys())
        scaled.setText(strKey, image.text(strKey));
    return scaled;
}

// What a kind read whole needs: its file's bytes and its picture of
// uiWidth x uiHeight (each below 2^32) at iBytesPerPixel, and ullExtra
// more to judge it, held at once; a check holding llHeld. Too large, when
// the station cannot hold them: every check and the print judge that by
// the one bound. The print keeps ullKeep more (its scaling beside the
// picture read), which may pass the shared bound: such a read is served
// alone, on a machine with the memory (PictureBudgetMost), so that a
// picture the check took is printed wherever it can be; else it is too
// large. Whole, with *pllNeed set past llHeld when the read must hold
// more before it reads the picture.
PictureJudgement Room(quint32 uiWidth, quint32 uiHeight, int iBytesPerPixel, qint64 llFile, qint64 llHeld,
                      qint64* pllNeed, quint64 ullExtra = 0, quint64 ullKeep = 0)
{
    if (uiWidth == 0 || uiHeight == 0)
        return NotWhole(QStringLiteral("damaged: the picture has no pixels"));
    // The reader's limit holds for the picture, the check's bound for all.
    const quint64 ullPicture = quint64(uiWidth) * uiHeight * quint64(iBytesPerPixel);
    const quint64 ullJudged = ullPicture + ullExtra + quint64(llFile);
    if (ullPicture > quint64(ReaderAllows()))
        return TooLarge(uiWidth, uiHeight, ullPicture, quint64(ReaderAllows()));
    if (ullJudged > quint64(kPictureCheckBytes))
        return TooLarge(uiWidth, uiHeight, ullJudged, quint64(kPictureCheckBytes));
    const quint64 ullNeeded = ullJudged + ullKeep;
    if (ullNeeded > quint64(PictureBudgetMost()))
        return TooLarge(uiWidth, uiHeight, ullNeeded, quint64(PictureBudgetMost()));
    if (qint64(ullNeeded) > llHeld)
        *pllNeed = qint64(ullNeeded);
    return Whole();
}

// The image reader over bytes held in memory, the kind told by their
// content, not by a name.
struct ContentReader
{
    ContentReader(const uchar* pData, qint64 llSize)
        : bytes(QByteArray::fromRawData(reinterpret_cast<const char*>(pData), llSize)), buffer(&bytes)
    {
        boOpen = buffer.open(QIODevice::ReadOnly);
        reader.setDevice(&buffer);
        reader.setDecideFormatFromContent(true);
    }
    QByteArray bytes;
    QBuffer buffer;
    QImageReader reader;
    bool boOpen = false;
};

// Whether the station's image reader reads a picture to the full size it
// tells, or, where it tells none (Qt's BMP reader for rows stored top
// first), to the size of the header already read. The reader takes the
// kind from the content (there is no name to go by).
// With pKeep, the picture read is made at the print's size (in what the
// caller holds for it, KeepBytes).
PictureJudgement ReaderReadsWhole(QImageReader& reader, const QSize& header = QSize(), PrintKeep* pKeep = nullptr)
{
    reader.setAutoTransform(false);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        size = header;
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return NotWhole(QStringLiteral("not a picture the station reads"));
    QImage image;
    ReadPictureWhole(reader, &image);
    if (image.isNull())
        return NotWhole(QStringLiteral("damaged: %1").arg(reader.errorString()));
    if (image.size() != size)
        return NotWhole(QStringLiteral("damaged: read at %1 x %2 pixels").arg(image.width()).arg(image.height()));
    if (pKeep)
        pKeep->image = PrintScaled(image, PrintReadSize(size, pKeep->llLongSide));
    return Whole();
}

PictureJudgement ReadsWhole(const uchar* pData, qint64 llSize, const QSize& header = QSize(),
                            PrintKeep* pKeep = nullptr)
{
    ContentReader content(pData, llSize);
    if (!content.boOpen)
        return Unreadable();
    return ReaderReadsWhole(content.reader, header, pKeep);
}

// ---------------------------------------------------------------- JPEG

// The decoder's warnings that tell a picture damaged: its picture data end
// before the picture does, a marker stands where picture data should go,
// or the data cannot be decoded and the decoder skips or resyncs over them.
// The picture it gives then is not the photo as it was taken. Its other
// warnings do not: bytes before a marker (padding between the segments of
// the header or before the end marker, which cameras and editors write),
// an unknown JFIF revision, an unknown Adobe transform, odd parameters of a
// sequential scan.
struct JpegDamage
{
    int iCode;
    bool boCutShort; // told as "cut short"
};
constexpr JpegDamage kJpegDamage[] = {
    {JWRN_JPEG_EOF, true},           // the file ends before the picture data do
    {JWRN_HIT_MARKER, false},        // a marker inside the picture data
    {JWRN_MUST_RESYNC, false},       // a restart marker missing or out of turn: data skipped
    {JWRN_HUFF_BAD_CODE, false},     // picture data that are no Huffman code
    {JWRN_ARITH_BAD_CODE, false},    // picture data that are no arithmetic code
    {JWRN_BOGUS_PROGRESSION, false}, // a scan that refines what no scan before it gave
};

const JpegDamage* DamageOf(int iCode)
{
    for (const JpegDamage& damage : kJpegDamage)
        if (damage.iCode == iCode)
            return &damage;
    return nullptr;
}

} // namespace

bool JpegWarningIsDamage(int iCode) { return DamageOf(iCode) != nullptr; }

namespace {


// The decoder's errors jump back; so does the first warning that tells
// damage (its words kept for the reason).
struct WarnedErrors
{
    JpegErrors errors; // first: the library's pointer to it is ours
    const JpegDamage* pDamage;
    char szFirst[JMSG_LENGTH_MAX];
};

void NoteWarning(j_common_ptr pInfo, int iLevel)
{
    if (iLevel >= 0)
        return; // trace messages
    auto* pErrors = reinterpret_cast<WarnedErrors*>(pInfo->err);
    ++pErrors->errors.mgr.num_warnings;
    const JpegDamage* pDamage = DamageOf(pErrors->errors.mgr.msg_code);
    if (!pDamage)
        return;
    pErrors->pDamage = pDamage;
    pErrors->errors.mgr.format_message(pInfo, pErrors->szFirst);
    std::longjmp(pErrors->errors.jump, 1);
}

constexpr int kJpegSoi = 0xd8; // the start of the image
constexpr int kJpegSos = 0xda; // the start of a scan
constexpr int kJpegDnl = 0xdc; // the number of lines
constexpr int kJpegCom = 0xfe; // a comment

// What the marker walk reads at a time.
constexpr int kJpegChunk = 64 << 10;

class ByteStream
{
public:
    explicit ByteStream(PictureFile* pFile) : m_pFile(pFile), m_buffer(kJpegChunk) {}
    // The next byte, -1 at the end (or when the read fails).
    int Get()
    {
        if (m_iAt == m_iHeld && !Fill())
            return -1;
        return m_buffer[size_t(m_iAt++)];
    }
    // Skips to the next 0xff byte and takes it; false at the end.
    bool ToNextFf()
    {
        for (;;) {
            if (m_iAt == m_iHeld && !Fill())
                return false;
            const void* pFound = std::memchr(m_buffer.data() + m_iAt, 0xff, size_t(m_iHeld - m_iAt));
            if (pFound) {
                m_iAt = int(static_cast<const uchar*>(pFound) - m_buffer.data()) + 1;
                return true;
            }
            m_iAt = m_iHeld;
        }
    }
    // The code of the next marker, -1 at the end. Any bytes before it are
    // passed over, and so are a 0xff followed by a 0 byte (a 0xff of
    // entropy-coded data) and 0xff fill bytes; in a scan's data
    // (boInScanData) restart markers too.
    int NextMarker(bool boInScanData)
    {
        for (;;) {
            if (!ToNextFf())
                return -1;
            int c = Get();
            while (c == 0xff)
                c = Get();
            if (c < 0)
                return -1;
            if (c == 0 || (boInScanData && c >= JPEG_RST0 && c <= JPEG_RST0 + 7))
                continue;
            return c;
        }
    }
    // The next n bytes into *pBytes.
    bool Take(int n, std::vector<uchar>* pBytes)
    {
        pBytes->resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            const int c = Get();
            if (c < 0)
                return false;
            (*pBytes)[size_t(i)] = uchar(c);
        }
        return true;
    }
    bool Skip(qint64 n)
    {
        while (n > 0) {
            if (m_iAt == m_iHeld && !Fill())
                return false;
            const int iStep = int(qMin<qint64>(n, m_iHeld - m_iAt));
            m_iAt += iStep;
            n -= iStep;
        }
        return true;
    }

private:
    bool Fill()
    {
        const qint64 n = m_pFile->Read(reinterpret_cast<char*>(m_buffer.data()), qint64(m_buffer.size()));
        if (n <= 0)
            return false;
        m_iAt = 0;
        m_iHeld = int(n);
        return true;
    }

    PictureFile* m_pFile;
    std::vector<uchar> m_buffer;
    int m_iAt = 0;
    int m_iHeld = 0;
};

} // namespace

JpegMarkers WalkJpegMarkers(PictureFile* pFile)
{
    JpegMarkers markers;
    ByteStream in(pFile);
    int iScans = 0;
    int iMarker = -1; // a marker found at the end of a scan's data
    // The frame's components (their identifiers and blocks), and the
    // blocks the scans pass over.
    struct Component
    {
        int iId;
        quint64 ullBlocks;
    };
    std::vector<Component> components;
    quint64 ullPasses = 0;
    std::vector<uchar> segment;
    if (in.Get() != 0xff || in.Get() != kJpegSoi) {
        markers.boUnreadable = pFile->Failed();
        return markers;
    }
    for (;;) {
        // Bytes before a marker are padding; fill bytes of 0xff too.
        if (iMarker < 0 && (iMarker = in.NextMarker(false)) < 0)
            break;
        const int m = iMarker;
        iMarker = -1;
        if (m == JPEG_EOI) {
            markers.boEnds = true;
            break;
        }
        if ((m >= JPEG_RST0 && m <= JPEG_RST0 + 7) || m == 0x01)
            continue; // markers without a segment
        const int iHigh = in.Get();
        const int iLow = in.Get();
        if (iHigh < 0 || iLow < 0)
            break;
        const int iLength = (iHigh << 8) | iLow;
        // A frame (every start-of-frame marker but the DHT, JPG and DAC
        // ones) and a scan are read; other segments are skipped.
        const bool boFrame = m >= 0xc0 && m <= 0xcf && m != 0xc4 && m != 0xc8 && m != 0xcc;
        if (iLength < 2) {
            // A segment the decoder passes over unread (an application
            // segment, a comment, a DNL) whose length cannot hold its own
            // length field: the decoder skips nothing after that field and
            // looks for the next marker from there. In any other segment
            // it is an error of the decoder's, which the decode tells.
            if ((m >= 0xe0 && m <= 0xef) || m == kJpegCom || m == kJpegDnl)
                continue;
            break;
        }
        if (!boFrame && m != kJpegSos) {
            if (!in.Skip(iLength - 2))
                break;
            continue;
        }
        if (!in.Take(iLength - 2, &segment))
            break;
        if (boFrame && segment.size() >= 6) {
            const quint64 ullHeight = (quint64(segment[1]) << 8) | segment[2];
            const quint64 ullWidth = (quint64(segment[3]) << 8) | segment[4];
            const int n = segment[5];
            const int iListed = qMin(n, (int(segment.size()) - 6) / 3);
            quint64 ullMaxH = 1, ullMaxV = 1;
            for (int c = 0; c < iListed; ++c) {
                ullMaxH = qMax<quint64>(ullMaxH, segment[size_t(7 + 3 * c)] >> 4);
                ullMaxV = qMax<quint64>(ullMaxV, segment[size_t(7 + 3 * c)] & 15);
            }
            components.clear();
            for (int c = 0; c < iListed; ++c) {
                const quint64 h = qMax(1, segment[size_t(7 + 3 * c)] >> 4);
                const quint64 v = qMax(1, segment[size_t(7 + 3 * c)] & 15);
                const quint64 ullWide = (ullWidth * h + ullMaxH * 8 - 1) / (ullMaxH * 8);
                const quint64 ullHigh = (ullHeight * v + ullMaxV * 8 - 1) / (ullMaxV * 8);
                components.push_back({segment[size_t(6 + 3 * c)], ullWide * ullHigh});
            }
            continue;
        }
        if (m != kJpegSos)
            continue;
        if (++iScans > kMostJpegScans) {
            markers.boTooManyScans = true;
            break;
        }
        for (int c = 0; !segment.empty() && c < segment[0] && 1 + 2 * c < int(segment.size()); ++c)
            for (const Component& component : components)
                if (component.iId == segment[size_t(1 + 2 * c)])
                    ullPasses += component.ullBlocks;
        // (One scan is read once, however large its picture.)
        if (iScans > 1 && ullPasses > kMostJpegBlockPasses) {
            markers.boTooMuchScanning = true;
            break;
        }
        // The scan's data, up to the marker after them.
        if ((iMarker = in.NextMarker(true)) < 0)
            break;
    }
    markers.boUnreadable = pFile->Failed();
    return markers;
}

QString JpegScansFault(const JpegMarkers& markers)
{
    if (markers.boTooManyScans)
        return QStringLiteral("damaged: more than %1 scans, more than any camera or program writes")
            .arg(kMostJpegScans);
    if (markers.boTooMuchScanning)
        return QStringLiteral("damaged: its scans go over its picture more often than any camera or "
                              "program writes them");
    return QString();
}

namespace {

enum class JpegOutcome { Whole, NoPicture, Damaged, Unreadable };

// The decoder's memory for a picture at an eighth of its size: the
// coefficients of a picture of more than one scan (held whole), and the
// rows of blocks each component is decoded in, with what the decoder's
// tables and buffers take besides.
quint64 JpegNeed(const jpeg_decompress_struct* pInfo)
{
    return JpegComponentBytes(const_cast<jpeg_decompress_struct*>(pInfo));
}

JpegOutcome Failed(const JpegFileSource* pSource)
{
    return pSource->boUnreadable ? JpegOutcome::Unreadable : JpegOutcome::Damaged;
}

// The header read. Called from a frame without objects that have
// destructors between it and the jump's target.
JpegOutcome ReadJpegHeader(jpeg_decompress_struct* pInfo, JpegFileSource* pSource, WarnedErrors* pErrors)
{
    if (setjmp(pErrors->errors.jump))
        return Failed(pSource);
    jpeg_create_decompress(pInfo);
    pInfo->src = &pSource->pub;
    if (jpeg_read_header(pInfo, TRUE) != JPEG_HEADER_OK)
        return JpegOutcome::NoPicture;
    if (pInfo->image_width == 0 || pInfo->image_height == 0)
        return JpegOutcome::NoPicture;
    return JpegOutcome::Whole;
}

// Every scan of the picture decoded at its smallest size, within llHeld.
JpegOutcome DecodeJpegScans(jpeg_decompress_struct* pInfo, JpegFileSource* pSource, WarnedErrors* pErrors,
                            qint64 llHeld, std::vector<JSAMPLE>* pRow)
{
    if (setjmp(pErrors->errors.jump))
        return Failed(pSource);
    pInfo->mem->max_memory_to_use = long(llHeld);
    pInfo->scale_num = 1;
    pInfo->scale_denom = 8;
    pInfo->dct_method = JDCT_IFAST;
    pInfo->do_fancy_upsampling = FALSE;
    pInfo->do_block_smoothing = FALSE;
    // A progressive picture's scans are all read here, into the decoder's
    // coefficient buffer.
    jpeg_start_decompress(pInfo);
    pRow->resize(size_t(pInfo->output_width) * size_t(pInfo->output_components) + 16);
    JSAMPROW row = pRow->data();
    while (pInfo->output_scanline < pInfo->output_height)
        if (jpeg_read_scanlines(pInfo, &row, 1) != 1)
            return JpegOutcome::Damaged;
    // Up to the end marker, and no further.
    jpeg_finish_decompress(pInfo);
    return JpegOutcome::Whole;
}

PictureJudgement JpegJudged(PictureFile* pFile, PictureCheck check)
{
    const JpegMarkers markers = WalkJpegMarkers(pFile);
    if (markers.boUnreadable)
        return Unreadable();
    if (!pFile->Rewind())
        return Unreadable();
    auto pSource = std::make_unique<JpegFileSource>(pFile);
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    WarnedErrors errors;
    std::memset(&errors, 0, sizeof errors);
    info.err = UseJpegErrors(&errors.errors);
    info.err->emit_message = NoteWarning;
    std::vector<JSAMPLE> row;
    JpegOutcome outcome = ReadJpegHeader(&info, pSource.get(), &errors);
    const quint32 uiWidth = info.image_width, uiHeight = info.image_height;
    bool boTooLarge = false;
    quint64 ullNeed = 0;
    // Too large to be read is told first; then scans that no encoder
    // writes, before one is read.
    const bool boScans = markers.boTooManyScans || markers.boTooMuchScanning;
    quint64 ullReadNeed = 0;
    if (outcome == JpegOutcome::Whole) {
        ullNeed = JpegNeed(&info);
        // Taken only when the print can read it too: its need counted as
        // the print's reader counts it, with its rows at the full width and
        // the most it holds in pictures, within the most one read may hold
        // on this machine (a large progressive photo alone).
        ullReadNeed = JpegReadNeed(&info, info.image_width, JpegPrintPicturesBytes(uiWidth, uiHeight));
        boTooLarge = ullReadNeed > quint64(PictureBudgetMost());
        if (!boTooLarge && !boScans && check == PictureCheck::Decode) {
            const PictureBudgetHold hold{qint64(ullNeed)};
            outcome = DecodeJpegScans(&info, pSource.get(), &errors, hold.Bytes(), &row);
        }
    }
    char szError[JMSG_LENGTH_MAX] = {};
    if (outcome == JpegOutcome::Damaged && !errors.pDamage)
        info.err->format_message(reinterpret_cast<j_common_ptr>(&info), szError);
    const bool boNoStore = outcome == JpegOutcome::Damaged && !errors.pDamage &&
                           errors.errors.mgr.msg_code == JERR_NO_BACKING_STORE;
    jpeg_destroy_decompress(&info);
    if (boTooLarge || boNoStore) {
        const quint64 ullMost = quint64(PictureBudgetMost());
        return TooLarge(uiWidth, uiHeight, boNoStore ? qMax<quint64>(ullReadNeed, ullMost + 1) : ullReadNeed, ullMost);
    }
    if (outcome == JpegOutcome::Whole && boScans)
        return NotWhole(JpegScansFault(markers));
    if (outcome == JpegOutcome::Whole && check == PictureCheck::Markers && !markers.boEnds)
        return NotWhole(QStringLiteral("cut short"));
    switch (outcome) {
    case JpegOutcome::Whole:
        return Whole();
    case JpegOutcome::NoPicture:
        return NotWhole(QStringLiteral("damaged: no picture in it"));
    case JpegOutcome::Unreadable:
        return Unreadable();
    case JpegOutcome::Damaged:
        break;
    }
    if (errors.pDamage)
        return NotWhole(errors.pDamage->boCutShort ? QStringLiteral("cut short")
                                                   : QStringLiteral("damaged: %1").arg(QString::fromLatin1(errors.szFirst)));
    return NotWhole(QStringLiteral("damaged: %1").arg(QString::fromLatin1(szError)));
}

// ---------------------------------------------------------------- PNG

quint32 Crc32(const uchar* p, qint64 n)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xffffffffu;
    for (qint64 i = 0; i < n; ++i)
        c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

bool PngDepthFits(int iColour, int iDepth)
{
    switch (iColour) {
    case 0: // grey
        return iDepth == 1 || iDepth == 2 || iDepth == 4 || iDepth == 8 || iDepth == 16;
    case 3: // palette
        return iDepth == 1 || iDepth == 2 || iDepth == 4 || iDepth == 8;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        return iDepth == 8 || iDepth == 16;
    default:
        return false;
    }
}

// What the image reader's picture of a PNG takes a pixel: one byte or less
// for a paletted one or an opaque grey one of up to 8 bits, two for 16-bit
// grey; else as the check counts it.
double PngReadBytes(int iColour, int iDepth, bool boMayBeTranslucent)
{
    if (iColour == 3)
        return 1;
    if (iColour == 0 && !boMayBeTranslucent)
        return iDepth == 16 ? 2 : 1;
    return iDepth == 16 ? 8 : 4;
}

// The chunks from the header to the end chunk, each within the file (and,
// for Decode, with its checksum); then, for Decode, the picture read.
PictureJudgement PngJudged(const uchar* pData, qint64 llSize, PictureCheck check, qint64 llHeld, qint64* pllNeed,
                           PrintKeep* pKeep)
{
    qint64 llAt = 8;
    bool boHeader = false, boPalette = false, boData = false;
    quint32 uiWidth = 0, uiHeight = 0;
    int iDepth = 0, iColour = 0;
    for (;;) {
        if (llSize - llAt < 12)
            return NotWhole(QStringLiteral("cut short"));
        const quint32 uiLength = qFromBigEndian<quint32>(pData + llAt);
        const uchar* pType = pData + llAt + 4;
        if (uiLength > 0x7fffffffu)
            return NotWhole(QStringLiteral("damaged: a chunk's length is out of range"));
        if (qint64(uiLength) > llSize - llAt - 12)
            return NotWhole(QStringLiteral("cut short"));
        const uchar* pChunk = pType + 4;
        if (check == PictureCheck::Decode &&
            Crc32(pType, qint64(uiLength) + 4) != qFromBigEndian<quint32>(pChunk + uiLength))
            return NotWhole(QStringLiteral("damaged: the checksum of chunk %1 is wrong")
                                .arg(QString::fromLatin1(reinterpret_cast<const char*>(pType), 4)));
        if (!boHeader) {
            if (std::memcmp(pType, "IHDR", 4) != 0 || uiLength != 13)
                return NotWhole(QStringLiteral("damaged: no header chunk"));
            uiWidth = qFromBigEndian<quint32>(pChunk);
            uiHeight = qFromBigEndian<quint32>(pChunk + 4);
            iDepth = pChunk[8];
            iColour = pChunk[9];
            if (uiWidth > 0x7fffffffu || uiHeight > 0x7fffffffu || !PngDepthFits(iColour, iDepth) || pChunk[10] != 0 ||
                pChunk[11] != 0 || pChunk[12] > 1)
                return NotWhole(QStringLiteral("damaged: its header is out of range"));
            // Qt's reader gives a picture of 16-bit samples at 8 bytes a pixel.
            const int iBytesPerPixel = iDepth == 16 ? 8 : 4;
            // The sides are checked before they are multiplied: the bytes
            // of some pictures of sides below 2^31 are more than 64 bits
            // count.
            if (quint64(uiWidth) * uiHeight > std::numeric_limits<quint64>::max() / quint64(iBytesPerPixel))
                return TooLarge(uiWidth, uiHeight, std::numeric_limits<quint64>::max() - (quint64(1) << 20),
                                quint64(ReaderAllows()));
            // Alpha samples, or a transparent colour (a tRNS chunk, looked
            // for in the bytes: one found in other data only counts more).
            const bool boMayBeTranslucent =
                iColour == 4 || iColour == 6 ||
                (pKeep && QByteArray::fromRawData(reinterpret_cast<const char*>(pData), llSize).contains("tRNS"));
            const PictureJudgement size = Room(uiWidth, uiHeight, iBytesPerPixel, llSize, llHeld, pllNeed, 0,
                                               KeepBytes(pKeep, uiWidth, uiHeight, boMayBeTranslucent,
                                                         iBytesPerPixel, PngReadBytes(iColour, iDepth, boMayBeTranslucent)));
            if (size.verdict != PictureVerdict::Whole || (check == PictureCheck::Decode && *pllNeed > llHeld))
                return size;
            boHeader = true;
        } else if (std::memcmp(pType, "PLTE", 4) == 0) {
            boPalette = true;
        } else if (std::memcmp(pType, "IDAT", 4) == 0) {
            boData = true;
        } else if (std::memcmp(pType, "IEND", 4) == 0) {
            break;
        }
        llAt += qint64(uiLength) + 12;
    }
    if (!boData || (iColour == 3 && !boPalette))
        return NotWhole(QStringLiteral("damaged: no picture data"));
    if (check == PictureCheck::Markers)
        return Whole();
    return ReadsWhole(pData, llSize, QSize(), pKeep);
}

// ---------------------------------------------------------------- GIF

// Reads a GIF's blocks in order; every frame's codes are followed to its
// end (no output: the lengths of the table's strings alone), so that a
// frame whose data stop short or hold a code the table cannot have is not
// taken for a picture.
class GifWalk
{
public:
    GifWalk(const uchar* pData, qint64 llSize) : m_p(pData), m_llSize(llSize) {}

    PictureJudgement Judged(PictureCheck check, qint64 llHeld, qint64* pllNeed, PrintKeep* pKeep = nullptr)
    {
        if (m_llSize < 13)
            return NotWhole(QStringLiteral("cut short"));
        const quint32 uiScreenWidth = qFromLittleEndian<quint16>(m_p + 6);
        const quint32 uiScreenHeight = qFromLittleEndian<quint16>(m_p + 8);
        const uchar flags = m_p[10];
        m_llAt = 13;
        if ((flags & 0x80) && !Skip(3 * (qint64(2) << (flags & 7))))
            return NotWhole(QStringLiteral("cut short"));
        quint32 uiWidth = uiScreenWidth, uiHeight = uiScreenHeight;
        int iFrames = 0;
        // A frame disposed to the previous picture makes the reader keep
        // a copy of what it covers.
        bool boRestore = false;
        bool boTransparent = false;
        quint64 ullLargestFrame = 0;
        qint64 llNoNeed = 0;
        for (;;) {
            if (m_llAt >= m_llSize)
                return NotWhole(QStringLiteral("cut short"));
            const uchar block = m_p[m_llAt++];
            if (block == 0x3b) // trailer
                break;
            if (block == 0x21) { // extension: its label, then sub-blocks
                // A graphic control block: its disposal, bits 2 to 4.
                if (m_llSize - m_llAt >= 3 && m_p[m_llAt] == 0xf9 && m_p[m_llAt + 1] >= 1 &&
                    ((m_p[m_llAt + 2] >> 2) & 7) == 3)
                    boRestore = true;
                // Its transparent colour, bit 0.
                if (m_llSize - m_llAt >= 3 && m_p[m_llAt] == 0xf9 && m_p[m_llAt + 1] >= 1 && (m_p[m_llAt + 2] & 1))
                    boTransparent = true;
                if (!Skip(1) || !SkipSubBlocks())
                    return NotWhole(QStringLiteral("cut short"));
                continue;
            }
            if (block != 0x2c)
                return NotWhole(QStringLiteral("damaged: an unknown block"));
            if (m_llSize - m_llAt < 9)
                return NotWhole(QStringLiteral("cut short"));
            const uchar* pFrame = m_p + m_llAt;
            const quint32 uiLeft = qFromLittleEndian<quint16>(pFrame);
            const quint32 uiTop = qFromLittleEndian<quint16>(pFrame + 2);
            const quint32 uiFrameWidth = qFromLittleEndian<quint16>(pFrame + 4);
            const quint32 uiFrameHeight = qFromLittleEndian<quint16>(pFrame + 6);
            const uchar frameFlags = pFrame[8];
            m_llAt += 9;
            // The reader's picture holds the screen and every frame on it.
            uiWidth = qMax(uiWidth, uiLeft + uiFrameWidth);
            uiHeight = qMax(uiHeight, uiTop + uiFrameHeight);
            ullLargestFrame = qMax(ullLargestFrame, quint64(uiFrameWidth) * uiFrameHeight);
            const PictureJudgement size =
                Room(uiWidth, uiHeight, 4, m_llSize, m_llSize, &llNoNeed, boRestore ? 4 * ullLargestFrame : 0);
            if (size.verdict != PictureVerdict::Whole)
                return size;
            if ((frameFlags & 0x80) && !Skip(3 * (qint64(2) << (frameFlags & 7))))
                return NotWhole(QStringLiteral("cut short"));
            if (m_llAt >= m_llSize)
                return NotWhole(QStringLiteral("cut short"));
            const int iMinCodeSize = m_p[m_llAt++];
            if (iMinCodeSize < 1 || iMinCodeSize > 11)
                return NotWhole(QStringLiteral("damaged: a frame's code size is out of range"));
            const qint64 llDataStart = m_llAt;
            if (!SkipSubBlocks())
                return NotWhole(QStringLiteral("cut short"));
            if (check == PictureCheck::Decode &&
                !CodesCover(llDataStart, iMinCodeSize, quint64(uiFrameWidth) * uiFrameHeight))
                return NotWhole(QStringLiteral("damaged: a frame's picture data stop short"));
            ++iFrames;
        }
        if (iFrames == 0 || uiWidth == 0 || uiHeight == 0)
            return NotWhole(QStringLiteral("damaged: no frame"));
        if (check == PictureCheck::Markers)
            return Whole();
        const PictureJudgement room = Room(uiWidth, uiHeight, 4, m_llSize, llHeld, pllNeed,
                                           boRestore ? 4 * ullLargestFrame : 0,
                                           KeepBytes(pKeep, uiWidth, uiHeight, boTransparent || iFrames > 1, 4, 4));
        if (room.verdict != PictureVerdict::Whole || *pllNeed > llHeld)
            return room;
        return ReadsWhole(m_p, m_llSize, QSize(), pKeep);
    }

private:
    bool Skip(qint64 n)
    {
        if (m_llSize - m_llAt < n)
            return false;
        m_llAt += n;
        return true;
    }

    bool SkipSubBlocks()
    {
        for (;;) {
            if (m_llAt >= m_llSize)
                return false;
            const int n = m_p[m_llAt++];
            if (n == 0)
                return true;
            if (!Skip(n))
                return false;
        }
    }

    // Whether the LZW codes of the sub-blocks from llAt give at least
    // ullPixels pixels before their end code or the end of their data.
    bool CodesCover(qint64 llAt, int iMinCodeSize, quint64 ullPixels) const
    {
        const int iClear = 1 << iMinCodeSize;
        const int iEnd = iClear + 1;
        std::array<quint32, 4096> length{}; // each code's string length
        for (int i = 0; i < iClear; ++i)
            length[size_t(i)] = 1;
        int iCodeSize = iMinCodeSize + 1;
        int iNext = iClear + 2;
        int iPrevious = -1;
        quint64 ullGiven = 0;
        quint32 uiBits = 0;
        int iHeld = 0;
        int iLeft = 0; // bytes left in the current sub-block
        for (;;) {
            while (iHeld < iCodeSize) {
                if (iLeft == 0) {
                    iLeft = m_p[llAt++];
                    if (iLeft == 0)
                        return ullGiven >= ullPixels; // no end code: the data's end
                }
                uiBits |= quint32(m_p[llAt++]) << iHeld;
                iHeld += 8;
                --iLeft;
            }
            const int iCode = int(uiBits & ((1u << iCodeSize) - 1));
            uiBits >>= iCodeSize;
            iHeld -= iCodeSize;
            if (iCode == iClear) {
                iCodeSize = iMinCodeSize + 1;
                iNext = iClear + 2;
                iPrevious = -1;
                continue;
            }
            if (iCode == iEnd)
                return ullGiven >= ullPixels;
            if (iPrevious < 0) {
                if (iCode >= iClear)
                    return false; // the first code after a clear is a colour
                ullGiven += 1;
            } else {
                if (iCode > iNext || (iCode == iNext && iNext >= 4096))
                    return false; // a code the table does not hold
                const quint32 uiLength = iCode == iNext ? length[size_t(iPrevious)] + 1 : length[size_t(iCode)];
                ullGiven += uiLength;
                if (iNext < 4096) {
                    length[size_t(iNext)] = length[size_t(iPrevious)] + 1;
                    ++iNext;
                    if (iNext == (1 << iCodeSize) && iCodeSize < 12)
                        ++iCodeSize;
                }
            }
            iPrevious = iCode;
            if (ullGiven >= ullPixels)
                return true; // further codes are past the frame
        }
    }

    const uchar* m_p;
    qint64 m_llSize;
    qint64 m_llAt = 0;
};

// ---------------------------------------------------------------- BMP

// Where the run-length coded pixels of a BMP (8 or 4 bits a pixel) from
// llAt end, as a reader reads them: at their end-of-bitmap code, or once
// their end-of-line codes and moves have passed the picture's last row;
// -1 when the file ends before.
qint64 BmpRunsEnd(const uchar* pData, qint64 llSize, qint64 llAt, bool boFourBits, quint32 uiHeight)
{
    quint64 ullRow = 0;
    while (ullRow < uiHeight) {
        if (llSize - llAt < 2)
            return -1;
        const uchar count = pData[llAt];
        const uchar code = pData[llAt + 1];
        llAt += 2;
        if (count != 0)
            continue; // a run of one colour
        if (code == 0) {
            ++ullRow; // the end of a row
        } else if (code == 1) {
            return llAt; // the end of the picture
        } else if (code == 2) {
            // A move right and down.
            if (llSize - llAt < 2)
                return -1;
            ullRow += pData[llAt + 1];
            llAt += 2;
        } else {
            // code pixels as they are, padded to 16 bits.
            const qint64 llBytes = boFourBits ? (qint64(code) + 1) / 2 : qint64(code);
            const qint64 llPadded = (llBytes + 1) & ~qint64(1);
            if (llSize - llAt < llPadded)
                return -1;
            llAt += llPadded;
        }
    }
    return llAt;
}

// What a BMP's header tells (its first 54 bytes, 26 for the oldest header).
struct BmpHeader
{
    QString strDamage; // why the header is not one this reads; empty when it is
    quint32 uiOffset = 0, uiHeaderSize = 0;
    quint32 uiWidth = 0, uiHeight = 0, uiBits = 0, uiCompression = 0, uiImageSize = 0, uiColours = 0;
    bool boTopDown = false;
};

BmpHeader ReadBmpHeader(const uchar* pData, qint64 llSize)
{
    BmpHeader h;
    if (llSize < 26) {
        h.strDamage = QStringLiteral("cut short");
        return h;
    }
    auto u32 = [&](int i) { return qFromLittleEndian<quint32>(pData + i); };
    auto u16 = [&](int i) { return qFromLittleEndian<quint16>(pData + i); };
    h.uiOffset = u32(10);
    h.uiHeaderSize = u32(14);
    if (h.uiHeaderSize == 12) { // the oldest header: sizes of 16 bits
        h.uiWidth = u16(18);
        h.uiHeight = u16(20);
        h.uiBits = u16(24);
    } else if (h.uiHeaderSize >= 40 && h.uiHeaderSize <= 124) {
        if (llSize < 54) {
            h.strDamage = QStringLiteral("cut short");
            return h;
        }
        const qint32 iWidth = qint32(u32(18));
        const qint32 iHeight = qint32(u32(22));
        if (iWidth <= 0 || iHeight == 0 || iHeight == std::numeric_limits<qint32>::min()) {
            h.strDamage = QStringLiteral("damaged: its size is out of range");
            return h;
        }
        h.uiWidth = quint32(iWidth);
        h.boTopDown = iHeight < 0;
        h.uiHeight = quint32(h.boTopDown ? -iHeight : iHeight);
        h.uiBits = u16(28);
        h.uiCompression = u32(30);
        h.uiImageSize = u32(34);
        h.uiColours = u32(46);
    } else {
        h.strDamage = QStringLiteral("damaged: an unknown header");
    }
    return h;
}

// A run-length coded BMP's colour table: the colours it lists (at most 16
// or 256), an index beyond them black.
std::array<QRgb, 256> BmpRunsColours(const uchar* pData, qint64 llSize, const BmpHeader& h, quint32* puiListed)
{
    std::array<QRgb, 256> colours;
    colours.fill(qRgb(0, 0, 0));
    const qint64 llTable = 14 + qint64(h.uiHeaderSize);
    const qint64 llTableEnd = qMin<qint64>(llSize, h.uiOffset);
    const quint32 uiMost = h.uiCompression == 2 ? 16 : 256;
    const quint32 uiListed = h.uiColours == 0 || h.uiColours > uiMost ? uiMost : h.uiColours;
    quint32 i = 0;
    for (; i < uiListed && llTable + 4 * qint64(i) + 4 <= llTableEnd; ++i) {
        const uchar* p = pData + llTable + 4 * qint64(i);
        colours[i] = qRgb(p[2], p[1], p[0]);
    }
    *puiListed = i;
    return colours;
}

// The index of paper-white in a run-length coded BMP's picture of one byte
// a pixel: a spare one past the colours of its table (4 bits a pixel, or a
// table of fewer than 256), or a white one of a full table; -1 where there
// is none (the picture is then made at four bytes a pixel).
int BmpRunsWhite(const uchar* pData, qint64 llSize, const BmpHeader& h)
{
    quint32 uiListed = 0;
    const std::array<QRgb, 256> colours = BmpRunsColours(pData, llSize, h, &uiListed);
    if (h.uiCompression == 2 || uiListed < 256)
        return 255;
    for (int i = 0; i < 256; ++i)
        if (colours[size_t(i)] == qRgb(255, 255, 255))
            return i;
    return -1;
}

// The picture of a BMP's run-length coded pixels (8 or 4 bits a pixel,
// rows stored bottom first) from its pixel data, as their codes give them:
// runs of one colour, pixels as they are, ends of rows, moves and the end
// of the picture. What the codes do not give (pixels passed over by a
// move, the rest of a row ended early, the rows after an early end of the
// picture or after the file's end) is paper-white; pixels beyond a row's
// end are left out. Indexed (its table the file's, padded with black, and
// white where BmpRunsWhite finds it), else RGB32.
QImage BmpRunsPicture(const uchar* pData, qint64 llSize, const BmpHeader& h)
{
    quint32 uiListed = 0;
    std::array<QRgb, 256> colours = BmpRunsColours(pData, llSize, h, &uiListed);
    const int iWhite = BmpRunsWhite(pData, llSize, h);
    const bool boIndexed = iWhite >= 0;
    QImage image(int(h.uiWidth), int(h.uiHeight), boIndexed ? QImage::Format_Indexed8 : QImage::Format_RGB32);
    if (image.isNull())
        return image;
    if (boIndexed) {
        colours[size_t(iWhite)] = qRgb(255, 255, 255);
        image.setColorTable(QList<QRgb>(colours.begin(), colours.end()));
        image.fill(uint(iWhite));
    } else {
        image.fill(Qt::white);
    }
    const bool boFourBits = h.uiCompression == 2;
    const qint64 w = h.uiWidth;
    qint64 llAt = h.uiOffset;
    qint64 x = 0;
    qint64 row = 0; // from the bottom
    auto put = [&](int iIndex) {
        if (x < w) {
            uchar* pLine = image.scanLine(int(h.uiHeight - 1 - row));
            if (boIndexed)
                pLine[x] = uchar(iIndex);
            else
                reinterpret_cast<QRgb*>(pLine)[x] = colours[size_t(iIndex)];
        }
        ++x;
    };
    while (row < qint64(h.uiHeight) && llSize - llAt >= 2) {
        const uchar count = pData[llAt];
        const uchar code = pData[llAt + 1];
        llAt += 2;
        if (count != 0) {
            // A run: one index, or two alternating (four bits a pixel).
            for (int i = 0; i < count && x < w; ++i)
                put(boFourBits ? ((i & 1) ? code & 15 : code >> 4) : code);
            continue;
        }
        if (code == 0) {
            x = 0;
            ++row;
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            if (llSize - llAt < 2)
                break;
            x += pData[llAt];
            row += pData[llAt + 1];
            llAt += 2;
        } else {
            const qint64 llBytes = boFourBits ? (qint64(code) + 1) / 2 : qint64(code);
            const qint64 llPadded = (llBytes + 1) & ~qint64(1);
            if (llSize - llAt < llBytes)
                break;
            for (int i = 0; i < code; ++i) {
                const uchar b = pData[llAt + (boFourBits ? i / 2 : i)];
                put(boFourBits ? ((i & 1) ? b & 15 : b >> 4) : b);
            }
            llAt += qMin(llPadded, llSize - llAt);
        }
    }
    return image;
}

} // namespace

QSize BmpHeaderSize(const uchar* pData, qint64 llSize)
{
    if (llSize < 2 || pData[0] != 'B' || pData[1] != 'M')
        return QSize();
    const BmpHeader h = ReadBmpHeader(pData, llSize);
    if (!h.strDamage.isEmpty() || h.uiWidth == 0 || h.uiHeight == 0 || h.uiWidth > 0x7fffffffu ||
        h.uiHeight > 0x7fffffffu)
        return QSize();
    return QSize(int(h.uiWidth), int(h.uiHeight));
}

namespace {

// A BMP file holds its pixel rows whole: the file reaches the end of its
// pixel data as its header gives it, or, for run-length coded pixels whose
// header leaves their size out, as their codes end (Qt's reader gives a
// picture of a cut file all the same); then, for Decode, it is read: its
// rows by the image reader, its run-length codes here (the image reader
// leaves what the codes pass over as the memory it was given).
PictureJudgement BmpJudged(const uchar* pData, qint64 llSize, PictureCheck check, qint64 llHeld, qint64* pllNeed,
                           PrintKeep* pKeep)
{
    const BmpHeader h = ReadBmpHeader(pData, llSize);
    if (!h.strDamage.isEmpty())
        return NotWhole(h.strDamage);
    const bool boRows = h.uiCompression == 0 || h.uiCompression == 3; // uncompressed rows, or bit fields
    const quint32 uiBits = h.uiBits;
    const bool boBitsFit = h.uiCompression == 0   ? (uiBits == 1 || uiBits == 4 || uiBits == 8 || uiBits == 16 ||
                                                   uiBits == 24 || uiBits == 32)
                           : h.uiCompression == 1 ? uiBits == 8
                           : h.uiCompression == 2 ? uiBits == 4
                           : h.uiCompression == 3 ? (uiBits == 16 || uiBits == 32)
                                                  : false;
    if (!boBitsFit || (h.boTopDown && !boRows))
        return NotWhole(QStringLiteral("damaged: its pixel layout is out of range"));
    const PictureJudgement size =
        Room(h.uiWidth, h.uiHeight, 4, llSize, llHeld, pllNeed, 0,
             KeepBytes(pKeep, h.uiWidth, h.uiHeight, boRows && (uiBits == 16 || uiBits == 32), 4,
                       boRows ? (uiBits <= 8 ? 1 : 4) : (BmpRunsWhite(pData, llSize, h) >= 0 ? 1 : 4)));
    if (size.verdict != PictureVerdict::Whole || (check == PictureCheck::Decode && *pllNeed > llHeld))
        return size;
    // Within the bound each factor is below 2^27 and the sum below 2^40.
    const qint64 llRowBytes = (qint64(h.uiWidth) * uiBits + 31) / 32 * 4;
    qint64 llNeeded = qint64(h.uiOffset) + (boRows ? llRowBytes * qint64(h.uiHeight) : qint64(h.uiImageSize));
    if (h.uiOffset < 14 + h.uiHeaderSize)
        return NotWhole(QStringLiteral("damaged: its pixel data are out of place"));
    if (!boRows && h.uiImageSize == 0) {
        llNeeded = BmpRunsEnd(pData, llSize, qint64(h.uiOffset), h.uiCompression == 2, h.uiHeight);
        if (llNeeded < 0)
            return NotWhole(QStringLiteral("cut short"));
    }
    if (llSize < llNeeded)
        return NotWhole(QStringLiteral("cut short"));
    if (check == PictureCheck::Markers)
        return Whole();
    if (boRows)
        return ReadsWhole(pData, llSize, QSize(int(h.uiWidth), int(h.uiHeight)), pKeep);
    const QImage image = BmpRunsPicture(pData, llSize, h);
    if (image.isNull())
        return NotWhole(QStringLiteral("damaged: its picture cannot be made"));
    if (pKeep)
        pKeep->image = PrintScaled(image, PrintReadSize(image.size(), pKeep->llLongSide));
    return Whole();
}

// ---------------------------------------------------------------- others

// Other kinds (TIFF) are read whole by the image reader, which takes the
// kind from the content: their readers refuse a file cut short. A file no
// reader takes by its content is no picture the station reads, whatever
// its name.
// The file is read through a device over it rather than held: a scan's
// bytes need not be held beside its picture.
PictureJudgement OtherJudged(PictureFile* pFile, PictureCheck check, qint64 llHeld, qint64* pllNeed,
                             PrintKeep* pKeep)
{
    PictureFileDevice device(pFile);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const qint64 llSize = 0; // the file's bytes are not held
    const QSize size = reader.size();
    if (device.Failed())
        return Unreadable();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return NotWhole(QStringLiteral("not a picture the station reads"));
    // The picture at its own depth (16-bit samples at 8 bytes a pixel),
    // and the reader's strips beside it.
    const int iBits = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    const int iBytesPerPixel = qMax(4, (iBits + 7) / 8);
    const quint64 ullPicture = quint64(size.width()) * quint64(size.height()) * quint64(iBytesPerPixel);
    const PictureJudgement room =
        Room(quint32(size.width()), quint32(size.height()), iBytesPerPixel, llSize, llHeld, pllNeed,
             ullPicture / 8 + (quint64(1) << 20),
             KeepBytes(pKeep, quint32(size.width()), quint32(size.height()),
                       QImage::toPixelFormat(reader.imageFormat()).alphaUsage() == QPixelFormat::UsesAlpha ||
                           iBits <= 8,
                       iBytesPerPixel, iBits > 0 ? iBits / 8.0 : double(iBytesPerPixel)));
    if (room.verdict != PictureVerdict::Whole || check == PictureCheck::Markers || *pllNeed > llHeld)
        return room;
    const PictureJudgement judged = ReaderReadsWhole(reader, QSize(), pKeep);
    if (device.Failed())
        return Unreadable();
    return judged;
}

// A kind read by the image reader from its file: the check holds the
// picture it reads (its size from its header), not the file's bytes.
PictureJudgement OtherFileJudged(PictureFile* pFile, PictureCheck check, PrintKeep* pKeep)
{
    qint64 llHold = 0;
    for (int iTry = 0; iTry < 3; ++iTry) {
        const PictureBudgetHold hold(llHold);
        if (!pFile->Rewind())
            return Unreadable();
        qint64 llNeed = 0;
        const PictureJudgement judged = OtherJudged(pFile, check, hold.Bytes(), &llNeed, pKeep);
        if (check == PictureCheck::Markers || llNeed <= hold.Bytes())
            return judged;
        llHold = llNeed;
    }
    return Unreadable();
}

bool Starts(const uchar* pData, qint64 llSize, const char* pPrefix, int iPrefix)
{
    return llSize >= iPrefix && std::memcmp(pData, pPrefix, size_t(iPrefix)) == 0;
}

enum class Kind { Jpeg, Png, Gif, Bmp, Other };

// The kind told by the first bytes, as the image reader tells it.
Kind KindOf(const uchar* p, qint64 n)
{
    if (Starts(p, n, "\xff\xd8", 2))
        return Kind::Jpeg;
    if (Starts(p, n, "\x89PNG\r\n\x1a\n", 8))
        return Kind::Png;
    if (Starts(p, n, "GIF87a", 6) || Starts(p, n, "GIF89a", 6))
        return Kind::Gif;
    if (Starts(p, n, "BM", 2))
        return Kind::Bmp;
    return Kind::Other;
}

// A kind read whole: the check holds the file's bytes and, to decode it,
// the picture; a picture found to need more than the check holds is read
// again once it holds that (it waits for nothing while it holds anything).
PictureJudgement WholeReadJudged(PictureFile* pFile, Kind kind, PictureCheck check, quint64 ullFirstGuess,
                                 PrintKeep* pKeep)
{
    qint64 llHold = qint64(qMin<quint64>(quint64(pFile->Size()) + ullFirstGuess, quint64(kPictureCheckBytes)));
    for (int iTry = 0; iTry < 3; ++iTry) {
        const PictureBudgetHold hold(llHold);
        QByteArray bytes;
        if (!pFile->ReadAll(&bytes))
            return Unreadable();
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
        const qint64 n = bytes.size();
        qint64 llNeed = 0;
        PictureJudgement judged;
        switch (kind) {
        case Kind::Png:
            judged = PngJudged(p, n, check, hold.Bytes(), &llNeed, pKeep);
            break;
        case Kind::Gif:
            judged = GifWalk(p, n).Judged(check, hold.Bytes(), &llNeed, pKeep);
            break;
        case Kind::Bmp:
            judged = BmpJudged(p, n, check, hold.Bytes(), &llNeed, pKeep);
            break;
        default:
            return Unreadable();
        }
        if (check == PictureCheck::Markers || llNeed <= hold.Bytes())
            return judged;
        llHold = llNeed;
    }
    // Its needs grew at every read: it is changing.
    return Unreadable();
}

} // namespace

namespace {

// An opened picture file judged (and, with pKeep, its picture kept).
PictureJudgement JudgeOpened(PictureFile& file, PictureCheck check, PrintKeep* pKeep)
{
    // The first bytes: the kind, and for most kinds the picture's size.
    std::array<uchar, 32> head{};
    const qint64 llHead = file.Read(reinterpret_cast<char*>(head.data()), qint64(head.size()));
    if (llHead <= 0 || !file.Rewind())
        return Unreadable();
    const Kind kind = KindOf(head.data(), llHead);
    if (kind == Kind::Jpeg)
        return JpegJudged(&file, check);
    if (kind == Kind::Other)
        return OtherFileJudged(&file, check, pKeep);
    // A first guess of what the picture needs besides its file (the kind's
    // check finds what it needs, and holds more where it must).
    quint64 ullGuess = 0;
    if (check == PictureCheck::Decode) {
        if (kind == Kind::Png && llHead >= 24)
            ullGuess = quint64(qFromBigEndian<quint32>(head.data() + 16)) * qFromBigEndian<quint32>(head.data() + 20) * 4;
        else if (kind == Kind::Gif && llHead >= 10)
            ullGuess = quint64(qFromLittleEndian<quint16>(head.data() + 6)) * qFromLittleEndian<quint16>(head.data() + 8) * 4;
        else if (kind == Kind::Bmp && llHead >= 26)
            ullGuess = quint64(qAbs(qint64(qint32(qFromLittleEndian<quint32>(head.data() + 18))))) *
                       quint64(qAbs(qint64(qint32(qFromLittleEndian<quint32>(head.data() + 22))))) * 4;
    }
    if (file.Size() > kPictureCheckBytes) {
        // Too large to be held: its size from its header alone.
        QImageReader reader(&file.File());
        reader.setDecideFormatFromContent(true);
        const QSize size = reader.size();
        if (!size.isValid())
            return {PictureVerdict::TooLarge,
                    QStringLiteral("a file of %1 MB, larger than the station takes (at most %2 MB)")
                        .arg((file.Size() + (1 << 20) - 1) >> 20)
                        .arg(kPictureCheckBytes >> 20)};
        return TooLarge(quint64(size.width()), quint64(size.height()), quint64(file.Size()),
                        quint64(kPictureCheckBytes));
    }
    return WholeReadJudged(&file, kind, check, qMin<quint64>(ullGuess, quint64(kPictureCheckBytes)), pKeep);
}

} // namespace

PictureJudgement JudgePictureFile(const QString& strPath, PictureCheck check)
{
    const QFileInfo fi(strPath);
    if (!fi.isFile())
        return NotWhole(QStringLiteral("missing"));
    if (fi.size() <= 0)
        return NotWhole(QStringLiteral("empty"));
    if (fi.suffix().compare(QLatin1String("kvs"), Qt::CaseInsensitive) == 0)
        return Whole();
    PictureFile file;
    if (!file.Open(strPath))
        return Unreadable();
    return JudgeOpened(file, check, nullptr);
}

PictureJudgement ReadJudgedPicture(PictureFile& file, qint64 llLongSide, QImage* pImage)
{
    *pImage = QImage();
    if (!file.Rewind())
        return Unreadable();
    PrintKeep keep;
    keep.llLongSide = llLongSide;
    PictureJudgement judged = JudgeOpened(file, PictureCheck::Decode, &keep);
    if (judged.verdict == PictureVerdict::Whole && keep.image.isNull())
        // Judged whole, but its picture at the print's size could not be
        // made (a JPEG is not this reading's; memory refused).
        return {PictureVerdict::TooLarge, QStringLiteral("its picture could not be made")};
    *pImage = std::move(keep.image);
    return judged;
}

bool PictureFileIsWhole(const QString& strPath, PictureCheck check)
{
    return JudgePictureFile(strPath, check).verdict == PictureVerdict::Whole;
}

} // namespace kvimaging
