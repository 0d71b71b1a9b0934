#ifndef TESSEL_CLOGDIALOG_H
#define TESSEL_CLOGDIALOG_H

// The log window: a fixed 660 x 610 window with the tabs "System" and
// "Transaction" over the two log viewers, one of them shown at a time.
// Escape in either viewer closes the whole window.

#include "LogDialogInfo.h"

#include <QDialog>

class CSystemLogDlg;
class CTransactionLogDlg;
class QTabBar;

class CLogDialog : public QDialog
{
    Q_OBJECT

public:
    CLogDialog(LOG_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f);
    ~CLogDialog() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

    CTransactionLogDlg* TransactionViewer() const { return m_pTransactionLogDlg; }
    CSystemLogDlg* SystemViewer() const { return m_pSystemLogDlg; }
    QTabBar* TabBar() const { return m_pTabBar; }

public slots:
    void ok();
    void currentChanged(int iIndex);

private:
    LOG_DIALOG_INFO* m_pInfo = nullptr;
    CTransactionLogDlg* m_pTransactionLogDlg = nullptr;
    CSystemLogDlg* m_pSystemLogDlg = nullptr;
    QTabBar* m_pTabBar = nullptr;
};

#endif
