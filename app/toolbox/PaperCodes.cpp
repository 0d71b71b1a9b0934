/*
 * Translates between the numbering schemes for paper and gives print sizes in pixels, through
 * small functions that keep no state. PaperCodeToGroup and KioskPaperIdToSizeBit yield size bits,
 * the form PaperCodesCompatible compares. PrintPixelSize takes print-size codes and
 * SizeSlotPixelSize slot numbers, so a value has to be converted before it crosses from one scheme
 * to another.
 */
#include "PaperCodes.h"

#include "MinilabWork.h"

#include <algorithm>

QSize PrintPixelSize(int w, int h, int iCode)
{
    switch (iCode) {
    case PAPER_6x4:
        return QSize(1844, 1240);
    case PAPER_5x7:
        return QSize(1548, 2140);
    case PAPER_6x8:
        return QSize(1844, 2434);
    case PAPER_6x9:
        return QSize(1844, 2740);
    case PAPER_6x6:
        return QSize(1844, 1844);
    case PAPER_6x12:
        return QSize(1844, 3648);
    case PAPER_6x28:
        return QSize(1844, 8464);
    case PAPER_6x18:
        return QSize(1844, 5456);
    case PAPER_6x24:
        return QSize(1844, 7260);
    case PAPER_6x26:
        return QSize(1844, 7864);
    case PAPER_6x30:
        return QSize(1844, 9068);
    case PAPER_6x36:
        return QSize(1844, 10872);
    case PAPER_6x5:
        return QSize(1844, 1540);
    case PAPER_6xN: {
        const int shortSide = std::max(0, std::min(w, h));
        const int longSide = std::max(w, h);
        if (longSide <= 0)
            return QSize(); // no pixels, no proportions
        double v = PANORAMA_MAX_LENGTH;
        // A 922 x 1500 picture is scaled by 2 and gives 3000; 100 x 1000 would give 18440 and is
        // cut to the maximum.
        if (shortSide > 0)
            v = std::min((1844.0 / shortSide) * longSide, double(PANORAMA_MAX_LENGTH));
        return QSize(1844, int(v));
    }
    default:
        return QSize(0, 0);
    }
}

bool PaperCodesCompatible(int iRibbon, int iWanted)
{
    if (iRibbon == SIZE_BIT_6x8)
        return iWanted == SIZE_BIT_6x8 || iWanted == SIZE_BIT_4x6;
    // The relation runs one way: a 6x9 ribbon serves 6x8, but not the reverse.
    if (iRibbon == SIZE_BIT_6x9)
        return iWanted == SIZE_BIT_6x9 || iWanted == SIZE_BIT_6x8 || iWanted == SIZE_BIT_4x6;
    return iWanted == iRibbon;
}

int PaperCodeToGroup(int iCode)
{
    switch (iCode) {
    case 1:
    case 2:
        return SIZE_BIT_4x6;
    case 4:
    case 8:
        return SIZE_BIT_5x7;
    // The codes do not rise with the bits: 16 becomes bit 8 and 32 becomes bit 4.
    case 16:
        return SIZE_BIT_6x9;
    case 32:
        return SIZE_BIT_6x8;
    case 64:
        return SIZE_BIT_8x10;
    case 128:
        return SIZE_BIT_8x12;
    default:
        return 0;
    }
}

int KioskPaperIdToSizeBit(int iPaperId)
{
    // The range check comes first so the shift count cannot be negative; id 3 gives 4, the 6x8
    // bit.
    return iPaperId >= 1 && iPaperId <= MINILAB_SIZE_CLASSES ? 1 << (iPaperId - 1) : 0;
}

uint8_t WorkPrintKind(const MINILAB_WORK_INFO* pWork)
{
    if (!pWork)
        return 0;
    if (!pWork->lstFunTemplates.isEmpty())
        return 7;
    if (!pWork->strIDTemplate.isEmpty())
        return 4;
    return 1;
}

QSize SizeSlotPixelSize(int iSlot)
{
    static const int table[6][2] = {{1844, 1240}, {2140, 1548}, {2434, 1844},
                                    {2740, 1844}, {3036, 2464}, {3636, 2464}};
    if (iSlot < 0 || iSlot >= 6)
        return QSize();
    return QSize(table[iSlot][0], table[iSlot][1]);
}
