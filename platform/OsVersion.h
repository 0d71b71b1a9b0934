#ifndef TESSEL_OS_VERSION_H
#define TESSEL_OS_VERSION_H

// The station's table of operating-system releases. The table is written
// for the release facts a Windows system reports (platform id, version,
// product type, suite mask, the R2 flag and whether a 32-bit process runs on
// a 64-bit system); on this platform none of them exists, so osVersion() is
// all zero and every release code is 0, "not recognised".

#include <cstdint>

namespace tessel {

struct OsVersionInfo
{
    uint32_t platformId = 0;  // 1 the 9x family, 2 the NT family
    uint32_t major = 0;
    uint32_t minor = 0;
    uint8_t productType = 0;  // 1 workstation; 0 when the extended facts are missing
    uint16_t suiteMask = 0;
    bool serverR2 = false;
    bool wow64 = false;       // a 32-bit process on a 64-bit system
};

// The release facts of the running system.
OsVersionInfo osVersion();

// The release code of the facts, 0 when the release is not in the table.
// From 8 upward even codes are 32-bit systems and the next odd code the same
// release in 64 bits.
int windowsVersionCode(const OsVersionInfo& info);

} // namespace tessel

#endif
