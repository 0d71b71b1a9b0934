#ifndef CFILESAVEDLG_H
#define CFILESAVEDLG_H

// The small dialog in which the operator picks the file and the print size
// for saving the edited picture: an embedded save-file dialog with a size
// chooser below it. The folder used last is remembered per user in
// "ImageSave.xml".

#include <QDialog>
#include <QString>

class QFileDialog;

// One flag per print-size code in code order (4x6 first, 6xN last).
struct SaveSizeFlags
{
    bool bSize[7] = {};
};

class CFileSaveDlg : public QDialog
{
    Q_OBJECT

public:
    CFileSaveDlg(SaveSizeFlags flags, QWidget* parent = nullptr, Qt::WindowFlags f = Qt::WindowFlags());
    ~CFileSaveDlg() override;

    // The settings file: the per-user folder's "ImageSave.xml".
    static QString SettingFile();

    int m_iSaveSizeCode = 0;   // code of the chosen row, read after acceptance
    int m_iSaveSizeIndex = 0;  // the selected row
    int m_aiSizeCode[7] = {};  // code of each row, in row order
    QString m_strSaveFolder;   // folder the file dialog opens in; after acceptance the one to remember
    QString m_strSaveFile;     // the chosen file after acceptance
    QFileDialog* m_pFileDialog = nullptr;
    QString m_strSettingFile;

private slots:
    void SavePaperSizeChange(int iSavePaperSize);
    void FolderSelectionOK();
};

#endif
