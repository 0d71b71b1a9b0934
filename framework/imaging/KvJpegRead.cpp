#include "KvJpegRead.h"

#include "KvJpegErrors.h"
#include "KvJpegFileSource.h"
#include "KvSmoothScale.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QtEndian>

#include <jerror.h>

#include <cstring>
#include <limits>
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

class JpegRows : public RowSource
{
public:
    JpegRows()
    {
        std::memset(&m_info, 0, sizeof m_info);
        std::memset(&m_error, 0, sizeof m_error);
        m_info.err = UseJpegErrors(&m_error);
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
    bool Start(const uchar* pData, size_t size)
    {
        if (!StartDecoder(pData, size, nullptr))
            return false;
        return PrepareRows();
    }
    // The same on a file's bytes as its source reads them.
    bool Start(JpegFileSource* pSource)
    {
        if (!StartDecoder(nullptr, 0, pSource))
            return false;
        return PrepareRows();
    }

private:
    bool PrepareRows()
    {
        m_rowBytes = size_t(m_info.output_width) * 4;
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

    const uchar* NextRow() override
    {
        if (m_iUsed == m_iHeld) {
            m_iUsed = 0;
            m_iHeld = ReadRows(m_rows.data(), int(m_rows.size()));
            if (m_iHeld <= 0) {
                m_iHeld = 0;
                return nullptr;
            }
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
            y += got;
        }
        return true;
    }

    // The end of the picture read; false on an error or when the decoder
    // warned about anything on the way.
    bool Finish()
    {
        // Rows the scaler had no use for are still the decoder's to give.
        while (m_info.output_scanline < m_info.output_height)
            if (ReadRows(m_rows.data(), int(m_rows.size())) <= 0)
                return false;
        if (!FinishDecoder())
            return false;
        return m_error.mgr.num_warnings == 0;
    }

private:
    bool StartDecoder(const uchar* pData, size_t size, JpegFileSource* pSource)
    {
        if (setjmp(m_error.jump))
            return false;
        jpeg_create_decompress(&m_info);
        m_boCreated = true;
        if (pSource)
            m_info.src = &pSource->pub;
        else
            jpeg_mem_src(&m_info, const_cast<uchar*>(pData), static_cast<unsigned long>(size));
        jpeg_save_markers(&m_info, JPEG_COM, 0xffff);
        jpeg_save_markers(&m_info, JPEG_APP0 + 2, 0xffff);
        if (jpeg_read_header(&m_info, TRUE) != JPEG_HEADER_OK)
            return false;
        if (m_info.num_components != 3 || (m_info.jpeg_color_space != JCS_YCbCr && m_info.jpeg_color_space != JCS_RGB))
            return false;
        // A comment becomes the picture's text, a colour profile its colour
        // space, with QImageReader: those pictures are left to it.
        if (HasSavedMarker(m_info, JPEG_COM, nullptr, 0) ||
            HasSavedMarker(m_info, JPEG_APP0 + 2, "ICC_PROFILE", 12))
            return false;
        m_info.out_color_space = JCS_EXT_BGRA;
        if (!jpeg_start_decompress(&m_info))
            return false;
        return m_info.output_components == 4 && m_info.output_width > 0 && m_info.output_height > 0;
    }

    int ReadRows(JSAMPROW* pRows, int n)
    {
        if (setjmp(m_error.jump))
            return -1;
        if (m_info.output_scanline >= m_info.output_height)
            return 0;
        return int(jpeg_read_scanlines(&m_info, pRows, JDIMENSION(n)));
    }

    bool FinishDecoder()
    {
        if (setjmp(m_error.jump))
            return false;
        return jpeg_finish_decompress(&m_info) == TRUE;
    }

    jpeg_decompress_struct m_info;
    JpegErrors m_error;
    bool m_boCreated = false;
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

} // namespace

namespace {

// The picture a started decoder reads, scaled to its limit; `device` holds
// the same bytes for QImageReader's say on turning.
QImage DecodeScaledToLimit(JpegRows& rows, QIODevice* pDevice, qint64 iLimit, QSize* pFullSize)
{
    const QSize full = rows.Size();
    {
        // What the reader would turn, and what it would refuse or nearly
        // refuse to hold, it reads itself.
        QImageReader reader(pDevice);
        if (reader.autoTransform() && reader.transformation() != QImageIOHandler::TransformationNone)
            return QImage();
        const qint64 iAllowed = qint64(QImageReader::allocationLimit()) << 20;
        if (iAllowed > 0 && qint64(full.width()) * full.height() * 4 * 2 > iAllowed)
            return QImage();
    }
    const QSize target = SizeScaledToLimit(full, iLimit);
    if (target.width() <= 0 || target.height() <= 0)
        return QImage();
    QImage image;
    if (target == full) {
        image = QImage(full, QImage::Format_RGB32);
        if (image.isNull() || !rows.ReadInto(&image))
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
        if (rows.Start(&source)) {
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

QImage ReadJpegData(const QByteArray& bytes)
{
    if (!ByteOrderFits())
        return QImage();
    const auto* pData = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 4 || pData[0] != 0xff || pData[1] != 0xd8)
        return QImage();
    JpegRows rows;
    if (!rows.Start(pData, size_t(bytes.size())))
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    return DecodeScaledToLimit(rows, &buffer, std::numeric_limits<qint64>::max(), nullptr);
}

} // namespace kvimaging
