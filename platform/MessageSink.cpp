#include "MessageSink.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QThread>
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

void SetMessageRecorder(MessageRecorder recorder)
{
    QMutexLocker lock(&RecorderMutex());
    Recorder() = std::move(recorder);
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
    QPointer<QWidget> parent(pParent);
    QMetaObject::invokeMethod(
        app, [kind, strTitle, strText, parent]() { ShowBox(kind, strTitle, strText, parent.data()); },
        Qt::QueuedConnection);
}

} // namespace tessel
