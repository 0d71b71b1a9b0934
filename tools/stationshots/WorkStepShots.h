#ifndef WORK_STEP_SHOTS_H
#define WORK_STEP_SHOTS_H

#include <QString>

#include <functional>

class QWidget;

// The work dialog at work: a loose work after a few steps (copies 3 on one
// picture, Y 12 on another, the selected picture with Auto Color on), its
// second page, the close question over the dialog, and a kiosk-order work
// with its frames: "work-steps-<size>.png", "work-steps-page2-",
// "work-close-question-", "work-kiosk-".
bool ShootWorkSteps(const QString& strOut, const QString& strSize,
                    const std::function<bool(QWidget*, const QString&)>& shoot);

#endif
