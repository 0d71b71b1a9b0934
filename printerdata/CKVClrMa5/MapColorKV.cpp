// The algorithmic mapper's configuration, sector warp and saturation steps.
#include "CMapColorKV.h"

#include <cmath>
#include <cstring>

namespace {

// Sets up the algorithmic mapper and supplies the colour steps its per-pixel loops call.
// InitialMapColorDef turns model, media, user mode and colour mode into hue sectors, a target
// gamma and two lookup tables, and Convert picks the generation that reads them. Per colour pixel,
// SectorWarp moves hue and lightness and returns the sector's lightness, which the saturation caps
// take as Lh. The decoding table yields linear light, in which the HSL steps work, and the
// encoding table brings it back to bytes. SetColorMode just stores its value, so a change reaches
// the sectors and tables with the next SetModelTypeMode.
enum Group { groupNone, groupB, groupC, groupD, groupE };

Group GroupOf(uint32_t model)
{
    switch (model) {
    case 4: case 11: case 17: return groupB;
    case 3: case 10: case 12: case 13: return groupC;
    case 6: case 7: case 27: return groupD;
    case 9: return groupE;
    default: return groupNone;
    }
}

// One entry per 60-degree hue sector. org[k] is the source hue that lands on dst[k], and both lie
// strictly inside sector k because the warp rates divide by distances to its edges. hue[k] and
// light[k] belong to the primary at the sector's start.
struct SectorSet
{
    double org[6], dst[6], hue[6], light[6];
};

const SectorSet kSetB = {{37.5, 90, 157.5, 195, 270, 330},
                         {30, 105, 142.5, 210, 255, 345},
                         {0, 60, 105, 150, 240, 300},
                         {0.5, 0.5, 0.625, 0.725, 0.53125, 0.53125}};
const SectorSet kSetC = {{42.25, 90, 157.5, 195, 270, 330},
                         {30, 105, 142.5, 210, 255, 345},
                         {0, 60, 105, 150, 240, 300},
                         {0.5, 0.5, 0.625, 0.725, 0.53125, 0.53125}};
const SectorSet kSetD = {{45, 90, 157.5, 195, 270, 330},
                         {30, 105, 142.5, 210, 255, 345},
                         {0, 60, 105, 150, 240, 300},
                         {0.5, 0.5, 0.53125, 0.675, 0.53125, 0.53125}};
const SectorSet kSetE0 = {{40.625, 80, 157.5, 195, 270, 330},
                          {30, 100, 142.5, 210, 255, 345},
                          {0, 60, 110, 150, 240, 300},
                          {0.5, 0.5, 0.5625, 0.625, 0.53125, 0.5}};
const SectorSet kSetE1 = {{45, 85, 157.5, 195, 270, 330},
                          {30, 105, 140.5, 210, 255, 345},
                          {359, 62, 117, 150, 240, 300},
                          {0.5, 0.53125, 0.625, 0.6, 0.53125, 0.5}};

} // namespace

CMapColorKV::CMapColorKV()
    : PrinterModel(3), DstGammaT(1.5), MaxSatRate(1.0), IfNon(false), IfMug(false), IfVivid(false), SpDefMode(0),
      PrintMediaType(0), PrintUserMode(5), ColorMode(1), m_FadingTop(0), m_FadingBtn(0)
{
    // The defaults describe a colour set-up, so InitialMapColorDef runs to its end and fills all
    // of this; a new object can convert at once.
    std::memset(&MapColorDefPar, 0, sizeof MapColorDefPar);
    std::memset(TableInvsRGB, 0, sizeof TableInvsRGB);
    std::memset(TablesRGB, 0, sizeof TablesRGB);
    InitialMapColorDef();
}

void CMapColorKV::SetColorMode(uint16_t Mode) { ColorMode = Mode; }

void CMapColorKV::SetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode)
{
    // The top bit is a flag and the low seven bits the media code: 0x83 means a mug on media 3.
    IfMug = (MediaType & 0x80) != 0;
    PrintMediaType = static_cast<uint8_t>(MediaType & 0x7F);
    PrinterModel = Model;
    PrintUserMode = UserMode;
    InitialMapColorDef();
}

void CMapColorKV::SetFadingLength(int32_t nFromTop, int32_t nFromBtn)
{
    m_FadingTop = nFromTop < 0 ? 0 : nFromTop;
    m_FadingBtn = nFromBtn < 0 ? 0 : nFromBtn;
}

void CMapColorKV::InitialMapColorDef()
{
    tagMapColorDefPar& p = MapColorDefPar;
    // 1. User mode.
    if (PrintUserMode == 0) {
        // User mode 0 bypasses the colour steps. The conversions then read neither the sectors nor
        // the tables, so these can keep their earlier contents.
        IfNon = true;
        DstGammaT = 1.5;
        return;
    }
    IfNon = false;
    if (PrintUserMode <= 3)
        DstGammaT = 1.8;
    else if (PrintUserMode <= 6)
        DstGammaT = 1.5;
    else if (PrintUserMode <= 9)
        DstGammaT = 1.3;
    else
        DstGammaT = 1.5;

    // 2. Model.
    const Group group = GroupOf(PrinterModel);
    const SectorSet* set = nullptr;
    switch (group) {
    case groupB:
        set = &kSetB;
        // The model shifts the gamma chosen by user mode: mode 2 on a group C model gives 1.8 +
        // 0.15 = 1.95.
        DstGammaT -= 0.1;
        break;
    case groupC:
        set = &kSetC;
        MaxSatRate = 0.5;
        DstGammaT += 0.15;
        break;
    case groupD:
        set = &kSetD;
        MaxSatRate = 0.5;
        DstGammaT -= 0.15;
        break;
    case groupE:
        MaxSatRate = 0.5;
        if (ColorMode == 0) {
            set = &kSetE0;
        } else if (ColorMode == 1) {
            set = &kSetE1;
        } else if (ColorMode == 2) {
            IfVivid = true;
            set = &kSetE1;
        }
        break;
    case groupNone:
        break;
    }
    if (set) {
        std::memcpy(p.OrgHue, set->org, sizeof p.OrgHue);
        std::memcpy(p.DstHue, set->dst, sizeof p.DstHue);
        std::memcpy(p.PrimaryHue, set->hue, sizeof p.PrimaryHue);
        std::memcpy(p.PrimaryLight, set->light, sizeof p.PrimaryLight);
    }

    // 3. Variant of sector 0.
    const int variant = (PrintUserMode >= 1 && PrintUserMode <= 9) ? (PrintUserMode - 1) % 3 : 1;
    // User modes 1 to 9 run in threes, and the middle one keeps the set's own sector 0. Mode 6
    // gives variant 2, so group C takes 48.25 and 30 here. Both tables are indexed by Group, which
    // ties their column order to the enum.
    if (variant != 1 && group != groupNone) {
        static const double s_org[2][5] = {{0, 30, 30, 30, 30}, {0, 45, 48.25, 52.5, 52.5}};
        static const double s_dst[2][5] = {{0, 37.5, 30, 30, 30}, {0, 30, 30, 30, 30}};
        const int v = variant == 0 ? 0 : 1;
        p.OrgHue[0] = s_org[v][group];
        p.DstHue[0] = s_dst[v][group];
        p.PrimaryHue[0] = 0.0;
        p.PrimaryLight[0] = 0.5;
    }

    // 4. Media: the gray media use only the target gamma. A mug on a colour
    // medium converts in colour, so it goes on to its own rates and tables
    // (stopping here would leave those of an earlier configuration).
    if (PrintMediaType == 2 || (IfMug && PrintMediaType == 3))
        return;
    // These terms cancel the model shifts above, so this medium ends with the plain user-mode
    // gamma.
    if (PrintMediaType == 3) {
        switch (group) {
        case groupB: DstGammaT += 0.1; break;
        case groupC: DstGammaT -= 0.15; break;
        case groupD: DstGammaT += 0.15; break;
        default: break;
        }
        return;
    }

    // 5. Rates of the hue warp.
    for (int k = 0; k < 6; ++k) {
        // Two straight pieces meet at OrgHue. In set B, sector 0 has rates 30/37.5 = 0.8 on the
        // left and 30/22.5 = 1.333 on the right.
        const double minH = 60.0 * k, maxH = minH + 60.0;
        p.LeftRate[k] = (p.DstHue[k] - minH) / (p.OrgHue[k] - minH);
        p.RightRate[k] = (maxH - p.DstHue[k]) / (maxH - p.OrgHue[k]);
    }

    // 6. Decoding table.
    for (int i = 0; i < 256; ++i) {
        double n;
        if (group == groupD)
            n = i <= 11 ? 0.0 : (i - 12) / 243.0;
        else if (group == groupC)
            n = i <= 15 ? 0.0 : (i - 16) / 239.0;
        else
            n = i / 255.0;
        // Standard sRGB decoding to linear light. In groups C and D the darkest codes were already
        // flattened to 0, while 255 still gives 1.
        TableInvsRGB[i] = n <= 0.03928 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4);
    }

    // 7. Encoding table with the print gamma.
    const double heatGamma = 1.5, invsRGBGamma = 1.0 / 2.4;
    // A larger DstGammaT gives a smaller exponent and so a lighter result: 1.8 gives 0.833.
    const double dstGamma = heatGamma / DstGammaT;
    for (int i = 0; i < 4096; ++i) {
        double v = i / 4095.0;
        v = v <= 0.00304 ? 12.92 * v : 1.055 * std::pow(v, invsRGBGamma) - 0.055;
        if (v > 1.0)
            v = 1.0;
        v = std::pow(v, dstGamma);
        TablesRGB[i] = static_cast<uint8_t>(static_cast<long long>(255.0 * v + 0.5));
    }
}

bool CMapColorKV::Convert(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                          uint32_t ImageHeight, uint8_t DataMode)
{
    switch (PrinterModel) {
    case 4: case 11: case 17:
        return DoMC200209(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
    case 3: case 6: case 7: case 9: case 10: case 12: case 13: case 27:
        return DoMC200302(pOrgImage, pDstImage, BytePerLine, ImageWidth, ImageHeight, DataMode);
    default:
        // Other models report success with the destination untouched.
        return true;
    }
}

// Changes hue and lightness in place, leaves saturation alone and returns the lightness
// interpolated between the sector's two primaries. The hue must be at least 0 and below 360, or k
// would index past the six sectors.
double CMapColorKV::SectorWarp(double* TmpHSL) const
{
    const tagMapColorDefPar& p = MapColorDefPar;
    const double HLsRGB = TableInvsRGB[128];
    double H = TmpHSL[0];
    const double S = TmpHSL[1];
    double L = TmpHSL[2];
    const int k = static_cast<int>(H) / 60;
    const double StH = 60.0 * k, EndH = StH + 60.0;
    // With set B unmodified, hue 45 lies right of 37.5 and becomes 60 - 15 * 1.333 = 40. Both
    // branches give 30 at 37.5, so the warp has no jump.
    if (H < p.OrgHue[k])
        H = (H - StH) * p.LeftRate[k] + StH;
    else
        H = EndH - (EndH - H) * p.RightRate[k];
    const double Rate = (H - StH) / 60.0;
    const int next = (k + 1) % 6;
    const double StL = p.PrimaryLight[k], EndL = p.PrimaryLight[next];
    double MinH = p.PrimaryHue[k], MaxH = p.PrimaryHue[next];
    if (MinH < 0.0)
        MinH += 360.0;
    // Lets a sector run across 360: from 359 to 62 becomes 359 to 422, and the result is wrapped
    // back below.
    if (MinH > MaxH)
        MaxH += 360.0;
    const double RealHL = (EndL - StL) * Rate + StL;
    // The pivot slides from linear mid-gray at saturation 0 to 0.5 at saturation 1. A RealHL of
    // 0.5 makes HalfL equal to it, and lightness then passes unchanged.
    const double TmpDB = (0.5 - HLsRGB) * S + HLsRGB;
    const double HalfL = (RealHL - 0.5) * HLsRGB + TmpDB;
    if (L > HalfL)
        L = 1.0 - (1.0 - L) / (1.0 - TmpDB) * (1.0 - HalfL);
    else
        L = L / TmpDB * HalfL;
    H = (MaxH - MinH) * Rate + MinH;
    if (H >= 360.0)
        H -= 360.0;
    TmpHSL[0] = H;
    TmpHSL[2] = L;
    return RealHL;
}

namespace {

// The saturation cap of both generations; weaken scales what it takes away.
void CapSaturation(double Lh, double* pHSL, double weaken)
{
    double lmax, lmin;
    if (Lh > 0.5) {
        lmax = Lh;
        lmin = 1.0 - Lh;
    } else {
        lmin = Lh;
        lmax = 1.0 - Lh;
    }
    // A primary at mid lightness needs no cap, and leaving here also keeps the division below away
    // from zero.
    if (lmax - lmin < 0.00001)
        return;
    const double L = pHSL[2];
    if (L >= lmax)
        return;
    // For Lh 0.625 the cap is 0.75 up to L 0.5, then rises linearly to 1 at L 0.625; L 0.5625
    // gives 0.875.
    double rateS = lmin / 0.5;
    if (L > 0.5) {
        const double t = (L - 0.5) / ((lmax - lmin) / 2.0);
        rateS = t + rateS * (1.0 - t);
    }
    if (rateS >= 1.0)
        return;
    // A weaken of 0.5 halves the reduction, so a cap of 0.75 becomes 0.875.
    rateS = 1.0 - weaken * (1.0 - rateS);
    if (pHSL[1] > rateS)
        pHSL[1] = rateS;
}

} // namespace

void CMapColorKV::ModifySbyL(double Lh, double* pHSL) const { CapSaturation(Lh, pHSL, 1.0); }

void CMapColorKV::ModifySbyL200302(double Lh, double* pHSL) const { CapSaturation(Lh, pHSL, MaxSatRate); }

// Boosts saturation for hues between 60 and 300, with strength fading in and out over the outer 60
// degrees at each end. Fully gray and fully saturated colours stay as they are.
void CMapColorKV::DoSomeVivid(double* TmpHSL) const
{
    const bool redish = PrinterModel == 9 && ColorMode == 2;
    const double SGamma = redish ? 2.5 : 1.5;
    const double SGamma_slope = redish ? 2.0 : 1.0;
    const double div_num = 120.0;
    const double H = TmpHSL[0];
    double S = TmpHSL[1];
    if (!(H > 60.0 && S > 0.0 && S < 1.0))
        return;
    double NegS, e;
    if (H < 120.0) {
        NegS = (H - 60.0) / 1200.0;
        e = (H - 60.0) / div_num + SGamma_slope;
    } else if (H < 240.0) {
        NegS = 0.05;
        e = SGamma;
    } else if (H < 300.0) {
        NegS = (300.0 - H) / 1200.0;
        e = (300.0 - H) / div_num + SGamma_slope;
    } else {
        return;
    }
    // Near-grays are damped so they do not pick up a tint, and stronger colours are raised. At hue
    // 180 with exponent 1.5, saturation 0.04 falls to 0.02 and 0.5 rises to about 0.627; the
    // pieces meet at NegS and Neg2S.
    const double Neg2S = 2.0 * NegS, InvNeg2S = 1.0 - Neg2S;
    if (S < NegS)
        S = S / 2.0;
    else if (S < Neg2S)
        S = (S - NegS) * 1.5 + NegS * 0.5;
    else
        S = (1.0 - std::pow((1.0 - S) / InvNeg2S, e)) * InvNeg2S + Neg2S;
    TmpHSL[1] = S;
}
