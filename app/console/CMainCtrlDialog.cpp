// The operator console's construction, release and event handling. The
// constructor builds the whole widget tree in a fixed order (later steps
// rely on the earlier ones), reads the held defaults from the console
// record and starts the kiosk file server when the settings ask for it.

#include "CMainCtrlDialog.h"
#include "CLogDialog.h"
#include "PromptLayer.h"
#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The two tables run in parallel: one index means the same paper in both, so index 4 is "8x10"
// here and "20x25" below. The same index also selects the check box and the combo box of that
// size.
const char* const kSizeNames[MINILAB_PRINT_VALUES] = {"4x6", "5x7", "6x8", "6x9", "8x10", "8x12"};
const char* const kSizeNamesMetric[MINILAB_PRINT_VALUES] = {"10x15", "13x18", "15x20", "15x23", "20x25", "20x30"};

// Sets the object name and hands back the same pointer in its own type, so a widget can be
// created, named and stored in one expression. Style sheets and findChild select widgets by this
// name.
template <class T>
T* Named(T* pWidget, const char* pszName)
{
    pWidget->setObjectName(QString::fromLatin1(pszName));
    return pWidget;
}

QLabel* NewLabel(QWidget* parent, const char* pszName, const QString& strText)
{
    return Named(new QLabel(strText, parent), pszName);
}

// A large start-screen button: an empty button whose caption is a label of
// its own inside it.
QPushButton* NewCaptionButton(QWidget* parent, const char* pszButton, const char* pszLabel, const QString& strText,
                              QLabel** ppCaption)
{
    // The button gets no text of its own. The caption label is its child, so it moves, hides and
    // dies with the button, which is why ReleaseWidgets has to delete the caption before the
    // button.
    QPushButton* pButton = Named(new QPushButton(parent), pszButton);
    *ppCaption = NewLabel(pButton, pszLabel, strText);
    return pButton;
}

// Takes the pointer by reference so that the caller's own variable becomes null. Deleting null
// does nothing, so a second call on the same variable has no effect. A deleted child widget also
// takes itself off its parent's list, so the parent will not delete it again.
template <class T>
void DeleteAndNull(T*& p)
{
    delete p;
    p = nullptr;
}

} // namespace

// Keeps the address of pData and reads it throughout, so the record must not be null and must
// outlive the console. It is also written to: step 17 stores default templates in it.
CMainCtrlDialog::CMainCtrlDialog(MINILAB_CONSOLE_INFO* pData, QWidget* parent, Qt::WindowFlags f)
    : CKvTimeoutDialog5(parent, f)
{
    // 1: the pointers and strings start empty with their declarations.
    m_pConsoleData = pData;
    m_ptJobMenu = QPoint(0, 0);
    // 2
    ReleaseWidgets();
    // 3
    if (parent) {
        // The console takes the size its parent has at this moment; without a parent both values
        // stay 0 from their declarations.
        m_iWidth = parent->width();
        m_iHeight = parent->height();
    }
    resize(m_iWidth, m_iHeight);
    // 4 to 6
    CreateStartScreen();
    // Must come before CreatePrinterList, which hides this table at its end.
    CreateJobTable();
    CreatePrinterList();
    // 7 to 13
    CreateDefaultPrintPanel();
    // 14
    LoadSkin();
    // 15
    QPixmap black(170, 110);
    // A new QPixmap holds undefined pixels until it is filled. Its 170 by 110 pixels match the
    // geometry given to the preview label in CreateDefaultPrintPanel.
    black.fill(Qt::black);
    ShowIDTemplateLabel->setPixmap(black);
    // 16: the default-print panel, then the template choice.
    defaultPrintBtnGroup(nullptr);
    // Here 1 means the ID template and 2 the fun template, which is not the order in which the
    // buttons are created. Any other value leaves all three unchecked. setChecked does not count
    // as a click, so templateBtnGroup is not called.
    switch (m_pConsoleData->bUseTemplate) {
    case 0: NoTemplateRButton->setChecked(true); break;
    case 1: IDTemplateRButton->setChecked(true); break;
    case 2: FunTemplateRButton->setChecked(true); break;
    default: break;
    }
    // 17: the default templates, when none is set.
    if (m_pConsoleData->strFunTemplate.isEmpty()) {
        // The default is taken only when its file exists; otherwise the setting stays empty and
        // the preview below is drawn from an empty path. A path that is taken also goes into the
        // recent list, so the choice and its history agree.
        const QString strPath = m_pConsoleData->strAppFolder + QStringLiteral("/Template/Frame") +
                                QStringLiteral("/P4x6/Season/seasons_4603.kvs");
        if (QFileInfo::exists(strPath)) {
            m_pConsoleData->strFunTemplate = strPath;
            m_pConsoleData->lstRecentFunTemplate.append(strPath);
        }
    }
    if (m_pConsoleData->strIDTemplate.isEmpty()) {
        const QString strPath = m_pConsoleData->strAppFolder + QStringLiteral("/Template/ID") +
                                QStringLiteral("/P4x6/US/35x53mm/35x53_1x4.kvs");
        if (QFileInfo::exists(strPath)) {
            m_pConsoleData->strIDTemplate = strPath;
            m_pConsoleData->lstRecentIDTemplate.append(strPath);
        }
    }
    // 18
    DrawTemplatePreview(ShowFunTemplateLabel, m_pConsoleData->strFunTemplate);
    // Both previews are drawn after step 17, so a default template chosen there already shows.
    DrawTemplatePreview(ShowIDTemplateLabel, m_pConsoleData->strIDTemplate);
    AddPrinterItems();
    // 19
    CreateMenus();
    // 20
    setFocusPolicy(Qt::StrongFocus);
    // Needs the widgets of the start screen and of the default-print panel, since it links them by
    // pointer.
    SetTabOrder();
    // 21: the activity filter on the direct children that exist now.
    InstallActivityFilter();
    // 22
    m_strSelf = TranslateText(m_pConsoleData->bLanguage, m_pConsoleData->strAppFolder, QStringLiteral("Self"));
    // 23
    connect(&m_KioskButtonTimer, &QTimer::timeout, this, &CMainCtrlDialog::setKioskButtonStatus);
    // 24
    PrintValueNoSettingRButton->hide();
    PrintValueDefaultRButton->hide();
    ShowFunTemplateLabel->setEnabled(false);
    // The previews and their browse buttons start disabled whichever template button was checked
    // in step 16.
    ShowIDTemplateLabel->setEnabled(false);
    FunTemplateBrowseButton->setEnabled(false);
    IDTemplateBrowseButton->setEnabled(false);
    // 25
    TranslateJobButtonTips();
    // 26
    m_pFileServer = nullptr;
    // Started as the last step, when the widgets and texts of the console are in place.
    StartFileServer();
}

// Undoes the constructor from its end: the file server, started last, stops first, while the
// widgets still exist. Child widgets that ReleaseWidgets does not delete go with the base class.
CMainCtrlDialog::~CMainCtrlDialog()
{
    StopFileServer();
    ReleaseWidgets();
}

// Creates the visible start screen without placing most of it: no geometry is set here. Creation
// order matters, because Qt stacks later siblings above earlier ones, so the background label
// MidBGLabel comes first and lies beneath the rest.
void CMainCtrlDialog::CreateStartScreen()
{
    MidBGLabel = NewLabel(this, "MidBGLabel", QString());
    LogoLabel = NewLabel(this, "LogoLabel", QStringLiteral("Logo"));
    // The path is relative, so it depends on the current folder of the process. setPixmap replaces
    // the "Logo" text, and a file that cannot be read gives a null pixmap.
    LogoLabel->setPixmap(QPixmap(QStringLiteral("./logo.png")));
    TopBGLabel = NewLabel(this, "TopBGLabel", QString());
    TitleLabel = NewLabel(this, "TitleLabel", QStringLiteral("Kelv Tessel"));
    MidTitleLabel = NewLabel(this, "MidTitleLabel",
                             QStringLiteral("Welcome! Thank you for choosing Kelv Tessel, please select your print "
                                            "size and default print copies per photo before importing images to "
                                            "print."));
    MidTitleLabel->setWordWrap(true);
    MidTitleLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    PaperSzieLabel = NewLabel(this, "PaperSzieLabel", QStringLiteral("Default print size"));
    PaperTypeLabel = NewLabel(this, "PaperTypeLabel", QStringLiteral("Printout"));
    PaperCountLabel = NewLabel(this, "PaperCountLabel", QStringLiteral("Copies"));
    CopyRightLabel = NewLabel(this, "CopyRightLabel", QStringLiteral("Copyright (C) Kelv. All rights reserved."));
    ImageSourceGroupbox = Named(new QGroupBox(QStringLiteral("Image Source"), this), "ImageSourceGroupbox");

    OpenFileButton = NewCaptionButton(this, "OpenFileButton", "OpenFileLabel", QStringLiteral("New Print Job"),
                                      &OpenFileLabel);
    // In a dialog the default button answers Enter, unless another auto-default button has the
    // focus.
    OpenFileButton->setDefault(true);
    connect(OpenFileButton, &QPushButton::clicked, this, &CMainCtrlDialog::openFile);
    KeyMapButton = NewCaptionButton(this, "KeyMapButton", "KeyMapLabel", QStringLiteral("Shortcuts"), &KeyMapLabel);
    connect(KeyMapButton, &QPushButton::clicked, this, &CMainCtrlDialog::keyMap);
    ResumeWorkButton = NewCaptionButton(this, "ResumeWorkButton", "ResumeWorkLabel", QStringLiteral("Photo preview"),
                                        &ResumeWorkLabel);
    // resumeWork is a signal of this class, not a slot: the click is passed straight on to whoever
    // is connected to the console.
    connect(ResumeWorkButton, &QPushButton::clicked, this, &CMainCtrlDialog::resumeWork);
    AboutButton = NewCaptionButton(this, "AboutButton", "AboutLabel", QStringLiteral("About"), &AboutLabel);
    connect(AboutButton, &QPushButton::clicked, this, &CMainCtrlDialog::OnAboutPressed);
    SettingButton = NewCaptionButton(this, "SettingButton", "SettingLabel", QStringLiteral("Setting"), &SettingLabel);
    connect(SettingButton, &QPushButton::clicked, this, &CMainCtrlDialog::OnSettingPressed);
    LogButton = Named(new QPushButton(QStringLiteral("Log"), this), "LogButton");
    connect(LogButton, &QPushButton::clicked, this, &CMainCtrlDialog::log);
    OXMButton = Named(new QPushButton(QStringLiteral("OXM"), this), "OXMButton");
    connect(OXMButton, &QPushButton::clicked, this, &CMainCtrlDialog::openOXM);
    // The button is connected twice. Pressing it stops the blinking at once through
    // kioskButtonPressed, and openOXM follows only when the press is completed as a click.
    connect(OXMButton, &QPushButton::pressed, this, &CMainCtrlDialog::kioskButtonPressed);
    QuitButton = Named(new QPushButton(this), "QuitButton");
    // quitAP is the slot of this class; the signal quitAp differs from it only in the case of its
    // last letter.
    connect(QuitButton, &QPushButton::clicked, this, &CMainCtrlDialog::quitAP);
    MinimizeButton = Named(new QPushButton(QStringLiteral("--"), this), "MinimizeButton");
    connect(MinimizeButton, &QPushButton::clicked, this, &CMainCtrlDialog::minimizeDialog);
    // An explicit hide is needed, since child widgets otherwise appear together with their parent.
    // The hidden buttons can stay in the tab chain of SetTabOrder, as Tab skips what is not
    // visible.
    LogButton->hide();
    ImageSourceGroupbox->hide();
    ConfigurationButton = Named(new QPushButton(QStringLiteral("Configuration"), this), "ConfigurationButton");
    connect(ConfigurationButton, &QPushButton::clicked, this, &CMainCtrlDialog::configuration);
    ConfigurationButton->hide();
}

void CMainCtrlDialog::CreateJobTable()
{
    PrintJobsTableWidget = Named(new CJobTableWidget(this), "PrintJobsTableWidget");
    CJobTableWidget* pTable = PrintJobsTableWidget;
    // The count has to match the seven header labels set at the end of this method.
    pTable->setColumnCount(7);
    // Columns 0 and 6 get no width here: the first keeps the default of the header, and the last
    // takes the remaining space through setStretchLastSection below.
    pTable->setColumnWidth(1, 60);
    pTable->setColumnWidth(2, 240);
    pTable->setColumnWidth(3, 100);
    pTable->setColumnWidth(4, 120);
    pTable->setColumnWidth(5, 90);
    pTable->verticalHeader()->hide();
    pTable->verticalHeader()->setDefaultSectionSize(26);
    pTable->horizontalHeader()->setHighlightSections(false);
    pTable->horizontalHeader()->setStretchLastSection(true);
    pTable->horizontalHeader()->setStyleSheet(QStringLiteral("border-image: none"));
    pTable->setDragEnabled(true);
    pTable->setAcceptDrops(true);
    // Neither a click nor Tab moves the focus into the table, so the keys stay with the console.
    pTable->setFocusPolicy(Qt::NoFocus);
    pTable->setHorizontalHeaderLabels({QStringLiteral("Job"), QStringLiteral("P"), QStringLiteral("Printer"),
                                       QStringLiteral("Requestor"), QStringLiteral("Time"), QStringLiteral("Copies"),
                                       QStringLiteral("Status")});
}

void CMainCtrlDialog::CreatePrinterList()
{
    // The console is passed twice: once as the owner that the list hands out through Owner(), once
    // as the Qt parent that deletes it.
    PrinterListWidget = Named(new CPrintersListWidget(this, this), "PrinterListWidget");
    CPrintersListWidget* pList = PrinterListWidget;
    pList->setViewMode(QListView::IconMode);
    pList->setUniformItemSizes(true);
    pList->setIconSize(QSize(170, 100));
    pList->setSpacing(16);
    pList->setFlow(QListView::LeftToRight);
    pList->setMovement(QListView::Free);
    // Set after setMovement, because that call also switches dragging and the acceptance of drops
    // for the list.
    pList->setDragDropMode(QAbstractItemView::DragDrop);
    connect(pList, &QListWidget::itemClicked, this, &CMainCtrlDialog::printerItemClicked);
    // Runs well before the printers themselves are added, which the constructor does in step 18
    // through AddPrinterItems.
    AddAllPrintersItem();
    PrintJobsTableWidget->hide();
    pList->hide();
}

// Builds the choosers for new works and the widgets that hold their defaults, setting their first
// state from the console record. Most of these widgets are hidden and serve as storage. The
// constructor's later steps on templates, tab order and hiding use the pointers set here, so it
// has to run before them.
void CMainCtrlDialog::CreateDefaultPrintPanel()
{
    // 7
    DefaultPrintValueGroupBox =
        Named(new QGroupBox(QStringLiteral("Default print size setting"), this), "DefaultPrintValueGroupBox");
    PrintValueNoSettingRButton =
        Named(new QRadioButton(QStringLiteral("No setting"), this), "PrintValueNoSettingRButton");
    PrintValueDefaultRButton =
        Named(new QRadioButton(QStringLiteral("Use default value"), this), "PrintValueDefaultRButton");
    // The radio buttons of the different questions share one parent, and Qt makes ungrouped radio
    // buttons with the same parent exclude one another. The button groups keep the questions
    // apart: without them, choosing a date option would clear the index print option.
    m_pDefaultPrintGroup = new QButtonGroup(this);
    m_pDefaultPrintGroup->addButton(PrintValueNoSettingRButton);
    m_pDefaultPrintGroup->addButton(PrintValueDefaultRButton);
    // buttonClicked comes only from a click, not from setChecked, so the constructor calls
    // defaultPrintBtnGroup itself with a null button to set up the first state.
    connect(m_pDefaultPrintGroup, &QButtonGroup::buttonClicked, this, &CMainCtrlDialog::defaultPrintBtnGroup);
    static const char* const kCheckNames[MINILAB_PRINT_VALUES] = {
        "PrintValue4x6CheckBox", "PrintValue5x7CheckBox", "PrintValue6x8CheckBox",
        "PrintValue6x9CheckBox", "PrintValue8x10CheckBox", "PrintValue8x12CheckBox"};
    // Slot i stands for one print size in each array here, and bit i of bDefaultPrint ticks its
    // box in step 10. A value of 5 is binary 101 and ticks slots 0 and 2, which are 4x6 and 6x8.
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i) {
        // The text given here is only a first one; step 8 replaces it once the measure unit is
        // known.
        PrintValueCheckBox[i] = Named(new QCheckBox(QString::fromLatin1(kSizeNames[i]), this), kCheckNames[i]);
        PrintValueCheckBox[i]->hide();
    }
    // 8: the size labels in the measure unit of the back-end settings.
    CKVTool5 tool;
    QString strUnit;
    tool.ReadProfile(QStringLiteral("SystemInfo"), QStringLiteral("MeasureUnit"), strUnit, QString(),
                     tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"));
    bool bOk = false;
    // Metric names need a setting that parses as the number 1. An empty, unreadable or different
    // value selects the other table. toInt stands on the left of && because it sets bOk, which is
    // read after it.
    const bool bMetric = strUnit.toInt(&bOk, 10) == 1 && bOk;
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
        PrintValueCheckBox[i]->setText(QString::fromLatin1(bMetric ? kSizeNamesMetric[i] : kSizeNames[i]) +
                                       QLatin1Char('"'));
    // 9
    PrintPaperSizeComboBox = Named(new QComboBox(this), "PrintPaperSizeComboBox");
    // Slot 0 of iPrintValue supplies the current value for this chooser and also for the print
    // mode chooser below, so the two start from the same size.
    FillPaperSizeComboBox(PrintPaperSizeComboBox, m_pConsoleData->iPrintValue[0]);
    PrintPaperCountComboBox = Named(new QComboBox(this), "PrintPaperCountComboBox");
    FillCopiesComboBox(PrintPaperCountComboBox, 0);
    PrintPaperTypeComboBox = Named(new QComboBox(this), "PrintPaperTypeComboBox");
    FillPrintModeComboBox(PrintPaperTypeComboBox, m_pConsoleData->iPrintValue[0]);
    static const char* const kComboNames[MINILAB_PRINT_VALUES] = {
        "PrintValue4x6ComboBox", "PrintValue5x7ComboBox", "PrintValue6x8ComboBox",
        "PrintValue6x9ComboBox", "PrintValue8x10ComboBox", "PrintValue8x12ComboBox"};
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
        PrintValueComboBox[i] = Named(new QComboBox(this), kComboNames[i]);
    // 10
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
        PrintValueCheckBox[i]->setChecked((m_pConsoleData->bDefaultPrint >> i) & 1);
    // 11
    IndexSplitePrintLabel =
        Named(new QGroupBox(QStringLiteral("Index print for split:"), this), "IndexSplitePrintLabel");
    // Both buttons are created, checked and then grouped before the next set of radio buttons
    // exists. While they are ungrouped they could otherwise clear, or be cleared by, other
    // ungrouped buttons on the console.
    NoIndexSplitePrintRButton = Named(new QRadioButton(QStringLiteral("disable"), this), "NoIndexSplitePrintRButton");
    UseIndexSplitePrintRButton = Named(new QRadioButton(QStringLiteral("enable"), this), "UseIndexSplitePrintRButton");
    (m_pConsoleData->boIndexSplite ? UseIndexSplitePrintRButton : NoIndexSplitePrintRButton)->setChecked(true);
    m_pIndexSplitGroup = new QButtonGroup(this);
    m_pIndexSplitGroup->addButton(NoIndexSplitePrintRButton);
    m_pIndexSplitGroup->addButton(UseIndexSplitePrintRButton);
    // 12
    TemplateLabel = Named(new QGroupBox(QStringLiteral("Template: Border:"), this), "TemplateLabel");
    NoTemplateRButton = Named(new QRadioButton(QStringLiteral("None"), this), "NoTemplateRButton");
    FunTemplateRButton = Named(new QRadioButton(QStringLiteral("Fun Template"), this), "FunTemplateRButton");
    IDTemplateRButton = Named(new QRadioButton(QStringLiteral("ID Template"), this), "IDTemplateRButton");
    // Only this group and the default-print group report clicks; the index split and date groups
    // serve for exclusion alone.
    m_pTemplateGroup = new QButtonGroup(this);
    m_pTemplateGroup->addButton(NoTemplateRButton);
    m_pTemplateGroup->addButton(FunTemplateRButton);
    m_pTemplateGroup->addButton(IDTemplateRButton);
    connect(m_pTemplateGroup, &QButtonGroup::buttonClicked, this, &CMainCtrlDialog::templateBtnGroup);
    ShowFunTemplateLabel = NewLabel(this, "ShowFunTemplateLabel", QString());
    // This preview and the next have fixed positions. They share the row at y 642, with the ID
    // preview at x 300 and this one to its right at x 730.
    ShowFunTemplateLabel->setGeometry(730, 642, 170, 110);
    ShowIDTemplateLabel = NewLabel(this, "ShowIDTemplateLabel", QString());
    ShowIDTemplateLabel->setGeometry(300, 642, 170, 110);
    FunTemplateBrowseButton = Named(new QPushButton(QStringLiteral("Browse"), this), "FunTemplateBrowseButton");
    IDTemplateBrowseButton = Named(new QPushButton(QStringLiteral("Browse"), this), "IDTemplateBrowseButton");
    connect(FunTemplateBrowseButton, &QPushButton::clicked, this, &CMainCtrlDialog::selectFunTemplate);
    connect(IDTemplateBrowseButton, &QPushButton::clicked, this, &CMainCtrlDialog::selectIDTemplate);
    // 13
    DatePrintLabel = Named(new QGroupBox(QStringLiteral("Date printing:"), this), "DatePrintLabel");
    NoDatePrintRButton = Named(new QRadioButton(QStringLiteral("disable"), this), "NoDatePrintRButton");
    UseDatePrintRButton = Named(new QRadioButton(QStringLiteral("enable"), this), "UseDatePrintRButton");
    // The list type is spelled out because the entries have different widget classes, from which
    // no common element type could be deduced. The two buttons of the default-print group are not
    // in it; the constructor hides them in step 24.
    for (QWidget* pWidget : std::initializer_list<QWidget*>{
             DefaultPrintValueGroupBox, IndexSplitePrintLabel, NoIndexSplitePrintRButton, UseIndexSplitePrintRButton,
             TemplateLabel, NoTemplateRButton, FunTemplateRButton, IDTemplateRButton, ShowFunTemplateLabel,
             ShowIDTemplateLabel, FunTemplateBrowseButton, IDTemplateBrowseButton, DatePrintLabel,
             NoDatePrintRButton, UseDatePrintRButton})
        pWidget->hide();
    // These combo boxes are created empty and get no entries in this method.
    for (QComboBox* pCombo : PrintValueComboBox)
        pCombo->hide();
    (m_pConsoleData->boDatePrint ? UseDatePrintRButton : NoDatePrintRButton)->setChecked(true);
    // Grouping after the check above works because the sets made earlier are already in their
    // groups, so the date buttons were the only ungrouped ones when one of them was checked.
    m_pDatePrintGroup = new QButtonGroup(this);
    m_pDatePrintGroup->addButton(NoDatePrintRButton);
    m_pDatePrintGroup->addButton(UseDatePrintRButton);
}

// Needs the printer list and the job table, which become the parents of the menus. That parentage
// decides how ReleaseWidgets has to take them apart.
void CMainCtrlDialog::CreateMenus()
{
    // With this policy a right click emits customContextMenuRequested instead of going to the
    // widget's own context menu handling; the job table is set up the same way below.
    PrinterListWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    m_pPrinterMenu = new QMenu(PrinterListWidget);
    m_pPausePrinterAction = m_pPrinterMenu->addAction(QStringLiteral("Pause Printer"));
    m_pDelPrinterAction = m_pPrinterMenu->addAction(QStringLiteral("Del Printer"));
    m_pPrinterMenu->addSeparator();
    m_pRenamePrinterAction = m_pPrinterMenu->addAction(QStringLiteral("Rename Printer"));
    // The menu's triggered signal comes for whichever of its actions is chosen. "Pause Printer"
    // has no connection of its own and reaches only OnCheckPrinter, while delete and rename reach
    // that slot as well as their own.
    connect(m_pPrinterMenu, &QMenu::triggered, this, &CMainCtrlDialog::OnCheckPrinter);
    connect(m_pDelPrinterAction, &QAction::triggered, this, &CMainCtrlDialog::OnDeletePrniter);
    connect(m_pRenamePrinterAction, &QAction::triggered, this, &CMainCtrlDialog::OnPropertyPrinter);
    connect(PrinterListWidget, &QWidget::customContextMenuRequested, this,
            &CMainCtrlDialog::OnShowContextPrinterMenu);
    m_pPrinterMenu->hide();
    m_pAllPrinterMenu = new QMenu(PrinterListWidget);
    m_pPauseAllAction = m_pAllPrinterMenu->addAction(QStringLiteral("Pause All Printers"));
    m_pResumeAllAction = m_pAllPrinterMenu->addAction(QStringLiteral("Resume All Printers"));
    connect(m_pPauseAllAction, &QAction::triggered, this, &CMainCtrlDialog::OnPauseAllPrinter);
    connect(m_pResumeAllAction, &QAction::triggered, this, &CMainCtrlDialog::OnResumeAllPrinter);
    m_pAllPrinterMenu->hide();
    PrintJobsTableWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    // Owned by the job table, and its actions are owned by the menu, so deleting the menu
    // invalidates the four action pointers as well.
    m_pJobMenu = new QMenu(PrintJobsTableWidget);
    m_pPriorityOnAction = m_pJobMenu->addAction(QStringLiteral("Priority On"));
    m_pPriorityOffAction = m_pJobMenu->addAction(QStringLiteral("Priority Off"));
    m_pFirstPriorityAction = m_pJobMenu->addAction(QStringLiteral("First Priority"));
    m_pEditTaskAction = m_pJobMenu->addAction(QStringLiteral("EditTask"));
    connect(m_pPriorityOnAction, &QAction::triggered, this, &CMainCtrlDialog::OnPriorityOn);
    connect(m_pPriorityOffAction, &QAction::triggered, this, &CMainCtrlDialog::OnPriorityOff);
    connect(m_pFirstPriorityAction, &QAction::triggered, this, &CMainCtrlDialog::OnPriorityFirst);
    connect(m_pEditTaskAction, &QAction::triggered, this, &CMainCtrlDialog::OnEditTask);
    connect(PrintJobsTableWidget, &QWidget::customContextMenuRequested, this,
            &CMainCtrlDialog::OnShowContextPriorityPrinterMenu);
    m_pJobMenu->hide();
}

// Collects the widgets in the wanted order and then links neighbours. The method differs from Qt's
// static setTabOrder, which it calls, only in the case of its first letter.
void CMainCtrlDialog::SetTabOrder()
{
    // The order in this list is the order Tab follows, so a new widget belongs at its place in the
    // chain and has to exist before this method runs.
    QList<QWidget*> lstChain{OpenFileButton, OXMButton, ConfigurationButton, KeyMapButton, LogButton,
                             ResumeWorkButton, NoDatePrintRButton, UseDatePrintRButton, NoIndexSplitePrintRButton,
                             UseIndexSplitePrintRButton};
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
        lstChain << PrintValueCheckBox[i] << PrintValueComboBox[i];
    lstChain << NoTemplateRButton << IDTemplateRButton << IDTemplateBrowseButton << FunTemplateRButton
             << FunTemplateBrowseButton << QuitButton;
    // Starts at 1 because each step links an entry to the one before it. With six sizes the chain
    // has 10 + 12 + 6 = 28 entries and so 27 links. The links must be made from front to back,
    // since each call places the second widget right behind the first.
    for (int i = 1; i < lstChain.size(); ++i)
        setTabOrder(lstChain.at(i - 1), lstChain.at(i));
}

// Runs at both ends of the console's life. In the constructor the pointers are still null, so it
// only resets values; in the destructor it deletes the widgets. The order follows ownership:
// children whose pointers are kept here go before the parents that would delete them.
void CMainCtrlDialog::ReleaseWidgets()
{
    // The first five are captions inside buttons deleted further down. If the buttons went first,
    // they would take the captions along and these pointers would be left dangling.
    for (QLabel** ppLabel : {&OpenFileLabel, &KeyMapLabel, &ResumeWorkLabel, &AboutLabel, &SettingLabel,
                             &TopBGLabel, &MidBGLabel, &TitleLabel, &MidTitleLabel, &PaperSzieLabel,
                             &PaperCountLabel, &CopyRightLabel})
        DeleteAndNull(*ppLabel);
    DeleteAndNull(m_pSettingDialog);
    // Each menu is detached from its list or table and deleted while that widget still exists, so
    // it is not destroyed a second time as a child.
    for (QMenu** ppMenu : {&m_pPrinterMenu, &m_pJobMenu}) {
        if (*ppMenu)
            (*ppMenu)->setParent(nullptr);
        DeleteAndNull(*ppMenu);
    }
    // Empties the rows while the table is still whole; the header labels are not touched by
    // clearContents.
    if (PrintJobsTableWidget)
        PrintJobsTableWidget->clearContents();
    if (PrinterListWidget)
        PrinterListWidget->clear();
    // A button group does not own its buttons, so deleting it leaves the radio buttons alive as
    // children of the console.
    for (QButtonGroup** ppGroup : {&m_pDefaultPrintGroup, &m_pIndexSplitGroup, &m_pTemplateGroup,
                                   &m_pDatePrintGroup})
        DeleteAndNull(*ppGroup);
    // The radio buttons go with the console.
    PrintValueNoSettingRButton = PrintValueDefaultRButton = nullptr;
    NoIndexSplitePrintRButton = UseIndexSplitePrintRButton = nullptr;
    NoTemplateRButton = FunTemplateRButton = IDTemplateRButton = nullptr;
    NoDatePrintRButton = UseDatePrintRButton = nullptr;
    // Once this is null, a late tick of the blink timer finds no button: setKioskButtonStatus
    // checks for that.
    DeleteAndNull(OXMButton);
    DeleteAndNull(OpenFileButton);
    DeleteAndNull(LogButton);
    DeleteAndNull(ResumeWorkButton);
    DeleteAndNull(KeyMapButton);
    DeleteAndNull(PrintJobsTableWidget);
    DeleteAndNull(PrinterListWidget);
    // The all-printers menu went with the list.
    m_pAllPrinterMenu = nullptr;
    // Actions made by addAction on a menu belong to that menu, so these two are already gone and
    // only the pointers need clearing.
    m_pPauseAllAction = m_pResumeAllAction = nullptr;
    // The loop variable is a reference to the array slot; with a plain copy the slot would keep
    // the address of the deleted box.
    for (QCheckBox*& pCheck : PrintValueCheckBox)
        DeleteAndNull(pCheck);
    for (QComboBox*& pCombo : PrintValueComboBox)
        DeleteAndNull(pCombo);
    DeleteAndNull(IndexSplitePrintLabel);
    DeleteAndNull(TemplateLabel);
    DeleteAndNull(DatePrintLabel);
    DeleteAndNull(ShowFunTemplateLabel);
    DeleteAndNull(ShowIDTemplateLabel);
    DeleteAndNull(FunTemplateBrowseButton);
    DeleteAndNull(IDTemplateBrowseButton);
    DeleteAndNull(ImageSourceGroupbox);
    DeleteAndNull(LogoLabel);
    DeleteAndNull(DefaultPrintValueGroupBox);
    // Deleted together with their menus above, so they are set to null and not deleted again. The
    // printer menu's actions follow on the next lines.
    m_pPriorityOnAction = m_pPriorityOffAction = m_pFirstPriorityAction = m_pEditTaskAction = nullptr;
    m_pPausePrinterAction = nullptr;
    m_pDelPrinterAction = m_pRenamePrinterAction = nullptr;
    m_lstSpanRows.clear();
    // -1 stands for no selected printer, the same value as in the declaration.
    m_iSelectPrinter = -1;
    DeleteAndNull(PrintPaperSizeComboBox);
    DeleteAndNull(PrintPaperCountComboBox);
    DeleteAndNull(PrintPaperTypeComboBox);
    DeleteAndNull(AboutButton);
    DeleteAndNull(SettingButton);
}

// Hands over the edit folder as a list with one entry, with false for scanning its subfolders. The
// loading itself is left to whoever is connected to the signal.
void CMainCtrlDialog::StartEditMode()
{
    emit loadFiles_Edit_Mode(QStringList{m_pConsoleData->strEditFolder}, false);
}

// Returning true reports the key as handled, so the base class never sees it and QDialog's usual
// reject on Escape does not happen. Key presses that a child widget ignored arrive here too, as Qt
// passes them up to the parent. The type is checked before the cast, which is valid for key events
// only.
bool CMainCtrlDialog::event(QEvent* e)
{
    // The console never closes on Escape.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
        return true;
    return CKvTimeoutDialog5::event(e);
}

// Sends key presses aimed at the job table or the printer list to the console instead, and returns
// true so that the widget itself does not act on them. Other events of these two go on to the
// widget without passing the base class's filter; events of other objects are left to that filter.
bool CMainCtrlDialog::eventFilter(QObject* obj, QEvent* e)
{
    // The test of obj comes first because ReleaseWidgets sets both members to null, and a null obj
    // would then match them.
    if (obj && (obj == PrintJobsTableWidget || obj == PrinterListWidget)) {
        if (e->type() == QEvent::KeyPress) {
            keyPressEvent(static_cast<QKeyEvent*>(e));
            return true;
        }
        return false;
    }
    return CKvTimeoutDialog5::eventFilter(obj, e);
}


// The console sits inside its parent, so the parent is what gets minimized; without one nothing
// happens.
void CMainCtrlDialog::minimizeDialog()
{
    if (QWidget* pParent = parentWidget())
        pParent->showMinimized();
}

// Each tick of the timer turns the pressed look of the button around, which makes it blink.
// setDown emits neither pressed nor clicked, so the blinking does not stop its own timer or open
// anything.
void CMainCtrlDialog::setKioskButtonStatus()
{
    if (OXMButton)
        OXMButton->setDown(!OXMButton->isDown());
}

// Only the timer stops here; the release that follows the press returns the button to its raised
// look.
void CMainCtrlDialog::kioskButtonPressed() { m_KioskButtonTimer.stop(); }

// Slots that only hidden widgets or nothing at all reach.
void CMainCtrlDialog::printerItemClicked(QListWidgetItem*) {}
// CreateMenus connects many of these slots by address, so they have to exist even with an empty
// body.
void CMainCtrlDialog::OnCheckPrinter(QAction*) {}
void CMainCtrlDialog::OnDeletePrniter(bool) {}
void CMainCtrlDialog::OnPropertyPrinter(bool) {}
void CMainCtrlDialog::OnShowContextPrinterMenu(const QPoint&) {}
void CMainCtrlDialog::OnPauseAllPrinter(bool) {}
void CMainCtrlDialog::OnResumeAllPrinter(bool) {}
void CMainCtrlDialog::OnShowContextPriorityPrinterMenu(const QPoint&) {}
void CMainCtrlDialog::OnPriorityOn(bool) {}
void CMainCtrlDialog::OnPriorityOff(bool) {}
void CMainCtrlDialog::OnPriorityFirst(bool) {}
void CMainCtrlDialog::OnEditTask(bool) {}
void CMainCtrlDialog::deleteItem(int, int, MINILAB_JOB_INFO*) {}
// Not to be confused with the signal of the same name, which takes only a printer index and the
// job; the argument list tells them apart.
void CMainCtrlDialog::reprintItem(int, int, MINILAB_JOB_INFO*) {}
void CMainCtrlDialog::configuration() {}
// Copies the language and both folders from the console record into a local one, so the dialog
// works on the values as they are at this moment.
void CMainCtrlDialog::log()
{
    LOG_DIALOG_INFO info;
    info.bLanguage = m_pConsoleData->bLanguage;
    info.strAppFolder = m_pConsoleData->strAppFolder;
    info.strDataFolder = m_pConsoleData->strDataFolder;
    CLogDialog* pDialog = new CLogDialog(&info, this, Qt::WindowCloseButtonHint);
    tessel::RunModalDialog(pDialog);
    // The console is the dialog's parent and would otherwise keep each opened dialog until its own
    // end. Deleting it here also ends it before info, whose address it was given, goes out of
    // scope.
    delete pDialog;
}
void CMainCtrlDialog::templateBtnGroup(QAbstractButton*) {}
void CMainCtrlDialog::selectFunTemplate() {}
void CMainCtrlDialog::selectIDTemplate() {}
// The overload without an argument does nothing; the one that takes bDeleteItem is a separate
// function.
void CMainCtrlDialog::listAllJobs() {}
void CMainCtrlDialog::printerStatusChanged(uint) {}
void CMainCtrlDialog::checkHookRes(uint, bool) {}
void CMainCtrlDialog::onMattePrinter(bool) {}
void CMainCtrlDialog::receiveFilePath() {}
void CMainCtrlDialog::waitProcessPath() {}
void CMainCtrlDialog::processOverPath() {}

// No connection to the print service is ever opened by the station.
void CMainCtrlDialog::ConnectPrintService() {}
// The main window may call these at any time: the arguments are ignored and no state of the
// console changes.
void CMainCtrlDialog::HookPrinters(uint, bool) {}
void CMainCtrlDialog::ResetPrinterHooks(uint) {}
void CMainCtrlDialog::RemovePrintServiceConnection(uint, int) {}
