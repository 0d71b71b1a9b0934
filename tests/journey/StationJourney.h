// One station on a display of its own under a window manager, for the
// journeys that start it once and drive it through its windows: started
// with fresh places (the printers given), the kiosk-order button, Load
// Kiosk, the work dialog's Send, and what the station wrote.

#ifndef TESSEL_TESTS_JOURNEY_STATIONJOURNEY_H
#define TESSEL_TESTS_JOURNEY_STATIONJOURNEY_H

#include "StationDriver.h"

class CKvMonScene5;

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

class StationJourney
{
protected:
    std::unique_ptr<StationDriver> m_driver;
    std::unique_ptr<QProcess> m_station;
    std::unique_ptr<QProcess> m_windowManager;
    QImage m_console; // the console as the station showed it first

    // The display (JOURNEY_SCREEN, 1280x1024 by default), openbox, the
    // print service and the station, until its console is painted. Skips
    // when a tool is missing; fails as a test does otherwise.
    void StartJourney(const QList<tessel::road::RoadPrinter>& printers = {});
    void StopJourney();

    bool StationRunning() const { return m_station && m_station->state() == QProcess::Running; }
    QString MainWindow() const;
    bool Shown(const QString& strTitle) const { return !m_driver->FirstWindow(strTitle).isEmpty(); }
    // The order folders of the print-job folder by name, and whether one
    // has its finish marker.
    QStringList OrderFolders() const;
    bool Finished(const QString& strOrder) const;
    QString OrderFolder(const QString& strOrder) const;
    // The one order folder made since lstBefore, once its marker is written.
    void WaitForNewFinishedOrder(const QStringList& lstBefore, QString* pstrOrder);

    // The kiosk-order button blinks (an order waits).
    bool KioskButtonBlinks() const;
    // Upload over FTP, the button, every order selected, Ok: the work dialog
    // shows the order.
    void LoadKioskOrder(const QString& strStage, const QString& strDataFolder);
    void WaitForWorkDialog();
    // The work dialog's Send and the box that asks, answered Ok.
    void SendShownWork();

    // F1 on the console, strFolder typed into Load File's folder tree and
    // its row opened: *pstrDialog is the dialog, its file list showing the
    // folder.
    void OpenLoadFileFolder(const QString& strFolder, QString* pstrDialog);

    // A click at pt of a window's own area, from where the X server has it
    // on the screen (under a window manager's frame, the position xdotool
    // tells is off by the frame's title bar).
    QPoint ClientOrigin(const QString& strWindow) const;
    bool ClickInClient(const QString& strWindow, const QPoint& pt) const;
};

// The pages of an order folder's scene files as the station's own scene
// renders them.
class UnitPages
{
public:
    UnitPages(const QString& strProgramFolder, const QString& strFolder);
    ~UnitPages();
    UnitPages(const UnitPages&) = delete;
    UnitPages& operator=(const UnitPages&) = delete;
    bool IsValid() const { return m_pScene != nullptr; }
    // The page of strFile in the folder (RGB32); null when it does not load.
    QImage Page(const QString& strFile) const;

private:
    QString m_strFolder;
    CKvMonScene5* m_pScene = nullptr;
};

// The picture as a page of that size shows it: its middle at the page's
// proportions, filling the page.
QImage PageOfPicture(const QImage& picture, const QSize& page);

#endif
