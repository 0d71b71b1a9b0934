#ifndef CLOAD_FILE_DIALOG_H
#define CLOAD_FILE_DIALOG_H

// The "Load File" dialog of the operator console: the station's file dialog
// with Ok and Cancel. It hands back the photos picked (or the folder shown),
// the sub-folder choice and one printer choice that carries the console's
// paper group. Its printer area (the AutoSelectPrinters box, a printer list
// and two labels) is built, filled and wired but stays hidden; the printers
// chosen last time stay chosen. No paper-size selector is made: the steps
// that would use one are skipped. Ok on files or a folder that hold no
// picture to load says so and keeps the dialog open.

#include "CKvShellFileDialog.h"
#include "MinilabFileLoad.h"

class CPaperSizeWidget;
class CPrintersListWidget;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QListWidgetItem;
class QPushButton;

class CLoadFileDialog : public CKvShellFileDialog
{
    Q_OBJECT

public:
    CLoadFileDialog(MINILAB_FILE_LOAD_INFO* pLoadInfo, QWidget* parent, Qt::WindowFlags f);
    ~CLoadFileDialog() override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void LoadStyleSheet();
    // The request the dialog was given (a prompt script plays the dialog
    // through it).
    MINILAB_FILE_LOAD_INFO* LoadInfo() const { return m_pLoadInfo; }
    // After an Ok, while the choice loads: the hidden dialog draws no
    // thumbnails.
    void PauseWhileHidden();
    // After an Ok whose load the operator cancelled to choose again: the
    // request's choice (files, printer choice) is emptied and its entry
    // values stand again (the AutoSelectPrinters box as the request has it);
    // the dialog keeps its folder, view and picks, and draws on.
    void PrepareToChooseAgain();

public slots:
    void fileDialogTimer();
    void ok();
    void cancel();
    void autoSelectPrinters(bool checked);
    void printerItemClicked(QListWidgetItem* item);
    void itemSelectionChanged();
    void changePrinterStatus(QString strPrinterName);
    void currentItemChanged(QListWidgetItem* current, QListWidgetItem* previous);
    void buttonClicked(QAbstractButton* button);

private:
    void RedrawEntry(QListWidgetItem* pItem, bool bFrame);
    // The file dialog's view (MINILAB_FILE_VIEW): shown as an operator's
    // press of its button would show it, and read.
    void ShowFileView(int iView);
    int ShownFileView();
    // The station's message box with its "Warning" title and one "Ok".
    void TellWarning(const QString& strText);
    bool Reachable(QWidget* pWidget) const;

    MINILAB_FILE_LOAD_INFO* m_pLoadInfo;
    QPushButton* m_pOkButton;
    QPushButton* m_pCancelButton;
    QCheckBox* m_pAutoSelectCheckBox;
    CPrintersListWidget* m_pPrinterListWidget;
    CPaperSizeWidget* m_pPaperSizeWidget;
    QLabel* m_pPaperStatusLabel;
    QLabel* m_pPaperSizeLabel;
    bool m_bItemSlotsEnabled;
};

#endif
