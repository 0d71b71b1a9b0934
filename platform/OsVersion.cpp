/*
 * Maps release facts to a code by platform, then version, then edition, adding 1 for 64 bits where
 * codes come in pairs.
 */
#include "OsVersion.h"

namespace tessel {

OsVersionInfo osVersion() { return OsVersionInfo(); }

int windowsVersionCode(const OsVersionInfo& info)
{
    const int bits64 = info.wow64 ? 1 : 0;
    if (info.platformId == 1) {
        if (info.minor == 90)
            return 3;
        return info.minor < 10 ? 1 : 2;
    }
    if (info.platformId != 2)
        return 0;
    const bool workstation = info.productType == 1;
    // A 6.1 workstation with wow64 set gives 20 + 1 = 21.
    if (info.major == 6 && info.minor == 1)
        return (workstation ? 20 : 18) + bits64;
    if (info.major == 6 && info.minor == 0)
        return (workstation ? 14 : 16) + bits64;
    // The suite bit goes first: with it set, a workstation gets 8 or 9 too.
    if (info.major == 5 && info.minor == 2) {
        if (info.suiteMask & 0x8000)
            return 8 + bits64;
        if (workstation)
            return bits64 ? 7 : 0;
        return (info.serverR2 ? 12 : 10) + bits64;
    }
    if (info.major == 5 && info.minor == 1)
        return 6;
    if (info.major == 5 && info.minor == 0)
        return 5;
    if (info.major == 4)
        return 4;
    return 0;
}

} // namespace tessel
