#ifndef KV_BIP_IMAGE_H
#define KV_BIP_IMAGE_H

// What the filters see of a source and a destination QImage: the first
// pixel byte, the row length and the pixel size. The source and the
// destination may be the same buffer.

#include <cstdint>

struct KvBipImage
{
    const uint8_t* pSrc = nullptr; // first source pixel byte
    uint8_t* pDst = nullptr;       // first destination pixel byte
    int iWidth = 0;
    int iHeight = 0;
    int iSrcBpl = 0; // bytes per source row
    int iDstBpl = 0; // bytes per destination row
    int iStep = 4;   // bytes per pixel: 4 or 3

    const uint8_t* SrcRow(int y) const { return pSrc + static_cast<intptr_t>(y) * iSrcBpl; }
    uint8_t* DstRow(int y) const { return pDst + static_cast<intptr_t>(y) * iDstBpl; }
    bool InPlace() const { return pSrc == pDst; }
    // Copies every byte of every source row into the destination.
    void CopyAll() const;
};

#endif
