// Photo page composition (stand-in until built).

#include "C837MiniLab.h"
#include "PrintCursor.h"

int C837MiniLab::ComposePrintUnit(MINILAB_PRINT_CURSOR*) { return 0; }
