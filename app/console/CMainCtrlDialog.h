#ifndef CMAIN_CTRL_DIALOG_H
#define CMAIN_CTRL_DIALOG_H

// The operator console: the station's start screen. It shows the title
// band, the logo, the welcome text, the three choosers for new works (print
// size, copies, print mode) and five large buttons. It also holds, hidden,
// the job table, the printer list and the held defaults of new works, and
// it does work the operator never sees: its job listing destroys finished
// works, building its printer list numbers the printers, and it runs the
// kiosk file server.
//
// It talks to the main window only through its signals and the public
// functions below, and through the console record MINILAB_CONSOLE_INFO of
// the main window, whose address it keeps for its whole life. Signals,
// slots and overrides stand in a fixed order.

#include "CKvFileServer5.h"
#include "CKvTimeoutDialog5.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "PrinterItems.h"

#include <QHash>
#include <QList>
#include <QListWidget>
#include <QPoint>
#include <QString>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

class CKvFileServer5;
class CMainCtrlDialog;
class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;

// What the console hands to its settings and about dialogs.
struct MINILAB_DIALOG_INFO
{
    unsigned char bLanguage = 1;
    QString strAppFolder;
    QString strData;
};

// The job table: a table widget of its own class for its drag and drop.
// The table stays hidden, so its handlers only hand the events to the base.
class CJobTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit CJobTableWidget(QWidget* parent = nullptr) : QTableWidget(parent) {}

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
};

// The printer list: a list widget that knows its console.
class CPrintersListWidget : public QListWidget
{
    Q_OBJECT
public:
    explicit CPrintersListWidget(CMainCtrlDialog* pOwner, QWidget* parent = nullptr)
        : QListWidget(parent), m_pOwner(pOwner)
    {
    }
    CMainCtrlDialog* Owner() const { return m_pOwner; }

protected:
    // The list stays hidden; its handlers only hand the events to the base.
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    CMainCtrlDialog* m_pOwner;
};

// The "Status" cell of a job row: a status label, a Reprint and a Delete
// button.
class CPrintStatus : public QWidget
{
    Q_OBJECT
public:
    explicit CPrintStatus(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CPrintStatus() override;

    int m_iWorkIndex = 0;
    int m_iSizeSlot = 0;
    bool m_bReprint = false;
    QLabel* m_StatusLabel;
    QPushButton* m_DelJobButton;
    QPushButton* m_ReprintJobButton;
    MINILAB_JOB_INFO* m_pJobInfo = nullptr;

signals:
    void deleteItem(int iWorkIndex, int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo);
    void reprintItem(int iWorkIndex, int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo);

public slots:
    void delItem();
    void reprintItem();

protected:
    void resizeEvent(QResizeEvent* e) override;
};

class CMainCtrlDialog : public CKvTimeoutDialog5
{
    Q_OBJECT

public:
    CMainCtrlDialog(MINILAB_CONSOLE_INFO* pData, QWidget* parent, Qt::WindowFlags f);
    ~CMainCtrlDialog() override;

    // Called by the main window.
    void StartEditMode();
    void LayoutLogo();
    void UpdateButtonStates();
    void UpdateConfigurationButton();
    void DisableJobDeleteButton(MINILAB_JOB_INFO* pJob);
    void SetJobRowEnabled(MINILAB_JOB_INFO* pJob, bool bEnable);
    void RefreshJobList(bool bDeleteItem);
    void GetDefaultPrintSetting(bool bSaveOnly);
    int GetPrintersPaperMask();
    void ConnectPrintService();
    void HookPrinters(uint conID, bool ret);
    void ResetPrinterHooks(uint conID);
    void RemovePrintServiceConnection(uint conID, int error);

    // The console's own helpers.
    void ReleaseWidgets();
    void LoadSkin();
    static QString TranslateText(unsigned char bLanguage, QString strAppFolder, QString strText);
    void TranslateJobButtonTips();
    void AddAllPrintersItem();
    void AddPrinterItems();
    void SelectAllPrintersItem();
    void StartFileServer();
    void StopFileServer();
    // The console has the keys again once a dialog over it went (its import
    // key acts at once): its window is made active and the console takes
    // the focus unless one of its own widgets has it. Nothing while hidden.
    void TakeKeyFocus();
    void FillCopiesComboBox(QComboBox* pCombo, int iCurrent);
    void FillPaperSizeComboBox(QComboBox* pCombo, int iValue);
    void FillPrintModeComboBox(QComboBox* pCombo, int iValue);
    void DrawTemplatePreview(QLabel* pLabel, const QString& strTemplate);
    CKvFileServer5* FileServer() const { return m_pFileServer; }
    // The station announcement for the kiosks, filled from the kiosk
    // settings when the file server starts; the console does not start the
    // announcement itself.
    const tagKvBroadcastInfo& BroadcastInfo() const { return m_broadcastInfo; }
    // The language sheet LoadSkin reads for a language and a console size.
    static QString SkinSheetPath(unsigned char bLanguage, int iWidth, int iHeight);
    // The console's message box: 1 "Ok", 0 "Cancel", -1 closed otherwise.
    // iIcon is a QMessageBox::Icon value.
    int ShowMessage(int iIcon, QString strTitle, QString strText, bool boCancel);
    // The paper group of the print-size chooser's current entry (1, 2, 4 or 8).
    int ChosenPaperGroup() const;
    // Called by the main window while it takes the import command's choice
    // (inside loadFiles) when the operator cancelled the load at the
    // damaged-photo warning to choose again: once loadFiles returns, the
    // load-file dialog shows again on its folder and in its view.
    void ChooseFilesAgain() { m_bChooseFilesAgain = true; }

signals:
    // The key map's Ok has been taken into the console's key table and the
    // main window's function buttons.
    void keyMapAccepted();
    // The load-file dialog's Ok has been taken into the console's record:
    // its folder, view and choices.
    void openFileAccepted();
    void loadOXM(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstFolders, int iJobAttribute);
    void loadFiles_Edit_Mode(const QStringList& lstFiles, bool bScanSubFolder);
    void loadFiles(const QStringList& lstFiles, QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters, bool bScanSubFolder);
    void resumeWork();
    void changeJobTable(int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo, int iNewRibbonType);
    void changePrinter(int iPrinterIndex, int iRibbonType, QString strPrinterName, bool bPausePrinter);
    void pausePrinter(QString strPrinterName, int iPrinterIndex, int iPrinterStatus, int iRibbonType);
    void changePrinterStatus(QString strPrinterName);
    void moveJobs(int iPrinterIndex, QString strPrinterName, int iMoveToPrinterIndex, QString strMoveToPrinter,
                  int iThreadIndex, QList<MINILAB_JOB_INFO*> lstJobs);
    void editTask(MINILAB_WORK_INFO* pWorkInfo);
    void loadBackendSetting();
    void quitAp();
    void reprintItem(int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo);
    void moveXmlToFolder(QString strXmlFile, QString strMoveToFolder, bool bSavePNG);
    void destroyedPriorityPrinterMenu(MINILAB_JOB_INFO* pJobInfo, bool bEditTask);
    void preShowPriorityPrinterMenu(MINILAB_JOB_INFO* pJobInfo);

public slots:
    void minimizeDialog();
    void openFile();
    void keyMap();
    void quitAP();
    void listPrinters();
    void setKioskButtonStatus();
    void listAllJobs(bool bDeleteItem);
    void defaultPrintBtnGroup(QAbstractButton* pButton);
    void OnSettingPressed();
    void OnAboutPressed();
    void printerItemClicked(QListWidgetItem* pItem);
    void OnCheckPrinter(QAction* pAction);
    void OnDeletePrniter(bool bCheck);
    void OnPropertyPrinter(bool bCheck);
    void OnShowContextPrinterMenu(const QPoint& ptMenu);
    void OnPauseAllPrinter(bool bCheck);
    void OnResumeAllPrinter(bool bCheck);
    void OnShowContextPriorityPrinterMenu(const QPoint& ptMenu);
    void OnPriorityOn(bool bCheck);
    void OnPriorityOff(bool bCheck);
    void OnPriorityFirst(bool bCheck);
    void OnEditTask(bool bCheck);
    void deleteItem(int iWorkIndex, int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo);
    void reprintItem(int iWorkIndex, int iPrinterIndex, MINILAB_JOB_INFO* pJobInfo);
    void configuration();
    void log();
    void openOXM();
    void kioskButtonPressed();
    void templateBtnGroup(QAbstractButton* pButton);
    void selectFunTemplate();
    void selectIDTemplate();
    void listAllJobs();
    void printerStatusChanged(uint hookId);
    void checkHookRes(uint hookID, bool ret);
    void onMattePrinter(bool bCheck);
    void receiveFilePath();
    void waitProcessPath();
    void processOverPath();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void TellServerNoteOnShow();
    void CreateStartScreen();
    void CreateJobTable();
    void CreatePrinterList();
    void CreateDefaultPrintPanel();
    void CreateMenus();
    void SetTabOrder();
    void FillJobRow(int iRow, int iWorkNumber, MINILAB_WORK_INFO* pWork, int iSizeSlot, MINILAB_JOB_INFO* pJob);
    void DestroyFinishedWork(MINILAB_WORK_INFO* pWork);
    int ShowConsoleBox(int iIcon, const QString& strTitle, const QString& strText, const QString& strButton1,
                       const QString& strButton2);
    bool SavePrintJobFolder(const QString& strFolder);

public:
    // Members, in this order; widgets carry their object names.
    MINILAB_CONSOLE_INFO* m_pConsoleData = nullptr;
    QList<int> m_lstSpanRows;
    int m_iSelectPrinter = -1;
    QString m_strSelectPrinter;
    QString m_strSelf;
    // The kiosk file server's failure found before the console first
    // showed, told once it does (TellServerNoteOnShow).
    QString m_strServerNoteToTell;
    QTimer m_KioskButtonTimer;

    QLabel* MidBGLabel = nullptr;
    QLabel* LogoLabel = nullptr;
    QLabel* TopBGLabel = nullptr;
    QLabel* TitleLabel = nullptr;
    QLabel* MidTitleLabel = nullptr;
    QLabel* PaperSzieLabel = nullptr;
    QLabel* PaperTypeLabel = nullptr;
    QLabel* PaperCountLabel = nullptr;
    QLabel* CopyRightLabel = nullptr;
    QGroupBox* ImageSourceGroupbox = nullptr;
    QPushButton* OpenFileButton = nullptr;
    QLabel* OpenFileLabel = nullptr;
    QPushButton* KeyMapButton = nullptr;
    QLabel* KeyMapLabel = nullptr;
    QPushButton* ResumeWorkButton = nullptr;
    QLabel* ResumeWorkLabel = nullptr;
    QPushButton* AboutButton = nullptr;
    QLabel* AboutLabel = nullptr;
    QPushButton* SettingButton = nullptr;
    QLabel* SettingLabel = nullptr;
    QPushButton* LogButton = nullptr;
    QPushButton* OXMButton = nullptr;
    QPushButton* ConfigurationButton = nullptr;
    QPushButton* QuitButton = nullptr;
    QPushButton* MinimizeButton = nullptr;
    QGroupBox* DefaultPrintValueGroupBox = nullptr;
    QRadioButton* PrintValueNoSettingRButton = nullptr;
    QRadioButton* PrintValueDefaultRButton = nullptr;
    QCheckBox* PrintValueCheckBox[MINILAB_PRINT_VALUES] = {}; // 4x6 to 8x12
    QComboBox* PrintPaperSizeComboBox = nullptr;
    QComboBox* PrintPaperCountComboBox = nullptr;
    QComboBox* PrintPaperTypeComboBox = nullptr;
    QComboBox* PrintValueComboBox[MINILAB_PRINT_VALUES] = {}; // 4x6 to 8x12
    QGroupBox* IndexSplitePrintLabel = nullptr;
    QRadioButton* NoIndexSplitePrintRButton = nullptr;
    QRadioButton* UseIndexSplitePrintRButton = nullptr;
    QGroupBox* TemplateLabel = nullptr;
    QRadioButton* NoTemplateRButton = nullptr;
    QRadioButton* FunTemplateRButton = nullptr;
    QRadioButton* IDTemplateRButton = nullptr;
    QLabel* ShowFunTemplateLabel = nullptr;
    QLabel* ShowIDTemplateLabel = nullptr;
    QPushButton* FunTemplateBrowseButton = nullptr;
    QPushButton* IDTemplateBrowseButton = nullptr;
    QGroupBox* DatePrintLabel = nullptr;
    QRadioButton* NoDatePrintRButton = nullptr;
    QRadioButton* UseDatePrintRButton = nullptr;
    QButtonGroup* m_pDefaultPrintGroup = nullptr;
    QButtonGroup* m_pIndexSplitGroup = nullptr;
    QButtonGroup* m_pTemplateGroup = nullptr;
    QButtonGroup* m_pDatePrintGroup = nullptr;

    QDialog* m_pSettingDialog = nullptr;
    QDialog* m_pAboutDialog = nullptr;
    CJobTableWidget* PrintJobsTableWidget = nullptr;
    CPrintersListWidget* PrinterListWidget = nullptr;
    QAction* m_pPausePrinterAction = nullptr;
    QMenu* m_pPrinterMenu = nullptr;
    QAction* m_pDelPrinterAction = nullptr;
    QAction* m_pRenamePrinterAction = nullptr;
    QMenu* m_pJobMenu = nullptr;
    QAction* m_pPriorityOnAction = nullptr;
    QAction* m_pPriorityOffAction = nullptr;
    QAction* m_pFirstPriorityAction = nullptr;
    QAction* m_pEditTaskAction = nullptr;
    QPoint m_ptJobMenu;
    QMenu* m_pAllPrinterMenu = nullptr;
    QAction* m_pPauseAllAction = nullptr;
    QAction* m_pResumeAllAction = nullptr;
    QString m_strReprint;
    QString m_strDelete;
    CKvFileServer5* m_pFileServer = nullptr;
    tagKvBroadcastInfo m_broadcastInfo;
    MINILAB_DIALOG_INFO m_SettingDialogInfo;
    MINILAB_DIALOG_INFO m_AboutDialogInfo;
    int m_iHeight = 0;
    int m_iWidth = 0;
    bool m_bChooseFilesAgain = false; // set by ChooseFilesAgain during loadFiles
};

#endif
