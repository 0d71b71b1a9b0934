// Placeholder bodies of the main window's members that are not built yet.
//
// The class is declared whole in C837MiniLab.h, so that every part of the
// station compiles and links against one declaration. Each body here is a
// stand-in that does nothing; the change that builds a member deletes its
// stand-in from this file and defines the member in the file of its area.
// Nothing calls these stand-ins on the print road.

#include "C837MiniLab.h"

bool C837MiniLab::winEvent(uint, quintptr, quintptr, qintptr*) { return false; }

void C837MiniLab::loadFiles_Edit_Mode(QStringList, bool) {}
void C837MiniLab::loadFiles(QStringList, bool, int, QString) {}
void C837MiniLab::loadFiles(QStringList, QList<MINILAB_SELECT_PRINTER_INFO>, bool) {}
void C837MiniLab::loadOXM(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>>, int) {}
void C837MiniLab::priorityPrint(bool, MINILAB_WORK_INFO*) {}
void C837MiniLab::closeWorkImageDialog() {}
void C837MiniLab::nextWorkImageDialog(int) {}
void C837MiniLab::showCWorkImageDialog() {}
void C837MiniLab::changeJobTable(int, MINILAB_JOB_INFO*, int) {}
void C837MiniLab::changePrinter(int, int, QString, bool) {}
void C837MiniLab::pausePrinter(QString, int, int, int) {}
void C837MiniLab::fileArrived(QString, QString) {}
void C837MiniLab::copyFinish(QString, QString) {}
void C837MiniLab::moveJob(int, QString, int, QString, int, QList<MINILAB_JOB_INFO*>) {}
void C837MiniLab::editTask(MINILAB_WORK_INFO*) {}
void C837MiniLab::loadBackendSetting() {}
void C837MiniLab::quitAPForButton() {}
void C837MiniLab::quitAP() {}
void C837MiniLab::reprintItem(int, MINILAB_JOB_INFO*) {}
void C837MiniLab::closeCurrentJob(int) {}
void C837MiniLab::moveXmlToFolder(QString, QString, bool) {}
void C837MiniLab::destroyedPriorityPrinterMenu(MINILAB_JOB_INFO*, bool) {}
void C837MiniLab::preShowPriorityPrinterMenu(MINILAB_JOB_INFO*) {}
void C837MiniLab::resolutionTimer() {}
void C837MiniLab::quitAPTimer() {}
void C837MiniLab::showImageDlg() {}
void C837MiniLab::serviceProtocolVerRes(uint, uint) {}
void C837MiniLab::disconnected(uint) {}
void C837MiniLab::ticketRes(uint, bool) {}
void C837MiniLab::LaunchQuery(uint) {}
void C837MiniLab::checkQuery(uint, bool) {}
void C837MiniLab::tcpError(uint, int) {}
void C837MiniLab::ticketStatusChanged(uint, uint, uint) {}
