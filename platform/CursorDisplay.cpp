/*
 * Keeps one process-wide counter under a mutex and mirrors its sign onto Qt's override cursor.
 */
#include "CursorDisplay.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>

namespace tessel {

namespace {
QMutex g_cursorMutex;
int g_iCount = 0;
bool g_bBlankInstalled = false;

bool InGuiThread()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}
} // namespace

int ShowCursor(bool bShow)
{
    QMutexLocker lock(&g_cursorMutex);
    g_iCount += bShow ? 1 : -1;
    if (InGuiThread()) {
        // The flag, not this step, decides: two hides from 0 give -2 but push one blank cursor,
        // popped once the counter is back at 0. A crossing made in another thread is caught up
        // here by the next GUI-thread call.
        const bool bHide = g_iCount < 0;
        if (bHide && !g_bBlankInstalled) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
            g_bBlankInstalled = true;
        } else if (!bHide && g_bBlankInstalled) {
            QGuiApplication::restoreOverrideCursor();
            g_bBlankInstalled = false;
        }
    }
    return g_iCount;
}

int CursorDisplayCount()
{
    QMutexLocker lock(&g_cursorMutex);
    return g_iCount;
}

} // namespace tessel
