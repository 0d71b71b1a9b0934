// The dialog's keyboard: the thirty bindings of the station's key table
// (entries 21 to 50, a never-assigned entry taking its default key) run the
// dialog's buttons and operations. Keys reach the handler through the filter
// on the dialog's children and the pass-mark label, and through the dialog's
// own event handling.

#include "CImageProcessDialog5.h"

#include "KeyBindings.h"
#include "MinilabDialogs.h"

#include <functional>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace {

// A click that does nothing on a disabled button.
void Click(QAbstractButton* p)
{
    if (p && p->isEnabled())
        p->click();
}

} // namespace

bool CImageProcessDialog5::event(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QWidget::event(e);
    HandleKeyPress(static_cast<QKeyEvent*>(e));
    // The plain widget handling follows (focus moves and the like); the
    // dialog's own key handling has had its one turn in the handler.
    m_boKeyHandled = true;
    const bool r = QWidget::event(e);
    m_boKeyHandled = false;
    return r;
}

void CImageProcessDialog5::keyPressEvent(QKeyEvent* e)
{
    if (m_boKeyHandled) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool CImageProcessDialog5::eventFilter(QObject* watched, QEvent* e)
{
    // A held button's auto-repeat and a held slider track's page repeat
    // wait while a plug-in's message box holds a build open; they go on
    // once the build is over.
    if (m_iPluginCalls > 0 && e->type() == QEvent::Timer
        && (qobject_cast<QAbstractButton*>(watched) || qobject_cast<QAbstractSlider*>(watched)))
        return true;
    // 1
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Tab) {
            QWidget* const edits[] = {sharpnessEdit, brightnessEdit, saturationEdit, contrastEdit, gammaEdit};
            bool boEditFocus = false;
            for (QWidget* p : edits)
                boEditFocus = boEditFocus || (p && p->hasFocus());
            const int key = k->key();
            // The typing keys of the edits; "-" as well, since three of
            // them take negative values.
            const bool boTyping = k->modifiers() == Qt::NoModifier
                                  && ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period
                                      || key == Qt::Key_Backspace || key == Qt::Key_Minus);
            if (!boEditFocus || !boTyping) {
                HandleKeyPress(k);
                return true;
            }
        }
    }
    // 2
    return QDialog::eventFilter(watched, e);
}

void CImageProcessDialog5::HandleKeyPress(QKeyEvent* e)
{
    // 1
    MINILAB_IMAGE_INFO* R = CurrentRecord(true);
    // 2
    const bool boPassed = R && R->bPass;
    const bool boAuto = R && R->pIPParam[IP_LIGHT_ENHANCE];
    const bool boLocked = KioskSceneMissing();
    uint32_t* table = m_pDlgInfo ? m_pDlgInfo->lKeyMap : nullptr;
    const uint32_t mods = uint32_t(e->modifiers()) & KEY_MODIFIER_MASK;
    const uint32_t key = uint32_t(e->key()) & KEY_CODE_MASK;
    auto matches = [&](int index) { return KeyBindingMatches(mods, key, index, table); };

    auto moveOrClick = [&](int iDirection, QAbstractButton* pRedEyeButton) {
        if (boLocked)
            return;
        if (m_iCurrentTab == 0 || m_iCurrentTab == 1) {
            MoveCropOrImage(2, iDirection, m_iCurrentTab == 1);
            SaveRestoreData(0x10);
        } else if (m_iCurrentTab == 2) {
            Click(pRedEyeButton);
        }
    };
    auto showPage = [&](int iPage) {
        TabWidgetChanged(iPage);
        const QSignalBlocker block(FunctionTab);
        FunctionTab->setCurrentIndex(iPage);
    };
    auto focusEdit = [&](QLineEdit* p) {
        p->selectAll();
        p->setFocus(Qt::ShortcutFocusReason);
    };
    auto copies = [&](int iDelta) {
        ChangeCopies(m_pSizeButtonGroup ? m_pSizeButtonGroup->checkedId() : -1, iDelta);
        SaveRestoreData(0x10);
    };
    const bool boColour = !boAuto && !boLocked;

    // 3, 4: the first four act on every picture.
    e->accept();
    if (matches(32)) {
        Click(defaultSettingButton);
        return;
    }
    if (matches(49)) {
        slotChangeView();
        return;
    }
    if (matches(50)) {
        slotCancelView();
        return;
    }
    if (matches(21)) {
        Click(changeViewButton);
        return;
    }
    if (boPassed)
        return;

    struct Binding
    {
        int index;
        std::function<void()> action;
    };
    const Binding bindings[] = {
        {39, [&] { if (boColour) Click(yRadio); }},
        {40, [&] { if (boColour) Click(mRadio); }},
        {41, [&] { if (boColour) Click(cRadio); }},
        {42, [&] { if (boColour) Click(dRadio); }},
        {46, [&] { if (boColour) { ChangeYmcdValue(4); SaveRestoreData(0x01); } }},
        {47, [&] { if (boColour) { ChangeYmcdValue(-4); SaveRestoreData(0x01); } }},
        {25, [&] { moveOrClick(0, leftButton); }},
        {26, [&] { moveOrClick(1, rightButton); }},
        {43, [&] { moveOrClick(2, upButton); }},
        {23, [&] { moveOrClick(2, upButton); }},
        {44, [&] { moveOrClick(3, downButton); }},
        {24, [&] { moveOrClick(3, downButton); }},
        {37, [&] { copies(1); }},
        {38, [&] { copies(-1); }},
        {48, [&] { if (!boLocked) Click(autoColorButton); }},
        {33, [&] { if (!boLocked) focusEdit(sharpnessEdit); }},
        {34, [&] { if (boColour) focusEdit(saturationEdit); }},
        {35, [&] { if (boColour) focusEdit(brightnessEdit); }},
        {36, [&] { if (boColour) focusEdit(contrastEdit); }},
        {45, [&] {
             if (!boLocked && m_iCurrentTab >= 0 && m_iCurrentTab <= 2)
                 showPage((m_iCurrentTab + 1) % 3);
         }},
        {27, [&] {
             if (boLocked)
                 return;
             QAbstractButton* const b[] = {RectReduceButton, ImageZoomInButton, zoomInButton};
             if (m_iCurrentTab >= 0 && m_iCurrentTab <= 2)
                 Click(b[m_iCurrentTab]);
         }},
        {28, [&] {
             if (boLocked)
                 return;
             QAbstractButton* const b[] = {RectEnlargeButton, ImageZoomOutButton, zoomOutButton};
             if (m_iCurrentTab >= 0 && m_iCurrentTab <= 2)
                 Click(b[m_iCurrentTab]);
         }},
        {22, [&] { if (!boLocked) showPage(2); }},
        {29, [&] { if (m_boRedEyeState) Click(undoButton); }},
        {30, [&] { if (m_boRedEyeState) Click(originButton); }},
        {31, [&] { if (m_boRedEyeState) Click(applyRedEyeButton); }},
    };
    for (const Binding& b : bindings) {
        if (matches(b.index)) {
            b.action();
            return;
        }
    }
    // 5: an unbound key gets the standard dialog handling, Escape excepted
    // (the dialog is never closed by it).
    if (e->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(e);
}
