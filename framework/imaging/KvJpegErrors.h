#ifndef KV_JPEG_ERRORS_H
#define KV_JPEG_ERRORS_H

// How this system's own readers of the system's JPEG library take its
// errors: an error jumps back to the reader (every call into the library
// is made from a frame that holds the jump's target and no object with a
// destructor), and no message is printed; the library still counts its
// warnings (jpeg_error_mgr::num_warnings) for the reader to look at.

#include <csetjmp>
#include <cstdio>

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

} // namespace kvimaging

#endif
