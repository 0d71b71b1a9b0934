#ifndef KV_CLRMA_TYPES_H
#define KV_CLRMA_TYPES_H

// Types and codes that the colour-mapping library shares with its host.

#include <cstddef>
#include <cstdint>

// The bitmap descriptor of CMBmpConvert. Only bmWidth, bmHeight and
// bmWidthBytes of the source and bmBits of both descriptors are read.
typedef struct tagKVBITMAP
{
    int32_t bmType;
    int32_t bmWidth;
    int32_t bmHeight;
    int32_t bmWidthBytes;
    uint16_t bmPlanes;
    uint16_t bmBitsPixel;
    void* bmBits;
} KVBITMAP;

// DataMode: source pixel format and destination layout of a conversion.
enum KvDataMode : uint8_t {
    dmPlanar = 1,       // planar destination; clear: interleaved
    dmLightHigh = 2,    // samples are light values (255 white); clear: ink, 255 - value
    dmSrcXRGB = 4,      // 4-byte source pixels: unused byte, red, green, blue
    dmSrcRGB = 8,       // 3-byte source pixels red, green, blue (table mapper only)
    dmCyanFirst = 16,   // table mapper: cyan, magenta, yellow order; clear: yellow first
    dmSrcBGRX = 32,     // 4-byte source pixels blue, green, red, unused (table mapper only)
};

// Failure codes of GetLastErrorCode.
enum KvClrMaError : int32_t {
    kvErrNone = 0,
    kvErrCurve = 1,         // the curves of a conversion could not be built
    kvErrTableOpen = 2,     // no colour-table file of the version or an older one opens
    kvErrNoFolder = 3,      // the table folder given was null or too long
    kvErrCurveArgs = 8,     // a curve generator was given a null curve
    kvErrData = 13,         // a null image buffer, a short table file or a failed check
    kvErrNoMemory = 14,     // no memory for the colour table
    kvErrOlderTable = 20000 // a table was loaded, but not the version asked for
};

namespace kvclrma {

// Width rounded up to a multiple of 4: the row length of one plane.
inline size_t PlaneStride(size_t width) { return (width + 3) / 4 * 4; }

// The 256-entry output curve of a conversion: the identity for light-high
// samples, else the ink complement.
inline void FillOutputCurve(uint8_t* pCurve, bool bLightHigh)
{
    for (int i = 0; i < 256; ++i)
        pCurve[i] = static_cast<uint8_t>(bLightHigh ? i : 255 - i);
}

// Rounds as the colour arithmetic does throughout: trunc(x + 0.5) toward
// zero, the low 8 bits kept.
inline uint8_t RoundByte(double x) { return static_cast<uint8_t>(static_cast<long long>(x + 0.5)); }

} // namespace kvclrma

#endif
