#ifndef EDIT_DIALOG_SHOTS_H
#define EDIT_DIALOG_SHOTS_H

#include <QString>

#include <functional>

class QWidget;

// Pictures of the single-image edit dialog on a plain work of three
// pictures (landscape, portrait, square) printing 4x6 and 5x7, with 5x7
// checked, on each of its three pages: "edit-page0-<size>.png" and so on.
// shoot shows a widget, saves the screen into the file and hides it.
bool ShootEditDialog(const QString& strOut, const QString& strSize,
                     const std::function<bool(QWidget*, const QString&)>& shoot);

#endif
