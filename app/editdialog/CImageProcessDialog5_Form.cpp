// The edit dialog's form: every control with its name, text, range and
// connection, the print-size choice, the two layouts and the skins.

#include "CImageProcessDialog5.h"

#include "CKvListItem5.h"
#include "CKvMonView5.h"
#include "ImageRecordParts.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "SkinFiles.h"
#include "TranslateLookups.h"
#include "WorkPrintCounts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDomDocument>
#include <QDoubleValidator>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QSlider>
#include <QTabWidget>

namespace {

// Builds the edit dialog's controls, decides which print sizes are offered, and places and skins
// everything for the window's width. CreateControls has to come first, because the layout methods
// use the control pointers it stores. After that, resizeEvent records the new width and height,
// and LoadSkin and SetLayoutGeometry both choose the small or the large design from that width.
// The size radios carry state of their own: ShowWorkSizes and ShowCurrentSizeOnly show or hide
// them, and PlaceSizeRadios reads those flags to arrange what is left.
const char* const kSizeTexts[MINILAB_SIZE_SLOTS] = {"4X6", "5X7", "6X8", "6X9", "8X10", "8X12", "6XN"};

// Returns the pointer it was given, with its own type, so that a control can be created, named and
// assigned in one expression. The object name is also what a style sheet's #name selectors match,
// so renaming a control can cut it off from its skin rule.
template <class T>
T* Named(T* p, const char* name)
{
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

// The parent owns the button. With bAutoRepeat set, a button held down emits clicked again and
// again, so a slot connected to such a button has to bear many calls in quick succession.
QPushButton* NewButton(QWidget* parent, const char* name, const QString& strText, bool bAutoRepeat)
{
    QPushButton* p = Named(new QPushButton(strText, parent), name);
    p->setAutoRepeat(bAutoRepeat);
    return p;
}

QLabel* NewLabel(QWidget* parent, const char* name, const QString& strText = QString())
{
    return Named(new QLabel(strText, parent), name);
}

// Whether a control shows once its window does: not hidden on purpose.
bool IsOffered(const QWidget* p)
{
    // isVisible() is false for each child as long as the window is not shown, so it cannot answer
    // this during CreateControls. Qt's two attributes can: a control counts as hidden only if it
    // is hidden and a call asked for that. A new radio on which neither show nor hide was called
    // therefore counts as offered.
    return !(p->testAttribute(Qt::WA_WState_ExplicitShowHide) && p->testAttribute(Qt::WA_WState_Hidden));
}

} // namespace

QString CImageProcessDialog5::HoldSettingText(int iHeldIndex)
{
    QDomDocument doc;
    // The document is loaded anew at each call. The folder comes from m_pDlgInfo if there is one,
    // otherwise from m_strAppPath.
    LoadTranslationDocument(m_bLanguage, m_pDlgInfo ? m_pDlgInfo->strAppFolder : m_strAppPath, &doc);
    QString strText = LookupTranslation(&doc, QStringLiteral("CImageProcessDialog5"), QStringLiteral("Hold setting"));
    // The index counts from 0 and is shown from 1: 2 adds "(3)". A negative index, which
    // CreateControls passes when nothing is held, leaves the text without a number.
    if (iHeldIndex >= 0)
        strText += QStringLiteral("(%1)").arg(iHeldIndex + 1);
    return strText;
}

// The order of the steps matters. Siblings stack in order of creation, so BackgroundFrame, made
// first, lies under the dialog's later controls. A slot connected early can also run before later
// controls exist, which is why several values below are set before their signal is connected.
void CImageProcessDialog5::CreateControls()
{
    // May be null. The steps below then show no held setting, leave every size offered and create
    // the save button.
    MINILAB_WORK_INFO* pWork = CurrentWork();
    // 1
    BackgroundFrame = Named(new QFrame(this), "BackgroundFrame");
    changeViewButton = NewButton(this, "changeViewButton", tr("Finish"), false);
    connect(changeViewButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotChangeView);
    CancelButton = NewButton(this, "CancelButton", tr("Cancel"), false);
    connect(CancelButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotCancelView);
    holdSettingButton = Named(new QCheckBox(tr("Hold setting"), this), "holdSettingButton");
    connect(holdSettingButton, &QCheckBox::toggled, this, &CImageProcessDialog5::slotHoldSetting);
    holdSettingButton->hide();
    applySettingButton = NewButton(this, "applySettingButton", tr("Apply setting"), false);
    applySettingButton->hide();
    // 2: the held setting of the work, through the same text helper as the
    // hold slot.
    if (pWork && pWork->pHoldParam) {
        // The box starts unchecked and toggled is already connected, so setChecked(true) runs
        // slotHoldSetting at once. The index is kept here and written back after that call, so
        // that the work ends up with the index it came with, whatever the slot stores.
        const int iHeld = pWork->iHoldImageIndex;
        holdSettingButton->setChecked(true);
        applySettingButton->setEnabled(true);
        pWork->iHoldImageIndex = iHeld;
        holdSettingButton->setText(HoldSettingText(iHeld));
    } else {
        holdSettingButton->setText(HoldSettingText(-1));
        // A new check box is already unchecked, so this emits no toggled signal and
        // slotHoldSetting does not run on this path.
        holdSettingButton->setChecked(false);
        applySettingButton->setEnabled(false);
    }
    connect(applySettingButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotApplySetting);
    // 3
    defaultSettingButton = NewButton(this, "defaultSettingButton", tr("Default"), false);
    connect(defaultSettingButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotDefaultSetting);
    mainMenuButton = NewButton(this, "mainMenuButton", tr("Main menu"), false);
    connect(mainMenuButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotMainMenu);
    mainMenuButton->hide();
    QGroupBox* pColorBox = Named(new QGroupBox(tr("Color Setting"), this), "ColorSettingBox");
    pColorBox->hide();
    autoColorButton = NewButton(this, "autoColorButton", tr("Auto Color"), false);
    autoColorButton->setCheckable(true);
    connect(autoColorButton, &QPushButton::toggled, this, &CImageProcessDialog5::slotAutoColor);

    // 4: the five adjusters.
    struct Adjuster
    {
        const char* names[5]; // label, edit, lower, slider, raise
        QString strText;
        // These point at the dialog's own members; the loop below creates each control and stores
        // it through them.
        QLabel** ppLabel;
        QLineEdit** ppEdit;
        QPushButton** ppLower;
        QSlider** ppSlider;
        QPushButton** ppRaise;
        // The slider's range. The edit's validator uses it too, except in the gamma row.
        int iMin, iMax;
        bool bSetValue;
        void (CImageProcessDialog5::*textSlot)(QString);
        // Connected to both the lower and the raise button, and without an argument that tells
        // them apart.
        void (CImageProcessDialog5::*buttonSlot)();
        void (CImageProcessDialog5::*sliderSlot)(int);
    };
    const Adjuster adjusters[] = {
        {{"sharpnessTextLabel", "sharpnessEdit", "sharpnessDecreaseButton", "sharpnessSlider",
          "sharpnessIncreaseButton"},
         tr("Sharpness"), &sharpnessTextLabel, &sharpnessEdit, &sharpnessDecreaseButton, &sharpnessSlider,
         &sharpnessIncreaseButton, 0, 100, true, &CImageProcessDialog5::slotSetSharpness,
         &CImageProcessDialog5::slotChangeSharpnessByButton, &CImageProcessDialog5::slotSetSharpnessBySlider},
        {{"saturationTextLabel", "saturationEdit", "saturationDecreaseButton", "saturationSlider",
          "saturationIncreaseButton"},
         tr("Saturation"), &saturationTextLabel, &saturationEdit, &saturationDecreaseButton, &saturationSlider,
         &saturationIncreaseButton, -100, 100, false, &CImageProcessDialog5::slotSetSaturation,
         &CImageProcessDialog5::slotChangeSaturationByButton, &CImageProcessDialog5::slotSetSaturationBySlider},
        {{"brightnessTextLabel", "brightnessEdit", "brightnessDecreaseButton", "brightnessSlider",
          "brightnessIncreaseButton"},
         tr("Brightness"), &brightnessTextLabel, &brightnessEdit, &brightnessDecreaseButton, &brightnessSlider,
         &brightnessIncreaseButton, -100, 100, false, &CImageProcessDialog5::slotSetBrightness,
         &CImageProcessDialog5::slotChangeBrightnessByButton, &CImageProcessDialog5::slotSetBrightnessBySlider},
        {{"contrastTextLabel", "contrastEdit", "contrastDecreaseButton", "contrastSlider",
          "contrastIncreaseButton"},
         tr("Contrast"), &contrastTextLabel, &contrastEdit, &contrastDecreaseButton, &contrastSlider,
         &contrastIncreaseButton, -100, 100, false, &CImageProcessDialog5::slotSetContrast,
         &CImageProcessDialog5::slotChangeContrastByButton, &CImageProcessDialog5::slotSetContrastBySlider},
        {{"gammaTextLabel", "gammaEdit", "gammaDecreaseButton", "gammaSlider", "gammaIncreaseButton"},
         tr("Gamma"), &gammaTextLabel, &gammaEdit, &gammaDecreaseButton, &gammaSlider, &gammaIncreaseButton, 1,
         1799, false, &CImageProcessDialog5::slotSetGammaByEdit, &CImageProcessDialog5::slotChangeGammaByButton,
         &CImageProcessDialog5::slotSetGammaBySlider},
    };
    for (const Adjuster& a : adjusters) {
        *a.ppLabel = NewLabel(this, a.names[0], a.strText);
        QLineEdit* pEdit = Named(new QLineEdit(this), a.names[1]);
        pEdit->setAlignment(Qt::AlignCenter);
        // Gamma is the one row whose edit and slider use different scales: the edit takes decimals
        // from 0.1 to 9.99, while the slider runs over whole numbers from 1 to 1799. The row is
        // recognised by the address of its member, so its place in the table is free.
        if (a.ppEdit == &gammaEdit) {
            auto* pValidator = new QDoubleValidator(0.1, 9.99, 2, this);
            pValidator->setRange(0.1, 9.99, 2);
            // Standard notation refuses exponents, so text such as 1e0 cannot be entered.
            pValidator->setNotation(QDoubleValidator::StandardNotation);
            pEdit->setValidator(pValidator);
        } else {
            pEdit->setValidator(new QIntValidator(a.iMin, a.iMax, this));
        }
        // textChanged fires at each keystroke and also when code calls setText. The validator lets
        // unfinished text such as a lone "-" through for the ranges that start at -100, so the
        // text slots have to cope with input that is not yet a number.
        connect(pEdit, &QLineEdit::textChanged, this, a.textSlot);
        *a.ppEdit = pEdit;
        QPushButton* pLower = NewButton(this, a.names[2], QString(), true);
        connect(pLower, &QPushButton::clicked, this, a.buttonSlot);
        *a.ppLower = pLower;
        QSlider* pSlider = Named(new QSlider(Qt::Horizontal, this), a.names[3]);
        // Set before valueChanged is connected. Gamma's minimum of 1 pushes the new slider from 0
        // to 1, and with the connection in place that would already call slotSetGammaBySlider
        // while later controls are still missing.
        pSlider->setRange(a.iMin, a.iMax);
        pSlider->setTickPosition(QSlider::TicksBelow);
        // Integer division: 0 to 100 gives a tick every 25, -100 to 100 every 50, and gamma's 1 to
        // 1799 every 449 (1798 / 4, rounded down).
        pSlider->setTickInterval((a.iMax - a.iMin) / 4);
        if (a.bSetValue)
            pSlider->setValue(0);
        connect(pSlider, &QSlider::valueChanged, this, a.sliderSlot);
        *a.ppSlider = pSlider;
        QPushButton* pRaise = NewButton(this, a.names[4], QString(), true);
        connect(pRaise, &QPushButton::clicked, this, a.buttonSlot);
        *a.ppRaise = pRaise;
    }

    // 5: the colour balance.
    const char* const letterNames[4] = {"yLabel", "mLabel", "cLabel", "dLabel"};
    const char* const radioNames[4] = {"yRadio", "mRadio", "cRadio", "dRadio"};
    const char* const letters[4] = {"Y", "M", "C", "D"};
    QRadioButton** const radios[4] = {&yRadio, &mRadio, &cRadio, &dRadio};
    for (int j = 0; j < 4; ++j) {
        // No member keeps these letter labels; they stay hidden and can be found again by object
        // name.
        QLabel* pLetter = NewLabel(this, letterNames[j], QStringLiteral("<b>%1</b>").arg(tr(letters[j])));
        pLetter->setAlignment(Qt::AlignCenter);
        pLetter->hide();
        QRadioButton* pRadio = Named(new QRadioButton(QStringLiteral("0"), this), radioNames[j]);
        connect(pRadio, &QRadioButton::clicked, this, &CImageProcessDialog5::slotSetYmcdIncrementState);
        *radios[j] = pRadio;
    }
    m_pYmcdButtonGroup = new QButtonGroup(this);
    m_pYmcdButtonGroup->setExclusive(true);
    // The ids 0 to 3 are the channel's place in the order Y, M, C, D. The size group below
    // differs: its ids start at 1.
    for (int j = 0; j < 4; ++j)
        m_pYmcdButtonGroup->addButton(*radios[j], j);
    connect(m_pYmcdButtonGroup, &QButtonGroup::idClicked, this, &CImageProcessDialog5::slotSetYmcdIncrementState);
    struct Step
    {
        QPushButton** pp;
        const char* name;
    };
    // The fourth channel is called D in the radios and K in these two buttons. They belong
    // together: SetLayoutGeometry puts the K buttons above dRadio.
    const Step steps[] = {{&addYmcd_Y, "addYmcd_Y"}, {&subtractYmcd_Y, "subtractYmcd_Y"},
                          {&addYmcd_M, "addYmcd_M"}, {&subtractYmcd_M, "subtractYmcd_M"},
                          {&addYmcd_C, "addYmcd_C"}, {&subtractYmcd_C, "subtractYmcd_C"},
                          {&addYmcd_K, "addYmcd_K"}, {&subtractYmcd_K, "subtractYmcd_K"}};
    for (const Step& s : steps) {
        *s.pp = NewButton(this, s.name, QString(), true);
        connect(*s.pp, &QPushButton::clicked, this, &CImageProcessDialog5::slotChangeYmcd);
    }

    // 6: the print sizes.
    m_pSizeButtonGroup = new QButtonGroup(this);
    QFont smallFont = font();
    smallFont.setPixelSize(12);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        QRadioButton* pRadio = new QRadioButton(QString::fromLatin1(kSizeTexts[k]), this);
        pRadio->setObjectName(QString::fromLatin1(kSizeTexts[k]) + QStringLiteral("Radio"));
        // The first size keeps the dialog's font; the others use the 12-pixel one.
        if (k > 0)
            pRadio->setFont(smallFont);
        m_pSizeRadio[k] = pRadio;
        QLabel* pCopies = new QLabel(QStringLiteral("<b>%1</b>").arg(tr("")), this);
        pCopies->setObjectName(QString::fromLatin1(kSizeTexts[k]) + QStringLiteral("Label"));
        pCopies->setAlignment(Qt::AlignCenter);
        m_pSizeCopiesLabel[k] = pCopies;
        // The id is the slot plus 1, so 4X6 is 1 and 6XN is 7. slotChangeSizeSelection receives
        // this number and stores it through piEditCounter, and ShowWorkSizes reads it back; code
        // that indexes an array with it has to subtract 1.
        m_pSizeButtonGroup->addButton(pRadio, k + 1);
    }
    // idClicked follows a user's click, not setChecked. When ShowWorkSizes preselects a size, this
    // connection therefore does not start slotChangeSizeSelection.
    connect(m_pSizeButtonGroup, &QButtonGroup::idClicked, this, &CImageProcessDialog5::slotChangeSizeSelection);

    // 7: copies and picture navigation.
    addCopyButton = NewButton(this, "addCopyButton", QString(), true);
    // Both copy buttons share this slot, which compares the sender with the two members to get +1
    // or -1.
    connect(addCopyButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotChangeCopies);
    subtractCopyButton = NewButton(this, "subtractCopyButton", QString(), true);
    connect(subtractCopyButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotChangeCopies);
    previousItemButton = NewButton(this, "previousItemButton", tr(""), true);
    connect(previousItemButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotSetItem);
    itemIndexLabel = NewLabel(this, "itemIndexLabel");
    itemIndexLabel->setAlignment(Qt::AlignCenter);
    nextItemButton = NewButton(this, "nextItemButton", tr(""), true);
    connect(nextItemButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotSetItem);
    previousItemButton->hide();
    itemIndexLabel->hide();
    nextItemButton->hide();

    // 8: the job box.
    jobInfoBox = Named(new QGroupBox(tr("Job Information"), this), "jobInfoBox");
    jobInfoBox->hide();
    NewLabel(jobInfoBox, "totalPrintLabel", tr("Total print:"))->setAlignment(Qt::AlignCenter);
    printCountLabel = NewLabel(jobInfoBox, "printCountLabel");
    printCountLabel->setAlignment(Qt::AlignCenter);
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        const QString strSize = QString::fromLatin1(kSizeTexts[k]);
        m_pTotalSizeLabel[k] = new QLabel(strSize, jobInfoBox);
        m_pTotalSizeLabel[k]->setObjectName(QStringLiteral("totalPrint") + strSize + QStringLiteral("Label"));
        m_pTotalSizeLabel[k]->setAlignment(Qt::AlignCenter);
        m_pCountLabel[k] = new QLabel(jobInfoBox);
        m_pCountLabel[k]->setObjectName(QStringLiteral("count") + strSize + QStringLiteral("Label"));
        m_pCountLabel[k]->setAlignment(Qt::AlignCenter);
    }

    // 9
    if (pWork && pWork->strKioskName.isEmpty())
        ShowWorkSizes();
    else
        PlaceSizeRadios();
    // 10
    if (!pWork || pWork->strIDTemplate.isEmpty()) {
        // Created only if there is no work or the work's strIDTemplate is empty. Otherwise nothing
        // is assigned to SaveImageButton here, so code that uses it has to allow for its absence.
        SaveImageButton = NewButton(this, "SaveImageButton", tr(""), false);
        connect(SaveImageButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotSaveImage);
        SaveImageButton->hide();
    }
    // 11
    PrintCurImageButton = NewButton(jobInfoBox, "PrintCurImageButton", tr("Print the image"), false);
    connect(PrintCurImageButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotPrintCurImage);
    priorityPrintButton = NewButton(jobInfoBox, "priorityPrintButton", tr("Priority print"), false);
    connect(priorityPrintButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotPriorityPrint);
    printButton = NewButton(jobInfoBox, "printButton", tr("Print"), false);
    connect(printButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotPrint);

    // 12: the function pages; the controls lie over the tab widget.
    FunctionTab = Named(new QTabWidget(this), "FunctionTab");
    // The pages hold nothing but an empty label. The tools made below are children of FunctionTab
    // itself, so QTabWidget does not show or hide them when the page changes; what differs from
    // page to page is up to TabWidgetChanged.
    FunctionTab->addTab(new QLabel(QString()), QStringLiteral("Print Range"));
    FunctionTab->addTab(new QLabel(QString()), QStringLiteral("Image Rescale"));
    FunctionTab->addTab(new QLabel(QString()), QStringLiteral("Red Eye Correction"));
    // Connected after the pages are added, because adding the first page makes it current and
    // emits currentChanged. TabWidgetChanged would then run before the tools exist. The direct
    // call with 0 at the end of this method takes the place of that signal.
    connect(FunctionTab, &QTabWidget::currentChanged, this, &CImageProcessDialog5::TabWidgetChanged);
    // Created before the tools, so that it lies above the empty pages but below the buttons that
    // follow.
    TabWidgetBGFrame = Named(new QFrame(FunctionTab), "TabWidgetBGFrame");

    // 13
    QWidget* pTab = FunctionTab;
    // With the tab widget as parent, the positions of these controls count from its corner, which
    // the table in SetLayoutGeometry relies on.
    moveTopButton = NewButton(pTab, "moveTopButton", tr(""), true);
    moveLeftButton = NewButton(pTab, "moveLeftButton", tr(""), true);
    moveBottomButton = NewButton(pTab, "moveBottomButton", tr(""), true);
    moveRightButton = NewButton(pTab, "moveRightButton", tr(""), true);
    for (QPushButton* p : {moveTopButton, moveLeftButton, moveBottomButton, moveRightButton})
        connect(p, &QPushButton::clicked, this, &CImageProcessDialog5::slotMoveCropRect);
    RotateTextLabel = NewLabel(pTab, "RotateTextLabel", tr("Angle"));
    RotateEdit = Named(new QLineEdit(pTab), "RotateEdit");
    RotateLeftButton = NewButton(pTab, "RotateLeftButton", tr(""), true);
    RotateRightButton = NewButton(pTab, "RotateRightButton", tr(""), true);
    RotateLeft90Button = NewButton(pTab, "RotateLeft90Button", tr("Rotate -90"), true);
    RotateRight90Button = NewButton(pTab, "RotateRight90Button", tr("Rotate 90"), true);
    for (QPushButton* p : {RotateLeftButton, RotateRightButton, RotateLeft90Button, RotateRight90Button})
        connect(p, &QPushButton::clicked, this, &CImageProcessDialog5::slotRotate);
    RectReduceButton = NewButton(pTab, "RectReduceButton", tr("Reduce"), true);
    RectEnlargeButton = NewButton(pTab, "RectEnlargeButton", tr("Enlarge"), true);
    ImageZoomInButton = NewButton(pTab, "ImageZoomInButton", tr("Zoom in"), true);
    ImageZoomOutButton = NewButton(pTab, "ImageZoomOutButton", tr("Zoom out"), true);
    for (QPushButton* p : {RectReduceButton, RectEnlargeButton, ImageZoomInButton, ImageZoomOutButton})
        connect(p, &QPushButton::clicked, this, &CImageProcessDialog5::slotZoomInOut);
    tipsRedEyeTextLabel =
        NewLabel(pTab, "tipsRedEyeTextLabel", tr("Drag the cursor over the red eye area then press Apply"));
    tipsRedEyeTextLabel->setWordWrap(true);
    upButton = NewButton(pTab, "upButton", tr(""), true);
    downButton = NewButton(pTab, "downButton", tr(""), true);
    leftButton = NewButton(pTab, "leftButton", tr(""), true);
    rightButton = NewButton(pTab, "rightButton", tr(""), true);
    zoomInButton = NewButton(pTab, "zoomInButton", tr("Enlarge"), true);
    zoomOutButton = NewButton(pTab, "zoomOutButton", tr("Reduce"), true);
    for (QPushButton* p : {upButton, downButton, leftButton, rightButton, zoomInButton, zoomOutButton})
        connect(p, &QPushButton::clicked, this, &CImageProcessDialog5::slotChangeRedEyeArea);
    tipsTextLabel = NewLabel(
        pTab, "tipsTextLabel",
        tr("Tip:Use the arrow buttons and increase/decrease buttons to modify photo's print range"));
    tipsTextLabel->setWordWrap(true);
    originButton = NewButton(pTab, "originButton", tr("Default"), false);
    connect(originButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotDefaultRedEye);
    undoButton = NewButton(pTab, "undoButton", tr("Undo"), false);
    connect(undoButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotUndoRedEye);
    applyRedEyeButton = NewButton(pTab, "applyRedEyeButton", tr("Apply"), false);
    connect(applyRedEyeButton, &QPushButton::clicked, this, &CImageProcessDialog5::slotApplyRedEye);

    // 14
    slotSetRedEyeState(false);

    // 15
    FileNameLabel = NewLabel(this, "FileNameLabel");
    FileNameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FileNameLabel->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Normal, false));
    // It has no place on the form; the loading keeps its text and hides it.
    FileNameLabel->hide();
    PaperFinishButton = NewButton(this, "PaperFinishButton", QStringLiteral("Paper Finish"), false);
    PaperFinishButton->setText(QStringLiteral("Glossy"));
    // Checked stands for matte: ChangeCopies and ShowCurrentSizeOnly then use iMattePrintCount,
    // otherwise iPrintCount. The unchecked start thus agrees with the text "Glossy".
    PaperFinishButton->setCheckable(true);
    PaperFinishButton->setChecked(false);
    // clicked, unlike toggled, is not emitted by setChecked, so code that sets the finish does not
    // run OnPaperFinishBtn and has to bring the text and counts up to date itself.
    connect(PaperFinishButton, &QPushButton::clicked, this, &CImageProcessDialog5::OnPaperFinishBtn);
    PaperFinishButton->hide();

    // 16: the tab chain, closed on itself, and the controls without focus.
    QWidget* const chain[] = {defaultSettingButton, holdSettingButton,   applySettingButton,
                              previousItemButton,   nextItemButton,      changeViewButton,
                              mainMenuButton,       sharpnessEdit,       sharpnessDecreaseButton,
                              sharpnessIncreaseButton, saturationEdit,   saturationDecreaseButton,
                              saturationIncreaseButton, brightnessEdit,  brightnessDecreaseButton,
                              brightnessIncreaseButton, contrastEdit,    contrastDecreaseButton,
                              contrastIncreaseButton, gammaEdit,         gammaDecreaseButton,
                              gammaIncreaseButton,  autoColorButton,     addYmcd_Y,
                              subtractYmcd_Y,       addCopyButton,       subtractCopyButton,
                              FunctionTab,          PrintCurImageButton, priorityPrintButton,
                              printButton,          defaultSettingButton};
    // Links each control to its right neighbour. Because defaultSettingButton stands at both ends,
    // the last link leads from printButton back to the start. Each control in the chain must
    // already exist in this window, so this comes after all the creating steps.
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);
    // Tab passes these controls by, and a click on one leaves the keyboard focus where it was. The
    // mouse still operates them.
    for (QWidget* p : {static_cast<QWidget*>(sharpnessSlider), static_cast<QWidget*>(saturationSlider),
                       static_cast<QWidget*>(brightnessSlider), static_cast<QWidget*>(contrastSlider),
                       static_cast<QWidget*>(gammaSlider), static_cast<QWidget*>(yRadio),
                       static_cast<QWidget*>(mRadio), static_cast<QWidget*>(cRadio), static_cast<QWidget*>(dRadio),
                       static_cast<QWidget*>(m_pSizeRadio[0]), static_cast<QWidget*>(m_pSizeRadio[1]),
                       static_cast<QWidget*>(m_pSizeRadio[2]), static_cast<QWidget*>(m_pSizeRadio[3])})
        p->setFocusPolicy(Qt::NoFocus);

    // 17
    yRadio->setChecked(true);
    TabWidgetChanged(0);
}

// Offers the sizes the work prints and checks one of them: the remembered size if the work prints
// it, otherwise the first that it does. With id 2 remembered and boSize true for slots 0 and 3
// only, the first test fails and the loop checks 4X6 at slot 0. If the work prints no size,
// nothing is checked here. The choice is not written back to piEditCounter.
void CImageProcessDialog5::ShowWorkSizes()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    // Without a counter the value is -1, which fails the range test below just as an unknown id
    // does.
    const int iRemembered = (m_pDlgInfo && m_pDlgInfo->piEditCounter) ? *m_pDlgInfo->piEditCounter : -1;
    bool boSelected = false;
    if (iRemembered >= 1 && iRemembered <= MINILAB_SIZE_SLOTS && pWork->boSize[iRemembered - 1]) {
        m_pSizeRadio[iRemembered - 1]->setChecked(true);
        boSelected = true;
    }
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        const bool boPrints = pWork->boSize[k];
        // A call to setVisible also marks the radio as shown or hidden on purpose, which IsOffered
        // looks for. That is why the placing comes after the loop.
        m_pSizeRadio[k]->setVisible(boPrints);
        m_pSizeCopiesLabel[k]->setVisible(boPrints);
        if (boPrints && !boSelected) {
            m_pSizeRadio[k]->setChecked(true);
            boSelected = true;
        }
    }
    PlaceSizeRadios();
}

// Narrows the choice to the size in m_iCurPrintSize and shows its count for the selected finish.
// If the picture's record cannot be had, the radios stay as they were; if the size is out of
// range, all of them end up hidden.
void CImageProcessDialog5::ShowCurrentSizeOnly()
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pWork)
        return;
    MINILAB_IMAGE_INFO local;
    InitImageProcessParam(&local);
    // GetItemImageInfo gets the address of this pointer and so can point it elsewhere. The counts
    // are therefore read through p, while the clearing at the end goes to the local record and
    // happens whether the call succeeded or not.
    MINILAB_IMAGE_INFO* p = &local;
    if (GetItemImageInfo(&p, pWork, m_iItemIndex)) {
        for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
            m_pSizeRadio[k]->hide();
            m_pSizeCopiesLabel[k]->hide();
        }
        if (m_iCurPrintSize >= 1 && m_iCurPrintSize <= MINILAB_SIZE_SLOTS) {
            const int k = m_iCurPrintSize - 1;
            m_pSizeRadio[k]->show();
            // Keeps the group from emitting its toggle signals while code checks the radio;
            // signals of the radio itself still go out. The block ends with this scope.
            const QSignalBlocker block(m_pSizeButtonGroup);
            m_pSizeRadio[k]->setChecked(true);
            // The finish button is created late in CreateControls, so it is tested first; without
            // it the glossy count is shown.
            const bool boMatte = PaperFinishButton && PaperFinishButton->isChecked();
            m_pSizeCopiesLabel[k]->setText(QString::number(boMatte ? p->iMattePrintCount[k] : p->iPrintCount[k]));
            m_pSizeCopiesLabel[k]->show();
        }
        PlaceSizeRadios();
    }
    ClearImageRecord(&local);
}

// Arranges the sizes in one of two ways. A single offered size goes to a fixed place by the copy
// buttons, with its count label touching them; several form a row at the bottom left. The
// visibility of the radios must be settled before the call, and a later change needs another call.
void CImageProcessDialog5::PlaceSizeRadios()
{
    const int W = m_iWidth;
    const bool boLarge = W >= 1680;
    // The left edge that centres a design 1340 or 1024 pixels wide: a width of 1920 gives 290, a
    // width of 1280 gives 128. SetLayoutGeometry uses the same formula, and the two must stay
    // equal or the sizes drift away from the other controls.
    const int B = boLarge ? (W - 1340) / 2 : (W - 1024) / 2;
    // A hidden radio keeps its place; only the visible ones are laid out.
    int n = 0;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        if (IsOffered(m_pSizeRadio[k]))
            ++n;
    int i = 0;
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        QRadioButton* pRadio = m_pSizeRadio[k];
        QLabel* pLabel = m_pSizeCopiesLabel[k];
        if (n <= 1 || !IsOffered(pRadio)) {
            if (boLarge) {
                pRadio->setGeometry(B + 550, 725, 110, 50);
                pLabel->setGeometry(B + 550, 775, 110, 50);
            } else {
                pRadio->setGeometry(B + 415, 547, 70, 30);
                pLabel->setGeometry(B + 426, 577, 48, 30);
            }
            // Leaves i as it is, so a hidden size makes no gap in the row. With slots 0, 2 and 5
            // offered in the small layout, the radios stand at B + 30, B + 98 and B + 166.
            continue;
        }
        if (boLarge) {
            pRadio->setGeometry(B + 94 * i, 882, 90, 25);
            pLabel->setGeometry(B + 94 * i, 907, 90, 25);
        } else {
            // Seven sizes end at B + 502 (30 + 68 * 6 + 64), clear of the tab widget and adjusters
            // that start at B + 560.
            pRadio->setGeometry(B + 30 + 68 * i, 610, 64, 25);
            pLabel->setGeometry(B + 30 + 68 * i, 635, 64, 25);
        }
        ++i;
    }
}

// Places the controls at fixed pixel positions taken from one of two designs; only the left edge B
// moves with the width. The height affects nothing but the background frame. It uses the control
// pointers without testing them, apart from passLabel and m_pMonView, so CreateControls must have
// run.
void CImageProcessDialog5::SetLayoutGeometry()
{
    const int W = m_iWidth;
    const int H = m_iHeight;
    // 1
    m_pTopBGLabel->setGeometry(0, 0, W, 35);
    // Half the title's width of 100 is taken off the middle, which centres it in the 35-pixel bar.
    m_pTitleLabel->setGeometry(W / 2 - 50, 0, 100, 35);
    BackgroundFrame->setGeometry(0, 35, W, H - 35);
    // 2
    const bool boLarge = W >= 1680;
    const int B = boLarge ? (W - 1340) / 2 : (W - 1024) / 2;
    // 3
    struct Row
    {
        QLabel* pLabel;
        QPushButton* pLower;
        QSlider* pSlider;
        QPushButton* pRaise;
        QLineEdit* pEdit;
    };
    // The index in this table sets the row's height on the form, so the order here is the order
    // from top to bottom.
    const Row rows[5] = {
        {sharpnessTextLabel, sharpnessDecreaseButton, sharpnessSlider, sharpnessIncreaseButton, sharpnessEdit},
        {saturationTextLabel, saturationDecreaseButton, saturationSlider, saturationIncreaseButton, saturationEdit},
        {brightnessTextLabel, brightnessDecreaseButton, brightnessSlider, brightnessIncreaseButton, brightnessEdit},
        {contrastTextLabel, contrastDecreaseButton, contrastSlider, contrastIncreaseButton, contrastEdit},
        {gammaTextLabel, gammaDecreaseButton, gammaSlider, gammaIncreaseButton, gammaEdit}};
    QPushButton* const subtracts[4] = {subtractYmcd_Y, subtractYmcd_M, subtractYmcd_C, subtractYmcd_K};
    QPushButton* const adds[4] = {addYmcd_Y, addYmcd_M, addYmcd_C, addYmcd_K};
    QRadioButton* const channels[4] = {yRadio, mRadio, cRadio, dRadio};
    if (boLarge) {
        defaultSettingButton->setGeometry(B + 740, 65, 270, 50);
        autoColorButton->setGeometry(B + 1060, 65, 270, 50);
        for (int k = 0; k < 5; ++k) {
            // The rows start at 155, 231, 307, 383 and 459. The last ends at 495, above the tab
            // widget at 555.
            const int y = 155 + 76 * k;
            rows[k].pLabel->setGeometry(B + 740, y, 110, 36);
            rows[k].pLower->setGeometry(B + 855, y, 46, 36);
            rows[k].pSlider->setGeometry(B + 905, y + 5, 220, 25);
            rows[k].pRaise->setGeometry(B + 1129, y, 46, 36);
            rows[k].pEdit->setGeometry(B + 1179, y, 60, 36);
        }
        FunctionTab->setGeometry(B + 740, 555, 632, 430);
        for (int j = 0; j < 4; ++j) {
            // Each channel is a block 110 wide: two buttons of 55 side by side, with the radio
            // across both underneath. The small layout does the same with 35, 35 and 70.
            subtracts[j]->setGeometry(B + 130 * j, 725, 55, 55);
            adds[j]->setGeometry(B + 130 * j + 55, 725, 55, 55);
            channels[j]->setGeometry(B + 130 * j, 780, 110, 50);
        }
        subtractCopyButton->setGeometry(B + 550, 825, 55, 55);
        addCopyButton->setGeometry(B + 605, 825, 55, 55);
        changeViewButton->setGeometry(B, 935, 270, 50);
        CancelButton->setGeometry(B + 390, 935, 270, 50);
    } else {
        defaultSettingButton->setGeometry(B + 560, 65, 200, 35);
        autoColorButton->setGeometry(B + 790, 65, 200, 35);
        for (int k = 0; k < 5; ++k) {
            // The rows start at 120 and the last at 340, so it ends at 371, above the tab widget
            // at 400.
            const int y = 120 + 55 * k;
            rows[k].pLabel->setGeometry(B + 560, y, 110, 31);
            rows[k].pLower->setGeometry(B + 670, y, 31, 31);
            rows[k].pSlider->setGeometry(B + 710, y + 5, 160, 25);
            rows[k].pRaise->setGeometry(B + 880, y, 31, 31);
            rows[k].pEdit->setGeometry(B + 920, y, 50, 30);
        }
        FunctionTab->setGeometry(B + 560, 400, 426, 315);
        for (int j = 0; j < 4; ++j) {
            subtracts[j]->setGeometry(B + 30 + 80 * j, 547, 35, 30);
            adds[j]->setGeometry(B + 65 + 80 * j, 547, 35, 30);
            channels[j]->setGeometry(B + 30 + 80 * j, 577, 70, 30);
        }
        // Subtract ends at B + 426 and add starts at B + 474, which leaves exactly the 48 pixels
        // PlaceSizeRadios gives the count label of a single size. A change here needs the same
        // change there.
        subtractCopyButton->setGeometry(B + 391, 577, 35, 30);
        addCopyButton->setGeometry(B + 474, 577, 35, 30);
        changeViewButton->setGeometry(B + 30, 667, 105, 35);
        CancelButton->setGeometry(B + 405, 667, 105, 35);
    }
    PlaceSizeRadios();

    // The controls over the tab widget, in its coordinates: the small
    // rectangles, scaled for the large layout.
    struct Place
    {
        QWidget* p;
        int x, y, w, h;
    };
    // Some rectangles overlap, such as RectReduceButton at 230, 45 and RotateTextLabel at 230, 40:
    // those tools share the space and are not meant to be seen together.
    const Place places[] = {
        {TabWidgetBGFrame, 0, 30, 426, 285},      {moveTopButton, 85, 40, 50, 50},
        {moveLeftButton, 30, 95, 50, 50},         {moveRightButton, 140, 95, 50, 50},
        {moveBottomButton, 85, 150, 50, 50},      {RectReduceButton, 230, 45, 170, 45},
        {RectEnlargeButton, 230, 100, 170, 45},   {tipsTextLabel, 20, 215, 386, 90},
        {RotateTextLabel, 230, 40, 70, 30},       {RotateEdit, 305, 40, 95, 30},
        {RotateLeftButton, 230, 80, 80, 40},      {RotateRightButton, 320, 80, 80, 40},
        {RotateLeft90Button, 230, 130, 80, 40},   {RotateRight90Button, 320, 130, 80, 40},
        {ImageZoomInButton, 230, 180, 80, 40},    {ImageZoomOutButton, 320, 180, 80, 40},
        {upButton, 285, 40, 40, 40},              {leftButton, 240, 85, 40, 40},
        {rightButton, 330, 85, 40, 40},           {downButton, 285, 130, 40, 40},
        {zoomOutButton, 230, 178, 85, 35},        {zoomInButton, 325, 178, 85, 35},
        {applyRedEyeButton, 20, 220, 125, 35},    {undoButton, 150, 220, 125, 35},
        {originButton, 280, 220, 125, 35},        {tipsRedEyeTextLabel, 20, 260, 386, 50}};
    for (const Place& pl : places) {
        // The factors are the large over the small size of FunctionTab, 632 / 426 and 430 / 315,
        // so they must follow any change to it. Multiplying comes first because 632 / 426 alone
        // would be 1 in integers: moveTopButton's 85, 40, 50, 50 becomes 126, 54, 74, 68.
        if (boLarge)
            pl.p->setGeometry(pl.x * 632 / 426, pl.y * 430 / 315, pl.w * 632 / 426, pl.h * 430 / 315);
        else
            pl.p->setGeometry(pl.x, pl.y, pl.w, pl.h);
    }
    // The pass picture covers the view.
    if (passLabel && m_pMonView)
        passLabel->setGeometry(m_pMonView->geometry());
}

void CImageProcessDialog5::LoadSkin()
{
    // Uses the same limit of 1680 as the two layout methods, so that the skin and the positions
    // belong to the same design.
    const QString strFile = m_strAppPath + QStringLiteral("/Skins/CImageProcessDialog5/")
                            + (m_iWidth < 1680 ? QStringLiteral("skin.qss") : QStringLiteral("skin_1680.qss"));
    QString strSheet;
    ReadSkinText(strFile, &strSheet);
    // The sheets name their pictures from the program folder.
    strSheet.replace(QStringLiteral("url(Skins/"), QStringLiteral("url(") + m_strAppPath + QStringLiteral("/Skins/"));
    // Qt looks up a relative url from the working directory, hence the replacement above: with
    // m_strAppPath "/app", url(Skins/a.png) becomes url(/app/Skins/a.png). The new sheet takes the
    // place of the dialog's previous one.
    setStyleSheet(strSheet);
}

// Qt sends a resize event before the window is first shown, so the controls must exist by then.
// The skin is read and set again at each change of size, even if the design stays the same.
void CImageProcessDialog5::resizeEvent(QResizeEvent* e)
{
    CKvTimeoutDialog5::resizeEvent(e);
    // Both sizes are stored before the calls below, which read them from the members and not from
    // the event.
    m_iHeight = e->size().height();
    m_iWidth = e->size().width();
    LoadSkin();
    SetLayoutGeometry();
}
