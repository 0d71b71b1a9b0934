/*
 * Converts one colour between RGB and hue, saturation and lightness, keeping no state between
 * calls. HSLtoRGB_CM derives two bounds from saturation and lightness, and FunRGB_CM reads each
 * channel off the same hue curve, shifted by 120 degrees for red and blue.
 */
#include "CConvertP.h"

void CConvertP::RGBtoHSL_CM(const double* pDataRGB, double* pDataHSL) const
{
    const double r = pDataRGB[0], g = pDataRGB[1], b = pDataRGB[2];
    enum { kRed, kGreen, kBlue } maxChannel;
    double maxV, minV;
    if (r > g) {
        if (r > b) {
            maxV = r;
            maxChannel = kRed;
        } else {
            maxV = b;
            maxChannel = kBlue;
        }
    } else {
        if (g > b) {
            maxV = g;
            maxChannel = kGreen;
        } else {
            maxV = b;
            maxChannel = kBlue;
        }
    }
    if (r < g)
        minV = r < b ? r : b;
    else
        minV = g < b ? g : b;

    const double delta = maxV - minV;
    const double sum = maxV + minV;
    const double l = sum / 2.0;
    // Grays leave here because delta is 0; this also keeps black and white away from the divisions
    // by sum and 2 - sum.
    if (maxV == minV) {
        pDataHSL[0] = 0.0;
        pDataHSL[1] = 0.0;
        pDataHSL[2] = l;
        return;
    }
    const double s = l <= 0.5 ? delta / sum : delta / (2.0 - sum);
    double h;
    switch (maxChannel) {
    case kRed: h = (g - b) / delta; break;
    case kGreen: h = 2.0 + (b - r) / delta; break;
    default: h = 4.0 + (r - g) / delta; break;
    }
    // A red maximum with more blue than green gives a negative hue that needs the wrap: (1, 0,
    // 0.5) gives -30, hence 330.
    h *= 60.0;
    if (h > 360.0)
        h -= 360.0;
    else if (h < 0.0)
        h += 360.0;
    pDataHSL[0] = h;
    pDataHSL[1] = s;
    pDataHSL[2] = l;
}

void CConvertP::HSLtoRGB_CM(const double* pDataHSL, double* pDataRGB) const
{
    const double h = pDataHSL[0], s = pDataHSL[1], l = pDataHSL[2];
    // m2 is the highest channel and m1 the lowest. Hue 330, saturation 1 and lightness 0.5 give 1
    // and 0, and blue, read at hue 210, becomes 0.5.
    const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    if (s == 0.0) {
        pDataRGB[0] = pDataRGB[1] = pDataRGB[2] = l;
        return;
    }
    pDataRGB[0] = FunRGB_CM(m1, m2, h + 120.0);
    pDataRGB[1] = FunRGB_CM(m1, m2, h);
    pDataRGB[2] = FunRGB_CM(m1, m2, h - 120.0);
}

double CConvertP::FunRGB_CM(double m1, double m2, double hue)
{
    // One turn is enough, as HSLtoRGB_CM shifts a hue of 0 to 360 by at most 120.
    if (hue > 360.0)
        hue -= 360.0;
    else if (hue < 0.0)
        hue += 360.0;
    double v;
    if (hue < 60.0)
        v = m1 + (m2 - m1) * hue / 60.0;
    else if (hue < 180.0)
        v = m2;
    else if (hue < 240.0)
        v = m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    else
        v = m1;
    if (v > 1.0)
        v = 1.0;
    else if (v < 0.0)
        v = 0.0;
    return v;
}
