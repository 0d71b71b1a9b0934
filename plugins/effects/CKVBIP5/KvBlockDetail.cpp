#include "KvBlockDetail.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct ThirdTable
{
    float v[256];
    ThirdTable()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = static_cast<float>(i) / 3.0f;
    }
};

const ThirdTable& Third()
{
    static const ThirdTable s_table;
    return s_table;
}

} // namespace

void KvBipImage::CopyAll() const
{
    if (InPlace())
        return;
    const int iBytes = std::min(iSrcBpl, iDstBpl);
    for (int y = 0; y < iHeight; ++y)
        std::memcpy(DstRow(y), SrcRow(y), static_cast<size_t>(iBytes));
}

int CBlockDetail::Luminance(const uint8_t* p)
{
    const float* t = Third().v;
    // The three thirds are added exactly (double holds their sum without
    // rounding), then truncated.
    return static_cast<int>(static_cast<double>(t[p[2]]) + static_cast<double>(t[p[1]]) +
                            static_cast<double>(t[p[0]]));
}

int CBlockDetail::Build(const KvBipImage& img, int qH, int qW, float fC, const std::atomic<bool>& boStop)
{
    const int W = img.iWidth;
    const int H = img.iHeight;
    if (qH < 1 || qW < 1 || W < 1 || H < 1)
        return 0;
    m_iWidth = W;
    m_iHeight = H;
    m_qH = qH;
    m_qW = qW;
    m_nBy = H / qH;
    m_nBx = W / qW;
    if (m_nBy < 1 || m_nBx < 1)
        return 0;
    const int bh = H / m_nBy;
    const int bw = W / m_nBx;
    if (bh == 1 || bw == 1)
        return 0;

    try {
        m_vPlane.assign(static_cast<size_t>(W) * H, 0);
        m_vGain.assign(static_cast<size_t>(m_nBy) * m_nBx, 0.0f);
        m_vColBlock.resize(static_cast<size_t>(W));
    } catch (const std::bad_alloc&) {
        return -3;
    }
    for (int j = 0; j < W; ++j)
        m_vColBlock[j] = std::min((j + 1) / qW, m_nBx - 1);

    const int step = img.iStep;
    const float fN = static_cast<float>(bh * bw);
    uint32_t hist[256];
    for (int by = 0; by < m_nBy; ++by) {
        for (int bx = 0; bx < m_nBx; ++bx) {
            if (boStop.load(std::memory_order_relaxed))
                return -1;
            std::memset(hist, 0, sizeof(hist));
            for (int y = by * bh; y < by * bh + bh; ++y) {
                const uint8_t* s = img.SrcRow(y) + static_cast<intptr_t>(bx) * bw * step;
                uint8_t* l = m_vPlane.data() + static_cast<size_t>(y) * W + static_cast<size_t>(bx) * bw;
                for (int x = 0; x < bw; ++x, s += step) {
                    const int v = Luminance(s);
                    l[x] = static_cast<uint8_t>(v);
                    ++hist[v];
                }
            }
            float p[256];
            double mu = 0.0;
            for (int i = 0; i < 256; ++i) {
                p[i] = static_cast<float>(hist[i]) / fN;
                mu += i * static_cast<double>(p[i]);
            }
            double var = 0.0;
            for (int i = 0; i < 256; ++i) {
                const double d = i - mu;
                var += d * d * static_cast<double>(p[i]);
            }
            const float sigma = static_cast<float>(std::sqrt(var));
            m_vGain[static_cast<size_t>(by) * m_nBx + bx] =
                static_cast<float>(static_cast<double>(fC) * (static_cast<double>(sigma) + 1.0) / (mu + 1.0));
        }
    }

    // The pixels outside every block: the right-hand columns of every row,
    // then the bottom rows left of them.
    const int xEnd = m_nBx * bw;
    const int yEnd = m_nBy * bh;
    for (int y = 0; y < H; ++y) {
        const uint8_t* s = img.SrcRow(y) + static_cast<intptr_t>(xEnd) * step;
        uint8_t* l = m_vPlane.data() + static_cast<size_t>(y) * W;
        for (int x = xEnd; x < W; ++x, s += step)
            l[x] = static_cast<uint8_t>(Luminance(s));
    }
    for (int y = yEnd; y < H; ++y) {
        const uint8_t* s = img.SrcRow(y);
        uint8_t* l = m_vPlane.data() + static_cast<size_t>(y) * W;
        for (int x = 0; x < xEnd; ++x, s += step)
            l[x] = static_cast<uint8_t>(Luminance(s));
    }
    return 1;
}

void CBlockDetail::SetRow(int y)
{
    const uint8_t* plane = m_vPlane.data();
    const size_t W = static_cast<size_t>(m_iWidth);
    m_pCur = plane + static_cast<size_t>(y) * W;
    m_pUp = plane + static_cast<size_t>(y > 0 ? y - 1 : 0) * W;
    m_pDown = plane + static_cast<size_t>(y + 1 < m_iHeight ? y + 1 : m_iHeight - 1) * W;
    const int by = std::min(y / m_qH, m_nBy - 1);
    m_pGainRow = m_vGain.data() + static_cast<size_t>(by) * m_nBx;
}
