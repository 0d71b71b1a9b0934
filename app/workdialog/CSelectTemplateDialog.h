#ifndef CSELECT_TEMPLATE_DIALOG_H
#define CSELECT_TEMPLATE_DIALOG_H

// The template chooser: frame templates (table eFrame) or ID-photo templates
// (table IdPhoto) of the settings database, narrowed by paper size and group
// or by paper, area and application, with a preview and a strip of the
// recently used templates. Its two skin files place every widget.

#include "RunSelectTemplateDialog.h"

#include <QDialog>
#include <QSqlDatabase>

class CKvImgRW5;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSize;
class QTableWidget;
class QTableWidgetItem;

// The ID-photo template tree, read once when the chooser opens; each level
// is a list in the database's row order.
struct ID_TEMPLATE_INFO
{
    int iUserDefine = 0;
    QString strGroupName;
    QString strFileName;
    QString strCaption; // the application's size in mm, a space, the layout's name
    ID_TEMPLATE_INFO* pNext = nullptr;
};

struct ID_APPLICATION_INFO
{
    int iTemplateCount = 0;
    QString strRegionName;
    QString strRegion;
    QString strApplicationName;
    QString strName;
    QString strMm;
    QString strInch;
    QString strId1Width;
    QString strId1Height;
    QString strId2Width;
    QString strId2Height;
    int iIdUnit = 0;
    ID_TEMPLATE_INFO* pFirstTemplate = nullptr;
    ID_APPLICATION_INFO* pNext = nullptr;
};

struct ID_AREA_INFO
{
    int iApplicationCount = 0;
    QString strArea;
    ID_APPLICATION_INFO* pFirstApplication = nullptr;
    ID_AREA_INFO* pNext = nullptr;
};

struct ID_PAPER_INFO
{
    int iAreaCount = 0;
    int iPaperId = 0;
    QString strPaperKey;
    ID_AREA_INFO* pFirstArea = nullptr;
    ID_PAPER_INFO* pNext = nullptr;
};

class CSelectTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    CSelectTemplateDialog(MINILAB_SELECT_TEMPLATE_INFO* pInfo, QWidget* parent = nullptr,
                          Qt::WindowFlags f = Qt::WindowFlags());
    ~CSelectTemplateDialog() override;

    // The connection name the chooser opens its database under.
    static QString ConnectionName();

private slots:
    void ok();
    void cancel();
    void temlpateItemClicked(QTableWidgetItem* item);
    void recentlyItemClicked(QListWidgetItem* item);
    void IdRegionChanged(int i);
    void ApplicationChanged(int i);
    void PaperSizeChanged(int i);
    void EFrameRegionChanged(int i);

private:
    void LoadSkin();
    void LoadIdPhotoTree(int iTemplateType);
    void FreeIdPhotoTree();
    void FillPhotoSizeComboBox(unsigned char bTemplateType);
    void FillTopicNameComboBox();
    void FillFrameTemplateTable();
    void FillRegionNameComboBox();
    void FillApplicationComboBox();
    void FillIdTemplateTable();
    QString GetSelectedTemplatePath();
    void UpdatePreview();
    void UpdateOkButton();
    void AddRecentlyItem(QListWidget* pList, const QString& strPath, const QSize& size);
    void SelectTemplateByPath();
    void ShowBlankPreview();
    bool TemplateUsable(const QString& strPath);

    MINILAB_SELECT_TEMPLATE_INFO* m_pTemplateInfo;
    QListWidget* m_pRecentlyListWidget = nullptr;
    QLabel* m_pRecentlyLabel = nullptr;
    QGroupBox* m_pRecentlyGroupBox = nullptr;
    QGroupBox* m_pTemplateGroupBox = nullptr;
    QPushButton* m_pOkButton = nullptr;
    QPushButton* m_pCancelButton = nullptr;
    QLabel* m_pTemplatePaperSizeLabel = nullptr;
    QLabel* m_pPhotoSizeLabel = nullptr;
    QComboBox* m_pPhotoSizeComboBox = nullptr;
    QComboBox* m_pRegionNameComboBox = nullptr;
    QComboBox* m_pApplicationComboBox = nullptr;
    QComboBox* m_pTopicNameComboBox = nullptr;
    QTableWidget* m_pTemplateTableWidget = nullptr;
    QLabel* m_pShowTemplateLabel = nullptr;
    CKvImgRW5* m_pImgRW = nullptr;
    QSqlDatabase m_db;
    int m_iIdPaperCount = 0;
    ID_PAPER_INFO* m_pIdPaperList = nullptr;
    ID_PAPER_INFO* m_pCurIdPaper = nullptr;
    ID_APPLICATION_INFO* m_pCurIdApplication = nullptr;
    ID_AREA_INFO* m_pCurIdArea = nullptr;
    bool m_boDbOpen = false; // false after a database that would not open: nothing can be chosen
};

#endif
