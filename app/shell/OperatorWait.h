#ifndef TESSEL_OPERATOR_WAIT_H
#define TESSEL_OPERATOR_WAIT_H

// The one rule for the operator's input while the GUI thread waits for work
// that runs beside it (a kiosk load's file work, the print-service check)
// and turns its event loop meanwhile: the windows keep painting, timers and
// queued calls run, the busy cursor shows, and the operator's input (mouse,
// keys, touch) and the window system's close requests to the windows that
// were open when the wait began are held off and dropped, not handed on
// after the wait. Input to a window opened meanwhile (a box raised by a
// timer) goes through as ever.

#include <QObject>
#include <QSet>

class QWidget;

namespace tessel {

class OperatorInputHold : public QObject
{
public:
    OperatorInputHold();
    ~OperatorInputHold() override;
    OperatorInputHold(const OperatorInputHold&) = delete;
    OperatorInputHold& operator=(const OperatorInputHold&) = delete;

    // The input events dropped so far.
    int Dropped() const { return m_iDropped; }

protected:
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    QSet<QWidget*> m_setHeld;
    bool m_bCursor = false;
    int m_iDropped = 0;
};

} // namespace tessel

#endif
