// Tone curves of the table mapper: power-sum curves S(x) = A1 x^A2 + B1 x^B2
// + C1 x^C2 (A1 + B1 + C1 = 1), a curve file, and the shadow lift of dark
// images.
#include "CMapColorProfile.h"

#include "CAFile.h"
#include "KVClrMaTypes.h"
#include "TesselPlaces.h"

#include <cmath>
#include <cstring>

namespace {

// Constants are held in single precision; powers and sums are double.
struct PowerSum
{
    // Widening the constants to double keeps their single-precision rounding: 0.9f enters pow as
    // about 0.89999998. Replacing them by double literals can move a table entry whose value lies
    // close to a whole number.
    float A1, A2, B1, B2, C1, C2;
    // With positive exponents S(0) is 0, and S(1) is A1 + B1 + C1, so the callers can stretch the
    // result from a start level to an end level.
    double operator()(double x) const
    {
        return double(A1) * std::pow(x, double(A2)) + double(B1) * std::pow(x, double(B2)) +
               double(C1) * std::pow(x, double(C2));
    }
};

inline uint8_t Trunc8(double v) { return static_cast<uint8_t>(static_cast<long long>(v)); }

// x from 0 by 1/255 per entry, accumulated in single precision.
void Rising(uint8_t* t, const PowerSum& s, float start, float end)
{
    const double diff = double(end) - double(start);
    // The running sum drifts slightly from i / 255. The tables depend on that drift, so computing
    // x directly could change single entries.
    float x = 0.0f;
    for (int i = 0; i < 256; ++i) {
        // With start 7 and end 254, entry 0 is 7.5 cut to 7, and entry 255, where x is about 1, is
        // about 254.5 cut to 254.
        t[i] = Trunc8(diff * s(x) + double(start) + 0.5);
        x += 1.0f / 255.0f;
    }
}

// x = 1 - i / 255 in single precision; steepest near the top.
double MirroredValue(int i, const PowerSum& s, float start, float end)
{
    // The division is done in double and rounded once, so unlike Rising no error builds up. Entry
    // 0 has x = 1 and gives start; entry 255 has x = 0 and gives end.
    const float x = static_cast<float>(1.0 - i / 255.0);
    return (double(end) - double(start)) * (1.0 - s(x)) + double(start) + 0.5;
}

// Fills entries 0 to last inclusive. With last below 255 the caller has to set the remaining
// entries itself.
void Mirrored(uint8_t* t, const PowerSum& s, float start, float end, int last)
{
    for (int i = 0; i <= last; ++i)
        t[i] = Trunc8(MirroredValue(i, s, start, end));
}

// Mirrored up to 248, a straight ramp from 248 to End over the top entries.
void MirroredTopRamp(uint8_t* t, const PowerSum& s, float start, float end)
{
    // The ramp below starts from the stored entry 248, so this fill has to come first.
    Mirrored(t, s, start, end, 248);
    t[255] = Trunc8(double(end));
    const double e248 = t[248], e255 = t[255];
    // There are seven steps from 248 to 255, and the results are truncated, not rounded. For
    // RGBCurve_R837 entry 248 is 233 and entry 255 is 255, a step of about 3.14, so entry 249
    // becomes 236 and entry 254 becomes 251.
    for (int i = 249; i <= 254; ++i)
        t[i] = Trunc8(e248 + (e255 - e248) / 7.0 * (i - 248));
}

} // namespace

// Returns from the enclosing method, so it fits only bool members whose parameters carry these
// three names. It stands before the first write, so a null table leaves the other two untouched.
#define KV_CHECK_CURVES()                                                                                    \
    do {                                                                                                     \
        if (!GamTblR || !GamTblG || !GamTblB) {                                                              \
            m_ErrorCode = kvErrCurveArgs;                                                                    \
            return false;                                                                                    \
        }                                                                                                    \
    } while (0)

bool CMapColorProfile::RGBCurve(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    // The x^30 term hardly counts until x nears 1: at x = 0.9 it adds less than 0.01, at x = 1 the
    // full 0.18. This makes the curve turn up sharply at its end.
    const PowerSum s{0.18f, 30.0f, 0.22f, 0.9f, 0.6f, 0.55f};
    Rising(GamTblR, s, 7.0f, 254.0f);
    Rising(GamTblG, s, 7.0f, 254.0f);
    Rising(GamTblB, s, 7.0f, 254.0f);
    return true;
}

// Uses the constants of RGBCurve but spans 0 to 255 instead of 7 to 254.
bool CMapColorProfile::RGBCurve_ForPT(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    const PowerSum s{0.18f, 30.0f, 0.22f, 0.9f, 0.6f, 0.55f};
    float x = 0.0f;
    for (int i = 0; i < 256; ++i) {
        // The last entry is about 255.5 before truncation, which leaves half a level before the
        // byte would wrap to 0. Constants whose sum is noticeably above 1 would use that up.
        GamTblR[i] = Trunc8(255.0 * s(x) + 0.5);
        x += 1.0f / 255.0f;
    }
    std::memcpy(GamTblG, GamTblR, 256);
    std::memcpy(GamTblB, GamTblR, 256);
    return true;
}

// Writes a rising straight line. The drift of x stays far below half a level, so entry i comes out
// as i.
bool CMapColorProfile::RGBCurve_Invert(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    float x = 0.0f;
    for (int i = 0; i < 256; ++i) {
        GamTblR[i] = GamTblG[i] = GamTblB[i] = Trunc8(255.0 * double(x) + 0.5);
        x += 1.0f / 255.0f;
    }
    return true;
}

bool CMapColorProfile::RGBCurve_Brisa(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    const PowerSum s{0.3f, 0.2f, 0.5f, 1.2f, 0.2f, 5.0f};
    Mirrored(GamTblR, s, 1.0f, 254.0f, 255);
    Mirrored(GamTblG, s, 1.0f, 254.0f, 255);
    Mirrored(GamTblB, s, 1.0f, 254.0f, 255);
    return true;
}

bool CMapColorProfile::RGBCurve_Classic(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    // Differs from RGBCurve_Brisa only in the last exponent, 7 instead of 5. That lowers S(x)
    // between 0 and 1 and so raises the mirrored output, by about 6 levels at entry 38, where x is
    // about 0.85.
    const PowerSum s{0.3f, 0.2f, 0.5f, 1.2f, 0.2f, 7.0f};
    Mirrored(GamTblR, s, 1.0f, 254.0f, 255);
    Mirrored(GamTblG, s, 1.0f, 254.0f, 255);
    Mirrored(GamTblB, s, 1.0f, 254.0f, 255);
    return true;
}

bool CMapColorProfile::RGBCurve_Test(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    const PowerSum s{0.3f, 0.3f, 0.15f, 0.25f, 0.55f, 3.1f};
    // Stops at 254 because entry 255 is set by hand. The value is the one the formula gives there:
    // x = 0, so 253 + 1 + 0.5 is cut to 254.
    Mirrored(GamTblR, s, 1.0f, 254.0f, 254);
    GamTblR[255] = 254;
    std::memcpy(GamTblG, GamTblR, 256);
    std::memcpy(GamTblB, GamTblR, 256);
    return true;
}

bool CMapColorProfile::RGBCurve_R227(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    const PowerSum s{0.45f, 0.4f, 0.36f, 1.8f, 0.19f, 9.0f};
    // The end level is 199, so no input is mapped above 199.
    MirroredTopRamp(GamTblR, s, 0.0f, 199.0f);
    std::memcpy(GamTblG, GamTblR, 256);
    std::memcpy(GamTblB, GamTblR, 256);
    return true;
}

bool CMapColorProfile::RGBCurve_R837(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    const PowerSum s{0.3f, 0.25f, 0.5f, 1.6f, 0.2f, 20.0f};
    // The start level is 76, so input 0 gives 76 and nothing is mapped lower.
    MirroredTopRamp(GamTblR, s, 76.0f, 255.0f);
    MirroredTopRamp(GamTblG, s, 76.0f, 255.0f);
    MirroredTopRamp(GamTblB, s, 76.0f, 255.0f);
    return true;
}

bool CMapColorProfile::RGBCurve_Table(uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    // The curve file a service technician may leave for trials; it sits in
    // the diagnostics folder like every other fixed-place file.
    const QByteArray path = (tessel::DiagnosticsFolder() + QStringLiteral("/RGB_Curve.raw")).toLocal8Bit();
    // Three tables of 256 bytes in the order R, G, B.
    uint8_t buf[768];
    bool have = false;
    CAFile file;
    if (file.Open(path.constData(), CAFile::modeRead, 0)) {
        // A file shorter than 768 bytes is treated like a missing one, so a partly filled buffer
        // is never used.
        have = file.Read(buf, int(sizeof buf)) == int(sizeof buf);
        file.Close();
    }
    // The fallback is the identity over the full range 0 to 255. It is not squeezed into 7 to 254
    // as the file's curves are, and the method still returns true.
    if (!have) {
        for (int i = 0; i < 256; ++i)
            GamTblR[i] = GamTblG[i] = GamTblB[i] = static_cast<uint8_t>(i);
        return true;
    }
    const double scale = double(247.0f / 255.0f);
    for (int i = 0; i < 256; ++i) {
        // Maps 0 to 7, 128 to 131 and 255 to 254; the 7.5 is the lower end plus one half for
        // rounding.
        GamTblR[i] = Trunc8(buf[i] * scale + 7.5);
        GamTblG[i] = Trunc8(buf[256 + i] * scale + 7.5);
        GamTblB[i] = Trunc8(buf[512 + i] * scale + 7.5);
    }
    return true;
}

// Only reads the image and fills the three tables with one common curve; applying them is left to
// the caller. A null or empty image gives the identity.
bool CMapColorProfile::ModifyRGBCurve(const uint8_t* pOrgImage, uint32_t BytePerLine, uint32_t ImageWidth,
                                      uint32_t ImageHeight, uint8_t JmpP, uint8_t ShiftR, uint8_t ShiftG,
                                      uint8_t ShiftB, uint8_t* GamTblR, uint8_t* GamTblG, uint8_t* GamTblB)
{
    KV_CHECK_CURVES();
    // The product is formed in double because two 32-bit sizes can overflow 32 bits. A zero size
    // also skips the division by n below.
    const double n = double(ImageWidth) * double(ImageHeight);
    bool dark = false;
    if (pOrgImage && n > 0) {
        uint32_t hist[3][256] = {};
        for (uint32_t r = 0; r < ImageHeight; ++r) {
            const uint8_t* p = pOrgImage + size_t(r) * BytePerLine;
            for (uint32_t i = 0; i < ImageWidth; ++i, p += JmpP) {
                ++hist[0][p[ShiftR]];
                ++hist[1][p[ShiftG]];
                ++hist[2][p[ShiftB]];
            }
        }
        const double inverse = 1.0 / n;
        for (int c = 0; c < 3 && !dark; ++c) {
            double cdf = hist[c][0] / n;
            for (int v = 1; v <= 40; ++v) {
                cdf = cdf + hist[c][v] * inverse;
                // One channel is enough to call the image dark: more than 40 % of its samples at 0
                // to 20, or more than 55 % at 0 to 40. With 1000 pixels, 401 red samples of 20 or
                // less suffice.
                if ((v == 20 && cdf > 0.4) || (v == 40 && cdf > 0.55))
                    dark = true;
            }
        }
    }
    for (int i = 0; i < 256; ++i) {
        // The lift compresses the range into 16 to 255: 0 becomes 16, 100 becomes 110 and 255
        // stays 255.
        const uint8_t v = dark ? Trunc8(i * (239.0 / 255.0) + 16.5) : static_cast<uint8_t>(i);
        GamTblR[i] = GamTblG[i] = GamTblB[i] = v;
    }
    return true;
}
