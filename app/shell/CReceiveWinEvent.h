#ifndef CRECEIVE_WIN_EVENT_H
#define CRECEIVE_WIN_EVENT_H

// The main window's message window: it lives in the GUI thread for the whole
// run and hands the producers' messages to its owner's handler there. Its
// sink's id is what the job properties carry as the window to report to.

#include "WindowMessages.h"

#include <QObject>

class C837MiniLab;

class CReceiveWinEvent : public QObject
{
    Q_OBJECT

public:
    explicit CReceiveWinEvent(QObject* parent = nullptr);

    void SetOwner(C837MiniLab* pOwner) { m_pOwner = pOwner; }
    C837MiniLab* Owner() const { return m_pOwner; }
    quint32 SinkId() const { return m_sink.id(); }
    // The sink object, whose posted messages a waiting GUI thread may hand
    // to the handler itself.
    QObject* Sink() { return &m_sink; }
    // Waiting senders give up and later messages fail.
    void Close() { m_sink.close(); }

    // Hands a message to the owner's winEvent; false without an owner, so
    // the message is left unhandled.
    bool winEvent(uint uiMessage, quintptr wParam, quintptr lParam, qintptr* pResult);

private:
    C837MiniLab* m_pOwner = nullptr;
    tessel::WindowMessageSink m_sink;
};

#endif
