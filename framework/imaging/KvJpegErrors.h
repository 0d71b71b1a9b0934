#ifndef KV_JPEG_ERRORS_H
#define KV_JPEG_ERRORS_H

// How this system's own readers of the system's JPEG library take its
// errors: an error jumps back to the reader (every call into the library
// is made from a frame that holds the jump's target and no object with a
// destructor), and no message is printed; the library still counts its
// warnings (jpeg_error_mgr::num_warnings) for the reader to look at.

#include <csetjmp>
#include <cstdio>

#include <QtGlobal>

#include <jpeglib.h>

namespace kvimaging {

struct JpegErrors
{
    jpeg_error_mgr mgr; // first: the library's pointer to it is ours
    std::jmp_buf jump;
};

inline void JpegErrorJump(j_common_ptr pInfo)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(pInfo->err)->jump, 1);
}

inline void JpegNoMessage(j_common_ptr) {}

// Hooks a decoder's or encoder's errors to `errors`.
inline jpeg_error_mgr* UseJpegErrors(JpegErrors* pErrors)
{
    jpeg_error_mgr* p = jpeg_std_error(&pErrors->mgr);
    p->error_exit = JpegErrorJump;
    p->output_message = JpegNoMessage;
    return p;
}

// The memory a started decoder takes beside its output, from its header
// (jpeg_read_header done, the output's scale set): the coefficients of a
// picture of more than one scan, held whole at the picture's full size
// whatever the output's scale, and its rows of blocks and tables.
quint64 JpegDecoderBytes(j_decompress_ptr pInfo);
// The part of that from the picture's components alone (its coefficients
// and rows of blocks, with the decoder's tables), before any output rows.
quint64 JpegComponentBytes(j_decompress_ptr pInfo);

// What a read of the picture holds, the one count of the picture check and
// the print's reader: the decoder's memory from its components (above)
// with its rows of output at a width of ullOutputWidth pixels, and
// ullPictureBytes of pictures made of the output.
quint64 JpegReadNeed(j_decompress_ptr pInfo, quint64 ullOutputWidth, quint64 ullPictureBytes);

// What the print's reader holds at most in pictures for a picture of
// uiWidth x uiHeight: the picture it hands on, at most a quarter of
// kPictureCheckBytes (a print unit asks for no more), and where the
// streaming scaler declines the sides, the decoded picture beside it (up to
// half as large again along each side): three such pictures, never more
// than the picture at its full size, four bytes a pixel, three times.
quint64 JpegPrintPicturesBytes(quint32 uiWidth, quint32 uiHeight);

// Whether a decoder may start within the station's one memory bound for
// pictures (kPictureCheckBytes, or ullBound where it is not 0) with
// llOutputBytes of output besides; when it may, libjpeg's own limit
// (max_memory_to_use) is set to what it needs, so that no larger buffer is
// taken whatever the file claims. To be called after jpeg_read_header and
// before jpeg_start_decompress, from a frame that holds the decoder's jump
// target.
bool LimitJpegDecoder(j_decompress_ptr pInfo, quint64 ullOutputBytes, quint64 ullBound = 0);

// Whether a warning of the decoder (its msg_code) tells damaged picture
// data: data that end early, a marker or undecodable data where picture
// data should be, data skipped or resynced over. The picture check and the
// print's reader judge by it alike.
bool JpegWarningIsDamage(int iCode);

} // namespace kvimaging

#endif
