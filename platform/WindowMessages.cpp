/*
 * Delivers messages to sinks that are looked up by id in a registry under one mutex, and filters
 * Escape keys for one window. A post queues a MessageEvent on the sink; a send adds a shared
 * Reply, which event() fills from the handler before it releases the semaphore the sender polls.
 * SinkState is shared too, so a waiting sender can still read boClosed after the sink is gone.
 */
#include "WindowMessages.h"

#include "ThreadHandOver.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWidget>

#include <memory>

namespace tessel {

namespace {

struct SinkState
{
    WindowMessageSink* pSink = nullptr; // valid while registered and not closed
    std::atomic_bool boClosed{false};
};

struct Reply
{
    QSemaphore done;
    bool bHandled = false;
    MsgResult result = 0;
};

QMutex g_registryMutex;
QHash<quint32, std::shared_ptr<SinkState>> g_registry;
quint32 g_uiNextId = 1;

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent
{
public:
    MessageEvent(uint uiMessage, MsgParam w, MsgParam l, std::shared_ptr<Reply> reply)
        : QEvent(kMessageEvent), uiMessage(uiMessage), w(w), l(l), reply(std::move(reply))
    {
    }
    uint uiMessage;
    MsgParam w;
    MsgParam l;
    std::shared_ptr<Reply> reply; // null for a post
};

// Posts under the registry lock, so the sink cannot be destroyed meanwhile.
std::shared_ptr<SinkState> PostLocked(quint32 uiSink, MessageEvent* pEvent)
{
    QMutexLocker locker(&g_registryMutex);
    const auto state = g_registry.value(uiSink);
    if (!state || state->boClosed || !state->pSink) {
        // postEvent() takes ownership of an event, but a refused one never gets there and must be
        // deleted here.
        delete pEvent;
        return nullptr;
    }
    // Qt's event queue orders the post before the delivery; the thread
    // checker cannot see that inside Qt, so the sink carries the hand-over.
    tessel::HandOverRelease(state->pSink);
    QCoreApplication::postEvent(state->pSink, pEvent);
    return state;
}

} // namespace

WindowMessageSink::WindowMessageSink(QObject* parent) : QObject(parent)
{
    QMutexLocker locker(&g_registryMutex);
    // The 32-bit counter can wrap, so 0 and ids still in use are skipped.
    do {
        m_uiId = g_uiNextId++;
    } while (m_uiId == 0 || g_registry.contains(m_uiId));
    auto state = std::make_shared<SinkState>();
    state->pSink = this;
    g_registry.insert(m_uiId, state);
}

WindowMessageSink::~WindowMessageSink()
{
    // Because posting holds the same lock, another thread has either queued its event by now or
    // will find no sink. Events still queued are dropped with the QObject, and their senders
    // return once they see boClosed.
    QMutexLocker locker(&g_registryMutex);
    if (const auto state = g_registry.take(m_uiId)) {
        state->boClosed = true;
        state->pSink = nullptr;
    }
}

void WindowMessageSink::close()
{
    QMutexLocker locker(&g_registryMutex);
    if (const auto state = g_registry.value(m_uiId))
        state->boClosed = true;
}

bool WindowMessageSink::event(QEvent* pEvent)
{
    if (pEvent->type() != kMessageEvent)
        return QObject::event(pEvent);
    tessel::HandOverAcquire(this);
    auto* pMessage = static_cast<MessageEvent*>(pEvent);
    MsgResult result = 0;
    // Without a handler the message counts as not handled with result 0, yet a waiting sender is
    // still released below.
    const bool bHandled = m_handler && m_handler(pMessage->uiMessage, pMessage->w, pMessage->l, &result);
    if (pMessage->reply) {
        pMessage->reply->bHandled = bHandled;
        pMessage->reply->result = result;
        // Both reply fields must be written before this mark and the semaphore's release, because
        // the sender reads them as soon as it wakes.
        tessel::HandOverRelease(pMessage->reply.get());
        pMessage->reply->done.release();
    }
    return true;
}

bool PostWindowMessage(quint32 uiSink, uint uiMessage, MsgParam w, MsgParam l)
{
    return PostLocked(uiSink, new MessageEvent(uiMessage, w, l, nullptr)) != nullptr;
}

bool SendWindowMessage(quint32 uiSink, uint uiMessage, MsgParam w, MsgParam l, MsgResult* pResult,
                       const std::atomic_bool* pAbort)
{
    {
        QMutexLocker locker(&g_registryMutex);
        const auto state = g_registry.value(uiSink);
        if (!state || state->boClosed || !state->pSink)
            return false;
        if (state->pSink->thread() == QThread::currentThread()) {
            // A wait here would never end: the handler runs in this thread.
            WindowMessageSink* pSink = state->pSink;
            // The handler may itself post or send, and g_registryMutex is not recursive, so
            // holding it across sendEvent() would deadlock.
            locker.unlock();
            auto reply = std::make_shared<Reply>();
            MessageEvent message(uiMessage, w, l, reply);
            QCoreApplication::sendEvent(pSink, &message);
            if (pResult)
                *pResult = reply->result;
            return reply->bHandled;
        }
    }
    auto reply = std::make_shared<Reply>();
    const auto state = PostLocked(uiSink, new MessageEvent(uiMessage, w, l, reply));
    if (!state)
        return false;
    // Waiting in steps of 50 ms lets the loop notice a closed sink or a raised abort flag soon
    // after it happens.
    while (!reply->done.tryAcquire(1, 50)) {
        if (state->boClosed || (pAbort && pAbort->load()))
            return false; // the reply is abandoned; the event still owns it
    }
    tessel::HandOverAcquire(reply.get());
    if (pResult)
        *pResult = reply->result;
    return reply->bHandled;
}

EscapeFilter::EscapeFilter(QWidget* pWindow, QObject* parent) : QObject(parent), m_pWindow(pWindow) {}

bool EscapeFilter::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // Qt offers a key as ShortcutOverride before the KeyPress, so both are dropped. m_pWindow
    // turns null when the window is destroyed, and the filter then lets everything pass.
    if ((pEvent->type() == QEvent::KeyPress || pEvent->type() == QEvent::ShortcutOverride) && m_pWindow &&
        pWatched->isWidgetType()) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        auto* pWidget = static_cast<QWidget*>(pWatched);
        if (pKey->key() == Qt::Key_Escape && pWidget->window() == m_pWindow)
            return true;
    }
    return QObject::eventFilter(pWatched, pEvent);
}

} // namespace tessel
