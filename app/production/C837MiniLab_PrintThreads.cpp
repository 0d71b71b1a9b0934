// Stopping and holding the print threads (stand-ins until built).

#include "C837MiniLab.h"

void C837MiniLab::StopPrintThread(int, bool) {}
bool C837MiniLab::HoldAllPrintThreads() { return true; }
