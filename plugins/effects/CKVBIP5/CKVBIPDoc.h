#ifndef CKV_BIP_DOC_H
#define CKV_BIP_DOC_H

// The engine of CKVBIP5: one worker per filter, each with its own stop flag.
// The workers get images that passed the plug-in's checks (same size and
// format, 3 or 4 bytes a pixel).

#include "CKVBIP5.h"
#include "KvBipImage.h"
#include "KvBlockDetail.h"

#include <atomic>
#include <vector>

// Strength 0 to 255 of a sharpening block: nVal (at most nMax) over nMax,
// times nOffset (0 means 255), rounded.
int SharpenStrength(const tagKVSHARPEN_PARAM& param);
// Saturation level 0 to 255 (128 no change) of a saturation block.
int SaturationLevel(const tagKVBIP_PARAM& param);

// Standard sharpening: a thresholded, limited high-pass of the channel sum
// added to all three colour bytes.
class CDoSharp
{
public:
    virtual ~CDoSharp() {}
    // s is the strength (1 to 255); bSoft chooses the soft variant.
    int Run(const KvBipImage& img, int s, bool bSoft);
    std::atomic<bool> m_boStop{false};

    // The per-call constants of a strength and variant.
    struct Constants
    {
        double w, T, g, L;
    };
    static Constants For(int s, bool bSoft);
};

// Adaptive sharpening: a second-difference detail weighted by block contrast.
class CSmartSharpen
{
public:
    virtual ~CSmartSharpen() {}
    int Run(const KvBipImage& img, int s);
    std::atomic<bool> m_boStop{false};

private:
    CBlockDetail m_detail; // its buffers are reused from call to call
};

// Saturation in the hue-saturation-lightness model.
class CSaturation
{
public:
    virtual ~CSaturation() {}
    // b is the level (0 to 255, not 128).
    int Run(const KvBipImage& img, int b);
    std::atomic<bool> m_boStop{false};

    // The tables A and B, made on first use and kept; C rebuilt per call.
    std::vector<int32_t> m_vA;
    std::vector<double> m_vB;
    std::vector<double> m_vC;
    bool MakeTables();
    void FillCurve(int b);
};

// Light enhancement: a soft-light blend against the inverted local mean
// luminance of a large window, plus block-weighted edge detail.
class CLightEnhancement
{
public:
    virtual ~CLightEnhancement() {}
    int Run(const KvBipImage& img);
    std::atomic<bool> m_boStop{false};

private:
    CBlockDetail m_detail; // its buffers are reused from call to call

public:
    // The window radius for an image size.
    static int Radius(int W, int H);
    // The row and column steps of the block grid for an image size (both
    // sides at least 10).
    static void GridSteps(int W, int H, int* pqH, int* pqW);
    struct Tables
    {
        float up[256], down[256], weight[256], half[256];
        Tables();
    };
    static const Tables& ToneTables();
    // The new value of a colour byte v with the inverted local mean u and
    // the clamped edge detail D.
    static uint8_t Blend(int v, int u, int D) { return Blend(ToneTables(), v, u, D); }
    // The blend without the detail: min(truncate(t), 255) for every u and v.
    // Since the two halves are multiples of 0.5 and D is whole,
    // truncate(half(ti) + D + half(v)) = (ti + v + 2 D) / 2 for a
    // non-negative sum, so the per-pixel work is one look-up.
    struct BlendIndex
    {
        uint8_t ti[256][256]; // [u][v]
        // Lets a four-byte read start at any entry of ti (the wide blend
        // reads entries that way and keeps the low byte).
        uint8_t pad[4] = {};
        BlendIndex();
    };
    static const BlendIndex& BlendIndices();
    // One row of the blend: each colour byte v of pixel j (bytes 0, 1, 2;
    // step bytes a pixel) becomes FastBlend(bi, v, U[j], clamp(D[j], -32, 32)).
    static void BlendRow(const BlendIndex& bi, const uint8_t* p, uint8_t* o, int step, int W, const int32_t* U,
                         const int* D);
    static uint8_t FastBlend(const BlendIndex& bi, int v, int u, int D)
    {
        const int s2 = bi.ti[u][v] + v + 2 * D;
        return s2 < 0 ? 0 : (s2 >= 511 ? 255 : static_cast<uint8_t>(s2 >> 1));
    }
    static uint8_t Blend(const Tables& tb, int v, int u, int D)
    {
        const double t = v <= 128 ? static_cast<double>(tb.weight[v]) * tb.up[u]
                                  : 255.0 - static_cast<double>(tb.weight[v]) * tb.down[u];
        int ti = static_cast<int>(t);
        ti = ti < 0 ? 0 : (ti > 255 ? 255 : ti);
        const double out = static_cast<double>(tb.half[ti]) + D + static_cast<double>(tb.half[v]);
        return out < 0.0 ? 0 : (out > 255.0 ? 255 : static_cast<uint8_t>(out));
    }
};

class CKVBIPDoc
{
public:
    virtual ~CKVBIPDoc() {}
    void Stop();

    CDoSharp m_sharp;
    CSaturation m_saturation;
    CLightEnhancement m_light;
    CSmartSharpen m_smart;
};

#endif
