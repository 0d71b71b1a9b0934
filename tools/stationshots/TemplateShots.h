#ifndef TEMPLATE_SHOTS_H
#define TEMPLATE_SHOTS_H

#include <QString>

#include <functional>

class QWidget;

// Pictures of the template chooser over a settings database of its own: in
// frame mode with three recent templates and a selected row with its
// preview ("template-frame-<size>.png"), and in ID mode with a recent entry
// clicked ("template-id-<size>.png").
bool ShootTemplateChooser(const QString& strOut, const QString& strSize, const QString& strProgram,
                          const std::function<bool(QWidget*, const QString&)>& shoot);

#endif
