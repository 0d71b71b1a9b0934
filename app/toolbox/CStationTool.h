#ifndef TESSEL_STATION_TOOL_H
#define TESSEL_STATION_TOOL_H

// The station's shared toolbox. Its operations keep no state; they are
// called through the class.

class CStationTool
{
public:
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
