#ifndef CKV_TIMEOUT_DIALOG5_H
#define CKV_TIMEOUT_DIALOG5_H

// Base of the station's large dialogs. It keeps Escape from closing the
// dialog, and offers an idle timer (mouse and key actions on the dialog or
// its filtered direct children restart the countdown; when it runs out the
// dialog emits TimeOutSignal once) and a translucent overlay dialog.

#include <QDialog>

class QTimer;

class CKvTimeoutDialog5 : public QDialog
{
    Q_OBJECT
public:
    explicit CKvTimeoutDialog5(QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CKvTimeoutDialog5() override;

    void SetTimeout(int iMilliseconds);
    void StopTimeout();
    void RestartTimeout();
    int GetTimeout();
    // Filters the dialog's direct children (present now) for activity.
    void InstallActivityFilter();
    // Installs pFilter on every descendant of pParent, depth first.
    void InstallActivityFilterRecursive(QObject* pFilter, QObject* pParent);
    void ShowMaskDialog(const QString& strQssFile, double dOpacity);
    void CloseMaskDialog();

    // The overlay, for the dialogs that style it; null when none is shown.
    QDialog* MaskDialog() const { return m_pMaskDlg; }

    // Mouse presses, releases and moves and key presses and releases.
    static bool IsActivityEvent(const QEvent* e);

signals:
    void TimeOutSignal(void* pThis);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void OnTimeOut();

private:
    QTimer* m_pTimeoutTimer = nullptr;
    int m_iTimeout = 0;
    QDialog* m_pMaskDlg = nullptr;
};

#endif
