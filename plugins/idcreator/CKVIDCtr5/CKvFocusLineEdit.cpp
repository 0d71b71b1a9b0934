/*
 * Passes each focus-out event to QLineEdit first, then emits lostFocus unless a popup or a window
 * change caused it.
 */
#include "CKvFocusLineEdit.h"

#include <QFocusEvent>

CKvFocusLineEdit::CKvFocusLineEdit(QWidget* pParent) : QLineEdit(pParent) {}

void CKvFocusLineEdit::focusOutEvent(QFocusEvent* pEvent)
{
    QLineEdit::focusOutEvent(pEvent);
    const Qt::FocusReason reason = pEvent->reason();
    if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        emit lostFocus();
}
