#ifndef TESSEL_CURSOR_DISPLAY_H
#define TESSEL_CURSOR_DISPLAY_H

// Showing and hiding the mouse cursor with a display counter: every call
// raises (show) or lowers (hide) the counter by one, and the cursor is
// visible while the counter is at least 0. The counter starts at 0, so
// calls add up as they come. The cursor itself changes only in the GUI
// thread of a GUI application; elsewhere only the counter moves.

namespace tessel {

// Moves the counter and returns its new value.
int ShowCursor(bool bShow);

// The counter's current value.
int CursorDisplayCount();

} // namespace tessel

#endif
