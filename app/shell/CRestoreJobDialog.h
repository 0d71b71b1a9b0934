#ifndef CRESTORE_JOB_DIALOG_H
#define CRESTORE_JOB_DIALOG_H

// Progress of restoring kiosk jobs: a table of the restored jobs, a
// progress bar and "Ok" (result 1) / "Cancel" (result 0). A dialog whose
// table is still empty at the first tick of its 10 ms check closes itself
// with 0.

#include <QDialog>
#include <QTimer>

class QProgressBar;
class QPushButton;
class QTableWidget;

class CRestoreJobDialog : public QDialog
{
    Q_OBJECT
public:
    // pSetting points to the caller's language identifier byte, which the
    // dialog reads while it lives (not owned; null reads as English).
    CRestoreJobDialog(const unsigned char* pSetting, QWidget* parent = nullptr,
                      Qt::WindowFlags f = Qt::WindowFlags());
    ~CRestoreJobDialog() override;

    void SetJobCount(int iCount);
    void SetJobRow(int iIndex);
    void LoadSkin();

    QTableWidget* JobTable() const { return m_pJobTable; }
    QProgressBar* ProgressBar() const { return m_pProgressBar; }

private slots:
    void ok();
    void cancel();
    void timeout();

private:
    const unsigned char* m_pSetting = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QProgressBar* m_pProgressBar = nullptr;
    QTableWidget* m_pJobTable = nullptr;
    QTimer m_CheckTimer;
};

#endif
