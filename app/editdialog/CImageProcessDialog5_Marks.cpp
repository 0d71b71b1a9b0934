// The pass menu of the view's right click and the two marks: "Pass" leaves
// the picture out of printing and locks its editing, "Black/White" prints it
// in black and white through the effect-2 block.

#include "CImageProcessDialog5.h"

#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "PromptLayer.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cstring>

namespace {

// The black-and-white block: version, type, level, then reserved words.
struct BlackWhiteBlock
{
    // Laid over the start of the raw block in pIPParam[IP_BLACK_EFFECT], so the order and widths
    // of these three fields (4, 2 and 2 bytes) must stay as they are.
    uint32_t Version;
    // 0 means off. The menu treats any other value as on, and slotBlackWhiteAction writes 1 or 0.
    uint16_t bType;
    uint16_t bLevel;
};

// The crop frame's colour for a checked size, where id counts from 1 as CheckedSize() does. Sizes
// 4 to 7 share one colour, and any other id gives an invalid QColor.
QColor MarkFrameColour(int id)
{
    switch (id) {
    case 1: return QColor(45, 177, 249, 255);
    case 2: return QColor(0, 255, 0, 255);
    case 3: return QColor(10, 248, 236, 255);
    case 4: case 5: case 6: case 7: return QColor(248, 10, 194, 255);
    default: return QColor();
    }
}

} // namespace

// Builds the menu afresh for each right click inside the view, with the check marks read from the
// current record. The two slots do the changes, so nothing is altered when the menu is dismissed.
void CImageProcessDialog5::slotPopupPassMenu(QMouseEvent& event)
{
    // 1
    if (!m_pMonView || event.button() != Qt::RightButton
        || !QRect(0, 0, m_pMonView->width(), m_pMonView->height()).contains(event.position().toPoint()))
        return;
    // 3
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    // 2
    QMenu menu(this);
    QAction* pPass = menu.addAction(m_strPassText);
    QAction* pBlackWhite = menu.addAction(m_strBlackWhiteText);
    pPass->setCheckable(true);
    pBlackWhite->setCheckable(true);
    // 4
    pPass->setChecked(pRecord->bPass);
    // A picture without the block and one whose block has type 0 both show as unchecked.
    const auto* pBw = static_cast<const BlackWhiteBlock*>(pRecord->pIPParam[IP_BLACK_EFFECT]);
    pBlackWhite->setChecked(pBw && pBw->bType != 0);
    // 5
    menu.setDefaultAction(pPass);
    menu.setDefaultAction(pBlackWhite);
    // 6
    connect(pPass, &QAction::triggered, this, &CImageProcessDialog5::slotPassAction);
    // triggered comes from the operator's choice and not from setChecked, so the marks preset
    // above start neither slot. It passes the new check state, and its sender is the QAction both
    // slots look for.
    connect(pBlackWhite, &QAction::triggered, this, &CImageProcessDialog5::slotBlackWhiteAction);
    // 7
    tessel::RunPopupMenu(&menu, event.globalPosition().toPoint());
}

// Brings the whole dialog in line with the pass mark and the kiosk lock. Only a menu choice
// changes the record; any other call just refreshes the controls.
void CImageProcessDialog5::slotPassAction(bool bPass)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    // 1: the operator's choice from the menu (the loading calls this with
    // the stored mark).
    if (qobject_cast<QAction*>(sender())) {
        if (MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true))
            pRecord->bPass = bPass;
    }
    // 2
    const bool boLocked = KioskSceneMissing();
    QWidget* const copies[] = {m_pSizeCopiesLabel[0], m_pSizeCopiesLabel[1], m_pSizeCopiesLabel[2],
                               m_pSizeCopiesLabel[3], m_pSizeCopiesLabel[4], m_pSizeCopiesLabel[5],
                               m_pSizeCopiesLabel[6]};
    // Set on both paths without a pass mark, so that the edit mode, size and copy controls are
    // restored in one place below.
    bool boRestoreMode = false;
    if (bPass || boLocked) {
        defaultSettingButton->setEnabled(false);
        slotSetRedEyeState(false);
        applySettingButton->setEnabled(false);
        holdSettingButton->setEnabled(false);
        FunctionTab->setEnabled(false);
        if (bPass) {
            if (m_pMonView)
                m_pMonView->SetEditMode(KV_EDIT_NONE, 0, 0, 0.0f, nullptr);
            for (QWidget* p : copies)
                p->setEnabled(false);
            addCopyButton->setEnabled(false);
            subtractCopyButton->setEnabled(false);
            // Made at the first pass and then only shown or hidden. It lies over the view, so the
            // dialog gets its mouse events through the event filter.
            if (!passLabel) {
                passLabel = new QLabel(QString(), this);
                passLabel->setObjectName(QStringLiteral("passLabel"));
                passLabel->setAlignment(Qt::AlignCenter);
                passLabel->installEventFilter(this);
                if (m_pMonView)
                    passLabel->setGeometry(m_pMonView->geometry());
            }
            const QString strFolder = m_pDlgInfo ? m_pDlgInfo->strAppFolder : m_strAppPath;
            passLabel->setPixmap(QPixmap(strFolder + QStringLiteral("/Skins/CImageProcessDialog5/Common/pass.PNG")));
            passLabel->show();
            passLabel->raise();
            passLabel->setFocus(Qt::OtherFocusReason);
        } else {
            // A kiosk lock alone stops the editing tabs, but the copies can still be changed.
            boRestoreMode = true;
        }
    } else {
        // 4
        defaultSettingButton->setEnabled(true);
        if (pWork && pWork->pHoldParam)
            applySettingButton->setEnabled(true);
        holdSettingButton->setEnabled(true);
        FunctionTab->setEnabled(true);
        slotSetRedEyeState(m_iCurrentTab == 2);
        if (MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true)) {
            // Setting the button to match the record must not emit its signals, or connected slots
            // would run as if the operator had pressed it.
            const QSignalBlocker block(autoColorButton);
            autoColorButton->setChecked(pRecord->pIPParam[IP_LIGHT_ENHANCE] != nullptr);
        }
        boRestoreMode = true;
    }
    if (boRestoreMode) {
        // 5: the page's edit mode, then the size and copy controls.
        const int c = CheckedSize();
        if (m_iCurrentTab == 0 && m_pMonView && m_boCreated) {
            const MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false);
            QRectF rc;
            if (pRecord && c >= 1 && c <= MINILAB_SIZE_SLOTS)
                rc = CropRect(*pRecord, c - 1);
            // The view takes the crop by its centre, not its corner: left 100, top 60, width 200
            // and height 120 give centre (200, 120) with the size unchanged.
            KV_CROP_PARAM crop{rc.left() + rc.width() / 2, rc.top() + rc.height() / 2, rc.width(), rc.height(), 0.0f,
                               MarkFrameColour(c)};
            m_pMonView->SetEditMode(KV_EDIT_CROP, 0, 0, 0.0f, &crop);
            MarkPreviewStale();
        } else if (m_iCurrentTab == 1 && m_pMonView) {
            if (m_pMonScene)
                m_pMonScene->SetWorkLayer(m_pMonScene->GetLayer(1));
            m_pMonView->SetEditMode(KV_EDIT_MOVE, 2, 0, 0.0f, nullptr);
        }
        if (passLabel)
            passLabel->hide();
        for (QWidget* p : copies)
            p->setEnabled(true);
        addCopyButton->setEnabled(true);
        // c counts from 1 and the labels from 0, so size 3 reads label 2. The range test must come
        // first to guard the index; a count of 0 leaves nothing to subtract.
        subtractCopyButton->setEnabled(c >= 1 && c <= MINILAB_SIZE_SLOTS
                                       && m_pSizeCopiesLabel[c - 1]->text().toInt() != 0);
        if (m_pMonScene) {
            if (void* pForeground = m_pMonScene->GetLayer(2)) {
                m_pMonScene->DeleteLayer(pForeground);
                MarkPreviewStale();
            }
        }
    }
    // 6: a locked picture keeps none of its colour controls, auto colour
    // and all eight step buttons included.
    if (boLocked) {
        setContorlEnable(false);
        autoColorButton->setEnabled(false);
    } else {
        autoColorButton->setEnabled(true);
        if (m_pMonView)
            UpdateAdjustControls();
    }
    // 7
    UpdatePrintTotals();
    SaveRestoreData(0x10);
}

// Switches the effect through the block's type alone; the block itself stays in the record when
// the mark is taken off.
void CImageProcessDialog5::slotBlackWhiteAction(bool bBlackWhite)
{
    // 1: only the operator's choice from the menu.
    if (!qobject_cast<QAction*>(sender()))
        return;
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    if (bBlackWhite) {
        // An existing block is reused, so its level survives switching the mark off and on again.
        if (!pRecord->pIPParam[IP_BLACK_EFFECT])
            SetImageEffectBlock(pRecord, IP_BLACK_EFFECT);
        auto* b = static_cast<BlackWhiteBlock*>(pRecord->pIPParam[IP_BLACK_EFFECT]);
        b->Version = 1000;
        b->bType = 1;
    } else if (pRecord->pIPParam[IP_BLACK_EFFECT]) {
        static_cast<BlackWhiteBlock*>(pRecord->pIPParam[IP_BLACK_EFFECT])->bType = 0;
    }
    UpdatePreview();
    // The mark is an effect block: the kiosk order's scene file gets it too.
    SaveRestoreData(0x11);
}
