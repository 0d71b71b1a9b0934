// The work dialog's construction, destruction, plug-ins and event handlers.
// The layout, skin and header texts are in CKVWorkImageDlg5_Layout.cpp, the
// cell controls and the cell painting in CKVWorkImageDlg5_Cells.cpp.

#include "CKVWorkImageDlg5.h"

#include "CKVTextDoc5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "KvPictureReading.h"
#include "MinilabWork.h"
#include "PluginPath.h"
#include "TranslateLookups.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QTabBar>
#include <QTransform>

#include <cstring>

namespace {

// Section of the translation document for this dialog's texts. Translate() and the constructor's
// TranslateDialog call share it, so both look a text up in the same place.
const char kSection[] = "CWorkImgDlg";

// Takes the pointer by reference, so the caller's member is null afterwards and the null checks
// elsewhere in the dialog see that the plug-in is gone.
template <class T>
void ReleasePlugin(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
    p = nullptr;
}

// A null pszName leaves the object name empty, so a style sheet rule that selects by name cannot
// match that button. With bAutoRepeat a held button emits clicked again and again, so the
// connected slot must bear being run many times for one press.
QPushButton* MakeButton(QWidget* parent, const char* pszName, const QString& strText, bool bShown,
                        bool bAutoRepeat = false)
{
    auto* p = new QPushButton(strText, parent);
    if (pszName)
        p->setObjectName(QString::fromLatin1(pszName));
    p->setAutoRepeat(bAutoRepeat);
    p->setVisible(bShown);
    return p;
}

} // namespace

// Runs in a fixed order: screen size and work list first, then the plug-ins, which need both, then
// the tab bar, cells and controls, and last the skin, layout, translation and first picture. A
// null pDlgInfo is accepted: there is then no work list and no current work, the application path
// is empty and the language is 1.
CKVWorkImageDlg5::CKVWorkImageDlg5(MINILAB_WORKDLG_INFO* pDlgInfo, int iScreenWidth, int iScreenHeight,
                                   QWidget* parent, Qt::WindowFlags f)
    : CKvTimeoutDialog5(parent, f), m_pDlgInfo(pDlgInfo)
{
    // 1: every member has its start value from its declaration.
    m_boInitializing = true;
    // 2
    setWindowTitle(tr("Tessel"));
    QPalette pal = palette();
    pal.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
    setAutoFillBackground(true);
    setPalette(pal);
    // The dialog paints its own background once (paintEvent): left to Qt,
    // the white would be filled twice, by the palette and by the skin.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // 3, 4, 5
    m_iScreenWidth = iScreenWidth;
    m_iScreenHeight = iScreenHeight;
    resize(iScreenWidth, iScreenHeight);
    // Has to be set before the first CurrentWork() call below, which returns null as long as there
    // is no list. The list stays the caller's; the destructor does not delete it.
    m_pWorkList = m_pDlgInfo ? m_pDlgInfo->pEditWorkList : nullptr;
    m_iCellCount = 0;
    // 6
    m_pTopBGLabel = new QLabel(QString(), this);
    m_pTopBGLabel->setObjectName(QStringLiteral("TopBGLabel"));
    m_pTitleLabel = new QLabel(QStringLiteral("Kelv Tessel"), this);
    m_pTitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    m_pToolBarBGLabel = new QLabel(QString(), this);
    m_pToolBarBGLabel->setObjectName(QStringLiteral("ToolBarBGLabel"));
    // 7
    const bool bWide = m_iScreenWidth > 1679;
    // These margins match the cell sizes in InitPlugins(): cell minus margin is the thumbnail
    // side. A wide screen has 380 - 70 = 310 and 345 - 35 = 310, a narrow one 260 - 40 = 220 and
    // 240 - 20 = 220; a panorama on a wide screen has 770 - 70 = 700 and 735 - 35 = 700. Change
    // the numbers in both places together, along with the 1679 limit, which is tested there too.
    m_iMontMarginW = bWide ? 70 : 40;
    m_iMontMarginH = bWide ? 35 : 20;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    const bool bPanorama = pWork && IsPanoramaWorkCode(pWork->iPaperCode);
    m_iThumbWidth = m_iThumbHeight = bPanorama ? (bWide ? 700 : 520) : (bWide ? 310 : 220);
    // 8, 9
    m_strAppPath = m_pDlgInfo ? m_pDlgInfo->strAppFolder : QString();
    m_iMoveItem = -1;
    InitPlugins();
    // 10: the hidden tab bar, one tab per work.
    m_pWorkTabBar = new QTabBar(this);
    m_pWorkTabBar->setExpanding(true);
    m_pWorkTabBar->setObjectName(QStringLiteral("WorkTabBar"));
    // Connected before the tabs are added: QTabBar makes its first tab current and emits
    // currentChanged, so the slot already runs during construction, while m_boInitializing is set
    // and before the cells and buttons exist. The same happens when setCurrentIndex below moves to
    // another tab.
    connect(m_pWorkTabBar, &QTabBar::currentChanged, this, &CKVWorkImageDlg5::OnWorkTabBarChange);
    if (m_pWorkList) {
        for (int i = 0; i < m_pWorkList->size(); ++i) {
            const MINILAB_WORK_INFO* pTab = m_pWorkList->at(i);
            // A work without a barcode, or a null entry, is named by its place counted from 1, so
            // index 0 reads "Job-1". Null entries get a tab as well, which keeps tabs and list
            // entries in step; the tab data holds the index counted from 0.
            const QString strCaption = pTab && !pTab->strBarcode.isEmpty()
                                           ? pTab->strBarcode
                                           : QStringLiteral("Job-") + QString::number(i + 1);
            const int iTab = m_pWorkTabBar->addTab(strCaption);
            m_pWorkTabBar->setTabData(iTab, i);
        }
        if (pWork) {
            // A non-null pWork means CurrentWork() has already found the dialog info and the index
            // pointer present and the index in range, so neither is tested again here.
            m_pWorkTabBar->setCurrentIndex(*m_pDlgInfo->piCurrentWork);
            if (m_pImgPool)
                m_pImgPool->SetListItem(pWork->pItemList);
        }
    }
    m_pWorkTabBar->setFocusPolicy(Qt::NoFocus);
    m_pWorkTabBar->hide();
    // 11
    m_pixDefault.load(m_strAppPath + QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5/Default.PNG"));
    m_pixPass.load(m_strAppPath + QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5/pass.PNG"));
    // 12
    m_pAddDecGroup = new QButtonGroup();
    // 13: without a scene the dialog stops here; every later member keeps
    // its start value and every operation checks for what it needs.
    const tagTHUMB_AREA_TYPE_1* pArea = m_pImgPool ? m_pImgPool->GetThumbAreaType() : nullptr;
    if (!m_pMonScene)
        return;
    // 14
    if (pArea)
        m_pMonScene->InitialMont(300.0f, 0, pArea->dwCellWidth - m_iMontMarginW, pArea->dwCellHeight - m_iMontMarginH,
                                 0, 0);
    // 15, 16: the cells of a page and their groups.
    const int iCells = pArea ? int(pArea->wCellsAcross) * int(pArea->wCellsDown) : (bPanorama ? 1 : 6);
    // Cells are made in rising order because MakeCell() appends to the lists, and so list position
    // and cell number agree. The count comes from the pool's own grid, 3 * 2 = 6 or 1 * 1 for a
    // panorama; without a pool the same two numbers are used directly.
    for (int c = 0; c < iCells; ++c)
        MakeCell(c, pWork);
    m_iCellCount = iCells;
    connect(m_pAddDecGroup, &QButtonGroup::idClicked, this, &CKVWorkImageDlg5::OnADDDecBtnGroup);
    // Each cell has its own colour and size group, but one slot serves all cells for each kind.
    // The slot gets only the button id, which carries the cell number as set in MakeCell().
    for (int c = 0; c < iCells; ++c) {
        connect(m_listYMCDGroup.at(c), &QButtonGroup::idClicked, this, &CKVWorkImageDlg5::OnYMCDBtnGroup);
        connect(m_listSizeGroup.at(c), &QButtonGroup::idClicked, this, &CKVWorkImageDlg5::OnCountBtnGroup);
    }
    // 17
    m_pLeftPageBtn = MakeButton(this, "LeftPageBtn", QString(), true, true);
    connect(m_pLeftPageBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnLeftPage);
    m_pRightPageBtn = MakeButton(this, "RightPageBtn", QString(), true, true);
    connect(m_pRightPageBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnRightPage);
    m_pCurPageLabel = new QLabel(this);
    m_pCurPageLabel->setObjectName(QStringLiteral("CurPageLabel"));
    m_pCurPageLabel->setAlignment(Qt::AlignCenter);
    if (m_pImgPool)
        m_pCurPageLabel->setText(QString::number(m_pImgPool->GetCurrentPageNo()) + QLatin1Char('/') +
                                 QString::number(m_pImgPool->GetTtlPageNumbers()));
    // 18
    m_pTotalPrintLabel = new QLabel(this);
    m_pTotalPrintLabel->setObjectName(QStringLiteral("TotalPrintLabel"));
    ChangeTotalPrintText(0);
    // 19: the fixed controls in their order.
    for (int k = 0; k < 7; ++k) {
        m_pCountLabel[k] = new QLabel(k < 6 ? QStringLiteral("0") : QString(), this);
        m_pCountLabel[k]->setObjectName(QString::fromLatin1(SizeClassName(k)) + QStringLiteral("CountLabel"));
        m_pCountLabel[k]->setAlignment(Qt::AlignCenter);
        m_pCountLabel[k]->hide();
    }
    // No current work counts as run mode 0. Only mode 0 enables the main menu button, and mode 1
    // changes the caption of the priority print button to "Save".
    const int iRunMode = pWork ? pWork->iRunMode : 0;
    m_pPagePrintBtn = MakeButton(this, "PagePrintButton", QStringLiteral("Print Page"), false);
    connect(m_pPagePrintBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnPagePrintBtn);
    m_pPrintBtn = MakeButton(this, nullptr, QStringLiteral("Print"), false);
    connect(m_pPrintBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnPrintBtn);
    m_pPriorityPrintBtn = MakeButton(this, "PriorityPrintButton", QString(), true);
    connect(m_pPriorityPrintBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnPriorityPrintBtn);
    // The button itself has no text; this child label lies on it and shows the caption. A plain
    // QLabel does not accept a mouse press, so the click goes through to the button.
    m_pPrintLabel = new QLabel(iRunMode == 1 ? QStringLiteral("Save") : QStringLiteral("Send to Quenda"),
                               m_pPriorityPrintBtn);
    m_pPrintLabel->setObjectName(QStringLiteral("PrintLabel"));
    m_pPrintLabel->setAlignment(Qt::AlignCenter);
    m_pChangeViewBtn = MakeButton(this, "ChangeViewButton", QStringLiteral("Change view"), false);
    connect(m_pChangeViewBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnChangeViewBtn);
    m_pApplySettingBtn = MakeButton(this, "ApplySettingButton", QStringLiteral("Apply setting"), false);
    connect(m_pApplySettingBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnApplySetBtn);
    m_pMainMenuBtn = MakeButton(this, "MainMenuButton", QStringLiteral("Main Menu"), true);
    m_pMainMenuBtn->setEnabled(iRunMode == 0);
    connect(m_pMainMenuBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnMainMenuBtn);
    m_pCloseCurWorkBtn = MakeButton(this, "CloseCurWorkBtn", QStringLiteral("Close"), true);
    connect(m_pCloseCurWorkBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnCloseCurWorkBtn);
    m_pHoldSettingCheck = new QCheckBox(QStringLiteral("Hold setting"), this);
    m_pHoldSettingCheck->setObjectName(QStringLiteral("HoldSettingCheck"));
    m_pHoldSettingCheck->hide();
    connect(m_pHoldSettingCheck, &QCheckBox::clicked, this, &CKVWorkImageDlg5::OnHoldSetCheck);
    m_pAutoColorCheck = new QCheckBox(QStringLiteral("Auto Color"), this);
    m_pAutoColorCheck->setObjectName(QStringLiteral("AutoColorCheck"));
    m_pAutoColorCheck->hide();
    connect(m_pAutoColorCheck, &QCheckBox::clicked, this, &CKVWorkImageDlg5::OnAutoColor);
    m_pAddPicBtn = MakeButton(this, "AddPicButton", QStringLiteral("Add Picture"), true);
    connect(m_pAddPicBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnAddPictureBtn);
    m_pAddSizeBtn = MakeButton(this, "AddSizeButton", QStringLiteral("Add Size"), false);
    connect(m_pAddSizeBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnAddSizeBtn);
    m_pPaperFinishBtn = MakeButton(this, "PaperFinishButton", QStringLiteral("Paper Finish"), false);
    m_pPaperFinishBtn->setCheckable(true);
    m_pPaperFinishBtn->setChecked(false);
    m_pPaperFinishBtn->setText(QStringLiteral("Glossy"));
    connect(m_pPaperFinishBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnPaperFinishBtn);
    m_pSearchBtn = MakeButton(this, "SearchButton", QStringLiteral("Search"), false);
    connect(m_pSearchBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnSearchBtn);
    m_pSearchEdit = new QLineEdit(this);
    m_pSearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    m_pSearchEdit->hide();
    m_pMovLeftBtn = MakeButton(this, "MovLeftButton", QString(), false, true);
    connect(m_pMovLeftBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnMoveLeftBtn);
    m_pMovRightBtn = MakeButton(this, "MovRightButton", QString(), false, true);
    connect(m_pMovRightBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnMoveRightBtn);
    m_pMovUpBtn = MakeButton(this, "MovUpButton", QString(), false, true);
    connect(m_pMovUpBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnMoveUpBtn);
    m_pMovDownBtn = MakeButton(this, "MovDownButton", QString(), false, true);
    connect(m_pMovDownBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnMoveDownBtn);
    m_pRotateLeftBtn = MakeButton(this, "RotateLeftButton", QStringLiteral("Rotate -90"), false);
    connect(m_pRotateLeftBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnRotateLeftBtnClick);
    m_pRotateRightBtn = MakeButton(this, "RotateRightButton", QStringLiteral("Rotate 90"), false);
    connect(m_pRotateRightBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnRotateRightBtnClick);
    m_pZoomInBtn = MakeButton(this, "ZoomInButton", QStringLiteral("Zoom In"), false, true);
    connect(m_pZoomInBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnZoomInBtnClick);
    m_pZoomOutBtn = MakeButton(this, "ZoomOutButton", QStringLiteral("Zoom Out"), false, true);
    connect(m_pZoomOutBtn, &QPushButton::clicked, this, &CKVWorkImageDlg5::OnZoomOutBtClick);
    using Slot = void (CKVWorkImageDlg5::*)();
    // Entry k belongs to functionButton[k] and m_pFunctionBtn[k], so the order of the slots is the
    // order of the buttons. Another button needs all three arrays and the loop limit extended.
    static const Slot functionSlots[9] = {
        &CKVWorkImageDlg5::OnFunction1BtnClick, &CKVWorkImageDlg5::OnFunction2BtnClick,
        &CKVWorkImageDlg5::OnFunction3BtnClick, &CKVWorkImageDlg5::OnFunction4BtnClick,
        &CKVWorkImageDlg5::OnFunction5BtnClick, &CKVWorkImageDlg5::OnFunction6BtnClick,
        &CKVWorkImageDlg5::OnFunction7BtnClick, &CKVWorkImageDlg5::OnFunction8BtnClick,
        &CKVWorkImageDlg5::OnFunction9BtnClick};
    for (int k = 0; k < 9; ++k) {
        const MINILAB_FUNCTION_BUTTON_INFO* pEntry = m_pDlgInfo ? &m_pDlgInfo->functionButton[k] : nullptr;
        QPushButton* p = new QPushButton(this);
        p->setObjectName(QStringLiteral("Function%1Button").arg(k + 1));
        // An index of -1 marks an entry that is not in use, and a missing dialog info is treated
        // alike: the button gets a numbered text, stays disabled and is not connected. For k = 0
        // that text is "Function 1" and the object name "Function1Button".
        if (!pEntry || pEntry->iIndex == -1) {
            p->setText(QStringLiteral("Function %1").arg(k + 1));
            p->setEnabled(false);
        } else {
            p->setText(pEntry->strText);
            p->setEnabled(true);
            connect(p, &QPushButton::clicked, this, functionSlots[k]);
            p->setAutoRepeat(true);
        }
        p->hide();
        m_pFunctionBtn[k] = p;
    }
    // 20, 21: the item menu.
    m_pPassMenu = new QMenu(this);
    // Both entries report through the menu's one triggered signal. Their data, 1 for Pass and 2
    // for Black/White, tells them apart whatever language the text was translated to, so it must
    // not depend on the caption.
    m_pPassAction = m_pPassMenu->addAction(Translate(QStringLiteral("Pass")));
    m_pPassAction->setCheckable(true);
    m_pPassAction->setChecked(false);
    m_pPassAction->setData(1);
    m_pBlackWhiteAction = m_pPassMenu->addAction(Translate(QStringLiteral("Black/White")));
    m_pBlackWhiteAction->setCheckable(true);
    m_pBlackWhiteAction->setChecked(false);
    m_pBlackWhiteAction->setData(2);
    connect(m_pPassMenu, &QMenu::triggered, this, &CKVWorkImageDlg5::OnMenuPass);
    // 22, 23
    UpdatePageButtons();
    connect(qApp, &QApplication::focusChanged, this, &CKVWorkImageDlg5::OnFocusChange);
    // 24, 25: the edit-mode copies are read before anything paints.
    ReadShownEditModeCopies(pWork);
    if (m_pImgPool)
        m_pImgPool->RepaintItems(-1, -1);
    if (pWork && pWork->pItemList) {
        CKvListItem5* pList = pWork->pItemList;
        // The list's reading is stopped and its notification switched off around the loading of
        // item 0. ReadCellPictures() starts the reading again, so it has to stay the last step;
        // without it the other thumbnails of this work would not be read from here.
        pList->StopReadThumb();
        pList->SetReadNotify(false);
        pList->LoadItemThumb(0);
        pList->SetReadNotify(true);
        ReadCellPictures(pList);
    }
    // 26, 27
    LoadSkin();
    LayoutWidgets();
    m_boInitializing = false;
    // 28
    if (pWork && (!pWork->lstFunTemplates.isEmpty() || !pWork->lstIDPhotos.isEmpty()))
        m_pAddSizeBtn->setEnabled(false);
    // 29, 30
    SetTabOrders();
    // Runs after the widgets have their English captions, which are what gets translated. Without
    // a dialog info the language is 1, the same fallback as in Translate().
    TranslateDialog(this, static_cast<unsigned char>(m_pDlgInfo ? m_pDlgInfo->wLanguage : 1), m_strAppPath,
                    QString::fromLatin1(kSection));
    // 31: item 0 read at twice the picture box, turned like its thumbnail.
    LoadFirstItemPicture();
    // 32
    if (m_pImgPool)
        m_pImgPool->Redraw(0, 0);
    update();
}

// Makes the controls of cell c and registers them in the button groups, with ids from which the
// cell and the control can be worked out again. It places nothing. m_pAddDecGroup must exist
// already, and c must equal the number of cells made so far, since the new entries are appended.
void CKVWorkImageDlg5::MakeCell(int c, const MINILAB_WORK_INFO* pWork)
{
    static const char* const ymcd[4] = {"Y", "M", "C", "D"};
    MINILAB_CELL_WIDGETS cell;
    for (int k = 0; k < 7; ++k) {
        // Made without a parent, like most controls of a cell, so no widget owns them at first;
        // the entry in m_listCellWidgets is what lets ReleaseCells() find and delete them.
        cell.pCountLabel[k] = new QLabel(QStringLiteral("0"));
        cell.pCountLabel[k]->setObjectName(QStringLiteral("ImagePoolLabel"));
        cell.pCountLabel[k]->setAlignment(Qt::AlignHCenter);
        cell.pCountLabel[k]->setFocusPolicy(Qt::NoFocus);
    }
    for (int k = 0; k < 4; ++k) {
        cell.pYMCDLabel[k] = new QLabel(QString::fromLatin1(ymcd[k]));
        cell.pYMCDLabel[k]->setObjectName(QStringLiteral("ImagePoolLabel"));
        cell.pYMCDLabel[k]->setAlignment(Qt::AlignHCenter);
        cell.pYMCDLabel[k]->setFocusPolicy(Qt::NoFocus);
        cell.pYMCDLabel[k]->hide();
    }
    const int iCode = pWork ? pWork->iPaperCode : 0;
    for (int k = 0; k < 7; ++k) {
        const QString strName = QString::fromLatin1(SizeClassName(k));
        // The first six classes show their fixed names. The text of the seventh depends on the
        // work's paper code, which is 0 when there is no work, while its object name stays the
        // class name.
        cell.pSizeRadio[k] = new QRadioButton(k < 6 ? strName : SixByNRadioText(iCode));
        cell.pSizeRadio[k]->setObjectName(strName);
        // One choice per cell is enforced by the cell's QButtonGroup. Exclusion by parent is
        // switched off, as the radios of several cells may come to share one parent and must not
        // uncheck each other.
        cell.pSizeRadio[k]->setAutoExclusive(false);
        // Without a focus policy a click on a cell control leaves the keyboard focus where it was;
        // the other controls of the cell are set the same way.
        cell.pSizeRadio[k]->setFocusPolicy(Qt::NoFocus);
    }
    for (int k = 0; k < 4; ++k) {
        cell.pYMCDRadio[k] = new QRadioButton(QStringLiteral("0"));
        cell.pYMCDRadio[k]->setObjectName(QString::fromLatin1(ymcd[k]));
        cell.pYMCDRadio[k]->setAutoExclusive(false);
        cell.pYMCDRadio[k]->setFocusPolicy(Qt::NoFocus);
    }
    cell.pYMCDRadio[0]->setChecked(true);
    auto makeAddDec = [](const char* pszName) {
        auto* p = new QPushButton();
        p->setObjectName(QString::fromLatin1(pszName));
        p->setAutoRepeat(true);
        p->setFocusPolicy(Qt::NoFocus);
        return p;
    };
    cell.pAddBtn[0] = makeAddDec("Add");
    cell.pDecBtn[0] = makeAddDec("Dec");
    cell.pAddBtn[1] = makeAddDec("Add");
    cell.pDecBtn[1] = makeAddDec("Dec");
    // Unlike the add and dec buttons, the Edit button is a child of the dialog from the start, so
    // it is hidden at once; otherwise it would show with the dialog at a place not yet set.
    cell.pEditBtn = new QPushButton(this);
    cell.pEditBtn->setObjectName(QStringLiteral("Edit"));
    cell.pEditBtn->setAutoRepeat(true);
    cell.pEditBtn->setFocusPolicy(Qt::NoFocus);
    cell.pEditBtn->hide();
    cell.pEditLabel = new QLabel(QStringLiteral("Edit"), cell.pEditBtn);
    cell.pEditLabel->setObjectName(QStringLiteral("EditLabel"));
    cell.pEditLabel->setAlignment(Qt::AlignHCenter);
    cell.pEditLabel->setFocusPolicy(Qt::NoFocus);
    for (int k = 2; k < 5; ++k) {
        cell.pAddBtn[k] = makeAddDec("Add");
        cell.pDecBtn[k] = makeAddDec("Dec");
    }
    auto* pSizeGroup = new QButtonGroup();
    auto* pYMCDGroup = new QButtonGroup();
    // The ids are spaced by the number of buttons per cell, so they do not collide between cells:
    // class 3 of cell 2 has 7 * 2 + 3 = 17, and 17 / 7 = 2 with remainder 3 gives both back. The
    // colour ids work alike with 4: D of cell 2 is 4 * 2 + 3 = 11.
    for (int k = 0; k < 7; ++k)
        pSizeGroup->addButton(cell.pSizeRadio[k], 7 * c + k);
    for (int k = 0; k < 4; ++k)
        pYMCDGroup->addButton(cell.pYMCDRadio[k], 4 * c + k);
    // One group holds these buttons for all cells, eleven ids to a cell: five add and dec pairs on
    // 0 to 9 and Edit on 10. In cell 1, pair 3 has 11 + 6 = 17 for add and 18 for dec, and Edit is
    // 21. Take the remainder by 11 before telling add from dec, because in odd cells the add ids
    // themselves are odd.
    for (int k = 0; k < 5; ++k) {
        m_pAddDecGroup->addButton(cell.pAddBtn[k], 11 * c + 2 * k);
        m_pAddDecGroup->addButton(cell.pDecBtn[k], 11 * c + 2 * k + 1);
    }
    m_pAddDecGroup->addButton(cell.pEditBtn, 11 * c + 10);
    // A negative class means the paper code belongs to no class; all size radios of the cell then
    // stay unchecked.
    const int iFirst = FirstSizeClassOfCode(iCode);
    if (iFirst >= 0)
        cell.pSizeRadio[iFirst]->setChecked(true);
    m_listCellWidgets.append(cell);
    m_listYMCDGroup.append(pYMCDGroup);
    m_listSizeGroup.append(pSizeGroup);
}

// Creates the pool, the text document and the scene, and sets up the pool's grid, place and skin.
// It reads the application path, the screen size and the current work, so these must be set first.
// Each pointer may come back null, and the rest of the dialog checks before it uses one.
void CKVWorkImageDlg5::InitPlugins()
{
    CKVTool5 tool;
    // The cast is not checked at run time, so the library named here must really create the class
    // it is cast to; the two lines for the text document and the scene rest on the same agreement.
    m_pImgPool = static_cast<CKvImgPool5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKVImgPool5")));
    if (m_pImgPool) {
        // By signature: the pool's meta-object lives in its own library.
        connect(m_pImgPool, SIGNAL(itemClicked(int, int)), this, SLOT(OnItemClick(int, int)));
        // Signatures given as text are compared only at run time. A changed parameter type still
        // compiles, and connect then fails with no more than a warning, so change these texts
        // together with the declarations.
        connect(m_pImgPool, SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)), this,
                SLOT(OnDrawItem(P_CUSTOM_ITEM_DRAW_INFO)));
        connect(m_pImgPool, SIGNAL(turnBegin()), this, SLOT(OnTurnBegin()));
        connect(m_pImgPool, SIGNAL(itemPress(QGraphicsSceneMouseEvent*, int)), this,
                SLOT(OnItemPress(QGraphicsSceneMouseEvent*, int)));
        connect(m_pImgPool, SIGNAL(mouseMove(QGraphicsSceneMouseEvent*, int)), this,
                SLOT(OnItemMouseMove(QGraphicsSceneMouseEvent*, int)));
        connect(m_pImgPool, SIGNAL(itemDoubleClick(QGraphicsSceneMouseEvent*, int)), this,
                SLOT(OnItemDoubleClick(QGraphicsSceneMouseEvent*, int)));
        connect(m_pImgPool, SIGNAL(itemContextMenu(QGraphicsSceneContextMenuEvent*, int)), this,
                SLOT(OnRightClickMenu(QGraphicsSceneContextMenuEvent*, int)));
        const bool bWide = m_iScreenWidth > 1679;
        MINILAB_WORK_INFO* pWork = CurrentWork();
        const bool bPanorama = pWork && IsPanoramaWorkCode(pWork->iPaperCode);
        tagTHUMB_AREA_TYPE_1 area;
        // Clears the fields that are not set below. The structure has to remain plain data for
        // this; a member with a constructor, such as a QString, would be destroyed by it.
        memset(&area, 0, sizeof(area));
        area.dwCheck = 3;
        area.dwSize = THUMB_AREA_TYPE_1_SIZE;
        area.byShowStyles = POOL_STYLE_CUSTOM;
        area.byPictureArea = 1;
        area.byShowIndex = 1;
        area.byMultiSelect = 1;
        area.byOwnerMouse = 1;
        area.pGLViewport = nullptr;
        // The constructor reads this grid back through GetThumbAreaType() to decide how many cells
        // to make, so a change here also changes the number of cell controls.
        area.wCellsAcross = bPanorama ? 1 : 3;
        area.wCellsDown = bPanorama ? 1 : 2;
        area.dwCellWidth = bPanorama ? (bWide ? 770 : 560) : (bWide ? 380 : 260);
        area.dwCellHeight = bPanorama ? (bWide ? 735 : 540) : (bWide ? 345 : 240);
        const int W = m_iScreenWidth;
        const int H = m_iScreenHeight;
        QPoint pos;
        QSize size;
        if (!bPanorama) {
            // On a wide screen the pool takes the full width; on a narrow one it keeps a fixed
            // size and is centred, so W = 1280 puts it at x = (1280 - 1040) / 2 = 120. The wide
            // height of H - 200 starting at y = 125 leaves 75 pixels free below.
            pos = bWide ? QPoint(0, 125) : QPoint((W - 1040) / 2, 125);
            size = bWide ? QSize(W, H - 200) : QSize(1040, 630);
        } else {
            pos = bWide ? QPoint(10, 125) : QPoint((W - 1020) / 2, 125);
            size = bWide ? QSize(W - 30, H - 200) : QSize(1000, 600);
        }
        const QString strSkin = m_strAppPath + (bWide ? QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5_1680")
                                                      : QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5"));
        m_pImgPool->Initial(&area, strSkin, this, pos, size);
        LoadPoorMark(strSkin);
        m_pImgPool->setBackgroundBrush(QBrush(Qt::white, Qt::SolidPattern));
    }
    m_pTextDoc = static_cast<CKVTextDoc5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvTextDoc5")));
    m_pMonScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvMonScene5")));
    // Composing a cell creates and releases a picture document and the
    // effects' objects; with nothing else holding their libraries each
    // release would unmap a library and the next cell map it again. A
    // library that is missing is simply not kept (the scene reports it when
    // it needs it).
    if (m_pMonScene) {
        // Each library that loads is kept in m_keptLibraries, which owns the QLibrary object until
        // the destructor unloads and deletes it; an object whose library did not load is deleted
        // at once.
        for (const char* pszName : {"CKvBmpDoc5", "CKVBIP5", "CKVTBMap5", "CKVMultiEffect5", "CKVRedEye5"}) {
            auto* pLib = new QLibrary(
                tessel::ResolvePluginPath(m_strAppPath + QLatin1Char('/') + QLatin1String(pszName)));
            if (tessel::LoadPluginLibrary(pLib))
                m_keptLibraries.append(pLib);
            else
                delete pLib;
        }
    }
}

// A cell shows the picture as it prints: the thumbnails of the work shown
// are made from the photos' own pixels on the list's reading thread. A
// camera's embedded thumbnail, which an edited photo often keeps from
// before its edit, is only shown until then.
void CKVWorkImageDlg5::ReadCellPictures(CKvListItem5* pList)
{
    // Set before the reading starts, so that the first thumbnails read are already made from the
    // full picture.
    pList->SetFullImageThumb(true);
    pList->StartReadThumb();
}

// Collects what the reader needs on the dialog's thread, then starts a thread that decodes and
// turns the picture. The result goes into m_firstPicture under the lock, and a queued call brings
// it back to TakeReadFirstItemPicture() on the dialog's thread.
void CKVWorkImageDlg5::LoadFirstItemPicture()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    CKvListItem5* pList = pWork ? pWork->pItemList : nullptr;
    if (!pList || pList->GetItemCnt() < 1)
        return;
    QVariant path;
    QVariant rotate;
    pList->GetItemAttribute(0, ITEM_ATTRI_PATH, &path);
    pList->GetItemAttribute(0, ITEM_ATTRI_ROTATE, &rotate);
    // Comes before the return below, so item 0 is marked even when its picture need not be read.
    pList->SetItemAttribute(0, ITEM_ATTRI_MARK, true);
    // The list takes a picture only in place of an embedded thumbnail, so
    // the file is read only then. Even at a reduced size the whole file is
    // decoded (a quarter second for a dense 24-megapixel photo): that runs
    // on a thread of its own, and the picture replaces the thumbnail when it
    // is ready, so the first page paints at once.
    if (!pList->IsItemThumbReplaceable(0) || m_firstPictureReader.joinable())
        return;
    // Copies for the thread, which never uses the list itself but only passes its pointer along. A
    // std::thread stays joinable after its function has ended, so the test above also holds back a
    // second start once the first has finished; assigning over a joinable thread would end the
    // program.
    const QString strPath = path.toString();
    const int iRotate = rotate.toInt();
    const bool bMirror = ItemReadsMirrored(pList, 0);
    const int iMaxSide = 2 * m_iThumbWidth;
    m_firstPictureReader = std::thread([this, pList, strPath, iRotate, bMirror, iMaxSide] {
        QImage image = LoadScaledImage(strPath, iMaxSide);
        kvpictures::FramePicture(image, bMirror, iRotate);
        if (image.isNull())
            return;
        {
            std::lock_guard<std::mutex> lock(m_firstPictureLock);
            m_firstPicture = FirstItemPicture{pList, strPath, iRotate, image};
        }
        // Queued to the dialog: dropped when the dialog is gone first (its
        // destructor joins this thread before anything else).
        QMetaObject::invokeMethod(this, "TakeReadFirstItemPicture", Qt::QueuedConnection);
    });
}

// Called by name through the meta-object, so it must remain a slot or invokable and keep its name.
// The swap leaves an empty record behind and keeps the lock short; a call that finds no picture
// does nothing.
void CKVWorkImageDlg5::TakeReadFirstItemPicture()
{
    FirstItemPicture read;
    {
        std::lock_guard<std::mutex> lock(m_firstPictureLock);
        std::swap(read, m_firstPicture);
    }
    if (!read.image.isNull())
        TakeFirstItemPicture(read.pList, read.strPath, read.iRotate, read.image);
}

void CKVWorkImageDlg5::TakeFirstItemPicture(CKvListItem5* pList, const QString& strPath, int iRotate,
                                            const QImage& image)
{
    // Only while item 0 of the same work is still that picture, turned alike.
    MINILAB_WORK_INFO* pWork = nullptr;
    // The work may have been closed while the file was being decoded, so pList is at first only
    // compared with the lists of the works still present. It is used as a list only after a match.
    for (MINILAB_WORK_INFO* p : m_pWorkList ? *m_pWorkList : QList<MINILAB_WORK_INFO*>())
        if (p && p->pItemList == pList)
            pWork = p;
    if (!pWork || pList->GetItemCnt() < 1)
        return;
    QVariant path;
    QVariant rotate;
    pList->GetItemAttribute(0, ITEM_ATTRI_PATH, &path);
    pList->GetItemAttribute(0, ITEM_ATTRI_ROTATE, &rotate);
    // Asked again because the list's own reader may have replaced the embedded thumbnail in the
    // meantime; the picture read here is then dropped, as it is when the item's path or turn has
    // changed.
    if (path.toString() != strPath || rotate.toInt() != iRotate || !pList->IsItemThumbReplaceable(0))
        return;
    // The pixmap is made here because QPixmap belongs to the GUI thread; the reader therefore
    // hands over a QImage. The thumbnail is stored even if another work is shown now, and only the
    // redraw depends on the current work.
    pList->SetItemThumb(0, QPixmap::fromImage(image));
    if (m_pImgPool && pWork == CurrentWork())
        m_pImgPool->Redraw(0, 0);
}

// Deletes the cell controls first and their groups afterwards; a button takes itself out of its
// group when it is destroyed. The lists end up empty and the shared group null, so a second call
// finds nothing to delete.
void CKVWorkImageDlg5::ReleaseCells()
{
    // The cell widgets may be children of the pool view now: delete them
    // before the pool goes. The Edit buttons (with their labels) are
    // children of the dialog and go with it unless deleted here.
    for (MINILAB_CELL_WIDGETS& cell : m_listCellWidgets) {
        for (QLabel* p : cell.pCountLabel)
            delete p;
        for (QLabel* p : cell.pYMCDLabel)
            delete p;
        for (QRadioButton* p : cell.pSizeRadio)
            delete p;
        for (QRadioButton* p : cell.pYMCDRadio)
            delete p;
        for (int k = 0; k < 5; ++k) {
            delete cell.pAddBtn[k];
            delete cell.pDecBtn[k];
        }
        delete cell.pEditBtn;
    }
    m_listCellWidgets.clear();
    qDeleteAll(m_listYMCDGroup);
    m_listYMCDGroup.clear();
    qDeleteAll(m_listSizeGroup);
    m_listSizeGroup.clear();
    delete m_pAddDecGroup;
    m_pAddDecGroup = nullptr;
}

CKVWorkImageDlg5::~CKVWorkImageDlg5()
{
    // The thread writes to members of this dialog and calls back to it, so nothing may be taken
    // down before it has ended. Closing can therefore wait for a decode that is still running.
    if (m_firstPictureReader.joinable())
        m_firstPictureReader.join();
    // Deleting a widget that has the focus makes the application emit focusChanged; without this
    // the slot would run in a dialog whose members are already partly gone.
    disconnect(qApp, nullptr, this, nullptr);
    FlushPendingWrites();
    ReleaseCells();
    ReleasePlugin(m_pImgPool);
    ReleasePlugin(m_pTextDoc);
    ReleasePlugin(m_pMonScene);
    // Destroying a QLibrary object does not unload its library, hence the separate call. It comes
    // after the scene is released, since the scene's objects may need these libraries until then.
    for (QLibrary* pLib : qAsConst(m_keptLibraries)) {
        tessel::UnloadPluginLibrary(pLib);
        delete pLib;
    }
    m_keptLibraries.clear();
    delete m_pTopBGLabel;
    m_pTopBGLabel = nullptr;
    delete m_pPrintLabel;
    m_pPrintLabel = nullptr;
    delete m_pToolBarBGLabel;
    m_pToolBarBGLabel = nullptr;
}

// Looks the work up anew on each call through the caller's index pointer, so it follows a change
// of the current work at once. It returns null without a dialog info, list or index pointer and
// for an index outside the list; a null list entry is returned as it is, so callers have to test
// the result.
MINILAB_WORK_INFO* CKVWorkImageDlg5::CurrentWork() const
{
    if (!m_pDlgInfo || !m_pWorkList || !m_pDlgInfo->piCurrentWork)
        return nullptr;
    const int i = *m_pDlgInfo->piCurrentWork;
    if (i < 0 || i >= m_pWorkList->size())
        return nullptr;
    return m_pWorkList->at(i);
}

QString CKVWorkImageDlg5::Translate(const QString& strText)
{
    // The flag is set before the attempt, so the document is read at most once, even when loading
    // fails; an empty document then takes its place and the lookups go on with that.
    // m_iTranslationReads counts the attempts.
    if (!m_boTranslationLoaded) {
        m_boTranslationLoaded = true;
        ++m_iTranslationReads;
        if (!LoadTranslationDocument(static_cast<unsigned char>(m_pDlgInfo ? m_pDlgInfo->wLanguage : 1),
                                     m_strAppPath, &m_translation))
            m_translation = QDomDocument();
    }
    return LookupTranslation(&m_translation, QString::fromLatin1(kSection), strText);
}

// Events.

bool CKVWorkImageDlg5::event(QEvent* e)
{
    return CKvTimeoutDialog5::event(e);
}

bool CKVWorkImageDlg5::eventFilter(QObject* watched, QEvent* e)
{
    return CKvTimeoutDialog5::eventFilter(watched, e);
}

// The current item, works and pages, steps, actions and keys are in the
// _Current, _Works, _Steps, _Actions and _Keys files; the crop moves in
// _Crop, the item menu, Apply setting, the paper finish and Auto Color in
// _Menu, the page print in _PagePrint, Search and Add Picture/Add Size in
// _Add.
