#ifndef QUICK_ADJUST_ACTIONS_H
#define QUICK_ADJUST_ACTIONS_H

// The 33 quick adjustments a function button can run, by position: a stored
// button index means the same action in the main window, the work dialog and
// the key-map dialog. Each group runs +1, -1, +step, -step; position 32 is
// "None". The step is the station's quick-adjust unit N, for gamma N / 100.

#include <QString>

constexpr int QUICK_ADJUST_ACTION_COUNT = 33;
constexpr int QUICK_ADJUST_NONE = 32;

enum class QuickAdjustStep
{
    Fixed,        // the name is the whole text ("Sharpness +1")
    Unit,         // the name is followed by N ("Sharpness +" N)
    HundredthUnit // the name is followed by N / 100 ("Gamma +" N / 100)
};

struct QUICK_ADJUST_ACTION
{
    const char* pszName; // source text of the name (the prefix form)
    QuickAdjustStep step;
};

// The action at a position; position 32 ("None") for any other value.
const QUICK_ADJUST_ACTION& QuickAdjustAction(int iPosition);

// Whether the action's text carries the step.
bool IsSteppedQuickAdjust(int iPosition);

// The step of a stepped action as text: N in decimal, or N / 100 in the
// general form with at most six significant digits ("0.05", "0.1", "0");
// empty for the fixed actions.
QString QuickAdjustStepText(int iPosition, int iUnit);

// The untranslated shown text: the name, followed by the step for the
// stepped actions.
QString QuickAdjustShownText(int iPosition, int iUnit);

#endif
