#ifndef KV_FOCUS_LINE_EDIT_H
#define KV_FOCUS_LINE_EDIT_H

// The line edit of the ID layout form: a QLineEdit that tells when it lost
// the keyboard focus to another widget of its window. A context menu or a
// box of the dialog taking the focus is not a focus loss: a warning raised
// inside one handler must not run a field's check in the middle of it.

#include <QLineEdit>

class CKvFocusLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CKvFocusLineEdit(QWidget* pParent = nullptr);

signals:
    void lostFocus();

protected:
    void focusOutEvent(QFocusEvent* pEvent) override;
};

#endif
