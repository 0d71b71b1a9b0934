#ifndef JOURNEY_SCREEN_H
#define JOURNEY_SCREEN_H

// What the journeys know of the station's screens: its window titles, the
// load-file dialog's places, the console's buttons, and a wait on the wall
// clock.

#include <QDeadlineTimer>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtTest>

// Waits until expr holds, for at most ms of wall time, and fails with the
// expression otherwise. (QTRY_* counts its waits, not the time the
// expression itself takes, and a look at the screen takes a while.)
#define JOURNEY_WAIT(expr, ms)                                         \
    do {                                                               \
        const QDeadlineTimer journeyDeadline_(ms);                     \
        bool bJourneyOk_ = false;                                      \
        while (!(bJourneyOk_ = bool(expr)) && !journeyDeadline_.hasExpired()) \
            QTest::qWait(50);                                          \
        QVERIFY2(bJourneyOk_, #expr);                                  \
    } while (false)

namespace journey {

inline const QString kMainTitle = QStringLiteral("Tessel");
inline const QString kLoadFileTitle = QStringLiteral("Load File");
// The load-file dialog's folder tree and file list, from its top left, and
// the colour of a highlighted row.
inline const QRect kFolderTree(10, 20, 190, 355);
inline const QRect kFileList(220, 100, 470, 250);
constexpr QRgb kHighlight = 0x3A60A0;

// A console button's middle, from the console's own layout: the narrow
// layout centres 854 pixels of buttons, the large one (from 1680 x 1050)
// 1280.
enum class ConsoleButton { NewPrintJob, KeyMap, Quit };

inline QPoint ButtonCentre(ConsoleButton button, QSize screen)
{
    const int W = screen.width();
    const bool bLarge = screen.width() > 1679 && screen.height() > 1049;
    if (button == ConsoleButton::Quit)
        return QPoint(W - 45 + 22, 5 + 12);
    const int L = bLarge ? (W - 1280) / 2 : (W - 854) / 2;
    if (button == ConsoleButton::NewPrintJob)
        return bLarge ? QPoint(L + 310, 470 + 100) : QPoint(L + 208, 350 + 70);
    return bLarge ? QPoint(L + 440 + 200, 700 + 100) : QPoint(L + 292 + 135, 512 + 70);
}

} // namespace journey

#endif
