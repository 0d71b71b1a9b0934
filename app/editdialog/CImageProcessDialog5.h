#ifndef CIMAGE_PROCESS_DIALOG5_H
#define CIMAGE_PROCESS_DIALOG5_H

// The single-image edit dialog: one picture of the current work at a time in
// the montage view, at the checked print size with its print range framed,
// beside the adjusters, the colour balance, the print sizes and copies and
// the three function pages (print range, picture rescale, red eye). Every
// control writes into the picture's own record in the work's item list at
// once; leaving the dialog hands nothing back.
//
// The main window creates it over its whole client area with the start
// record MINILAB_IMAGEDLG_INFO and connects its four signals. The first
// picture is loaded 300 ms after the first paint, not in the constructor.
//
// The view, the scenes and the text document are plug-ins; every handler
// checks what it uses, so a missing plug-in leaves a dialog that opens with
// its editing controls disabled and can still be left.

#include "CKvTimeoutDialog5.h"
#include "MinilabImageInfo.h"

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QTimer>

class CKVTextDoc5;
class CKvListItem5;
class CKvMonScene5;
class CKvMonView5;
class QButtonGroup;
class QCheckBox;
class QDoubleValidator;
class QFrame;
class QGroupBox;
class QIntValidator;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabWidget;
struct MINILAB_IMAGEDLG_INFO;
struct MINILAB_WORK_INFO;

class CImageProcessDialog5 : public CKvTimeoutDialog5
{
    Q_OBJECT

public:
    CImageProcessDialog5(MINILAB_IMAGEDLG_INFO* pInfo, int iWidth, int iHeight, QWidget* parent = nullptr,
                         Qt::WindowFlags f = Qt::WindowFlags());
    ~CImageProcessDialog5() override;

signals:
    void Print(bool boPriority, MINILAB_WORK_INFO* workInfo);
    void CloseWorkImageDialog();
    void ToPrevious();
    void fillStruct(int itemIndex);

private slots:
    void slotHoldSetting(bool bHold);
    void slotApplySetting();
    void slotDefaultSetting();
    void slotChangeView();
    void slotMainMenu();
    void slotCancelView();
    void slotFocusChange(QWidget* oldWidget, QWidget* newWidget);
    void slotAutoColor(bool bOn);
    void slotChangeSharpnessByButton();
    void slotSetSharpnessBySlider(int sharpness);
    void slotSetSharpness(QString strSharpness);
    void slotChangeSaturationByButton();
    void slotSetSaturationBySlider(int saturation);
    void slotSetSaturation(QString strSaturation);
    void slotChangeBrightnessByButton();
    void slotSetBrightnessBySlider(int brightness);
    void slotSetBrightness(QString strBrightness);
    void slotChangeContrastByButton();
    void slotSetContrastBySlider(int contrast);
    void slotSetContrast(QString strContrast);
    void slotChangeGammaByButton();
    void slotSetGammaBySlider(int gamma);
    void slotSetGamma(QString strGamma);
    void slotSetGammaByEdit(QString strGamma);
    void slotSetRedEyeState(bool redEye);
    void slotChangeRedEyeArea();
    void slotApplyRedEye();
    void slotUndoRedEye();
    void slotDefaultRedEye();
    void slotSetYmcdIncrementState();
    void slotChangeYmcd();
    void slotChangeCopies();
    void slotPrintCurImage();
    void slotSetItem();
    void slotSaveImage();
    void slotPriorityPrint();
    void slotPrint();
    void TabWidgetChanged(int index);
    void slotChangeSizeSelection(int iSize);
    void slotPassAction(bool bPass);
    void slotMoveCropRect();
    void slotRotate();
    void slotZoomInOut();
    void slotMoveCropPos();
    void slotMoveLayerPos();
    void slotDoubleClickChangeView(QMouseEvent& event);
    void slotInitItem();
    void setContorlEnable(bool bEnable);
    void OnPaperFinishBtn(bool checked);
    void slotPopupPassMenu(QMouseEvent& event);
    void slotBlackWhiteAction(bool bBlackWhite);
    void slotClose();
    void slotChangeImageEffectCatalog();
    void slotApplyImageEffect(int iEffect);

public:
    // Record operations; they use nothing of the dialog but the size choice
    // and the work scene.
    bool IsSizePosEmpty(MINILAB_IMAGE_INFO* p, int iSizeIndex);
    void StoreSizePos(MINILAB_IMAGE_INFO* p, int iSizeIndex);
    void CopyCopies(MINILAB_IMAGE_INFO* pDst, MINILAB_IMAGE_INFO* pSrc);
    MINILAB_IMAGE_REGION* GetCheckedSizePos(MINILAB_IMAGE_INFO* p);
    void CopyEffectSettings(MINILAB_IMAGE_INFO* pDst, MINILAB_IMAGE_INFO* pSrc);
    void CopyImageProcessParam(MINILAB_IMAGE_INFO* pSrc, MINILAB_IMAGE_INFO* pDst);
    // Restore data of the current picture: 0x01 its edit state (the kiosk
    // order's scene file), 0x10 its copies. The writes are carried out 250
    // ms after the first pending change, before another picture is shown or
    // the dialog is left, and on FlushPendingWrites.
    void SaveRestoreData(unsigned int flags);
    void FlushPendingWrites();

    // The picture at the checked print size.
    void ShowPrintSizePreview(MINILAB_IMAGE_INFO* pParam);
    void ShowPrintSizeFrame();
    void RefitCropAfterRotate(float fAngle);
    void CompleteSizeCrops();
    void UpdatePrintTotals();
    void UpdatePreview();
    // Scene builds made by UpdatePreview and the picture display so far.
    int PreviewBuildCount() const { return m_iPreviewBuilds; }
    // Times pending restore or log writes were carried out.
    int StoredWriteCount() const { return m_iStoredWrites; }

    void InitImageView();
    void LoadCurrentImage();
    void ShowImageParam(MINILAB_IMAGE_INFO* pParam);
    void ShowWorkSizes();
    void ShowCurrentSizeOnly();
    void ShowSizeCopies();
    void UpdateAdjustControls();
    // The checked colour-balance channel stepped by iIncrement (clamped to
    // -100 to 100); one channel shown, stored and applied.
    void ChangeYmcdValue(int iIncrement);
    void SetYmcdValue(int iChannel, int iValue);
    void SetLayoutGeometry();
    void LoadSkin();
    // The move and zoom buttons of the page from the checked size's range or
    // placement; then the saved-picture log.
    void UpdateMoveButtons();
    // Shows the low-resolution icon over the view unless the part of the
    // picture inside the checked size's print range has the pixels that
    // print needs (at the station's resolution factor) and the picture is
    // no poor JPEG.
    void UpdateLowResolutionIcon();
    // Steps of the print range (boImage false) or the picture placement of
    // the checked size: iDirection 0 left, 1 right, 2 up, 3 down; iStep 1
    // smaller, -1 larger.
    void MoveCropOrImage(int iStep, int iDirection, bool boImage);
    void ZoomCropOrImage(int iStep, bool boImage);
    // iDelta copies more of size iSizeId (1 to 7) for the finish the paper
    // button selects; never below 0.
    void ChangeCopies(int iSizeId, int iDelta);
    // The current work handed to the main window (ahead of the queue with
    // bPriority); a work it refuses stays open. Then the next work is shown.
    void PrintWork(bool bPriority);
    void ShowNextWork();
    bool CropInBox() const { return m_boCropInBox; }
    bool LayerInBox() const { return m_boLayerInBox; }

    // "Hold setting", translated, with "(n)" for a held picture index.
    QString HoldSettingText(int iHeldIndex);

    // The picture whose opening record Cancel restores; the state of the
    // first-load timer and of the restore scene.
    int OpeningItemIndex() const { return m_iOpeningIndex; }
    bool InitTimerActive() const { return m_tmInit.isActive(); }
    bool HasRestoreScene() const { return m_pRestoreScene != nullptr; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void CreateControls();
    void HandleKeyPress(QKeyEvent* e);
    void PlaceSizeRadios();
    void TakeOpeningCopy();
    void UpdateRedEyeRadiusButtons(double r);
    void LeaveToPrevious();
    MINILAB_WORK_INFO* CurrentWork() const;
    // A kiosk work's picture without its scene file.
    bool KioskSceneMissing();
    // The current picture becomes the only selected one of the list.
    void SelectOnlyCurrent();
    // The current picture's own record, made (with the work's default
    // copies) when it has none; null without a work or list.
    MINILAB_IMAGE_INFO* CurrentRecord(bool bCreate);
    int CheckedSize() const;
    void MarkPreviewStale() { m_baLastBuild.clear(); }
    QByteArray PreviewInputs(const MINILAB_IMAGE_INFO* pParam) const;
    void ScheduleWrites();
    void ScheduleLog();
    // The default print range of size c (1 to 7) in the 480 box.
    QRectF DefaultCropOfSize(int c);
    // A record recorded in another box is rescaled whole into the 480 box.
    void RescaleInto480(MINILAB_IMAGE_INFO* pRecord);
    // Where the picture lies in the 480 box for the checked size: the
    // record's placement, else the picture's layer as the scene shows it.
    MINILAB_IMAGE_REGION ShownPlacement(const MINILAB_IMAGE_INFO* pRecord);
    // The placement one "Zoom out" makes of P: two preview pixels narrower,
    // the picture's proportions kept; one that covered range is moved the
    // shortest way under it again.
    MINILAB_IMAGE_REGION ZoomedOutPlacement(const MINILAB_IMAGE_REGION& P, const QRectF& range);
    // Whether "Zoom out" can make the picture at P smaller: its box is at
    // least 100 pixels each way and, where it covers range, the smaller
    // picture still covers it.
    bool CanZoomPictureOut(const MINILAB_IMAGE_REGION& P, const QRectF& range);
    // The integer adjusters (0 sharpness, 1 saturation, 2 brightness, 3
    // contrast): set by text, by slider, by button.
    void SetAdjuster(int iAdjuster, const QString& strText);
    void SlideAdjuster(int iAdjuster, int iValue);
    void StepAdjuster(int iAdjuster);
    // The brightness block from iBrightness corrected by iD.
    void WriteBrightnessBlock(MINILAB_IMAGE_INFO* pRecord);

    int m_iHeight;
    int m_iWidth;
    MINILAB_IMAGE_INFO m_stImageParam;
    MINILAB_IMAGEDLG_INFO* m_pDlgInfo;
    CKvListItem5* m_pListItem = nullptr;
    CKvMonScene5* m_pMonScene = nullptr;
    CKvMonScene5* m_pRestoreScene = nullptr;
    CKvMonScene5* m_pWorkScene = nullptr;
    CKvMonView5* m_pMonView = nullptr;
    CKVTextDoc5* m_pTextDoc = nullptr;
    bool m_boFirstPaint = true;
    QTimer m_tmInit;
    int m_iItemCount = 0;
    int m_iItemIndex = 0;
    int m_iCurrentTab = 0;
    bool m_boCreated = false;
    bool m_boCropInBox = false;
    bool m_boLayerInBox = false;
    bool m_boRedEyeState = false;
    bool m_boKeyHandled = false;
    QString m_strAppPath;
    unsigned char m_bLanguage = 1;
    double m_dResolutionFactor = 0.5;

    // The form, in creation order.
    QFrame* BackgroundFrame = nullptr;
    QPushButton* changeViewButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QCheckBox* holdSettingButton = nullptr;
    QPushButton* applySettingButton = nullptr;
    QPushButton* defaultSettingButton = nullptr;
    QPushButton* mainMenuButton = nullptr;
    QPushButton* autoColorButton = nullptr;
    QLabel* sharpnessTextLabel = nullptr;
    QLineEdit* sharpnessEdit = nullptr;
    QPushButton* sharpnessDecreaseButton = nullptr;
    QSlider* sharpnessSlider = nullptr;
    QPushButton* sharpnessIncreaseButton = nullptr;
    QLabel* saturationTextLabel = nullptr;
    QLineEdit* saturationEdit = nullptr;
    QPushButton* saturationDecreaseButton = nullptr;
    QSlider* saturationSlider = nullptr;
    QPushButton* saturationIncreaseButton = nullptr;
    QLabel* brightnessTextLabel = nullptr;
    QLineEdit* brightnessEdit = nullptr;
    QPushButton* brightnessDecreaseButton = nullptr;
    QSlider* brightnessSlider = nullptr;
    QPushButton* brightnessIncreaseButton = nullptr;
    QLabel* contrastTextLabel = nullptr;
    QLineEdit* contrastEdit = nullptr;
    QPushButton* contrastDecreaseButton = nullptr;
    QSlider* contrastSlider = nullptr;
    QPushButton* contrastIncreaseButton = nullptr;
    QLabel* gammaTextLabel = nullptr;
    QLineEdit* gammaEdit = nullptr;
    QPushButton* gammaDecreaseButton = nullptr;
    QSlider* gammaSlider = nullptr;
    QPushButton* gammaIncreaseButton = nullptr;
    QRadioButton* yRadio = nullptr;
    QRadioButton* mRadio = nullptr;
    QRadioButton* cRadio = nullptr;
    QRadioButton* dRadio = nullptr;
    QButtonGroup* m_pYmcdButtonGroup = nullptr;
    QPushButton* addYmcd_Y = nullptr;
    QPushButton* subtractYmcd_Y = nullptr;
    QPushButton* addYmcd_M = nullptr;
    QPushButton* subtractYmcd_M = nullptr;
    QPushButton* addYmcd_C = nullptr;
    QPushButton* subtractYmcd_C = nullptr;
    QPushButton* addYmcd_K = nullptr;
    QPushButton* subtractYmcd_K = nullptr;
    QButtonGroup* m_pSizeButtonGroup = nullptr;
    QRadioButton* m_pSizeRadio[MINILAB_SIZE_SLOTS] = {};    // "4X6Radio" ... "6XNRadio"
    QLabel* m_pSizeCopiesLabel[MINILAB_SIZE_SLOTS] = {};    // "4X6Label" ... "6XNLabel"
    QPushButton* addCopyButton = nullptr;
    QPushButton* subtractCopyButton = nullptr;
    QPushButton* previousItemButton = nullptr;
    QLabel* itemIndexLabel = nullptr;
    QPushButton* nextItemButton = nullptr;
    QGroupBox* jobInfoBox = nullptr;
    QLabel* printCountLabel = nullptr;
    QLabel* m_pTotalSizeLabel[MINILAB_SIZE_SLOTS] = {}; // "totalPrint4X6Label" ...
    QLabel* m_pCountLabel[MINILAB_SIZE_SLOTS] = {};     // "count4X6Label" ...
    QPushButton* SaveImageButton = nullptr;
    QPushButton* PrintCurImageButton = nullptr;
    QPushButton* priorityPrintButton = nullptr;
    QPushButton* printButton = nullptr;
    QTabWidget* FunctionTab = nullptr;
    QFrame* TabWidgetBGFrame = nullptr;
    QPushButton* moveTopButton = nullptr;
    QPushButton* moveLeftButton = nullptr;
    QPushButton* moveBottomButton = nullptr;
    QPushButton* moveRightButton = nullptr;
    QLabel* RotateTextLabel = nullptr;
    QLineEdit* RotateEdit = nullptr;
    QPushButton* RotateLeftButton = nullptr;
    QPushButton* RotateRightButton = nullptr;
    QPushButton* RotateLeft90Button = nullptr;
    QPushButton* RotateRight90Button = nullptr;
    QPushButton* RectReduceButton = nullptr;
    QPushButton* RectEnlargeButton = nullptr;
    QPushButton* ImageZoomInButton = nullptr;
    QPushButton* ImageZoomOutButton = nullptr;
    QLabel* tipsRedEyeTextLabel = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QPushButton* leftButton = nullptr;
    QPushButton* rightButton = nullptr;
    QPushButton* zoomInButton = nullptr;
    QPushButton* zoomOutButton = nullptr;
    QLabel* tipsTextLabel = nullptr;
    QPushButton* originButton = nullptr;
    QPushButton* undoButton = nullptr;
    QPushButton* applyRedEyeButton = nullptr;
    QLabel* FileNameLabel = nullptr;
    QPushButton* PaperFinishButton = nullptr;

    int m_iImageWidth = -1;
    int m_iImageHeight = -1;
    QLabel* m_pTopBGLabel = nullptr;
    QLabel* m_pTitleLabel = nullptr;

    int m_iCurPrintSize = -1;
    bool m_bGammaUpdating = false;
    QString m_strPassText;
    QString m_strBlackWhiteText;
    QLabel* passLabel = nullptr;
    QLabel* m_pLowResolutionLabel = nullptr; // "lowResolutionLabel"

    // The picture whose record m_stImageParam copies (Cancel restores only
    // into it).
    MINILAB_WORK_INFO* m_pOpeningWork = nullptr;
    int m_iOpeningIndex = -1;

    // The inputs of the last scene build; empty when the scene or the frame
    // was changed otherwise since.
    QByteArray m_baLastBuild;
    int m_iPreviewBuilds = 0;
    int m_iStoredWrites = 0;

    // A scene build in progress. A plug-in's message box runs an event loop
    // inside the build; the first-load timer firing there would clear the
    // scene the build is still drawing into. The load waits for the build
    // to end instead.
    class SceneBuild
    {
    public:
        explicit SceneBuild(CImageProcessDialog5* p) : m_p(p) { ++m_p->m_iSceneBuilds; }
        ~SceneBuild();
        SceneBuild(const SceneBuild&) = delete;
        SceneBuild& operator=(const SceneBuild&) = delete;

    private:
        CImageProcessDialog5* m_p;
    };
    int m_iSceneBuilds = 0;
    bool m_boInitDeferred = false;

    // A call into the scene plug-ins that builds the preview. No second
    // build starts inside one: a plug-in's message box runs an event loop,
    // where the slider's page repeat or a held button's auto-repeat would
    // clear the scene the first build still draws into. Requests made
    // meanwhile are merged into one more build (or load) after it. The
    // effect plug-ins the record's blocks need are looked for first, once
    // per dialog; the blocks of a missing one are left out of the preview,
    // so its failure is reported once and not on every build.
    class PluginCall
    {
    public:
        PluginCall(CImageProcessDialog5* p, MINILAB_IMAGE_INFO* pRecord);
        ~PluginCall();
        PluginCall(const PluginCall&) = delete;
        PluginCall& operator=(const PluginCall&) = delete;

    private:
        CImageProcessDialog5* m_p;
        MINILAB_IMAGE_INFO* m_pRecord;
        void* m_pHeld[MINILAB_EFFECT_SLOTS] = {};
        bool m_boHeldRedEye = false;
        unsigned char m_bRedEyeCount = 0;
    };
    // True while a build runs; the request is then noted for the build after.
    bool BuildRunning(bool boLoad);
    void RunMergedBuild();
    // Whether effect plug-in k (the order of the kinds in the loader) can be
    // loaded; tried once per dialog, which reports a missing one once.
    bool EffectPluginPresent(int k);
    int m_iPluginCalls = 0;
    bool m_boBuildWanted = false;
    bool m_boLoadWanted = false;
    signed char m_cEffectPlugin[4] = {0, 0, 0, 0}; // 0 not tried, 1 present, -1 missing

    // Writes waiting for the coalescing timer, for one picture.
    QTimer m_tmWrites;
    unsigned int m_uPendingRestore = 0;
    bool m_boPendingLog = false;
    MINILAB_WORK_INFO* m_pPendingWork = nullptr;
    int m_iPendingIndex = -1;
};

#endif
