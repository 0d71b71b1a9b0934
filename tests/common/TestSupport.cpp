/*
 * Captures the message sink's output, redirects folders through environment variables and carries
 * calls to another object's thread. The recorder and the folder scope change process-wide state in
 * the constructor and undo it in the destructor, so their lifetimes bound the effect. A posted
 * call travels in an event: it is released before posting, then acquired and run by a one-shot
 * receiver on the target's thread.
 */
#include "TestSupport.h"

#include "ThreadHandOver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace tessel::test {

MessageRecorderScope::MessageRecorderScope()
{
    SetMessageRecorder([this](MessageKind kind, const QString& strTitle, const QString& strText) {
        QMutexLocker lock(&m_mutex);
        m_messages.append({kind, strTitle, strText});
    });
}

MessageRecorderScope::~MessageRecorderScope() { SetMessageRecorder(MessageRecorder()); }

QList<RecordedMessage> MessageRecorderScope::messages() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages;
}

QStringList MessageRecorderScope::texts() const
{
    QMutexLocker lock(&m_mutex);
    QStringList out;
    for (const RecordedMessage& m : m_messages)
        out << m.strText;
    return out;
}

int MessageRecorderScope::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_messages.size();
}

void MessageRecorderScope::clear()
{
    QMutexLocker lock(&m_mutex);
    m_messages.clear();
}

QString BuiltProgramFolder()
{
    // Read once: a later change of the variable does not show here, while
    // TemporaryPlaces::programFolder() reads it anew at each call.
    static const QString s = QString::fromLocal8Bit(qgetenv("TESSEL_PROGRAM_DIR"));
    return s;
}

TemporaryPlaces::TemporaryPlaces(bool bMoveProgramFolder)
{
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("shared"));
    Set("XDG_DATA_HOME", m_dir.path() + QStringLiteral("/data"));
    Set("TESSEL_SHARED_DOCS", m_dir.path() + QStringLiteral("/shared"));
    if (bMoveProgramFolder) {
        QDir(m_dir.path()).mkpath(QStringLiteral("program"));
        Set("TESSEL_PROGRAM_DIR", m_dir.path() + QStringLiteral("/program"));
    }
}

TemporaryPlaces::~TemporaryPlaces()
{
    // Newest first, so a name set twice ends with its oldest saved value.
    for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
        // Null marks a variable that was not set before; it is removed, not left empty.
        if (it->second.isNull())
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
}

QString TemporaryPlaces::programFolder() const { return QString::fromLocal8Bit(qgetenv("TESSEL_PROGRAM_DIR")); }

void TemporaryPlaces::Set(const char* name, const QString& value)
{
    m_saved.append({QByteArray(name), qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    qputenv(name, value.toLocal8Bit());
}

namespace {

const QEvent::Type kPostedCall = QEvent::Type(QEvent::registerEventType());

// The call travels in the event, written before it is posted and read after
// it is taken, both marked on the event's address.
class PostedCallEvent : public QEvent
{
public:
    explicit PostedCallEvent(std::function<void()> fn) : QEvent(kPostedCall), m_fn(std::move(fn)) {}
    std::function<void()> m_fn;
};

// Lives on the target's thread for one call, then goes.
class PostedCallReceiver : public QObject
{
public:
    bool event(QEvent* pEvent) override
    {
        if (pEvent->type() != kPostedCall)
            return QObject::event(pEvent);
        tessel::HandOverAcquire(pEvent);
        static_cast<PostedCallEvent*>(pEvent)->m_fn();
        // The receiver goes once control is back in the event loop, not while event() still runs
        // on it.
        deleteLater();
        return true;
    }
};

} // namespace

void PostCall(QObject* pTarget, std::function<void()> fn)
{
    auto* pReceiver = new PostedCallReceiver;
    pReceiver->moveToThread(pTarget->thread());
    auto* pEvent = new PostedCallEvent(std::move(fn));
    // Must precede postEvent: from then on the other thread may run and delete the event.
    tessel::HandOverRelease(pEvent);
    QCoreApplication::postEvent(pReceiver, pEvent);
}

bool WaitWithoutEvents(const std::function<bool()>& done, int iMs)
{
    QDeadlineTimer deadline(iMs);
    while (!done()) {
        // done() is asked before the deadline, so a condition that already holds succeeds even
        // with iMs 0.
        if (deadline.hasExpired())
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace tessel::test
