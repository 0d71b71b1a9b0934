#ifndef KV_JPEG_MARKERS_H
#define KV_JPEG_MARKERS_H

// The markers of a JPEG file walked before a decoder is started on it, the
// one rule of the picture check and the print's reader for scans that no
// camera or program writes (kMostJpegScans, kMostJpegBlockPasses): a file
// of thousands of empty scans would keep the decoder busy for minutes, so
// it is called damaged from its markers, before a scan is decoded.

#include <QString>

namespace kvimaging {

class PictureFile;

// What the markers of a JPEG tell, read from its start to its end marker
// (the picture data skipped): whether it reaches its end marker, and
// whether it has more scans than an encoder writes.
struct JpegMarkers
{
    bool boUnreadable = false;
    bool boEnds = false;            // its end marker is reached
    bool boTooManyScans = false;    // more than kMostJpegScans
    bool boTooMuchScanning = false; // more than kMostJpegBlockPasses
};

// The file's markers from its first byte (the walk stops at the end marker,
// or at the first scan past the bounds).
JpegMarkers WalkJpegMarkers(PictureFile* pFile);

// Why a JPEG of these markers is damaged for its scans ("damaged: more than
// 64 scans, ..."); empty where its scans are within the bounds.
QString JpegScansFault(const JpegMarkers& markers);

} // namespace kvimaging

#endif
