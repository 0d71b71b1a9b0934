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
#include <QPoint>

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

// The size a picture of `size` is scaled to under a limit of its long side:
// a landscape picture wider than the limit to the limit's width, any other
// picture higher than the limit to the limit's height, each by one factor
// as scaledToWidth / scaledToHeight take it; the size itself when it fits.
QSize SizeScaledToLimit(const QSize& size, qint64 iLimit);
// The picture smoothly scaled to SizeScaledToLimit (the picture itself when
// it fits).
QImage SmoothScaledToLimit(const QImage& image, qint64 iLimit, ScaleKernel kernel = ScaleKernel::Best);

// The rows of an opaque RGB32 picture handed over once each, top to bottom.
class RowSource
{
public:
    virtual ~RowSource() = default;
    // The next row (valid until the next call); nullptr when there is none.
    virtual const uchar* NextRow() = 0;
};

// The picture of sw x sh that `source` gives, smoothly scaled to dw x dh
// with both sides reduced: SmoothScaled's pixels (RGB32) without the whole
// picture in memory, only a few rows of its sums. A null image when a side
// is not reduced, the sizes are out of this code's reach or the source
// gives out early. The picture's metadata is the caller's to set.
QImage SmoothScaledRows(RowSource& source, int sw, int sh, int dw, int dh, ScaleKernel kernel = ScaleKernel::Best);
// Whether SmoothScaledRows scales a picture of sw x sh to dw x dh (both
// sides reduced, within this code's reach); where it does not, the caller
// scales the picture otherwise (SmoothScaled of the picture whole).
bool SmoothScaledRowsTakes(int sw, int sh, int dw, int dh);

// SmoothScaled(image, dw, dh) of an RGB32 picture painted onto the RGB32
// picture *pTarget with its top left corner at `at`, as a painter copies an
// opaque picture at a whole-pixel position (rows and columns outside the
// target left out): the same pixels without the scaled picture in memory,
// and only the rows that show worked out. False, with nothing painted, where
// this code does not cover it (other formats, not both sides reduced, sizes
// out of its reach); the caller scales and paints the usual way then.
bool SmoothScaledOnto(const QImage& image, int dw, int dh, QImage* pTarget, const QPoint& at,
                      ScaleKernel kernel = ScaleKernel::Best);

// True when this processor runs the vector kernels of ScaleKernel::Best.
bool HasVectorKernel();

} // namespace kvimaging

#endif
