#ifndef COXM_LIST_WIDGET_H
#define COXM_LIST_WIDGET_H

// The printer list of the "Load Kiosk" dialog: a plain list whose mouse
// moves neither drag nor stretch a selection; presses and clicks behave as
// in any list.

#include <QListWidget>

class COXMListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit COXMListWidget(QWidget* parent = nullptr) : QListWidget(parent) {}

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

#endif
