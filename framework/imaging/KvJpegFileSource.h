#ifndef KV_JPEG_FILE_SOURCE_H
#define KV_JPEG_FILE_SOURCE_H

// The JPEG decoder's input read from a picture file with read(), a piece at
// a time as the decoder asks for it (never mapped, and nothing after the
// end marker is asked for). A read that fails, or a file that ends before
// the size it had when it was opened, ends the decode with the decoder's
// read error and is told by Unreadable(); a file that ends before its
// picture gets the decoder's own answer to bytes that end early (a
// warning and an end marker).

#include "KvJpegErrors.h"
#include "KvPictureBudget.h"

#include <vector>

namespace kvimaging {

struct JpegFileSource
{
    jpeg_source_mgr pub; // first: the decoder's pointer to it is ours
    PictureFile* pFile;
    bool boUnreadable = false;
    std::vector<JOCTET> buffer;

    explicit JpegFileSource(PictureFile* pPictureFile);
    JpegFileSource(const JpegFileSource&) = delete;
    JpegFileSource& operator=(const JpegFileSource&) = delete;
    // Reads the first piece before the decoder starts (its first bytes can
    // then be looked at); false when it cannot be read.
    bool Prime();
};

} // namespace kvimaging

#endif
