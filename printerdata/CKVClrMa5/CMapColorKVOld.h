#ifndef KV_CMAPCOLORKVOLD_H
#define KV_CMAPCOLORKVOLD_H

// The older algorithmic colour mapper: saturation boost by hue band, the six
// primaries moved to the printer's hues and lightnesses, a saturation limit
// and a target-gamma curve with a lifted shadow end; gray for the black-only
// media and a second plane set for the media with two panel sets.
//
// Destination: three channels derived from blue, green and red, planar
// (planes of the width rounded up to 4) or interleaved in the source's
// geometry; ink amounts unless DataMode bit 1 asks for light values.

#include <cstdint>

class CConvertP;

class CMapColorKVOld
{
public:
    CMapColorKVOld();
    virtual ~CMapColorKVOld() = default;

    // Replaces every parameter; always true.
    bool CMSetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode);
    // Always true.
    bool CMConvert(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                   uint32_t ImageHeight, uint8_t DataMode);
    void CMConvertToGray(const uint8_t* pOrgImage, uint8_t* pDstImage, uint32_t BytePerLine, uint32_t ImageWidth,
                         uint32_t ImageHeight, uint8_t DataMode);
    void InitialParameter();
    void ModifySbyL(double Lh, double* pHSL) const;
    // Writes the second plane set behind the first. PixelStep is the byte
    // step of an interleaved pixel (3 or 4, as the first image was written).
    void DoSecondPlane(uint8_t* pDstImage, uint32_t ImageWidth, uint32_t ImageHeight, uint32_t BytePerLine,
                       bool IfInter, bool IfInv, bool IfColor, uint32_t PixelStep = 3) const;

    struct HueLight { double hue; double light; };
    struct HueGamma { uint8_t GammaMode; double Gamma; };

    HueLight HL[6];
    double DstGammaT;
    HueGamma HueG[6];
    bool IfNon;
    bool IfMug;
    uint8_t IfChange[6];
    uint32_t PrinterModel;
    uint8_t PrintMediaType;

    // The target-gamma table of a conversion (for the current DstGammaT).
    void BuildGammaTable(uint8_t* pTable) const;
    void BuildGrayTable(uint8_t* pTable) const;

private:
    // Results (red-, green-, blue-derived, before the output curve) of one
    // colour pixel, through the target-gamma table pGamma.
    void MapPixel(const CConvertP& conv, uint8_t R, uint8_t G, uint8_t B, const uint8_t* pGamma,
                  uint8_t* pRes) const;
};

#endif
