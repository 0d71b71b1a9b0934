#include "KvPictureWhole.h"

#include "KvJpegErrors.h"

#include <jerror.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <array>
#include <cstring>
#include <limits>
#include <vector>

namespace kvimaging {

namespace {

PictureJudgement Whole() { return {PictureVerdict::Whole, QString()}; }

PictureJudgement NotWhole(const QString& strReason) { return {PictureVerdict::NotWhole, strReason}; }

// The bytes a picture may need held whole. A JPEG is read at a reduced size
// where it is larger than the image reader holds whole, so it may take all
// of the check's bound; the other kinds are read whole by the image reader,
// which refuses more than its allocation limit.
qint64 AllowedBytes(bool boReadWhole)
{
    qint64 llAllowed = kPictureCheckBytes;
    const qint64 llReaderLimit = qint64(QImageReader::allocationLimit()) << 20;
    if (boReadWhole && llReaderLimit > 0)
        llAllowed = qMin(llAllowed, llReaderLimit);
    return llAllowed;
}

// Whether a picture of the width and height a header gives (each below
// 2^32, so that their product fits in 64 bits) is within the bound.
bool PixelsFit(quint32 uiWidth, quint32 uiHeight, int iBytesPerPixel, bool boReadWhole)
{
    return quint64(uiWidth) * uiHeight <= quint64(AllowedBytes(boReadWhole)) / quint64(iBytesPerPixel);
}

PictureJudgement SizeJudged(quint32 uiWidth, quint32 uiHeight, int iBytesPerPixel, bool boReadWhole)
{
    if (uiWidth == 0 || uiHeight == 0)
        return NotWhole(QStringLiteral("damaged: the picture has no pixels"));
    if (!PixelsFit(uiWidth, uiHeight, iBytesPerPixel, boReadWhole)) {
        const quint64 ullAllowed = quint64(AllowedBytes(boReadWhole));
        const double dMegapixels = double(ullAllowed / quint64(iBytesPerPixel)) / 1e6;
        return {PictureVerdict::TooLarge,
                QStringLiteral("%1 x %2 pixels, larger than the station takes (at most %3 megapixels)")
                    .arg(uiWidth)
                    .arg(uiHeight)
                    .arg(dMegapixels, 0, 'f', 1)};
    }
    return Whole();
}

// The file's bytes: mapped, or read where it cannot be mapped (and holds no
// more than the check's bound).
struct FileBytes
{
    QFile file;
    QByteArray read;
    const uchar* pData = nullptr;
    qint64 llSize = 0;

    bool Open(const QString& strPath)
    {
        file.setFileName(strPath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        llSize = file.size();
        if (llSize <= 0)
            return false;
        pData = file.map(0, llSize);
        if (pData)
            return true;
        if (llSize > kPictureCheckBytes)
            return false;
        read = file.readAll();
        if (read.size() != llSize)
            return false;
        pData = reinterpret_cast<const uchar*>(read.constData());
        return true;
    }
};

bool TailHas(const uchar* pData, qint64 llSize, const char* pMarker, int iMarker, qint64 llTail)
{
    if (llSize < iMarker)
        return false;
    const qint64 llFrom = qMax<qint64>(0, llSize - llTail);
    const QByteArray tail = QByteArray::fromRawData(reinterpret_cast<const char*>(pData) + llFrom, llSize - llFrom);
    return tail.contains(QByteArray::fromRawData(pMarker, iMarker));
}

// Whether the station's image reader reads a picture to the full size it
// tells, or, where it tells none (Qt's BMP reader for rows stored top
// first), to the size of the header already read (within the bound).
PictureJudgement ReaderReadsWhole(QImageReader& reader, const QSize& header = QSize())
{
    reader.setAutoTransform(false);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        size = header;
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        return NotWhole(QStringLiteral("not a picture the station reads"));
    const PictureJudgement judged = SizeJudged(quint32(size.width()), quint32(size.height()), 4, true);
    if (judged.verdict != PictureVerdict::Whole)
        return judged;
    const QImage image = reader.read();
    if (image.isNull())
        return NotWhole(QStringLiteral("damaged: %1").arg(reader.errorString()));
    if (image.size() != size)
        return NotWhole(QStringLiteral("damaged: read at %1 x %2 pixels").arg(image.width()).arg(image.height()));
    return Whole();
}

// The same for bytes whose kind their content told (no name to go by).
PictureJudgement ReadsWhole(const uchar* pData, qint64 llSize, const QSize& header = QSize())
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(pData), llSize);
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return NotWhole(QStringLiteral("cannot be read"));
    QImageReader reader(&buffer);
    return ReaderReadsWhole(reader, header);
}

// ---------------------------------------------------------------- JPEG

// The decoder's errors jump back; its first warning is kept: the image
// reader would print it, and whatever it says (the data cut short, a
// marker where picture data should go, corrupt data) the picture it gives
// is not the photo as it was taken.
struct WarnedErrors
{
    JpegErrors errors; // first: the library's pointer to it is ours
    char szFirst[JMSG_LENGTH_MAX];
};

void NoteWarning(j_common_ptr pInfo, int iLevel)
{
    if (iLevel >= 0)
        return; // trace messages
    auto* pErrors = reinterpret_cast<WarnedErrors*>(pInfo->err);
    if (pErrors->errors.mgr.num_warnings++ == 0)
        pErrors->errors.mgr.format_message(pInfo, pErrors->szFirst);
}

enum class JpegOutcome { Whole, NoPicture, Damaged, Warned, TooManyPixels, TooMuchMemory };

// The header read and, for Decode, every scan of the picture decoded at its
// smallest size. Called from a frame without objects that have destructors
// between it and the jump's target; *pWidth and *pHeight get the header's
// size.
JpegOutcome DecodeJpeg(const uchar* pData, size_t size, PictureCheck check, jpeg_decompress_struct* pInfo,
                       WarnedErrors* pErrors, std::vector<JSAMPLE>* pRow, quint32* pWidth, quint32* pHeight)
{
    if (setjmp(pErrors->errors.jump))
        return pErrors->errors.mgr.msg_code == JERR_NO_BACKING_STORE ? JpegOutcome::TooMuchMemory
                                                                      : JpegOutcome::Damaged;
    jpeg_create_decompress(pInfo);
    // The decoder holds a progressive picture's coefficients whole, two
    // bytes for each of every component's samples whatever the scale of
    // its output; past this it has no store to put them in and stops.
    pInfo->mem->max_memory_to_use = long(kPictureCheckBytes);
    jpeg_mem_src(pInfo, const_cast<uchar*>(pData), static_cast<unsigned long>(size));
    if (jpeg_read_header(pInfo, TRUE) != JPEG_HEADER_OK)
        return JpegOutcome::NoPicture;
    *pWidth = pInfo->image_width;
    *pHeight = pInfo->image_height;
    if (*pWidth == 0 || *pHeight == 0)
        return JpegOutcome::NoPicture;
    if (!PixelsFit(*pWidth, *pHeight, 4, false))
        return JpegOutcome::TooManyPixels;
    // The coefficients of a picture of more than one scan, held whole, are
    // known before the decoder allocates them.
    if (jpeg_has_multiple_scans(pInfo)) {
        quint64 ullCoefficients = 0;
        for (int c = 0; c < pInfo->num_components; ++c) {
            const jpeg_component_info& comp = pInfo->comp_info[c];
            ullCoefficients += quint64(comp.width_in_blocks + comp.h_samp_factor) *
                               (comp.height_in_blocks + comp.v_samp_factor) * DCTSIZE2 * sizeof(JCOEF);
        }
        if (ullCoefficients > quint64(kPictureCheckBytes))
            return JpegOutcome::TooMuchMemory;
    }
    if (pErrors->errors.mgr.num_warnings > 0)
        return JpegOutcome::Warned;
    if (check == PictureCheck::Markers)
        return JpegOutcome::Whole;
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
    while (pInfo->output_scanline < pInfo->output_height && pErrors->errors.mgr.num_warnings == 0)
        if (jpeg_read_scanlines(pInfo, &row, 1) != 1)
            return JpegOutcome::Damaged;
    if (pErrors->errors.mgr.num_warnings > 0)
        return JpegOutcome::Warned;
    jpeg_finish_decompress(pInfo);
    return pErrors->errors.mgr.num_warnings > 0 ? JpegOutcome::Warned : JpegOutcome::Whole;
}

PictureJudgement JpegJudged(const uchar* pData, qint64 llSize, PictureCheck check)
{
    // The end-of-image marker; some cameras pad after it.
    if (!TailHas(pData, llSize, "\xff\xd9", 2, 4096))
        return NotWhole(QStringLiteral("cut short"));
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    WarnedErrors errors;
    std::memset(&errors, 0, sizeof errors);
    info.err = UseJpegErrors(&errors.errors);
    info.err->emit_message = NoteWarning;
    std::vector<JSAMPLE> row;
    quint32 uiWidth = 0, uiHeight = 0;
    const JpegOutcome outcome = DecodeJpeg(pData, size_t(llSize), check, &info, &errors, &row, &uiWidth, &uiHeight);
    char szError[JMSG_LENGTH_MAX] = {};
    if (outcome == JpegOutcome::Damaged)
        info.err->format_message(reinterpret_cast<j_common_ptr>(&info), szError);
    jpeg_destroy_decompress(&info);
    switch (outcome) {
    case JpegOutcome::Whole:
        return Whole();
    case JpegOutcome::NoPicture:
        return NotWhole(QStringLiteral("damaged: no picture in it"));
    case JpegOutcome::TooManyPixels:
        return SizeJudged(uiWidth, uiHeight, 4, false);
    case JpegOutcome::TooMuchMemory:
        return {PictureVerdict::TooLarge,
                QStringLiteral("%1 x %2 pixels, needing more than %3 MB to be read")
                    .arg(uiWidth)
                    .arg(uiHeight)
                    .arg(kPictureCheckBytes >> 20)};
    case JpegOutcome::Warned:
        return NotWhole(QStringLiteral("damaged: %1").arg(QString::fromLatin1(errors.szFirst)));
    case JpegOutcome::Damaged:
        break;
    }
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

// The chunks from the header to the end chunk, each within the file (and,
// for Decode, with its checksum); then, for Decode, the picture read.
PictureJudgement PngJudged(const uchar* pData, qint64 llSize, PictureCheck check)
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
            const PictureJudgement size = SizeJudged(uiWidth, uiHeight, iDepth == 16 ? 8 : 4, true);
            if (size.verdict != PictureVerdict::Whole)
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
    return ReadsWhole(pData, llSize);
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

    PictureJudgement Judged(PictureCheck check)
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
        for (;;) {
            if (m_llAt >= m_llSize)
                return NotWhole(QStringLiteral("cut short"));
            const uchar block = m_p[m_llAt++];
            if (block == 0x3b) // trailer
                break;
            if (block == 0x21) { // extension: its label, then sub-blocks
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
            const PictureJudgement size = SizeJudged(uiWidth, uiHeight, 4, true);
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
        return ReadsWhole(m_p, m_llSize);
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

// A BMP file holds its pixel rows whole: the file reaches the end of its
// pixel data as its header gives it (Qt's reader gives a picture of a cut
// file all the same); then, for Decode, it is read.
PictureJudgement BmpJudged(const uchar* pData, qint64 llSize, PictureCheck check)
{
    if (llSize < 26)
        return NotWhole(QStringLiteral("cut short"));
    auto u32 = [&](int i) { return qFromLittleEndian<quint32>(pData + i); };
    auto u16 = [&](int i) { return qFromLittleEndian<quint16>(pData + i); };
    const quint32 uiOffset = u32(10);
    const quint32 uiHeaderSize = u32(14);
    quint32 uiWidth = 0, uiHeight = 0, uiBits = 0, uiCompression = 0, uiImageSize = 0;
    bool boTopDown = false;
    if (uiHeaderSize == 12) { // the oldest header: sizes of 16 bits
        uiWidth = u16(18);
        uiHeight = u16(20);
        uiBits = u16(24);
    } else if (uiHeaderSize >= 40 && uiHeaderSize <= 124) {
        if (llSize < 54)
            return NotWhole(QStringLiteral("cut short"));
        const qint32 iWidth = qint32(u32(18));
        const qint32 iHeight = qint32(u32(22));
        if (iWidth <= 0 || iHeight == 0 || iHeight == std::numeric_limits<qint32>::min())
            return NotWhole(QStringLiteral("damaged: its size is out of range"));
        uiWidth = quint32(iWidth);
        boTopDown = iHeight < 0;
        uiHeight = quint32(boTopDown ? -iHeight : iHeight);
        uiBits = u16(28);
        uiCompression = u32(30);
        uiImageSize = u32(34);
    } else {
        return NotWhole(QStringLiteral("damaged: an unknown header"));
    }
    const bool boRows = uiCompression == 0 || uiCompression == 3; // uncompressed rows, or bit fields
    const bool boBitsFit = uiCompression == 0   ? (uiBits == 1 || uiBits == 4 || uiBits == 8 || uiBits == 16 ||
                                                 uiBits == 24 || uiBits == 32)
                           : uiCompression == 1 ? uiBits == 8
                           : uiCompression == 2 ? uiBits == 4
                           : uiCompression == 3 ? (uiBits == 16 || uiBits == 32)
                                                : false;
    if (!boBitsFit || (boTopDown && !boRows))
        return NotWhole(QStringLiteral("damaged: its pixel layout is out of range"));
    const PictureJudgement size = SizeJudged(uiWidth, uiHeight, 4, true);
    if (size.verdict != PictureVerdict::Whole)
        return size;
    // Within the bound each factor is below 2^27 and the sum below 2^40.
    const qint64 llRowBytes = (qint64(uiWidth) * uiBits + 31) / 32 * 4;
    const qint64 llNeeded = qint64(uiOffset) + (boRows ? llRowBytes * qint64(uiHeight) : qint64(uiImageSize));
    if ((!boRows && uiImageSize == 0) || uiOffset < 14 + uiHeaderSize)
        return NotWhole(QStringLiteral("damaged: its pixel data are out of place"));
    if (llSize < llNeeded)
        return NotWhole(QStringLiteral("cut short"));
    if (check == PictureCheck::Markers)
        return Whole();
    return ReadsWhole(pData, llSize, QSize(int(uiWidth), int(uiHeight)));
}

// ---------------------------------------------------------------- others

// Other kinds are read whole, as the station reads them: their readers
// refuse a file cut short.
PictureJudgement OtherJudged(const QString& strPath)
{
    QImageReader reader(strPath);
    return ReaderReadsWhole(reader);
}

bool Starts(const uchar* pData, qint64 llSize, const char* pPrefix, int iPrefix)
{
    return llSize >= iPrefix && std::memcmp(pData, pPrefix, size_t(iPrefix)) == 0;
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
    FileBytes bytes;
    if (!bytes.Open(strPath))
        return NotWhole(QStringLiteral("cannot be read"));
    const uchar* p = bytes.pData;
    const qint64 n = bytes.llSize;
    // The kind is told by the first bytes, as the image reader tells it.
    if (Starts(p, n, "\xff\xd8", 2))
        return JpegJudged(p, n, check);
    if (Starts(p, n, "\x89PNG\r\n\x1a\n", 8))
        return PngJudged(p, n, check);
    if (Starts(p, n, "GIF87a", 6) || Starts(p, n, "GIF89a", 6))
        return GifWalk(p, n).Judged(check);
    if (Starts(p, n, "BM", 2))
        return BmpJudged(p, n, check);
    return OtherJudged(strPath);
}

bool PictureFileIsWhole(const QString& strPath, PictureCheck check)
{
    return JudgePictureFile(strPath, check).verdict == PictureVerdict::Whole;
}

} // namespace kvimaging
