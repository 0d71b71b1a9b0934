#ifndef KV_CREATEDLG_H
#define KV_CREATEDLG_H

// The ID layout dialog: an operator defines the geometry of an ID-photo
// sheet for one paper (photo sizes, white borders, interval, the split of
// the paper, photos per paper and their groups) with a live preview and a
// montage view of the shown group's photo size.
//
// The handlers call each other through Qt's synchronous signals: setting a
// widget's text, index or value in code runs its slot before the setter
// returns, and setting the value it already has runs nothing. Each
// handler's step order is the order of these nested runs.

#include "CKVIDCtr5.h"
#include "IdLayoutBuilder.h"
#include "IdLayoutRules.h"
#include "KVTool5.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>

class CKvMonScene5;
class CKvMonView5;
class CKVIDAutoFit5;
class LayoutDlg;
class Ui_CreateDlg;
class CreateDlgProbe;

class CreateDlg : public QDialog
{
    Q_OBJECT
    friend class CreateDlgProbe;
    template <class Layout>
    friend idlayout::WalkSize idlayout::LayoutSize(const Layout&, int);

public:
    // Condition groups held per photo size, and texts per group.
    static constexpr int kGroupRows = 12;
    static constexpr int kConditionTexts = 9;

    CreateDlg(tagN480_IDCreator* pIDCreator, QWidget* pParent = nullptr);
    ~CreateDlg() override;

    // false when the set-up cannot be worked with (its one box was shown).
    bool IsInitOK() const { return m_boInitOK; }

protected:
    void timerEvent(QTimerEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private slots:
    void on_FaceWidthMin_lostFocus();
    void on_FaceWidthMax_lostFocus();
    void on_RelativeMin_lostFocus();
    void on_RelativeMax_lostFocus();
    void on_AbsoluteMin_lostFocus();
    void on_AbsoluteMax_lostFocus();
    void on_SelectGroup_textEdited(const QString&);
    void on_ApplyBttn_clicked();
    void on_FaceWidthMin_textChanged(const QString&);
    void on_FaceWidthMax_textChanged(const QString&);
    void on_FaceWidthCheckBox_clicked(bool checked);
    void on_AbsoluteMin_textChanged(const QString&);
    void on_AbsoluteMax_textChanged(const QString&);
    void on_AbsoluteComboBox_currentIndexChanged(int index);
    void on_RelativeMin_textChanged(const QString&);
    void on_RelativeMax_textChanged(const QString&);
    void on_RelativeComboBox_currentIndexChanged(int index);
    void on_RightSelectGroupBttn_clicked();
    void on_LeftSelectGroupBttn_clicked();
    void on_SelectGroup_textChanged(const QString&);
    void on_ID2ComboBox_currentIndexChanged(int);
    void on_ID1ComboBox_currentIndexChanged(int);
    void on_verticalSlider_valueChanged(int value);
    void on_NotNeedCutLine_RadioBttn_clicked();
    void on_NeedCutLine_RadioBttn_clicked();
    void on_ID2Height_lostFocus();
    void on_ID2Width_lostFocus();
    void on_ID1Height_lostFocus();
    void on_ID1Width_lostFocus();
    void on_IDInterval_textChanged(const QString&);
    void on_LayoutSlider_valueChanged(int value);
    void on_ID2PaperNum_textChanged(const QString&);
    void on_ID2WhiteBorder_textChanged(const QString&);
    void on_ID2Height_textChanged(const QString&);
    void on_ID2Width_textChanged(const QString&);
    void on_ID1WhiteBorder_textChanged(const QString&);
    void on_ID1Height_textChanged(const QString&);
    void on_ID1PaperNum_textChanged(const QString&);
    void on_UnitComboBox_currentIndexChanged(int index);
    void on_ID1Width_textChanged(const QString&);
    void on_SaveBttn_clicked();
    void on_ExitBttn_clicked();

private:
    // Set-up
    void InitialValue();
    void InitialMonScene();
    void InitialTranslate();
    void InitialWidgets();
    bool InitialPaper(tagN480_IDCreator* pRecord);
    void StartNewLayout();
    void ReleasePlugins();

    // Units and fields
    bool CheckNumberText(QString strText);
    bool CheckIntegerText(QString strText);
    void CleanAllValues();

    // Geometry and preview
    void CalculateLayout();
    void UpdateLayoutPreview();
    void ShowIdSizeInView(float fWidth, float fHeight);

    // Sizes and capacity
    bool CalcID1PaperNum();
    bool CalcID2PaperNum();
    void SizeTextChanged(int iSize, bool bWidth);
    void SizeLostFocus(int iSize, bool bWidth);
    void LengthTextChanged(int iField);
    void SliderValueChanged(bool bVertical, int value);

    // Photos per paper and groups
    void PaperNumTextChanged(int iSize);
    void ArrangementChanged(int iSize);
    void ResetGroups();

    // Conditions and groups
    void ResetConditionFields();
    void ConditionTextChanged(int iField);
    void ConditionLostFocus(int iField);
    QString* ShownRow();
    signed char LastGroupLetter() const;
    void SetGroupRow();
    bool UnappliedConditionShown() const;
    void ShowGroup();
    void ApplyGroupConditions(bool boFromApply = false);

    // Saving and opening
    bool SaveIDScene();
    void OpenLayout();
    static QString RemoveTailZero(QString strText);
    idlayout::LayoutDescription DescribeLayout() const;

    // Boxes: every warning and question of the dialog.
    int ShowWarning(const QString& strText, QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

    tagN480_IDCreator* m_pIDCreator = nullptr;
    CKVTool5 m_Tool;
    QString m_strWorkingFolder;
    unsigned char m_bLanguage = 0;
    bool m_boPresetIDSize = false;
    bool m_boInitOK = true;
    unsigned char m_bPrinterType = 0;
    unsigned char m_bPaperSize = 0;
    bool m_boUsePrintArea = false;
    CKvMonView5* m_pMonView = nullptr;
    CKvMonScene5* m_pMonScene = nullptr;
    float m_fShownIDWidth = -1.0f;
    float m_fShownIDHeight = -1.0f;
    int m_iLayoutType = 0;
    QString m_strFileName;
    int m_iUnit = 0;
    QString m_strID1Size;
    QString m_strID2Size;
    QString m_strLastID1Width;
    QString m_strLastID1Height;
    QString m_strLastID1WhiteBorder;
    QString m_strLastID2Width;
    QString m_strLastID2Height;
    QString m_strLastID2WhiteBorder;
    QString m_strLastIDInterval;
    int m_iResolution = 0;
    int m_iPaperPixelWidth = 0;
    int m_iPaperPixelHeight = 0;
    int m_iPaperWidth = 0;
    int m_iPaperHeight = 0;
    int m_iID1AreaWidth = 0;
    int m_iID2AreaWidth = 0;
    int m_iID1AreaHeight = 0;
    int m_iID2AreaHeight = 0;
    int m_iMarginX = 0;
    int m_iMarginY = 0;
    float m_fScale = 0.0f;
    bool m_boNeedCutLine = false;
    int m_iID1Width = 0;
    int m_iID1Height = 0;
    int m_iID1WhiteBorder = 0;
    int m_iID1OuterWidth = 0;
    int m_iID1OuterHeight = 0;
    int m_iID2Width = 0;
    int m_iID2Height = 0;
    int m_iID2WhiteBorder = 0;
    int m_iID2OuterWidth = 0;
    int m_iID2OuterHeight = 0;
    int m_iIDInterval = 0;
    int m_iID1Columns = 0;
    int m_iID1Rows = 0;
    int m_iID2Columns = 0;
    int m_iID2Rows = 0;
    int m_iID1Left = 0;
    int m_iID1Top = 0;
    int m_iID2Left = 0;
    int m_iID2Top = 0;
    QString m_strLastID1PaperNum;
    QString m_strLastID2PaperNum;
    int m_iLayoutPercent = 100;
    QString m_strLastRelativeMax;
    QString m_strLastRelativeMin;
    QString m_strLastAbsoluteMax;
    QString m_strLastAbsoluteMin;
    QString m_strLastFaceWidthMax;
    QString m_strLastFaceWidthMin;
    QString m_strID1Condition[kGroupRows][kConditionTexts];
    QString m_strID2Condition[kGroupRows][kConditionTexts];
    QString m_strID1LoadCondition[kGroupRows][kConditionTexts];
    QString m_strID2LoadCondition[kGroupRows][kConditionTexts];
    bool m_boConditionApplied = true;
    int m_iLastRelativeIndex = 0;
    QString m_strMsgCheckLine;
    QString m_strMsgSizeIncomplete;
    QString m_strMsgApplyFailSave;
    QString m_strMsgBothZero;
    QString m_strMsgInitialError;
    QString m_strMsgValuesCleaned;
    QString m_strMsgOverScale;
    QString m_strMsgMin10mm;
    QString m_strMsgMin04Inch;
    QString m_strMsgDataIncomplete;
    QString m_strMsgOutOfRange;
    QString m_strMsgInitialValue;
    QString m_strMsgFaceRatioRange;
    QString m_strMsgAbsDiffOverRel;
    QString m_strMsgMinOverMax;
    QString m_strMsgSumOverScale;
    QString m_strMsgRelOverAbs;
    QString m_strMsgFaceWidthScale;
    QString m_strMsgSaveFailed;
    QString m_strAbsNone;
    QString m_strAbsHairToTop;
    QString m_strAbsHeadToTop;
    QString m_strAbsEyeToTop;
    QString m_strAbsEyeToBottom;
    QString m_strAbsChinToBottom;
    QString m_strRelNone;
    QString m_strRelHairToChin;
    QString m_strRelHeadToChin;
    QString m_strRelHairToEye;
    QString m_strRelHeadToEye;
    QString m_strRelEyeToChin;
    QString m_strRelFaceRatio;
    int m_iID1MaxCount = 0;
    int m_iID2MaxCount = 0;
    int m_iID1GroupCount = 0;
    int m_iID1GroupSize = 0;
    int m_iID2GroupCount = 0;
    int m_iID2GroupSize = 0;
    int m_iID1Group = 0;
    int m_iID2Group = 0;
    int m_iGroupCount = 0;
    signed char m_cGroup = 64;
    signed char m_cLastID1Group = 64;
    int m_iPreviewWidth = 0;
    int m_iPreviewHeight = 0;
    LayoutDlg* m_pLayoutDlg = nullptr;
    // Held for the dialog's life, so that the scene's condition checks do
    // not load and unload the auto-fit library at every call.
    CKVIDAutoFit5* m_pAutoFit = nullptr;
    int m_iAcceptTimer = 0;
    Ui_CreateDlg* m_pUi = nullptr;
};

#endif
