/*
 * Ignores mouse moves, so QListWidget's own move handling never runs.
 */
#include "COXMListWidget.h"

#include <QMouseEvent>

void COXMListWidget::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }
