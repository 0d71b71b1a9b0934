#ifndef CKV_WORK_IMAGE_DLG5_H
#define CKV_WORK_IMAGE_DLG5_H

// The station's main working screen: the works open for printing, one per
// (hidden) tab, the current work's pictures as pages of thumbnail cells in
// the thumbnail pool, each cell with its own size, copies, colour and Edit
// controls, and a header with the totals, the page, Add Picture, Main
// Menu, Close and the send button.
//
// The dialog owns its three plug-in objects (pool, text document, scene),
// the per-cell widgets and their button groups; it never owns the works or
// the data block, which belong to the main window. It never arms the idle
// timeout of its base. Everything runs in the GUI thread.

#include "CKvTimeoutDialog5.h"
#include "CKvImgPool5.h"
#include "MinilabDialogs.h"
#include "WorkCellGeometry.h"

#include <QDomDocument>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

class CKvMonScene5;
class CKVTextDoc5;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabBar;
struct MINILAB_IMAGE_INFO;
struct MINILAB_WORK_INFO;

// The 34 controls of one thumbnail cell.
struct MINILAB_CELL_WIDGETS
{
    QLabel* pCountLabel[7] = {};
    QLabel* pYMCDLabel[4] = {};
    QRadioButton* pSizeRadio[7] = {};
    QRadioButton* pYMCDRadio[4] = {};
    QPushButton* pAddBtn[5] = {};
    QPushButton* pDecBtn[5] = {};
    QPushButton* pEditBtn = nullptr;
    QLabel* pEditLabel = nullptr;
};

class CKVWorkImageDlg5 : public CKvTimeoutDialog5
{
    Q_OBJECT
public:
    CKVWorkImageDlg5(MINILAB_WORKDLG_INFO* pDlgInfo, int iScreenWidth, int iScreenHeight, QWidget* parent = nullptr,
                     Qt::WindowFlags f = Qt::WindowFlags());
    ~CKVWorkImageDlg5() override;

    // The cell helpers, public so that the painting can be checked one by
    // one.
    void CheckFirstPrintSize(int iCell);
    void ShowYMCDControls(int iCell, bool bShow);
    void SetCountControlsDisabled(int iCell, bool bDisable, bool bDecDisabled);
    void UpdateYMCDButtons(int iCell, bool bDisableAll, int iValue);
    void LayoutCellControls(int iCell, int x, int y, int w, int h, QWidget* pParent);
    void DrawCellThumbnail(QPainter* p, int iItemIndex, int w, int h, int* pX, int* pY, int* pW, int* pH,
                           const QPixmap* pThumb);
    static QImage LoadScaledImage(const QString& strPath, int iMaxSide);

    // What the tests and the screenshots look at.
    CKvImgPool5* ImagePool() const { return m_pImgPool; }
    CKvMonScene5* MonScene() const { return m_pMonScene; }
    CKVTextDoc5* TextDoc() const { return m_pTextDoc; }
    const QList<MINILAB_CELL_WIDGETS>& CellWidgets() const { return m_listCellWidgets; }
    const QList<QButtonGroup*>& SizeGroups() const { return m_listSizeGroup; }
    const QList<QButtonGroup*>& YMCDGroups() const { return m_listYMCDGroup; }
    QButtonGroup* AddDecGroup() const { return m_pAddDecGroup; }
    QMenu* PassMenu() const { return m_pPassMenu; }
    int CellCount() const { return m_iCellCount; }
    int ThumbWidth() const { return m_iThumbWidth; }
    int ThumbHeight() const { return m_iThumbHeight; }
    int MontMarginW() const { return m_iMontMarginW; }
    int MontMarginH() const { return m_iMontMarginH; }
    int TranslationReads() const { return m_iTranslationReads; }
    int PictureFileReads() const { return m_iPictureFileReads; }
    QString StyleSheetFile() const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    void next(int ItemIndex);
    void Print(bool boPriority, MINILAB_WORK_INFO* pWorkInfo);
    void CloseWorkImageDialog();
    void AddPic(QStringList listFileNames, bool boScanSub, int iJobIndex, QString strFramePath);
    void AddPaperSize(MINILAB_WORK_INFO* pCurWorkInfo);
    void CloseAWork(int iWorkIndex);

private slots:
    void OnLeftPage();
    void OnRightPage();
    void OnPagePrintBtn();
    void OnPriorityPrintBtn();
    void OnPrintBtn();
    void OnWorkTabBarChange(int index);
    void OnChangeViewBtn();
    void OnApplySetBtn();
    void OnMainMenuBtn();
    void OnHoldSetCheck();
    void OnAutoColor();
    void OnCloseCurWorkBtn();
public slots: // reached by the pool's paint and by the tests alike
    void OnDrawItem(P_CUSTOM_ITEM_DRAW_INFO pCustomDrawInfo);
private slots:
    void OnYMCDBtnGroup(int id);
    void OnCountBtnGroup(int id);
    void OnADDDecBtnGroup(int id);
    void OnItemClick(const int index, const int icopy);
public slots:
    void OnTurnBegin();
private slots:
    void OnRightClickMenu(QGraphicsSceneContextMenuEvent* contextMenuEvent, int itemIndex);
    void OnMenuPass(QAction* pAction);
    void OnItemPress(QGraphicsSceneMouseEvent* event, int itemIndex);
    void OnItemMouseMove(QGraphicsSceneMouseEvent* event, int itemIndex);
    void OnAddPictureBtn();
    void OnAddSizeBtn();
    void OnSearchBtn();
    void OnFocusChange(QWidget* old, QWidget* now);
    void OnMoveLeftBtn();
    void OnMoveRightBtn();
    void OnMoveUpBtn();
    void OnMoveDownBtn();
    void OnRotateLeftBtnClick();
    void OnRotateRightBtnClick();
    void OnZoomInBtnClick();
    void OnZoomOutBtClick();
public slots:
    void ChangeHoldSettingText(int iItemIndex);
    void ChangeTotalPrintText(int iPrintCount);
private slots:
    void OnFunction1BtnClick();
    void OnFunction2BtnClick();
    void OnFunction3BtnClick();
    void OnFunction4BtnClick();
    void OnFunction5BtnClick();
    void OnFunction6BtnClick();
    void OnFunction7BtnClick();
    void OnFunction8BtnClick();
    void OnFunction9BtnClick();
    void OnPaperFinishBtn(bool bChecked);
    void OnItemDoubleClick(QGraphicsSceneMouseEvent* mouseEvent, int iItemIndex);

private:
    MINILAB_WORKDLG_INFO* m_pDlgInfo = nullptr;
    QList<MINILAB_CELL_WIDGETS> m_listCellWidgets;
    QList<MINILAB_WORK_INFO*>* m_pWorkList = nullptr;
    CKvImgPool5* m_pImgPool = nullptr;
    CKvMonScene5* m_pMonScene = nullptr;
    CKVTextDoc5* m_pTextDoc = nullptr;
    bool m_boInitializing = true;
    bool m_boMinimized = false;
    int m_iPressItem = -1;
    int m_iMenuItem = -1;
    QString m_strAppPath;
    QLabel* m_pCurPageLabel = nullptr;
    QLabel* m_pTotalPrintLabel = nullptr;
    QLabel* m_pCountLabel[7] = {};
    QTabBar* m_pWorkTabBar = nullptr;
    QCheckBox* m_pHoldSettingCheck = nullptr;
    QCheckBox* m_pAutoColorCheck = nullptr;
    QPixmap m_pixDefault;
    QPixmap m_pixPass;
    QList<QButtonGroup*> m_listYMCDGroup;
    QList<QButtonGroup*> m_listSizeGroup;
    QButtonGroup* m_pAddDecGroup = nullptr;
    QPushButton* m_pLeftPageBtn = nullptr;
    QPushButton* m_pRightPageBtn = nullptr;
    QPushButton* m_pChangeViewBtn = nullptr;
    QPushButton* m_pPriorityPrintBtn = nullptr;
    QPushButton* m_pPagePrintBtn = nullptr;
    QPushButton* m_pPrintBtn = nullptr;
    QPushButton* m_pAddPicBtn = nullptr;
    QPushButton* m_pAddSizeBtn = nullptr;
    QPushButton* m_pApplySettingBtn = nullptr;
    QPushButton* m_pSearchBtn = nullptr;
    QPushButton* m_pMovLeftBtn = nullptr;
    QPushButton* m_pMovRightBtn = nullptr;
    QPushButton* m_pMovUpBtn = nullptr;
    QPushButton* m_pMovDownBtn = nullptr;
    QPushButton* m_pRotateLeftBtn = nullptr;
    QPushButton* m_pRotateRightBtn = nullptr;
    QLineEdit* m_pSearchEdit = nullptr;
    QPushButton* m_pMainMenuBtn = nullptr;
    QPushButton* m_pCloseCurWorkBtn = nullptr;
    QPushButton* m_pZoomInBtn = nullptr;
    QPushButton* m_pZoomOutBtn = nullptr;
    QPushButton* m_pFunctionBtn[9] = {};
    int m_iMoveItem = -1;
    double m_dPressX = 0.0;
    double m_dPressY = 0.0;
    QMenu* m_pPassMenu = nullptr;
    QAction* m_pPassAction = nullptr;
    QAction* m_pBlackWhiteAction = nullptr;
    QPushButton* m_pPaperFinishBtn = nullptr;
    QLabel* m_pTopBGLabel = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pPrintLabel = nullptr;
    int m_iThumbHeight = 220;
    int m_iThumbWidth = 220;
    int m_iCellCount = 0;
    QLabel* m_pToolBarBGLabel = nullptr;
    int m_iScreenHeight = 0;
    int m_iScreenWidth = 0;
    int m_iMontMarginW = 40;
    int m_iMontMarginH = 20;

    // The translation document, read once per dialog.
    QDomDocument m_translation;
    bool m_boTranslationLoaded = false;
    int m_iTranslationReads = 0;
    // The pictures read for the 6xN family's cells of the current page.
    struct PagePicture
    {
        QString strPath;
        int iRotate = 0;
        QImage image;
    };
    QHash<int, PagePicture> m_pagePictures;
    const MINILAB_WORK_INFO* m_pPagePicturesWork = nullptr;
    int m_iPictureFileReads = 0;

    void InitPlugins();
    void LoadSkin();
    void LayoutWidgets();
    void SetTabOrders();
    void UpdatePageButtons();
    void LoadFirstItemPicture();
    QString Translate(const QString& strText);
    MINILAB_WORK_INFO* CurrentWork() const;
    bool IsCurrentItem(int iItemIndex) const;
    QImage PagePictureOf(MINILAB_WORK_INFO* pWork, int iItemIndex);
    void DrawFileItem(P_CUSTOM_ITEM_DRAW_INFO pInfo);
    void DrawKioskItem(P_CUSTOM_ITEM_DRAW_INFO pInfo);
    // The function buttons of the image-editing codes 4 to 31.
    void SetFunctionButtonsDisabled(bool bDisabled);
    void MakeCell(int c, const MINILAB_WORK_INFO* pWork);
    void ReleaseCells();
};

#endif
