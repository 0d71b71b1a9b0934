#ifndef KV_RGB888_CANVAS_H
#define KV_RGB888_CANVAS_H

// A page that is painted as 32-bit opaque pixels and handed on as an RGB888
// picture in the same memory. Qt paints onto its 32-bit formats on fast
// paths (a white fill is a memset, a picture drawn at a whole-pixel offset a
// row copy), onto RGB888 through per-pixel fetches and stores; the same
// drawing gives the same colours on both, since each channel is an 8-bit
// value either way.

#include <QImage>

namespace kvimaging {

class Rgb888Canvas
{
public:
    Rgb888Canvas(int w, int h);
    ~Rgb888Canvas();
    Rgb888Canvas(const Rgb888Canvas&) = delete;
    Rgb888Canvas& operator=(const Rgb888Canvas&) = delete;

    // The surface to paint on (Format_RGB32), null when the page could not
    // be allocated. Every painter on it ends before Take().
    QImage* Surface() { return m_surface.isNull() ? nullptr : &m_surface; }
    // The painted page as Format_RGB888, owning the memory; the surface is
    // gone afterwards.
    QImage Take();

private:
    uchar* m_pBuffer = nullptr;
    QImage m_surface;
};

// The RGB888 bytes of an opaque 32-bit row (blue, green, red, alpha in
// memory) of iPixels pixels; dst may be src itself or lie before it.
void Rgb32RowToRgb888(const uchar* src, uchar* dst, int iPixels);

} // namespace kvimaging

#endif
