// The work dialog's keyboard: the function buttons' quick keys first, then
// the station's key bindings of this screen in their fixed test order.

#include "CKVWorkImageDlg5.h"

#include "KeyBindings.h"

#include <QKeyEvent>
#include <QPushButton>

// Turns a key press into at most one command. The function buttons' quick keys are compared first
// and send their code to the selected pictures; after them the station's bindings are tried, and
// the first match runs its page, selection, copies or colour method and accepts the event. Both
// lookups need m_pDlgInfo. Escape returns without ignore(), so it is swallowed here, while a key
// that matches nothing is ignored and can travel on to the parent.
void CKVWorkImageDlg5::keyPressEvent(QKeyEvent* event)
{
    // 1: Escape never closes the work dialog.
    if (event->key() == Qt::Key_Escape)
        return;
    const uint32_t modifiers = uint32_t(event->modifiers());
    const uint32_t key = uint32_t(event->key());
    if (!m_pDlgInfo) {
        event->ignore();
        return;
    }
    // 2
    for (int k = 0; k < 9; ++k) {
        const MINILAB_FUNCTION_BUTTON_INFO& entry = m_pDlgInfo->functionButton[k];
        // The match is exact. Qt keeps the modifier bits above the key codes, so Ctrl+A is
        // 0x04000000 | 0x41 = 0x04000041, and an added Shift gives another value. Entries with
        // iIndex -1 are skipped.
        if (entry.iIndex != -1 && entry.boQuickKey && entry.uiKeyMap == (modifiers | key)) {
            AdjustSelectedByCode(entry.iIndex);
            event->accept();
            return;
        }
    }
    // 3
    static const int order[] = {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 17, 18, 3, 4, 6, 5, 1, 2};
    for (const int index : order) {
        // If one key is bound to several indexes, the one standing earlier in order wins: a key on
        // both 17 and 19 steps the colour by 4 and leaves the copies alone.
        if (!KeyBindingMatches(modifiers, key, index, m_pDlgInfo->lKeyMap))
            continue;
        switch (index) {
        case 1:
            if (m_pAddPicBtn)
                m_pAddPicBtn->click();
            break;
        case 2:
            if (m_pSearchBtn)
                m_pSearchBtn->click();
            break;
        case 3:
            OnMainMenuBtn();
            break;
        case 4:
            OnCloseCurWorkBtn();
            break;
        case 5:
            OnPriorityPrintBtn();
            break;
        case 6:
            OpenSelectedPicture();
            break;
        case 7:
            OnLeftPage();
            break;
        case 8:
            OnRightPage();
            break;
        case 9:
        case 10:
        case 11:
        case 12:
            MoveCellSelection(index - 8);
            break;
        case 13:
        case 14:
        case 15:
        case 16:
            ClickYMCDOfSelected(index - 12);
            break;
        case 17:
            ChangeItemCopies(1, true, -1);
            break;
        case 18:
            ChangeItemCopies(-1, true, -1);
            break;
        case 19:
            ChangeCheckedYMCD(4);
            break;
        case 20:
            ChangeCheckedYMCD(-4);
            break;
        default:
            break;
        }
        event->accept();
        return;
    }
    // 4: the base dialog's key handling never runs.
    event->ignore();
}
