#include "RoadDriver.h"

#include "C837MiniLab.h"
#include "KVTool5.h"
#include "MessageSink.h"
#include "Prompts.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace tessel::road {

namespace {

// The key the load-file dialog hands in as its one printer choice; it names
// no printer of the table, so the queue picks the producing printer.
const char kLoadDialogPrinterKey[] = "5RT908172634409";

struct SizeKey
{
    const char* pszKey;
    int iBit;
    const char* pszColumn;      // the printer database's paper column
    const char* pszPrintValue;  // the station settings' copies key
};

const SizeKey kSizes[] = {
    {"4x6", 1, "P4x6", "PrintValue4x6"},   {"5x7", 2, "P5x7", "PrintValue5x7"},
    {"6x8", 4, "P6x8", "PrintValue6x8"},   {"6x9", 8, "P6x9", "PrintValue6x9"},
    {"8x10", 16, "P8x10", "PrintValue8x10"}, {"8x12", 32, "P8x12", "PrintValue8x12"},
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
        {"--index", false, false, [](RoadOptions* o, const QString&, QString*) { o->bIndexPrint = true; return true; }},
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
    const QString strDb = strDataFolder + QStringLiteral("/Printer.sqlite");
    if (!QFileInfo::exists(strDb) &&
        !QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Printer_Default.sqlite"), strDb)) {
        *pstrError = QStringLiteral("cannot copy the default printer database into %1").arg(strDataFolder);
        return false;
    }
    QFile::setPermissions(strDb, QFile::permissions(strDb) | QFileDevice::WriteOwner);
    const QString strConnection = QStringLiteral("tessel_road_printers");
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(strDb);
        if (!db.open()) {
            *pstrError = QStringLiteral("cannot open %1").arg(strDb);
            bOk = false;
        } else {
            QSqlQuery query(db);
            bOk = query.exec(QStringLiteral("DELETE FROM Printer"));
            for (const RoadPrinter& printer : options.printers) {
                QStringList lstColumns = {QStringLiteral("PrinterName"), QStringLiteral("Enable"),
                                          QStringLiteral("SerialNum_40"), QStringLiteral("PrintMode")};
                const QStringList lstSizes = printer.lstSizes.isEmpty() ? QStringList{QStringLiteral("4x6")}
                                                                        : printer.lstSizes;
                for (const QString& strSize : lstSizes)
                    lstColumns << QString::fromLatin1(FindSize(strSize)->pszColumn);
                QStringList lstMarks;
                for (int i = 0; i < lstColumns.size(); ++i)
                    lstMarks << QStringLiteral("?");
                query.prepare(QStringLiteral("INSERT INTO Printer (%1) VALUES (%2)")
                                  .arg(lstColumns.join(QLatin1Char(',')), lstMarks.join(QLatin1Char(','))));
                query.addBindValue(printer.strSerial);
                query.addBindValue(1);
                query.addBindValue(printer.strSerial);
                query.addBindValue(1);
                for (int i = 0; i < lstSizes.size(); ++i)
                    query.addBindValue(1);
                if (!query.exec()) {
                    *pstrError = QStringLiteral("cannot write printer %1: %2")
                                     .arg(printer.strSerial, query.lastError().text());
                    bOk = false;
                    break;
                }
            }
            query.clear();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(strConnection);
    return bOk;
}

} // namespace

int RoadSizeBit(const QString& strSize)
{
    const SizeKey* pSize = FindSize(strSize);
    return pSize ? pSize->iBit : 0;
}

QString RoadUsage()
{
    return QStringLiteral(
        "tessel_road --home DIR --print-job-folder DIR [--incoming DIR] --printer SERIAL[:SIZES] ... "
        "--files FILE... [--size 4x6] [--copies N] [--index] [--timeout SECONDS]");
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
    if (pOptions->lstFiles.isEmpty() == !pOptions->bKiosk) {
        *pstrError = pOptions->bKiosk ? QStringLiteral("--files and --kiosk exclude each other")
                                      : QStringLiteral("--files FILE... is required");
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
    const QString strQuenda = tessel::SharedDocumentsFolder() + QStringLiteral("/Kelv/Quenda");
    tessel::EnsureFolder(strQuenda);
    QFile quenda(strQuenda + QStringLiteral("/Setting.xml"));
    if (!quenda.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *pstrError = QStringLiteral("cannot write %1").arg(quenda.fileName());
        return false;
    }
    QString strXml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n <System>\n"
                                    "  <PrintJobTempFolder>%1</PrintJobTempFolder>\n </System>\n</Kelv>\n")
                         .arg(strJobs.toHtmlEscaped());
    quenda.write(strXml.toUtf8());
    quenda.close();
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
    object.insert(QStringLiteral("pages"), iPages);
    object.insert(QStringLiteral("skipped_photos"), iSkipped);
    object.insert(QStringLiteral("timed_out"), bTimedOut);
    object.insert(QStringLiteral("print_job_folder"), strPrintJobFolder);
    if (!strError.isEmpty())
        object.insert(QStringLiteral("error"), strError);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

namespace {

// Runs the event loop until the condition holds or the deadline passes;
// true when the condition holds.
bool WaitFor(const std::function<bool()>& condition, QDeadlineTimer deadline)
{
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

} // namespace

int RunRoad(const RoadOptions& options, RoadSummary* pSummary, const RoadHook& hook)
{
    RoadSummary summary;
    RoadSummary& s = pSummary ? *pSummary : summary;
    if (!PrepareRoadPlaces(options, &s.strError))
        return 1;
    QMutex mutex;
    // Every question is answered "Ok", as an operator going on would.
    tessel::ScopedPromptScript script([&](const tessel::PromptRequest& request) {
        QMutexLocker locker(&mutex);
        s.lstMessages << request.strTitle + QStringLiteral(": ") + request.strText;
        if (request.kind == tessel::PromptKind::ImportWarning)
            s.lstWarnings << request.strText;
        return 1;
    });
    tessel::SetMessageRecorder([&](tessel::MessageKind, const QString& strTitle, const QString& strText) {
        QMutexLocker locker(&mutex);
        s.lstMessages << strTitle + QStringLiteral(": ") + strText;
    });
    const QString strJobs = QDir(options.strPrintJobFolder).absolutePath();
    int iResult = 1;
    {
        C837MiniLab station(0, 0, QString());
        s.strPrintJobFolder = station.Setting().m_strPrintJobTempFolder;
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = QString::fromLatin1(kLoadDialogPrinterKey);
        choice.iPaperGroup = RoadSizeBit(options.strSize);
        QStringList lstFiles;
        for (const QString& strFile : options.lstFiles)
            lstFiles << QDir::fromNativeSeparators(QFileInfo(strFile).absoluteFilePath());
        const int iWorksBefore = station.EditWorks().size();
        station.loadFiles(lstFiles, {choice}, false);
        for (const QString& strList : qAsConst(s.lstWarnings))
            s.iSkipped += strList.count(QLatin1Char('\n'));
        if (station.EditWorks().size() == iWorksBefore) {
            s.strError = QStringLiteral("no picture could be loaded");
        } else {
            MINILAB_WORK_INFO* pWork = station.EditWorks().last();
            if (hook)
                hook(station);
            station.priorityPrint(false, pWork);
            if (station.EditWorks().contains(pWork)) {
                s.strError = QStringLiteral("the work was refused");
                if (!s.lstMessages.isEmpty())
                    s.strError += QStringLiteral(": ") + s.lstMessages.last();
            } else {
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
        s.iPages = station.PagesCompleted();
    }
    tessel::SetMessageRecorder(tessel::MessageRecorder());
    s.iOrderFolders = CountOrderFolders(s.strPrintJobFolder.isEmpty() ? strJobs : s.strPrintJobFolder);
    return iResult;
}

} // namespace tessel::road
