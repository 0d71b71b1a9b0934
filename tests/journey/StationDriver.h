// Drives one station program on a display of its own, as an operator does:
// a virtual X server started on a free display, the program started from
// the program folder with fresh places, and nothing but X input (keys,
// clicks) going in. What comes out is read from window titles, pictures of
// the screen and the station's files.

#ifndef TESSEL_TESTS_JOURNEY_STATIONDRIVER_H
#define TESSEL_TESTS_JOURNEY_STATIONDRIVER_H

#include "RoadDriver.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class StationDriver
{
public:
    // The screen size ("1280x1024"); the pictures go into strShotFolder.
    StationDriver(const QString& strScreen, const QString& strShotFolder);
    ~StationDriver();

    // The tools the driver runs, missing ones named in strMissing.
    static bool ToolsPresent(QString* pstrMissing);

    // Fresh places for the station: its data home, a print-job folder, an
    // incoming folder, the ready printers (by default two, JOURNEY0001 with
    // 4x6 paper and JOURNEY0002 with 6x8) and the kiosk upload server
    // switched on at a free loopback port.
    bool PreparePlaces(QString* pstrError);
    // The printers PreparePlaces sets up and the print service knows, when
    // others than the two: called before PreparePlaces.
    void SetPrinters(const QList<tessel::road::RoadPrinter>& printers) { m_printers = printers; }
    quint16 KioskPort() const { return m_uKioskPort; }
    QString IncomingFolder() const { return m_home.path() + QStringLiteral("/incoming"); }

    // A kiosk's upload over FTP: every file below strStage (the order's
    // data folder first, its order file under xml/ last), one client process
    // a file as kiosks do. False with the client's complaint.
    bool UploadKioskOrder(const QString& strStage, const QString& strDataFolder, QString* pstrError) const;

    // The X server on a display no one else uses (it picks the number).
    bool StartDisplay(QString* pstrError);
    QString Display() const { return m_strDisplay; }
    QSize ScreenSize() const { return m_size; }

    // A station process from the program folder in the fresh places; the
    // same places on every start (so a restart sees what the last one saved).
    // Once the print service ran, the station is pointed at its port.
    std::unique_ptr<QProcess> StartStation() const;
    // The environment the station runs in (its places, its display), for
    // the programs a test runs beside it.
    QProcessEnvironment StationEnvironment() const;

    // The test print service on loopback, knowing the two printers: the first
    // start takes a free port, later starts the same one. Each start keeps its
    // record of what it saw in a file of its own (ServiceRecords(), oldest
    // first). Stopping it is SIGKILL, as a crash would end it.
    bool StartPrintService(QString* pstrError);
    void KillPrintService();
    bool PrintServiceRunning() const;
    quint16 PrintServicePort() const { return m_uServicePort; }
    QStringList ServiceRecords() const { return m_lstServiceRecords; }

    // X input and queries; each runs one tool on the display.
    QString Run(const QString& strProgram, const QStringList& lstArgs, bool* pbOk = nullptr) const;
    // The visible windows whose title matches the whole of strTitleRegex,
    // those of process iPid only when given.
    QStringList Windows(const QString& strTitleRegex, qint64 iPid = 0) const;
    QString FirstWindow(const QString& strTitleRegex, qint64 iPid = 0) const;
    bool Focus(const QString& strWindow) const;
    bool Key(const QString& strKeys) const;                 // "F1", "ctrl+o", "Return"
    bool Type(const QString& strText) const;                // text as typed, key by key
    bool Click(int x, int y, bool bDouble = false) const;   // screen co-ordinates
    bool ClickIn(const QString& strWindow, int x, int y, bool bDouble = false) const;
    QRect Geometry(const QString& strWindow) const;

    // The screen as it is, and (once still) saved under the scene's name.
    QImage Screen() const;
    QImage Shot(const QString& strName) const;
    // The screen shows something other than an empty screen and has stopped
    // changing between two looks.
    bool Painted(QImage* pLast) const;
    static double Difference(const QImage& a, const QImage& b);
    // The middle of the pixels of one colour within area of the screen (a
    // highlighted row, say); a null point when there are none.
    QPoint FindColour(const QRect& area, QRgb colour) const;

    QString Root() const { return m_home.path(); }
    QString DataFolder() const { return m_home.path() + QStringLiteral("/Kelv/Tessel"); }
    QString PrintJobFolder() const { return m_home.path() + QStringLiteral("/jobs"); }
    QString ProgramFolder() const { return m_strProgramFolder; }

private:
    QString m_strScreen;
    QSize m_size;
    QString m_strShotFolder;
    QString m_strProgramFolder;
    QString m_strDisplay;
    QTemporaryDir m_home;
    std::unique_ptr<QProcess> m_xserver;
    QImage m_empty;
    quint16 m_uKioskPort = 0;
    std::unique_ptr<QProcess> m_service;
    quint16 m_uServicePort = 0;
    QStringList m_lstServiceRecords;
    QList<tessel::road::RoadPrinter> m_printers{{QStringLiteral("JOURNEY0001"), {QStringLiteral("4x6")}},
                                                {QStringLiteral("JOURNEY0002"), {QStringLiteral("6x8")}}};
};

#endif
