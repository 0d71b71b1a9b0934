// The station settings file "837MiniLab.xml", the back-end settings, the
// printer table with its slots, and the main window's reset routine.

#include "C837MiniLab.h"

#include "CCopyThread.h"
#include "ThreadHandOver.h"
#include "BackgroundFileWork.h"
#include "CMonitorThread.h"
#include "CN480Thread.h"
#include "SavePicAgent.h"
#include "FixedTextFields.h"
#include "CMainCtrlDialog.h"
#include "KVTool5.h"
#include "TranslateLookups.h"
#include "QuickAdjustActions.h"
#include "PrintJobManagerFiles.h"
#include "CPrintThread.h"
#include "CKVBIP5.h"
#include "CKVTBMap5.h"
#include "CKVTextDoc5.h"
#include "CKvImgRW5.h"
#include "CKvMonScene5.h"
#include "CKvPrintAgent5.h"
#include "SavePicAgent.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QMessageBox>
#include <QScopeGuard>
#include <QWriteLocker>
#include <QDomDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// The most printers the "SelectPrinter" list of the station settings names.
constexpr int kMaxSelectedPrinters = 256;

QString Read(CKVTool5& tool, const QString& strFile, const char* pszSection, const QString& strKey,
             const QString& strDefault, bool* pbFound = nullptr)
{
    QString strValue;
    const bool bFound = tool.ReadProfile(QString::fromLatin1(pszSection), strKey, strValue, strDefault, strFile);
    if (pbFound)
        *pbFound = bFound;
    return strValue;
}

} // namespace

QStringList C837MiniLab::QuickAdjustActions()
{
    QStringList lst;
    for (int i = 0; i < QUICK_ADJUST_ACTION_COUNT; ++i)
        lst << QString::fromLatin1(QuickAdjustAction(i).pszName);
    return lst;
}

QString C837MiniLab::TranslateQuickAdjustName(uchar byLanguage, QString strAppFolder, QString strName)
{
    // The key map offers the same actions and keeps their texts in its
    // function section; the main window reads them from there.
    return CachedStatusTranslation(byLanguage, strAppFolder, QStringLiteral("CKeyMapDialog_Function"), strName);
}

void C837MiniLab::BuildQuickAdjustNames()
{
    m_lstQuickAdjustNames.clear();
    for (const QString& strName : QuickAdjustActions())
        m_lstQuickAdjustNames << TranslateQuickAdjustName(m_byLanguage, m_strAppFolder, strName);
}

void C837MiniLab::LoadStationSettings()
{
    CKVTool5 tool;
    const QString strFile = StationSettingsFile();
    auto number = [&](const char* pszKey, const char* pszDefault) {
        return Read(tool, strFile, "Setting", QString::fromLatin1(pszKey), QString::fromLatin1(pszDefault)).toInt();
    };
    // 1
    m_setting.m_byDefaultPrint = static_cast<uint8_t>(number("DefaultPrint", "0"));
    m_setting.m_boIndexSplite = number("IndexSplite", "0") != 0;
    m_setting.m_boAutoAssign = number("AutoAssign", "0") != 0;
    m_setting.m_boAutoSelectPrinter = number("AutoSelectPrinter", "0") != 0;
    m_setting.m_boScanSubFolder = number("ScanSubFolder", "0") != 0;
    // 2-4: parts beyond the 256 entries of the key table are ignored.
    const QStringList lstKeys = Read(tool, strFile, "Setting", QStringLiteral("KeyMap"), QStringLiteral("0"))
                                    .split(QLatin1Char(','), Qt::SkipEmptyParts);
    m_setting.m_boSaveShareFolderJPG = number("SaveShareFolderJPG", "0") != 0;
    for (int i = 0; i < lstKeys.size() && i < MINILAB_KEYMAP_SIZE; ++i)
        m_setting.m_uiKeyMap[i] = lstKeys.at(i).toUInt();
    // 5
    const char* const kPrintValues[MINILAB_PRINT_VALUES] = {"PrintValue4x6", "PrintValue5x7", "PrintValue6x8",
                                                             "PrintValue6x9", "PrintValue8x10", "PrintValue8x12"};
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
        m_setting.m_iPrintValue[i] = number(kPrintValues[i], "0");
    // 6
    ReadBackendSettings();
    // 7-10
    m_setting.m_strFunTemplate = Read(tool, strFile, "Setting", QStringLiteral("FunTemplate"), QString());
    m_setting.m_strIDTemplate = Read(tool, strFile, "Setting", QStringLiteral("IDTemplate"), QString());
    m_setting.m_byUseTemplate = static_cast<uint8_t>(number("UseTemplate", ""));
    m_setting.m_strOpenFilePath = Read(tool, strFile, "Setting", QStringLiteral("OpenFilePath"), QString());
    // The view of the load-file dialog's last Ok: list 0, detail 1,
    // thumbnails 2; anything else is none chosen.
    bool bView = false;
    const int iView = Read(tool, strFile, "Setting", QStringLiteral("OpenFileView"), QString()).toInt(&bView);
    m_setting.m_iOpenFileView = bView && iView >= 0 && iView <= 2 ? iView : -1;
    m_setting.m_boDatePrint = number("DatePrint", "") != 0;
    // 11: at most three recent templates of each kind.
    auto readRecent = [&](const char* pszSection, QStringList& lst) {
        lst.clear();
        const int n = qMin(3, Read(tool, strFile, pszSection, QStringLiteral("RecentlySum"), QString()).toInt());
        for (int k = 1; k <= n; ++k) {
            bool bFound = false;
            const QString strPath =
                Read(tool, strFile, pszSection, QStringLiteral("Recently%1").arg(k), QString(), &bFound);
            if (bFound && !strPath.isEmpty())
                lst << strPath;
        }
    };
    readRecent("FunTemplate", m_setting.m_lstFunTemplateRecent);
    readRecent("IDTemplate", m_setting.m_lstIDTemplateRecent);
    // 12: a count beyond any printer table (a damaged or hand-edited file)
    // is read as no choice, rather than looked up entry by entry.
    m_setting.m_lstSelectPrinter.clear();
    const QString strSum = Read(tool, strFile, "SelectPrinter", QStringLiteral("Sum"), QString());
    int iSelected = strSum.toInt();
    if (iSelected < 0 || iSelected > kMaxSelectedPrinters)
        iSelected = 0;
    for (int k = 1; !strSum.isEmpty() && k <= iSelected; ++k) {
        bool bFound = false;
        const QString strPrinter = Read(tool, strFile, "SelectPrinter", QStringLiteral("P%1").arg(k), QString(), &bFound);
        if (bFound && !strPrinter.isEmpty())
            m_setting.m_lstSelectPrinter << strPrinter;
    }
    // Is any button in the file?
    bool bAnyButton = false;
    for (int n = 1; n <= MINILAB_FUNCTION_BUTTONS && !bAnyButton; ++n)
        Read(tool, strFile, "FunctionButton", QStringLiteral("F%1Index").arg(n), QString(), &bAnyButton);
    // First start: the nine default buttons, in one write of the file. When
    // it cannot be written the station still starts with them, and a
    // system row tells why they are not in the file.
    bool bDefaultsInMemory = false;
    if (!bAnyButton) {
        static const int kDefaultActions[MINILAB_FUNCTION_BUTTONS] = {2, 3, 6, 7, 10, 11, 14, 15, 18};
        const int iUnit = m_setting.m_iQuickAdjustUnit;
        QList<QStringList> lstEntries;
        QStringList lstTexts;
        for (int n = 1; n <= MINILAB_FUNCTION_BUTTONS; ++n) {
            const int iAction = kDefaultActions[n - 1];
            const QString strName = iAction < m_lstQuickAdjustNames.size() ? m_lstQuickAdjustNames.at(iAction)
                                                                           : QString();
            const QString strUnit = QuickAdjustStepText(iAction, iUnit);
            lstTexts << strName + strUnit;
            lstEntries << QStringList{QStringLiteral("FunctionButton"), QStringLiteral("F%1Index").arg(n),
                                      QString::number(iAction)}
                       << QStringList{QStringLiteral("FunctionButton"), QStringLiteral("F%1Text").arg(n),
                                      strName + strUnit};
        }
        if (!tool.WriteProfiles(lstEntries, strFile)) {
            bDefaultsInMemory = true;
            for (int n = 1; n <= MINILAB_FUNCTION_BUTTONS; ++n) {
                MINILAB_FUNCTION_BUTTON_INFO& button = m_setting.m_functionButton[n - 1];
                button.iIndex = kDefaultActions[n - 1];
                button.strText = lstTexts.at(n - 1);
                button.uiKeyMap = 0;
                button.boQuickKey = false;
            }
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeSettingsNotSaved,
                                  QStringLiteral("The default function buttons cannot be saved; %1 kept as it was.")
                                      .arg(strFile));
        }
    }
    for (int n = 1; n <= MINILAB_FUNCTION_BUTTONS && !bDefaultsInMemory; ++n) {
        MINILAB_FUNCTION_BUTTON_INFO& button = m_setting.m_functionButton[n - 1];
        bool bFound = false;
        const QString strIndex =
            Read(tool, strFile, "FunctionButton", QStringLiteral("F%1Index").arg(n), QString(), &bFound);
        if (!bFound || strIndex.isEmpty())
            continue;
        button.iIndex = strIndex.toInt();
        button.strText = Read(tool, strFile, "FunctionButton", QStringLiteral("F%1Text").arg(n), QString());
        button.uiKeyMap = Read(tool, strFile, "FunctionButton", QStringLiteral("F%1KeyMap").arg(n), QString()).toUInt();
        button.boQuickKey =
            Read(tool, strFile, "FunctionButton", QStringLiteral("F%1QuickKey").arg(n), QString()).toInt() != 0;
    }
}

void C837MiniLab::ReadBackendSettings()
{
    CKVTool5 tool;
    const QString strFile = m_strDataFolder + QStringLiteral("/N480BackendSet.xml");
    // 2, 4: the incoming and processing folders.
    m_setting.m_strIncomeImgFolder =
        Read(tool, strFile, "SystemInfo", QStringLiteral("IncomeImgFolder"), m_setting.m_strIncomeImgFolder);
    m_setting.m_strProcessImgFolder =
        Read(tool, strFile, "SystemInfo", QStringLiteral("ProcessImgFolder"), m_setting.m_strProcessImgFolder);
    // 3: the print-job folder of the print-job manager, in every run mode
    // (in edit mode the work dialog puts the command line's folder back).
    SetPrintJobFolder(ReadPrintJobFolder());
    // 5: the language comes from the default file beside the program.
    QString strLanguage;
    tool.ReadProfile(QStringLiteral("GeneralDlg"), QStringLiteral("SelectLanguage"), strLanguage,
                     QStringLiteral("1"), m_strAppFolder + QStringLiteral("/N480BackendSet_Default.xml"));
    m_byLanguage = static_cast<unsigned char>(strLanguage.toInt() & 0xff);
    // 6: a "DateType" outside 1 to 12 keeps the format.
    const QString strDateFormat = DateFormatOfType(
        Read(tool, strFile, "SystemInfo", QStringLiteral("DateType"), m_setting.m_strDateFormat).toInt());
    if (!strDateFormat.isEmpty())
        m_setting.m_strDateFormat = strDateFormat;
    // 7
    if (Read(tool, strFile, "SystemInfo", QStringLiteral("EnableQuickAdjustUnit"), QStringLiteral("0")).toInt() == 1)
        m_setting.m_iQuickAdjustUnit =
            Read(tool, strFile, "SystemInfo", QStringLiteral("QuickAdjustUnit"), QStringLiteral("1")).toInt();
    else
        m_setting.m_iQuickAdjustUnit = 0;
    // 8
    BuildQuickAdjustNames();
    // 9
    m_setting.m_llMaxProcessDiskSpace = ProcessDiskQuota(strFile);
    // 10
    const QString& strIncome = m_setting.m_strIncomeImgFolder;
    const QString& strJobs = m_setting.m_strPrintJobTempFolder;
    const QString& strProcess = m_setting.m_strProcessImgFolder;
    for (const QString& strFolder :
         {strIncome, strProcess, strIncome + QStringLiteral("/xml"), strProcess + QStringLiteral("/BackupJobPrinted/xml"),
          strProcess + QStringLiteral("/BackupJobClose/xml")})
        if (!strFolder.isEmpty())
            tessel::EnsureFolder(strFolder);
    // The print-job folder with the folders the station and the print-job
    // manager meet in: without "clientdata/order" no finish marker could
    // ever be written.
    PreparePrintJobFolder(strJobs, m_iRunMode);
    // 11: the monitor watches the (new) incoming folder from the start again.
    if (m_pMonitorThread)
        m_pMonitorThread->StartWatch(strIncome + QStringLiteral("/xml"), &m_lstWaitOrderXml, &m_lstWaitOrderFolder);
    if (m_pCopyThread)
        m_pCopyThread->SetIncomingFolder(strIncome, strJobs);
    // 12
    m_recordData.LoadBackendSettings();
    // 13
    LoadPrinterTable();
    // 14
    StartBusinessDayThread();
}

qint64 C837MiniLab::ProcessDiskQuota(const QString& strBackendFile)
{
    CKVTool5 tool;
    const QString strEnable =
        Read(tool, strBackendFile, "SystemInfo", QStringLiteral("EnableProcessMaxDiskSpace"), QString());
    if (strEnable.isEmpty() || strEnable == QLatin1String("0"))
        return 0;
    bool bQuota = false;
    qint64 llQuotaMB = Read(tool, strBackendFile, "SystemInfo", QStringLiteral("ProcessMaxDiskSpace"),
                            QStringLiteral("2048"))
                           .toLongLong(&bQuota);
    if (!bQuota || llQuotaMB < 0)
        llQuotaMB = 2048;
    return llQuotaMB > (std::numeric_limits<qint64>::max() >> 20) ? std::numeric_limits<qint64>::max()
                                                                  : llQuotaMB << 20;
}

void C837MiniLab::LoadPrinterTable()
{
    // A reload asked for while this one waits for the print threads (the
    // window handles its events meanwhile) runs once this one is done.
    if (m_boReloadingPrinters) {
        m_boReloadPrintersAgain = true;
        return;
    }
    m_boReloadingPrinters = true;
    do {
        m_boReloadPrintersAgain = false;
        LoadPrinterTableOnce();
    } while (m_boReloadPrintersAgain);
    m_boReloadingPrinters = false;
}

void C837MiniLab::LoadPrinterTableOnce()
{
    // A reload keeps every production pass out until the table, the slots
    // and the carried jobs are in place: it waits for the passes running
    // now to leave, however long that takes, and frees nothing a pass
    // still uses. The queued jobs are carried over to the new records of
    // their printers.
    const bool bThreads = std::any_of(std::begin(m_printerSlot), std::end(m_printerSlot),
                                      [](const MINILAB_PRINTER_SLOT& slot) { return slot.pPrintThread != nullptr; });
    if (bThreads)
        HoldAllPrintThreads();
    const auto release = qScopeGuard([&] {
        if (bThreads)
            ReleasePrintPasses();
    });
    QHash<QString, QList<MINILAB_JOB_INFO*>> hashCarried;
    for (auto it = m_setting.m_hashPrinters.begin(); it != m_setting.m_hashPrinters.end(); ++it)
        if (!it->property.lstJobs.isEmpty())
            hashCarried.insert(it.key(), it->property.lstJobs);
    const QString strConnection = QStringLiteral("loadbackendsetting");
    {
        QSqlDatabase db = QSqlDatabase::contains(strConnection)
                              ? QSqlDatabase::database(strConnection, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), strConnection);
        db.setDatabaseName(m_strDataFolder + QStringLiteral("/Printer.sqlite"));
        db.open();
        m_setting.m_hashPrinters.clear();
        QSqlQuery query(db);
        // Rows in the table's own order: the order decides the slots, so it
        // must not be left to the hash.
        QList<QString> lstOrder;
        if (query.exec(QStringLiteral("SELECT * FROM Printer WHERE Enable='1'"))) {
            const QSqlRecord rec = query.record();
            const bool bVidPid = rec.indexOf(QStringLiteral("VidPid")) >= 0;
            const bool bPrintMode = rec.indexOf(QStringLiteral("PrintMode")) >= 0;
            auto integer = [&](const char* pszColumn) { return query.value(QString::fromLatin1(pszColumn)).toInt(); };
            while (query.next()) {
                MINILAB_PRINTER_INFO info;
                MINILAB_PRINTER_PROPERTY& prop = info.property;
                prop.byRibbonType = static_cast<uint8_t>(integer("RibbonType") & 0xff);
                prop.boEdgeSharp = query.value(QStringLiteral("EdgeSharpEnable")).toString() == QLatin1String("1");
                prop.iBrightness = integer("Brightness");
                prop.iContrast = integer("Contrast");
                prop.iSharpness = integer("Sharpness");
                prop.iSaturation = integer("Saturation");
                prop.iCyan = integer("Cyan");
                prop.iMagenta = integer("Magenta");
                prop.iYellow = integer("Yellow");
                prop.fGamma = query.value(QStringLiteral("Gamma")).toFloat();
                static const struct { const char* pszColumn; int iCode; } kSizes[] = {
                    {"P4x6", 1}, {"P5x7", 2}, {"P6x8", 3}, {"P6x9", 4}, {"P35x5", 5}, {"P8x10", 12}, {"P8x12", 13}};
                for (const auto& size : kSizes)
                    if (integer(size.pszColumn) == 1)
                        prop.lstPaperSizes << size.iCode;
                prop.strPrinterName = query.value(QStringLiteral("PrinterName")).toString();
                prop.strSerial = query.value(QStringLiteral("SerialNum_40")).toString();
                prop.boPrintMode2 = bPrintMode && integer("PrintMode") == 2;
                info.strName = prop.strPrinterName;
                if (bVidPid)
                    info.kvPrinterInfo5.dwVidPid = query.value(QStringLiteral("VidPid")).toUInt();
                WriteField(info.kvPrinterInfo5.szSerial, prop.strSerial);
                WriteField(info.kvPrinterInfo5.szPrinterName, prop.strPrinterName);
                if (!m_setting.m_hashPrinters.contains(prop.strSerial))
                    lstOrder << prop.strSerial;
                m_setting.m_hashPrinters.insert(prop.strSerial, info);
            }
            CarryJobsOver(hashCarried);
            // Bind at most four printers, in row order; the slot index is
            // also the printer's number on the print road.
            const QString strStationFile = StationSettingsFile();
            CKVTool5 tool;
            for (int i = 0; i < lstOrder.size(); ++i) {
                const QString& strSerial = lstOrder.at(i);
                MINILAB_PRINTER_INFO& info = m_setting.m_hashPrinters[strSerial];
                if (i >= MINILAB_PRINTER_SLOTS) {
                    info.iSlotIndex = -1;
                    info.iPrinterIndex = -1;
                    for (MINILAB_JOB_INFO* pJob : qAsConst(info.property.lstJobs))
                        pJob->iPrinterIndex = -1;
                    InsertSystemDiagnosis(m_strDataFolder, kSystemCodePrinterNotBound,
                                          QStringLiteral("Printer %1 (%2) is enabled but all four printer slots "
                                                         "are taken; it gets no slot.")
                                              .arg(info.strName, strSerial));
                    continue;
                }
                MINILAB_PRINTER_SLOT& slot = m_printerSlot[i];
                slot.strQueueFolder = m_setting.m_strProcessImgFolder + QStringLiteral("/Queue%1").arg(i + 1);
                QDir().mkpath(slot.strQueueFolder);
                info.iSlotIndex = i;
                info.iPrinterIndex = i;
                for (MINILAB_JOB_INFO* pJob : qAsConst(info.property.lstJobs))
                    pJob->iPrinterIndex = i;
                StartPrinterSlot(i, strSerial);
                {
                    QWriteLocker locker(&slot.pauseLock);
                    slot.hashPaused.clear();
                }
                if (m_hashPrinterPaused.contains(strSerial))
                    info.boPaused = m_hashPrinterPaused.value(strSerial);
                QString strMatte;
                tool.ReadProfile(strSerial, QStringLiteral("ApplyMatte"), strMatte, QStringLiteral("0"), strStationFile);
                info.boApplyMatte = strMatte.toInt() == 1;
            }
            // A slot that no printer is bound to any more keeps its serial
            // number, queue folder and thread, held, but no printer index
            // and no job, so that its thread takes nothing of a printer
            // that moved to another slot.
            for (int i = int(std::min<qsizetype>(lstOrder.size(), MINILAB_PRINTER_SLOTS)); i < MINILAB_PRINTER_SLOTS; ++i) {
                MINILAB_PRINTER_SLOT& slot = m_printerSlot[i];
                QWriteLocker state(&slot.stateLock);
                slot.pCurrentJob = nullptr;
                slot.iPrinterIndex = -1;
            }
        } else {
            // The table stays empty: the jobs of its printers go with them,
            // out of their works and pages, rather than pointing at records
            // that are gone.
            CarryJobsOver(hashCarried);
        }
        m_hashPrinterPaused.clear();
        for (auto it = m_setting.m_hashPrinters.cbegin(); it != m_setting.m_hashPrinters.cend(); ++it)
            m_hashPrinterPaused.insert(it.key(), it->boPaused);
        query.clear();
        db.close();
    }
}

void C837MiniLab::StartPrinterSlot(int iPrinterIndex, QString strSerial)
{
    if (iPrinterIndex < 0 || iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return;
    MINILAB_PRINTER_SLOT& slot = m_printerSlot[iPrinterIndex];
    if (!slot.pPrintThread)
        slot.pPrintThread = new CPrintThread(this, iPrinterIndex);
    WriteField(slot.jobProperty.szWorkDir, m_strAppFolder);
    WriteField(slot.jobProperty.szTableDir, m_strAppFolder + QStringLiteral("/Table"));
    WriteField(slot.jobProperty.szQueueDir, slot.strQueueFolder);
    slot.strSerial = strSerial;
    // Written before the control lock below, which a held thread takes
    // before it looks at its slot again.
    slot.iPrinterIndex = iPrinterIndex;
    {
        QMutexLocker locker(&slot.controlMutex);
        slot.boStopRequest = false;
        slot.boHoldRequest = false;
    }
    {
        QWriteLocker locker(&slot.stateLock);
        slot.pCurrentJob = nullptr;
    }
    // While the window is still being built (the settings load binds the
    // printers before the print agent and the scene exist), the thread is
    // only prepared; the end of the construction starts it.
    if (m_boPrintThreadsMayStart && !slot.pPrintThread->isRunning()) {
        tessel::HandOverRelease(slot.pPrintThread);
        slot.pPrintThread->start(QThread::LowPriority);
    }
}

void C837MiniLab::StartBusinessDayThread()
{
    const MINILAB_LOG_EXPORT_INFO info = m_recordData.LogExportInfo(m_strHomeFolder);
    if (!m_pN480Thread) {
        // First load: one export run here, before the thread runs.
        m_pN480Thread = new CN480Thread(this);
        m_pN480Thread->Setup(&info);
        m_pN480Thread->ExportLogs();
    } else {
        m_pN480Thread->Stop();
        m_pN480Thread->Setup(&info);
    }
    tessel::HandOverRelease(m_pN480Thread);
    m_pN480Thread->start(QThread::InheritPriority);
}

bool C837MiniLab::SaveStationSettings()
{
    // 1, 2: the operator console's working copy is taken over (without a
    // console the settings record is what the operator has); the file gets
    // the working copy's key map.
    const uint32_t* pKeyMap = TakeConsoleSettings() ? m_mainCtrlInfo.lKeyMap : m_setting.m_uiKeyMap;
    QDir().mkpath(m_strDataFolder);
    QString strKeyMap;
    for (int i = 0; i < MINILAB_KEYMAP_SIZE; ++i)
        strKeyMap += QString::number(pKeyMap[i]) + QLatin1Char(',');
    const QString strStation = StationSettingsFile();
    const QString strBackend = m_strDataFolder + QStringLiteral("/N480BackendSet.xml");
    // Every key of a file goes in one write of that file, so that the file
    // holds all the new values or, when the write fails, all the old ones
    // (never new function-button indices beside old texts).
    QList<QStringList> lstStation;
    QList<QStringList> lstBackend;
    auto write = [&](const QString& strFile, const QString& strSection, const QString& strKey, const QString& strValue) {
        (strFile == strStation ? lstStation : lstBackend) << QStringList{strSection, strKey, strValue};
    };
    auto setting = [&](const char* pszKey, const QString& strValue) {
        write(strStation, QStringLiteral("Setting"), QString::fromLatin1(pszKey), strValue);
    };
    const MINILAB_SETTING_INFO& s = m_setting;
    setting("DefaultPrint", QString::number(s.m_byDefaultPrint));
    setting("IndexSplite", QString::number(int(s.m_boIndexSplite)));
    setting("AutoAssign", QString::number(int(s.m_boAutoAssign)));
    setting("KeyMap", strKeyMap);
    write(strBackend, QStringLiteral("SystemInfo"), QStringLiteral("IncomeImgFolder"), s.m_strIncomeImgFolder);
    if (m_iRunMode == 0)
        write(strBackend, QStringLiteral("SystemInfo"), QStringLiteral("WaitImgFolder"), s.m_strPrintJobTempFolder);
    write(strBackend, QStringLiteral("SystemInfo"), QStringLiteral("ProcessImgFolder"), s.m_strProcessImgFolder);
    setting("FunTemplate", s.m_strFunTemplate);
    setting("IDTemplate", s.m_strIDTemplate);
    setting("UseTemplate", QString::number(s.m_byUseTemplate));
    setting("OpenFilePath", s.m_strOpenFilePath);
    if (s.m_iOpenFileView >= 0)
        setting("OpenFileView", QString::number(s.m_iOpenFileView));
    setting("AutoSelectPrinter", QString::number(int(s.m_boAutoSelectPrinter)));
    setting("ScanSubFolder", QString::number(int(s.m_boScanSubFolder)));
    setting("SaveShareFolderJPG", QString::number(int(s.m_boSaveShareFolderJPG)));
    setting("DatePrint", QString::number(int(s.m_boDatePrint)));
    auto writeList = [&](const char* pszSection, const char* pszSumKey, const char* pszItemKey,
                         const QStringList& lst) {
        const QString strSection = QString::fromLatin1(pszSection);
        write(strStation, strSection, QString::fromLatin1(pszSumKey), QString::number(lst.size()));
        for (int k = 0; k < lst.size(); ++k)
            write(strStation, strSection, QString::fromLatin1(pszItemKey).arg(k + 1), lst.at(k));
    };
    writeList("FunTemplate", "RecentlySum", "Recently%1", s.m_lstFunTemplateRecent);
    writeList("IDTemplate", "RecentlySum", "Recently%1", s.m_lstIDTemplateRecent);
    write(strStation, QStringLiteral("Printer"), QStringLiteral("PrinterSum"), QString::number(s.m_hashPrinters.size()));
    const char* const kPrintValues[MINILAB_PRINT_VALUES] = {"PrintValue4x6", "PrintValue5x7", "PrintValue6x8",
                                                             "PrintValue6x9", "PrintValue8x10", "PrintValue8x12"};
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
        setting(kPrintValues[i], QString::number(s.m_iPrintValue[i]));
    if (!s.m_boAutoSelectPrinter)
        writeList("SelectPrinter", "Sum", "P%1", s.m_lstSelectPrinter);
    const QString strButtons = QStringLiteral("FunctionButton");
    for (int n = 1; n <= MINILAB_FUNCTION_BUTTONS; ++n) {
        const MINILAB_FUNCTION_BUTTON_INFO& button = s.m_functionButton[n - 1];
        if (button.iIndex < 0) {
            write(strStation, strButtons, QStringLiteral("F%1Index").arg(n), QString());
            continue;
        }
        write(strStation, strButtons, QStringLiteral("F%1Index").arg(n), QString::number(button.iIndex));
        write(strStation, strButtons, QStringLiteral("F%1Text").arg(n), button.strText);
        write(strStation, strButtons, QStringLiteral("F%1KeyMap").arg(n), QString::number(button.uiKeyMap));
        write(strStation, strButtons, QStringLiteral("F%1QuickKey").arg(n), QString::number(int(button.boQuickKey)));
    }
    for (auto it = s.m_hashPrinters.cbegin(); it != s.m_hashPrinters.cend(); ++it)
        write(strStation, it.key(), QStringLiteral("ApplyMatte"), it->boApplyMatte ? QStringLiteral("1") : QStringLiteral("0"));
    CKVTool5 tool;
    QStringList lstFailed;
    if (!tool.WriteProfiles(lstStation, strStation))
        lstFailed << strStation;
    if (!tool.WriteProfiles(lstBackend, strBackend))
        lstFailed << strBackend;
    if (lstFailed.isEmpty())
        return true;
    InsertSystemDiagnosis(m_strDataFolder, kSystemCodeSettingsNotSaved,
                          QStringLiteral("The station settings cannot be saved; %1 kept as they were.")
                              .arg(DiagnosisNameList(lstFailed)));
    return false;
}

void C837MiniLab::TellSettingsNotSaved()
{
    ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"),
                QStringLiteral("The settings cannot be saved: the data folder %1 is full or cannot be written. "
                               "They hold until the station closes; the settings files keep their former values.")
                    .arg(m_strDataFolder),
                false);
}

void C837MiniLab::ReleaseAndReset()
{
    // The print threads read the counters and settings reset below, so each
    // is stopped and joined first: every pass ends at the end of its unit.
    // The jobs still queued stay in their works' restore data, which the
    // next start offers again.
    const int iQueuedJobs = QueuedJobCount();
    StopPrintThreadsAtEnd();
    if (m_boClosing && iQueuedJobs > 0)
        m_lstQuitNotes << QStringLiteral("%1 queued job(s) left for the next start").arg(iQueuedJobs);
    // From the end of the last unit on, the rest of the end shares one bound.
    m_quitDeadline.setRemainingTime(kQuitWaitMs);
    // 1: start values.
    m_iPendingDialog = -1;
    m_iPageCounter = 0;
    m_byLanguage = 1;
    m_iPriorityCounter = 0;
    m_iCurrentWork = 0;
    m_iEditCounter = 0;
    m_setting.m_byDefaultPrint = 0;
    std::fill(std::begin(m_setting.m_iPrintValue), std::end(m_setting.m_iPrintValue), 0);
    m_setting.m_boIndexSplite = false;
    m_setting.m_dResolutionFactor = 0.5;
    std::fill(std::begin(m_setting.m_uiKeyMap), std::end(m_setting.m_uiKeyMap), 0u);
    // 2: the dialogs, console first.
    delete m_pMainCtrlDialog;
    m_pMainCtrlDialog = nullptr;
    DeleteEditDialogs();
    // 3: with the print threads stopped, the slots' plug-in objects go, in
    // declaration order, and the threads' scenes for saving units.
    CKVTool5 tool;
    for (int i = 0; i < MINILAB_PRINTER_SLOTS; ++i)
        tool.ReleaseRZ7Class(&m_pSaveScene[i]);
    ReleaseQueuedJobs();
    for (MINILAB_PRINTER_SLOT& slot : m_printerSlot) {
        tool.ReleaseRZ7Class(&slot.pImgRW);
        tool.ReleaseRZ7Class(&slot.pTextDoc);
        tool.ReleaseRZ7Class(&slot.pMonScene);
        tool.ReleaseRZ7Class(&slot.pTBMap);
        tool.ReleaseRZ7Class(&slot.pBIP);
    }
    // 4
    tool.ReleaseRZ7Class(&m_pPrintAgent);
    tool.ReleaseRZ7Class(&m_pMonScene);
    // 5: no producer runs any more, so the jobs still queued, the page
    // records and the works can go (the queues own their jobs).
    for (auto it = m_setting.m_hashPrinters.begin(); it != m_setting.m_hashPrinters.end(); ++it) {
        qDeleteAll(it->property.lstJobs);
        it->property.lstJobs.clear();
    }
    for (MINILAB_PRINTER_SLOT& slot : m_printerSlot)
        slot.pCurrentJob = nullptr;
    {
        QWriteLocker locker(&m_pageLock);
        qDeleteAll(m_lstPages);
        m_lstPages.clear();
        m_iPageCounter = 0;
    }
    for (QList<MINILAB_WORK_INFO*>* pList : {&m_lstEditWorks, &m_lstPrintWorks}) {
        for (MINILAB_WORK_INFO*& pWork : *pList) {
            delete pWork;
            pWork = nullptr;
        }
        pList->clear();
    }
    // 6: the watcher, copy and move threads (the move thread is the backup
    // folders' one queue: its jobs not begun stay for the next start), then
    // the business-day thread.
    StopIntakeThreads();
    StopBusinessDayThread();
    // 7
    m_hashConnections.clear();
    m_uiAgentProtocolVer = 0;
    m_lstKioskOrdersToMark.clear();
    m_boReconnected = false;
    // 8: deleting the agent writes its history.
    delete m_pSavePicAgent;
    m_pSavePicAgent = nullptr;
    // What a full disk held back gets its last try; what the end stopped is
    // told once, and the deadline is the next end's.
    if (m_boClosing)
        WriteHeldRecords();
    if (!m_lstQuitNotes.isEmpty())
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeStationEndStopped,
                              QStringLiteral("The station ended while at work: %1.")
                                  .arg(m_lstQuitNotes.join(QStringLiteral("; "))));
    m_lstQuitNotes.clear();
    m_quitDeadline = QDeadlineTimer(QDeadlineTimer::Forever);
}

void C837MiniLab::StopBusinessDayThread()
{
    if (!m_pN480Thread)
        return;
    // An export run under way ends before its next file.
    m_pN480Thread->Stop();
    m_pN480Thread->quit();
    if (!m_pN480Thread->wait(m_quitDeadline)) {
        // Deleting a running thread would end the program: it is left to end
        // on its own (it holds nothing of the window's).
        m_lstQuitNotes << QStringLiteral("the business-day thread did not end within %1 s and was left")
                              .arg(kQuitWaitMs / 1000);
        m_pN480Thread->setParent(nullptr);
        m_pN480Thread = nullptr;
        return;
    }
    tessel::HandOverAcquire(m_pN480Thread);
    if (m_pN480Thread->ExportCutShort())
        m_lstQuitNotes << QStringLiteral("the log export stopped between files; the next run goes on with it");
    delete m_pN480Thread;
    m_pN480Thread = nullptr;
}
