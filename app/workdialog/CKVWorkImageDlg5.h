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
#include <QRectF>
#include <QSize>
#include <QString>

#include <mutex>
#include <thread>

#include "MinilabImageInfo.h"
#include "WorkPrintCounts.h"

class CKvMonScene5;
class CKVTextDoc5;
class QAction;
class QButtonGroup;
class QCheckBox;
class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneMouseEvent;
class QLabel;
class QLibrary;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTimer;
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
    // fShownTurn: the turn of the shown print size's placement (degrees);
    // the caption gives the picture's size as it lies after that turn.
    void DrawCellThumbnail(QPainter* p, int iItemIndex, int w, int h, int* pX, int* pY, int* pW, int* pH,
                           const QPixmap* pThumb, float fShownTurn = 0.0f);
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
    // Cells composed through the scene so far (a repaint of an unchanged
    // cell shows its kept composition).
    int CellComposeCount() const { return m_iCellComposes; }
    QString StyleSheetFile() const;

    // The picture steps: one change of one item's record, redrawn and
    // saved. Item -1 (copies only) is the current item.
    void AdjustItemByCode(int iItemIndex, int iCode);
    void ChangeItemCopies(int iStep, bool bSingleOnly, int iItemIndex);
    void ChangeItemYMCD(int iStep, int iItemIndex, int iButtonId);
    void ChangeCheckedYMCD(int iStep);
    void AdjustSelectedByCode(int iCode);
    bool IsPrintRegionEmpty(MINILAB_IMAGE_INFO* p, int iSize) const;
    int GetPrintRegionFromScene(MINILAB_IMAGE_INFO* p, int iSize);
    bool CopyHoldSetting(MINILAB_IMAGE_INFO* pDst, const MINILAB_IMAGE_INFO* pSrc);
    void CopyImageParam(const MINILAB_IMAGE_INFO* pSrc, MINILAB_IMAGE_INFO* pDst);

    // The selection within the page and the current item.
    void ClickSizeRadio(int iCode, bool boVisibleOnly);
    void MoveSelectedItem(int iDirection);
    void MoveCellSelection(int iDirection);
    void SelectCellByCountButton(int iButtonId);
    void SelectCellByYMCDButton(int iButtonId);
    void SelectCellByAddDecButton(int iButtonId);
    void ClickYMCDOfSelected(int iChannel);
    void OpenSelectedPicture();

    // Works and pages.
    void RebuildWorkTabs();
    void ShowWorkOfTab(int iTab);
    void TurnPage(bool boForward);
    void CloseCurrentWork();
    // Hands the current work to the main window for printing; it leaves the
    // dialog only when the main window took it.
    void SendCurrentWork(bool bPriority);

    // The prints of a work per size class (pCounts: 7 entries, glossy and
    // matte together, or null) and in total, as the header shows them:
    // kiosk works by their frames, passed pictures nothing, two-up off,
    // edit-mode copies from the table read when the work was shown.
    int CountWorkTotal(MINILAB_WORK_INFO* pWork, int* pCounts);
    // The edit-mode copies of the work shown (read once per shown work).
    const EditModeCopies& ShownEditModeCopies() const { return m_editModeCopies; }
    QTabBar* WorkTabBar() const { return m_pWorkTabBar; }
    // The order's own entries of the picture steps (settings and copies)
    // are written a moment after the last step of a run (a held button
    // writes each picture once, not once a repetition), and at once before
    // the work is switched, sent, closed or handed to the editor, and when
    // the dialog hides or goes. The saved-picture log, which a restart
    // reads, is written at every step.
    void FlushPendingWrites();
    int StoredWriteCount() const { return m_iStoredWrites; }
    QPushButton* FunctionButton(int k) const { return k >= 0 && k < 9 ? m_pFunctionBtn[k] : nullptr; }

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
    // The pool skin's mark of a picture too small for its print, and its
    // place in the cell.
    QPixmap m_pixPoorMark;
    QPoint m_ptPoorMark;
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
        bool bMirror = false;
    };
    QHash<int, PagePicture> m_pagePictures;
    const MINILAB_WORK_INFO* m_pPagePicturesWork = nullptr;
    int m_iPictureFileReads = 0;
    // The composed picture of each cell of the page last painted, kept with
    // the key of all it was composed from (picture, sizes, frame, record).
    struct CellRender
    {
        QByteArray key;
        QPixmap picture;
        QRectF paper;
        bool bLowResolution = false; // the picture inside the frame is too small for its print
    };
    QHash<int, CellRender> m_cellRenders;
    // The libraries a cell's composition creates objects of, kept mapped
    // while the dialog lives.
    QList<QLibrary*> m_keptLibraries;
    const MINILAB_WORK_INFO* m_pCellRendersWork = nullptr;
    int m_iCellComposes = 0;
    QByteArray CellRenderKey(MINILAB_WORK_INFO* pWork, int iItemIndex, qint64 llPictureKey, int iRenderClass, int iw,
                             int ih, const QSize& print, const QString& strPreview,
                             const MINILAB_IMAGE_INFO* pRecord) const;
    CellRender* KeptCellRender(MINILAB_WORK_INFO* pWork, int iItemIndex, const QByteArray& key);
    void KeepCellRender(int iItemIndex, const CellRender& render);

    void InitPlugins();
    void LoadSkin();
    void LayoutWidgets();
    void SetTabOrders();
    void UpdatePageButtons();
    void ReadCellPictures(CKvListItem5* pList);
    void LoadFirstItemPicture();
    void TakeFirstItemPicture(CKvListItem5* pList, const QString& strPath, int iRotate, const QImage& image);
    // Item 0's picture, read off the GUI thread when the list has only its
    // embedded thumbnail; joined before the dialog goes. The reader leaves
    // what it read here (under the lock) and asks the dialog's thread to
    // take it.
    std::thread m_firstPictureReader;
    struct FirstItemPicture
    {
        CKvListItem5* pList = nullptr;
        QString strPath;
        int iRotate = 0;
        QImage image;
    };
    std::mutex m_firstPictureLock;
    FirstItemPicture m_firstPicture;
    Q_INVOKABLE void TakeReadFirstItemPicture();
    QString Translate(const QString& strText);
    MINILAB_WORK_INFO* CurrentWork() const;
    bool IsCurrentItem(int iItemIndex) const;
    QImage PagePictureOf(MINILAB_WORK_INFO* pWork, int iItemIndex);
    void DrawFileItem(P_CUSTOM_ITEM_DRAW_INFO pInfo);
    void DrawKioskItem(P_CUSTOM_ITEM_DRAW_INFO pInfo);
    // The poor-resolution mark of the pool skin in strSkin, and the mark
    // drawn on a cell whose picture is too small for its print.
    void LoadPoorMark(const QString& strSkin);
    void DrawPoorMark(QPainter* pPainter, int iItem, bool bLowResolution);
    // The function buttons of the image-editing codes 4 to 31.
    void SetFunctionButtonsDisabled(bool bDisabled);
    void MakeCell(int c, const MINILAB_WORK_INFO* pWork);
    void ReleaseCells();

    // The common frame of the picture steps. R: BeginItemStep finds the
    // record in use (the item's own, or the default record filled with the
    // work's copies) and the cell's size; false when there is no work, list
    // or item. P: PrepareItemStep gives a loose item without a record of
    // its own a new one (the default crop frame of the class, the copies,
    // the reference size, the layer position of this item's own
    // composition) and an own record without a position its position;
    // with boTakeCrops the new record takes all seven crop frames of the
    // record in use instead of computing one. S: FinishItemStep redraws the
    // item and saves it: the scene file and the saved-picture log, or with
    // boCopies the order file's copies and the saved-picture log, then a
    // repaint of the dialog. The step's destructor clears the default
    // record (never an own one).
    struct ItemStep
    {
        int iItem = -1;
        int iCell = -1;
        int iSizeId = -1; // the checked id of the cell's size group, -1 none
        int iClass = -1;  // iSizeId % 7
        bool bOwn = false;
        bool bKiosk = false;
        bool bComposed = false; // the scene holds this item's picture
        MINILAB_WORK_INFO* pWork = nullptr;
        MINILAB_IMAGE_INFO* pRecord = nullptr;
        MINILAB_IMAGE_INFO defaultRecord;
        ItemStep();
        ~ItemStep();
        ItemStep(const ItemStep&) = delete;
        ItemStep& operator=(const ItemStep&) = delete;
    };
    bool BeginItemStep(int iItemIndex, ItemStep* pStep);
    void PrepareItemStep(ItemStep* pStep, bool boTakeCrops = false);
    void FinishItemStep(ItemStep* pStep, bool boCopies = false);
    // The default crop frame of the item for a size class, in thumbnail
    // units; composes the item's picture in the dialog's scene.
    QRectF DefaultCropFrame(MINILAB_WORK_INFO* pWork, int iItemIndex, int iClass);
    // Composes the item's picture with the record for a size class in the
    // dialog's scene, as the cell painting does (so the scene's picture
    // layer is this item's).
    bool ComposeItemForClass(MINILAB_WORK_INFO* pWork, int iItemIndex, MINILAB_IMAGE_INFO* pRecord, int iClass);
    // The print pixel size of a size class for the item; class 6 without a
    // size of its own is the picture's size.
    QSize PrintSizeOfClass(MINILAB_WORK_INFO* pWork, int iItemIndex, int iClass) const;
    // The cell's checked size id (-1 none).
    int CheckedSizeId(int iCell) const;

    // Questions and hand-overs leave the keyboard to the box they open.
    void ReleaseKeyboardGrab();
    void RestoreKeyboardGrab();
    // The skinned OK/Cancel question of this dialog; 1 for OK.
    int AskWorkQuestion(const QString& strText);
    // Emits Print with the keyboard released; true when the main window
    // took the work (state 2).
    bool HandWorkToPrint(bool bPriority, MINILAB_WORK_INFO* pWork);
    // The edit hand-over of one picture: stop reading, the cell's class + 1
    // as the edit size, next(item).
    void OpenItemInEditor(int iItemIndex);
    void SelectOnlyCellItem(int iCell);

    bool m_boKeyboardGrabbed = false;
    // Pending saves: item -> 1 settings, 2 copies (or both) of m_pPendingWork.
    QHash<int, int> m_pendingWrites;
    MINILAB_WORK_INFO* m_pPendingWork = nullptr;
    QTimer* m_pWriteTimer = nullptr;
    int m_iStoredWrites = 0;
    void QueueItemWrite(MINILAB_WORK_INFO* pWork, int iItemIndex, bool boCopies);
    void QueueItemSave(MINILAB_WORK_INFO* pWork, int iItemIndex, int iWhat);
    // The edit-mode copies of the work shown, read when it is shown.
    EditModeCopies m_editModeCopies;
    const MINILAB_WORK_INFO* m_pEditModeCopiesWork = nullptr;
    void ReadShownEditModeCopies(MINILAB_WORK_INFO* pWork);
    // The table for a work: the one read for the work shown, an unread one
    // (the database is asked) for any other.
    const EditModeCopies& EditCopiesOf(const MINILAB_WORK_INFO* pWork) const;
    // The label "page/pages".
    void UpdatePageLabel();

    // Crop moves, marks, page print, adding (43).
public:
    // The crop frame of the single selected item for the size checked in its
    // cell: moved by 2 x iStep units (1 left, 2 right, 3 up, 4 down), turned
    // by a quarter turn, zoomed by one hundredth (1 in, -1 out).
    void MoveCropRect(int iStep, int iDirection);
    void RotateSelectedItem(bool bRight);
    // After the picture of size class iClass took a new turn: the picture
    // fitted into the box and its frame brought onto it.
    void TakeFrameOntoTurnedPicture(ItemStep* pStep, int iClass);
    void TurnAsHeld(ItemStep* pStep, const float* pfTurnsBefore, const MINILAB_IMAGE_INFO* pHeld);
    void ZoomCropRect(int iDirection);
    // The adjustment action iCode on the single selected item.
    void AdjustSelectedItem(int iCode);
    // Inverts the Pass mark of the single selected item.
    void TogglePassSelectedItem();
    int PressItem() const { return m_iPressItem; }
    int MoveItem() const { return m_iMoveItem; }
    int MenuItem() const { return m_iMenuItem; }
    QAction* PassAction() const { return m_pPassAction; }
    QAction* BlackWhiteAction() const { return m_pBlackWhiteAction; }

private:
    // The page on screen: its crop frames and positions completed and saved.
    void PreparePageItems();
    // The count labels of the page: glossy or matte by Paper Finish.
    void RefreshPageCounts();
    // The language of the data block.
    unsigned char Language() const;
    // R for the crop steps: exactly one selected item, in a kiosk work only
    // one with a scene file.
    bool BeginSelectedStep(ItemStep* pStep, bool boKioskSceneOnly);
    // The item's crop frame of its class in the current picture box: the
    // record brought to the box first, the default frame when none is
    // stored (bStore: the default frame stored into an own record).
    QRectF StepCropFrame(ItemStep* pStep, bool bStore);
    // Where the item's picture lies in the picture box for its class: the
    // stored placement (after StepCropFrame brought it to the box), or the
    // picture fitted whole and centred as a cell without one shows it.
    MINILAB_IMAGE_REGION StepPlacement(ItemStep* pStep);
    // The part of a frame that prints: its width at its page's proportions
    // (a template's window: the frame itself).
    QRectF PrintedPartOf(ItemStep* pStep, const QRectF& frame) const;
    // Redraw and the saved-picture log, without a settings entry.
    void RedrawAndLogItem(MINILAB_WORK_INFO* pWork, int iItemIndex);
    // The end of a crop step: the order's copies entry, redraw and log.
    void SaveCropStep(ItemStep* pStep);
    // The pool's selected items in ascending order, taken before any of
    // them changes.
    QList<int> SelectedItemsNow();
    // The item range [*pFirst, *pEnd) of the page on screen; false when
    // there is no page (no pool, list or cells).
    bool VisiblePage(int* pFirst, int* pEnd);
};

#endif
