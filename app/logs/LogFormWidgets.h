#ifndef TESSEL_LOG_FORM_WIDGETS_H
#define TESSEL_LOG_FORM_WIDGETS_H

// A widget of the log viewers' forms: created under its parent with its
// object name and fixed rectangle.

#include <QRect>
#include <QString>
#include <QWidget>

namespace tessel::logs {

template <typename W>
W* MakeFormWidget(QWidget* pParent, const char* pszName, int x, int y, int w, int h)
{
    W* p = new W(pParent);
    p->setObjectName(QString::fromLatin1(pszName));
    p->setGeometry(QRect(x, y, w, h));
    return p;
}

} // namespace tessel::logs

#endif
