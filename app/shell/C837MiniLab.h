#ifndef C837_MINILAB_H
#define C837_MINILAB_H

// The main window and the one controller object of the station. It owns the
// station and back-end settings, the printer table, the works and the jobs,
// the four printer slots, the worker threads, the timers, the plug-in objects
// and the records handed to its three dialogs. It shows nothing of its own:
// one of its dialogs covers it.
//
// The slot order below is fixed; the dialogs and threads connect to these
// slots by signature.

#include "CFreeDiskSpace.h"
#include "CRecordData.h"
#include "MinilabDialogs.h"
#include "MinilabPage.h"
#include "MinilabPrinterSlot.h"
#include "MinilabSetting.h"
#include "MinilabWarning.h"
#include "MinilabWork.h"
#include "PrintPassGate.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <QPair>

#include <atomic>
#include <functional>
#include <memory>

class CMonitorThread;
class CCopyThread;
class CMoveFileThread;
class CKvPrintAgent5;
class CN480Thread;
class CReceiveWinEvent;
class CSavePicAgent;
class CImageProcessDialog5;
class CMainCtrlDialog;
class CKVWorkImageDlg5;
class CKvListItem5;
class CWarningDialog;
class QMessageBox;
class QImage;
struct MINILAB_PRINT_CURSOR;
class CKvMonScene5;
struct MINILAB_FRAME_FILL_REQUEST;
struct KioskOrderPrepared;
struct KioskUploadRemoval;
struct ServiceCheckRun;
namespace tessel::intake {
class FileWorkProgress;
} // namespace tessel::intake

class C837MiniLab : public QDialog
{
    Q_OBJECT

public:
    // iRunMode 0 normal, 1 "-Edit", 2 "-Job", with the number and text that
    // followed the option on the command line.
    C837MiniLab(int iRunMode, int iRunNumber, const QString& strRunText, QWidget* parent = nullptr,
                Qt::WindowFlags f = Qt::WindowFlags());
    ~C837MiniLab() override;

    // The handler of the messages that the print threads post and send to
    // the main window's message sink, in the GUI thread; true when handled.
    bool winEvent(uint uiMessage, quintptr wParam, quintptr lParam, qintptr* pResult);

    // Printer-slot accessors; the printer index is 0 to 3 (not tested).
    bool PrintThreadControl(int iPrinterIndex, int iOp);
    bool TakePrinterWake(int iPrinterIndex);
    // Ends the slot's print thread's present (or next) wait step early: what
    // it waits on has changed.
    void WakePrintThread(int iPrinterIndex);
    void SetPrinterSlotFlag1(int iPrinterIndex, bool bValue);
    bool IsPrinterSlotFlag1(int iPrinterIndex);
    void SetPrinterSlotFlag2(int iPrinterIndex, bool bValue);
    bool IsPrinterSlotFlag2(int iPrinterIndex);
    void SetPrinterSlotValue(int iPrinterIndex, int iPageIndex);
    int GetLastPageIndex(int iPrinterIndex);
    int LookupPageIndex(int iPrinterIndex);
    void CountJobAttempt(int iPrinterIndex, MINILAB_JOB_INFO* pJob, bool bUnitDone);
    void CountPrinterAttempt(int iPrinterIndex, bool bUnitDone);
    void AdvanceJobPosition(int iPrinterIndex, MINILAB_JOB_INFO* pJob, bool bNextImage);
    void AdvanceSavedPosition(int iPrinterIndex, bool bNextImage);

    MINILAB_PRINTER_SLOT& PrinterSlot(int iPrinterIndex) { return m_printerSlot[iPrinterIndex]; }

    // Construction helpers, settings and shutdown.
    void ClearQueueFolder(int iPrinterIndex);
    void PrepareDataFolders();
    static QString TranslateText(unsigned char bLanguage, QString strAppFolder, QString strText);
    void LoadStationSettings();
    // Writes the settings files, each in one write; false (with a system
    // row, and the files as they were) when one cannot be written.
    bool SaveStationSettings();
    // The operator's message for a failed save of the settings.
    void TellSettingsNotSaved();
    void ReadBackendSettings();
    // The printer table from the printer database, the slots bound and the
    // queued jobs carried over; a reload asked for while one waits for the
    // print threads runs after it (LoadPrinterTableOnce is one run).
    void LoadPrinterTable();
    void LoadPrinterTableOnce();
    void StartPrinterSlot(int iPrinterIndex, QString strSerial);
    void StartBusinessDayThread();
    // At the station's end every wait is bounded: the print passes end at
    // the end of their units, and from the last of them everything else has
    // kQuitWaitMs, shared; a thread not ended by then is left to end on its
    // own and named in the end's diagnosis row. Work not begun stays queued
    // for the next start.
    static constexpr int kQuitWaitMs = 10000;
    void ReleaseAndReset();
    // The quit's steps (ReleaseAndReset): the print threads, all asked at
    // once and each waited for to the end of its unit; the intake threads
    // (StopIntakeThreads, the move thread being the backup folders' queue);
    // the business-day thread, whose export ends before its next file. Each
    // adds what it stopped to m_lstQuitNotes.
    void StopPrintThreadsAtEnd();
    void StopBusinessDayThread();
    // Job intake: kiosk orders into works, saved picture settings, and the
    // incoming-folder monitor, copy and move threads.
    void LoadKioskOrders(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstFolder);
    void LoadKioskOrder(QString strXmlFile, QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters);
    void LoadSavedPictureSettings(MINILAB_WORK_INFO* pWork, QString strTemplatePath, int iItemIndex);
    void StartIntakeThreads();
    void StopIntakeThreads();
    // The copies of arrived kiosk orders in the print-job folder, in the order
    // their copies were verified.
    const QStringList& CopiedKioskOrders() const { return m_lstWaitOrderXml; }
    // Their incoming entries, in step: where each order's upload arrived.
    const QStringList& WaitingKioskEntries() const { return m_lstWaitOrderFolder; }
    // An order of the print-job folder back in the waiting list (once), so
    // that the load-kiosk dialog offers it and the console's kiosk button
    // blinks; its incoming entry is where its upload arrived. The dialog
    // takes the orders it loads out of the list again; so does the headless
    // driver.
    void OfferKioskOrderAgain(const QString& strXmlFile);
    void TakeWaitingKioskOrder(const QString& strXmlFile);
    // Restore data of a queued work, "Restore/<strTimeStamp>/RestoreWork.xml":
    // the printer choices and, per copy set, the order folder production
    // made for it; for a kiosk work its order file (its items' copies are
    // written back into it), for a work of chosen files the work itself
    // with each picture's path and record. Written when the work is queued
    // and when a job's order folder is made; removed with the finished work.
    void WriteRestoreData(MINILAB_WORK_INFO* pWork);
    // Records in the work's restore file the order folder about to be made
    // for the job's copy set. False when the record cannot be written
    // (*pstrFile names the file): the folder must not be made then, since a
    // restart would not know it and would print the copy set again. True
    // when it is written or the work keeps no restore data.
    bool RecordRestoreJob(const MINILAB_JOB_INFO* pJob, const QString& strOrderSN, QString* pstrFile = nullptr);
    // A work of chosen files loaded again from its restore file, appended to
    // the open works; null when none of its pictures can be loaded.
    MINILAB_WORK_INFO* LoadRestoredFileWork(const QString& strFile,
                                            const QList<MINILAB_SELECT_PRINTER_INFO>& lstPrinters);
    // At start: kiosk orders whose move into a backup was cut off are moved
    // again, and the works that were queued and not finished are loaded and
    // offered in the restore-job dialog; "Ok" queues them again (copy sets
    // already finished stay done, half-made order folders are replaced),
    // "Cancel" leaves them open in the work list.
    void RestoreUnfinishedWorks();
    // Tells the copy thread which kiosk copies the open and sent works hold:
    // a re-sent order whose earlier work was closed is then listed as an
    // order of its own.
    void UpdateHeldKioskCopies();
    // A kiosk work's order folder that a failed write left unfinished is
    // named in its order file ("MinilabKiosk"/"UnfinishedOrders"); loading
    // the order again removes such folders (those still without a marker),
    // so that printing it again replaces them. Any thread.
    void NoteUnfinishedOrder(const MINILAB_JOB_INFO* pJob);
    void RemoveUnfinishedOrders(const QString& strXmlFile);
    // Every order folder that production made and then could not finish (a
    // full disk) is named in the station's list (UnfinishedOrders.xml in the
    // data folder; kept in memory and written once space is back when it
    // cannot be written). The folders of the list that no job of the run
    // holds and that have no marker are removed when a work is queued and
    // at the start. Any thread, but the removal: GUI thread.
    void NoteUnfinishedOrderFolder(const MINILAB_JOB_INFO* pJob);
    void RemoveUnfinishedOrderFolders();
    bool WriteUnfinishedOrderList();
    QString UnfinishedOrdersFile() const;
    // Writes what a full disk held back: the diagnosis rows and the list of
    // unfinished order folders (the held-records timer, and the end).
    void WriteHeldRecords();
    // The backup folders' one queue (the move thread), made and started on
    // first use, and the quota in bytes (0 off) as the settings give it.
    CMoveFileThread* BackupQueue();
    int64_t BackupQuota() const;
    // The quick adjustment actions: their untranslated names in index
    // order (0 "Sharpness +1" to 32 "None"), one name translated from the
    // translation document of a language under strAppFolder + "/Translate"
    // (the name itself when the document or its entry is missing), and the
    // main window's translated list rebuilt in its interface language.
    static QStringList QuickAdjustActions();
    static QString TranslateQuickAdjustName(uchar byLanguage, QString strAppFolder, QString strName);
    void BuildQuickAdjustNames();

    // Print production. The print threads (CPrintThread) run one pass after
    // another: SendJobToQuenda takes the printer's first job and produces
    // it to its end on the calling print thread. The compositions and the
    // order-folder writes below run on that thread too.
    bool SendJobToQuenda(int iPrinterIndex);
    int ComposePrintUnit(MINILAB_PRINT_CURSOR* pCursor);
    int ComposeIndexPage(MINILAB_PRINT_CURSOR* pCursor);
    // A two-up job whose photos ran out while a print waits for its
    // partner hands that print over alone on its sheet: 1 when it did, 0
    // when no print waits.
    int ComposeWaitingTwoUpSheet(MINILAB_PRINT_CURSOR* pCursor);
    // Appends a composed unit's page record (its item's fields filled) to
    // the page list as the slot's next unit, and marks the unit handed over.
    int HandOverUnitPage(MINILAB_PRINT_CURSOR* pCursor, MINILAB_PAGE_INFO* pPage);
    bool SaveKvsFile(MINILAB_JOB_INFO* pJob, int iItemIndex, int iCopies, QImage* pImage);
    void createOrderFolder(MINILAB_JOB_INFO* pJob);
    // Saves a composed page into the job's order folder under strFileName
    // ("Template%1.kvs", "OrderPage%1.kvs") with its ImageTable row (Copy =
    // iCopies, the job's ServiceId); SaveKvsFile saves photo units with it.
    // On the print thread of the job's printer, with that slot's own scene.
    bool SaveOrderPage(MINILAB_JOB_INFO* pJob, const QString& strFileName, int iCopies, QImage* pImage,
                       int iImgWidth, int iImgHeight);
    // The job's order folder and its ClientRecord.sqlite (the print-job
    // folder itself in edit mode); empty while the job has no OrderSN.
    QString OrderFolderPath(const MINILAB_JOB_INFO* pJob) const;
    QString OrderDatabasePath(const MINILAB_JOB_INFO* pJob) const;
    // Writes the empty "clientdata/order/<OrderSN>.finish" marker, making
    // the folder when it is missing; true when the marker exists.
    bool WriteFinishMarker(const MINILAB_JOB_INFO* pJob) const;
    // Hands the job's order folder over to the print-job manager: its
    // ClientRecord.sqlite is left closed, without side files (journal, WAL),
    // and then the finish marker is written; true when the marker exists.
    // Every way a job ends with its marker goes through here. GUI thread.
    bool HandOverOrderFolder(const MINILAB_JOB_INFO* pJob) const;
    // A write of the job's order folder failed (strPath, for strReason): the
    // job and its work are marked, and the first failure of a job gets a
    // diagnosis row and a warning to the operator. Any thread.
    void OrderWriteFailed(MINILAB_JOB_INFO* pJob, const QString& strPath, const QString& strReason);
    // The station's current print-job folder, read and written under one
    // lock: print threads read it while the GUI thread takes a new one over.
    QString CurrentPrintJobFolder() const;
    void SetPrintJobFolder(const QString& strFolder);
    // The print-job folder of a job: the one its order folder was made in,
    // else (no order folder yet) the current one.
    QString JobPrintJobFolder(const MINILAB_JOB_INFO* pJob) const;
    // Stops the slot's print thread (stop and hold requested); with bWait
    // it waits for the thread to end, which is at the end of the unit it is
    // making (a thread blocked in a send is let go by the stop request or the
    // closed message window), and then deletes it.
    void StopPrintThread(int iPrinterIndex, bool bWait);
    // For the settings reload: closes the pass gate, holds every print
    // thread and waits, without a time limit, until no pass runs (a pass
    // leaves at its next unit's end). The window keeps handling its events
    // meanwhile, the operator's input held and dropped with the busy cursor
    // (OperatorInputHold), and once the wait takes longer than
    // m_iReloadHoldMs a notice tells the operator why. What the passes
    // posted is handled before it returns. No pass starts until
    // ReleasePrintPasses.
    void HoldAllPrintThreads();
    void ReleasePrintPasses();
    // Releases the plug-in objects a print thread made for its slot (the
    // slot's five and its save scene); called by the thread itself as it
    // ends, so that they go in the thread that owns them.
    void ReleasePrintThreadObjects(int iPrinterIndex);
    // At the station's reset, once no print thread runs: the page records
    // are freed, and the jobs still in the printer queues (which own them)
    // are taken out of their works and deleted.
    void ReleaseQueuedJobs();
    // The settings reload's hand-over: every carried job list goes to the
    // new record of its printer's serial (jobs and pages point at it);
    // jobs of a printer that is gone are taken out of their works and
    // deleted, and pages that named them lose the reference.
    void CarryJobsOver(QHash<QString, QList<MINILAB_JOB_INFO*>>& hashCarried);
    // Switching between the console, the work dialog and the image dialog.
    void ShowDialogOfMode(unsigned char bMode);
    void CreateMainCtrlDialog();
    void CreateWorkImageDialog();
    void CreateImageProcessDialog();
    // The units that could not be rendered, each with why.
    QStringList ExportEditModePages();
    void DeleteEditDialogs(); // the work dialog, then the image dialog
    // Collects the console's choices and copies its working copy into the
    // settings record; false, changing nothing, without a console.
    bool TakeConsoleSettings();
    CMainCtrlDialog* MainCtrlDialog() const { return m_pMainCtrlDialog; }
    MINILAB_CONSOLE_INFO& ConsoleInfo() { return m_mainCtrlInfo; }

    // Read access for the station's own checks.
    const MINILAB_SETTING_INFO& Setting() const { return m_setting; }
    QString DataFolder() const { return m_strDataFolder; }
    QString RunText() const { return m_strRunText; }
    QString StationSettingsFile() const { return m_strDataFolder + QStringLiteral("/837MiniLab.xml"); }

    // ---- The print road, shell side: loading pictures, the print queue,
    // printer and job control, the producers' messages and page completion,
    // print errors, print-service supervision and index pages.
    bool CheckImageFiles(QStringList lstFiles, bool bScanSubFolder, CKvListItem5* pItemList, int iWorkIndex,
                         QString strTemplatePath);
    bool CollectFolderImages(QStringList lstFiles, bool bScanSubFolder, CKvListItem5* pItemList);
    QStringList OrderFilesBySize(QStringList lstFiles);
    MINILAB_JOB_INFO* CreateJob(bool bPriority, int iCount, int iSizeCode, MINILAB_WORK_INFO* pWork,
                                QString strQueueTime, bool bMatte);
    static QString PrintingStatusText(unsigned char byLanguage, QString strAppFolder, int iDone, int iTotal,
                                      bool bPaused);
    int FindPrinterSlot(QString strSerial);
    void OnPageProgress(int iPageIndex);
    void OnPageDone(int iPageIndex);
    void CountLastPage(int iPrinterIndex);
    void ClearPages();
    void ClearRestoreFolder();
    int OnPrintError(int iPageIndex, uint uiErrorCode, uint uiTicketID, int iKind);
    static QString PrintErrorText(unsigned char byLanguage, QString strAppFolder, QString strPrefix, QString strText);
    void CheckPrintService();
    int ShowMessage(int iIcon, QString strTitle, QString strText, bool bCancel);
    // Tells the operator in a box titled "Warning" once the events in hand
    // are handled: never inside a print thread's send, nor while the dialog
    // that asked still changes what it shows (its cells are drawn behind
    // the box). Texts told while such a box is up follow it, one box each.
    // GUI thread.
    void TellOperatorLater(const QString& strText, int iIcon = 2 /* QMessageBox::Warning */);
    QImage DrawIndexSheet(int iWidth, int iHeight, int iPrinterIndex, MINILAB_WORK_INFO* pWork);
    // Read access for the road's own checks and the headless driver.
    const QList<MINILAB_WORK_INFO*>& EditWorks() const { return m_lstEditWorks; }
    const QList<MINILAB_WORK_INFO*>& PrintWorks() const { return m_lstPrintWorks; }
    CCopyThread* CopyThread() const { return m_pCopyThread; }
    int CurrentWorkIndex() const { return m_iCurrentWork; }
    const MINILAB_WARNING_INFO& WarningInfo() const { return m_warningInfo; }
    // The live jobs of every printer queue.
    int QueuedJobCount();
    // Pages completed since the station started.
    int PagesCompleted() const { return m_iPagesCompleted; }

    // The console's default print choice as loading files reads it: copies
    // per size class, print-size code (1 4x6, 2 5x7, 3 6x8, 4 6x9, 14 to 23
    // 6xN), finish 0 to 3, template choice (1 ID, 2 fun), the templates, the
    // date imprint and the index split.
    struct DefaultPrintChoice
    {
        int iPrintValue[MINILAB_SIZE_CLASSES] = {};
        int iPaperCode = 0;
        int iFinish = 0;
        unsigned char byTemplateChoice = 0;
        QString strFunTemplate;
        QString strIDTemplate;
        unsigned char byDatePrint = 0;
        QString strDateFormat;
        bool bIndexSplit = false;
    };

protected:
    // Calls into the operator console; each does nothing while there is no
    // console.
    DefaultPrintChoice ConsoleDefaultPrint(bool bRefresh);
    void ConsoleRefreshJobList(bool bAll);
    void ConsoleRefreshJobRow(MINILAB_JOB_INFO* pJob);
    void ConsoleSetJobRowEnabled(MINILAB_JOB_INFO* pJob, bool bEnabled);
    void ConsoleUpdateButtonStates();
    void ConsoleUpdateConfigurationButton();
    void ConsoleEnableConfiguration(bool bEnabled);
    void ConsoleRepaint();
    void ConsoleHide();
    void ConsoleRemoveConnection(uint conID, int iError);
    void ConsoleConnectPrintService();
    void ConsoleHookPrinters(uint conID, bool bRet);
    void ConsoleResetPrinterHooks(uint conID);
    void ConsoleShowWorkDialog();
    // Kiosk loads (C837MiniLab_Kiosk.cpp): one request of loadOXM; a work of
    // an order the worker thread has read and checked; file work of a load
    // run off the GUI thread with its progress shown and signalled.
    void LoadKioskRequest(const QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>>& lstFolder, int iJobAttribute);
    void BuildKioskWork(const KioskOrderPrepared& prepared);
    void RunKioskFileWork(const QStringList& lstSteps,
                          const std::function<void(tessel::intake::FileWorkProgress&)>& work);
    void RunKioskUploadRemovals(const QList<KioskUploadRemoval>& lstRemovals);
    void KeepChangedUpload(const KioskUploadRemoval& removal);
    // An upload's order file kept in the incoming folder (a load or a
    // deletion found it changed) handed to the copy thread as an arrival.
    void HandKeptUploadToIntake(const QString& strUploadXml);
    // The job end of a producer's WM_JOB_FINISHED: true when the job was
    // complete or cancelled and has been taken out of its work and queue.
    bool OnJobFinished(uint32_t uiJobId, int iPrinterIndex);
    bool PausedOfJob(int iSlot, const MINILAB_JOB_INFO* pJob);
    static QString SendPageErrorText() { return QStringLiteral("Send Job Page Error!"); }

public:
    // Page composition for the print production, on the printer's thread
    // with the plug-in objects of that printer's slot (C837MiniLab_Compose.cpp).
    void FillPageParameters(QImage* pPage, MINILAB_PRINTER_PROPERTY* pSettings, int iPrinterIndex);
    void ApplyColorTemplate(QString strSceneFile, bool bReadPlacement, MINILAB_IMAGE_INFO* pItem,
                            CKvMonScene5* pScene, double* pdWidth, double* pdHeight);
    int RotateImage(MINILAB_FRAME_FILL_REQUEST* pRequest, int iFrame);
    QString BuildJobName(MINILAB_WORK_INFO* pWork, int iItemIndex, QString strPath);
    void ImprintBorderAndDate(CKvListItem5* pList, int iItemIndex, CKvMonScene5* pScene, QImage* pImage);
    // Construction steps of the plug-in objects and timers; parts of the
    // back-end settings (C837MiniLab_Agents.cpp).
    void LoadSavePicAgent();
    void LoadPrintAgent();
    void LoadScenePlugin();
    void ConnectTimers();
    QString QuendaSettingsFile() const;
    QString ReadPrintJobFolder() const;
    // The date format of a "DateType" value 1 to 12; empty for any other.
    static QString DateFormatOfType(int iType);
    // The processing folder's quota in bytes from the back-end settings
    // file: 0 when switched off; a size that is no number or negative reads
    // as the default 2048 MB, one beyond 64 bits in bytes as the largest.
    static qint64 ProcessDiskQuota(const QString& strBackendFile);
    CKvPrintAgent5* PrintAgent() const { return m_pPrintAgent; }
    CKvMonScene5* MonScene() const { return m_pMonScene; }
    CSavePicAgent* SavePicAgent() const { return m_pSavePicAgent; }
    uint AgentProtocolVersion() const { return m_uiAgentProtocolVer; }
    QString CommonDocFolder() const { return m_strCommonDocFolder; }

signals:
    // A kiosk load's progress: the order being loaded (its file's name
    // without ".xml"), the units of its step done and their total (0: a
    // step of unknown length); the last of each load has iDone = iTotal.
    void kioskLoadProgress(QString strOrder, int iDone, int iTotal);

public slots:
    void loadFiles_Edit_Mode(QStringList lstFiles, bool bScanSubFolder);
    void loadFiles(QStringList lstFiles, bool bScanSubFolder, int iWorkInfoIndex, QString strTemplatePath);
    void loadFiles(QStringList lstFiles, QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters, bool bScanSubFolder);
    void loadOXM(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstFolder, int iJobAttribute);
    void priorityPrint(bool bPriority, MINILAB_WORK_INFO* pWorkInfo);
    void closeWorkImageDialog();
    void nextWorkImageDialog(int iItemIndex);
    void showCWorkImageDialog();
    void changeJobTable(int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo, int iNewRibbonType);
    void changePrinter(int iPrinterIndex, int iRibbonType, QString strPrinterName, bool bPausePrinter);
    void pausePrinter(QString strPrinterName, int iPrinerIndex, int iPrinterStatus, int iRibbonType);
    void fileArrived(QString strFileFolder, QString strFileFullPath);
    void defaultFillStruct(int itemIndex);
    void copyFinish(QString strXMLFile, QString strReceiveFile);
    void moveJob(int iPrinterIndex, QString strPrinterName, int iMoveToPrinter, QString strMoveToPrinter,
                 int iThreadIndex, QList<MINILAB_JOB_INFO*> lstJobs);
    void editTask(MINILAB_WORK_INFO* pWorkInfo);
    void loadBackendSetting();
    void quitAPForButton();
    void quitAP();
    void reprintItem(int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo);
    void closeCurrentJob(int iWorkIndex);
    void moveFileFinish(QString strXMLFile);
    void moveXmlToFolder(QString strXmlFile, QString strMoveToFolder, bool bSavePNG);
    void destroyedPriorityPrinterMenu(MINILAB_JOB_INFO* pJobInfo, bool bEditTask);
    void preShowPriorityPrinterMenu(MINILAB_JOB_INFO* pJobInfo);
    void resolutionTimer();
    void quitAPTimer();
    void showImageDlg();
    void CheckPrintJobTimer();
    void serviceProtocolVerRes(uint conID, uint uiVersion);
    void disconnected(uint conID);
    void ticketRes(uint ticketID, bool ret);
    void LaunchQuery(uint conID);
    void checkQuery(uint conID, bool ret);
    void tcpError(uint conID, int error);
    void ticketStatusChanged(uint ticketID, uint status, uint info);

protected:
    int m_iScreenWidth = 0;
    int m_iScreenHeight = 0;
    QTimer m_checkPrintJobTimer;
    QTimer m_resolutionTimer;
    QTimer m_quitTimer;
    QTimer m_dialogTimer;
    int m_iPendingDialog = -1;
    bool m_boReconnected = false;
    std::shared_ptr<ServiceCheckRun> m_pServiceCheck; // the print-service check that runs, if any
    CMonitorThread* m_pMonitorThread = nullptr;
    QStringList m_lstWaitOrderXml;
    QStringList m_lstWaitOrderFolder;
    CCopyThread* m_pCopyThread = nullptr;
    CMoveFileThread* m_pMoveThread = nullptr;
    CFreeDiskSpace m_freeDiskSpace;            // the backup folders' quota bookkeeping
    bool m_boKioskLoadRunning = false;         // a kiosk load turns the event loop while its files are read
    QList<QPair<QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>>, int>> m_lstPendingKioskLoads; // loads asked for meanwhile
    QStringList m_lstReopenedKioskOrders;      // kiosk orders opened again since the start
    QList<MINILAB_WORK_INFO*> m_lstEditWorks;  // works open for editing
    QList<MINILAB_WORK_INFO*> m_lstPrintWorks; // works sent to the printers
    int m_iPriorityCounter = 0;
    int m_iCurrentWork = 0;
    int m_iEditCounter = 0;
    MINILAB_PRINTER_SLOT m_printerSlot[MINILAB_PRINTER_SLOTS];
    int m_iPageCounter = 0;              // running page number of all printers
    QList<MINILAB_PAGE_INFO*> m_lstPages; // handed-over pages, index = number - 1
    QReadWriteLock m_pageLock;           // m_lstPages and m_iPageCounter
    uint m_uiAgentProtocolVer = 0;
    CKvPrintAgent5* m_pPrintAgent = nullptr;
    QHash<uint, uint> m_hashConnections;
    MINILAB_SETTING_INFO m_setting;
    mutable QMutex m_printJobFolderLock; // m_setting.m_strPrintJobTempFolder
    QString m_strSaveEditFolder;
    unsigned char m_byLanguage = 1;
    QString m_strAppFolder;
    QString m_strDataFolder;
    QString m_strLocalDataFolder;
    QString m_strHomeFolder;
    QString m_strRelinkUsbText;
    QStringList m_lstQuickAdjustNames;
    QHash<QString, bool> m_hashPrinterPaused;
    // Ids of the jobs of printers removed from the station: cancelled and out
    // of every queue, but still named by their works and the console. Those
    // still alive at the station's end are freed then; by id, since the
    // editing of their work may free one earlier.
    QList<uint32_t> m_lstRemovedJobIds;
    CRecordData m_recordData{this}; // the record and pricing object, owned by value
    CN480Thread* m_pN480Thread = nullptr;
    CReceiveWinEvent* m_pReceiveWinEvent = nullptr;
    std::atomic_bool m_boClosing{false};
    // The station's end: the deadline its waits share once the print passes
    // have ended, and what it stopped, for its diagnosis row.
    QDeadlineTimer m_quitDeadline{QDeadlineTimer::Forever};
    QStringList m_lstQuitNotes;
    QList<QPair<int, QString>> m_lstTellLater; // what TellOperatorLater has still to show: icon, text
    bool m_boTellingLater = false;
    // The unfinished order folders (under their own lock, see
    // NoteUnfinishedOrderFolder) and the timer that writes held records.
    QStringList m_lstUnfinishedFolders;
    QHash<QString, uint32_t> m_hashUnfinishedJobs; // this run's: the job of each folder
    bool m_boUnfinishedListLoaded = false;
    bool m_boUnfinishedListDirty = false;
    bool WriteUnfinishedOrderListLocked();
    QTimer m_heldRecordsTimer;
    int m_iHeldRecordsRetryMs = 5000;
    // Print threads start only once the window is built (see StartPrinterSlot).
    bool m_boPrintThreadsMayStart = false;
    CKvMonScene5* m_pMonScene = nullptr;
    CSavePicAgent* m_pSavePicAgent = nullptr;
    CImageProcessDialog5* m_pImageDialog = nullptr;
    CMainCtrlDialog* m_pMainCtrlDialog = nullptr;
    CKVWorkImageDlg5* m_pWorkDialog = nullptr;
    QMessageBox* m_pEditModeMessage = nullptr;
    int m_iRunMode = 0;
    int m_iRunNumber = 0;
    QString m_strRunText;
    QString m_strCommonDocFolder;
    MINILAB_WARNING_INFO m_warningInfo;
    QDialog* m_pWarningDialog = nullptr; // the last warning dialog made; a child of the window
    int m_iPagesCompleted = 0;
    // Print production's own state (see SendJobToQuenda).
    std::atomic_uint m_uiTicketCounter{0};         // the jobs' pseudo ticket ids, never 0
    PrintPassGate m_passGate;                      // production passes, closed by the settings reload
    // How long the settings reload waits for every print thread to come to
    // rest before it tells the operator that it waits (tests shorten it).
    int m_iReloadHoldMs = 2000;
    bool m_boReloadingPrinters = false; // the printer table's reload is running
    bool m_boReloadPrintersAgain = false; // a reload was asked for meanwhile
    CKvMonScene5* m_pSaveScene[MINILAB_PRINTER_SLOTS] = {}; // each print thread's scene for saving units
    MINILAB_CONSOLE_INFO m_mainCtrlInfo;  // the console's record
    MINILAB_WORKDLG_INFO m_workDlgInfo;   // the work dialog's record
    MINILAB_IMAGEDLG_INFO m_imageDlgInfo; // the image dialog's record
    // Kiosk order files loaded with kind 3; the shutdown marks them.
    QStringList m_lstKioskOrdersToMark;
};

#endif
