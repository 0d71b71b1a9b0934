#ifndef KV_CCONVERTP_H
#define KV_CCONVERTP_H

// RGB and hue/saturation/lightness in double precision: RGB channels 0 to 1,
// hue in degrees from 0 up to 360, saturation and lightness 0 to 1.

class CConvertP
{
public:
    CConvertP() = default;
    virtual ~CConvertP() = default;

    // Ties of the maximum go to the later channel (red, green, blue), so
    // R = G > B counts as green and magenta (1, 0, 1) as blue.
    void RGBtoHSL_CM(const double* pDataRGB, double* pDataHSL) const;
    void HSLtoRGB_CM(const double* pDataHSL, double* pDataRGB) const;
    // One channel of HSLtoRGB_CM, clamped to 0 .. 1.
    static double FunRGB_CM(double m1, double m2, double hue);
};

#endif
