// The edit dialog's life: construction, first paint, leaving, the control
// group, the red-eye circle buttons, the record operations and the restore
// data.

#include "CImageProcessDialog5.h"

#include "CKVTextDoc5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "ImageRecordParts.h"
#include "KVTool5.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "SavePicLog.h"
#include "TranslateLookups.h"
#include "WorkPrintCounts.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDomDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace {

const char kClassName[] = "CImageProcessDialog5";

// Also clears the caller's pointer, so that later null tests see the object as gone.
template <class T>
void ReleasePlugin(T*& p)
{
    CKVTool5 tool;
    tool.ReleaseRZ7Class(&p);
    p = nullptr;
}

} // namespace

// The order of the steps matters: the work and its item list come before the opening copy, and the
// controls before the translation, skin and layout that act on them. The event filters come after
// all of these because they reach only widgets that already exist.
CImageProcessDialog5::CImageProcessDialog5(MINILAB_IMAGEDLG_INFO* pInfo, int iWidth, int iHeight, QWidget* parent,
                                           Qt::WindowFlags f)
    : CKvTimeoutDialog5(parent, f), m_iHeight(iHeight), m_iWidth(iWidth), m_pDlgInfo(pInfo)
{
    // 1
    InitImageProcessParam(&m_stImageParam);
    m_iImageWidth = -1;
    m_iImageHeight = -1;
    m_iCurPrintSize = -1;
    m_iOpeningIndex = -1;
    m_tmInit.setSingleShot(true);
    m_tmWrites.setSingleShot(true);
    connect(&m_tmWrites, &QTimer::timeout, this, &CImageProcessDialog5::FlushPendingWrites);
    resize(iWidth, iHeight);
    // 2
    m_boCreated = false;
    m_boFirstPaint = true;
    if (m_pDlgInfo) {
        m_dResolutionFactor = m_pDlgInfo->dResolutionFactor;
        m_iItemIndex = m_pDlgInfo->iItemIndex;
        m_strAppPath = m_pDlgInfo->strAppFolder;
        m_bLanguage = m_pDlgInfo->bLanguage;
    }
    // 3: a start index outside the work's pictures starts on the first.
    if (MINILAB_WORK_INFO* pWork = CurrentWork()) {
        m_pListItem = pWork->pItemList;
        m_iItemCount = m_pListItem ? m_pListItem->GetItemCnt() : 0;
    }
    // An empty list also ends with index 0, which is then not below the count of 0.
    // TakeOpeningCopy and CurrentRecord test the index against the count for this reason.
    if (m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        m_iItemIndex = 0;
    // 4 (and 17: the local record goes with it)
    TakeOpeningCopy();
    // 6, 7
    CreateControls();
    setContorlEnable(false);
    // 8
    CKVTool5 tool;
    m_pMonView = static_cast<CKvMonView5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvMonView5")));
    if (m_pMonView) {
        m_pMonView->setParent(this);
        m_pMonView->setBackgroundBrush(QBrush(Qt::black, Qt::SolidPattern));
        m_pMonView->setFrameStyle(0);
        // Narrow screens get a 480-pixel view placed within a centred 1024-pixel area, wider ones
        // a 660-pixel view within 1340. A width of 1280 puts the left edge at 128 + 30 = 158, a
        // width of 1920 at 290.
        if (m_iWidth < 1680)
            m_pMonView->setGeometry((m_iWidth - 1024) / 2 + 30, 65, 480, 480);
        else
            m_pMonView->setGeometry((m_iWidth - 1340) / 2, 65, 660, 660);
        m_pMonView->SetAlwaysShowCrop(true);
        m_pMonView->ShowWorkLayerRect(false);
        m_pMonView->SetCropMask(true, QColor(200, 200, 200, 200));
        KV_CROP_PARAM* pCrop = new KV_CROP_PARAM{200.0, 200.0, 200.0, 200.0, 0.0f, QColor()};
        m_pMonView->SetEditMode(KV_EDIT_CROP, 0, 0, 0.0f, pCrop);
        delete pCrop;
        m_pMonView->show();
    }
    // 9, 10
    setFocusPolicy(Qt::NoFocus);
    // 11
    m_pTopBGLabel = new QLabel(QString(), this);
    m_pTopBGLabel->setObjectName(QStringLiteral("TopBGLabel"));
    m_pTitleLabel = new QLabel(QStringLiteral("Kelv Tessel"), this);
    m_pTitleLabel->setObjectName(QStringLiteral("TitleLabel"));
    m_pTitleLabel->setAlignment(Qt::AlignCenter);
    // 12, then the texts of the pass and black-and-white marks.
    TranslateDialog(this, m_bLanguage, m_strAppPath, QString::fromLatin1(kClassName));
    {
        QDomDocument doc;
        LoadTranslationDocument(m_bLanguage, m_strAppPath, &doc);
        m_strPassText = LookupTranslation(&doc, QString::fromLatin1(kClassName), QStringLiteral("Pass"));
        m_strBlackWhiteText = LookupTranslation(&doc, QString::fromLatin1(kClassName), QStringLiteral("Black/White"));
    }
    // 13
    sharpnessEdit->selectAll();
    sharpnessEdit->setFocus(Qt::OtherFocusReason);
    // 14
    m_boCreated = true;
    // 15
    LoadSkin();
    SetLayoutGeometry();
    UpdatePrintTotals();
    // The filter covers two levels, the dialog's children and their children. A widget created
    // later, or nested deeper, needs its own installEventFilter call to be watched.
    const QObjectList children = this->children();
    for (QObject* pChild : children) {
        pChild->installEventFilter(this);
        const QObjectList grandChildren = pChild->children();
        for (QObject* pGrand : grandChildren)
            pGrand->installEventFilter(this);
    }
    // 16
    connect(qApp, &QApplication::focusChanged, this, &CImageProcessDialog5::slotFocusChange);
    if (m_pMonView) {
        // The view is a plug-in: its signals are reached by name.
        connect(m_pMonView, SIGNAL(CropPosChanged()), this, SLOT(slotMoveCropPos()));
        // Signals connected by name are matched at run time, so a changed signature still compiles
        // and the connection then fails with only a warning.
        connect(m_pMonView, SIGNAL(LayerMovedByView()), this, SLOT(slotMoveLayerPos()));
        connect(m_pMonView, SIGNAL(MouseDoubleClick(QMouseEvent&)), this,
                SLOT(slotDoubleClickChangeView(QMouseEvent&)));
        connect(m_pMonView, SIGNAL(MouseRightClick(QMouseEvent&)), this, SLOT(slotPopupPassMenu(QMouseEvent&)));
    }
    connect(&m_tmInit, &QTimer::timeout, this, &CImageProcessDialog5::slotInitItem);
}

// Pending writes go out first, while the restore scene and the item list can still be used. The
// scenes are released before the view, and the record copy is cleared last.
CImageProcessDialog5::~CImageProcessDialog5()
{
    FlushPendingWrites();
    // 1
    SelectOnlyCurrent();
    // 2
    if (m_pDlgInfo && m_pDlgInfo->piEditCounter)
        *m_pDlgInfo->piEditCounter = CheckedSize();
    // 3
    ReleasePlugin(m_pTextDoc);
    // The view lets go of its scene before the scenes are released, so it is not left showing a
    // released one.
    if (m_pMonView)
        m_pMonView->SetMonScene(nullptr, 1, 1, 0);
    ReleasePlugin(m_pMonScene);
    ReleasePlugin(m_pRestoreScene);
    ReleasePlugin(m_pWorkScene);
    if (m_pMonView) {
        // Taken out of the dialog's children, so the plug-in release alone disposes of the view
        // and Qt's parent clean-up does not touch it.
        m_pMonView->setParent(nullptr);
        ReleasePlugin(m_pMonView);
    }
    // 4
    m_tmInit.stop();
    ClearImageRecord(&m_stImageParam);
}

// Leaves the current picture as the sole selected one. LeaveToPrevious does not call this: it adds
// the current picture to whatever is already selected.
void CImageProcessDialog5::SelectOnlyCurrent()
{
    if (!m_pListItem)
        return;
    const int n = m_pListItem->GetItemCnt();
    for (int i = 0; i < n; ++i)
        m_pListItem->SetItemAttribute(i, ITEM_ATTRI_SELECT, false);
    m_pListItem->SetItemAttribute(m_iItemIndex, ITEM_ATTRI_SELECT, true);
}

// Looks the work up again on each call, because the index is read through a pointer into the
// caller's data and can change while the dialog is open. A missing list or an index outside it
// gives null, which callers must expect.
MINILAB_WORK_INFO* CImageProcessDialog5::CurrentWork() const
{
    if (!m_pDlgInfo || !m_pDlgInfo->pEditWorkList || !m_pDlgInfo->piCurrentWork)
        return nullptr;
    const int i = *m_pDlgInfo->piCurrentWork;
    if (i < 0 || i >= m_pDlgInfo->pEditWorkList->size())
        return nullptr;
    return m_pDlgInfo->pEditWorkList->at(i);
}

// Gives -1 both without a button group and with no button checked. On leaving, this id is what the
// caller finds behind piEditCounter.
int CImageProcessDialog5::CheckedSize() const
{
    return m_pSizeButtonGroup ? m_pSizeButtonGroup->checkedId() : -1;
}

// Returns the record stored with the current picture. Without one, the result is null unless
// bCreate is set; then a fresh record is attached that takes over only the print counts and
// otherwise keeps its initial values. The item holds the record, so callers must not delete it.
MINILAB_IMAGE_INFO* CImageProcessDialog5::CurrentRecord(bool bCreate)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork || !m_pListItem || m_iItemIndex < 0 || m_iItemIndex >= m_iItemCount)
        return nullptr;
    void* pData = nullptr;
    if (m_pListItem->GetItemData(m_iItemIndex, &pData) && pData)
        return static_cast<MINILAB_IMAGE_INFO*>(pData);
    if (!bCreate)
        return nullptr;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* pLocal = &local;
    GetItemImageInfo(&pLocal, pWork, m_iItemIndex);
    auto* pNew = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(pNew);
    CopyPrintCounts(pNew, &local);
    // From here on the item's data points to the new record, and the next call finds it instead of
    // making another.
    m_pListItem->SetItemData(m_iItemIndex, pNew);
    ClearImageRecord(&local);
    return pNew;
}

// Keeps a copy of the picture's record together with the work and index it came from.
// slotCancelView compares both before it restores anything, so the copy and its origin must be set
// together.
void CImageProcessDialog5::TakeOpeningCopy()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    MINILAB_IMAGE_INFO* p = &local;
    ClearImageRecord(&m_stImageParam);
    InitImageProcessParam(&m_stImageParam);
    // Without a valid picture the origin stays null and -1, and a later cancel restores nothing.
    m_pOpeningWork = nullptr;
    m_iOpeningIndex = -1;
    if (pWork && m_iItemIndex < m_iItemCount) {
        GetItemImageInfo(&p, pWork, m_iItemIndex);
        CopyImageProcessParam(p, &m_stImageParam);
        m_pOpeningWork = pWork;
        m_iOpeningIndex = m_iItemIndex;
    }
    ClearImageRecord(&local);
}

// Only the first paint starts the timer, so slotInitItem runs once from it, 300 ms later, when the
// window has already begun to show.
void CImageProcessDialog5::paintEvent(QPaintEvent* e)
{
    if (m_boFirstPaint) {
        m_boFirstPaint = false;
        m_tmInit.start(300);
    }
    CKvTimeoutDialog5::paintEvent(e);
}

// ---- Leaving and the control group ----

void CImageProcessDialog5::slotMainMenu()
{
    // All storing happens before the signal, since a directly connected receiver runs inside the
    // emit and may close the dialog.
    FlushPendingWrites();
    SelectOnlyCurrent();
    if (m_pDlgInfo && m_pDlgInfo->piEditCounter)
        *m_pDlgInfo->piEditCounter = CheckedSize();
    emit CloseWorkImageDialog();
}

// The shared way out for the view change, the double click and the cancel. It differs from
// slotMainMenu in the signal it sends and in keeping the other pictures' selection.
void CImageProcessDialog5::LeaveToPrevious()
{
    FlushPendingWrites();
    if (m_pListItem)
        m_pListItem->SetItemAttribute(m_iItemIndex, ITEM_ATTRI_SELECT, true);
    if (m_pDlgInfo && m_pDlgInfo->piEditCounter)
        *m_pDlgInfo->piEditCounter = CheckedSize();
    emit ToPrevious();
}

void CImageProcessDialog5::slotChangeView() { LeaveToPrevious(); }

void CImageProcessDialog5::slotDoubleClickChangeView(QMouseEvent& event)
{
    Q_UNUSED(event);
    LeaveToPrevious();
}

void CImageProcessDialog5::slotFocusChange(QWidget* oldWidget, QWidget* newWidget)
{
    Q_UNUSED(oldWidget);
    Q_UNUSED(newWidget);
}

void CImageProcessDialog5::slotCancelView()
{
    // Only the picture whose record was copied gets it back: after a move to
    // another picture or work nothing is restored.
    MINILAB_WORK_INFO* pWork = CurrentWork();
    // Both parts are needed: the same index in another work is a different picture.
    if (pWork && pWork == m_pOpeningWork && m_iItemIndex == m_iOpeningIndex) {
        MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false);
        if (pRecord)
            CopyImageProcessParam(&m_stImageParam, pRecord);
        // Both bits are asked for, settings and copies, because the restored record may differ
        // from the stored data in either. The delay does not apply here: LeaveToPrevious flushes
        // the request at once.
        SaveRestoreData(0x11);
        // The saved-picture log too, which a restart reads: it may hold the
        // values cancelled now.
        ScheduleLog();
    }
    LeaveToPrevious();
}

// Switches the tone and colour controls as one group. The red-eye buttons are not in the list and
// keep their state; null entries are skipped.
void CImageProcessDialog5::setContorlEnable(bool bEnable)
{
    QWidget* const controls[] = {
        sharpnessEdit,   sharpnessSlider,   sharpnessIncreaseButton,   sharpnessDecreaseButton,
        brightnessEdit,  brightnessSlider,  brightnessIncreaseButton,  brightnessDecreaseButton,
        saturationEdit,  saturationSlider,  saturationIncreaseButton,  saturationDecreaseButton,
        contrastEdit,    contrastSlider,    contrastIncreaseButton,    contrastDecreaseButton,
        gammaEdit,       gammaSlider,       gammaIncreaseButton,       gammaDecreaseButton,
        yRadio,          mRadio,            cRadio,                    dRadio,
        addYmcd_Y,       subtractYmcd_Y,    addYmcd_M,                 subtractYmcd_M,
        addYmcd_C,       subtractYmcd_C,    addYmcd_K,                 subtractYmcd_K};
    for (QWidget* p : controls)
        if (p)
            p->setEnabled(bEnable);
}

// The test is on the radius before the next step: 2 still allows a shrink to 1, and at 1 the
// button goes off. With red-eye mode off both buttons are disabled whatever the radius.
void CImageProcessDialog5::UpdateRedEyeRadiusButtons(double r)
{
    // The circle can always grow; it shrinks only while its radius is above 1.
    zoomInButton->setEnabled(m_boRedEyeState);
    zoomOutButton->setEnabled(m_boRedEyeState && r > 1.0);
}

void CImageProcessDialog5::slotChangeRedEyeArea()
{
    if (!m_pMonView)
        return;
    double x = 0, y = 0, r = 0;
    // A negative answer means there is no circle to change, so nothing is sent back to the view.
    if (m_pMonView->GetRedEyeCircle(&x, &y, &r) < 0)
        return;
    // One slot serves six buttons and tells them apart by sender. Called directly, without a
    // signal, it matches none and writes the circle back unchanged.
    const QObject* pSender = sender();
    if (pSender == upButton)
        y -= 1;
    else if (pSender == downButton)
        y += 1;
    else if (pSender == leftButton)
        x -= 1;
    else if (pSender == rightButton)
        x += 1;
    else if (pSender == zoomInButton)
        r += 1;
    else if (pSender == zoomOutButton && r > 1.0)
        r -= 1;
    m_pMonView->SetRedEyeCircle(x, y, r);
    UpdateRedEyeRadiusButtons(r);
}

// Turning the mode on gives the view a starting circle of radius 20. Turning it off changes only
// the buttons here; the view's edit mode is left as it is.
void CImageProcessDialog5::slotSetRedEyeState(bool redEye)
{
    m_boRedEyeState = redEye;
    if (m_pMonView && redEye) {
        KV_REDEYE_CIRCLE circle{240.0, 240.0, 20.0, QColor(Qt::red)};
        m_pMonView->SetEditMode(KV_EDIT_RED_EYE, 1, 0, 0.0f, &circle);
    }
    for (QPushButton* p : {upButton, downButton, leftButton, rightButton})
        p->setEnabled(redEye);
    // The radius is read back from the view rather than assumed. Without a view or a circle it
    // counts as 0, which keeps the shrink button off.
    double x = 0, y = 0, r = 0;
    if (!m_pMonView || m_pMonView->GetRedEyeCircle(&x, &y, &r) < 0)
        r = 0;
    UpdateRedEyeRadiusButtons(r);
    // With the mode off the record is not looked up, so undo and origin are disabled even for a
    // picture that has red-eye circles.
    const MINILAB_IMAGE_INFO* pRecord = redEye ? CurrentRecord(false) : nullptr;
    const bool boHasCircles = pRecord && pRecord->bRedEyeCount != 0;
    undoButton->setEnabled(boHasCircles);
    originButton->setEnabled(boHasCircles);
    // A picture without a record can still take its first circle. At a count of 254 one more is
    // allowed, at 255 none.
    applyRedEyeButton->setEnabled(redEye && (!pRecord || pRecord->bRedEyeCount < 255));
}

void CImageProcessDialog5::slotSetYmcdIncrementState()
{
    // The rows follow the button ids of the channel group, 0 to 3, and each holds the subtract
    // button first. Changing either order would switch the wrong button at a limit.
    QPushButton* const pairs[4][2] = {{subtractYmcd_Y, addYmcd_Y},
                                      {subtractYmcd_M, addYmcd_M},
                                      {subtractYmcd_C, addYmcd_C},
                                      {subtractYmcd_K, addYmcd_K}};
    const MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false);
    // A passed or light-enhanced picture locks all four channels, whichever is checked.
    if (pRecord && (pRecord->bPass || pRecord->pIPParam[IP_LIGHT_ENHANCE])) {
        for (auto& pair : pairs) {
            pair[0]->setEnabled(false);
            pair[1]->setEnabled(false);
        }
        return;
    }
    const int iChannel = m_pYmcdButtonGroup->checkedId();
    if (iChannel < 0 || iChannel > 3) {
        subtractYmcd_Y->setEnabled(true);
        addYmcd_Y->setEnabled(true);
        return;
    }
    // The channel's value is the text of its radio button. At "-100" only adding stays possible,
    // at "100" only subtracting; text that is not a number reads as 0 and enables both. The other
    // channels' buttons are not touched.
    const int v = m_pYmcdButtonGroup->button(iChannel)->text().toInt();
    pairs[iChannel][0]->setEnabled(v != -100);
    pairs[iChannel][1]->setEnabled(v != 100);
}

// ---- Record operations ----

bool CImageProcessDialog5::IsSizePosEmpty(MINILAB_IMAGE_INFO* p, int iSizeIndex)
{
    return IsPlacementEmpty(p, iSizeIndex);
}

void CImageProcessDialog5::StoreSizePos(MINILAB_IMAGE_INFO* p, int iSizeIndex)
{
    StorePlacementFromScene(p, iSizeIndex, m_pWorkScene);
}

void CImageProcessDialog5::CopyCopies(MINILAB_IMAGE_INFO* pDst, MINILAB_IMAGE_INFO* pSrc)
{
    CopyPrintCounts(pDst, pSrc);
}

// Size ids count from 1 and the regions from 0, so id 1 gives stImageRegion[0]. An unchecked group
// (-1) gives null. The result points into p and lives no longer than p does.
MINILAB_IMAGE_REGION* CImageProcessDialog5::GetCheckedSizePos(MINILAB_IMAGE_INFO* p)
{
    const int id = CheckedSize();
    if (!p || id < 1 || id > MINILAB_SIZE_SLOTS)
        return nullptr;
    return &p->stImageRegion[id - 1];
}

void CImageProcessDialog5::CopyEffectSettings(MINILAB_IMAGE_INFO* pDst, MINILAB_IMAGE_INFO* pSrc)
{
    CopyImageAdjustments(pDst, pSrc, false);
}

void CImageProcessDialog5::CopyImageProcessParam(MINILAB_IMAGE_INFO* pSrc, MINILAB_IMAGE_INFO* pDst)
{
    // The test for the same record is essential: the target is cleared before the copy, so copying
    // a record onto itself would wipe it.
    if (!pSrc || !pDst || pSrc == pDst)
        return;
    ClearImageRecord(pDst);
    InitImageProcessParam(pDst);
    CopyImageRecord(pSrc, pDst);
}

// ---- Restore data and the log, coalesced ----

void CImageProcessDialog5::ScheduleWrites()
{
    // A running timer is not restarted, so steady changes cannot put the write off for ever.
    // Requests at 0, 100 and 200 ms end in one write at about 250 ms.
    if (!m_tmWrites.isActive())
        m_tmWrites.start(250);
}

// Notes what has to be stored and leaves the writing to FlushPendingWrites. Bit 0x01 asks for the
// settings and 0x10 for the copies; other bits are dropped, so 0x13 acts as 0x11 and 0x02 does
// nothing.
void CImageProcessDialog5::SaveRestoreData(unsigned int flags)
{
    flags &= 0x11;
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!flags || !pWork)
        return;
    // There is room for one pending picture only. A request for another one first writes out the
    // old, which would otherwise lose its changes.
    if ((m_uPendingRestore || m_boPendingLog) && (m_pPendingWork != pWork || m_iPendingIndex != m_iItemIndex))
        FlushPendingWrites();
    m_pPendingWork = pWork;
    m_iPendingIndex = m_iItemIndex;
    m_uPendingRestore |= flags;
    ScheduleWrites();
}

// Works on the noted picture, not the current one, since the operator may have moved on. It can be
// called at any time; with nothing pending it just stops the timer.
void CImageProcessDialog5::FlushPendingWrites()
{
    m_tmWrites.stop();
    const unsigned int flags = m_uPendingRestore;
    const bool boLog = m_boPendingLog;
    // The request is taken over and cleared before any writing, so one that arrives meanwhile is
    // kept as a new batch.
    m_uPendingRestore = 0;
    m_boPendingLog = false;
    MINILAB_WORK_INFO* pWork = m_pPendingWork;
    const int iIndex = m_iPendingIndex;
    m_pPendingWork = nullptr;
    m_iPendingIndex = -1;
    // The work must still be one of the open works.
    if (!pWork || !m_pDlgInfo || !m_pDlgInfo->pEditWorkList || !m_pDlgInfo->pEditWorkList->contains(pWork))
        return;
    // Counts batches: settings, copies and log stored together add one.
    if (flags || boLog)
        ++m_iStoredWrites;
    if (flags & 0x01) {
        // The scene is created at the first settings write and reused until the destructor
        // releases it. If the plug-in cannot be created, the settings are skipped while copies and
        // log are still written.
        if (!m_pRestoreScene) {
            CKVTool5 tool;
            m_pRestoreScene =
                static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppPath + QStringLiteral("/CKvMonScene5")));
        }
        if (m_pRestoreScene)
            WriteOrderItemSettings(m_pRestoreScene, pWork, iIndex);
    }
    if (flags & 0x10)
        WriteOrderItemCopies(pWork, iIndex);
    if (boLog) {
        QString strLog;
        WriteSavePicLog(pWork, iIndex, m_pDlgInfo->pSavePicAgent, strLog);
    }
}

// ---- Slots whose bodies come with later issues ----


// Issue 47 (copies and sizes, marks, printing and closing, keyboard,
// saving) fills these.

// No effect choice is offered: these stay empty and unconnected.
void CImageProcessDialog5::slotChangeImageEffectCatalog() {}
void CImageProcessDialog5::slotApplyImageEffect(int iEffect) { Q_UNUSED(iEffect); }
