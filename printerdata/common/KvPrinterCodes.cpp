/*
 * Translates numeric job codes into display text through fixed switch tables, with no state kept
 * between calls. Model and media names come back as pointers to string literals, which stay valid
 * for the whole run and must not be freed. Colour mode names are written into the caller's buffer
 * instead, because one fallback contains the mode number. That path first asks the table of the
 * model's group and then uses the card printer test to choose the fallback text.
 */
#include "KvPrinterCodes.h"

#include <cstdio>

namespace kvprinter {

bool IsCardPrinterRow(uint32_t model)
{
    switch (model) {
    case 16: case 28: case 29: case 32: case 33: case 34:
        return true;
    default:
        return false;
    }
}

bool IsPTRow(uint32_t model)
{
    switch (model) {
    case 31: case 36: case 37: case 100: case 102: case 105: case 106:
        return true;
    default:
        return false;
    }
}

const char* ModelName(uint32_t model)
{
    switch (model) {
    case 1: return "417QK";
    case 2: return "417QT";
    case 3: return "428QK";
    case 4: return "Vorenda";
    case 5: return "417W";
    case 6: return "428QT";
    case 7: return "42bKF";
    case 8: return "417KF";
    case 9: return "519QT";
    case 10: return "OSKEN";
    case 11: return "Vorenda KR";
    case 13: return "OSKEN JJ";
    case 15: return "41yQK_QT";
    case 16: return "DR861";
    case 17: return "Vorenda G";
    case 18: return "428 Mist";
    case 24: return "T915";
    case 25: return "T935";
    case 26: return "KT-jF915";
    case 27: return "425KF";
    case 28: return "DR871";
    case 29: return "DR881";
    case 30: return "T938";
    case 31: return "R227";
    case 32: return "DR971";
    case 33: return "KF8yyy : DR881-customerize";
    case 34: return "JOSA : DR881-customerize for long card";
    case 36: return "TRR227";
    case 37: return "R239";
    case 38: return "DERVA R664";
    case 39: return "Tulvan U22R";
    case 40: return "R427";
    case 100: return "R627";
    case 101: return "R827";
    case 102: return "GKR_FTB2";
    case 103: return "R837";
    case 104: return "dorvu_3KF2";
    case 105: return "KOMELTE KR-231";
    case 106: return "Mirabelago r627UU";
    case 107: return "R867";
    case 108: return "R637";
    case 109: return "R027";
    default: return "Others";
    }
}

const char* MediaName(uint32_t model, uint32_t mediaCode)
{
    switch (mediaCode) {
    // The model matters for this code only; the other media names are the same on every row.
    case 0: return model == 100 ? "RMJ Paper" : "Photo Paper";
    case 1: return "Sticker";
    case 2: return "K Paper";
    case 3: return "KK Paper";
    case 4: return "YMCYMC Paper";
    case 5: return "UVD Paper";
    case 6: return "UVD 4.8ms print mode";
    case 64: return "NDV Media";
    case 65: return "NDV Media Quality mode";
    case 80: return "Suvo Raxi media";
    case 81: return "Suvo Raxi media Quality mode";
    // Matches the bare flag only: 130, the flag with code 2, ends as "Unknown", so split a
    // combined media byte before asking for its name.
    case 128: return "Mug Paper";
    default: return "Unknown";
    }
}

namespace {

// Returns nullptr for a mode the model's group does not list, leaving the fallback text to
// ColorModeName.
const char* GroupColorModeName(uint32_t model, uint32_t mode)
{
    // Tested before the model, so mode 0 has this name on every row, even an unknown one.
    if (mode == 0)
        return "No Color Preference";
    switch (model) {
    case 6: case 7: case 27:
        switch (mode) {
        case 1: return "Original";
        case 2: return "Redish color mode";
        default: return nullptr;
        }
    case 9:
        switch (mode) {
        case 1: return "Original";
        case 2: return "Redish color mode";
        case 3: return "Portrait";
        case 4: return "Landscape";
        case 5: return "ICM";
        default: return nullptr;
        }
    case 100: case 101: case 105: case 106:
        switch (mode) {
        case 6: return model == 101 ? "Passport ID(6)" : "Not support(6)";
        case 7: return "Kelv Classic(7)";
        default: return nullptr;
        }
    // The same rows as in IsCardPrinterRow; a row added to only one of the two lists would get
    // card names without the numbered fallback, or the reverse.
    case 16: case 28: case 29: case 32: case 33: case 34:
        switch (mode) {
        case 1: return "Enhance Red";
        case 2: return "Enhance Yellow";
        case 241: return "Kelv Basic Color";
        case 242: return "Kelv Zerba Color";
        case 243: return "Kelv Fargo Color";
        case 244: return "Kelv Data Card Color";
        case 245: return "Kelv Evolis Color";
        case 257: return "General Red";
        case 258: return "General Yellow";
        default: return nullptr;
        }
    // Takes every model not listed above, known or not: mode 7 is "Kelv Brisa(7)" on model 24 but
    // "Kelv Classic(7)" on model 100.
    default:
        switch (mode) {
        case 6: return "Kelv Classic(6)";
        case 7: return "Kelv Brisa(7)";
        default: return nullptr;
        }
    }
}

} // namespace

void ColorModeName(uint32_t model, uint32_t colorMode, char* pBuf, size_t nSize)
{
    if (!pBuf || nSize == 0)
        return;
    if (const char* name = GroupColorModeName(model, colorMode))
        std::snprintf(pBuf, nSize, "%s", name);
    else if (IsCardPrinterRow(model))
        std::snprintf(pBuf, nSize, "Unknown - Color Mode:%u", colorMode);
    else
        std::snprintf(pBuf, nSize, "%s", "Unknown");
}

} // namespace kvprinter
