#ifndef CWARNING_DIALOG_H
#define CWARNING_DIALOG_H

// Lists the chosen photo files that cannot be imported. "OK" (result 1) goes
// on without them, "Cancel", Escape or closing the window (result 0)
// abandons the load.

#include "MinilabWarning.h"

#include <QDialog>

class Ui_CWarningDialog;

class CWarningDialog : public QDialog
{
    Q_OBJECT
public:
    CWarningDialog(MINILAB_WARNING_INFO* pInfo, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CWarningDialog() override;

    Ui_CWarningDialog* Form() const { return ui; }

protected:
    void changeEvent(QEvent* e) override;

private:
    MINILAB_WARNING_INFO* m_pInfo = nullptr;
    Ui_CWarningDialog* ui = nullptr;
};

#endif
