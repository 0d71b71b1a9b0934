#ifndef LOAD_KIOSK_SHOTS_H
#define LOAD_KIOSK_SHOTS_H

#include <QString>

#include <functional>

class QWidget;

// Pictures of the kiosk-order loading: the console's start screen with its
// "Kiosk Orders" button ("kiosk-console-<size>.png"), the "Load Kiosk"
// dialog over the console with three orders and three printers
// ("load-kiosk-<size>.png") and the paper-check question for the second
// order ("load-kiosk-question-<size>.png"). shoot shows a widget, saves the
// screen into the file and hides it.
bool ShootLoadKiosk(const QString& strOut, const QString& strSize, const QString& strProgram,
                    const std::function<bool(QWidget*, const QString&)>& shoot);

#endif
