#ifndef KV_FACE_SMOOTH_ENGINE_H
#define KV_FACE_SMOOTH_ENGINE_H

#include "CKVFaceSmooth5.h"

#include <atomic>

class QImage;

namespace facesmooth {

// Skin likelihood of one colour, 0 (not skin) to 256 (clearly skin), from its
// chroma in YCbCr.
int SkinWeight(int r, int g, int b);

// Smooths pSrc into pDst (same size, 32-bit). 1 done, -1 stopped, -2 bad
// images. Pixels outside the rectangle of mode 1 are copied unchanged.
int Smooth(const QImage* pSrc, QImage* pDst, const tagKV_FaceSmooth_PARAM& param, const std::atomic<int>& stop);

// Reverses the byte order of the block's multi-byte fields.
void SwapBlock(tagKV_FaceSmooth_PARAM* pBlock);

} // namespace facesmooth

#endif
