// The production pass of a printer: takes the printer's first job and
// produces it to its end on the calling print thread.

#include "C837MiniLab.h"
#include "CPrintThread.h"
#include "PrintCursor.h"

bool C837MiniLab::SendJobToQuenda(int) { return false; }
int C837MiniLab::ComposePrintUnit(MINILAB_PRINT_CURSOR*) { return 0; }
bool C837MiniLab::SaveKvsFile(MINILAB_JOB_INFO*, int, int, QImage*) { return true; }
void C837MiniLab::createOrderFolder(MINILAB_JOB_INFO*) {}
QString C837MiniLab::OrderFolderPath(const MINILAB_JOB_INFO*) const { return {}; }
QString C837MiniLab::OrderDatabasePath(const MINILAB_JOB_INFO*) const { return {}; }
bool C837MiniLab::WriteFinishMarker(const MINILAB_JOB_INFO*) const { return false; }
void C837MiniLab::StopPrintThread(int, bool) {}
bool C837MiniLab::HoldAllPrintThreads() { return true; }
