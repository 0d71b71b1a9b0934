// Money rounding of the toolbox.

#include "CStationTool.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <system_error>

float CStationTool::RoundPrice(float fValue, unsigned char bMethod, int iDecimals)
{
    if (!std::isfinite(fValue))
        return fValue;

    // The shortest decimal form that reads back as the same float:
    // digits d.ddd and a power of ten, so value = M x 10^e exactly.
    char buf[48];
    const std::to_chars_result written =
        std::to_chars(buf, buf + sizeof(buf) - 1, fValue, std::chars_format::scientific);
    *written.ptr = '\0';
    const char* p = buf;
    const bool bNegative = (*p == '-');
    if (bNegative)
        ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') {
            mantissa = mantissa * 10 + std::uint64_t(*p - '0');
            ++digits;
        }
    }
    int exponent = 0;
    if (*p == 'e')
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), written.ptr, exponent);
    const int e = exponent - (digits - 1);

    // Work on the magnitude with one decimal more than is kept: methods 1
    // and 2 add 5 or 9 in that place (away from zero), then that place is
    // dropped. When the value has no digit at or beyond that place, nothing
    // is dropped and it stays as it is.
    const long long shift = static_cast<long long>(e) + iDecimals + 1;
    if (shift >= 1)
        return fValue;
    std::uint64_t scaled = mantissa;
    for (long long i = 0; i < -shift && scaled != 0; ++i)
        scaled /= 10;
    scaled += (bMethod == 1) ? 5 : (bMethod == 2) ? 9 : 0;
    const std::uint64_t kept = scaled / 10;
    if (kept == 0)
        return 0.0f;

    // kept x 10^-iDecimals, read as the nearest float.
    char out[64];
    std::snprintf(out, sizeof(out), "%s%llue%lld", bNegative ? "-" : "", static_cast<unsigned long long>(kept),
                  -static_cast<long long>(iDecimals));
    float fResult = 0.0f;
    const char* end = out;
    while (*end)
        ++end;
    if (std::from_chars(out, end, fResult).ec != std::errc())
        return fValue; // beyond the range of a float
    return fResult;
}
