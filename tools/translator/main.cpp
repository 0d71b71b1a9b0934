// Translator: edits the interface translation files beside a picture of
// each translated window.

#include "RZ7Translator.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    int iResult = 0;
    {
        RZ7Translator window;
        window.showMaximized();
        iResult = app.exec();
    }
    return iResult;
}
