#include "ResetSettingsWindow.h"
#include "ResetSettingsForm.h"

#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

QString MainWindow::SettingsFile()
{
    // The shared documents folder stands for the machine's all-users
    // documents; the folder name keeps its lower-case spelling.
    const QString strFolder = tessel::SharedDocumentsFolder();
    if (strFolder.isEmpty() || !QFileInfo(strFolder).isDir())
        return QString();
    return strFolder + QStringLiteral("/Kelv/tessel") + QStringLiteral("/Setting.xml");
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    const QString strFile = SettingsFile();
    if (!strFile.isEmpty())
        QDir().remove(strFile);
    connect(&m_timer, &QTimer::timeout, this, &MainWindow::close);
    m_timer.start(3000);
}

MainWindow::~MainWindow()
{
    delete ui;
}

void MainWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}

void MainWindow::close()
{
    m_timer.stop();
    QMainWindow::close();
    // A window that was never shown does not end the event loop when it
    // closes, so the program ends here itself.
    QCoreApplication::quit();
}
