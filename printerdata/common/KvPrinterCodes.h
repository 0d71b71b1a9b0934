#ifndef KV_PRINTER_CODES_H
#define KV_PRINTER_CODES_H

// The codes with which a printing host describes a job to the printer-data
// libraries: the printer model index, the media byte (bit 7 the mug flag,
// bits 0 to 6 the media code), the user mode and the colour mode, and the
// text names that go with them.

#include <cstddef>
#include <cstdint>

namespace kvprinter {

// Media codes (the media byte without its mug flag).
enum MediaCode : uint8_t {
    mediaPhoto = 0,
    mediaSticker = 1,
    mediaK = 2,      // black only
    mediaKK = 3,     // black with a second black panel
    mediaYMCYMC = 4, // colour with a second colour panel set
    mediaUVD = 5,
    mediaUVD48 = 6,
    mediaNDV = 64,
    mediaNDVQuality = 65,
    mediaSuvo = 80,
    mediaSuvoQuality = 81,
};

// Bit 7 of the media byte.
constexpr uint8_t kMugFlag = 0x80;

// Splits a media byte into the mug flag and the media code.
inline void SplitMediaByte(uint8_t byte, bool* pbMug, uint8_t* pCode)
{
    if (pbMug)
        *pbMug = (byte & kMugFlag) != 0;
    if (pCode)
        *pCode = static_cast<uint8_t>(byte & 0x7F);
}

// The card printers: rows 16, 28, 29, 32, 33 and 34.
bool IsCardPrinterRow(uint32_t model);
// The photo rows that print without a colour table on their own curves:
// 31, 36, 37, 100, 102, 105 and 106.
bool IsPTRow(uint32_t model);

// The model name of a row; "Others" for rows without one.
const char* ModelName(uint32_t model);
// The name of a media code (model 100 names code 0 "RMJ Paper"); code 128
// is the mug flag's own name. "Unknown" for codes without one.
const char* MediaName(uint32_t model, uint32_t mediaCode);
// The name of a colour mode on a row, written whole into pBuf (bounded by
// nSize, always terminated when nSize > 0). Modes that the row's group does
// not list are "Unknown", on the card printers "Unknown - Color Mode:<n>".
void ColorModeName(uint32_t model, uint32_t colorMode, char* pBuf, size_t nSize);

// Buffer sizes that hold every name with its terminator.
constexpr size_t kModelNameSize = 39;
constexpr size_t kColorModeNameSize = 27;
constexpr size_t kMediaNameSize = 29;

} // namespace kvprinter

#endif
