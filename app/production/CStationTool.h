#ifndef CSTATION_TOOL_H
#define CSTATION_TOOL_H

// The station's tool object: callers create it on the stack for one call of
// its operations (price rounding, composition geometry, the page builders
// and renderers, the version probe).

#include <QtGlobal>

class CStationTool
{
public:
    CStationTool() = default;

    // Nonzero when the process is a 32-bit process on a 64-bit system.
    int IsWow64();
    // The release code of the operating system, 0 when it is not recognised
    // (always so on this platform).
    int GetWindowsVersion();

    // Rounds a money amount to iDecimals decimals by one of the station's
    // rounding methods: 0 (and any value but 1 and 2) cuts off toward zero,
    // 1 rounds half away from zero, 2 raises the last kept decimal away from
    // zero whenever the dropped part reaches one tenth of it. The amount is
    // taken as the decimal number it shows (4.35 is 4.35, not the binary
    // 4.3499999), and the steps are exact decimal steps, so 4.35 and 19.99
    // stay as they are when cut off. Values that are not finite come back
    // unchanged.
    static float RoundPrice(float fValue, unsigned char bMethod, int iDecimals);
};

#endif
