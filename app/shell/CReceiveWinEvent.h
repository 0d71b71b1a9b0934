#ifndef CRECEIVE_WIN_EVENT_H
#define CRECEIVE_WIN_EVENT_H

// The main window's hidden message window: the producers' messages arrive
// here and are handed to the owner's handler in the GUI thread. Never shown.

#include <QDialog>

class C837MiniLab;

class CReceiveWinEvent : public QDialog
{
    Q_OBJECT

public:
    explicit CReceiveWinEvent(QWidget* parent = nullptr) : QDialog(parent) {}

    void SetOwner(C837MiniLab* pOwner) { m_pOwner = pOwner; }
    C837MiniLab* Owner() const { return m_pOwner; }

    // Hands a message to the owner's winEvent; false without an owner, so
    // the message is left unhandled.
    bool winEvent(uint uiMessage, quintptr wParam, quintptr lParam, qintptr* pResult);

private:
    C837MiniLab* m_pOwner = nullptr;
};

#endif
