/*
 * Builds 256-entry lookup tables for tone, levels and grey adjustments, folds them into one table
 * per channel and runs image rows through those. SetParam fills the table of one adjustment, or
 * counts an image and derives tables from it; Apply calls Compose and then maps the pixels. The
 * tables form groups that start as identity on first use, so adjustments accumulate until
 * ResetAll. The builders keep their entries within 0 to 255, because Compose uses each entry as
 * the index into the next table. A SetParam call with a known type must succeed before Apply,
 * which otherwise returns -3.
 */
#include "CTableMapDoc.h"
#include "KvCpu.h"
#include "KvByteTable.h"
#include "KvEffectImage.h"
#include "KvSliderLevel.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

#if KV_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace {

uint16_t Clamp255(long v)
{
    return static_cast<uint16_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The cubic toe below about an eighth of the range.
double Toe(double x)
{
    // Scaled to meet the line y = x near x = 0.125: 0.175 - 0.0365 - 0.0132 gives 0.1253. The
    // callers rely on this when they join the toe to a power curve near that point.
    return 1.4 * x - 2.3375 * x * x - 6.7734 * x * x * x;
}

// Smallest index whose running sum reaches the count.
int ClipPoint(const uint32_t* h, uint64_t lCount)
{
    // A count of 0 is reached at once and gives index 0; a count above the total falls through to
    // 255.
    uint64_t sum = 0;
    for (int k = 0; k < 256; ++k) {
        sum += h[k];
        if (sum >= lCount)
            return k;
    }
    return 255;
}

// The counts of the colour bytes at offsets 2, 1 and 0 of every pixel into
// h[0], h[1] and h[2]. Four pixels in a row count into four part tables, so
// that neighbours of the same value (most of a photo) do not wait on each
// other's increments; the parts are added up at the end.
void CountChannels(const QImage& img, uint32_t (&h)[4][256])
{
    uint32_t c[4][3][256];
    std::memset(c, 0, sizeof(c));
    const int W = img.width();
    // Any format other than RGB888 is read as four bytes a pixel, so the caller must have ruled
    // out the rest, as SetParam does with KvEffectFormatOk.
    const bool boPacked = img.format() == QImage::Format_RGB888;
    for (int y = 0; y < img.height(); ++y) {
        const uint8_t* p = img.constScanLine(y);
        int x = 0;
        if (boPacked) {
            for (; x + 4 <= W; x += 4, p += 12) {
                ++c[0][0][p[2]];
                ++c[0][1][p[1]];
                ++c[0][2][p[0]];
                ++c[1][0][p[5]];
                ++c[1][1][p[4]];
                ++c[1][2][p[3]];
                ++c[2][0][p[8]];
                ++c[2][1][p[7]];
                ++c[2][2][p[6]];
                ++c[3][0][p[11]];
                ++c[3][1][p[10]];
                ++c[3][2][p[9]];
            }
            // The up to three pixels left over can share part 0, since the parts are summed in the
            // end.
            for (; x < W; ++x, p += 3) {
                ++c[0][0][p[2]];
                ++c[0][1][p[1]];
                ++c[0][2][p[0]];
            }
            continue;
        }
        // Four-byte pixels, two at a time as one 64-bit word (byte k of the
        // row is bits 8k of the word's little end first).
        for (; x + 4 <= W; x += 4, p += 16) {
            const uint64_t a = qFromLittleEndian<quint64>(p), b = qFromLittleEndian<quint64>(p + 8);
            ++c[0][0][(a >> 16) & 0xFF];
            ++c[0][1][(a >> 8) & 0xFF];
            ++c[0][2][a & 0xFF];
            ++c[1][0][(a >> 48) & 0xFF];
            ++c[1][1][(a >> 40) & 0xFF];
            ++c[1][2][(a >> 32) & 0xFF];
            ++c[2][0][(b >> 16) & 0xFF];
            ++c[2][1][(b >> 8) & 0xFF];
            ++c[2][2][b & 0xFF];
            ++c[3][0][(b >> 48) & 0xFF];
            ++c[3][1][(b >> 40) & 0xFF];
            ++c[3][2][(b >> 32) & 0xFF];
        }
        for (; x < W; ++x, p += 4) {
            ++c[0][0][p[2]];
            ++c[0][1][p[1]];
            ++c[0][2][p[0]];
        }
    }
    // Only h[0] to h[2] are written; the combined counts in h[3] are up to the caller.
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 256; ++v)
            h[ch][v] = c[0][ch][v] + c[1][ch][v] + c[2][ch][v] + c[3][ch][v];
}

} // namespace

// ---- Builders ------------------------------------------------------------------

int TBMapLevel(const tagKVTBMAP_PARAM& param)
{
    return KvSliderLevel(param.nOffsetN, param.nOffsetP, param.nMin, param.nMax, param.nVal);
}

void TBMapIdentity(uint16_t* t)
{
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<uint16_t>(i);
}

// The shift is half the distance from 128, rounded down: level 148 adds 10, so 250 is limited to
// 255, and level 129 still gives the identity. The table is rebuilt from the index, so a new
// setting replaces the last one.
void TBMapBrightness(uint16_t* t, int v)
{
    if (v > 128) {
        const int s = (v - 128) / 2;
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<uint16_t>(std::min(i + s, 255));
    } else if (v < 128) {
        const int s = (128 - v) / 2;
        for (int i = 0; i < 256; ++i)
            t[i] = static_cast<uint16_t>(std::max(i - s, 0));
    } else {
        TBMapIdentity(t);
    }
}

// Above 128 the range s to 255 - s is stretched over 0 to 255; below it the whole range is
// squeezed into f to 255 - f. Level 228 gives s = 50 and a factor of 255 / 155, and 127 stays 127.
// Level 28 gives f = 50, so 0 becomes 50 and 255 becomes 205.
void TBMapContrast(uint16_t* t, int v)
{
    if (v > 128) {
        const int s = (v - 128) / 2;
        // With v at most 255, s is at most 63 and the divisor at least 129.
        const float f = 255.0f / static_cast<float>(255 - 2 * s);
        for (int i = 0; i < 256; ++i) {
            if (i < s)
                t[i] = 0;
            else if (i < 255 - s)
                t[i] = Clamp255(static_cast<long>(static_cast<double>(f) * (i - s) + 0.5));
            else
                t[i] = 255;
        }
    } else if (v < 128) {
        const int f = (128 - v) / 2;
        const float k = static_cast<float>(255 - 2 * f) / 255.0f;
        for (int i = 0; i < 256; ++i)
            t[i] = Clamp255(static_cast<long>(static_cast<double>(k) * i + f + 0.5));
    } else {
        TBMapIdentity(t);
    }
}

// Maps i to (i / 255) to the power e, truncated. Exponents far from 1 use the toe for entries 0 to
// 31, scaled by P so that it meets the power curve at 32. With e = 2, P * 255 is about 4.02; entry
// 16 has a Toe of 0.077, which times 255 / 32 is 0.613, and becomes 2 where the plain power gives
// 1.
void TBMapGammaCurve(uint16_t* t, double e)
{
    const bool boToe = !(e > 0.7067 && e < 1.415);
    const double P = std::pow(32.0 / 255.0, e);
    const float fStep = 1.0f / 255.0f;
    float x = 0.0f;
    for (int i = 0; i < 256; ++i) {
        if (boToe && i <= 31)
            t[i] = Clamp255(static_cast<long>(P * 255.0 * Toe(x) * 255.0 * 0.03125));
        else
            t[i] = Clamp255(static_cast<long>(std::pow(static_cast<double>(x), e) * 255.0));
        // The entries are truncated from this running float sum, so computing x as i / 255 instead
        // can shift some of them by one.
        x += fStep;
    }
}

// Runs from 3.0 at level 0 through 1.0 at 128 down to 0.2 at 255, so low levels darken and high
// ones brighten. Level 129 gives 126 / 160 + 0.2 = 0.9875. The result stays above 0 over the whole
// range.
double TBMapLevelExponent(int v)
{
    if (v == 128)
        return 1.0;
    if (v < 128)
        return 1.0 + 0.015625 * (128 - v);
    return (255 - v) / 160.0 + 0.2;
}

void TBMapLevels(uint16_t* t, int a, int b, int p, int q, double g)
{
    // The negated comparison refuses a NaN gamma too. On this return the table keeps its earlier
    // content.
    if (b < a || !(g > 0.0))
        return;
    // The outputs are limited to 0 ... 255 both ways, so that every entry
    // stays an index of the tables that follow in the chain.
    q = std::clamp(q, 0, 255);
    p = std::clamp(p, 0, 255);
    b = std::min(b, 255);
    a = std::max(a, 0);
    // Limiting a and b can leave the span negative: a = 300 and b = 400 give -45. Every i then
    // takes one of the two flat branches below, so the division by span is not reached; the same
    // holds for a span of 0.
    const int span = b - a;
    const int eighth = span >= 0 ? span / 8 : -((-span + 7) / 8);
    const double e = 1.0 / g;
    const bool boToe = !(e > 0.7067 && e < 1.415);
    for (int i = 0; i < 256; ++i) {
        long v;
        if (i <= a) {
            v = p;
        } else if (i > b) {
            v = q;
        } else {
            // With a = 50, b = 200, p = 0, q = 255 and g = 1, entry 125 gets 0.5 * 255 = 127.5,
            // cut to 127. A q below p yields a falling ramp.
            const double x = static_cast<double>(i - a) / span;
            // For spans under 8 the eighth is 0, but i is already above a here, so the toe and its
            // division by eighth are skipped.
            if (boToe && i < a + eighth)
                v = static_cast<long>(std::pow(static_cast<double>(eighth) / span, e) * (q - p) * Toe(x) * span /
                                          eighth +
                                      p);
            else
                v = static_cast<long>(std::pow(x, e) * (q - p) + p);
        }
        t[i] = Clamp255(v);
    }
}

// Multiplies by v / (v - 1), truncated and limited to 255: level 51 turns 125 into 127 and keeps
// 255 at 255. Levels below 2 use the factors of level 2, which keeps the divisor v - 1 from
// reaching 0.
void TBMapFinal(uint16_t* t, int v)
{
    double f1, f2;
    if (v >= 2) {
        f1 = v / 255.0;
        f2 = 255.0 / (v - 1);
    } else {
        f1 = 2.0 / 255.0;
        f2 = 255.0;
    }
    for (int i = 0; i < 256; ++i)
        t[i] = Clamp255(std::min(static_cast<long>(f1 * i * f2), 255L));
}

// ---- Tables ----------------------------------------------------------------------

CMapTable::CMapTable()
{
    // The tone, levels and luminance tables stay unset here. Their group flags are false, and
    // Compose and Apply read a group only when its flag is set.
    std::memset(m_out, 0, sizeof(m_out));
    std::memset(m_hist, 0, sizeof(m_hist));
}

// The other groups call this first, so m_boOutput tells Compose that some adjustment has been
// asked for.
void CMapTable::NeedOutput()
{
    if (m_boOutput)
        return;
    for (int c = 0; c < 3; ++c)
        TBMapIdentity(m_out[c]);
    m_boOutput = true;
}

// Fills the tables once; a later call returns early and keeps the settings, so a contrast set
// after a brightness acts together with it.
void CMapTable::NeedTone()
{
    NeedOutput();
    if (m_boTone)
        return;
    TBMapIdentity(m_gamma);
    TBMapIdentity(m_bright);
    TBMapIdentity(m_contrast);
    for (int c = 0; c < 3; ++c)
        TBMapIdentity(m_chBright[c]);
    m_boTone = true;
}

void CMapTable::NeedLevels()
{
    NeedOutput();
    if (m_boLevels)
        return;
    TBMapIdentity(m_master);
    TBMapIdentity(m_equal);
    for (int c = 0; c < 3; ++c)
        TBMapIdentity(m_chLevels[c]);
    TBMapIdentity(m_common);
    TBMapIdentity(m_final);
    m_boLevels = true;
}

void CMapTable::NeedLum()
{
    NeedOutput();
    if (m_boLum)
        return;
    for (int i = 0; i < 256; ++i) {
        // The weights add up to 1, so a grey pixel keeps its value. Row 0 belongs to byte 2 of a
        // pixel and row 2 to byte 0.
        m_lum[0][i] = 0.3f * static_cast<float>(i);
        m_lum[1][i] = 0.6f * static_cast<float>(i);
        m_lum[2][i] = 0.1f * static_cast<float>(i);
    }
    m_boLum = true;
}

// Returns the groups in use to identity without switching them off: clearing a flag and calling
// its Need method refills the tables and sets the flag again. Groups not yet in use stay off.
void CMapTable::ResetAll()
{
    if (m_boOutput)
        for (int c = 0; c < 3; ++c)
            TBMapIdentity(m_out[c]);
    if (m_boTone) {
        m_boTone = false;
        NeedTone();
    }
    if (m_boLevels) {
        m_boLevels = false;
        NeedLevels();
    }
    if (m_boLum) {
        m_boLum = false;
        NeedLum();
    }
    if (m_boHist)
        std::memset(m_hist, 0, sizeof(m_hist));
    m_iMono = 0;
    m_boLevelsApplied = false;
    m_boEqualise = false;
    m_boContrastApplied = false;
    m_boStop.store(false, std::memory_order_relaxed);
    m_fGamma = 1.0f;
}

// pParam must point to the block type that belongs to bType, as it is cast without a check. The
// arguments are tested before any table or flag changes, so -2 leaves the state as it was. An
// unknown type returns 1 and only clears m_boStop.
int CMapTable::SetParam(unsigned char bType, void* pParam)
{
    if (!pParam)
        return -2;
    if (bType == 11) {
        tagAUTOCOLORRZ7_PARAM* p = static_cast<tagAUTOCOLORRZ7_PARAM*>(pParam);
        if (!p->pSrcImage || !KvEffectFormatOk(p->pSrcImage->format()))
            return -2;
    }
    if (bType == 5 || bType == 7) {
        // Gamma curves are defined for gammas above 0 only.
        const float g = bType == 5 ? static_cast<tagKVGAMMA_PARAM*>(pParam)->fGamma
                                   : static_cast<tagKVLEVELS_PARAM*>(pParam)->fGamma;
        // The negated comparison refuses NaN, and isfinite refuses infinity, whose inverse would
        // make the exponent 0.
        if (!(g > 0.0f) || !std::isfinite(g))
            return -2;
    }
    // A stop request holds until the next accepted setting or ResetAll. Apply does not clear it,
    // so another Apply before that would end after one row.
    m_boStop.store(false, std::memory_order_relaxed);

    switch (bType) {
    case 1:
        NeedTone();
        TBMapBrightness(m_bright, TBMapLevel(*static_cast<tagKVTBMAP_PARAM*>(pParam)));
        break;
    case 2:
        NeedTone();
        TBMapContrast(m_contrast, TBMapLevel(*static_cast<tagKVTBMAP_PARAM*>(pParam)));
        break;
    case 3: {
        NeedTone();
        const tagKVTBMAP_PARAM* p = static_cast<tagKVTBMAP_PARAM*>(pParam);
        // A higher channel changes no table but still returns 1.
        if (p->nChannel <= 2)
            TBMapBrightness(m_chBright[p->nChannel], TBMapLevel(*p));
        break;
    }
    case 4: {
        NeedTone();
        const double e = TBMapLevelExponent(TBMapLevel(*static_cast<tagKVTBMAP_PARAM*>(pParam)));
        TBMapGammaCurve(m_gamma, e);
        m_fGamma = static_cast<float>(e);
        break;
    }
    case 5: {
        NeedTone();
        const float g = static_cast<tagKVGAMMA_PARAM*>(pParam)->fGamma;
        // A gamma of 2 gives the exponent 0.5, which brightens: 64 becomes 127.
        TBMapGammaCurve(m_gamma, 1.0 / g);
        m_fGamma = g;
        break;
    }
    case 6:
        NeedLevels();
        break;
    case 7: {
        NeedLevels();
        const tagKVLEVELS_PARAM* p = static_cast<tagKVLEVELS_PARAM*>(pParam);
        // Channel 4 goes to m_equal, which Compose reads only while m_boEqualise is set. With a
        // higher number t stays null and no table changes.
        uint16_t* t = nullptr;
        if (p->nChannel <= 2)
            t = m_chLevels[p->nChannel];
        else if (p->nChannel == 3)
            t = m_common;
        else if (p->nChannel == 4)
            t = m_equal;
        if (t)
            TBMapLevels(t, p->lInLow, p->lInHigh, p->lOutLow, p->lOutHigh, p->fGamma);
        break;
    }
    case 8:
        NeedLevels();
        TBMapFinal(m_final, TBMapLevel(*static_cast<tagKVTBMAP_PARAM*>(pParam)));
        break;
    case 9:
        NeedLevels();
        // m_master comes first in the chain, so the later tables see the inverted value. Setting
        // it twice still inverts once, since the table is built from i.
        for (int i = 0; i < 256; ++i)
            m_master[i] = static_cast<uint16_t>(255 - i);
        break;
    case 10: {
        NeedLum();
        const int mode = static_cast<tagKVMONO_PARAM*>(pParam)->nMode;
        // Only a change of mode touches the brightness tables, so repeating a mode keeps a channel
        // brightness set in between by type 3. Level 134 adds 3 to the channel.
        if (mode != m_iMono) {
            if (mode == 2) {
                NeedTone();
                TBMapBrightness(m_chBright[2], 134);
            } else if (mode == 3) {
                NeedTone();
                TBMapBrightness(m_chBright[0], 134);
            }
            m_iMono = mode;
        }
        break;
    }
    case 11:
        return AutoCorrect(static_cast<tagAUTOCOLORRZ7_PARAM*>(pParam));
    default:
        break;
    }
    return 1;
}

// Relies on SetParam having checked the image. The three result flags are cleared first, so that
// they describe the last run only. An unknown mode counts the image, leaves existing adjustments
// alone and returns 1.
int CMapTable::AutoCorrect(tagAUTOCOLORRZ7_PARAM* pParam)
{
    m_boHist = true;
    std::memset(m_hist, 0, sizeof(m_hist));
    m_boLevelsApplied = false;
    m_boEqualise = false;
    m_boContrastApplied = false;

    CountChannels(*pParam->pSrcImage, m_hist);
    for (int v = 0; v < 256; ++v)
        m_hist[3][v] = m_hist[0][v] + m_hist[1][v] + m_hist[2][v];

    const int mode = pParam->nMode;
    if (mode == 3)
        NeedTone();
    else
        NeedLevels();

    // The limits are in thousandths: an nMinPercent of 5 on 10,000 counts gives 50, and the low
    // point is the first value at which the running sum reaches 50.
    const double low = pParam->nMinPercent / 1000.0;
    const double high = pParam->nMaxPercent / 1000.0;
    auto total = [](const uint32_t* h) {
        uint64_t n = 0;
        for (int i = 0; i < 256; ++i)
            n += h[i];
        return n;
    };
    // Levels of one histogram into a table: left as it was when the high
    // point lies below the low one, identity when they are closer than 10.
    auto stretch = [&](const uint32_t* h, uint64_t n, uint16_t* t) {
        const int lo = ClipPoint(h, static_cast<uint64_t>(low * static_cast<double>(n)));
        const int hi = ClipPoint(h, static_cast<uint64_t>(high * static_cast<double>(n)));
        if (hi < lo)
            return;
        if (hi - lo < 10)
            TBMapIdentity(t);
        else
            TBMapLevels(t, lo, hi, 0, 255, 1.0);
    };

    switch (mode) {
    case 1: {
        // Each pixel counts once in every channel, so the total of channel 0 serves all three.
        const uint64_t n = total(m_hist[0]);
        for (int c = 0; c < 3; ++c)
            stretch(m_hist[c], n, m_chLevels[c]);
        // A stretch left in m_common by mode 2 would otherwise act on top of the channel
        // stretches; mode 2 resets the channel tables for the same reason.
        TBMapIdentity(m_common);
        m_boLevelsApplied = true;
        break;
    }
    case 2: {
        const uint64_t n = total(m_hist[3]);
        stretch(m_hist[3], n, m_common);
        for (int c = 0; c < 3; ++c)
            TBMapIdentity(m_chLevels[c]);
        m_boLevelsApplied = true;
        break;
    }
    case 3: {
        m_boContrastApplied = true;
        const uint64_t n = total(m_hist[3]);
        if (n == 0)
            return 1;
        // Seeks the value above which the brightest 3 percent of the counts lie. Below 34 counts t
        // is cut to 0, and the level stays at 128, the identity.
        const uint64_t t = static_cast<uint64_t>(0.03 * static_cast<double>(n));
        int v = 128;
        if (t > 0) {
            uint64_t sum = 0;
            int k = 255;
            for (k = 255; k >= 0; --k) {
                sum += m_hist[3][k];
                if (sum >= t)
                    break;
            }
            // TBMapContrast puts its white point at 255 - s, and for c above 127 this formula
            // makes s equal to 255 - c, so the white point falls on c. With k = 216, c is 215, v
            // is 208 and s is 40. For c from 128 to 191 the limit below holds v at 255.
            const int c = std::max(k, 0) - 1;
            v = c > 127 ? 128 + 2 * (255 - c) : 128 - 2 * (255 - c);
            v = std::clamp(v, 0, 255);
        }
        TBMapContrast(m_contrast, v);
        break;
    }
    case 4: {
        m_boEqualise = true;
        uint32_t C[256];
        uint32_t s = 0;
        for (int i = 0; i < 256; ++i) {
            s += m_hist[3][i];
            C[i] = s;
        }
        // The running counts, measured from C[0], become the table: 100 counts each at 0, 50 and
        // 200 give entry 50 the value 100 * 255 / 200 + 0.5 = 128 and entry 200 the value 255.
        // When all counts lie at 0, or there are none, the span would be 0, so m_equal is left
        // alone.
        if (C[255] > C[0]) {
            const float fSpan = static_cast<float>(C[255] - C[0]);
            for (int i = 0; i < 256; ++i)
                m_equal[i] = Clamp255(
                    static_cast<long>(static_cast<float>(C[i] - C[0]) * 255.0f / fSpan + 0.5f));
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

// Starts again from i on each call, so composing twice gives the same result. The order of the
// tables matters: with the inversion and brightness level 148 set, 100 becomes 155 and then 165,
// while brightening first would give 145.
bool CMapTable::Compose()
{
    if (!m_boOutput)
        return false;
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 256; ++i) {
            int t = i;
            if (m_boLevels) {
                t = m_master[t];
                if (m_boEqualise)
                    t = m_equal[t];
                t = m_chLevels[c][t];
                t = m_common[t];
            }
            if (m_boTone) {
                t = m_gamma[t];
                t = m_bright[t];
                t = m_contrast[t];
                t = m_chBright[c][t];
            }
            // m_final belongs to the levels group but has to act after the tone tables.
            if (m_boLevels)
                t = m_final[t];
            m_out[c][i] = static_cast<uint16_t>(t);
        }
    }
    return true;
}

namespace {

// How the three output tables map: every channel unchanged, every channel
// inverted, or anything else.
enum class MapKind { Identity, Negative, General };

// A single differing entry in one channel makes the result General. Testing the composed tables
// lets a chain that cancels out, or only inverts, take the shorter row loops.
MapKind KindOf(const uint8_t (&map)[3][256])
{
    bool boIdentity = true, boNegative = true;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i) {
            boIdentity = boIdentity && map[c][i] == i;
            boNegative = boNegative && map[c][i] == 255 - i;
        }
    return boIdentity ? MapKind::Identity : (boNegative ? MapKind::Negative : MapKind::General);
}

#if KV_HAVE_AVX2_PATH
// The identity or the inversion (flip) of MapRow32, eight pixels a step;
// each step reads its 32 bytes of both rows before it writes them, so the
// rows may be one. Returns the pixels done.
KV_TARGET_AVX2 int MaskRow32Avx2(const uint8_t* s, uint8_t* d, int w, uint32_t flip)
{
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i xorMask = _mm256_set1_epi32(int(flip));
    int x = 0;
    for (; x + 8 <= w; x += 8) {
        const __m256i vs = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * x));
        const __m256i vd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + 4 * x));
        // Byte 3 of each pixel comes from vd, the other three from the source.
        const __m256i v = _mm256_or_si256(_mm256_andnot_si256(colour, vd),
                                          _mm256_and_si256(_mm256_xor_si256(vs, xorMask), colour));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 4 * x), v);
    }
    return x;
}
#endif

#if KV_HAVE_AVX2_PATH
// The three tables as four 64-byte quarters each, for the byte permutes.
struct WideTables
{
    __m512i q[3][4];
};

KV_TARGET_AVX512VBMI inline WideTables LoadWideTables(const uint8_t (&map)[3][256])
{
    WideTables t;
    for (int c = 0; c < 3; ++c)
        KvLoadByteTable(map[c], t.q[c]);
    return t;
}

// MapRow32 and MapRow24 of any tables, 16 pixels a step: byte 0 of a pixel
// from table 2, byte 1 from table 1, byte 2 from table 0, and only those
// bytes written (the masked store keeps byte 3 of a 4-byte pixel). Each
// step reads its bytes before it writes them, so the rows may be one.
// Returns the pixels done.
KV_TARGET_AVX512VBMI int MapRowVbmi(const uint8_t* s, uint8_t* d, int w, int step, const uint8_t (&map)[3][256])
{
    const WideTables t = LoadWideTables(map);
    // Which bytes of a step's 64 (4-byte pixels) or 48 (3-byte) are which.
    __mmask64 m0 = 0, m1 = 0, m2 = 0;
    // With 4-byte pixels every fourth byte falls in none of the masks, which is what keeps it out
    // of the store.
    for (int i = 0; i < 16 * step; ++i) {
        const __mmask64 bit = __mmask64(1) << i;
        const int b = i % step;
        m0 |= b == 0 ? bit : 0;
        m1 |= b == 1 ? bit : 0;
        m2 |= b == 2 ? bit : 0;
    }
    // With 3-byte pixels a full 64-byte load could reach past the end of the row on the last step.
    const __mmask64 load = step == 4 ? ~__mmask64(0) : (__mmask64(1) << 48) - 1;
    int x = 0;
    for (; x + 16 <= w; x += 16) {
        const uint8_t* ps = s + size_t(x) * size_t(step);
        const __m512i v = _mm512_maskz_loadu_epi8(load, ps);
        // Table 2 fills the whole register first, so m0 is needed only for the store.
        __m512i r = KvLookUp64(t.q[2], v);
        r = _mm512_mask_mov_epi8(r, m1, KvLookUp64(t.q[1], v));
        r = _mm512_mask_mov_epi8(r, m2, KvLookUp64(t.q[0], v));
        _mm512_mask_storeu_epi8(d + size_t(x) * size_t(step), m0 | m1 | m2, r);
    }
    return x;
}
#endif

// One row of pixels of iStep bytes (3 or 4) through any tables: byte 0 from
// table 2, byte 1 from table 1, byte 2 from table 0, a fourth byte kept.
void MapRowGeneral(const uint8_t* s, uint8_t* d, int w, int iStep, const uint8_t (&map)[3][256])
{
    int x = 0;
#if KV_HAVE_AVX2_PATH
    if (KvUseAvx512Vbmi())
        x = MapRowVbmi(s, d, w, iStep, map);
#endif
    // Finishes the up to 15 pixels the wide loop left, or the whole row without it. Each output
    // byte depends only on the input byte at the same place, so s and d may be equal.
    for (s += iStep * x, d += iStep * x; x < w; ++x, s += iStep, d += iStep) {
        d[2] = map[0][s[2]];
        d[1] = map[1][s[1]];
        d[0] = map[2][s[0]];
    }
}

// One row of 4-byte pixels: the colour bytes 0, 1, 2 from the tables, byte 3
// of the destination kept. The identity and the inversion move whole pixels
// as 32-bit words (bytes 0 to 3 as bits 0 to 31); other tables go byte by
// byte, which is the faster way for three look-ups.
void MapRow32(const uint8_t* s, uint8_t* d, int w, MapKind kind, const uint8_t (&map)[3][256])
{
    if (kind == MapKind::General) {
        MapRowGeneral(s, d, w, 4, map);
        return;
    }
    // The identity and the inversion are a mask and an exclusive or.
    const uint32_t flip = kind == MapKind::Negative ? 0x00FFFFFFu : 0u;
    int x = 0;
#if KV_HAVE_AVX2_PATH
    if (KvUseAvx2())
        x = MaskRow32Avx2(s, d, w, flip);
#endif
    for (; x < w; ++x) {
        uint32_t ps, pd;
        std::memcpy(&ps, s + 4 * x, 4);
        std::memcpy(&pd, d + 4 * x, 4);
        // The masks take byte 3 as the top bits, which holds on little-endian machines only; Apply
        // sends others to its own byte loop.
        pd = (pd & 0xFF000000u) | ((ps ^ flip) & 0x00FFFFFFu);
        std::memcpy(d + 4 * x, &pd, 4);
    }
}

// One row of 3-byte pixels.
void MapRow24(const uint8_t* s, uint8_t* d, int w, MapKind kind, const uint8_t (&map)[3][256])
{
    if (kind == MapKind::General) {
        MapRowGeneral(s, d, w, 3, map);
        return;
    }
    // All three bytes are colour, so the row is handled as 3 * w equal bytes; an exclusive or with
    // 0 is a plain copy.
    const uint8_t flip = kind == MapKind::Negative ? 0xFF : 0;
    for (int i = 0; i < 3 * w; ++i)
        d[i] = uint8_t(s[i] ^ flip);
}

} // namespace

// Both images must have the same size and a format KvEffectFormatOk takes, also the same for both,
// since the step and the loop limits come from the source alone. They may be one image. Returns 1
// when finished and -1 when stopped.
int CMapTable::Apply(QImage* pSrc, QImage* pDst)
{
    if (!Compose())
        return -3;
    const int W = pSrc->width();
    const int H = pSrc->height();
    const int step = pSrc->format() == QImage::Format_RGB888 ? 3 : 4;
    // bits() detaches a shared buffer, so it must run before the source pointer is taken: with one
    // image for both, an earlier pointer could refer to the old buffer.
    uint8_t* pDstBits = pDst->bits();
    const uint8_t* pSrcBits = pSrc == pDst ? pDstBits : pSrc->constBits();
    const qsizetype srcBpl = pSrc->bytesPerLine();
    const qsizetype dstBpl = pDst->bytesPerLine();
    const bool boMono = m_boLum && m_iMono >= 1 && m_iMono <= 3;
    uint8_t map[3][256];
    // The narrowing loses nothing, as the composed entries stay within 0 to 255.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            map[c][i] = static_cast<uint8_t>(m_out[c][i]);
    const MapKind kind = KindOf(map);
    for (int y = 0; y < H; ++y) {
        const uint8_t* s = pSrcBits + y * srcBpl;
        uint8_t* d = pDstBits + y * dstBpl;
        if (boMono) {
            for (int x = 0; x < W; ++x, s += step, d += step) {
                // Bytes of 200, 100 and 50 at offsets 2, 1 and 0 give 60 + 60 + 5 + 0.5, cut to
                // 125. The channel tables are then applied to that grey, not to the colours.
                const float f = m_lum[0][s[2]] + m_lum[1][s[1]] + m_lum[2][s[0]] + 0.5f;
                const int l = std::clamp(static_cast<int>(f), 0, 255);
                d[2] = map[0][l];
                d[1] = map[1][l];
                d[0] = map[2][l];
            }
        } else if (step == 4 && Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            MapRow32(s, d, W, kind, map);
        } else if (step == 3) {
            MapRow24(s, d, W, kind, map);
        } else {
            // Reached by 4-byte pixels on big-endian machines, where the word masks of MapRow32
            // would not fit.
            for (int x = 0; x < W; ++x, s += step, d += step) {
                d[2] = map[0][s[2]];
                d[1] = map[1][s[1]];
                d[0] = map[2][s[0]];
            }
        }
        // Tested after each row, so the rows written so far stay changed, and a request during the
        // last row also returns -1. Relaxed order is enough, as the flag guards no other data.
        if (m_boStop.load(std::memory_order_relaxed))
            return -1;
    }
    return 1;
}
