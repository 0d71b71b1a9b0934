#ifndef KV_BLOCK_DETAIL_H
#define KV_BLOCK_DETAIL_H

// Machinery shared by the adaptive sharpening and the light enhancement: a
// luminance plane of the source, a grid of blocks each with a contrast gain
// from its luminance histogram, and a per-pixel edge detail made of second
// differences of the luminance weighted by the gain of the pixel's block.

#include "KvBipImage.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

class CBlockDetail
{
public:
    // Lays the grid over the image with the caller's row and column steps
    // (both at least 1) and gain constant, fills the luminance plane and the
    // block gains. 1 done; 0 the grid is degenerate (blocks 1 pixel high or
    // wide); -1 stopped (tested before each block); -3 no memory.
    int Build(const KvBipImage& img, int qH, int qW, float fC, const std::atomic<bool>& boStop);

    // Prepares the rows y - 1, y, y + 1 (clamped to the image) for Detail.
    void SetRow(int y);
    // The edge detail of column j of the row set by SetRow, truncated
    // towards zero, not clamped.
    int Detail(int j) const
    {
        const int l = m_pCur[j];
        const int l_left = m_pCur[j > 0 ? j - 1 : 0];
        const int l_right = m_pCur[j + 1 < m_iWidth ? j + 1 : m_iWidth - 1];
        const int gx = 2 * l - l_right - l_left;
        const int gy = 2 * l - m_pUp[j] - m_pDown[j];
        if (gx == 0 && gy == 0)
            return 0;
        float m = static_cast<float>(std::sqrt(static_cast<double>(gx * gx + gy * gy)));
        if (m == 0.0f)
            m = 1.0f;
        const double dm = m;
        const double E = std::fabs(gy / dm) * gy + std::fabs(gx / dm) * gx;
        return static_cast<int>(E * static_cast<double>(m_pGainRow[m_vColBlock[j]]));
    }

    // Detail(j) of every column of the row set by SetRow, into pOut (the
    // row's width).
    void DetailRow(int* pOut);

    int BlockRows() const { return m_nBy; }
    int BlockCols() const { return m_nBx; }
    float Gain(int by, int bx) const { return m_vGain[static_cast<size_t>(by) * m_nBx + bx]; }
    const uint8_t* Plane() const { return m_vPlane.data(); }

    // Luminance of one pixel from its bytes at offsets 2, 1, 0.
    static int Luminance(const uint8_t* p);

private:
    int m_iWidth = 0;
    int m_iHeight = 0;
    int m_qH = 1;
    int m_qW = 1;
    int m_nBy = 0;
    int m_nBx = 0;
    std::vector<uint8_t> m_vPlane;
    std::vector<float> m_vGain;
    std::vector<int> m_vColBlock; // block column of each pixel column
    std::vector<float> m_vShare;  // count / N of a block of N pixels, for small blocks
    std::vector<int64_t> m_vShareFix; // the same shares times 2^36
    bool m_boShareFix = false;        // every one of them a whole number
    std::vector<float> m_vRowGain; // the gain of each column of the current row
    const float* m_pRowGainOf = nullptr; // the block row m_vRowGain was made for
    const uint8_t* m_pUp = nullptr;
    const uint8_t* m_pCur = nullptr;
    const uint8_t* m_pDown = nullptr;
    const float* m_pGainRow = nullptr;
};

#endif
