#include "TextArt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int RoundHalfAway(double v)
{
    return int(std::round(v));
}

// Straight line from a at entry 0 to b at entry K - 1.
QVector<int> LineCurve(int a, int b, int K)
{
    QVector<int> v(qMax(K, 0));
    for (int i = 0; i < K; ++i)
        v[i] = K > 1 ? RoundHalfAway(a + double(b - a) * i / (K - 1)) : a;
    return v;
}

// Parabola with a at both ends and b at the centre.
QVector<int> ParabolaCurve(int a, int b, int K)
{
    QVector<int> v(qMax(K, 0));
    const double c = (K - 1) / 2.0;
    for (int i = 0; i < K; ++i) {
        if (c <= 0.0) {
            v[i] = a;
            continue;
        }
        const double t = (i - c) / c;
        v[i] = RoundHalfAway(b + double(a - b) * t * t);
    }
    return v;
}

QVector<int> Constant(int value, int K)
{
    return QVector<int>(qMax(K, 0), value);
}

// Two parabolas: one over the first half of the columns, one over the rest.
QVector<int> SplitCurve(int a1, int b1, int a2, int b2, int K)
{
    const int first = K / 2;
    QVector<int> v = ParabolaCurve(a1, b1, first);
    v += ParabolaCurve(a2, b2, K - first);
    return v;
}

int BytesPerPixel(const QImage& img)
{
    switch (img.depth()) {
    case 8:
        return 1;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

// Interpolates every byte of the pixel at u between the samples at floor(u)
// and the next one (weights 1 - f and f); indices never pass the last
// sample. Positions and weights are worked out once per pixel.
// Consecutive samples lie iStep bytes apart (a pixel along a row, a row
// along a column).
// u is never negative (a column or row index times a positive ratio) and
// neither is any interpolated value plus 0.5, so the truncating conversions
// give the floors (and cost far less than floor's rounding).
inline void SamplePixel(const unsigned char* pLine, int iCount, int b, double u, unsigned char* pOut,
                        qsizetype iStep)
{
    int i0 = int(u);
    const double f = u - i0;
    i0 = std::clamp(i0, 0, iCount - 1);
    const int i1 = std::min(i0 + 1, iCount - 1);
    const unsigned char* p0 = pLine + qsizetype(i0) * iStep;
    const unsigned char* p1 = pLine + qsizetype(i1) * iStep;
    const double g = 1.0 - f;
    for (int c = 0; c < b; ++c) {
        const double v = 0.5 + g * p0[c] + f * p1[c];
        pOut[c] = static_cast<unsigned char>(std::min(int(v), 255));
    }
}

} // namespace

TextArt::TextArt()
    : m_lType(0), m_iWidth(0), m_iHeight(0), m_iOutWidth(0), m_iOutHeight(0), m_boError(false)
{
}

TextArt::~TextArt() = default;

bool TextArt::CreateShape(QImage* pImage, int* piWidth, int* piHeight, unsigned long lType)
{
    if (!pImage || !piWidth || !piHeight) {
        m_boError = true;
        return false;
    }
    const int w = pImage->width();
    const int h = pImage->height();
    m_iWidth = w;
    m_iHeight = h;
    m_lType = lType >= 23 ? 0 : lType;
    const int t = int(m_lType);

    // Row profile.
    QVector<int> left = Constant(0, h);
    QVector<int> right = Constant(w - 1, h);
    if (t == 15) {
        left = ParabolaCurve(0, w / 4, h);
        right = ParabolaCurve(w - 1, w - w / 4, h);
    } else if (t == 16) {
        left = ParabolaCurve(w / 4, 0, h);
        right = ParabolaCurve(w - w / 4, w - 1, h);
    }
    int m = 0;
    int maxRight = 0;
    if (h > 0) {
        m = *std::min_element(left.begin(), left.end());
        maxRight = *std::max_element(right.begin(), right.end());
    }
    const int W = qMax(1, maxRight - m + 1);
    m_rowLeft.resize(h);
    m_rowLength.resize(h);
    for (int y = 0; y < h; ++y) {
        m_rowLeft[y] = left[y] - m;
        m_rowLength[y] = qMax(0, right[y] - left[y] + 1);
    }

    // Column envelope.
    const int q = h / 4;
    const int half = h / 2;
    const int s = qMax(h / 4, 10);
    QVector<int> top;
    QVector<int> bottom;
    switch (t) {
    case 1: top = LineCurve(s, 0, W); bottom = LineCurve(h - s, h, W); break;
    case 2: top = LineCurve(0, s, W); bottom = LineCurve(h, h - s, W); break;
    case 3: top = Constant(0, W); bottom = LineCurve(half, h, W); break;
    case 4: top = LineCurve(half, 0, W); bottom = Constant(h - 1, W); break;
    case 5: top = Constant(0, W); bottom = LineCurve(h, half, W); break;
    case 6: top = LineCurve(0, half, W); bottom = Constant(h - 1, W); break;
    case 7: top = ParabolaCurve(0, q, W); bottom = ParabolaCurve(h - 1, h - q, W); break;
    case 8: top = ParabolaCurve(q, 0, W); bottom = ParabolaCurve(h - q, h - 1, W); break;
    case 9: top = Constant(0, W); bottom = ParabolaCurve(h - 1, h - q, W); break;
    case 10: top = Constant(0, W); bottom = ParabolaCurve(h - q, h - 1, W); break;
    case 11: top = ParabolaCurve(0, q, W); bottom = Constant(h - 1, W); break;
    case 12: top = ParabolaCurve(q, 0, W); bottom = Constant(h - 1, W); break;
    case 13: top = ParabolaCurve(q, 0, W); bottom = ParabolaCurve(h - 1, h - q, W); break;
    case 14: top = ParabolaCurve(0, q, W); bottom = ParabolaCurve(h - q, h - 1, W); break;
    case 15: top = ParabolaCurve(q, 0, W); bottom = ParabolaCurve(h - q, h - 1, W); break;
    case 16: top = ParabolaCurve(0, q, W); bottom = ParabolaCurve(h - 1, h - q, W); break;
    case 17:
        top = SplitCurve(q, 0, q, half, W);
        bottom = SplitCurve(h - q, h - half, h - q, h - 1, W);
        break;
    case 18:
        top = SplitCurve(q, half, q, 0, W);
        bottom = SplitCurve(h - q, h - 1, h - q, h - half, W);
        break;
    case 19: top = SplitCurve(q, 0, q, half, W); bottom = Constant(h - 1, W); break;
    case 20: top = SplitCurve(q, half, q, 0, W); bottom = Constant(h - 1, W); break;
    case 21: top = Constant(0, W); bottom = SplitCurve(h - q, h - half, h - q, h - 1, W); break;
    case 22: top = Constant(0, W); bottom = SplitCurve(h - q, h - 1, h - q, h - half, W); break;
    default: top = Constant(0, W); bottom = Constant(h - 1, W); break;
    }
    const int mTop = *std::min_element(top.begin(), top.end());
    const int maxBottom = *std::max_element(bottom.begin(), bottom.end());
    const int H = qMax(1, maxBottom - mTop + 1);
    m_colTop.resize(W);
    m_colHeight.resize(W);
    for (int x = 0; x < W; ++x) {
        m_colTop[x] = top[x] - mTop;
        // Columns whose bottom lies above their top (low images in the
        // slanted types) get no height.
        m_colHeight[x] = qMax(0, bottom[x] - top[x] + 1);
    }
    m_iOutWidth = W;
    m_iOutHeight = H;
    *piWidth = W;
    *piHeight = H;
    m_boError = false;
    return true;
}

bool TextArt::DrawShape(QImage* pSrc, QImage* pDst, QColor* pFill)
{
    if (!pSrc || !pDst || pSrc->isNull() || pDst->isNull())
        return false;
    const int b = BytesPerPixel(*pSrc);
    if (b == 0 || BytesPerPixel(*pDst) != b)
        return false;
    const int w = pSrc->width();
    const int h = pSrc->height();
    if (w != m_iWidth || h != m_iHeight || m_iOutWidth <= 0 || m_iOutHeight <= 0)
        return false;
    const int W = m_iOutWidth;
    const int H = m_iOutHeight;

    unsigned char fill[4] = {0, 0, 0, 0};
    if (pFill) {
        fill[0] = static_cast<unsigned char>(pFill->blue());
        fill[1] = static_cast<unsigned char>(pFill->green());
        fill[2] = static_cast<unsigned char>(pFill->red());
        fill[3] = static_cast<unsigned char>(pFill->alpha());
    }

    // 1. The work buffer, filled.
    const qsizetype stride = qsizetype(W) * b;
    QVector<unsigned char> buf(stride * H);
    for (qsizetype i = 0; i < qsizetype(W) * H; ++i)
        std::memcpy(buf.data() + i * b, fill, size_t(b));

    // 2. Row pass: each source row is stretched or squeezed to its length.
    for (int y = 0; y < h && y < H; ++y) {
        const unsigned char* pLine = pSrc->constScanLine(y);
        const int len = m_rowLength[y];
        if (len <= 0)
            continue;
        const double ratio = double(w) / len;
        unsigned char* pRow = buf.data() + qsizetype(y) * stride;
        for (int k = 0; k < len; ++k) {
            const int x = m_rowLeft[y] + k;
            if (x < 0 || x >= W)
                continue;
            SamplePixel(pLine, w, b, k * ratio, pRow + qsizetype(x) * b, b);
        }
    }

    // 3. Column pass: each column's first h rows are moved into its envelope.
    // The rows are read from a copy of them as the row pass left them, and
    // the pass runs row by row (each column on its own, as before, but along
    // the memory).
    const int colourBytes = b == 4 ? 3 : b;
    const int srcRows = qMin(h, H);
    if (srcRows > 0) {
        const QVector<unsigned char> source(buf.constBegin(), buf.constBegin() + qsizetype(srcRows) * stride);
        for (int y = 0; y < srcRows; ++y) {
            unsigned char* p = buf.data() + qsizetype(y) * stride;
            for (int x = 0; x < W; ++x)
                std::memcpy(p + qsizetype(x) * b, fill, size_t(colourBytes));
        }
        QVector<double> ratio(W, 0.0);
        for (int x = 0; x < W; ++x)
            if (m_colHeight[x] > 0)
                ratio[x] = double(h) / m_colHeight[x];
        for (int y = 0; y < H; ++y) {
            unsigned char* pRow = buf.data() + qsizetype(y) * stride;
            for (int x = 0; x < W; ++x) {
                const int k = y - m_colTop[x];
                if (k < 0 || k >= m_colHeight[x])
                    continue;
                SamplePixel(source.constData() + qsizetype(x) * b, srcRows, b, k * ratio[x],
                            pRow + qsizetype(x) * b, stride);
            }
        }
    }

    // 4. Into the destination, resampled to its size when it differs.
    const int wD = pDst->width();
    const int hD = pDst->height();
    // The source column of every destination column, the same in each row.
    QVector<int> sourceX(wD);
    for (int x = 0; x < wD; ++x) {
        const int sx = (wD == W && hD == H) ? x
                       : (wD > 1 ? int(std::floor(0.5 + double(x) * (W - 1) / (wD - 1))) : 0);
        sourceX[x] = qBound(0, sx, W - 1);
    }
    for (int y = 0; y < hD; ++y) {
        unsigned char* pOut = pDst->scanLine(y);
        const int sy = (wD == W && hD == H) ? y
                       : (hD > 1 ? int(std::floor(0.5 + double(y) * (H - 1) / (hD - 1))) : 0);
        const unsigned char* pIn = buf.constData() + qsizetype(qBound(0, sy, H - 1)) * stride;
        for (int x = 0; x < wD; ++x)
            std::memcpy(pOut + qsizetype(x) * b, pIn + qsizetype(sourceX[x]) * b, size_t(b));
    }

    // 5. Smoothing along the rows.
    QVector<unsigned char> line(qsizetype(wD) * b);
    for (int y = 0; y < hD && wD > 2; ++y) {
        unsigned char* pOut = pDst->scanLine(y);
        std::memcpy(line.data(), pOut, size_t(line.size()));
        const unsigned char* pLine = line.constData();
        for (int i = b; i < (wD - 1) * b; ++i)
            pOut[i] = static_cast<unsigned char>((pLine[i - b] + 2 * pLine[i] + pLine[i + b]) / 4);
    }
    return true;
}
