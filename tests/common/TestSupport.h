#ifndef TESSEL_TEST_SUPPORT_H
#define TESSEL_TEST_SUPPORT_H

// Helpers shared by the tests: a recorder for the message sink and fresh
// folders for the station's places.

#include "MessageSink.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace tessel::test {

struct RecordedMessage
{
    MessageKind kind;
    QString strTitle;
    QString strText;
};

// Records every message while it lives; no box is ever shown.
class MessageRecorderScope
{
public:
    MessageRecorderScope();
    ~MessageRecorderScope();
    QList<RecordedMessage> messages() const;
    QStringList texts() const;
    int count() const;
    void clear();

private:
    mutable QMutex m_mutex;
    QList<RecordedMessage> m_messages;
};

// Points the program folder, the data home and the shared documents at
// folders of a fresh temporary directory for the lifetime of the object,
// and restores the previous environment afterwards. The program folder
// stays the build's program folder unless bMoveProgramFolder is set.
class TemporaryPlaces
{
public:
    explicit TemporaryPlaces(bool bMoveProgramFolder = false);
    ~TemporaryPlaces();
    QString root() const { return m_dir.path(); }
    QString programFolder() const;

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
    void Set(const char* name, const QString& value);
};

// The folder that holds the built plug-ins and programs.
QString BuiltProgramFolder();

// Waits until done() holds, at most iMs milliseconds, without running the
// event loop: the calling thread stays busy as a GUI thread inside a long
// handler would (or a worker thread held inside a hook). False on the
// deadline.
bool WaitWithoutEvents(const std::function<bool()>& done, int iMs);

// Runs fn on pTarget's thread from its event loop, as a queued call to
// pTarget does, with the hand-over marked for the thread checker: Qt's own
// queue of a queued call cannot be followed by it, so the values a lambda
// carries across would be reported as racing. For hooks that call the
// station from a worker thread.
void PostCall(QObject* pTarget, std::function<void()> fn);

} // namespace tessel::test

#endif
