// The auto-fit engine: reference lines of the biometric conditions and the
// fit of a photo by its face.

#include "CKVIDAutoFit.h"

#include "CKVFaceDetect5.h"
#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QDateTime>
#include <QDir>
#include <QPixmap>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The debug copies of the photo go to the diagnostics folder, and only when
// diagnostics are switched on: they are customers' photos.
QString DebugImageFolder()
{
    // An empty result means "save nothing"; AutoFit tests for it before it writes a picture.
    if (!tessel::DiagnosticsEnabled())
        return QString();
    const QString strFolder = tessel::DiagnosticsFolder() + QStringLiteral("/IDImages");
    return tessel::EnsureFolder(strFolder) ? strFolder : QString();
}

// Condition limits and target sizes come from scene files. The checks and
// error codes see them as stored; the line and fit geometry works on values
// held within +-2^24, where none of its sums, differences and halves can
// overflow (a limit that far out has been reported already).
constexpr int32_t kGeometryLimit = 1 << 24;

// A limit of 2000000000 becomes 16777216. Whole numbers up to that size are also exact in a float,
// so the conversions to line coordinates lose nothing.
int32_t Held(int32_t v)
{
    return std::clamp(v, -kGeometryLimit, kGeometryLimit);
}

} // namespace

// Holds the three conditions within the geometry's range for its scope and
// puts the stored values back afterwards.
class CKVIDAutoFit::HeldConditions
{
public:
    // The stored conditions are copied in the initialiser list, before the loop below changes the
    // members. The fit object must outlive this one.
    explicit HeldConditions(CKVIDAutoFit* p) : m_p(p), m_rel(p->m_CondRel), m_abs(p->m_CondAbs), m_width(p->m_CondWidth)
    {
        for (tagKV_Condition* c : {&p->m_CondRel, &p->m_CondAbs, &p->m_CondWidth}) {
            c->lMin = Held(c->lMin);
            c->lMax = Held(c->lMax);
        }
    }
    // Runs on whichever return ends the scope. A change made to the conditions inside the scope is
    // lost here.
    ~HeldConditions()
    {
        m_p->m_CondRel = m_rel;
        m_p->m_CondAbs = m_abs;
        m_p->m_CondWidth = m_width;
    }
    // A copy would write the stored values back a second time when it ends.
    HeldConditions(const HeldConditions&) = delete;
    HeldConditions& operator=(const HeldConditions&) = delete;

private:
    CKVIDAutoFit* m_p;
    tagKV_Condition m_rel, m_abs, m_width;
};

// m_iErrType starts at 1, which GetRefLines returns as long as no check has found anything.
// m_RefLinesNum starts at 0, so no line can be stored before GetRefLineNum has run.
CKVIDAutoFit::CKVIDAutoFit()
    : m_RefLinesNum(0), m_iErrType(1), m_IsChgOffset(false), m_fTopMargin(0.0f), m_pCKVFaceDetect5(nullptr)
{
    std::memset(&m_CondRel, 0, sizeof(m_CondRel));
    std::memset(&m_CondAbs, 0, sizeof(m_CondAbs));
    std::memset(&m_CondWidth, 0, sizeof(m_CondWidth));
    std::memset(&m_FaceCoord, 0, sizeof(m_FaceCoord));
}

CKVIDAutoFit::~CKVIDAutoFit()
{
    ReleaseDetector();
}

// The tool gets the address of the pointer and nothing here clears it afterwards; the null test of
// a later call relies on the tool having done so.
void CKVIDAutoFit::ReleaseDetector()
{
    if (m_pCKVFaceDetect5) {
        CKVTool5 tool;
        tool.ReleaseRZ7Class(&m_pCKVFaceDetect5);
    }
}

// A null argument keeps the condition set earlier. The line count is not renewed here, so
// GetRefLineNum has to be called after a change.
bool CKVIDAutoFit::SetSPECCondition(tagKV_Condition* CondRel, tagKV_Condition* CondAbs, tagKV_Condition* CondWidth)
{
    auto take = [](tagKV_Condition* pIn, tagKV_Condition* pOut) {
        if (!pIn)
            return;
        *pOut = *pIn;
        // Limits of a condition that is switched off must not take part in the line counts or in
        // the checks of GetRefLines.
        if (pOut->bCond == 0)
            pOut->lMin = pOut->lMax = 0;
    };
    take(CondRel, &m_CondRel);
    take(CondAbs, &m_CondAbs);
    take(CondWidth, &m_CondWidth);
    return true;
}

// Must run before GetRefLines, since m_RefLinesNum bounds the writes there, and the caller's array
// needs that many entries. With a relative rule 1 of 300 to 360, an absolute rule of 40 to 60 and
// no width rule the count is 4 + 2 = 6.
int CKVIDAutoFit::GetRefLineNum()
{
    const tagKV_Condition& R = m_CondRel;
    const tagKV_Condition& A = m_CondAbs;
    const tagKV_Condition& Wc = m_CondWidth;
    // Rule 6 draws two boxes of four lines, the other rules two pairs of horizontal lines. Equal
    // limits make both boxes or pairs coincide, so half the lines are enough.
    int iRel = R.bCond == 0 ? 0 : (R.bCond == 6 ? 8 : 4);
    if (R.lMin == R.lMax)
        iRel /= 2;
    // Two zero limits mean that the rule has no values; GetRefLines leaves out its lines by the
    // same test.
    if (R.lMin == 0 && R.lMax == 0)
        iRel = 0;
    int iAbs = A.bCond != 0 ? 2 : 0;
    if (A.lMin == A.lMax)
        iAbs /= 2;
    if (A.lMin == 0 && A.lMax == 0)
        iAbs = 0;
    int iWidth = 0;
    // Rule 6 draws its own vertical lines, so the width rule adds none beside it.
    if (Wc.bCond == 1 && R.bCond != 6)
        iWidth = Wc.lMin == Wc.lMax ? 2 : 4;
    if (Wc.lMin == 0 && Wc.lMax == 0)
        iWidth = 0;
    m_RefLinesNum = iRel + iAbs + iWidth;
    return m_RefLinesNum;
}

// Stores a line over the full width and moves the place on. With no array or no room left it does
// nothing, so a count that is too small loses lines but does not write past the array.
void CKVIDAutoFit::AddHorizontal(tagKV_RefLine* pLines, int* piPlace, int W, float y, unsigned char bType)
{
    if (!pLines || *piPlace < 0 || *piPlace >= m_RefLinesNum)
        return;
    tagKV_RefLine& l = pLines[(*piPlace)++];
    l.P1 = {0.0f, y};
    l.P2 = {float(W), y};
    l.bLineType = bType;
}

void CKVIDAutoFit::AddVertical(tagKV_RefLine* pLines, int* piPlace, int H, float x, unsigned char bType)
{
    if (!pLines || *piPlace < 0 || *piPlace >= m_RefLinesNum)
        return;
    tagKV_RefLine& l = pLines[(*piPlace)++];
    l.P1 = {x, 0.0f};
    l.P2 = {x, float(H)};
    l.bLineType = bType;
}

// Kinds 1 to 3 measure from the top edge, the others from the bottom: at height 600, limits of 80
// to 100 from the bottom give lines at 520 and 500. Line type 2 keeps them apart from the type 1
// lines that AutoFit may move.
int CKVIDAutoFit::SetAbsLines(int W, int H, tagKV_RefLine* pLines, int* piPlace)
{
    const tagKV_Condition& A = m_CondAbs;
    const bool boTop = A.bCond >= 1 && A.bCond <= 3;
    const float y1 = boTop ? float(A.lMin) : float(H - A.lMin);
    const float y2 = boTop ? float(A.lMax) : float(H - A.lMax);
    AddHorizontal(pLines, piPlace, W, y1, 2);
    if (A.lMin != A.lMax)
        AddHorizontal(pLines, piPlace, W, y2, 2);
    return 0;
}

// Used when no absolute rule fixes an end of the measured part. The height left over by the larger
// limit is split, with fRatio of it above. At height 600, limits 300 to 400 and ratio 0.2 the
// outer pair is 40 and 440, and the inner pair, centred in it, 90 and 390.
int CKVIDAutoFit::SetRatioLines(int W, int H, tagKV_RefLine* pLines, int* piPlace, float fRatio)
{
    const tagKV_Condition& R = m_CondRel;
    // Tells AutoFit that these lines only have a default place and may be moved to the face.
    m_IsChgOffset = true;
    const float T = float(H - R.lMax) * fRatio;
    m_fTopMargin = T;
    AddHorizontal(pLines, piPlace, W, T, 1);
    AddHorizontal(pLines, piPlace, W, T + float(R.lMax), 1);
    if (R.lMin != R.lMax) {
        AddHorizontal(pLines, piPlace, W, T + float(R.lMax / 2 - R.lMin / 2), 1);
        AddHorizontal(pLines, piPlace, W, T + float(R.lMax / 2 + R.lMin / 2), 1);
    }
    return 0;
}

// Y1 and Y3 are the two limits of the absolute rule, and Y2 and Y4 lie at the relative distance
// from them. The pairs are the outermost and innermost arrangement that the limits allow.
int CKVIDAutoFit::SetRelLines(int W, int H, tagKV_RefLine* pLines, int* piPlace, bool boFromTop, int iMode)
{
    const tagKV_Condition& R = m_CondRel;
    const tagKV_Condition& A = m_CondAbs;
    int iCode = 0;
    int Y1, Y2, Y3, Y4;
    if (boFromTop) {
        Y1 = A.lMin;
        Y3 = A.lMax;
        if (iMode == 1) {
            // The second feature lies below the fixed one. Absolute limits 40 to 60 with relative
            // limits 300 to 360 give the pairs 40 and 400, 60 and 360; a target lower than 60 +
            // 360 = 420 gets code 8.
            Y2 = Y1 + R.lMax;
            Y4 = Y3 + R.lMin;
            if (H < A.lMax + R.lMax)
                iCode = 8;
        } else {
            // The second feature lies above the fixed one; code 9 reports that even the smallest
            // distance does not fit above the lowest allowed place.
            Y2 = Y1 - R.lMin;
            Y4 = Y3 - R.lMax;
            if (A.lMax < R.lMin)
                iCode = 9;
        }
    } else {
        Y1 = H - A.lMin;
        Y3 = H - A.lMax;
        if (iMode == 1) {
            Y2 = Y1 - R.lMax;
            Y4 = Y3 - R.lMin;
        } else {
            // From the bottom, at height 600 with absolute limits 80 to 100 and relative limits
            // 300 to 360, the lines are 520 and 200, then 500 and 160.
            Y2 = Y3 - R.lMin;
            Y4 = Y1 - R.lMax;
            if (H < A.lMax + R.lMax)
                iCode = 8;
        }
    }
    AddHorizontal(pLines, piPlace, W, float(Y1), 1);
    AddHorizontal(pLines, piPlace, W, float(Y2), 1);
    // The second pair needs differing relative limits, the same test by which GetRefLineNum counts
    // four lines instead of two.
    if (R.lMin != R.lMax) {
        AddHorizontal(pLines, piPlace, W, float(Y3), 1);
        AddHorizontal(pLines, piPlace, W, float(Y4), 1);
    }
    return iCode;
}

// The relative limits are percentages of the target area here. They are turned into a smaller and
// a larger box around the middle column, and a fTopMin and fTopMax of 0 mean that no absolute rule
// gives the top.
int CKVIDAutoFit::SetFaceAreaRatioLine(int W, int H, tagKV_RefLine* pLines, int* piPlace, float fTopMin,
                                       float fTopMax)
{
    const tagKV_Condition& R = m_CondRel;
    const tagKV_Condition& Wc = m_CondWidth;
    int iCode = 0;
    if (R.lMin < 0 || R.lMin > 100 || R.lMax < 0 || R.lMax > 100)
        iCode = 5;
    const qint64 S = qint64(W) * H; // the target area, beyond int for the largest targets
    const float pMin = float(R.lMin) / 100.0f;
    const float pMax = float(R.lMax) / 100.0f;
    const int Mid = W / 2;
    const float q = W > 0 ? float(H) / float(W) : 0.0f;
    float dMin = 0.0f, dMax = 0.0f;
    float wMin, wMax, hMin, hMax;
    // With a width rule the height follows from area divided by width; a zero width gives height 0
    // instead of a division by zero.
    if (Wc.bCond == 1) {
        wMin = float(Wc.lMin);
        wMax = float(Wc.lMax);
        hMin = wMin > 0 ? pMin * float(S) / wMin : 0.0f;
        hMax = wMax > 0 ? pMax * float(S) / wMax : 0.0f;
    } else {
        // Without a width rule the box takes the target's proportions. For 20 per cent of 400 x
        // 500 the area is 40000 and q is 1.25, which gives about 179 x 224.
        wMin = q > 0 ? std::sqrt(std::max(0.0f, pMin * float(S) / q)) : 0.0f;
        wMax = q > 0 ? std::sqrt(std::max(0.0f, pMax * float(S) / q)) : 0.0f;
        hMin = wMin * q;
        hMax = wMax * q;
        // The height here is the target height times the root of the share, so it passes the
        // target only above 100 per cent. The excess then widens the box instead.
        if (hMin > float(H)) {
            dMin = hMin - float(H);
            hMin = float(H);
        }
        if (hMax > float(H)) {
            dMax = hMax - float(H);
            hMax = float(H);
        }
    }
    float Y1, Y2;
    if (fTopMin == 0.0f && fTopMax == 0.0f) {
        // A fifth of the free height goes above the larger box, and the smaller box is centred in
        // it.
        fTopMin = fTopMax = 0.2f * (float(H) - hMax);
        Y1 = (hMax - hMin) / 2.0f + fTopMax;
        Y2 = (hMax + hMin) / 2.0f + fTopMax;
    } else {
        Y1 = fTopMax;
        Y2 = fTopMax + hMin;
    }
    // A percentage outside 0 to 100 is the finding to report; the fit test
    // would otherwise always hide it behind code 3.
    if (iCode != 5 &&
        !(fTopMax + hMin <= float(H) && fTopMin + hMax <= float(H) && wMax / 2.0f + float(Mid) <= float(W)))
        iCode = 3;
    AddHorizontal(pLines, piPlace, W, fTopMin, 1);
    AddHorizontal(pLines, piPlace, W, fTopMin + hMax, 1);
    // The vertical lines lie evenly about the middle and are held at the target's edges.
    AddVertical(pLines, piPlace, H, std::max(0.0f, float(Mid) - (dMin + wMin) / 2.0f), 1);
    AddVertical(pLines, piPlace, H, std::min(float(W), float(Mid) + (dMin + wMin) / 2.0f), 1);
    if (R.lMin != R.lMax) {
        AddHorizontal(pLines, piPlace, W, Y1, 1);
        AddHorizontal(pLines, piPlace, W, Y2, 1);
        AddVertical(pLines, piPlace, H, std::max(0.0f, float(Mid) - (dMax + wMax) / 2.0f), 1);
        AddVertical(pLines, piPlace, H, std::min(float(W), float(Mid) + (dMax + wMax) / 2.0f), 1);
    }
    return iCode;
}

// Lines are stored in a fixed order: absolute, relative, then width from the end of the array.
// Findings do not stop the drawing; a later one replaces an earlier one, so 7 overrides 3 and a
// code from the line geometry overrides both.
int CKVIDAutoFit::GetRefLines(int DstWidth, int DstHeight, tagKV_RefLine* pRefLines)
{
    const tagKV_Condition& A = m_CondAbs;
    const tagKV_Condition& R = m_CondRel;
    const tagKV_Condition& Wc = m_CondWidth;

    if (A.lMin < 0 || A.lMax < 0 || R.lMin < 0 || R.lMax < 0 || Wc.lMin < 0 || Wc.lMax < 0)
        m_iErrType = 3;
    if (DstHeight < A.lMax || DstHeight < R.lMax || DstWidth < Wc.lMax)
        m_iErrType = 3;
    if (A.lMin > A.lMax || R.lMin > R.lMax || Wc.lMin > Wc.lMax)
        m_iErrType = 7;
    // A, R and Wc refer to the members, so from here on they show the held values. The checks
    // above must stay before this line to see the stored ones.
    const HeldConditions held(this);
    const int W = Held(DstWidth), H = Held(DstHeight);

    int iPlace = 0;
    // These tests have to match those in GetRefLineNum, or lines and reserved places no longer
    // agree.
    const bool boAbsCounted = !(A.lMin == 0 && A.lMax == 0);
    const bool boRelCounted = !(R.lMin == 0 && R.lMax == 0);
    const bool boWidthCounted = !(Wc.lMin == 0 && Wc.lMax == 0);

    if (A.bCond != 0 && boAbsCounted)
        SetAbsLines(W, H, pRefLines, &iPlace);

    int iCode = 0;
    const int a = A.bCond;
    // The relative rule measures between two features. Where the absolute rule already fixes one
    // of them, SetRelLines hangs the lines on it; with unrelated features SetRatioLines places
    // them by a share of the free height. For rule 1 the fixed ends are kind 1 at the top and kind
    // 5 at the bottom.
    switch (R.bCond) {
    case 0:
        break;
    case 1:
        if (a == 0 || a == 2 || a == 3 || a == 4) {
            if (boRelCounted)
                SetRatioLines(W, H, pRefLines, &iPlace, 0.2f);
        } else if (a == 1) {
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, true, 1);
        } else if (a == 5) {
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, false, 2);
        }
        break;
    case 2:
        if (a == 0 || a == 1 || a == 3 || a == 4) {
            if (boRelCounted)
                SetRatioLines(W, H, pRefLines, &iPlace, 0.35f);
        } else if (a == 2) {
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, true, 1);
        } else if (a == 5) {
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, false, 2);
        }
        break;
    case 3:
        if (a == 0 || a == 2 || a == 5) {
            if (boRelCounted)
                SetRatioLines(W, H, pRefLines, &iPlace, 0.2f);
        } else if (a == 1 || a == 3 || a == 4) {
            // One call serves three kinds: 1 measures downwards from a line set from the top, 3
            // upwards from such a line, and 4 upwards from a line set from the bottom.
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, a != 4, a == 1 ? 1 : 2);
        }
        break;
    case 4:
        if (a == 0 || a == 1 || a == 5) {
            if (boRelCounted)
                SetRatioLines(W, H, pRefLines, &iPlace, 0.35f);
        } else if (a == 2 || a == 3 || a == 4) {
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, a != 4, a == 2 ? 1 : 2);
        }
        break;
    case 5:
        if (a == 0 || a == 1 || a == 2) {
            if (boRelCounted)
                SetRatioLines(W, H, pRefLines, &iPlace, 0.55f);
        } else if (a == 3) {
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, true, 1);
        } else if (a == 4 || a == 5) {
            if (boRelCounted)
                iCode = SetRelLines(W, H, pRefLines, &iPlace, false, 2);
        }
        break;
    case 6:
        // The area rule is not combined with these kinds. The result is 0 and m_iErrType keeps its
        // value, but the absolute lines are already in the array.
        if (a >= 2 && a <= 5)
            return 0;
        if (boRelCounted) {
            if (a == 1)
                iCode = SetFaceAreaRatioLine(W, H, pRefLines, &iPlace, float(A.lMin), float(A.lMax));
            else if (a == 0)
                iCode = SetFaceAreaRatioLine(W, H, pRefLines, &iPlace, 0.0f, 0.0f);
        }
        break;
    default:
        break;
    }
    if (iCode)
        m_iErrType = iCode;

    // Filled from the end of the array, into the two or four places that GetRefLineNum counted for
    // this rule. For width 400 and limits 200 to 240 the lines are at 100 and 300, then 80 and
    // 320.
    if (Wc.bCond == 1 && R.bCond != 6 && boWidthCounted && pRefLines) {
        const int n = m_RefLinesNum;
        auto put = [&](int iIndex, int x) {
            if (iIndex < 0 || iIndex >= n)
                return;
            tagKV_RefLine& l = pRefLines[iIndex];
            l.P1 = {float(x), 0.0f};
            l.P2 = {float(x), float(H)};
            l.bLineType = 1;
        };
        put(n - 1, (W - Wc.lMin) / 2);
        put(n - 2, (Wc.lMin + W) / 2);
        if (Wc.lMin != Wc.lMax) {
            put(n - 3, (W - Wc.lMax) / 2);
            put(n - 4, (Wc.lMax + W) / 2);
        }
    }
    return m_iErrType;
}

// Gives the face of the last successful AutoFit. A fit that fails leaves the record alone, so the
// coordinates may belong to an earlier photo.
bool CKVIDAutoFit::GetIDCoord(tagKV_FaceCoord* FaceCoord)
{
    if (!FaceCoord || m_FaceCoord.Face.fTop == 0.0f)
        return false;
    *FaceCoord = m_FaceCoord;
    return true;
}

// Finds the face, takes the scale from the width or relative rule, then the shift from the
// absolute rule, and last moves the lines to the face. Every return of 0 comes before the first
// write to the outputs, so they stay untouched then. For moving lines, GetRefLineNum and
// GetRefLines must have run on the same array before.
int CKVIDAutoFit::AutoFit(QPixmap* pSrcImage, double dstWidth, double dstHeight, double* offsetX, double* offsetY,
                          float* scaleRatio, tagKV_RefLine* pRefLines, tagKV_Rect* DefaultFace, float)
{
    ReleaseDetector();
    if (!pSrcImage || pSrcImage->isNull() || !offsetX || !offsetY || !scaleRatio)
        return 0;
    // A target that is not a number or beyond the geometry's range fits nothing.
    if (!(std::fabs(dstWidth) <= kGeometryLimit) || !(std::fabs(dstHeight) <= kGeometryLimit))
        return 0;
    // Covers the rest of the call; the stored limits come back on every return below.
    const HeldConditions held(this);
    // Only from the program folder, never through the library search path.
    CKVTool5 tool;
    m_pCKVFaceDetect5 =
        static_cast<CKVFaceDetect5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKVFaceDetect5")));
    if (!m_pCKVFaceDetect5)
        return 0;

    const tagKV_Condition& R = m_CondRel;
    const tagKV_Condition& A = m_CondAbs;
    const tagKV_Condition& Wc = m_CondWidth;
    const float fPhotoW = float(pSrcImage->width());
    const float fPhotoH = float(pSrcImage->height());
    // The smallest size of the photo's proportions that covers the target: 3000 x 4000 for a
    // target of 400 x 500 gives 400 x 533.
    const QSize scaled = pSrcImage->size().scaled(QSize(int(dstWidth), int(dstHeight)), Qt::KeepAspectRatioByExpanding);

    const QString strTime = QDateTime::currentDateTime().toString(QStringLiteral("ddhhmmss"));
    const QString strDebug = DebugImageFolder();
    if (!strDebug.isEmpty())
        pSrcImage->save(strDebug + QStringLiteral("/") + strTime + QStringLiteral(".jpg"));

    // DetectFace also returns true when it found nothing, so both answers are needed.
    if (!m_pCKVFaceDetect5->DetectFace(pSrcImage, DefaultFace, 0, 100, 300, 3.0f) || !m_pCKVFaceDetect5->HasFace()) {
        ReleaseDetector();
        return 0;
    }
    if (!strDebug.isEmpty()) {
        // The marks go on a copy, so that the caller's photo stays unmarked.
        QPixmap copy = pSrcImage->copy();
        m_pCKVFaceDetect5->DrawFace(&copy);
        copy.save(strDebug + QStringLiteral("/Detect_") + strTime + QStringLiteral(".jpg"));
    }
    const tagKV_FaceCoord F = m_pCKVFaceDetect5->m_FaceCoord;

    float fTarget = 1.0f, fDetect = 1.0f, fScaleFaceWidth = 1.0f;
    // Width rule.
    if (Wc.bCond == 0 && R.bCond == 0) {
        if (fPhotoW < fPhotoH) {
            fDetect = fPhotoW;
            fTarget = float(scaled.width());
        } else {
            fDetect = fPhotoH;
            fTarget = float(scaled.height());
        }
    } else if (Wc.bCond == 1 && R.bCond != 6) {
        fTarget = float((Wc.lMin + Wc.lMax) / 2);
        fDetect = F.Face.fWidth;
        fScaleFaceWidth = fDetect != 0.0f ? fTarget / fDetect : 1.0f;
    }
    // Relative rule.
    switch (R.bCond) {
    case 0:
        if (Wc.bCond == 0) {
            if (fPhotoW > fPhotoH) {
                fDetect = fPhotoW;
                fTarget = float(scaled.width());
            } else {
                fDetect = fPhotoH;
                fTarget = float(scaled.height());
            }
        }
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5: {
        // The distance in photo pixels between the two features that the rule names.
        switch (R.bCond) {
        case 1: fDetect = F.Face.fHeight; break;
        case 2: fDetect = F.Face.fDown - F.Crown.y; break;
        case 3: fDetect = F.LeftEye.y - F.Face.fTop; break;
        case 4: fDetect = F.LeftEye.y - F.Crown.y; break;
        default: fDetect = F.Face.fDown - F.LeftEye.y; break;
        }
        // Equal limits of 300 aim at 285, except for rule 5, while limits of 300 to 360 aim at
        // their middle, 330.
        if (R.lMin == R.lMax && R.bCond != 5)
            fTarget = 0.95f * float(R.lMin);
        else
            fTarget = float((R.lMin + R.lMax) / 2);
        if (fDetect > 0.0f) {
            const float k = fTarget / fDetect;
            // At this scale the photo would leave part of the target empty, so the face is made as
            // large as the rule allows. A photo 1000 wide at k 0.3 covers only 300 of a target of
            // 400.
            if (fPhotoW * k < float(dstWidth) || fPhotoH * k < float(dstHeight))
                fTarget = float(R.lMax);
        }
        break;
    }
    case 6:
        // Target and find are areas here, not lengths.
        fDetect = 1.35f * float(F.lFaceArea);
        fTarget = ((float(R.lMin) / 100.0f + float(R.lMax) / 100.0f) / 2.0f) * float(dstWidth) * float(dstHeight);
        break;
    default:
        break;
    }
    // A distance of zero or less gives no usable scale, and the division below needs a positive
    // one.
    if (fDetect <= 0.0f) {
        ReleaseDetector();
        return 0;
    }
    if (R.bCond == 0 && Wc.bCond == 0)
        fScaleFaceWidth = 1.0f;
    // The face-width factor cancels out when it is not zero, which leaves 1.01 times fTarget /
    // fDetect. A target of 330 for a detected 1100 gives about 0.303.
    float s = fScaleFaceWidth * 1.01f * (fTarget / (fDetect * fScaleFaceWidth));
    // A ratio of areas needs its root to become a scale for lengths: 0.25 becomes 0.5.
    if (R.bCond == 6)
        s = std::sqrt(s);
    *scaleRatio = s;
    const float fHeadTop = s * F.Face.fTop;
    const float fDstH = float(dstHeight);

    // Vertical shift.
    auto target = [&]() -> float {
        // A single limit of 40 aims at 42, and limits of 40 to 60 aim at 50.
        return A.lMin == A.lMax ? 1.05f * float(A.lMin) : float((A.lMin + A.lMax) / 2);
    };
    switch (A.bCond) {
    case 0: {
        // The shares are those GetRefLines passes to SetRatioLines, so the photo and the default
        // lines follow the same split.
        float r = 0.2f, fExtent = F.Face.fHeight, fFeature = F.Face.fTop;
        switch (R.bCond) {
        case 2: r = 0.35f; fExtent = F.Face.fDown - F.Crown.y; fFeature = F.Crown.y; break;
        case 3: r = 0.2f; fExtent = F.LeftEye.y - F.Face.fTop; fFeature = F.Face.fTop; break;
        case 4: r = 0.35f; fExtent = F.LeftEye.y - F.Crown.y; fFeature = F.Crown.y; break;
        case 5: r = 0.55f; fExtent = F.Face.fDown - F.LeftEye.y; fFeature = F.LeftEye.y; break;
        default: break;
        }
        // M is where the feature should be and P where it lies with the photo's top edge on the
        // target's. At height 600 with a scaled extent of 400, M is 40; a P of 100 moves the photo
        // up by 60. A P below M gives no shift, since moving down would bare a strip at the top.
        const float M = r * (fDstH - s * fExtent);
        const float P = s * fFeature;
        *offsetY = M <= P ? double(M - P) : 0.0;
        break;
    }
    case 1:
    case 2:
    case 3: {
        const float fFeature = A.bCond == 1 ? F.Face.fTop : (A.bCond == 2 ? F.Crown.y : F.LeftEye.y);
        float M = target();
        const float P = s * fFeature;
        // A feature above the aim stays there while it is within the limits, and is otherwise
        // moved down just to the smaller limit. With 40 to 60 the aim is 50: a P of 45 gives shift
        // 0, a P of 30 gives 10.
        if (P < M) {
            M = P;
            if (P <= float(A.lMin))
                M = float(A.lMin);
        }
        *offsetY = double(M - P);
        break;
    }
    case 4:
    case 5: {
        const float fFeature = A.bCond == 4 ? F.LeftEye.y : F.Face.fDown;
        const float P = s * fFeature;
        auto shift = [&](float M) {
            // The same rule measured from the bottom, where the larger limit is the higher place.
            // At height 600 with 80 to 100 the aim is 510: a P of 505 stays, a P of 480 moves down
            // to 500.
            if (P < M) {
                M = P;
                if (P <= fDstH - float(A.lMax))
                    M = fDstH - float(A.lMax);
            }
            return double(M - P);
        };
        *offsetY = shift(fDstH - target());
        // The top of the head would be cut off, so the shift is taken again for the smaller limit,
        // the lowest place the rule allows.
        if (*offsetY + fHeadTop < 0.0)
            *offsetY = shift(fDstH - float(A.lMin));
        break;
    }
    default:
        break;
    }

    *offsetX = dstWidth / 2.0 - double(s) * double(F.MiddleFace.x);
    // Up to here the shifts place the photo's top left corner; callers get them relative to a
    // centred photo. A scaled width of 500 on a target of 400 gives Cx 50, so a corner at -50
    // becomes the offset 0.
    const double Cx = (double(s) * fPhotoW - dstWidth) / 2.0;
    const double Cy = (double(s) * fPhotoH - dstHeight) / 2.0;
    *offsetY += Cy;
    *offsetX += Cx;

    // Lines that follow the face.
    if (m_IsChgOffset && Wc.bCond != 1 && R.bCond >= 1 && R.bCond <= 5 && pRefLines) {
        // The two features between which the relative rule measures, as in the scale above.
        float f1, f2;
        switch (R.bCond) {
        case 1: f1 = F.Face.fTop; f2 = F.Face.fDown; break;
        case 2: f1 = F.Crown.y; f2 = F.Face.fDown; break;
        case 3: f1 = F.Face.fTop; f2 = F.LeftEye.y; break;
        case 4: f1 = F.Crown.y; f2 = F.LeftEye.y; break;
        default: f1 = F.LeftEye.y; f2 = F.Face.fDown; break;
        }
        int aiLines[4];
        int iFound = 0;
        for (int i = 0; i < m_RefLinesNum; ++i) {
            // Only type 1 lines move. Finds beyond the fourth are counted but not stored, so any
            // number other than two or four leaves the lines where they are.
            if (pRefLines[i].bLineType == 1) {
                if (iFound < 4)
                    aiLines[iFound] = i;
                ++iFound;
            }
        }
        // The part of the scaled photo above the target's top edge; taking it off turns a scaled
        // photo position into a target position.
        const float mv = float((double(s) * fPhotoH - dstHeight) / 2.0 - *offsetY);
        const float half = float((R.lMax - R.lMin) / 4);
        auto setY = [&](int iLine, float y) {
            pRefLines[iLine].P1.y = y;
            pRefLines[iLine].P2.y = y;
        };
        if (iFound == 2) {
            setY(aiLines[0], s * f1 - mv);
            setY(aiLines[1], s * f2 - mv);
        } else if (iFound == 4) {
            setY(aiLines[0], s * f1 - mv - half);
            setY(aiLines[1], s * f1 - mv + half);
            setY(aiLines[2], s * f2 - mv - half);
            setY(aiLines[3], s * f2 - mv + half);
        }
    }

    // Kept for GetIDCoord, in pixels of the unscaled photo.
    m_FaceCoord = F;
    ReleaseDetector();
    return 1;
}
