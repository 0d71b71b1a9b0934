#ifndef WORK_DIALOG_SHOTS_H
#define WORK_DIALOG_SHOTS_H

#include <QString>

#include <functional>

class QWidget;

// Pictures of the work dialog: a loose work of eight pictures (4x6 and 6x8,
// one passed, one adjusted, the third selected), a kiosk-style work of three
// and a 6x28 panorama work: "work-loose-<size>.png" and so on. shoot shows a
// widget, saves the screen into the file and hides it.
bool ShootWorkDialog(const QString& strOut, const QString& strSize,
                     const std::function<bool(QWidget*, const QString&)>& shoot);

// The work dialog's actions: the photo picker without and with a frame
// template over the dialog, the item menu with "Pass" checked, a cell after
// a quarter turn and a zoom, and the search dialog: "work-picker-<size>.png",
// "work-picker-template-", "work-item-menu-", "work-turned-", "work-search-".
bool ShootWorkActions(const QString& strOut, const QString& strSize,
                      const std::function<bool(QWidget*, const QString&)>& shoot);

#endif
