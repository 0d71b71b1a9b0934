#ifndef MY_DIALOG_H
#define MY_DIALOG_H

// The work dialog's photo picker: the station's file dialog (folder tree
// beside the file list with its "ScanSubFolder" box) set up to choose
// several pictures. For a work with a frame template it also shows the
// template's thumbnail and offers Browse to choose another template. The
// caller fills a request record before the picker runs and reads it back
// after OK; Cancel leaves the record untouched.

#include "CKvShellFileDialog.h"
#include "KVTool5.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>

class CKvMonScene5;
class QCheckBox;
class QLabel;
class QPushButton;

struct MINILAB_PHOTO_PICK_INFO
{
    QStringList lstFiles;       // out: the chosen files
    QString strFolder;          // in: folder to start in; out: the folder shown at OK
    bool bScanSubFolder = false; // in/out: the "ScanSubFolder" box
    int iHasTemplate = 0;       // in: 1 when the work prints into a frame template
    QString strTemplatePath;    // in/out: the template shown
    QString strWorkingFolder;   // in: program folder (plug-ins, translations)
    unsigned char bLanguage = 1;
    QString strDataFolder;      // in: per-user data folder holding "Setting.sqlite"
    int iPaperMask = 0;         // in: bit 0 4x6, bit 1 5x7, bit 2 6x8, bit 3 6x9
    QStringList lstRecently;    // in/out: the recently used frame templates, oldest first, as Browse leaves them
};

class MyDialog : public CKvShellFileDialog
{
    Q_OBJECT

public:
    MyDialog(MINILAB_PHOTO_PICK_INFO* pInfo, QWidget* parent, Qt::WindowFlags f);
    ~MyDialog() override;

    // What the tests look at.
    QPushButton* OkButton() const { return m_pOkBtn; }
    QPushButton* BrowseButton() const { return m_pBrowseBtn; }
    QCheckBox* TemplateCheck() const { return m_pTemplateCheck; }
    QLabel* TemplateLabel() const { return m_pTemplateLabel; }
    QString TemplatePath() const { return m_strTemplatePath; }
    const QImage& TemplateThumbnail() const { return m_imgTemplate; }
    int ThumbnailReads() const { return m_iThumbnailReads; }

private slots:
    void OnOkBtn();
    void OnCancelBtn();
    void OnTimer();
    void OnSelectEFrameCheck(bool bChecked);
    void OnSelectEFrameBtnClick();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Reads the shown template's thumbnail into m_imgTemplate; never called
    // while painting.
    void ReadTemplateThumbnail();
    // Shows the kept thumbnail in the preview label.
    void ShowTemplateThumbnail();
    // Gives the form its one size, fitted to the template's preview.
    void FitForm();

    MINILAB_PHOTO_PICK_INFO* m_pInfo;
    QTimer m_Timer;
    QPushButton* m_pOkBtn = nullptr;
    QString m_strTemplatePath;
    QStringList m_lstRecently; // the recently used templates as the chooser left them
    CKVTool5 m_Tool;
    QCheckBox* m_pTemplateCheck = nullptr;
    QLabel* m_pTemplateLabel = nullptr;
    QPushButton* m_pBrowseBtn = nullptr;
    // The scene plug-in that reads template thumbnails, loaded once (null
    // when it could not be loaded), and the thumbnail painted.
    CKvMonScene5* m_pScene = nullptr;
    QImage m_imgTemplate;
    int m_iThumbnailReads = 0;
};

#endif
