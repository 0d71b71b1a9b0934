/*
 * Holds off operator input for the lifetime of one object. The constructor records the top-level
 * windows, installs an application-wide event filter and sets the busy cursor; the destructor
 * undoes the filter and the cursor. The filter judges an event by origin, type and window.
 */
#include "OperatorWait.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace tessel {

OperatorInputHold::OperatorInputHold()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        m_setHeld.insert(pWidget);
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        // A core application has no cursor to show.
        m_bCursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    }
    if (m_bCursor)
        QApplication::setOverrideCursor(Qt::BusyCursor);
}

OperatorInputHold::~OperatorInputHold()
{
    if (m_bCursor)
        QApplication::restoreOverrideCursor();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool OperatorInputHold::eventFilter(QObject* pObject, QEvent* pEvent)
{
    // Events the program sends itself are not spontaneous and pass. The widget test also makes the
    // static_cast below valid.
    if (!pEvent->spontaneous() || !pObject->isWidgetType())
        return false;
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
    case QEvent::Close:
        break;
    default:
        return false;
    }
    // The set holds top-level windows, so a child widget is looked up by its window.
    if (!m_setHeld.contains(static_cast<QWidget*>(pObject)->window()))
        return false;
    ++m_iDropped;
    // A close event arrives accepted; filtered but not ignored, it would still close the window.
    pEvent->ignore();
    return true;
}

} // namespace tessel
