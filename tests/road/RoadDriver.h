#ifndef TESSEL_ROAD_DRIVER_H
#define TESSEL_ROAD_DRIVER_H

// The headless road driver: runs the real station in-process, without a
// display and without dialogs, from chosen files (or, later, kiosk orders)
// to the order folders of the print-job manager. Prompts are answered "Ok"
// and recorded; error boxes are recorded. The program tessel_road and the
// road tests use this one code path.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class C837MiniLab;
struct MINILAB_SELECT_PRINTER_INFO;
struct MINILAB_WORK_INFO;

namespace tessel::road {

struct RoadPrinter
{
    QString strSerial;
    QStringList lstSizes; // "4x6", "5x7", "6x8", "6x9", "8x10", "8x12"; empty: 4x6
};

struct RoadOptions
{
    QString strHome;            // every place of the station points here
    QString strPrintJobFolder;  // the print-job manager's folder
    QString strIncoming;        // the incoming folder; empty: the station's default
    QList<RoadPrinter> printers;
    QStringList lstFiles;
    QString strSize = QStringLiteral("4x6");
    int iCopies = 1;
    bool bKiosk = false;
    bool bIndexPrint = false;   // the work gets index sheets too
    // --add-size: the work also prints every picture at these sizes, with
    // the same copies, as the work dialog's added sizes do.
    QStringList lstAddSizes;
    int iTimeoutSeconds = 120;
    // The driver ends itself with SIGKILL at this point of the road
    // ("copy": while the first kiosk order is copied; "production": once a
    // page is done and before any order folder is finished; "between": once
    // an order folder is finished while jobs are still queued; "backup": as
    // soon as a printed kiosk work is handed to the backup). "copy" and
    // "backup" go with --kiosk. Empty: no kill.
    QString strKillAt;
    // --resume: a start after a crash. The restore-job dialog is answered
    // "Ok". With --kiosk no new order need arrive, and the road is over once
    // every kiosk order has left the print-job folder's "xml" folder;
    // without it no files are loaded, and the road is over once the works
    // taken up again have ended.
    bool bResume = false;
    // --read-only-restore: once the work of --files is queued, its restore
    // file is made unchangeable (it can still be read), so that every later
    // write of it fails. The road ends with an error at once when the file
    // system does not allow it.
    bool bReadOnlyRestore = false;
    // Called with every work the road loaded, just before it is queued (on
    // the kiosk road too); tests read its cells there as the work dialog
    // would. May be empty.
    std::function<void(C837MiniLab& station, MINILAB_WORK_INFO* pWork)> workLoaded;
};

struct RoadSummary
{
    int iWorks = 0;        // works queued
    int iJobs = 0;         // jobs made of them
    int iOrderFolders = 0; // folders under clientdata/orderdata
    int iFinished = 0;     // finish markers under clientdata/order
    int iPages = 0;        // pages completed
    int iSkipped = 0;      // photos left out (unreadable when loaded)
    int iKioskOrders = 0;  // --kiosk: kiosk orders copied in and loaded into works
    int iBackedUp = 0;     // --kiosk: printed orders moved into the printed backup
    int iRestoreOffers = 0; // restore-job dialogs answered
    int iOffered = 0;      // --kiosk: orders the load-kiosk command offers when the road is over
    QStringList lstRefusedOrders; // --kiosk: arrived order files the station refused (file names)
    QStringList lstWaitingOrders; // --kiosk: arrived order files held until there is space for their copy
    bool bTimedOut = false;
    QString strPrintJobFolder;   // the print-job folder the station used
    QString strError;            // empty on success
    QStringList lstWarnings;     // the import warnings' file lists
    QStringList lstMessages;     // "title: text" of every message and prompt
    QString toJson() const;      // one line
};

// Parses the command line (without the program name). Options are kept in
// one table, so that a new option is one more entry. False with a reason
// for an unknown option, a missing value or a missing required option.
bool ParseRoadArguments(const QStringList& args, RoadOptions* pOptions, QString* pstrError);
QString RoadUsage();

// Called with the station once the work has been loaded, before it is
// queued (tests use it to change the work), and on the kiosk road once the
// orders are copied, before they are loaded; may be empty.
using RoadHook = std::function<void(C837MiniLab& station)>;

// Runs the road. Needs a QApplication in the calling (GUI) thread. Returns
// 0 when every job has ended, 1 on a time-out or an error.
int RunRoad(const RoadOptions& options, RoadSummary* pSummary, const RoadHook& hook = RoadHook());

// Sets up the places of options.strHome (environment, printer database,
// print-job manager settings, back-end and station settings); false with a
// reason when something cannot be written.
bool PrepareRoadPlaces(const RoadOptions& options, QString* pstrError);

// Loads lstFiles as the console's Ok does, for the printers and paper
// groups of lstChoices: the work the station added to its open works, or
// null when it added none.
MINILAB_WORK_INFO* LoadWork(C837MiniLab& station, const QStringList& lstFiles,
                            const QList<MINILAB_SELECT_PRINTER_INFO>& lstChoices);

// PrepareRoadPlaces for a station of the printers given whose home is
// strRoot + "/home" and whose print-job folder is strRoot + "/jobs".
bool PrepareRoadPlacesIn(const QString& strRoot, const QList<RoadPrinter>& printers, QString* pstrError);

// The size bit of a print-size key, 0 for an unknown key.
int RoadSizeBit(const QString& strSize);

} // namespace tessel::road

#endif
