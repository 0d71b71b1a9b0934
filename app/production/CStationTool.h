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
};

#endif
