#ifndef RESETSETTINGSWINDOW_H
#define RESETSETTINGSWINDOW_H

// The settings-reset utility's window. Constructing it does the program's
// whole work: it deletes "Setting.xml" in "Kelv/tessel" under the shared
// documents folder and starts a timer that ends the program three seconds
// later. The window is never shown.

#include <QMainWindow>
#include <QString>
#include <QTimer>

namespace Ui {
class MainWindow;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The file the utility deletes; empty when there is no shared documents
    // folder on this machine (then nothing is deleted).
    static QString SettingsFile();

protected:
    void changeEvent(QEvent* e) override;

private slots:
    void close();

private:
    Ui::MainWindow* ui;
    QTimer m_timer;
};

#endif
