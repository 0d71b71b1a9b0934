#ifndef PAPER_CODES_H
#define PAPER_CODES_H

// Paper sizes and the codes the station names them by:
// - the paper-size bit (MinilabSizeBit): one bit per size, slot k of the
//   per-size arrays belonging to 1 << k; sets of sizes are ORed bits
//   (printer ribbons, template folders, job size codes);
// - the paper and print-size code (MinilabPaperCode): a work's print size
//   and the paper id of the order rows (1 to 5, 12, 13 and the panoramic
//   codes 14 to 23);
// - the selector's order paper codes 1, 4, 32, 16, 64, 128 (4x6, 5x7, 6x8,
//   6x9, 8x10, 8x12), which only the paper-size selector uses
//   (PaperCodeToGroup);
// - the kiosk PaperId 1 to 7, which names the size bit 1 << (n - 1) directly
//   (KioskPaperIdToSizeBit) and never goes through PaperCodeToGroup.

#include <QSize>

#include <cstdint>

struct MINILAB_WORK_INFO;

enum MinilabSizeBit {
    SIZE_BIT_4x6 = 1,
    SIZE_BIT_5x7 = 2,
    SIZE_BIT_6x8 = 4,
    SIZE_BIT_6x9 = 8,
    SIZE_BIT_8x10 = 16,
    SIZE_BIT_8x12 = 32,
    SIZE_BIT_6xN = 64
};

// The union of the work's print-size codes and the paper ids of the order
// records; the names are those of the operator's list.
enum MinilabPaperCode {
    PAPER_NONE = 0,
    PAPER_6x4 = 1, // 4x6, landscape
    PAPER_5x7 = 2,
    PAPER_6x8 = 3,
    PAPER_6x9 = 4,
    PAPER_3_5x5 = 5, // a printer column only; no printing size
    PAPER_8x10 = 12, // a printer column only; no printing size
    PAPER_8x12 = 13, // a printer column only; no printing size
    PAPER_6x6 = 14,  // 14 to 23: panoramic codes (size slot 6, 6xN)
    PAPER_6x12 = 15,
    PAPER_6x28 = 16,
    PAPER_6xN = 17, // length from the picture's proportions
    PAPER_6x18 = 18,
    PAPER_6x24 = 19,
    PAPER_6x26 = 20,
    PAPER_6x30 = 21,
    PAPER_6x36 = 22,
    PAPER_6x5 = 23
};

// The longest strip the 6xN code gives, in pixels.
constexpr int PANORAMA_MAX_LENGTH = 16892;

inline bool IsPanoramicPaperCode(int iCode) { return iCode >= PAPER_6x6 && iCode <= PAPER_6x5; }

// The size slot a paper or print-size code prints in (4x6 to 6x9: 0 to 3,
// panoramic codes: 6), -1 for a code without a printing size.
inline int SizeClassOfPaperId(int iPaperId)
{
    if (iPaperId >= PAPER_6x4 && iPaperId <= PAPER_6x9)
        return iPaperId - PAPER_6x4;
    return IsPanoramicPaperCode(iPaperId) ? 6 : -1;
}

// The printing pixel size (width x height) of a print-size code. Only code
// 17 looks at the picture (w x h): 1844 wide and as long as the picture's
// proportions give, at most 16892; a picture with one side 0 gives the
// longest strip, one with no pixels at all an empty size. Codes without a
// printing size (0, 5 to 13, above 23) give an empty size.
QSize PrintPixelSize(int w, int h, int iCode);

// The print's pixel size, long side first, of size slot iSlot (0 4x6 1844 x
// 1240 to 5 8x12 3636 x 2464); an empty size for 6xN (slot 6) and any other
// slot.
QSize SizeSlotPixelSize(int iSlot);

// Whether a printer whose ribbon has paper-size bit iRibbon prints the size
// of bit iWanted: a 6x8 ribbon also serves 4x6, a 6x9 ribbon also 6x8 and
// 4x6; otherwise only the same bit.
bool PaperCodesCompatible(int iRibbon, int iWanted);

// The paper-size bit of one of the selector's order paper codes: 1 and 2 ->
// 4x6, 4 and 8 -> 5x7, 16 -> 6x9, 32 -> 6x8, 64 -> 8x10, 128 -> 8x12, else 0.
int PaperCodeToGroup(int iCode);

// The paper-size bit of a kiosk PaperId (1 to 7: 1 << (n - 1)); 0 for any
// other value.
int KioskPaperIdToSizeBit(int iPaperId);

// The application id a work is booked under: 7 with per-item fun templates,
// else 4 with a template for the whole work, else 1; 0 for a null work.
uint8_t WorkPrintKind(const MINILAB_WORK_INFO* pWork);

#endif
