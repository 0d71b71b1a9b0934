// The ID layout dialog: construction, set-up, texts, teardown and boxes.

#include "CreateDlg.h"

#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CKVIDAutoFit5.h"
#include "PluginPath.h"
#include "IdLayoutRules.h"
#include "LayoutDlg.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"
#include "ui_CreateDlg.h"

#include <QButtonGroup>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QPalette>

namespace {

// A folder the record names: empty and "./" are the program folder, and
// any relative folder is taken from there; the process's current folder
// is never consulted (nor changed).
QString ResolveFolder(const QString& strFolder)
{
    if (strFolder.isEmpty() || strFolder == QLatin1String("./") || strFolder == QLatin1String("."))
        return tessel::ProgramFolder();
    // With the program folder at /opt/app, "Translate" gives /opt/app/Translate and "../Plugins"
    // gives /opt/Plugins, as cleanPath folds the "..". An absolute path skips this and is returned
    // unchanged.
    if (QDir::isRelativePath(strFolder))
        return QDir::cleanPath(tessel::ProgramFolder() + QLatin1Char('/') + strFolder);
    return strFolder;
}

} // namespace

// The record must not be null and must outlive the dialog, which keeps the pointer and not a copy.
// A set-up that fails does not stop the constructor: it clears m_boInitOK and the remaining steps
// still run, so ShowDlg has to ask IsInitOK before it runs the dialog.
CreateDlg::CreateDlg(tagN480_IDCreator* pIDCreator, QWidget* pParent) : QDialog(pParent)
{
    // 2. The form; from here on every change to a widget runs its slot.
    m_pUi = new Ui_CreateDlg;
    m_pUi->setupUi(this);
    // 3.
    m_pIDCreator = pIDCreator;
    m_bLanguage = pIDCreator->bLanguage;
    m_strWorkingFolder = pIDCreator->strWorkingFolder;
    // 4.
    setWindowFlags(Qt::FramelessWindowHint);
    // 5 and 6: the host's current folder stays as it is; the working folder
    // is resolved against the program folder instead.
    m_strWorkingFolder = ResolveFolder(m_strWorkingFolder);
    // 7. The view.
    m_pMonView = static_cast<CKvMonView5*>(m_Tool.CreateRZ7Class(m_strWorkingFolder + "/CKvMonView5.dll"));
    // Either plug-in may be missing at this point. The steps up to boPluginsLoaded therefore test
    // each pointer for null by itself.
    if (m_pMonView) {
        // The view becomes a child of the dialog, so the geometry below counts from the dialog's
        // corner. The destructor gives the view back through m_Tool before QDialog's own
        // destructor gets to the remaining children.
        m_pMonView->setParent(this);
        m_pMonView->ShowAdjustLine(true);
        m_pMonView->setGeometry(20, 240, 248, 355);
        m_pMonView->SetRuler(true, 15, idlayout::kRulerMillimetre);
        // The view would cover the left of the vertical slider.
        m_pUi->verticalSlider->raise();
    }
    // 8.
    InitialMonScene();
    // The auto-fit library stays loaded while the dialog lives; without it
    // the scene's checks report that they could not run.
    const QString strAutoFit = tessel::ProgramFolder() + "/CKVIDAutoFit5.dll";
    // A missing auto-fit library never reaches the loader, and m_pAutoFit has no part in
    // boPluginsLoaded, so the dialog can still open without it.
    if (QFile::exists(tessel::ResolvePluginPath(strAutoFit)))
        m_pAutoFit = static_cast<CKVIDAutoFit5*>(m_Tool.CreateRZ7Class(strAutoFit));
    // 9.
    m_iLayoutType = pIDCreator->bLayoutType;
    m_boUsePrintArea = pIDCreator->boUsePrintArea != 0;
    // 10.
    InitialValue();
    // InitialValue has just set m_boInitOK to true. A failure can be recorded only from here on,
    // since an earlier false would have been overwritten.
    const bool boPluginsLoaded = m_pMonView && m_pMonScene;
    if (!boPluginsLoaded)
        m_boInitOK = false; // the loader has shown its box
    // 11, 12.
    InitialTranslate();
    // Has to follow InitialTranslate: the entries of the two condition boxes are copied from the
    // translated members, and a later change to those members would not reach the boxes.
    InitialWidgets();
    // 13. Start values by the open mode.
    if (boPluginsLoaded) {
        // InitialPaper divides the paper only for types 0 and 1. Any other type would leave the
        // areas of the two sizes unset, so it is refused before a layout is started or opened.
        if (m_iLayoutType != 0 && m_iLayoutType != 1) {
            ShowWarning(m_strMsgInitialError);
            m_boInitOK = false;
        } else if (pIDCreator->bOpenMode == 0) {
            // Returns nothing; a paper that is refused shows up as a cleared m_boInitOK.
            StartNewLayout();
        } else if (pIDCreator->bOpenMode == 1) {
            OpenLayout();
        } else {
            ShowWarning(m_strMsgInitialError);
            m_boInitOK = false;
        }
    }
    // 14. Fonts.
    QFont font;
    // The size is in pixels, not points, so the text keeps its proportion to the fixed pixel
    // geometry of the form whatever the screen's DPI setting.
    font.setPixelSize(12);
    QWidget* const fontWidgets[] = {
        m_pUi->label_ID1,        m_pUi->label_Paper,       m_pUi->label_PaperSize,   m_pUi->label_ID2,
        m_pUi->label_ID1x,       m_pUi->label_ID2x,        m_pUi->label_Unit,        m_pUi->label_Interval,
        m_pUi->label_ID1w,       m_pUi->label_ID2w,        m_pUi->label_Alignment,   m_pUi->label_ID1Size,
        m_pUi->label_ID1PaperNum, m_pUi->label_ID1Group,   m_pUi->label_ID2PaperNum, m_pUi->label_ID2Group,
        m_pUi->label_ID2Size,    m_pUi->label_Max,         m_pUi->label_Min,         m_pUi->FaceWidthCheckBox,
        m_pUi->AbsoluteComboBox, m_pUi->RelativeComboBox,  m_pUi->label_percent,     m_pUi->label_to,
        m_pUi->label_to_2,       m_pUi->label_to_3,        m_pUi->label_percent2,    m_pUi->label_Condition1,
        m_pUi->label_Condition2, m_pUi->label_Condition3};
    for (QWidget* p : fontWidgets)
        p->setFont(font);
    // 15. Label alignment.
    for (QLabel* p : {m_pUi->label_ID1, m_pUi->label_Paper, m_pUi->label_Unit, m_pUi->label_Alignment,
                      m_pUi->label_Condition1, m_pUi->label_Condition2, m_pUi->label_Condition3})
        p->setAlignment(Qt::AlignLeft);
    // AlignCenter centres in both directions. AlignLeft above carries no vertical flag, so the
    // labels of that group draw their text at the top and not at mid-height.
    for (QLabel* p : {m_pUi->label_PaperSize, m_pUi->label_ID2, m_pUi->label_ID1x, m_pUi->label_ID2x,
                      m_pUi->label_Interval, m_pUi->label_ID1w, m_pUi->label_ID2w, m_pUi->label_ID1Size,
                      m_pUi->label_ID1PaperNum, m_pUi->label_ID1Group, m_pUi->label_ID2PaperNum,
                      m_pUi->label_ID2Group, m_pUi->label_ID2Size, m_pUi->label_Max, m_pUi->label_Min,
                      m_pUi->label_percent, m_pUi->label_to, m_pUi->label_to_2, m_pUi->label_to_3,
                      m_pUi->label_percent2})
        p->setAlignment(Qt::AlignCenter);
    // 16. Style sheet, up to its first zero byte; its pictures are named
    // from the skin folder, not from the current folder.
    const QString strSkin = tessel::ProgramFolder() + "/Skins/KVIDCtr5";
    // Qt keeps the prefix for the life of the process, beyond this library's
    // unload: it must own its characters, not point into our read-only data.
    QDir::setSearchPaths(QString::fromLatin1("kvidctr5"), {strSkin});
    QFile qss(strSkin + "/KVIDCtr5.qss");
    // Stays empty when the file cannot be opened. The dialog then gets an empty style sheet and
    // works on without a message.
    QByteArray sheet;
    if (qss.open(QIODevice::ReadOnly))
        sheet = qss.readAll();
    // For the bytes "QLabel{}", a zero and some leftovers, indexOf gives 8 and the sheet is cut to
    // its first 8 bytes. Without a zero byte it gives -1 and the whole file is used.
    const int iZero = sheet.indexOf('\0');
    if (iZero >= 0)
        sheet.truncate(iZero);
    setStyleSheet(QString::fromUtf8(sheet));
    // 17.
    resize(1000, 650);
}

CreateDlg::~CreateDlg()
{
    // Done in the destructor's body, while the dialog and its widgets still exist.
    ReleasePlugins();
    delete m_pLayoutDlg;
    m_pLayoutDlg = nullptr;
    // Frees only the structure of pointers. The widgets it points to are children of the dialog
    // and are deleted later by the base class destructor, so nothing may reach them through m_pUi
    // after this.
    delete m_pUi;
    m_pUi = nullptr;
}

void CreateDlg::ReleasePlugins()
{
    // The view first: it gives up its own reference on the scene.
    m_Tool.ReleaseRZ7Class(&m_pMonView);
    m_Tool.ReleaseRZ7Class(&m_pMonScene);
    // Released last because the scene's checks depend on it: the auto-fit library stays available
    // until the scene has been released.
    m_Tool.ReleaseRZ7Class(&m_pAutoFit);
}

// Creates the scene and puts the view into its starting state. It needs the resolved working
// folder and the view, so it runs after both. The two null tests are separate because one plug-in
// can load without the other.
void CreateDlg::InitialMonScene()
{
    m_pMonScene = static_cast<CKvMonScene5*>(m_Tool.CreateRZ7Class(m_strWorkingFolder + "/CKvMonScene5.dll"));
    if (m_pMonScene)
        m_pMonScene->InitialMont(300.0f, 0, 4.0, 6.0, idlayout::kSceneInch, idlayout::kSceneInch);
    if (m_pMonView) {
        // The view starts with no scene attached, even when the scene has just been created.
        m_pMonView->SetMonScene(nullptr, 1, 1, 0);
        m_pMonView->SetEditMode(3, 0, 0, 0.0f, nullptr);
    }
}

// Puts the layout state back to its start: sizes, counts and groups, and the texts last accepted.
// It runs before InitialWidgets, because filling the boxes there already runs slots that may read
// these members.
void CreateDlg::InitialValue()
{
    m_iID1Width = m_iID1Height = m_iID1WhiteBorder = 0;
    m_iID1OuterWidth = m_iID1OuterHeight = 0;
    m_iID2Width = m_iID2Height = m_iID2WhiteBorder = 0;
    m_iID2OuterWidth = m_iID2OuterHeight = 0;
    m_iIDInterval = 0;
    m_iID1Columns = m_iID1Rows = m_iID2Columns = m_iID2Rows = 0;
    m_cGroup = m_cLastID1Group = 64;
    m_strLastID1Width = m_strLastID1Height = m_strLastID2Width = m_strLastID2Height = QStringLiteral("0");
    m_iID1MaxCount = m_iID2MaxCount = 0;
    m_iID1Group = m_iID2Group = 0;
    m_iUnit = idlayout::kUnitMillimetre;
    m_iLayoutPercent = 100;
    m_boConditionApplied = true;
    m_strLastRelativeMax = m_strLastRelativeMin = QStringLiteral("0");
    m_strLastAbsoluteMax = m_strLastAbsoluteMin = QStringLiteral("0");
    // The chained assignment fills four tables at once, the current and the loaded conditions of
    // both sizes. Each cell holds the text "0" and not an empty string.
    for (int r = 0; r < kGroupRows; ++r)
        for (int t = 0; t < kConditionTexts; ++t)
            m_strID1Condition[r][t] = m_strID2Condition[r][t] = m_strID1LoadCondition[r][t] =
                m_strID2LoadCondition[r][t] = QStringLiteral("0");
    m_boNeedCutLine = false;
    m_boInitOK = true;
}

// Sets up open mode 0 from the record. The paper comes first, since the areas of the two sizes
// derive from it; the preset sizes come last, so that CleanAllValues cannot wipe them.
void CreateDlg::StartNewLayout()
{
    // 1. A paper the dialog cannot lay out ends here, after its one box.
    if (!InitialPaper(m_pIDCreator)) {
        ShowWarning(m_strMsgInitialError);
        m_boInitOK = false;
        return;
    }
    // 2.
    CleanAllValues();
    // 3. Preset sizes.
    const tagN480_IDCreator& r = *m_pIDCreator;
    // Compares text, not numbers: "35" is set, "" and "0" are not, but "0.0" would count as set.
    auto isSet = [](const QString& s) { return !s.isEmpty() && s != QLatin1String("0"); };
    // Only the first size decides. A width of "35" with a height of "0" counts as no preset at
    // all, while a first size without a second one is accepted and the second fields take the
    // record's texts as they are.
    if (isSet(r.strID1Width) && isSet(r.strID1Height)) {
        // Chosen before the sizes are entered, so their texts arrive with the unit already in
        // place. The record's numbering matches the order of the entries added in InitialWidgets:
        // 0 mm, 1 inch.
        m_pUi->UnitComboBox->setCurrentIndex(r.bUnit);
        // Both sizes start in halves of the paper.
        if (isSet(r.strID2Width) && isSet(r.strID2Height))
            (m_iLayoutType == 1 ? m_pUi->verticalSlider : m_pUi->LayoutSlider)->setValue(50);
        // setText emits textChanged but neither textEdited nor editingFinished, and it causes no
        // lostFocus. Only slots tied to textChanged see the preset values arrive.
        m_pUi->ID1Width->setText(r.strID1Width);
        m_pUi->ID1Height->setText(r.strID1Height);
        m_pUi->ID2Width->setText(r.strID2Width);
        m_pUi->ID2Height->setText(r.strID2Height);
        // The sizes are the host's, so the user cannot change them or their unit. The casts give
        // the braced list one element type; with mixed widget types the loop would not compile.
        for (QWidget* p : {static_cast<QWidget*>(m_pUi->ID1Width), static_cast<QWidget*>(m_pUi->ID1Height),
                           static_cast<QWidget*>(m_pUi->ID2Width), static_cast<QWidget*>(m_pUi->ID2Height),
                           static_cast<QWidget*>(m_pUi->ID2ComboBox), static_cast<QWidget*>(m_pUi->UnitComboBox)})
            p->setEnabled(false);
        m_boPresetIDSize = true;
    } else {
        // InitialValue does not touch this flag, so both branches have to set it.
        m_boPresetIDSize = false;
    }
}

// Translates the form's widgets, then fills the message and list texts from a table. It has to run
// before the first ShowWarning of the constructor, whose texts are among these members.
void CreateDlg::InitialTranslate()
{
    QDomDocument doc;
    const QString strFolder = m_strWorkingFolder + "/Translate";
    m_Tool.InitialTranslateDate(m_bLanguage, strFolder, QStringLiteral("OXM"), &doc);
    m_Tool.TranslateAllItems(&doc, this, QStringLiteral("CreateDlg"), QStringLiteral("Arial"), 12);
    // One row ties a text member to its English wording. The member pointer names no particular
    // object, so the static table can serve every dialog. A new message needs a member and a row
    // here.
    struct Text
    {
        QString CreateDlg::*pMember;
        const char* pszEnglish;
    };
    // The English wording is what is handed to GetTranslateData, so rewording a row also changes
    // the text that is looked up. "None" appears twice because the two condition lists keep
    // separate members.
    static const Text kTexts[] = {
        {&CreateDlg::m_strMsgCheckLine, "Please check biometric line parameters again!"},
        {&CreateDlg::m_strMsgSizeIncomplete, "Please insert the complete information of the Width and Height!"},
        {&CreateDlg::m_strMsgApplyFailSave, "Some biometric line parameters can not apply successful! Save change?"},
        {&CreateDlg::m_strMsgBothZero, "The condition values cannot be both 0!"},
        {&CreateDlg::m_strMsgInitialError, "Initial info error!"},
        {&CreateDlg::m_strMsgValuesCleaned, "All values will be cleaned!"},
        {&CreateDlg::m_strMsgOverScale, "Over Scale"},
        {&CreateDlg::m_strMsgMin10mm, "ID Layout requirement: above 10mm!"},
        {&CreateDlg::m_strMsgMin04Inch, "ID Layout requirement: above 0.4inch!"},
        {&CreateDlg::m_strMsgDataIncomplete, "Data Incomplete: the value of Condition"},
        {&CreateDlg::m_strMsgOutOfRange, "Data out of range: the value of Condition"},
        {&CreateDlg::m_strMsgInitialValue, "Error initial value"},
        {&CreateDlg::m_strMsgFaceRatioRange, "The ratio of face area needs to between 0 and 100"},
        {&CreateDlg::m_strMsgAbsDiffOverRel,
         "Parameter error: the difference of absolute value is larger than relative value."},
        {&CreateDlg::m_strMsgMinOverMax, "Parameter error: the min value is larger than the max value."},
        {&CreateDlg::m_strMsgSumOverScale,
         "Parameter error: the sum of relative value and absolute value is larger than scale."},
        {&CreateDlg::m_strMsgRelOverAbs, "Over Scale: the relative value is larger than absolute value"},
        {&CreateDlg::m_strMsgFaceWidthScale, "Scale error: the width of face."},
        {&CreateDlg::m_strAbsNone, "None"},
        {&CreateDlg::m_strAbsHairToTop, "Head(with hair) to the top edge"},
        {&CreateDlg::m_strAbsHeadToTop, "Head(without hair) to the top edge"},
        {&CreateDlg::m_strAbsEyeToTop, "Eyeball to the top edge"},
        {&CreateDlg::m_strAbsEyeToBottom, "Eyeball to the bottom edge"},
        {&CreateDlg::m_strAbsChinToBottom, "Chin to the bottom edge"},
        {&CreateDlg::m_strRelNone, "None"},
        {&CreateDlg::m_strRelHairToChin, "Head(with hair) to chin"},
        {&CreateDlg::m_strRelHeadToChin, "Head(without hair) to chin"},
        {&CreateDlg::m_strRelHairToEye, "Head(with hair) to eye"},
        {&CreateDlg::m_strRelHeadToEye, "Head(without hair) to eye"},
        {&CreateDlg::m_strRelEyeToChin, "Eye to chin"},
        {&CreateDlg::m_strRelFaceRatio, "The ratio of face area"},
        {&CreateDlg::m_strMsgSaveFailed, "The ID layout file could not be saved!"},
    };
    for (const Text& t : kTexts) {
        // Applies the row to this dialog: for the first row strMember is m_strMsgCheckLine, and
        // GetTranslateData writes straight into it through the pointer.
        QString& strMember = this->*t.pMember;
        m_Tool.GetTranslateData(&doc, QStringLiteral("CreateDlg"), QString::fromUtf8(t.pszEnglish), &strMember,
                                nullptr, nullptr, QStringLiteral("Arial"), 12);
    }
}

void CreateDlg::InitialWidgets()
{
    Ui_CreateDlg& ui = *m_pUi;
    // 1.
    QPalette palette;
    // QPalette::All covers the active, inactive and disabled states, so the texts stay white when
    // the window loses the focus or a widget is disabled.
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(Qt::white));
    auto paint = [&palette](std::initializer_list<QWidget*> widgets) {
        for (QWidget* p : widgets)
            p->setPalette(palette);
    };
    // 2.
    paint({ui.label_Paper, ui.label_ID1, ui.label_ID1x, ui.label_ID2, ui.label_ID2x, ui.label_PaperSize,
           ui.label_Unit});
    // 3.
    ui.UnitComboBox->addItem(QStringLiteral("mm"));
    // The order of the entries is part of the contract with the record, whose bUnit is used
    // directly as the index.
    ui.UnitComboBox->addItem(QStringLiteral("inch"));
    ui.UnitComboBox->setCurrentIndex(0);
    // 4.
    paint({ui.label_Interval, ui.label_ID1w, ui.label_ID2w, ui.label_CuttingLine, ui.NeedCutLine_RadioBttn,
           ui.NotNeedCutLine_RadioBttn});
    // 5. Hidden for good.
    for (QWidget* p : {static_cast<QWidget*>(ui.label_CuttingLine), static_cast<QWidget*>(ui.NeedCutLine_RadioBttn),
                       static_cast<QWidget*>(ui.NotNeedCutLine_RadioBttn), static_cast<QWidget*>(ui.label_ID2),
                       static_cast<QWidget*>(ui.ID2Width), static_cast<QWidget*>(ui.label_ID2x),
                       static_cast<QWidget*>(ui.ID2Height), static_cast<QWidget*>(ui.label_ID2w),
                       static_cast<QWidget*>(ui.ID2WhiteBorder), static_cast<QWidget*>(ui.label_ID2Size),
                       static_cast<QWidget*>(ui.ID2Size), static_cast<QWidget*>(ui.label_ID2PaperNum),
                       static_cast<QWidget*>(ui.ID2PaperNum), static_cast<QWidget*>(ui.label_ID2Group),
                       static_cast<QWidget*>(ui.ID2ComboBox), static_cast<QWidget*>(ui.LayoutSlider)})
        p->hide();
    // 6.
    QButtonGroup* pGroup = new QButtonGroup(this);
    // The group belongs to the dialog and is deleted with it. A button group is exclusive by
    // default, so checking one of the two buttons clears the other.
    pGroup->addButton(ui.NeedCutLine_RadioBttn);
    pGroup->addButton(ui.NotNeedCutLine_RadioBttn);
    // 7.
    paint({ui.label_Alignment, ui.FaceWidthCheckBox, ui.label_Max, ui.label_Min, ui.label_Condition1,
           ui.label_Condition2, ui.label_Condition3, ui.label_percent, ui.label_percent2, ui.label_to,
           ui.label_to_2, ui.label_to_3});
    // 8, 9.
    for (const QString& s : {m_strRelNone, m_strRelHairToChin, m_strRelHeadToChin, m_strRelHairToEye,
                             m_strRelHeadToEye, m_strRelEyeToChin, m_strRelFaceRatio})
        ui.RelativeComboBox->addItem(s);
    // The order above fixes the indexes, 0 for no condition up to 6 for the face ratio. As the
    // entries are translated, the index is the only mark of a choice that does not depend on the
    // language.
    ui.RelativeComboBox->setCurrentIndex(0);
    for (const QString& s : {m_strAbsNone, m_strAbsHairToTop, m_strAbsHeadToTop, m_strAbsEyeToTop,
                             m_strAbsEyeToBottom, m_strAbsChinToBottom})
        ui.AbsoluteComboBox->addItem(s);
    // Here the indexes run from 0, no condition, to 5, chin to the bottom edge.
    ui.AbsoluteComboBox->setCurrentIndex(0);
    // 10.
    paint({ui.label_ID1Size, ui.label_ID1PaperNum, ui.label_ID1Group, ui.label_ID2Size, ui.label_ID2PaperNum,
           ui.label_ID2Group});
    // 11. Fields that only show what the dialog computes.
    for (QWidget* p : {static_cast<QWidget*>(ui.ID1Size), static_cast<QWidget*>(ui.ID1PaperNum),
                       static_cast<QWidget*>(ui.ID2Size), static_cast<QWidget*>(ui.ID2PaperNum),
                       static_cast<QWidget*>(ui.ID2ComboBox), static_cast<QWidget*>(ui.SelectGroup)})
        p->setEnabled(false);
    // 12.
    if (m_boUsePrintArea)
        for (QWidget* p : {static_cast<QWidget*>(ui.IDInterval), static_cast<QWidget*>(ui.ID1WhiteBorder),
                           static_cast<QWidget*>(ui.ID2WhiteBorder), static_cast<QWidget*>(ui.FaceWidthCheckBox),
                           static_cast<QWidget*>(ui.RelativeComboBox), static_cast<QWidget*>(ui.AbsoluteComboBox)})
            p->setEnabled(false);
    // 13.
    ui.ApplyBttn->setFocus(Qt::TabFocusReason);
}

// Takes the paper's measures from SetUpPaper, creates the preview and divides the paper between
// the two sizes. m_iLayoutType and m_boUsePrintArea must be set beforehand. On false there is no
// preview, and of the paper members only printer type, paper size and resolution have changed.
bool CreateDlg::InitialPaper(tagN480_IDCreator* pRecord)
{
    m_bPrinterType = pRecord->bPrinterType;
    m_bPaperSize = pRecord->bPaperSize;
    idlayout::Paper paper;
    const bool boOK = idlayout::SetUpPaper(m_bPrinterType, m_bPaperSize, m_boUsePrintArea,
                                           pRecord->bOrientation == 1, &paper);
    // Copied before the result is tested, so the resolution is taken over even for a paper that is
    // refused.
    m_iResolution = paper.iResolution;
    if (!boOK)
        return false;
    m_pUi->label_PaperSize->setText(paper.strLabel);
    m_iPaperPixelWidth = paper.iPixelWidth;
    m_iPaperPixelHeight = paper.iPixelHeight;
    m_iPaperWidth = paper.iWidth;
    m_iPaperHeight = paper.iHeight;
    m_iMarginX = paper.iMarginX;
    m_iMarginY = paper.iMarginY;
    m_iPreviewHeight = paper.iPreviewHeight;
    m_fScale = paper.fScale;
    m_iPreviewWidth = paper.iPreviewWidth;
    // Shares its left edge, 380, and its width with the preview below, so a position on the slider
    // corresponds to a position across the paper.
    m_pUi->LayoutSlider->setGeometry(380, 227, m_iPreviewWidth, 20);
    m_pLayoutDlg = new LayoutDlg(this);
    m_pLayoutDlg->show();
    m_pLayoutDlg->move(380, 250);
    m_pLayoutDlg->resize(m_iPreviewWidth + 2, m_iPreviewHeight + 2);
    if (m_iLayoutType == 0) {
        // Integer halves: a width of 1801 gives 900 to each size and the odd unit to neither. The
        // height is not divided, as the sizes stand side by side.
        m_iID1AreaWidth = m_iID2AreaWidth = m_iPaperWidth / 2;
        m_iID1AreaHeight = m_iID2AreaHeight = m_iPaperHeight;
        m_pUi->verticalSlider->hide();
    } else if (m_iLayoutType == 1) {
        m_iID1AreaWidth = m_iID2AreaWidth = m_iPaperWidth;
        m_iID1AreaHeight = m_iID2AreaHeight = m_iPaperHeight / 2;
        // InitialWidgets has already hidden this slider. After this method type 0 is therefore
        // left with neither slider, and type 1 with the vertical one.
        m_pUi->LayoutSlider->hide();
    }
    return true;
}

// Shows a modal warning and returns the chosen button as an int, to be compared with the
// QMessageBox::StandardButton values. With NoButton as the default button, the choice of a default
// is left to QMessageBox.
int CreateDlg::ShowWarning(const QString& strText, QMessageBox::StandardButtons buttons,
                           QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), strText, buttons, this);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    tessel::RunModalDialog(&box);
    // The answer comes from the clicked button, not from the result of RunModalDialog. The pointer
    // is null when the box ended without a button, and NoButton, which is 0, is returned then; a
    // click on Yes returns 16384.
    QAbstractButton* pClicked = box.clickedButton();
    return pClicked ? int(box.standardButton(pClicked)) : int(QMessageBox::NoButton);
}

// Qt sends LanguageChange when a translator is installed or removed, and the form's texts are set
// again only then. Other changes, such as font or palette, go to the base class alone.
void CreateDlg::changeEvent(QEvent* pEvent)
{
    QDialog::changeEvent(pEvent);
    if (pEvent->type() == QEvent::LanguageChange)
        m_pUi->retranslateUi(this);
}

