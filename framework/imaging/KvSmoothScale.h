#ifndef KV_SMOOTH_SCALE_H
#define KV_SMOOTH_SCALE_H

// Smooth (area-averaging) scaling of pictures on the calling thread, with
// the pixels of QImage's own smooth scaling: the same 14-bit weights a
// source pixel gives each output pixel along each axis, the same rounding.
// The sum of a source row over an output column is worked out once and
// shared by every output row that row feeds (one horizontal pass into a few
// integer rows, then a vertical pass), where QImage sums every box again,
// on its pooled threads. A format or a direction this code does not cover
// (both axes enlarged, paletted or 16-bit formats) is left to QImage.

#include <QImage>

namespace kvimaging {

enum class ScaleKernel
{
    Best,     // the processor's vector unit where it has one (AVX2)
    Portable, // plain code on every processor
};

// QImage::scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).
QImage SmoothScaled(const QImage& image, int w, int h, ScaleKernel kernel = ScaleKernel::Best);
// QImage::scaledToWidth(w, Qt::SmoothTransformation).
QImage SmoothScaledToWidth(const QImage& image, int w, ScaleKernel kernel = ScaleKernel::Best);
// QImage::scaledToHeight(h, Qt::SmoothTransformation).
QImage SmoothScaledToHeight(const QImage& image, int h, ScaleKernel kernel = ScaleKernel::Best);

// True when this processor runs the vector kernels of ScaleKernel::Best.
bool HasVectorKernel();

} // namespace kvimaging

#endif
