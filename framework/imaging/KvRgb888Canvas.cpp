#include "KvRgb888Canvas.h"

#include <cstdint>
#include <cstdlib>
#include <stdlib.h>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KV_CANVAS_X86 1
#endif

namespace kvimaging {
namespace {

int Rgb32Stride(int w)
{
    return w * 4;
}

int Rgb888Stride(int w)
{
    return (w * 3 + 3) & ~3;
}

#ifdef KV_CANVAS_X86
// Four pixels a step; each step reads its 16 bytes before it writes 16 at
// or before them, and the last four written bytes are the next step's.
__attribute__((target("ssse3"))) int RowSsse3(const uchar* src, uchar* dst, int iPixels)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    // A whole 16-byte store needs the two pixels after the step's four.
    for (; x + 6 <= iPixels; x += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(x) * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size_t(x) * 3), _mm_shuffle_epi8(v, order));
    }
    return x;
}

bool HasSsse3()
{
    static const bool boHas = __builtin_cpu_supports("ssse3") != 0;
    return boHas;
}
#endif

} // namespace

void Rgb32RowToRgb888(const uchar* src, uchar* dst, int iPixels)
{
    int x = 0;
#ifdef KV_CANVAS_X86
    if (HasSsse3())
        x = RowSsse3(src, dst, iPixels);
#endif
    for (; x < iPixels; ++x) {
        const uchar b = src[size_t(x) * 4];
        const uchar g = src[size_t(x) * 4 + 1];
        const uchar r = src[size_t(x) * 4 + 2];
        uchar* o = dst + size_t(x) * 3;
        o[0] = r;
        o[1] = g;
        o[2] = b;
    }
}

Rgb888Canvas::Rgb888Canvas(int w, int h)
{
    if (w <= 0 || h <= 0 || int64_t(w) * 4 > 0x7fffffff)
        return;
    const size_t bytes = size_t(Rgb32Stride(w)) * size_t(h);
    m_pBuffer = static_cast<uchar*>(std::malloc(bytes));
    if (!m_pBuffer)
        return;
    m_surface = QImage(m_pBuffer, w, h, Rgb32Stride(w), QImage::Format_RGB32);
}

Rgb888Canvas::~Rgb888Canvas()
{
    m_surface = QImage();
    std::free(m_pBuffer);
}

QImage Rgb888Canvas::Take()
{
    if (m_surface.isNull() || !m_pBuffer)
        return QImage();
    // The surface must be the buffer's only user: a copy that detached from
    // it holds the pixels elsewhere.
    if (m_surface.constBits() != m_pBuffer)
        return m_surface.convertToFormat(QImage::Format_RGB888);
    const int w = m_surface.width();
    const int h = m_surface.height();
    const int iDpmX = m_surface.dotsPerMeterX();
    const int iDpmY = m_surface.dotsPerMeterY();
    const QPoint offset = m_surface.offset();
    m_surface = QImage();
    // Row by row from the top: each row's bytes land at or before the
    // bytes of the rows not yet read.
    const int in = Rgb32Stride(w);
    const int out = Rgb888Stride(w);
    for (int y = 0; y < h; ++y)
        Rgb32RowToRgb888(m_pBuffer + size_t(y) * size_t(in), m_pBuffer + size_t(y) * size_t(out), w);
    uchar* pBuffer = m_pBuffer;
    m_pBuffer = nullptr;
    // The C library's free: a function of this code would be gone once the
    // plug-in that painted the page is unloaded, while the page lives on.
    QImage page(pBuffer, w, h, out, QImage::Format_RGB888, ::free, pBuffer);
    if (page.isNull()) {
        std::free(pBuffer);
        return QImage();
    }
    page.setDotsPerMeterX(iDpmX);
    page.setDotsPerMeterY(iDpmY);
    page.setOffset(offset);
    return page;
}

} // namespace kvimaging
