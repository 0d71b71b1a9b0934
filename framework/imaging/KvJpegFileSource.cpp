/*
 * Feeds libjpeg's decoder from a PictureFile through one reused buffer. The constructor installs
 * the callbacks, Prime loads the first piece, and FillInput replaces it whenever the decoder or
 * SkipInput runs out of bytes. Both refill through ReadPiece, which records a failed read in
 * boUnreadable; a read of no bytes counts as success there, and FillInput turns it into an end
 * marker.
 */
#include "KvJpegFileSource.h"

#include <jerror.h>

#include <cstring>

namespace kvimaging {
namespace {

constexpr size_t kPiece = size_t(64) << 10;

// The next piece into the buffer; false when the read failed.
bool ReadPiece(JpegFileSource* pSource)
{
    const qint64 n = pSource->pFile->Read(reinterpret_cast<char*>(pSource->buffer.data()), qint64(kPiece));
    if (n < 0) {
        pSource->boUnreadable = true;
        return false;
    }
    pSource->pub.next_input_byte = pSource->buffer.data();
    pSource->pub.bytes_in_buffer = size_t(n);
    return true;
}

// Must leave the buffer alone, since Prime may already have loaded the first piece.
void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr pInfo)
{
    auto* pSource = reinterpret_cast<JpegFileSource*>(pInfo->src);
    if (!ReadPiece(pSource))
        ERREXIT(pInfo, JERR_FILE_READ);
    if (pSource->pub.bytes_in_buffer == 0) {
        // The file ends before its picture does.
        WARNMS(pInfo, JWRN_JPEG_EOF);
        pSource->buffer[0] = JOCTET(0xff);
        pSource->buffer[1] = JOCTET(JPEG_EOI);
        pSource->pub.next_input_byte = pSource->buffer.data();
        pSource->pub.bytes_in_buffer = 2;
    }
    return TRUE;
}

void SkipInput(j_decompress_ptr pInfo, long lBytes)
{
    if (lBytes <= 0)
        return;
    jpeg_source_mgr* pSource = pInfo->src;
    size_t n = size_t(lBytes);
    // Skipping 100000 bytes with 40000 held drops those, takes a full refill of 65536 and steps
    // over 60000, leaving 5536.
    while (n > pSource->bytes_in_buffer) {
        n -= pSource->bytes_in_buffer;
        static_cast<void>(pSource->fill_input_buffer(pInfo));
    }
    pSource->next_input_byte += n;
    pSource->bytes_in_buffer -= n;
}

void TermSource(j_decompress_ptr) {}

} // namespace

JpegFileSource::JpegFileSource(PictureFile* pPictureFile) : pFile(pPictureFile), buffer(kPiece)
{
    std::memset(&pub, 0, sizeof pub);
    pub.init_source = InitSource;
    pub.fill_input_buffer = FillInput;
    pub.skip_input_data = SkipInput;
    pub.resync_to_restart = jpeg_resync_to_restart;
    pub.term_source = TermSource;
}

bool JpegFileSource::Prime() { return ReadPiece(this); }

} // namespace kvimaging
