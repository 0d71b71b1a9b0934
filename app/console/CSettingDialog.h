#ifndef CSETTING_DIALOG_H
#define CSETTING_DIALOG_H

// The settings dialog of the console: the print-job folder (the folder of
// the print-job manager, which the texts call the hot folder). The folder is
// shown read-only and changed only through Browse; the console writes it
// when the dialog is accepted. The dialog writes only the record's strData.

#include <QDialog>
#include <QString>

#include <memory>

struct MINILAB_DIALOG_INFO;
struct CSettingDialogForm;
class QFileDialog;

class CSettingDialog : public QDialog
{
    Q_OBJECT

public:
    CSettingDialog(MINILAB_DIALOG_INFO* pInfo, QWidget* parent, Qt::WindowFlags f);
    ~CSettingDialog() override;

    QString Folder() const { return m_strFolder; }
    // Browse's folder chooser ("Find Directory"), opening in a folder: one
    // size and columns that read whole.
    static std::unique_ptr<QFileDialog> MakeFolderChooser(QWidget* pParent, const QString& strFolder);

private slots:
    void on_BrowseButton_clicked();

private:
    QString m_strFolder;
    CSettingDialogForm* m_pForm = nullptr;
    MINILAB_DIALOG_INFO* m_pInfo = nullptr;
};

#endif
