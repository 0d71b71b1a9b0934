#ifndef TESSEL_WINDOW_MESSAGES_H
#define TESSEL_WINDOW_MESSAGES_H

// Messages between the station's threads and its GUI thread: a sink lives in
// the GUI thread under a numeric id (the id travels in job properties in
// place of a window handle); producers post to it or send to it and wait for
// the handler's answer. Posts are handled in the order they were posted.
// A send waits in short steps and gives up when the sink is closed or the
// sender's abort flag is raised, so a closing station never leaves a
// producer blocked. Hold no lock across a send.
//
// The escape filter keeps the Escape key from the main window and the
// dialogs it hosts; separate top-level windows (message boxes) keep it.

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class QWidget;

namespace tessel {

using MsgParam = quintptr;
using MsgResult = qintptr;

class WindowMessageSink : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<bool(uint uiMessage, MsgParam w, MsgParam l, MsgResult* pResult)>;

    explicit WindowMessageSink(QObject* parent = nullptr);
    ~WindowMessageSink() override;

    // Never 0 and never shared by two sinks of the process.
    quint32 id() const { return m_uiId; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // From now on posts and sends to this sink fail, and waiting senders
    // return false.
    void close();

protected:
    bool event(QEvent* pEvent) override;

private:
    quint32 m_uiId;
    Handler m_handler;
};

// False when no open sink has that id.
bool PostWindowMessage(quint32 uiSink, uint uiMessage, MsgParam w, MsgParam l);

// Hands the message to the sink's handler and returns its answer. In the
// sink's own thread the handler is called at once; from another thread the
// call waits until the GUI thread has handled it, and returns false without
// an answer when the sink is closed or *pAbort becomes true meanwhile.
bool SendWindowMessage(quint32 uiSink, uint uiMessage, MsgParam w, MsgParam l, MsgResult* pResult = nullptr,
                       const std::atomic_bool* pAbort = nullptr);

class EscapeFilter : public QObject
{
    Q_OBJECT

public:
    // Drops Escape key presses addressed to pWindow or any widget inside it.
    explicit EscapeFilter(QWidget* pWindow, QObject* parent = nullptr);

    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QPointer<QWidget> m_pWindow;
};

} // namespace tessel

#endif
