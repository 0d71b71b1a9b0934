// Placeholder bodies of the main window's members that are not built yet.
//
// The class is declared whole in C837MiniLab.h, so that every part of the
// station compiles and links against one declaration. Each body here is a
// stand-in that does nothing; the change that builds a member deletes its
// stand-in from this file and defines the member in the file of its area.
// Nothing calls these stand-ins on the print road.

#include "C837MiniLab.h"


void C837MiniLab::loadBackendSetting() {}
