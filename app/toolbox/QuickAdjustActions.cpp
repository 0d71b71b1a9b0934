/*
 * Maps a button position to its action and to the text shown for it. One constant table, indexed
 * by position, serves all four functions. Positions outside the table are treated as "None" and
 * carry no step, so callers need not check them first.
 */
#include "QuickAdjustActions.h"

namespace {

using S = QuickAdjustStep;

// Order is the meaning of a stored position: "Contrast -" is the last of the fourth group, 3 * 4 +
// 3 = 15. A row left out would still compile and leave a null name at the end.
const QUICK_ADJUST_ACTION kActions[QUICK_ADJUST_ACTION_COUNT] = {
    {"Sharpness +1", S::Fixed},  {"Sharpness -1", S::Fixed},  {"Sharpness +", S::Unit},  {"Sharpness -", S::Unit},
    {"Saturation +1", S::Fixed}, {"Saturation -1", S::Fixed}, {"Saturation +", S::Unit}, {"Saturation -", S::Unit},
    {"Brightness +1", S::Fixed}, {"Brightness -1", S::Fixed}, {"Brightness +", S::Unit}, {"Brightness -", S::Unit},
    {"Contrast +1", S::Fixed},   {"Contrast -1", S::Fixed},   {"Contrast +", S::Unit},   {"Contrast -", S::Unit},
    {"Gamma +0.01", S::Fixed},   {"Gamma -0.01", S::Fixed},   {"Gamma +", S::HundredthUnit},
    {"Gamma -", S::HundredthUnit},
    {"Y +1", S::Fixed},          {"Y -1", S::Fixed},          {"Y +", S::Unit},          {"Y -", S::Unit},
    {"M +1", S::Fixed},          {"M -1", S::Fixed},          {"M +", S::Unit},          {"M -", S::Unit},
    {"C +1", S::Fixed},          {"C -1", S::Fixed},          {"C +", S::Unit},          {"C -", S::Unit},
    {"None", S::Fixed}};

} // namespace

const QUICK_ADJUST_ACTION& QuickAdjustAction(int iPosition)
{
    if (iPosition < 0 || iPosition >= QUICK_ADJUST_ACTION_COUNT)
        iPosition = QUICK_ADJUST_NONE;
    return kActions[iPosition];
}

bool IsSteppedQuickAdjust(int iPosition)
{
    return iPosition >= 0 && iPosition < QUICK_ADJUST_ACTION_COUNT && kActions[iPosition].step != S::Fixed;
}

QString QuickAdjustStepText(int iPosition, int iUnit)
{
    if (!IsSteppedQuickAdjust(iPosition))
        return QString();
    // Dividing by 100.0 keeps the fraction: 5 gives "0.05", where integer division would give 0.
    if (kActions[iPosition].step == S::HundredthUnit)
        return QString::number(iUnit / 100.0, 'g', 6);
    return QString::number(iUnit);
}

QString QuickAdjustShownText(int iPosition, int iUnit)
{
    // Position 18 with unit 5 gives "Gamma +0.05".
    return QString::fromLatin1(QuickAdjustAction(iPosition).pszName) + QuickAdjustStepText(iPosition, iUnit);
}
