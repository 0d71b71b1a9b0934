#ifndef RZ7TRANSLATORFORM_H
#define RZ7TRANSLATORFORM_H

// The translation editor's form: the four standard widgets of a main window.
// The window replaces the central widget with its splitters afterwards.

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

namespace Ui {

class RZ7Translator
{
public:
    QWidget* centralWidget = nullptr;
    QMenuBar* menuBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QStatusBar* statusBar = nullptr;

    void setupUi(QMainWindow* pWindow)
    {
        if (pWindow->objectName().isEmpty())
            pWindow->setObjectName(QStringLiteral("RZ7Translator"));
        pWindow->resize(600, 400);
        centralWidget = new QWidget(pWindow);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        pWindow->setCentralWidget(centralWidget);
        menuBar = new QMenuBar(pWindow);
        menuBar->setObjectName(QStringLiteral("menuBar"));
        menuBar->setGeometry(QRect(0, 0, 600, 17));
        pWindow->setMenuBar(menuBar);
        mainToolBar = new QToolBar(pWindow);
        mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
        pWindow->addToolBar(Qt::TopToolBarArea, mainToolBar);
        statusBar = new QStatusBar(pWindow);
        statusBar->setObjectName(QStringLiteral("statusBar"));
        pWindow->setStatusBar(statusBar);
        retranslateUi(pWindow);
        QMetaObject::connectSlotsByName(pWindow);
    }

    void retranslateUi(QMainWindow* pWindow)
    {
        pWindow->setWindowTitle(QCoreApplication::translate("RZ7Translator", "RZ7Translator"));
    }
};

} // namespace Ui

#endif
