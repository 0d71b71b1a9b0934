#include "RoadDriver.h"

#include "C837MiniLab.h"
#include "CCopyThread.h"
#include "CMainCtrlDialog.h"
#include "CRestoreJobDialog.h"
#include "ImmutableFile.h"
#include "KVTool5.h"
#include "KioskPaths.h"
#include "MessageSink.h"
#include "PrintJobManagerFiles.h"
#include "PrinterTable.h"
#include "ProductionHooks.h"
#include "ProfileSnapshot.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSet>
#include <QTableWidget>
#include <QTextEdit>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <condition_variable>
#include <csignal>
#include <functional>
#include <mutex>

#include <unistd.h>

namespace tessel::road {

namespace {

// The key the load-file dialog hands in as its one printer choice; it names
// no printer of the table, so the queue picks the producing printer.
const char kLoadDialogPrinterKey[] = "5RT908172634409";

struct SizeKey
{
    const char* pszKey;
    int iBit;
    const char* pszPrintValue;  // the station settings' copies key
};

const SizeKey kSizes[] = {
    {"4x6", 1, "PrintValue4x6"},   {"5x7", 2, "PrintValue5x7"},
    {"6x8", 4, "PrintValue6x8"},   {"6x9", 8, "PrintValue6x9"},
    {"8x10", 16, "PrintValue8x10"}, {"8x12", 32, "PrintValue8x12"},
};

const SizeKey* FindSize(const QString& strSize)
{
    for (const SizeKey& size : kSizes)
        if (strSize == QLatin1String(size.pszKey))
            return &size;
    return nullptr;
}

struct OptionEntry
{
    const char* pszName;
    bool bValue;    // takes the next argument
    bool bRepeats;  // may be followed by more values (until the next option)
    std::function<bool(RoadOptions*, const QString&, QString*)> apply;
};

QList<OptionEntry> OptionTable()
{
    return {
        {"--home", true, false, [](RoadOptions* o, const QString& v, QString*) { o->strHome = v; return true; }},
        {"--print-job-folder", true, false,
         [](RoadOptions* o, const QString& v, QString*) { o->strPrintJobFolder = v; return true; }},
        {"--incoming", true, false, [](RoadOptions* o, const QString& v, QString*) { o->strIncoming = v; return true; }},
        {"--printer", true, false,
         [](RoadOptions* o, const QString& v, QString* e) {
             RoadPrinter printer;
             const int iColon = v.indexOf(QLatin1Char(':'));
             printer.strSerial = iColon < 0 ? v : v.left(iColon);
             if (iColon >= 0)
                 printer.lstSizes = v.mid(iColon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
             for (const QString& strSize : qAsConst(printer.lstSizes)) {
                 if (!FindSize(strSize)) {
                     *e = QStringLiteral("unknown paper size \"%1\" of printer %2").arg(strSize, printer.strSerial);
                     return false;
                 }
             }
             if (printer.strSerial.isEmpty()) {
                 *e = QStringLiteral("--printer needs a serial number");
                 return false;
             }
             o->printers.append(printer);
             return true;
         }},
        {"--kiosk", false, false, [](RoadOptions* o, const QString&, QString*) { o->bKiosk = true; return true; }},
        {"--files", true, true, [](RoadOptions* o, const QString& v, QString*) { o->lstFiles << v; return true; }},
        {"--size", true, false,
         [](RoadOptions* o, const QString& v, QString* e) {
             // The load-file dialog's default choice offers 4x6 to 6x9.
             const SizeKey* pSize = FindSize(v);
             if (!pSize || pSize->iBit > 8) {
                 *e = QStringLiteral("print size \"%1\" is not one of 4x6, 5x7, 6x8, 6x9").arg(v);
                 return false;
             }
             o->strSize = v;
             return true;
         }},
        {"--copies", true, false,
         [](RoadOptions* o, const QString& v, QString* e) {
             bool bOk = false;
             o->iCopies = v.toInt(&bOk);
             if (!bOk || o->iCopies < 1 || o->iCopies > 999) {
                 *e = QStringLiteral("--copies takes a number from 1 to 999");
                 return false;
             }
             return true;
         }},
        {"--add-size", true, true,
         [](RoadOptions* o, const QString& v, QString* e) {
             if (!FindSize(v)) {
                 *e = QStringLiteral("unknown print size \"%1\" for --add-size").arg(v);
                 return false;
             }
             o->lstAddSizes << v;
             return true;
         }},
        {"--index", false, false, [](RoadOptions* o, const QString&, QString*) { o->bIndexPrint = true; return true; }},
        {"--resume", false, false, [](RoadOptions* o, const QString&, QString*) { o->bResume = true; return true; }},
        {"--read-only-restore", false, false,
         [](RoadOptions* o, const QString&, QString*) { o->bReadOnlyRestore = true; return true; }},
        {"--kill-at", true, false,
         [](RoadOptions* o, const QString& v, QString* e) {
             static const QStringList lstPoints = {QStringLiteral("copy"), QStringLiteral("production"),
                                                   QStringLiteral("between"), QStringLiteral("backup")};
             if (!lstPoints.contains(v)) {
                 *e = QStringLiteral("--kill-at takes one of %1").arg(lstPoints.join(QStringLiteral(", ")));
                 return false;
             }
             o->strKillAt = v;
             return true;
         }},
        {"--timeout", true, false,
         [](RoadOptions* o, const QString& v, QString* e) {
             bool bOk = false;
             o->iTimeoutSeconds = v.toInt(&bOk);
             if (!bOk || o->iTimeoutSeconds < 1) {
                 *e = QStringLiteral("--timeout takes a number of seconds above 0");
                 return false;
             }
             return true;
         }},
    };
}

int CountOrderFolders(const QString& strPrintJobFolder)
{
    return QDir(strPrintJobFolder + QStringLiteral("/clientdata/orderdata"))
        .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
        .size();
}

bool WritePrinters(const RoadOptions& options, const QString& strDataFolder, QString* pstrError)
{
    if (!tessel::EnsurePrinterTable(strDataFolder, pstrError))
        return false;
    QList<tessel::PrinterEntry> lstEntries;
    for (const RoadPrinter& printer : options.printers) {
        tessel::PrinterEntry entry;
        entry.strSerial = printer.strSerial;
        entry.lstPapers = printer.lstSizes.isEmpty() ? QStringList{QStringLiteral("4x6")} : printer.lstSizes;
        lstEntries << entry;
    }
    return tessel::PrinterTable(tessel::PrinterTableFile(strDataFolder)).replace(lstEntries, pstrError) ==
           tessel::PrinterTable::Result::Ok;
}

} // namespace

bool PrepareRoadPlacesIn(const QString& strRoot, const QList<RoadPrinter>& printers, QString* pstrError)
{
    RoadOptions options;
    options.strHome = strRoot + QStringLiteral("/home");
    options.strPrintJobFolder = strRoot + QStringLiteral("/jobs");
    options.printers = printers;
    return PrepareRoadPlaces(options, pstrError);
}

MINILAB_WORK_INFO* LoadWork(C837MiniLab& station, const QStringList& lstFiles,
                            const QList<MINILAB_SELECT_PRINTER_INFO>& lstChoices)
{
    const int iBefore = station.EditWorks().size();
    station.loadFiles(lstFiles, lstChoices, false);
    if (station.EditWorks().size() == iBefore)
        return nullptr;
    return station.EditWorks().last();
}

int RoadSizeBit(const QString& strSize)
{
    const SizeKey* pSize = FindSize(strSize);
    return pSize ? pSize->iBit : 0;
}

QString RoadUsage()
{
    return QStringLiteral(
        "tessel_road --home DIR --print-job-folder DIR [--incoming DIR] --printer SERIAL[:SIZES] ... "
        "(--files FILE... [--size 4x6] [--add-size SIZE...] [--copies N] [--index] [--read-only-restore] "
        "[--kill-at production|between] | "
        "--resume [--kill-at production|between] | --kiosk [--resume] [--kill-at copy|production|between|backup]) "
        "[--timeout SECONDS]");
}

bool ParseRoadArguments(const QStringList& args, RoadOptions* pOptions, QString* pstrError)
{
    const QList<OptionEntry> table = OptionTable();
    const OptionEntry* pRepeating = nullptr;
    for (int i = 0; i < args.size(); ++i) {
        const QString& strArg = args.at(i);
        const OptionEntry* pEntry = nullptr;
        for (const OptionEntry& entry : table)
            if (strArg == QLatin1String(entry.pszName))
                pEntry = &entry;
        if (!pEntry) {
            if (pRepeating && !strArg.startsWith(QLatin1String("--"))) {
                if (!pRepeating->apply(pOptions, strArg, pstrError))
                    return false;
                continue;
            }
            *pstrError = QStringLiteral("unknown option \"%1\"").arg(strArg);
            return false;
        }
        pRepeating = nullptr;
        if (!pEntry->bValue) {
            if (!pEntry->apply(pOptions, QString(), pstrError))
                return false;
            continue;
        }
        if (i + 1 >= args.size() || args.at(i + 1).startsWith(QLatin1String("--"))) {
            *pstrError = QStringLiteral("%1 needs a value").arg(strArg);
            return false;
        }
        if (!pEntry->apply(pOptions, args.at(++i), pstrError))
            return false;
        if (pEntry->bRepeats)
            pRepeating = pEntry;
    }
    if (pOptions->strHome.isEmpty() || pOptions->strPrintJobFolder.isEmpty()) {
        *pstrError = QStringLiteral("--home and --print-job-folder are required");
        return false;
    }
    if (pOptions->printers.isEmpty()) {
        *pstrError = QStringLiteral("at least one --printer is required");
        return false;
    }
    if (!pOptions->bKiosk && (pOptions->strKillAt == QLatin1String("copy") || pOptions->strKillAt == QLatin1String("backup"))) {
        *pstrError = QStringLiteral("--kill-at %1 goes with --kiosk").arg(pOptions->strKillAt);
        return false;
    }
    if (pOptions->bReadOnlyRestore && (pOptions->bKiosk || pOptions->bResume)) {
        *pstrError = QStringLiteral("--read-only-restore goes with --files");
        return false;
    }
    if (pOptions->bKiosk && !pOptions->lstFiles.isEmpty()) {
        *pstrError = QStringLiteral("--files and --kiosk exclude each other");
        return false;
    }
    if (!pOptions->bKiosk && pOptions->bResume && !pOptions->lstFiles.isEmpty()) {
        *pstrError = QStringLiteral("--resume takes up the works of a crash and loads no --files");
        return false;
    }
    if (!pOptions->bKiosk && !pOptions->bResume && pOptions->lstFiles.isEmpty()) {
        *pstrError = QStringLiteral("--files FILE... is required");
        return false;
    }
    return true;
}

bool PrepareRoadPlaces(const RoadOptions& options, QString* pstrError)
{
    const QString strHome = QDir(options.strHome).absolutePath();
    const QString strJobs = QDir(options.strPrintJobFolder).absolutePath();
    qputenv("XDG_DATA_HOME", strHome.toLocal8Bit());
    qputenv("TESSEL_SHARED_DOCS", (strHome + QStringLiteral("/shared")).toLocal8Bit());
    qputenv("HOME", strHome.toLocal8Bit());
    const QString strData = tessel::UserDataFolder();
    if (!tessel::EnsureFolder(strData) || !tessel::EnsureFolder(strJobs)) {
        *pstrError = QStringLiteral("cannot create %1 or %2").arg(strData, strJobs);
        return false;
    }
    if (!WritePrinters(options, strData, pstrError))
        return false;
    CKVTool5 tool;
    // The print-job manager's settings: its print-job folder.
    if (!WritePrintJobFolder(tessel::SharedDocumentsFolder(), strJobs)) {
        *pstrError = QStringLiteral("cannot write %1").arg(PrintJobManagerSettingsFile(tessel::SharedDocumentsFolder()));
        return false;
    }
    // The back-end settings: the incoming folder.
    const QString strBackend = strData + QStringLiteral("/N480BackendSet.xml");
    if (!QFileInfo::exists(strBackend))
        QFile::copy(tessel::ProgramFolder() + QStringLiteral("/N480BackendSet_Default.xml"), strBackend);
    QFile::setPermissions(strBackend, QFile::permissions(strBackend) | QFileDevice::WriteOwner);
    tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("WaitImgFolder"), strJobs, strBackend);
    if (!options.strIncoming.isEmpty())
        tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("IncomeImgFolder"),
                          QDir(options.strIncoming).absolutePath(), strBackend);
    // The station settings: the default print size and its copies.
    const QString strStation = strData + QStringLiteral("/837MiniLab.xml");
    const SizeKey* pSize = FindSize(options.strSize);
    int iBit = 0;
    for (const SizeKey& size : kSizes) {
        if (&size == pSize)
            break;
        ++iBit;
    }
    tool.WriteProfile(QStringLiteral("Setting"), QStringLiteral("DefaultPrint"), QString::number(1 << iBit),
                      strStation);
    for (const SizeKey& size : kSizes)
        tool.WriteProfile(QStringLiteral("Setting"), QString::fromLatin1(size.pszPrintValue),
                          QString::number(&size == pSize ? options.iCopies : 0), strStation);
    tool.WriteProfile(QStringLiteral("Setting"), QStringLiteral("UseTemplate"), QStringLiteral("0"), strStation);
    tool.WriteProfile(QStringLiteral("Setting"), QStringLiteral("IndexSplite"),
                      options.bIndexPrint ? QStringLiteral("1") : QStringLiteral("0"), strStation);
    return true;
}

QString RoadSummary::toJson() const
{
    QJsonObject object;
    object.insert(QStringLiteral("works"), iWorks);
    object.insert(QStringLiteral("jobs"), iJobs);
    object.insert(QStringLiteral("order_folders"), iOrderFolders);
    object.insert(QStringLiteral("finished_folders"), iFinished);
    object.insert(QStringLiteral("pages"), iPages);
    object.insert(QStringLiteral("skipped_photos"), iSkipped);
    object.insert(QStringLiteral("kiosk_orders"), iKioskOrders);
    object.insert(QStringLiteral("backed_up"), iBackedUp);
    object.insert(QStringLiteral("restore_offers"), iRestoreOffers);
    object.insert(QStringLiteral("offered_orders"), iOffered);
    object.insert(QStringLiteral("refused_orders"), QJsonArray::fromStringList(lstRefusedOrders));
    object.insert(QStringLiteral("waiting_orders"), QJsonArray::fromStringList(lstWaitingOrders));
    object.insert(QStringLiteral("timed_out"), bTimedOut);
    object.insert(QStringLiteral("messages"), QJsonArray::fromStringList(lstMessages));
    object.insert(QStringLiteral("print_job_folder"), strPrintJobFolder);
    if (!strError.isEmpty())
        object.insert(QStringLiteral("error"), strError);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

namespace {

// Runs the event loop until the condition holds or the deadline passes;
// true when the condition holds.
// Looked at in every turn of the waits: the chosen kill point (--kill-at).
std::function<void()> g_killCheck;

bool WaitFor(const std::function<bool()>& condition, QDeadlineTimer deadline)
{
    for (;;) {
        if (g_killCheck)
            g_killCheck();
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(g_killCheck ? 2 : 20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// The station tells some things once the call that caused them has
// returned (it queues its boxes for the event loop: a size no printer has
// paper for, the prints that were not made when a job ends). They are let
// show, and so recorded, before the road looks at what was told or ends.
void LetToldShow()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

int CountFiles(const QString& strFolder, const QStringList& lstFilters = {})
{
    return int(QDir(strFolder).entryList(lstFilters, QDir::Files).size());
}

// The kill points of --kill-at, as the station shows them from outside (the
// copy's from inside the copy thread).
std::function<void()> KillCheck(C837MiniLab& station, const QString& strKillAt, const int& iQueuedWorks)
{
    if (strKillAt.isEmpty())
        return {};
    // During the copy: once the copy thread has written the first order's
    // files and order file, before the station hears of it.
    if (strKillAt == QLatin1String("copy")) {
        if (CCopyThread* pCopy = station.CopyThread())
            pCopy->SetStepHook([](CCopyThread::CopyStep step, const QString&) {
                if (step == CCopyThread::CopyStep::Copied)
                    ::kill(::getpid(), SIGKILL);
            });
        return {};
    }
    return [&station, strKillAt, &iQueuedWorks] {
        const QString strJobs = station.Setting().m_strPrintJobTempFolder;
        const int iMarkers = CountFiles(strJobs + QStringLiteral("/clientdata/order"), {QStringLiteral("*.finish")});
        bool bKill = false;
        if (strKillAt == QLatin1String("production"))
            bKill = station.PagesCompleted() >= 1 && iMarkers == 0;
        else if (strKillAt == QLatin1String("between"))
            bKill = iMarkers >= 1 && station.QueuedJobCount() > 0;
        else if (strKillAt == QLatin1String("backup"))
            bKill = iQueuedWorks > 0 && station.PrintWorks().size() < iQueuedWorks;
        if (bKill)
            ::kill(::getpid(), SIGKILL);
    };
}

// The kiosk orders that have arrived in the incoming folder: the order
// files directly in its "xml" folder that name a data folder, and those that
// are no readable order at all. The station copies each of them, refuses it
// with a diagnosis row, or holds it until there is space for its copy; an
// order file without a data folder it passes over in silence.
QStringList ArrivedKioskOrders(const QString& strIncoming)
{
    QStringList lst;
    const QDir dir(strIncoming + QStringLiteral("/xml"));
    for (const QString& strName : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const tessel::intake::ProfileSnapshot file(dir.filePath(strName));
        if (!file.IsProfile() || !file.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")).isEmpty())
            lst << dir.filePath(strName);
    }
    return lst;
}

// The notes of the station's system diagnosis rows.
QStringList DiagnosisNotes()
{
    QStringList lst;
    const QString strConnection = QStringLiteral("road-diagnosis");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(tessel::UserDataFolder() + QStringLiteral("/Record.sqlite"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Note FROM System_Diagnosis_Table")))
                while (q.next())
                    lst << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(strConnection);
    return lst;
}

// What has become of the arrived orders: copied (the station lists it as
// waiting to be loaded), held for space for its copy or for the rest of its
// upload, or refused (any other diagnosis row of it). Order files without an outcome yet are in none.
struct ArrivalOutcome
{
    QStringList lstCopied; // paths
    QStringList lstRefused; // file names
    QStringList lstWaiting; // file names
    int Count() const { return int(lstCopied.size() + lstRefused.size() + lstWaiting.size()); }
};

ArrivalOutcome SortArrivals(const C837MiniLab& station, const QStringList& lstArrived)
{
    ArrivalOutcome outcome;
    QStringList lstCopiedNames;
    for (const QString& strEntry : station.WaitingKioskEntries())
        lstCopiedNames << QFileInfo(strEntry).fileName();
    QStringList lstNotes;
    bool bNotesRead = false;
    for (const QString& strXml : lstArrived) {
        const QString strName = QFileInfo(strXml).fileName();
        if (lstCopiedNames.contains(strName)) {
            outcome.lstCopied << strXml;
            continue;
        }
        if (!bNotesRead) {
            lstNotes = DiagnosisNotes();
            bNotesRead = true;
        }
        const QStringList lstOwn = lstNotes.filter(strXml + QLatin1Char(' '));
        if (lstOwn.isEmpty())
            continue;
        const bool bHeld = !lstOwn.filter(QStringLiteral("tried again when space is freed")).isEmpty() ||
                           !lstOwn.filter(QStringLiteral("waits for its upload")).isEmpty();
        (bHeld ? outcome.lstWaiting : outcome.lstRefused) << strName;
    }
    return outcome;
}

// The printer picks of the kiosk-order dialog for one order: for each job's
// paper the first bound printer (in slot order) that offers the size; the
// sizes that no printer offers are written into the order as lacking ribbon.
QList<MINILAB_SELECT_PRINTER_INFO> PickKioskPrinters(const C837MiniLab& station, const QString& strXml)
{
    // The printers' paper codes by kiosk PaperId 1 to 6 (6xN has no column).
    static const int kPaperCodes[] = {0, 1, 2, 3, 4, 12, 13, -1};
    QList<QPair<int, const MINILAB_PRINTER_INFO*>> lstBound;
    const auto& printers = station.Setting().m_hashPrinters;
    for (auto it = printers.cbegin(); it != printers.cend(); ++it)
        if (it->iSlotIndex >= 0)
            lstBound.append({it->iSlotIndex, &it.value()});
    std::sort(lstBound.begin(), lstBound.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    CKVTool5 tool;
    QString strJobs;
    tool.ReadProfile(QStringLiteral("JobInfo"), QStringLiteral("Job_No"), strJobs, QString(), strXml);
    QList<MINILAB_SELECT_PRINTER_INFO> lstChoices;
    int iLack = 0;
    const int iJobCount = qBound(0, strJobs.toInt(), 1000);
    for (int m = 0; m < iJobCount; ++m) {
        QString strPaper;
        tool.ReadProfile(QStringLiteral("Job%1").arg(m), QStringLiteral("PaperId"), strPaper, QString(), strXml);
        const int iPaper = strPaper.toInt();
        if (iPaper < 1 || iPaper > 7)
            continue;
        const int iCode = kPaperCodes[iPaper];
        const MINILAB_PRINTER_INFO* pPrinter = nullptr;
        for (const auto& bound : qAsConst(lstBound))
            if (iCode > 0 && bound.second->property.lstPaperSizes.contains(iCode)) {
                pPrinter = bound.second;
                break;
            }
        if (!pPrinter) {
            iLack |= 1 << (iPaper - 1);
            continue;
        }
        bool bChosen = false;
        for (const MINILAB_SELECT_PRINTER_INFO& c : qAsConst(lstChoices))
            bChosen = bChosen || c.strPrinterKey == pPrinter->property.strSerial;
        if (bChosen)
            continue;
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = pPrinter->property.strSerial;
        choice.iPaperGroup = 1 << (iPaper - 1);
        choice.bPrinterFlag = true;
        lstChoices.append(choice);
    }
    if (iLack)
        tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("LackRibbonType"), QString::number(iLack),
                          strXml);
    return lstChoices;
}

// The waiting orders that the console's load-kiosk command offers: those
// whose incoming entry lies inside the incoming folder.
QStringList OfferedKioskOrders(const C837MiniLab& station)
{
    QStringList lst;
    const QStringList& lstEntries = station.WaitingKioskEntries();
    const QStringList& lstOrders = station.CopiedKioskOrders();
    for (int i = 0; i < lstOrders.size() && i < lstEntries.size(); ++i)
        if (tessel::intake::PathIsInside(station.Setting().m_strIncomeImgFolder, lstEntries.at(i)))
            lst << lstOrders.at(i);
    return lst;
}

// --kiosk: waits until every arrived order is copied into the print-job
// folder, refused or held for space, loads the copied ones, prints each work
// and waits until every job has ended and the printed orders are in the
// printed backup; the refused and the held orders are named in the summary.
int RunKioskRoad(C837MiniLab& station, const RoadOptions& options, RoadSummary& s, const RoadHook& hook)
{
    const QString strIncoming = station.Setting().m_strIncomeImgFolder;
    const QString strJobs = station.Setting().m_strPrintJobTempFolder;
    const QDeadlineTimer deadline(qint64(options.iTimeoutSeconds) * 1000);
    int iQueuedWorks = 0;
    g_killCheck = KillCheck(station, options.strKillAt, iQueuedWorks);
    const auto noKill = qScopeGuard([] { g_killCheck = {}; });
    // The start's own work (works a crash left unfinished) comes first.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    iQueuedWorks = int(station.PrintWorks().size());
    const QStringList lstArrived = ArrivedKioskOrders(strIncoming);
    const int iArrived = lstArrived.size();
    if (iArrived == 0 && !options.bResume) {
        s.strError = QStringLiteral("no kiosk order in %1/xml").arg(strIncoming);
        return 1;
    }
    ArrivalOutcome arrivals;
    const bool bSorted = WaitFor(
        [&] {
            arrivals = SortArrivals(station, lstArrived);
            return arrivals.Count() >= iArrived;
        },
        deadline);
    s.lstRefusedOrders = arrivals.lstRefused;
    s.lstWaitingOrders = arrivals.lstWaiting;
    if (!bSorted) {
        QStringList lstOpen;
        for (const QString& strXml : lstArrived) {
            const QString strName = QFileInfo(strXml).fileName();
            if (!arrivals.lstCopied.contains(strXml) && !arrivals.lstRefused.contains(strName) &&
                !arrivals.lstWaiting.contains(strName))
                lstOpen << strName;
        }
        s.bTimedOut = true;
        s.strError = QStringLiteral("time-out: %1 of %2 kiosk orders copied, %3 refused, %4 waiting for space (%5 "
                                    "still arriving)")
                         .arg(arrivals.lstCopied.size())
                         .arg(iArrived)
                         .arg(arrivals.lstRefused.size())
                         .arg(arrivals.lstWaiting.size())
                         .arg(lstOpen.join(QStringLiteral(", ")));
        return 1;
    }
    if (hook)
        hook(station);
    // As the load-kiosk dialog does: every order offered, loaded, and taken
    // out of the waiting list.
    QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> orders;
    for (const QString& strXml : OfferedKioskOrders(station))
        orders.insert(strXml, PickKioskPrinters(station, strXml));
    const int iWorksBefore = station.EditWorks().size();
    station.loadOXM(orders, 0);
    for (auto it = orders.cbegin(); it != orders.cend(); ++it)
        station.TakeWaitingKioskOrder(it.key());
    const QList<MINILAB_WORK_INFO*> lstWorks = station.EditWorks().mid(iWorksBefore);
    s.iKioskOrders = lstWorks.size();
    QStringList lstBackups;
    QStringList lstCopies;
    for (MINILAB_WORK_INFO* pWork : lstWorks) {
        const QString strName = pWork->strOrderXml.mid(pWork->strOrderXml.lastIndexOf(QLatin1Char('/')) + 1);
        if (options.workLoaded)
            options.workLoaded(station, pWork);
        station.priorityPrint(false, pWork);
        LetToldShow();
        if (station.EditWorks().contains(pWork)) {
            s.strError = QStringLiteral("the work of %1 was refused").arg(strName);
            if (!s.lstMessages.isEmpty())
                s.strError += QStringLiteral(": ") + s.lstMessages.last();
            continue;
        }
        ++s.iWorks;
        ++iQueuedWorks;
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            s.iJobs += (pWork->pJobs[k] ? 1 : 0) + (pWork->pMatteJobs[k] ? 1 : 0);
        lstBackups << station.Setting().m_strProcessImgFolder + QStringLiteral("/BackupJobPrinted/xml/") + strName;
        lstCopies << pWork->strOrderXml;
    }
    if (s.iKioskOrders == 0 && !options.bResume)
        s.strError = QStringLiteral("no kiosk order could be loaded");
    auto backedUp = [&] {
        int n = 0;
        for (const QString& strFile : qAsConst(lstBackups))
            n += QFileInfo::exists(strFile) ? 1 : 0;
        return n;
    };
    // Once its work is gone, an order whose copy is still in the print-job
    // folder and on its way nowhere was not printed (a write failed).
    auto unprinted = [&] {
        int n = 0;
        CKVTool5 tool;
        for (const QString& strXml : qAsConst(lstCopies)) {
            QString strMoveTo;
            tool.ReadProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"), strMoveTo, QString(), strXml);
            n += QFileInfo::exists(strXml) && strMoveTo.isEmpty() ? 1 : 0;
        }
        return n;
    };
    const bool bDone = WaitFor(
        [&] {
            if (station.QueuedJobCount() != 0 || !station.PrintWorks().isEmpty())
                return false;
            if (options.bResume && CountFiles(strJobs + QStringLiteral("/xml")) != unprinted())
                return false;
            return backedUp() + unprinted() == lstBackups.size();
        },
        deadline);
    s.iBackedUp = backedUp();
    s.iOffered = int(OfferedKioskOrders(station).size());
    s.bTimedOut = !bDone;
    if (!bDone) {
        s.strError = QStringLiteral("time-out: jobs still queued or orders not backed up");
        return 1;
    }
    if (const int iUnprinted = unprinted())
        s.strError = QStringLiteral("%1 of %2 kiosk orders not printed").arg(iUnprinted).arg(lstCopies.size());
    return s.strError.isEmpty() ? 0 : 1;
}

// --resume without --kiosk: the works that a crash left unfinished are
// taken up by the start itself (the restore-job dialog, answered "Ok"); the
// road waits until each of them has ended.
int RunResumedFilesRoad(C837MiniLab& station, const RoadOptions& options, RoadSummary& s)
{
    int iQueuedWorks = 0;
    g_killCheck = KillCheck(station, options.strKillAt, iQueuedWorks);
    const auto noKill = qScopeGuard([] { g_killCheck = {}; });
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    s.iWorks = int(station.PrintWorks().size());
    for (const MINILAB_WORK_INFO* pWork : station.PrintWorks())
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            s.iJobs += (pWork->pJobs[k] ? 1 : 0) + (pWork->pMatteJobs[k] ? 1 : 0);
    const bool bDone = WaitFor([&] { return station.QueuedJobCount() == 0 && station.PrintWorks().isEmpty(); },
                               QDeadlineTimer(qint64(options.iTimeoutSeconds) * 1000));
    s.bTimedOut = !bDone;
    if (!bDone) {
        s.strError = QStringLiteral("time-out: jobs still queued");
        return 1;
    }
    // A work that could not be sent again stays open.
    if (!station.EditWorks().isEmpty()) {
        s.strError = QStringLiteral("%1 works were not sent again").arg(station.EditWorks().size());
        return 1;
    }
    return 0;
}

// --read-only-restore: every restore file of the print-job folder made
// unchangeable; false with the reason when one cannot be.
bool MakeRestoreFilesReadOnly(const QString& strJobs, QString* pstrError)
{
    const QDir restore(strJobs + QStringLiteral("/Restore"));
    int iFiles = 0;
    for (const QString& strName : restore.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString strFile = restore.filePath(strName) + QStringLiteral("/RestoreWork.xml");
        if (!QFileInfo::exists(strFile))
            continue;
        QString strWhy;
        if (!tessel::test::SetFileImmutable(strFile, true, &strWhy)) {
            *pstrError = QStringLiteral("the restore file cannot be made read-only: ") + strWhy;
            return false;
        }
        ++iFiles;
    }
    if (iFiles == 0)
        *pstrError = QStringLiteral("the queued work left no restore file in %1").arg(restore.path());
    return iFiles > 0;
}

// The default print choice set on the console as an operator would: the
// print size, its copies, no template, the index print.
bool ChooseOnConsole(C837MiniLab& station, const RoadOptions& options, QString* pstrError)
{
    CMainCtrlDialog* pConsole = station.MainCtrlDialog();
    if (!pConsole)
        return true;
    const int iPaperCode = RoadSizeBit(options.strSize) == 8 ? 4 : RoadSizeBit(options.strSize) == 4 ? 3
                                                                                                   : RoadSizeBit(options.strSize);
    const int iSize = pConsole->PrintPaperSizeComboBox->findData(iPaperCode);
    if (iSize < 0 || options.iCopies > pConsole->PrintPaperCountComboBox->count()) {
        *pstrError = QStringLiteral("the console offers no %1 print with %2 copies").arg(options.strSize).arg(options.iCopies);
        return false;
    }
    pConsole->PrintPaperSizeComboBox->setCurrentIndex(iSize);
    pConsole->PrintPaperCountComboBox->setCurrentIndex(options.iCopies - 1);
    (options.bIndexPrint ? pConsole->UseIndexSplitePrintRButton : pConsole->NoIndexSplitePrintRButton)->setChecked(true);
    pConsole->NoTemplateRButton->setChecked(true);
    return true;
}

// Holds every print thread of the station at its idle pass's hold (the
// queue empty) from Hold() until Release() or the end of the object, so
// that no queued job is taken meanwhile: what the driver changes after the
// work is queued (--read-only-restore) is in place before any copy set gets
// its order folder.
class PrintThreadsHeld
{
public:
    ~PrintThreadsHeld() { Release(); }
    // True once the thread of every printer slot that has a printer waits
    // at its hold; false with the reason when one does not come in time.
    bool Hold(C837MiniLab& station, QString* pstrError)
    {
        QSet<int> setSlots;
        for (const MINILAB_PRINTER_INFO& printer : station.Setting().m_hashPrinters)
            if (printer.iSlotIndex >= 0)
                setSlots.insert(printer.iSlotIndex);
        tessel::production::SetHoldHook([this](int iPrinterIndex) {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_bGo)
                return;
            m_setAtHold.insert(iPrinterIndex);
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_bGo; });
        });
        m_bHooked = true;
        // A pass of each thread, which finds nothing to do and comes to
        // the hook.
        for (int i : qAsConst(setSlots))
            station.PrintThreadControl(i, 4);
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_setAtHold.contains(setSlots); }))
            return true;
        *pstrError = QStringLiteral("the print threads did not come to their hold");
        return false;
    }
    void Release()
    {
        if (!m_bHooked)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bGo = true;
        }
        m_changed.notify_all();
        tessel::production::SetHoldHook({});
        m_bHooked = false;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QSet<int> m_setAtHold;
    bool m_bGo = false;
    bool m_bHooked = false;
};

} // namespace

int RunRoad(const RoadOptions& options, RoadSummary* pSummary, const RoadHook& hook)
{
    RoadSummary summary;
    RoadSummary& s = pSummary ? *pSummary : summary;
    if (!PrepareRoadPlaces(options, &s.strError))
        return 1;
    QMutex mutex;
    // Every question is answered "Ok", as an operator going on would: the
    // first button of a message box, OK of the import warning.
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        QMutexLocker locker(&mutex);
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            // The box ends every line with a line break; the record does not.
            s.lstMessages << pBox->windowTitle() + QStringLiteral(": ") + pBox->text().trimmed();
            for (QAbstractButton* pButton : pBox->buttons()) {
                if (pBox->buttonRole(pButton) == QMessageBox::ActionRole) {
                    pButton->click();
                    break;
                }
            }
            return;
        }
        if (auto* pRestore = qobject_cast<CRestoreJobDialog*>(pDialog)) {
            ++s.iRestoreOffers;
            s.lstMessages << QStringLiteral("Restore: %1 jobs").arg(pRestore->JobTable()->rowCount());
        } else if (auto* pFiles = pDialog->findChild<QTextEdit*>(QStringLiteral("FileNametextEdit"))) {
            s.lstWarnings << pFiles->toPlainText();
            s.lstMessages << QStringLiteral("Warning: ") + pFiles->toPlainText();
        }
        pDialog->accept();
    });
    tessel::SetMessageRecorder([&](tessel::MessageKind, const QString& strTitle, const QString& strText) {
        QMutexLocker locker(&mutex);
        s.lstMessages << strTitle + QStringLiteral(": ") + strText;
    });
    const QString strJobs = QDir(options.strPrintJobFolder).absolutePath();
    // Relative paths are the caller's: the station makes its program folder
    // the current folder.
    QStringList lstFiles;
    for (const QString& strFile : options.lstFiles)
        lstFiles << QDir::fromNativeSeparators(QFileInfo(strFile).absoluteFilePath());
    int iResult = 1;
    {
        C837MiniLab station(0, 0, QString());
        s.strPrintJobFolder = station.Setting().m_strPrintJobTempFolder;
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = QString::fromLatin1(kLoadDialogPrinterKey);
        choice.iPaperGroup = RoadSizeBit(options.strSize);
        // The start's own work (works a crash left unfinished) comes first,
        // as it does before an operator can load anything.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        const int iWorksBefore = station.EditWorks().size();
        const bool bFilesResume = !options.bKiosk && options.bResume;
        if (!options.bKiosk && !bFilesResume && ChooseOnConsole(station, options, &s.strError))
            station.loadFiles(lstFiles, {choice}, false);
        for (const QString& strList : qAsConst(s.lstWarnings))
            s.iSkipped += strList.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
        if (options.bKiosk) {
            iResult = RunKioskRoad(station, options, s, hook);
        } else if (bFilesResume) {
            iResult = RunResumedFilesRoad(station, options, s);
        } else if (!s.strError.isEmpty()) {
        } else if (station.EditWorks().size() == iWorksBefore) {
            s.strError = QStringLiteral("no picture could be loaded");
        } else {
            MINILAB_WORK_INFO* pWork = station.EditWorks().last();
            for (const QString& strSize : options.lstAddSizes) {
                int k = 0;
                while (k < int(sizeof kSizes / sizeof kSizes[0]) && strSize != QLatin1String(kSizes[k].pszKey))
                    ++k;
                pWork->boSize[k] = true;
                pWork->iCopies[k] = options.iCopies;
            }
            if (hook)
                hook(station);
            if (options.workLoaded)
                options.workLoaded(station, pWork);
            int iQueuedWorks = 0;
            g_killCheck = KillCheck(station, options.strKillAt, iQueuedWorks);
            const auto noKill = qScopeGuard([] { g_killCheck = {}; });
            // The restore files are made read-only while the print threads
            // are held: a thread woken by the queueing would otherwise take
            // its first copy set (and record its order folder) first.
            PrintThreadsHeld held;
            const bool bHeld = !options.bReadOnlyRestore || held.Hold(station, &s.strError);
            if (bHeld) {
                station.priorityPrint(false, pWork);
                LetToldShow();
            }
            if (!bHeld) {
            } else if (station.EditWorks().contains(pWork)) {
                s.strError = QStringLiteral("the work was refused");
                if (!s.lstMessages.isEmpty())
                    s.strError += QStringLiteral(": ") + s.lstMessages.last();
            } else if (options.bReadOnlyRestore && !MakeRestoreFilesReadOnly(strJobs, &s.strError)) {
            } else {
                held.Release();
                ++s.iWorks;
                for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
                    s.iJobs += (pWork->pJobs[k] ? 1 : 0) + (pWork->pMatteJobs[k] ? 1 : 0);
                // Every job ends, and the finished works leave the sent list.
                const bool bDone = WaitFor(
                    [&] { return station.QueuedJobCount() == 0 && station.PrintWorks().isEmpty(); },
                    QDeadlineTimer(qint64(options.iTimeoutSeconds) * 1000));
                s.bTimedOut = !bDone;
                if (bDone)
                    iResult = 0;
                else
                    s.strError = QStringLiteral("time-out: jobs still queued");
            }
        }
        // What the end of the last jobs told, before the station goes.
        LetToldShow();
        s.iPages = station.PagesCompleted();
    }
    tessel::SetMessageRecorder(tessel::MessageRecorder());
    const QString strUsed = s.strPrintJobFolder.isEmpty() ? strJobs : s.strPrintJobFolder;
    s.iOrderFolders = CountOrderFolders(strUsed);
    s.iFinished = QDir(strUsed + QStringLiteral("/clientdata/order")).entryList({QStringLiteral("*.finish")}, QDir::Files).size();
    // An order folder left without its marker is no success, whatever the
    // station went on to do.
    if (iResult == 0 && s.iFinished < s.iOrderFolders) {
        s.strError = QStringLiteral("%1 of %2 order folders unfinished").arg(s.iOrderFolders - s.iFinished).arg(s.iOrderFolders);
        iResult = 1;
    }
    return iResult;
}

} // namespace tessel::road
