#ifndef KV_SLIDER_LEVEL_H
#define KV_SLIDER_LEVEL_H

// The level (0 to 255, 128 neutral) of a slider block of the effect
// plug-ins: the slider value nVal within nMin..nMax (the range always takes
// in 0), scaled onto nOffsetN levels below neutral (1 to 127, else 128) and
// nOffsetP levels above it (1 to 126, else 127). 128 for an empty range.

#include <algorithm>

inline int KvSliderLevel(int nOffsetN, int nOffsetP, int nMin, int nMax, int nVal)
{
    if (nMax <= nMin)
        return 128;
    const int lo = nMin > 0 ? 0 : nMin;
    const int hi = nMax < 0 ? 0 : nMax;
    const int spanBelow = (nOffsetN >= 1 && nOffsetN <= 127) ? nOffsetN : 128;
    const int spanAbove = (nOffsetP >= 1 && nOffsetP <= 126) ? nOffsetP : 127;
    const int v = std::clamp<int>(nVal, lo, hi);
    int b;
    if (v < 0) {
        b = static_cast<int>(128.0f - (static_cast<float>(v) / static_cast<float>(lo) * spanBelow + 0.5f));
    } else {
        if (hi == 0)
            return 128;
        b = static_cast<int>(static_cast<float>(v) / static_cast<float>(hi) * spanAbove + 0.5f + 128.0f);
    }
    return b & 0xFF;
}

#endif
