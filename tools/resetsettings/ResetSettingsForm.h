/*
 * Builds the menu bar, tool bar, central widget and status bar of a bare main window in setupUi,
 * which ends by calling retranslateUi for the title. Call retranslateUi again on its own when the
 * language changes.
 */
#ifndef RESETSETTINGSFORM_H
#define RESETSETTINGSFORM_H

// The settings-reset window's form: the standard empty main window.

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

namespace Ui {

class MainWindow
{
public:
    // Null until setupUi has run. Each widget gets the window as its parent, so Qt deletes it with
    // the window and this class must not.
    QMenuBar* menuBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QWidget* centralWidget = nullptr;
    QStatusBar* statusBar = nullptr;

    void setupUi(QMainWindow* pWindow)
    {
        if (pWindow->objectName().isEmpty())
            pWindow->setObjectName(QStringLiteral("MainWindow"));
        pWindow->resize(600, 400);
        menuBar = new QMenuBar(pWindow);
        menuBar->setObjectName(QStringLiteral("menuBar"));
        pWindow->setMenuBar(menuBar);
        mainToolBar = new QToolBar(pWindow);
        mainToolBar->setObjectName(QStringLiteral("mainToolBar"));
        pWindow->addToolBar(mainToolBar);
        centralWidget = new QWidget(pWindow);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        pWindow->setCentralWidget(centralWidget);
        statusBar = new QStatusBar(pWindow);
        statusBar->setObjectName(QStringLiteral("statusBar"));
        pWindow->setStatusBar(statusBar);
        retranslateUi(pWindow);
        // Comes last because it matches slots to children by object name, so the names must be
        // set.
        QMetaObject::connectSlotsByName(pWindow);
    }

    void retranslateUi(QMainWindow* pWindow)
    {
        pWindow->setWindowTitle(QCoreApplication::translate("MainWindow", "MainWindow"));
    }
};

} // namespace Ui

#endif
