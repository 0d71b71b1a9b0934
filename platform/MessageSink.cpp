/*
 * Routes a message to one of four places, tried in order. A recorder set in this copy of the code
 * takes it first, then one published on the application object by another copy. Without either, a
 * process that has no QApplication writes it to the log. Otherwise a message box opens, directly
 * in the GUI thread or through a queued call from other threads. RecorderMutex guards the local
 * recorder.
 */
#include "MessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QVariant>
#include <QtDebug>

namespace tessel {

namespace {
QMutex& RecorderMutex()
{
    static QMutex m;
    return m;
}
MessageRecorder& Recorder()
{
    static MessageRecorder r;
    return r;
}

void ShowBox(MessageKind kind, const QString& strTitle, const QString& strText, QWidget* pParent)
{
    switch (kind) {
    case MessageKind::About: QMessageBox::about(pParent, strTitle, strText); break;
    case MessageKind::Information: QMessageBox::information(pParent, strTitle, strText); break;
    case MessageKind::Warning: QMessageBox::warning(pParent, strTitle, strText); break;
    case MessageKind::Critical: QMessageBox::critical(pParent, strTitle, strText); break;
    }
}
} // namespace

// Every plug-in library carries its own copy of this file, so a recorder
// installed by a test in its program is also published on the application
// object: the copies inside plug-ins hand their messages to it.
using RecorderForward = void (*)(int, const QString&, const QString&);
const char* const kRecorderProperty = "_tessel_message_recorder";

// The lock is held while the recorder runs, so a recorder must not call ShowMessage or
// SetMessageRecorder itself: the mutex is not recursive and the thread would wait for itself.
void ForwardToRecorder(int iKind, const QString& strTitle, const QString& strText)
{
    QMutexLocker lock(&RecorderMutex());
    if (Recorder())
        Recorder()(static_cast<MessageKind>(iKind), strTitle, strText);
}

bool ForwardToPublishedRecorder(MessageKind kind, const QString& strTitle, const QString& strText)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const quintptr p = app->property(kRecorderProperty).value<quintptr>();
    if (!p)
        return false;
    RecorderForward forward = reinterpret_cast<RecorderForward>(p);
    if (forward == &ForwardToRecorder)
        return false; // our own, and it is empty
    forward(static_cast<int>(kind), strTitle, strText);
    return true;
}

void SetMessageRecorder(MessageRecorder recorder)
{
    // Read before the move below, which leaves the parameter in an unspecified state.
    const bool boInstall = static_cast<bool>(recorder);
    {
        QMutexLocker lock(&RecorderMutex());
        Recorder() = std::move(recorder);
    }
    // Publishing needs the application object: a recorder installed before it exists serves this
    // copy alone.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        const RecorderForward forward = &ForwardToRecorder;
        app->setProperty(kRecorderProperty,
                         QVariant::fromValue<quintptr>(boInstall ? reinterpret_cast<quintptr>(forward) : 0));
    }
}

void ShowMessage(MessageKind kind, const QString& strTitle, const QString& strText, QWidget* pParent)
{
    {
        QMutexLocker lock(&RecorderMutex());
        if (Recorder()) {
            Recorder()(kind, strTitle, strText);
            return;
        }
    }
    if (ForwardToPublishedRecorder(kind, strTitle, strText))
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!qobject_cast<QApplication*>(app)) {
        // No widgets in this process: the log is all we have.
        qWarning().noquote() << strTitle << ":" << strText;
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        ShowBox(kind, strTitle, strText, pParent);
        return;
    }
    // The box may open after the caller has gone on and the parent widget is deleted; the guarded
    // pointer is null by then, and the box opens without a parent.
    QPointer<QWidget> parent(pParent);
    QMetaObject::invokeMethod(
        app, [kind, strTitle, strText, parent]() { ShowBox(kind, strTitle, strText, parent.data()); },
        Qt::QueuedConnection);
}

} // namespace tessel
