#include "KvJpegRead.h"

#include "KvJpegErrors.h"
#include "KvJpegFileSource.h"
#include "KvJpegMarkers.h"
#include "KvPictureBudget.h"
#include "KvPictureWhole.h"
#include "KvSmoothScale.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QtEndian>

#include <jerror.h>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>


namespace kvimaging {
namespace {

bool HasSavedMarker(const jpeg_decompress_struct& info, int iMarker, const char* pszPrefix, size_t prefix)
{
    for (jpeg_saved_marker_ptr p = info.marker_list; p; p = p->next) {
        if (p->marker != iMarker)
            continue;
        if (prefix == 0 || (p->data_length >= prefix && std::memcmp(p->data, pszPrefix, prefix) == 0))
            return true;
    }
    return false;
}

// The decoder's errors jump back; its warnings are counted, and those that
// tell damaged picture data are noted.
struct RowErrors
{
    JpegErrors errors; // first: the library's pointer to it is ours
    bool boDamage;
};

void NoteRowWarning(j_common_ptr pInfo, int iLevel)
{
    if (iLevel >= 0)
        return; // trace messages
    auto* pErrors = reinterpret_cast<RowErrors*>(pInfo->err);
    ++pErrors->errors.mgr.num_warnings;
    if (JpegWarningIsDamage(pErrors->errors.mgr.msg_code))
        pErrors->boDamage = true;
}

// How a decoder is started.
struct DecodeAsked
{
    // Grey and CMYK pictures too (the print's reader); else three colour
    // components, and no comment or colour profile that QImageReader would
    // attach (the readers that stand for QImageReader).
    bool boEveryLayout = false;
    // The long side the output must keep at least: the decoder scales by
    // the fewest eighths that keep it (0: the full size).
    qint64 llLongSide = 0;
    // The long side of the picture the caller makes of the output (0: the
    // output's own size): it is held in the one bound with the decoder's
    // buffers while the decoder lives.
    qint64 llHeldLongSide = 0;
    // With boEveryLayout: the comments and colour profile are kept for the
    // caller to attach (see TakeReaderMetadata).
    bool boKeepMetadata = false;
    // The print's reading: held within the most one read may hold on this
    // machine (PictureBudgetMost, a large read alone), and where the
    // streaming scaler declines the sides, with the decoded picture whole
    // beside the one made of it.
    bool boPrint = false;
    // With boEveryLayout: a grey picture is made a grey one (one byte a
    // pixel, as QImageReader makes it), not RGB32.
    bool boGreyAsGrey = false;
    // Its markers told scans beyond the bounds (JpegScansFault): the
    // decoder is not started once its size is judged (too large is told
    // first, as the check tells it).
    bool boScansFault = false;
};

class JpegRows : public RowSource
{
public:
    JpegRows()
    {
        std::memset(&m_info, 0, sizeof m_info);
        std::memset(&m_error, 0, sizeof m_error);
        m_info.err = UseJpegErrors(&m_error.errors);
        m_info.err->emit_message = NoteRowWarning;
    }
    ~JpegRows() override
    {
        if (m_boCreated)
            jpeg_destroy_decompress(&m_info);
    }
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    // The header read and the decoder started on bytes that stay valid
    // while this reads them; false when the picture is not one this reads.
    bool Start(const uchar* pData, size_t size, const DecodeAsked& asked = DecodeAsked())
    {
        if (!StartDecoder(pData, size, nullptr, asked))
            return false;
        return PrepareRows();
    }
    // The same on a file's bytes as its source reads them.
    bool Start(JpegFileSource* pSource, const DecodeAsked& asked = DecodeAsked())
    {
        if (!StartDecoder(nullptr, 0, pSource, asked))
            return false;
        return PrepareRows();
    }
    // Whether the header was read and the picture refused as too large for
    // the memory bound (before the decoder started).
    bool TooLarge() const { return m_boTooLarge; }
    // Whether the decoder was not started for the scans its markers told
    // (DecodeAsked::boScansFault).
    bool ScansFault() const { return m_boScansFault; }
    // The picture's own size, once its header is read.
    QSize FullSize() const { return QSize(int(m_info.image_width), int(m_info.image_height)); }
    // A warning that tells damaged picture data came on the way.
    bool Damaged() const { return m_error.boDamage; }

private:
    bool PrepareRows()
    {
        m_rowBytes = size_t(m_info.output_width) * size_t(m_info.output_components);
        const int n = std::max(1, m_info.rec_outbuf_height);
        m_buffer.resize(m_rowBytes * size_t(n));
        m_rows.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            m_rows[size_t(i)] = m_buffer.data() + m_rowBytes * size_t(i);
        return true;
    }

public:
    QSize Size() const { return QSize(int(m_info.output_width), int(m_info.output_height)); }
    int DensityUnit() const { return m_info.density_unit; }
    int DensityX() const { return m_info.X_density; }
    int DensityY() const { return m_info.Y_density; }
    // The markers kept at the header's read.
    jpeg_saved_marker_ptr SavedMarkers() const { return m_info.marker_list; }
    int Components() const { return m_info.num_components; }
    // The format of the pictures made of the rows (ReadInto).
    QImage::Format OutputFormat() const { return m_boGrey ? QImage::Format_Grayscale8 : QImage::Format_RGB32; }

    const uchar* NextRow() override
    {
        if (m_iUsed == m_iHeld) {
            m_iUsed = 0;
            m_iHeld = ReadRows(m_rows.data(), int(m_rows.size()));
            if (m_iHeld <= 0) {
                m_iHeld = 0;
                return nullptr;
            }
            if (m_boCmyk)
                for (int i = 0; i < m_iHeld; ++i)
                    CmykToRgb32(m_rows[size_t(i)]);
        }
        return m_rows[size_t(m_iUsed++)];
    }

    // Rows straight into the picture's own scan lines.
    bool ReadInto(QImage* pImage)
    {
        std::vector<JSAMPROW> lines(m_rows.size());
        int y = 0;
        const int h = int(m_info.output_height);
        while (y < h) {
            const int n = std::min<int>(int(lines.size()), h - y);
            for (int i = 0; i < n; ++i)
                lines[size_t(i)] = pImage->scanLine(y + i);
            const int got = ReadRows(lines.data(), n);
            if (got <= 0)
                return false;
            if (m_boCmyk)
                for (int i = 0; i < got; ++i)
                    CmykToRgb32(lines[size_t(i)]);
            y += got;
        }
        return true;
    }

    // The end of the picture read; false on an error or when the decoder
    // warned about anything on the way.
    bool Finish()
    {
        if (!ReadToEnd())
            return false;
        return m_error.errors.mgr.num_warnings == 0;
    }
    // The rows left and the end of the picture read; false on an error.
    // Damaged() then tells whether its data were whole.
    bool ReadToEnd()
    {
        // Rows the scaler had no use for are still the decoder's to give.
        while (m_info.output_scanline < m_info.output_height)
            if (ReadRows(m_rows.data(), int(m_rows.size())) <= 0)
                return false;
        return FinishDecoder();
    }

private:
    // A row of four-byte CMYK samples, as Adobe writes them (inverted),
    // made a row of RGB32 pixels in place, as QImageReader makes them.
    void CmykToRgb32(uchar* pRow) const
    {
        auto* pOut = reinterpret_cast<QRgb*>(pRow);
        for (JDIMENSION x = 0; x < m_info.output_width; ++x) {
            const uchar* p = pRow + size_t(x) * 4;
            const int k = p[3];
            pOut[x] = qRgb(k * p[0] / 255, k * p[1] / 255, k * p[2] / 255);
        }
    }

    bool StartDecoder(const uchar* pData, size_t size, JpegFileSource* pSource, const DecodeAsked& asked)
    {
        if (setjmp(m_error.errors.jump))
            return false;
        jpeg_create_decompress(&m_info);
        m_boCreated = true;
        if (pSource)
            m_info.src = &pSource->pub;
        else
            jpeg_mem_src(&m_info, const_cast<uchar*>(pData), static_cast<unsigned long>(size));
        if (!asked.boEveryLayout || asked.boKeepMetadata) {
            jpeg_save_markers(&m_info, JPEG_COM, 0xffff);
            jpeg_save_markers(&m_info, JPEG_APP0 + 2, 0xffff);
        }
        if (jpeg_read_header(&m_info, TRUE) != JPEG_HEADER_OK)
            return false;
        if (m_info.image_width == 0 || m_info.image_height == 0)
            return false;
        const bool boColour =
            m_info.num_components == 3 && (m_info.jpeg_color_space == JCS_YCbCr || m_info.jpeg_color_space == JCS_RGB);
        const bool boGrey = m_info.num_components == 1 && m_info.jpeg_color_space == JCS_GRAYSCALE;
        const bool boCmyk =
            m_info.num_components == 4 && (m_info.jpeg_color_space == JCS_CMYK || m_info.jpeg_color_space == JCS_YCCK);
        if (asked.boEveryLayout) {
            if (!boColour && !boGrey && !boCmyk)
                return false;
        } else {
            if (!boColour)
                return false;
            // A comment becomes the picture's text, a colour profile its
            // colour space, with QImageReader: those pictures are left to it.
            if (HasSavedMarker(m_info, JPEG_COM, nullptr, 0) ||
                HasSavedMarker(m_info, JPEG_APP0 + 2, "ICC_PROFILE", 12))
                return false;
        }
        m_boCmyk = boCmyk;
        m_boGrey = boGrey && asked.boEveryLayout && asked.boGreyAsGrey;
        m_info.out_color_space = boCmyk ? JCS_CMYK : m_boGrey ? JCS_GRAYSCALE : JCS_EXT_BGRA;
        if (asked.llLongSide > 0) {
            // The fewest eighths that keep the long side asked for.
            const quint64 ullLong = qMax(m_info.image_width, m_info.image_height);
            unsigned int uiEighths = 1;
            while (uiEighths < 8 && (ullLong * uiEighths + 7) / 8 < quint64(asked.llLongSide))
                ++uiEighths;
            m_info.scale_num = uiEighths;
            m_info.scale_denom = 8;
        }
        jpeg_calc_output_dimensions(&m_info);
        // The size is checked, and the decoder's own limit set, before it
        // takes any buffer of the picture's size.
        const QSize held = asked.llHeldLongSide > 0 ? SizeScaledToLimit(Size(), asked.llHeldLongSide) : Size();
        quint64 ullOutput = quint64(qMax(0, held.width())) * quint64(qMax(0, held.height())) * (m_boGrey ? 1 : 4);
        if (asked.boPrint && held != Size() &&
            !SmoothScaledRowsTakes(Size().width(), Size().height(), held.width(), held.height()))
            ullOutput += quint64(m_info.output_width) * quint64(m_info.output_height) * 4;
        if (!LimitJpegDecoder(&m_info, ullOutput, asked.boPrint ? quint64(PictureBudgetMost()) : 0)) {
            m_boTooLarge = true;
            return false;
        }
        if (asked.boScansFault) {
            m_boScansFault = true;
            return false;
        }
        m_hold.emplace(qint64(JpegDecoderBytes(&m_info) + ullOutput));
        if (!jpeg_start_decompress(&m_info))
            return false;
        return m_info.output_components == (m_boGrey ? 1 : 4) && m_info.output_width > 0 && m_info.output_height > 0;
    }

    int ReadRows(JSAMPROW* pRows, int n)
    {
        if (setjmp(m_error.errors.jump))
            return -1;
        if (m_info.output_scanline >= m_info.output_height)
            return 0;
        return int(jpeg_read_scanlines(&m_info, pRows, JDIMENSION(n)));
    }

    bool FinishDecoder()
    {
        if (setjmp(m_error.errors.jump))
            return false;
        return jpeg_finish_decompress(&m_info) == TRUE;
    }

    jpeg_decompress_struct m_info;
    RowErrors m_error;
    bool m_boCreated = false;
    bool m_boCmyk = false;
    bool m_boGrey = false;
    bool m_boTooLarge = false;
    bool m_boScansFault = false;
    std::optional<PictureBudgetHold> m_hold;
    size_t m_rowBytes = 0;
    std::vector<uchar> m_buffer;
    std::vector<JSAMPROW> m_rows;
    int m_iHeld = 0;
    int m_iUsed = 0;
};

// The resolution QImageReader reads from the picture's header.
void SetResolution(const JpegRows& rows, QImage* pImage)
{
    if (rows.DensityUnit() == 1) {
        pImage->setDotsPerMeterX(int(100. * rows.DensityX() / 2.54));
        pImage->setDotsPerMeterY(int(100. * rows.DensityY() / 2.54));
    } else if (rows.DensityUnit() == 2) {
        pImage->setDotsPerMeterX(int(100. * rows.DensityX()));
        pImage->setDotsPerMeterY(int(100. * rows.DensityY()));
    }
}

// The comments and colour profile QImageReader attaches to a picture it
// reads: each comment a text ("key: value", or "Description"), the profile's
// pieces joined in their order into the picture's colour space. Taken from
// the markers kept at the header's read (the decoder's end frees them).
struct ReaderMetadata
{
    QList<QPair<QString, QString>> texts;
    QColorSpace space;

    void AttachTo(QImage* pImage) const
    {
        for (const auto& text : texts)
            pImage->setText(text.first, text.second);
        if (space.isValid())
            pImage->setColorSpace(space);
    }
};

ReaderMetadata TakeReaderMetadata(const JpegRows& rows)
{
    ReaderMetadata metadata;
    QByteArray profile;
    for (jpeg_saved_marker_ptr p = rows.SavedMarkers(); p; p = p->next) {
        const QByteArray data(reinterpret_cast<const char*>(p->data), int(p->data_length));
        if (p->marker == JPEG_COM) {
            const QString s = QString::fromUtf8(data);
            const qsizetype iColon = s.indexOf(QLatin1String(": "));
            if (iColon == -1 || s.indexOf(QLatin1Char(' ')) < iColon)
                metadata.texts.append({QStringLiteral("Description"), s});
            else
                metadata.texts.append({s.left(iColon), s.mid(iColon + 2)});
        } else if (p->marker == JPEG_APP0 + 2 && data.size() > 14 && data.startsWith(QByteArrayLiteral("ICC_PROFILE"))) {
            profile += data.mid(14);
        }
    }
    if (!profile.isEmpty())
        metadata.space = QColorSpace::fromIccProfile(profile);
    return metadata;
}

} // namespace

quint64 JpegComponentBytes(j_decompress_ptr pInfo)
{
    // The decoder's tables and row buffers besides what is counted here.
    quint64 ullBytes = quint64(4) << 20;
    const bool boCoefficients = jpeg_has_multiple_scans(pInfo);
    for (int c = 0; c < pInfo->num_components; ++c) {
        const jpeg_component_info& comp = pInfo->comp_info[c];
        const quint64 ullWide = quint64(comp.width_in_blocks) + quint64(comp.h_samp_factor);
        if (boCoefficients)
            ullBytes += ullWide * (quint64(comp.height_in_blocks) + quint64(comp.v_samp_factor)) * DCTSIZE2 *
                        sizeof(JCOEF);
        ullBytes += ullWide * quint64(comp.v_samp_factor) * DCTSIZE2 * 4;
    }
    return ullBytes;
}

quint64 JpegReadNeed(j_decompress_ptr pInfo, quint64 ullOutputWidth, quint64 ullPictureBytes)
{
    // Rows of the output at its scale.
    return JpegComponentBytes(pInfo) + ullOutputWidth * 4 * 16 * quint64(qMax(1, pInfo->num_components)) +
           ullPictureBytes;
}

quint64 JpegPrintPicturesBytes(quint32 uiWidth, quint32 uiHeight)
{
    const quint64 ullWhole = quint64(uiWidth) * quint64(uiHeight) * 4;
    return 3 * qMin(ullWhole, quint64(kPictureCheckBytes / 4));
}

quint64 JpegDecoderBytes(j_decompress_ptr pInfo) { return JpegReadNeed(pInfo, pInfo->output_width, 0); }

bool LimitJpegDecoder(j_decompress_ptr pInfo, quint64 ullOutputBytes, quint64 ullBound)
{
    const quint64 ullMost = ullBound > 0 ? ullBound : quint64(kPictureCheckBytes);
    const quint64 ullDecoder = JpegDecoderBytes(pInfo);
    if (ullDecoder > ullMost || ullOutputBytes > ullMost - ullDecoder)
        return false;
    pInfo->mem->max_memory_to_use = long(ullDecoder);
    return true;
}

namespace {

// The picture a started decoder reads, scaled to its limit; `device` holds
// the same bytes for QImageReader's say on turning. With boReaderLimit,
// a picture the reader would refuse or nearly refuse to hold is left to it
// too; without, the decoder's start has already kept the read within the
// one bound for pictures.
QImage DecodeScaledToLimit(JpegRows& rows, QIODevice* pDevice, qint64 iLimit, QSize* pFullSize,
                           bool boReaderLimit = true)
{
    const QSize full = rows.Size();
    {
        // What the reader would turn it reads itself.
        QImageReader reader(pDevice);
        if (reader.autoTransform() && reader.transformation() != QImageIOHandler::TransformationNone)
            return QImage();
        const qint64 iAllowed = qint64(QImageReader::allocationLimit()) << 20;
        if (boReaderLimit && iAllowed > 0 && qint64(full.width()) * full.height() * 4 * 2 > iAllowed)
            return QImage();
    }
    const QSize target = SizeScaledToLimit(full, iLimit);
    if (target.width() <= 0 || target.height() <= 0)
        return QImage();
    QImage image;
    if (target == full) {
        image = QImage(full, rows.OutputFormat());
        if (image.isNull() || !rows.ReadInto(&image))
            return QImage();
    } else if (rows.OutputFormat() != QImage::Format_RGB32) {
        return QImage();
    } else {
        image = SmoothScaledRows(rows, full.width(), full.height(), target.width(), target.height());
        if (image.isNull())
            return QImage();
    }
    if (!rows.Finish())
        return QImage();
    SetResolution(rows, &image);
    if (pFullSize)
        *pFullSize = full;
    return image;
}

// Four bytes a pixel in the scaler's and the reader's order.
bool ByteOrderFits() { return QSysInfo::ByteOrder == QSysInfo::LittleEndian; }

std::function<void(const QString&)>& FileReadHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

void SetJpegFileReadHook(std::function<void(const QString&)> hook) { FileReadHook() = std::move(hook); }

QImage ReadJpegScaledToLimit(const QString& strPath, qint64 iLimit, QSize* pFullSize, JpegFileRead* pRead)
{
    JpegFileRead dummy = JpegFileRead::LeftToReader;
    JpegFileRead& read = pRead ? *pRead : dummy;
    read = JpegFileRead::LeftToReader;
    if (pFullSize)
        *pFullSize = QSize();
    if (!ByteOrderFits())
        return QImage();
    // Plain reads straight from the file, a piece at a time.
    PictureFile file;
    if (!file.Open(strPath) || file.Size() < 4)
        return QImage();
    if (FileReadHook())
        FileReadHook()(strPath);
    JpegFileSource source(&file);
    if (!source.Prime()) {
        read = JpegFileRead::CannotBeRead;
        return QImage();
    }
    if (source.pub.bytes_in_buffer < 2 || source.buffer[0] != 0xff || source.buffer[1] != 0xd8)
        return QImage();
    QImage image;
    {
        JpegRows rows;
        DecodeAsked asked;
        asked.llHeldLongSide = iLimit;
        if (rows.Start(&source, asked)) {
            QFile forReader(strPath);
            image = DecodeScaledToLimit(rows, &forReader, iLimit, pFullSize);
        }
    }
    if (source.boUnreadable) {
        if (pFullSize)
            *pFullSize = QSize();
        read = JpegFileRead::CannotBeRead;
        return QImage();
    }
    if (!image.isNull())
        read = JpegFileRead::Read;
    return image;
}

QImage ReadJpegData(const QByteArray& bytes, bool* pboTooLarge)
{
    if (pboTooLarge)
        *pboTooLarge = false;
    if (!ByteOrderFits())
        return QImage();
    const auto* pData = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 4 || pData[0] != 0xff || pData[1] != 0xd8)
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    QSize full;
    int iComponents = 0;
    {
        JpegRows rows;
        if (rows.Start(pData, size_t(bytes.size())))
            // A camera's picture embedded in a scene is read whole however far
            // it passes the reader's default limit, as long as the bound allows.
            return DecodeScaledToLimit(rows, &buffer, std::numeric_limits<qint64>::max(), nullptr, false);
        if (rows.TooLarge()) {
            if (pboTooLarge)
                *pboTooLarge = true;
            return QImage();
        }
        full = rows.FullSize();
        iComponents = rows.Components();
    }
    // Another layout, a comment or a colour profile (as cameras write them)
    // is left to QImage::fromData, unless its allocation limit would refuse
    // the picture: then it is decoded here too, within the bound, with the
    // comments and colour profile the reader would attach, a grey one into
    // the grey picture the reader makes of it. The reader's limit counts
    // every picture at four bytes a pixel, a grey one too (which the bound
    // holds at one): a grey picture of 32 MP passes a limit of 128 MB.
    const qint64 iAllowed = qint64(QImageReader::allocationLimit()) << 20;
    const qint64 iReaderBytes = qint64(full.width()) * full.height() * 4;
    if (full.isEmpty() || iAllowed <= 0 || iReaderBytes <= iAllowed)
        return QImage();
    JpegRows rows;
    DecodeAsked asked;
    asked.boEveryLayout = true;
    asked.boKeepMetadata = true;
    asked.boGreyAsGrey = true;
    if (!rows.Start(pData, size_t(bytes.size()), asked)) {
        if (pboTooLarge)
            *pboTooLarge = rows.TooLarge();
        return QImage();
    }
    const ReaderMetadata metadata = TakeReaderMetadata(rows);
    QImage image = DecodeScaledToLimit(rows, &buffer, std::numeric_limits<qint64>::max(), nullptr, false);
    if (!image.isNull())
        metadata.AttachTo(&image);
    return image;
}

namespace {

PrintPicture PrintRead(PrintPictureRead read, const QSize& size = QSize())
{
    PrintPicture picture;
    picture.read = read;
    picture.size = size;
    switch (read) {
    case PrintPictureRead::Read:
        break;
    case PrintPictureRead::CannotBeRead:
        picture.strReason = QStringLiteral("cannot be read");
        break;
    case PrintPictureRead::Damaged:
        picture.strReason = QStringLiteral("damaged");
        break;
    case PrintPictureRead::TooLarge:
        picture.strReason = QStringLiteral("too large");
        break;
    case PrintPictureRead::NotPicture:
        picture.strReason = QStringLiteral("not a picture the station reads");
        break;
    }
    return picture;
}

// The size of a picture of `full` whose long side is scaled down to
// llLongSide (the size itself where it is not longer).
QSize LongSideAtMost(const QSize& full, qint64 llLongSide)
{
    if (llLongSide <= 0)
        return full;
    return SizeScaledToLimit(full, llLongSide);
}

PrintPicture ReadJpegForPrint(PictureFile* pFile, qint64 llLongSide)
{
    // Its scans judged from its markers first, by the check's rule: a file
    // of more scans than any encoder writes is damaged before one is
    // decoded (once its size is judged, as the check judges it).
    const JpegMarkers markers = WalkJpegMarkers(pFile);
    if (markers.boUnreadable || !pFile->Rewind())
        return PrintRead(PrintPictureRead::CannotBeRead);
    JpegFileSource source(pFile);
    if (!source.Prime())
        return PrintRead(PrintPictureRead::CannotBeRead);
    if (source.pub.bytes_in_buffer < 2 || source.buffer[0] != 0xff || source.buffer[1] != 0xd8)
        return PrintRead(PrintPictureRead::NotPicture);
    PrintPicture picture;
    {
        JpegRows rows;
        DecodeAsked asked;
        asked.boEveryLayout = true;
        asked.llLongSide = llLongSide;
        asked.llHeldLongSide = llLongSide;
        asked.boPrint = true;
        asked.boScansFault = !JpegScansFault(markers).isEmpty();
        // What is decoded is held in the one bound while the decoder lives:
        // its buffers and the picture handed back, from its header (the
        // scaler's rows come from the decoder's row buffers).
        const bool boStarted = rows.Start(&source, asked);
        const QSize full = rows.FullSize();
        if (!boStarted) {
            if (source.boUnreadable)
                return PrintRead(PrintPictureRead::CannotBeRead, full);
            if (rows.TooLarge())
                return PrintRead(PrintPictureRead::TooLarge, full);
            if (rows.ScansFault())
                return PrintRead(PrintPictureRead::Damaged, full);
            return PrintRead(full.isValid() && !full.isEmpty() ? PrintPictureRead::Damaged
                                                               : PrintPictureRead::NotPicture,
                             full);
        }
        const QSize decoded = rows.Size();
        const QSize target = LongSideAtMost(decoded, llLongSide);
        if (target.width() <= 0 || target.height() <= 0)
            return PrintRead(PrintPictureRead::NotPicture, full);
        QImage image;
        if (target == decoded) {
            image = QImage(decoded, QImage::Format_RGB32);
            if (image.isNull() || !rows.ReadInto(&image))
                image = QImage();
        } else if (SmoothScaledRowsTakes(decoded.width(), decoded.height(), target.width(), target.height())) {
            image = SmoothScaledRows(rows, decoded.width(), decoded.height(), target.width(), target.height());
        } else {
            // Sides the streaming scaler declines (a side that stays as
            // decoded, a side beyond its reach): the decoded picture whole
            // (held with the decoder, see StartDecoder), then scaled.
            QImage whole(decoded, QImage::Format_RGB32);
            if (!whole.isNull() && rows.ReadInto(&whole))
                image = SmoothScaled(whole, target.width(), target.height());
        }
        const bool boEnded = !image.isNull() && rows.ReadToEnd();
        if (source.boUnreadable)
            return PrintRead(PrintPictureRead::CannotBeRead, full);
        if (!boEnded || rows.Damaged())
            return PrintRead(PrintPictureRead::Damaged, full);
        SetResolution(rows, &image);
        picture = PrintRead(PrintPictureRead::Read, full);
        picture.image = image;
    }
    return picture;
}

// The size a picture file tells in its header, the file left at its start.
QSize HeaderSize(PictureFile* pFile)
{
    // A BMP's own header (Qt's reader tells no size for rows stored top first).
    std::array<char, 54> head{};
    if (!pFile->Rewind())
        return QSize();
    const qint64 llHead = pFile->Read(head.data(), qint64(head.size()));
    if (!pFile->Rewind() || llHead <= 0)
        return QSize();
    if (llHead >= 2 && head[0] == 'B' && head[1] == 'M')
        return BmpHeaderSize(reinterpret_cast<const uchar*>(head.data()), llHead);
    PictureFileDevice device(pFile);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    pFile->Rewind();
    return size;
}

// A picture of another kind: judged by the picture check's own judges (the
// same code), which keep its picture at the print's size.
PrintPicture ReadOtherForPrint(PictureFile* pFile, qint64 llLongSide)
{
    const QSize full = HeaderSize(pFile);
    QImage image;
    const PictureJudgement judged = ReadJudgedPicture(*pFile, llLongSide, &image);
    switch (judged.verdict) {
    case PictureVerdict::Whole:
        break;
    case PictureVerdict::Unreadable:
        return PrintRead(PrintPictureRead::CannotBeRead, full);
    case PictureVerdict::TooLarge:
        return PrintRead(PrintPictureRead::TooLarge, full);
    case PictureVerdict::NotWhole:
        return PrintRead(judged.strReason == QLatin1String("not a picture the station reads")
                             ? PrintPictureRead::NotPicture
                             : PrintPictureRead::Damaged,
                         full);
    }
    PrintPicture picture = PrintRead(PrintPictureRead::Read, full);
    picture.image = image;
    return picture;
}

} // namespace

QSize PictureFileSize(const QString& strPath)
{
    PictureFile file;
    if (!file.Open(strPath))
        return QSize();
    return HeaderSize(&file);
}

PrintPicture ReadPrintPicture(const QString& strPath, qint64 llLongSide)
{
    if (!ByteOrderFits())
        return PrintRead(PrintPictureRead::NotPicture);
    PictureFile file;
    if (!file.Open(strPath))
        return PrintRead(PrintPictureRead::CannotBeRead);
    if (FileReadHook())
        FileReadHook()(strPath);
    char head[2] = {};
    if (file.Read(head, 2) != 2 || !file.Rewind())
        return PrintRead(file.Failed() ? PrintPictureRead::CannotBeRead : PrintPictureRead::NotPicture);
    if (uchar(head[0]) == 0xff && uchar(head[1]) == 0xd8)
        return ReadJpegForPrint(&file, llLongSide);
    return ReadOtherForPrint(&file, llLongSide);
}

} // namespace kvimaging
