// The station program: one main window, run until the operator quits.

#include "ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The toolkit's own options are gone from the list by now.
    return RunStation(QApplication::arguments());
}
