#ifndef KV_CMAPCOLORKV_H
#define KV_CMAPCOLORKV_H

// The algorithmic colour mapper: works in a linear-light HSL space. Source
// values are decoded through a 256-entry table, hues are warped sector by
// sector towards the printer's primaries, lightness and saturation are
// reshaped, and the result is encoded through a 4096-entry table that
// carries the print gamma. Two generations of the per-pixel algorithm:
// 2002-09 (models 4, 11, 17) and 2003-02 (models 3, 6, 7, 9, 10, 12, 13, 27).
//
// Destination: outputs 0, 1, 2 derived from blue, green and red (yellow,
// magenta, cyan as ink), planar or interleaved in the source's geometry.

#include <cstdint>

class CMapColorKV
{
public:
    CMapColorKV();
    virtual ~CMapColorKV() = default;

    void SetColorMode(uint16_t Mode);
    void SetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode);
    void InitialMapColorDef();
    // Always true; models outside the two generations write nothing.
    bool Convert(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                 uint32_t ImageHeight, uint8_t DataMode);
    // Stored only: no conversion of this mapper fades.
    void SetFadingLength(int32_t nFromTop, int32_t nFromBtn);

    bool DoMC200209(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                    uint32_t ImageHeight, uint8_t DataMode);
    bool DoMC200302(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                    uint32_t ImageHeight, uint8_t DataMode);
    void ModifySbyL(double Lh, double* pHSL) const;
    void ModifySbyL200302(double Lh, double* pHSL) const;
    void DoSomeVivid(double* TmpHSL) const;
    void CMConvertToGray(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                         uint32_t ImageHeight, uint8_t DataMode);
    // PixelStep: byte step of an interleaved pixel (as the first image was
    // written: 3, or 4 for a 4-byte source).
    void DoSecondPlane(uint8_t* pDstImage, uint32_t ImageWidth, uint32_t ImageHeight, uint32_t BytePerLine,
                       bool IfInter, bool IfInv, bool IfColor, uint32_t PixelStep = 3) const;
    // The sector warp of one non-gray pixel: hue to the printer's primaries
    // and lightness to the primary's lightness. Returns that lightness.
    double SectorWarp(double* TmpHSL) const;

    struct tagMapColorDefPar
    {
        double PrimaryHue[6];
        double PrimaryLight[6];
        double OrgHue[6];
        double DstHue[6];
        double LeftRate[6];
        double RightRate[6];
    };

    tagMapColorDefPar MapColorDefPar;
    double TableInvsRGB[256];
    uint8_t TablesRGB[4096];
    uint32_t PrinterModel;
    double DstGammaT;
    double MaxSatRate;
    bool IfNon;
    bool IfMug;
    bool IfVivid;
    uint8_t SpDefMode;
    uint8_t PrintMediaType;
    uint8_t PrintUserMode;
    uint16_t ColorMode;
    int32_t m_FadingTop;
    int32_t m_FadingBtn;
};

#endif
