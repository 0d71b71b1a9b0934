/*
 * Four portrait effects on 32-bit pixels with bytes in the order blue, green, red, alpha: chroma
 * keying, skin tone correction, brightening by gamma, and background removal for ID photos. The
 * colour model helpers at the top feed them all: hue, chroma and lightness decide what is
 * background, while YCbCr finds skin and carries the tone changes. The skin effects first average
 * the skin inside a rectangle and then change the whole picture by that one result. The two
 * removal effects clear the shared stop flag on entry and test it once per row. Results are 1 for
 * done, 0 for nothing to do, -1 for stopped, -2 for unusable input and -3 for no memory.
 */
#include "CKVBR.h"
#include "TesselPlaces.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

uint8_t Clamp8(long v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The diagnostic logs hold customers' data: written only when diagnostics
// are switched on, into the diagnostics folder.
// eMode: QIODevice::Append adds to the log, QIODevice::Truncate rewrites it.
void WriteLog(const char* pszFixedPath, const QString& strText, QIODevice::OpenModeFlag eMode)
{
    // Tested before the path is built or a file opened, so with diagnostics off the effects leave
    // nothing on disk. Each later failure also returns silently: a log that can't be written must
    // not change an effect's result.
    if (!tessel::DiagnosticsEnabled())
        return;
    const QString strFile = tessel::DiagnosticsFile(QString::fromLatin1(pszFixedPath));
    if (strFile.isEmpty())
        return;
    QFile f(strFile);
    if (!f.open(QIODevice::WriteOnly | eMode))
        return;
    f.write(strText.toLatin1());
    f.close();
}

void AppendLog(const char* pszFixedPath, const QString& strText)
{
    WriteLog(pszFixedPath, strText, QIODevice::Append);
}

void RewriteLog(const char* pszFixedPath, const QString& strText)
{
    WriteLog(pszFixedPath, strText, QIODevice::Truncate);
}

const char* const kSkinLog = "D:\\Debug\\AutoSkin.txt";
const char* const kLevelLog = "D:\\Debug\\AutoAutoLevel.txt";
const char* const kRemovalLog = "D:\\User\\IDBR.txt";

// The mean Y, Cb and Cr of the skin pixels of a rectangle inside the
// image; false when it holds none.
bool SkinMean(const KvBrImage& img, int iLeft, int iTop, int iWidth, int iHeight, double* pY, double* pCb,
              double* pCr)
{
    // The rectangle is not clipped here, so it must already lie inside the image, as KvFaceRect
    // delivers it. The three outputs are written only on success, which also keeps the division by
    // count away from 0.
    double sumY = 0, sumCb = 0, sumCr = 0;
    long count = 0;
    for (int y = iTop; y < iTop + iHeight; ++y)
        for (int x = iLeft; x < iLeft + iWidth; ++x) {
            const uint8_t* p = img.Src(x, y);
            if (!KvIsSkin(p[2], p[1], p[0]))
                continue;
            double Y, Cb, Cr;
            KvToYCbCr(p[2], p[1], p[0], &Y, &Cb, &Cr);
            sumY += Y;
            sumCb += Cb;
            sumCr += Cr;
            ++count;
        }
    if (count == 0)
        return false;
    *pY = sumY / count;
    *pCb = sumCb / count;
    *pCr = sumCr / count;
    return true;
}

// The file is rewritten each time and so holds one line: hue, chroma, lightness and a code. Code 0
// means the white background branch was entered, 1 that a green screen run reached its end, 2 that
// the background was neither.
void RemovalLog(const KvHsl& s, int iCode)
{
    RewriteLog(kRemovalLog, QString::asprintf("%d %d %d %d", s.h, s.c, s.l, iCode));
}

} // namespace

// ---- Colour models -----------------------------------------------------------------

KvHsl KvToHsl(int B, int G, int R)
{
    int mx, mn;
    char which;
    if (G < R) {
        if (B < R) {
            mx = R;
            which = 'R';
            mn = B < G ? B : G;
        } else {
            mx = B;
            which = 'B';
            mn = G;
        }
    } else {
        // Ties matter for the hue formula: equal blue and green count as blue, equal red and green
        // above blue count as green, and equal red and blue above green count as blue, which gives
        // a hue of 300.
        if (B >= G) {
            mx = B;
            which = 'B';
            mn = R;
        } else {
            mx = G;
            which = 'G';
            mn = B < R ? B : R;
        }
    }
    KvHsl o;
    o.l = (mx + mn) / 2;
    o.c = mx - mn;
    // Greys have no hue. They get 0 here, which also keeps c = 0 out of the divisions below.
    if (o.c == 0) {
        o.h = 0;
    } else if (which == 'R') {
        o.h = (G - B) * 60 / o.c;
        // Only the red sector can fall below 0, when blue exceeds green; adding 360 brings it back
        // into the circle.
        if (o.h < 0)
            o.h += 360;
    } else if (which == 'G') {
        o.h = (B - R) * 60 / o.c + 120;
    } else {
        o.h = (R - G) * 60 / o.c + 240;
    }
    return o;
}

void KvToYCbCr(int R, int G, int B, double* pY, double* pCb, double* pCr)
{
    *pY = 0.299 * R + 0.587 * G + 0.114 * B;
    *pCb = -0.1687 * R - 0.3313 * G + 0.5 * B + 128.0;
    *pCr = 0.5 * R - 0.4187 * G - 0.0813 * B + 128.0;
}

void KvFromYCbCr(double Y, double Cb, double Cr, int* pR, int* pG, int* pB)
{
    *pR = Clamp8(static_cast<long>(Y + 1.402 * (Cr - 128.0) + 0.5));
    *pG = Clamp8(static_cast<long>(Y - 0.34414 * (Cb - 128.0) - 0.71414 * (Cr - 128.0) + 0.5));
    *pB = Clamp8(static_cast<long>(Y + 1.772 * (Cb - 128.0) + 0.5));
}

bool KvIsSkin(int R, int G, int B)
{
    // The YCbCr box comes first, then the channel steps, which are signed: a green above red
    // passes. R 200, G 140, B 110 gives Y 154.5, Cb 102.9, Cr 160.4 and steps of 60 and 30, so it
    // is skin only through the wider limit for R of at least 180.
    double Y, Cb, Cr;
    KvToYCbCr(R, G, B, &Y, &Cb, &Cr);
    if (Y < 80 || Y > 220 || Cb < 90 || Cb > 130 || Cr < 140 || Cr > 180)
        return false;
    return (R - G <= 50 && G - B <= 50) || (R >= 180 && R - G <= 90 && G - B <= 90);
}

bool KvFaceRect(const tagKV_IDBBI_PARAM& param, int W, int H, int* pLeft, int* pTop, int* pWidth, int* pHeight)
{
    // The sums are made in 64 bits so that a huge left plus width can't overflow. The right edge
    // uses the left as given, before it is raised to 0, so the part outside is cut off: left -10
    // and width 50 become left 0 and width 40.
    int64_t right = std::min<int64_t>(int64_t(param.Rect_Left) + param.Rect_Width, W);
    int64_t bottom = std::min<int64_t>(int64_t(param.Rect_Top) + param.Rect_Height, H);
    const int64_t left = std::max<int64_t>(param.Rect_Left, 0);
    const int64_t top = std::max<int64_t>(param.Rect_Top, 0);
    const int64_t width = right - left;
    const int64_t height = bottom - top;
    // A rectangle wholly outside the image, or an empty one, ends up here with the outputs
    // untouched.
    if (width <= 0 || height <= 0)
        return false;
    *pLeft = int(left);
    *pTop = int(top);
    *pWidth = int(width);
    *pHeight = int(height);
    return true;
}

// ---- Effect 16 ---------------------------------------------------------------------

int CKVBR::BackgroundRemoval(const KvBrImage& img, const tagKV_BR_PARAM& param)
{
    // Everything below reads and writes the destination, so it must already hold the picture when
    // this is called.
    const int W = img.iWidth;
    const int H = img.iHeight;
    if (param.Mode > 3 || param.SampMode > 2)
        return -2;
    if (param.SampMode == 2 && (param.x > W || param.y > H))
        return -2;
    m_boStop.store(false, std::memory_order_relaxed);
    if (H == 0 || W == 0)
        return 1;

    // The key colour is taken 5% down and 95% across. The minimum keeps the sample inside very
    // small images.
    const int sy = std::min(static_cast<int>(0.05 * H), H - 1);
    const int sx = std::min(static_cast<int>(0.95 * W), W - 1);
    const uint8_t* ps = img.Dst(sx, sy);
    const KvHsl s0 = KvToHsl(ps[0], ps[1], ps[2]);
    const int T = param.nVal_H;
    // The hue band is wrapped round the circle. A key hue of 120 with T = 40 gives 80 to 160; a
    // hue of 350 with T = 25 gives lo = 325 and hi = 15, and lo >= hi then selects PassC, which
    // joins the two ends with an "or".
    int hi = s0.h + T;
    if (hi > 360)
        hi -= 360;
    int lo = s0.h - T;
    if (lo < 0)
        lo += 360;
    // Chroma from which a pixel in the band is removed outright. A key chroma of 160 gives 108,
    // and PassB lowers that to 97.
    int thr = static_cast<int>(0.68 * s0.c);
    enum { PassA, PassB, PassC } pass;
    if (lo >= hi) {
        pass = PassC;
    } else if (s0.h < 190) {
        pass = PassA;
    } else {
        pass = PassB;
        thr = static_cast<int>(0.9 * thr);
    }

    int spill = 0; // of the most recent grey pixel with green spill
    for (int y = 0; y < H; ++y) {
        if (m_boStop.load(std::memory_order_relaxed))
            return -1;
        uint8_t* p = img.Dst(0, y);
        for (int x = 0; x < W; ++x, p += 4) {
            const int B = p[0], G = p[1], R = p[2];
            const KvHsl hsl = KvToHsl(B, G, R);
            const int h = hsl.h, c = hsl.c, l = hsl.l;
            int a = 255;
            if (pass != PassA) {
                const bool inBand = pass == PassC ? (h >= lo || h < hi) : (h >= lo && h < hi);
                if (inBand) {
                    if (c >= thr) {
                        a = 0;
                    } else {
                        // Below f a pixel is too grey to be judged by hue and stays. Between f and
                        // thr alpha falls in proportion: in PassB with l = 102, f is 19, and with
                        // thr = 97 a chroma of 58 gives 255 - 39 * 255 / 78 = 128. The divisor
                        // can't be 0, because c >= f and c < thr in whole numbers put thr at least
                        // 1 above f.
                        const double f = l / 255.0 * 10.0 + (pass == PassC ? 20.0 : 15.0);
                        if (c < f)
                            a = 255;
                        else
                            a = 255 - (std::abs(static_cast<int>(c - f)) * 255 / std::abs(static_cast<int>(thr - f)));
                    }
                }
            } else {
                // Weight of removal, 0 for keep and 255 for remove. In this pass the band starts
                // at the fixed hue 75 rather than at lo; the hues from 30 to 74 are handled on
                // their own further down.
                int w = 0;
                if (h >= 75 && h < hi) {
                    if (c >= thr) {
                        w = 255;
                    } else {
                        const double f = (1.0 - l / 255.0) * 10.0 + 15.0;
                        if (c < f) {
                            // Near-grey pixels stay opaque but lose green by the distance between
                            // blue and green, rounded down to an even number. Half of that
                            // distance is remembered in spill for the pixels that follow, also on
                            // later rows, so the result depends on the scan order and the rows
                            // can't be handled independently.
                            const int d = std::abs(B - G);
                            const int g = G - (d & ~1);
                            p[1] = static_cast<uint8_t>(g > 0 ? g : 0);
                            spill = d / 2;
                            w = 0;
                        } else {
                            w = std::abs(static_cast<int>(c - f)) * 255 / std::abs(static_cast<int>(thr - f));
                        }
                    }
                }
                if (h >= 30 && h < 75) {
                    // How far a hue between yellow and green counts as background, rising in four
                    // pieces: 0 to 14 up to hue 44, 15 to 105 up to 54, 115 to 223 up to 64, and
                    // 235 to 253 up to 74.
                    int m;
                    if (h < 45)
                        m = h - 30;
                    else if (h < 55)
                        m = 10 * h - 435;
                    else if (h < 65)
                        m = 12 * h - 545;
                    else
                        m = 2 * h + 105;
                    const double D = static_cast<double>(spill) * m;
                    // Moves green down and blue and red up by the remembered spill times m; a
                    // smaller divisor means a stronger shift. With spill 10 and hue 50, m is 65
                    // and D is 650, so the divisors 90, 110 and 45 give about +7, -6 and +14. With
                    // no spill so far nothing moves.
                    auto shift = [&](double dB, double dG, double dR) {
                        p[0] = Clamp8(static_cast<long>(B + D / dB));
                        p[1] = Clamp8(static_cast<long>(G - D / dG));
                        p[2] = Clamp8(static_cast<long>(R + D / dR));
                    };
                    // For these hues w is still 0, so strongly coloured pixels stay opaque.
                    // Between chroma 200 and 191 the removal fades in, from nothing to nine tenths
                    // of m, which avoids a hard edge against the next case.
                    if (c > 200) {
                        a = 255 - w;
                    } else if (c >= 191) {
                        const double k = m * (200 - c) / 10.0;
                        shift(120.0, 155.0, 60.0);
                        a = 255 - static_cast<int>(k);
                    } else if (c >= thr) {
                        shift(90.0, 110.0, 45.0);
                        a = 255 - m;
                    } else {
                        const double f2 = (1.0 - l / 255.0) * 10.0 + 30.0;
                        if (c < f2) {
                            a = 255;
                        } else {
                            // The same ramp as for the other passes, scaled by m. Here too f2 <= c
                            // < thr keeps the divisor at 1 or more.
                            const double k = static_cast<double>(m) * std::abs(static_cast<int>(c - f2)) /
                                             std::abs(static_cast<int>(thr - f2));
                            shift(120.0, 155.0, 60.0);
                            a = 255 - static_cast<int>(k);
                        }
                    }
                } else {
                    a = 255 - w;
                }
            }
            p[3] = Clamp8(a);
        }
    }

    // Composite: removed pixels are pulled toward the grey of red and blue.
    for (int y = 0; y < H; ++y) {
        uint8_t* p = img.Dst(0, y);
        for (int x = 0; x < W; ++x, p += 4) {
            const int a = p[3];
            // Opaque pixels must be skipped, since the division by 256 below would darken them
            // slightly.
            if (a == 255)
                continue;
            // Squaring alpha pulls half-removed pixels harder toward grey. With a = 128, q is 64,
            // and a green of 200 beside a grey of 50 becomes (191 * 50 + 64 * 200) / 256 = 87.
            // Alpha itself is left as it is.
            const int q = a * a / 255;
            const int grey = (p[2] + p[0]) / 2;
            for (int k = 0; k < 3; ++k)
                p[k] = static_cast<uint8_t>(((255 - q) * grey + q * p[k]) / 256);
        }
    }
    return 1;
}

// ---- Effect 18 ---------------------------------------------------------------------

int CKVBR::SkinTone(const KvBrImage& img, int iLeft, int iTop, int iWidth, int iHeight)
{
    double avgY = 0, avgCb = 0, avgCr = 0;
    if (!SkinMean(img, iLeft, iTop, iWidth, iHeight, &avgY, &avgCb, &avgCr))
        return 0;
    // The correction is the distance of the mean skin from a fixed target. Brightness moves by at
    // most 5 either way, so a mean Y of 160 lowers the picture by 5 and not by 13, while the two
    // colour differences are taken in full.
    const double diffY = std::clamp(avgY - 147.0, -5.0, 5.0);
    const double diffCb = avgCb - 109.0;
    const double diffCr = avgCr - 149.0;
    AppendLog(kSkinLog,
              QString::asprintf("[%s]:", qPrintable(QDateTime::currentDateTime().toString("yyyy/MM/dd, hh:mm:ss"))) +
                  QString::asprintf(" AvgY=%f", avgY) + QString::asprintf(" AvgCb=%f", avgCb) +
                  QString::asprintf(" AvgCr=%f", avgCr) + QString::asprintf(" DiffY=%f", diffY) +
                  QString::asprintf(" DiffCb=%f", diffCb) + QString::asprintf(" DiffCr=%f\n", diffCr));

    // The shift applies to every pixel, skin or not, and the destination's alpha is not written.
    for (int y = 0; y < img.iHeight; ++y)
        for (int x = 0; x < img.iWidth; ++x) {
            const uint8_t* s = img.Src(x, y);
            double Y, Cb, Cr;
            KvToYCbCr(s[2], s[1], s[0], &Y, &Cb, &Cr);
            Y = std::clamp(Y - diffY, 0.0, 255.0);
            Cb = std::clamp(Cb - diffCb, 0.0, 255.0);
            Cr = std::clamp(Cr - diffCr, 0.0, 255.0);
            int R, G, B;
            KvFromYCbCr(Y, Cb, Cr, &R, &G, &B);
            uint8_t* d = img.Dst(x, y);
            d[0] = static_cast<uint8_t>(B);
            d[1] = static_cast<uint8_t>(G);
            d[2] = static_cast<uint8_t>(R);
        }
    return 1;
}

// ---- Effect 19 ---------------------------------------------------------------------

double CKVBR::AutoLevelGamma(double dAvgY)
{
    // Bright skin needs no lift. From 130 down the exponent starts at 1.4 and grows as the skin
    // gets darker: a mean of 90 gives 40 / 80 + 1.4 = 1.9, and the limit of 2.2 is reached at 66.
    if (dAvgY > 130.0)
        return 1.0;
    return std::min((130.0 - dAvgY) / 80.0 + 1.4, 2.2);
}

int CKVBR::AutoLevel(const KvBrImage& img, int iLeft, int iTop, int iWidth, int iHeight)
{
    const int W = img.iWidth;
    const int x0 = static_cast<int>(static_cast<float>(W) / 3.0f);
    const int x1 = static_cast<int>(2.0f * static_cast<float>(W) / 3.0f);
    // The three top rows and a middle third are needed for the background test.
    if (img.iHeight < 3 || x1 <= x0)
        return -2;
    AppendLog(kLevelLog, QStringLiteral("AutoLevel"));
    // Mean of all colour bytes in the middle third of the top three rows: at a width of 300,
    // columns 100 to 199, hence 900 bytes. A mean of 240 or more counts as a white background, and
    // the picture is left alone.
    long sum = 0;
    for (int y = 0; y < 3; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = img.Src(x, y);
            sum += p[0] + p[1] + p[2];
        }
    const float fAvg = static_cast<float>(sum) / static_cast<float>(3 * 3 * (x1 - x0));
    if (fAvg >= 240.0f) {
        AppendLog(kLevelLog, QString::asprintf(" fAvg=%f >=240 ", double(fAvg)));
        return 0;
    }
    AppendLog(kLevelLog, QString::asprintf(" fAvg=%f < 240 ", double(fAvg)) + QString::asprintf(" x=%d", iLeft) +
                             QString::asprintf(" y=%d", iTop) + QString::asprintf(" W=%d", iWidth) +
                             QString::asprintf(" H=%d", iHeight));

    double avgY = 0, avgCb = 0, avgCr = 0;
    if (!SkinMean(img, iLeft, iTop, iWidth, iHeight, &avgY, &avgCb, &avgCr))
        return 0;
    AppendLog(kLevelLog, QString::asprintf(" dAvgY=%f   ", avgY));
    const double g = AutoLevelGamma(avgY);
    AppendLog(kLevelLog, QString::asprintf(" dgammaPara=%f \n", g));

    float t[256];
    // The curve bends upward from the dark end and keeps 0 and 255 in place. With g = 2, entry 51
    // is 255 - 255 * 0.8 * 0.8 = 91.8; with g = 1 the table is the identity.
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<float>(255.0 - 255.0 * std::pow((255 - i) / 255.0, g));
    for (int y = 0; y < img.iHeight; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t* s = img.Src(x, y);
            double Y, Cb, Cr;
            KvToYCbCr(s[2], s[1], s[0], &Y, &Cb, &Cr);
            // Only Y goes through the table. Cb and Cr are passed on unchanged, so the brightening
            // keeps the colour differences.
            Y = t[std::clamp(static_cast<int>(Y), 0, 255)];
            int R, G, B;
            KvFromYCbCr(Y, Cb, Cr, &R, &G, &B);
            uint8_t* d = img.Dst(x, y);
            d[0] = static_cast<uint8_t>(B);
            d[1] = static_cast<uint8_t>(G);
            d[2] = static_cast<uint8_t>(R);
        }
    return 1;
}

// ---- Effect 20 ---------------------------------------------------------------------

int CKVBR::IDRemoval(const KvBrImage& img, const tagKV_IDBR_PARAM& param)
{
    m_boStop.store(false, std::memory_order_relaxed);
    const int W = img.iWidth;
    const int H = img.iHeight;
    // The sample points and margins are percentages of the size. The image must have at least one
    // pixel, because the first destination pixel and the background sample are read without a
    // test.
    const int r12 = 12 * H / 100;
    const int xR = 82 * W / 100;
    const int xL = 18 * W / 100;
    auto alpha = [&](int x, int y) -> uint8_t& { return img.Dst(x, y)[3]; };

    // 1. A destination without alpha becomes opaque.
    if (img.Dst(0, 0)[3] == 0)
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                alpha(x, y) = 255;

    // 2. The background sample near the top right.
    const uint8_t* ps = img.Src(xR, r12);
    KvHsl s1 = KvToHsl(ps[0], ps[1], ps[2]);
    int hi = s1.h + 25;
    if (hi > 360)
        hi -= 360;
    int lo = s1.h - 25;
    if (lo < 0)
        lo += 360;
    const int c1 = s1.c;
    const int l1 = s1.l;
    const int q = c1 / 4;
    const int dl = std::abs(l1 - 50);

    // 3. Not a green screen: a white background only lightens the area above the head.
    if (lo >= hi || s1.h > 189 || c1 < 31 || l1 < 71) {
        const uint8_t* pw = img.Src(xL, 20 * H / 100);
        const KvHsl s2 = KvToHsl(pw[0], pw[1], pw[2]);
        if (s2.l < 236) {
            RemovalLog(s2, 2);
            return 0;
        }
        RemovalLog(s2, 0);
        const int start = 8 * H / 100;
        // Number of bands, each three rows high, searched from 8% of the height downward. At a
        // height of 400 that is 25 bands covering rows 32 to 106.
        const int n = static_cast<int>(6.3 * H / 100);
        if (n <= 0)
            return 0;
        std::vector<int> counts;
        try {
            counts.assign(static_cast<size_t>(n), 0);
        } catch (const std::bad_alloc&) {
            return -3;
        }
        for (int k = 0; k < n; ++k)
            for (int y = start + 3 * k; y < start + 3 * k + 3 && y < H; ++y)
                for (int x = xL; x < xR; ++x)
                    if (img.Src(x, y)[2] < 240)
                        ++counts[k];
        int kMin = 0;
        // The band with the fewest pixels of red below 240 wins, the topmost one on a tie. If even
        // that band holds more than 16% of its width in such pixels, no clear strip exists and the
        // colours stay.
        for (int k = 1; k < n; ++k)
            if (counts[k] < counts[kMin])
                kMin = k;
        if (counts[kMin] > 3 * (16 * W / 100))
            return 0;
        const int y0 = std::min(start + 3 * kMin + 1, H - 1);
        const uint8_t* pc = img.Src(19 * W / 100, y0);
        // The fill is the background colour moved halfway to white, 241 becoming 248. It is worked
        // out before the rows above y0 are overwritten, so it stays right when source and
        // destination share a buffer.
        const uint8_t fill[3] = {static_cast<uint8_t>((pc[0] + 255) / 2), static_cast<uint8_t>((pc[1] + 255) / 2),
                                 static_cast<uint8_t>((pc[2] + 255) / 2)};
        for (int y = 0; y < y0; ++y)
            for (int x = 0; x < W; ++x) {
                uint8_t* d = img.Dst(x, y);
                d[0] = fill[0];
                d[1] = fill[1];
                d[2] = fill[2];
            }
        return 1;
    }

    // 4. Green screen. The neighbours' greens are those of the source: the
    // rows above and the current row are kept as they were before writing.
    if (H > 8 && W > 6) {
        std::vector<uint8_t> prevRow(static_cast<size_t>(4) * W), curRow(static_cast<size_t>(4) * W);
        std::memcpy(prevRow.data(), img.Src(0, 3), static_cast<size_t>(4) * W);
        std::memcpy(curRow.data(), img.Src(0, 4), static_cast<size_t>(4) * W);
        for (int y = 4; y <= H - 5; ++y) {
            if (m_boStop.load(std::memory_order_relaxed))
                return -1;
            const uint8_t* up = prevRow.data();
            const uint8_t* cur = curRow.data();
            const uint8_t* down = img.Src(0, y + 1);
            for (int x = 2; x <= W - 5; ++x) {
                const uint8_t* p = cur + 4 * x;
                const int B = p[0], G = p[1], R = p[2];
                const KvHsl hsl = KvToHsl(B, G, R);
                const int h = hsl.h, c = hsl.c, l = hsl.l;
                uint8_t* d = img.Dst(x, y);
                // Twice the amount by which the four neighbours together exceed four times this
                // green, less 10. Neighbours of 200 around a green of 190 give 2 * (800 - 10 -
                // 760) = 60. At the end e is the lower bound of alpha, so fine dark detail
                // survives inside the screen.
                const int e = std::clamp(
                    2 * (cur[4 * (x + 1) + 1] - 10 + cur[4 * (x - 1) + 1] + up[4 * x + 1] + down[4 * x + 1] - 4 * G), 0,
                    255);
                int a;
                if (h >= 70 && h <= 164) {
                    // The chroma needed for full removal follows the lightness. With c1 = 160 and
                    // q = 40 it is 120 in the middle range, 140 at l = 75, and climbs back to 160
                    // at l = 255.
                    int cthr;
                    if (l < 101)
                        cthr = c1 - ((l - 50) * q) / 50;
                    else if (l < 206)
                        cthr = c1 - q;
                    else
                        cthr = c1 - ((255 - l) * q) / 50;
                    int w;
                    const int dRG = std::abs(R - G) / 2;
                    const int dBG = std::abs(B - G) / 2;
                    if (c >= cthr) {
                        w = 255;
                    } else {
                        const int f = l == 255 ? 25 : 15;
                        if (c < f) {
                            w = 0;
                            if (l < 101)
                                d[1] = Clamp8(G - dRG - dBG);
                            else if (l <= 150)
                                d[1] = Clamp8(G - ((dRG + dBG) * (150 - l)) / 50);
                        } else {
                            w = std::abs(c - f) * 255 / std::abs(cthr - f);
                            d[1] = Clamp8(G - dRG - dBG);
                            // Dark pixels are removed less. With a sample lightness of 120, dl is
                            // 70, and a pixel of l = 35 keeps half its weight.
                            if (l <= dl)
                                w = w * l / dl;
                        }
                    }
                    // Below hue 90 the weight is eased in, from 5% at hue 70 to 100% at 89.
                    // Squaring then lowers the middle values, 128 becoming 64, and turns a fully
                    // kept 255 into 254, the same value other hues get.
                    const int v = h < 90 ? 255 - (w * std::abs(5 * h - 345)) / 100 : 255 - w;
                    a = v * v / 256;
                } else {
                    a = 254;
                }
                if (h >= 41 && h <= 80 && c < c1 && l >= 40 && l <= 150) {
                    const double k = (l >= 60 && l <= 149) ? 1.0 : 0.0;
                    // Strength of the recolouring: full below 90% of the sample's chroma, then
                    // falling toward 0. With c1 = 160 a chroma of 152 gives 8 / -16 + 1 = 0.5. The
                    // new colours start from the source bytes, so they replace the green written
                    // above.
                    const double f =
                        c < 0.9 * c1 ? 1.0 : std::abs(static_cast<int>(c - 0.9 * c1)) / (-0.1 * c1) + 1.0;
                    d[0] = Clamp8(static_cast<long>(B + 0.5 * std::abs(B - G) * f * k));
                    d[1] = Clamp8(static_cast<long>(G - 0.5 * std::abs(R - G) * f * k));
                    d[2] = Clamp8(static_cast<long>(R + 2.0 * std::abs(R - G) * f * k));
                }
                d[3] = Clamp8(e < a ? a : e);
            }
            // The next row must be saved now, before the next turn writes to it; otherwise a
            // shared buffer would hand back altered greens.
            prevRow.swap(curRow);
            std::memcpy(curRow.data(), img.Src(0, y + 1), static_cast<size_t>(4) * W);
        }
    }

    auto columnSum = [&](int x, int rows) {
        long s = 0;
        for (int y = 0; y < rows; ++y)
            s += alpha(x, y);
        return s;
    };

    // 5. Left border.
    {
        const long S = columnSum(xL, r12);
        // Walking outward from xL, the first column whose alpha over the top rows exceeds one and
        // a half times that of column xL marks the leftover border. With none found, d stays xL
        // and limit is 30.
        const long thr = static_cast<long>(1.5 * S);
        int d = xL;
        for (int dd = 1; dd <= xL - 1; ++dd)
            if (columnSum(xL - dd, r12) > thr) {
                d = dd;
                break;
            }
        const int limit = (xL - d) + 30;
        int strip = limit + 2;
        bool found = false;
        for (int y = H - 1; y >= 0 && !found; --y)
            for (int x = 0; x < limit && x + 2 < W; ++x)
                if (alpha(x, y) + alpha(x + 1, y) + alpha(x + 2, y) < 2) {
                    strip = x + 2;
                    found = true;
                    break;
                }
        strip = std::min(strip, W);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < strip; ++x)
                alpha(x, y) = 0;
    }

    // 6. Right border, mirrored.
    {
        const long S = columnSum(xR, r12);
        const long thr = static_cast<long>(1.5 * S);
        int d = W - 1 - xR;
        for (int dd = 0; xR + 1 + dd <= W - 1; ++dd)
            if (columnSum(xR + 1 + dd, r12) > thr) {
                d = dd;
                break;
            }
        // xL serves as the width of the right margin too, which is the same or one column less.
        const int limit = (xL - d) + 30;
        int strip;
        if (limit <= 0) {
            strip = 2;
        } else {
            strip = limit + 2;
            bool found = false;
            for (int y = H - 1; y >= 0 && !found; --y)
                for (int x = 0; x < limit && x + 2 < W; ++x)
                    if (alpha(W - 1 - x, y) + alpha(W - 2 - x, y) + alpha(W - 3 - x, y) < 2) {
                        strip = x + 2;
                        found = true;
                        break;
                    }
        }
        strip = std::min(strip, W);
        for (int y = 0; y < H; ++y)
            for (int x = W - strip; x < W; ++x)
                alpha(x, y) = 0;
    }

    // 7. Top.
    {
        int d = r12;
        int passed = 0;
        for (int y = r12; y >= 0; --y, ++passed) {
            long s = 0;
            for (int x = xL; x < xR; ++x)
                s += alpha(x, y);
            // The sum is absolute, not scaled to the width: it takes at least 208 opaque pixels
            // between xL and xR. When no row reaches it, d stays r12 and just the top 12 rows are
            // cleared.
            if (s > 53000) {
                d = passed;
                break;
            }
        }
        // Clears through the row found and 11 more. With r12 = 48 and a hit at row 40, d is 8 and
        // rows 0 to 51 go.
        const int rows = std::min(r12 + 12 - d, H);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < W; ++x)
                alpha(x, y) = 0;
    }

    // 8. The eye region stays.
    const int lx = param.left_eye_x, ly = param.left_eye_y, rx = param.right_eye_x, ry = param.right_eye_y;
    // A zero coordinate means that the eyes are not known; the picture then counts as done without
    // this step or the log entry.
    if (lx == 0 || ly == 0 || rx == 0 || ry == 0)
        return 1;
    auto inX = [&](int v) { return v >= 0.15 * W && v <= 0.85 * W; };
    auto inY = [&](int v) { return v >= 0.15 * H && v <= 0.85 * H; };
    if (!inX(lx) || !inX(rx) || !inY(ly) || !inY(ry))
        return 1;
    // The box is measured from the left eye, two eye distances wide and 0.8 high. Eyes at x 200
    // and 300 with y 250 give columns 150 to 349 and rows 210 to 289. It comes after the border
    // steps so that it can restore alpha they cleared: 0 becomes 128, and 64 or more becomes 255.
    const int dx = std::abs(rx - lx);
    const int m = static_cast<int>(0.8 * dx);
    const int top = static_cast<int>(ly - 0.5 * m);
    const int left = static_cast<int>(lx - 0.5 * dx);
    for (int y = std::max(top, 0); y < std::min(top + m, H); ++y)
        for (int x = std::max(left, 0); x < std::min(left + 2 * dx, W); ++x)
            alpha(x, y) = static_cast<uint8_t>(std::min(2 * alpha(x, y) + 128, 255));

    // 9.
    RemovalLog(s1, 1);
    return 1;
}
