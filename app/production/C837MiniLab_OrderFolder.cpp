// The order folders for the print-job manager (stand-ins until built).

#include "C837MiniLab.h"

bool C837MiniLab::SaveKvsFile(MINILAB_JOB_INFO*, int, int, QImage*) { return true; }
bool C837MiniLab::SaveOrderPage(MINILAB_JOB_INFO*, const QString&, int, QImage*, int, int) { return true; }
void C837MiniLab::createOrderFolder(MINILAB_JOB_INFO*) {}
QString C837MiniLab::OrderFolderPath(const MINILAB_JOB_INFO*) const { return {}; }
QString C837MiniLab::OrderDatabasePath(const MINILAB_JOB_INFO*) const { return {}; }
bool C837MiniLab::WriteFinishMarker(const MINILAB_JOB_INFO*) const { return false; }
