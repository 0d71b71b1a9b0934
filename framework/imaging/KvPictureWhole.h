#ifndef KV_PICTURE_WHOLE_H
#define KV_PICTURE_WHOLE_H

// Whether a picture file is whole, the one check every intake of pictures
// makes before it takes a picture in: the kiosk orders' pictures and the
// files an operator chooses in the station's dialogs.

#include <QString>

namespace kvimaging {

// Whether a picture file is whole: not empty, and for JPEG and PNG files
// their end marker is present; other picture types must be readable by an
// image reader. Scene files (".kvs") must not be empty.
bool PictureFileIsWhole(const QString& strPath);

} // namespace kvimaging

#endif
