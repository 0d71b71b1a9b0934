// The JPEG quality estimate from the quantisation tables of a file.

#include "JpegQuality.h"

#include <QFile>

#include <cmath>

namespace listitem {

// Walks the segments marker by marker and reads values only from those marked 0xFFDB. The first
// table with a non-zero id ends the scan.
double EstimateJpegQuality(const QString& strFile, bool* pboOpened)
{
    if (pboOpened)
        *pboOpened = false;
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    if (pboOpened)
        *pboOpened = true;
    auto next = [&file](int* pb) {
        char c;
        if (!file.getChar(&c))
            return false;
        *pb = static_cast<unsigned char>(c);
        return true;
    };
    int b0 = 0, b1 = 0;
    if (!next(&b0) || !next(&b1) || b0 != 0xFF || b1 != 0xD8)
        return -1;
    float q[3] = {0, 0, 0};
    // Tables worth 90 for id 0 and 80 for id 1 give q = 90, 80, 80: the mean 83.33 plus 4.9 twice
    // makes 93.13.
    auto result = [&q]() {
        const float f1 = float(0.49 * std::fabs(q[0] - q[1]));
        const float f2 = float(0.49 * std::fabs(q[0] - q[2]));
        return double((q[0] + q[1] + q[2]) / 3.0f + f1 + f2);
    };
    for (;;) {
        // The next marker.
        int b = 0, iMarker = 0;
        for (;;) {
            if (!next(&b))
                return 0;
            if (b != 0xFF)
                continue;
            // A run of 0xFF bytes is fill before one marker; 0xFF 0x00 is a stuffed data byte, so
            // the search goes on.
            do {
                if (!next(&b))
                    return 0;
            } while (b == 0xFF);
            if (b == 0x00)
                continue;
            iMarker = 0xFF00 + b;
            break;
        }
        int hi = 0, lo = 0;
        if (!next(&hi) || !next(&lo))
            return -1;
        // The length counts its own two bytes; a length below 2 is taken as an empty segment.
        int iRemain = qMax(0, ((hi << 8) | lo) - 2);
        // The payload is read past, so that an 0xFF inside it is not taken for a marker.
        if (iMarker != 0xFFDB) {
            while (iRemain-- > 0)
                if (!next(&b))
                    return -1;
            continue;
        }
        while (iRemain > 0) {
            int t = 0;
            if (!next(&t))
                return -1;
            --iRemain;
            t &= 0x0F;
            float fSum = 0;
            int iCount = 0;
            if (iRemain > 0) {
                if (!next(&b))
                    return -1;
                --iRemain;
                // The first value, the DC one, is read but not summed, hence the divisor iCount -
                // 1: 63 values of 3 give 100 - 189 / 63 = 97.
                iCount = 1;
                while (iCount < 64 && iRemain > 0) {
                    if (!next(&b))
                        return -1;
                    --iRemain;
                    fSum += float(b);
                    ++iCount;
                }
            }
            // A table without values counts as all zero.
            const float fValue = iCount > 1 ? 100.0f - fSum / float(iCount - 1) : 100.0f;
            if (t > 2)
                return result();
            // Table 0 fills all three entries; table 1 then replaces the last two.
            for (int k = t; k < 3; ++k)
                q[k] = fValue;
            if (t != 0)
                return result();
        }
    }
}

} // namespace listitem
