// ResetSettings: deletes the shared settings file and ends three seconds
// later, showing nothing.

#include "ResetSettingsWindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    int iResult = 0;
    {
        MainWindow window;
        iResult = app.exec();
    }
    return iResult;
}
