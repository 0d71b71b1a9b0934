#include "KvPictureWhole.h"

#include "KvJpegErrors.h"

#include <jerror.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace kvimaging {

namespace {

bool TailHas(QFile& file, const QByteArray& marker, qint64 llTail)
{
    const qint64 size = file.size();
    if (size < marker.size() || !file.seek(qMax<qint64>(0, size - llTail)))
        return false;
    return file.readAll().contains(marker);
}

// The decoder's errors jump back; its warnings that say the picture data
// stopped before the picture was complete are noted.
struct CutShortErrors
{
    JpegErrors errors; // first: the library's pointer to it is ours
    bool boCutShort = false;
};

void NoteWarning(j_common_ptr pInfo, int iLevel)
{
    if (iLevel >= 0)
        return; // trace messages
    auto* pErrors = reinterpret_cast<CutShortErrors*>(pInfo->err);
    ++pErrors->errors.mgr.num_warnings;
    // JWRN_JPEG_EOF: the file ended before the picture did; the library
    // then reads an end marker in its place. JWRN_HIT_MARKER: "premature
    // end of data segment", a marker (such as that end marker) where the
    // scan's data should go on.
    const int iCode = pErrors->errors.mgr.msg_code;
    if (iCode == JWRN_JPEG_EOF || iCode == JWRN_HIT_MARKER)
        pErrors->boCutShort = true;
}

// Decodes every scan of the picture at its smallest size; false on an
// error or when the data were cut short. Called from a frame without
// objects that have destructors between it and the jump's target.
bool DecodesToTheEnd(const uchar* pData, size_t size, jpeg_decompress_struct* pInfo, CutShortErrors* pErrors,
                     std::vector<JSAMPLE>* pRow)
{
    if (setjmp(pErrors->errors.jump))
        return false;
    jpeg_create_decompress(pInfo);
    jpeg_mem_src(pInfo, const_cast<uchar*>(pData), static_cast<unsigned long>(size));
    if (jpeg_read_header(pInfo, TRUE) != JPEG_HEADER_OK)
        return false;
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
    while (pInfo->output_scanline < pInfo->output_height && !pErrors->boCutShort)
        if (jpeg_read_scanlines(pInfo, &row, 1) != 1)
            return false;
    if (pErrors->boCutShort)
        return false;
    jpeg_finish_decompress(pInfo);
    return !pErrors->boCutShort;
}

bool JpegIsWhole(QFile& file, PictureCheck check)
{
    const qint64 llSize = file.size();
    if (llSize < 4 || file.read(2) != QByteArray("\xff\xd8", 2))
        return false;
    // The end-of-image marker; some cameras pad after it.
    if (!TailHas(file, QByteArray("\xff\xd9", 2), 4096))
        return false;
    if (check == PictureCheck::Markers)
        return true;
    QByteArray bytes;
    const uchar* pData = file.map(0, llSize);
    if (!pData) {
        if (!file.seek(0))
            return false;
        bytes = file.readAll();
        if (bytes.size() != llSize)
            return false;
        pData = reinterpret_cast<const uchar*>(bytes.constData());
    }
    jpeg_decompress_struct info;
    std::memset(&info, 0, sizeof info);
    CutShortErrors errors;
    std::memset(&errors.errors, 0, sizeof errors.errors);
    info.err = UseJpegErrors(&errors.errors);
    info.err->emit_message = NoteWarning;
    std::vector<JSAMPLE> row;
    const bool boWhole = DecodesToTheEnd(pData, size_t(llSize), &info, &errors, &row);
    jpeg_destroy_decompress(&info);
    return boWhole;
}

// A BMP file holds its pixel rows whole: the file reaches the end of its
// pixel data as its header gives it (Qt's reader gives a picture of a cut
// file all the same).
bool BmpIsWhole(QFile& file)
{
    const QByteArray header = file.read(54);
    if (header.size() < 54 || !header.startsWith("BM"))
        return false;
    auto u32 = [&](int i) { return qFromLittleEndian<quint32>(header.constData() + i); };
    auto u16 = [&](int i) { return qFromLittleEndian<quint16>(header.constData() + i); };
    const qint64 llOffset = u32(10);
    const qint64 llWidth = qint32(u32(18));
    const qint64 llHeight = qint32(u32(22));
    const qint64 llBits = u16(28);
    const quint32 uiCompression = u32(30);
    const qint64 llImageSize = u32(34);
    qint64 llNeeded = 0;
    if (uiCompression == 0 || uiCompression == 3) // uncompressed rows, or bit fields
        llNeeded = llOffset + (llWidth * llBits + 31) / 32 * 4 * qAbs(llHeight);
    else
        llNeeded = llOffset + llImageSize;
    return llWidth > 0 && llBits > 0 && file.size() >= llNeeded;
}

} // namespace

bool PictureFileIsWhole(const QString& strPath, PictureCheck check)
{
    const QFileInfo fi(strPath);
    if (!fi.isFile() || fi.size() <= 0)
        return false;
    const QString strSuffix = fi.suffix().toLower();
    if (strSuffix == QLatin1String("kvs"))
        return true;
    if (strSuffix == QLatin1String("jpg") || strSuffix == QLatin1String("jpeg")) {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) && JpegIsWhole(file, check);
    }
    if (strSuffix == QLatin1String("png")) {
        QFile file(strPath);
        return file.open(QIODevice::ReadOnly) && TailHas(file, QByteArrayLiteral("IEND"), 64);
    }
    if (strSuffix == QLatin1String("bmp")) {
        QFile file(strPath);
        if (!file.open(QIODevice::ReadOnly) || !BmpIsWhole(file))
            return false;
    }
    // Other kinds are read whole: their readers refuse a file cut short.
    QImageReader reader(strPath);
    reader.setAllocationLimit(1024); // MiB: a large scan is no damage
    return reader.canRead() && reader.size().isValid() && !reader.read().isNull();
}

} // namespace kvimaging
