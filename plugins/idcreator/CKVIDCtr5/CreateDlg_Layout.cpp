// The ID layout dialog: units, photo sizes and capacity, white borders,
// interval, the split sliders, photos per paper, groups and the preview.

#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CreateDlg.h"
#include "IdLayoutRules.h"
#include "LayoutDlg.h"
#include "ui_CreateDlg.h"

namespace {

// The test is on the text and not on a number: an empty field or exactly "0" means that there is
// no photo of this size.
bool HasNoSize(const QString& strWidth, const QString& strHeight)
{
    return strWidth.isEmpty() || strWidth == QLatin1String("0") || strHeight.isEmpty() ||
           strHeight == QLatin1String("0");
}

// n photos have n - 1 intervals between them and none at the ends: 3 photos of 390 with an
// interval of 20 take 3 * 390 + 2 * 20 = 1210.
int BlockExtent(int n, int iOuter, int iInterval)
{
    return n * iOuter + (n - 1) * iInterval;
}

} // namespace

// ---- Units and number fields ----------------------------------------------------------

bool CreateDlg::CheckNumberText(QString strText) { return idlayout::CheckNumberText(strText, m_iUnit); }

bool CreateDlg::CheckIntegerText(QString strText) { return idlayout::CheckIntegerText(strText); }

void CreateDlg::on_UnitComboBox_currentIndexChanged(int index)
{
    if (!((index == idlayout::kUnitMillimetre && m_iUnit == idlayout::kUnitInch) ||
          (index == idlayout::kUnitInch && m_iUnit == idlayout::kUnitMillimetre)))
        return;
    const QString zero = QStringLiteral("0");
    // These are the last accepted texts, not the fields, so a refused entry does not count. White
    // borders and the interval alone do not bring up the question.
    const bool boAllZero = m_strLastID1Width == zero && m_strLastID1Height == zero && m_strLastID2Width == zero &&
                           m_strLastID2Height == zero;
    if (!boAllZero &&
        ShowWarning(m_strMsgValuesCleaned, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes) {
        // Putting the old entry back emits this signal again. m_iUnit has not changed yet, so the
        // nested call finds index equal to it and returns at the first test, without a second
        // question.
        m_pUi->UnitComboBox->setCurrentIndex(index == 0 ? 1 : 0);
        return;
    }
    // The unit must change before the fields are cleared: each setText below runs a text handler,
    // which reads m_iUnit to check and convert its text.
    m_iUnit = index;
    CleanAllValues();
    if (m_pMonView)
        m_pMonView->SetRuler(true, 15, static_cast<unsigned char>(index));
}

// Clears through the widgets, not the members: a setText that changes a text emits textChanged,
// and the handlers then bring members, capacities, groups and preview into line. A field that
// already shows "0" emits nothing and costs nothing.
void CreateDlg::CleanAllValues()
{
    Ui_CreateDlg& ui = *m_pUi;
    const QString zero = QStringLiteral("0");
    ui.ID1Height->setText(zero);
    ui.ID1Width->setText(zero);
    ui.ID1WhiteBorder->setText(zero);
    ui.ID1PaperNum->setText(zero);
    ui.NeedCutLine_RadioBttn->setChecked(true);
    ui.ID2Height->setText(zero);
    ui.ID2Width->setText(zero);
    ui.ID2WhiteBorder->setText(zero);
    ui.ID2PaperNum->setText(zero);
    // The slider of the layout type: the other one does nothing.
    (m_iLayoutType == 1 ? ui.verticalSlider : ui.LayoutSlider)->setValue(m_iLayoutPercent);
    ui.IDInterval->setText(zero);
}

// ---- Geometry and preview ----------------------------------------------------------------

void CreateDlg::CalculateLayout()
{
    using idlayout::CentreStart;
    // All lengths here are whole tenths of a millimetre, measured from the corner of the paper.
    // Size 1 starts at that corner in both layout types, so its two calls pass 0 as the third
    // argument.
    const int I = m_iIDInterval;
    m_iID1Left = CentreStart(m_iID1Columns, m_iID1AreaWidth, 0, m_iID1Width, m_iID1WhiteBorder, m_iID1OuterWidth, I);
    m_iID1Top = CentreStart(m_iID1Rows, m_iID1AreaHeight, 0, m_iID1Height, m_iID1WhiteBorder, m_iID1OuterHeight, I);
    // Side by side: size 2 lies to the right of size 1's area, so that area's width is passed
    // along for the left edge, while the top edge is worked out over the same height as size 1.
    if (m_iLayoutType == 0) {
        m_iID2Left = CentreStart(m_iID2Columns, m_iID2AreaWidth, m_iID1AreaWidth, m_iID2Width, m_iID2WhiteBorder,
                                 m_iID2OuterWidth, I);
        m_iID2Top =
            CentreStart(m_iID2Rows, m_iID1AreaHeight, 0, m_iID2Height, m_iID2WhiteBorder, m_iID2OuterHeight, I);
    } else if (m_iLayoutType == 1) {
        // One above the other: here the height of size 1's area is passed along for the top edge,
        // and the left edge starts from 0.
        m_iID2Left =
            CentreStart(m_iID2Columns, m_iID2AreaWidth, 0, m_iID2Width, m_iID2WhiteBorder, m_iID2OuterWidth, I);
        m_iID2Top = CentreStart(m_iID2Rows, m_iID2AreaHeight, m_iID1AreaHeight, m_iID2Height, m_iID2WhiteBorder,
                                m_iID2OuterHeight, I);
    }
}

// Every handler that changes a layout member ends here. The start positions are worked out anew
// first, so callers need not keep them up to date, and then the whole state is copied to the
// preview dialog.
void CreateDlg::UpdateLayoutPreview()
{
    if (!m_boInitOK)
        reject();
    CalculateLayout();
    if (!m_pLayoutDlg)
        return;
    const double dScale = m_fScale;
    // Each length is cut to whole pixels by itself, so parts need not add up to the whole: at a
    // scale of 4, two lengths of 350 give 87 each, together 174, while 700 gives 175. m_fScale
    // must not be zero.
    auto px = [dScale](int iLength) { return static_cast<int>(iLength / dScale); };
    LayoutDlg& p = *m_pLayoutDlg;
    p.m_iLayoutType = m_iLayoutType;
    p.m_boNeedCutLine = m_boNeedCutLine;
    p.m_iPreviewWidth = m_iPreviewWidth;
    p.m_iPreviewHeight = m_iPreviewHeight;
    p.m_iIDInterval = px(m_iIDInterval);
    p.m_iID1AreaWidth = px(m_iID1AreaWidth);
    p.m_iID1AreaHeight = px(m_iID1AreaHeight);
    p.m_iID2AreaWidth = px(m_iID2AreaWidth);
    p.m_iID2AreaHeight = px(m_iID2AreaHeight);
    // Counts, rows and columns are numbers of photos, not lengths, and go over unscaled.
    p.m_iID1MaxCount = m_iID1MaxCount;
    p.m_iID2MaxCount = m_iID2MaxCount;
    p.m_iID1GroupCount = m_iID1GroupCount;
    p.m_iID1GroupSize = m_iID1GroupSize;
    p.m_iID2GroupCount = m_iID2GroupCount;
    p.m_iID2GroupSize = m_iID2GroupSize;
    p.m_iID1Columns = m_iID1Columns;
    p.m_iID1Rows = m_iID1Rows;
    p.m_iID2Columns = m_iID2Columns;
    p.m_iID2Rows = m_iID2Rows;
    p.m_iID1Width = px(m_iID1Width);
    p.m_iID1Height = px(m_iID1Height);
    p.m_iID1WhiteBorder = px(m_iID1WhiteBorder);
    p.m_iID2Width = px(m_iID2Width);
    p.m_iID2Height = px(m_iID2Height);
    p.m_iID2WhiteBorder = px(m_iID2WhiteBorder);
    p.m_iID1Left = px(m_iID1Left);
    p.m_iID1Top = px(m_iID1Top);
    p.m_iID2Left = px(m_iID2Left);
    p.m_iID2Top = px(m_iID2Top);
    // At once, unless the preview already shows these values: one keystroke
    // updates the preview several times over, mostly with the same values,
    // and every repaint also paints whatever else of the dialog is pending.
    if (!p.ShowsFields())
        p.repaint();
}

void CreateDlg::on_NotNeedCutLine_RadioBttn_clicked()
{
    m_boNeedCutLine = false;
    UpdateLayoutPreview();
}

void CreateDlg::on_NeedCutLine_RadioBttn_clicked()
{
    m_boNeedCutLine = true;
    UpdateLayoutPreview();
}

void CreateDlg::ShowIdSizeInView(float fWidth, float fHeight)
{
    if (!m_pMonScene || !m_pMonView)
        return;
    // A size with a zero side cannot be shown, so the view is detached from the scene. The next
    // call with a real size attaches it again below.
    if (fWidth == 0.0f || fHeight == 0.0f) {
        m_pMonView->SetMonScene(nullptr, 1, 1, 0);
        return;
    }
    m_pMonView->SetMonScene(m_pMonScene, 1, 1, 0);
    // The scene takes centimetres where the dialog uses millimetres, so 35 x 45 is passed as 3.5 x
    // 4.5. Inches go through unchanged.
    if (m_iUnit == idlayout::kUnitMillimetre)
        m_pMonScene->ChangeMontWidthHeight(fWidth / 10.0, fHeight / 10.0, idlayout::kSceneCentimetre,
                                           idlayout::kSceneCentimetre, true, 0);
    else if (m_iUnit == idlayout::kUnitInch)
        m_pMonScene->ChangeMontWidthHeight(fWidth, fHeight, idlayout::kSceneInch, idlayout::kSceneInch, true, 0);
}

// ---- Photo sizes and capacity ------------------------------------------------------------

bool CreateDlg::CalcID1PaperNum()
{
    // The white border lies on both sides: a width of 350 with a border of 20 takes 390. The outer
    // size is stored before the capacity is known, so after a false result it belongs to the
    // refused value while rows, columns and count are still the last that fitted. The callers then
    // restore an accepted value, which runs this again.
    m_iID1OuterWidth = m_iID1Width + 2 * m_iID1WhiteBorder;
    m_iID1OuterHeight = m_iID1Height + 2 * m_iID1WhiteBorder;
    int iColumns = 0, iRows = 0;
    if (!idlayout::Capacity(m_iID1AreaWidth, m_iID1AreaHeight, m_iID1OuterWidth, m_iID1OuterHeight, m_iIDInterval,
                            &iColumns, &iRows))
        return false;
    // No photo of this size: the field shows 0, and its handler sets the count to zero. Rows and
    // columns keep their earlier values.
    if (m_iID1OuterWidth == 0 || m_iID1OuterHeight == 0) {
        m_pUi->ID1PaperNum->setText(QStringLiteral("0"));
        return true;
    }
    // Rows, columns and count are stored before the text is set, because a changed text runs
    // PaperNumTextChanged at once, and that rebuilds the arrangements, the groups and the preview
    // from these members.
    m_iID1Rows = iRows;
    m_iID1MaxCount = iColumns * iRows;
    m_iID1Columns = iColumns;
    m_pUi->ID1PaperNum->setText(QString::asprintf("%d", m_iID1MaxCount));
    return true;
}

// The same steps as for size 1, within size 2's own area. When the count stays the same, setText
// emits nothing, so a change of rows and columns alone reaches the preview through the caller's
// own UpdateLayoutPreview.
bool CreateDlg::CalcID2PaperNum()
{
    m_iID2OuterWidth = m_iID2Width + 2 * m_iID2WhiteBorder;
    m_iID2OuterHeight = m_iID2Height + 2 * m_iID2WhiteBorder;
    int iColumns = 0, iRows = 0;
    if (!idlayout::Capacity(m_iID2AreaWidth, m_iID2AreaHeight, m_iID2OuterWidth, m_iID2OuterHeight, m_iIDInterval,
                            &iColumns, &iRows))
        return false;
    if (m_iID2OuterWidth == 0 || m_iID2OuterHeight == 0) {
        m_pUi->ID2PaperNum->setText(QStringLiteral("0"));
        return true;
    }
    m_iID2Rows = iRows;
    m_iID2MaxCount = iColumns * iRows;
    m_iID2Columns = iColumns;
    m_pUi->ID2PaperNum->setText(QString::asprintf("%d", m_iID2MaxCount));
    return true;
}

// One body for the four size fields. strLast holds the last accepted text; a refused entry is
// undone by writing strLast back, which re-enters this method and recalculates member and capacity
// from the old text. If "35" was accepted and "400" does not fit, the nested call sets the member
// to 350 again, and since its text equals strLast it leaves the groups alone.
void CreateDlg::SizeTextChanged(int iSize, bool bWidth)
{
    Ui_CreateDlg& ui = *m_pUi;
    const bool bOne = iSize == 1;
    CKvFocusLineEdit* pOwn = bOne ? (bWidth ? ui.ID1Width : ui.ID1Height) : (bWidth ? ui.ID2Width : ui.ID2Height);
    int& iMember = bOne ? (bWidth ? m_iID1Width : m_iID1Height) : (bWidth ? m_iID2Width : m_iID2Height);
    QString& strLast = bOne ? (bWidth ? m_strLastID1Width : m_strLastID1Height)
                            : (bWidth ? m_strLastID2Width : m_strLastID2Height);
    const QString strText = pOwn->text();
    // 1, 2.
    iMember = idlayout::ToTenths(strText, m_iUnit, iMember);
    if (!CheckNumberText(strText)) {
        // The member has already been through ToTenths with the refused text; the nested call that
        // this setText causes converts the accepted text again.
        pOwn->setText(strLast);
        return;
    }
    // 3.
    if (!(bOne ? CalcID1PaperNum() : CalcID2PaperNum())) {
        ShowWarning(m_strMsgOverScale);
        pOwn->setText(strLast);
    } else {
        // 4. Availability.
        const QString zero = QStringLiteral("0");
        if (bOne) {
            // Everything else hangs on size 1: without it size 2, the borders, the conditions and
            // Apply are cleared and locked. Setting size 2's fields to "0" runs this method for
            // size 2, so its count falls to zero as well.
            if (HasNoSize(ui.ID1Width->text(), ui.ID1Height->text())) {
                ui.ID1WhiteBorder->setEnabled(false);
                ui.ID1WhiteBorder->setText(zero);
                ui.ID2Width->setEnabled(false);
                ui.ID2Width->setText(zero);
                ui.ID2Height->setEnabled(false);
                ui.ID2Height->setText(zero);
                if (!bWidth)
                    ui.ID2ComboBox->setEnabled(false);
                ui.ID2WhiteBorder->setEnabled(false);
                ui.ID2WhiteBorder->setText(zero);
                ui.RelativeComboBox->setCurrentIndex(0);
                ui.RelativeComboBox->setEnabled(false);
                ui.AbsoluteComboBox->setCurrentIndex(0);
                ui.AbsoluteComboBox->setEnabled(false);
                ui.FaceWidthCheckBox->setChecked(false);
                // setChecked does not emit clicked, so the handler is called by hand.
                on_FaceWidthCheckBox_clicked(false);
                ui.FaceWidthCheckBox->setEnabled(false);
                ui.ApplyBttn->setEnabled(false);
            } else {
                ui.ID1WhiteBorder->setEnabled(true);
                ui.ID2Width->setEnabled(true);
                ui.ID2Height->setEnabled(true);
                ui.RelativeComboBox->setEnabled(true);
                ui.AbsoluteComboBox->setEnabled(true);
                on_FaceWidthCheckBox_clicked(true);
                ui.FaceWidthCheckBox->setEnabled(true);
                ui.ApplyBttn->setEnabled(true);
            }
        } else {
            // Size 2 is optional, so its absence locks only its own white border, and Apply stays
            // as size 1 left it.
            const bool bNoSize = HasNoSize(ui.ID2Width->text(), ui.ID2Height->text());
            ui.ID2WhiteBorder->setEnabled(!bNoSize);
            if (bNoSize)
                ui.ID2WhiteBorder->setText(zero);
        }
        // 5. A new size forgets the conditions of its groups.
        if (strText != strLast) {
            // Both operands are arrays of the same type, so the reference binds to the member
            // itself and the loop clears the real table, not a copy.
            QString(&table)[kGroupRows][kConditionTexts] = bOne ? m_strID1Condition : m_strID2Condition;
            for (int r = 0; r < kGroupRows; ++r)
                for (int t = 0; t < kConditionTexts; ++t)
                    table[r][t] = zero;
            // Group letters run through size 1 first and then size 2. If m_cLastID1Group is 'B',
            // groups A and B belong to size 1 and C onwards to size 2. The condition fields are
            // reset only when the group on show belongs to the size that changed.
            const bool bShownHere = bOne ? m_cGroup <= m_cLastID1Group : m_cGroup > m_cLastID1Group;
            if (bShownHere) {
                ResetConditionFields();
                on_SelectGroup_textChanged(ui.SelectGroup->text());
            }
            strLast = strText;
            UpdateLayoutPreview();
        }
    }
    // 6.
    if (bOne) {
        // Built from the accepted texts, so the label never shows a refused entry.
        m_strID1Size = QStringLiteral("%1 x %2").arg(m_strLastID1Width, m_strLastID1Height);
        ui.ID1Size->setText(m_strID1Size);
    } else {
        m_strID2Size = QStringLiteral("%1 x %2").arg(m_strLastID2Width, m_strLastID2Height);
        ui.ID2Size->setText(m_strID2Size);
    }
}

void CreateDlg::on_ID1Width_textChanged(const QString&) { SizeTextChanged(1, true); }
void CreateDlg::on_ID1Height_textChanged(const QString&) { SizeTextChanged(1, false); }
void CreateDlg::on_ID2Width_textChanged(const QString&) { SizeTextChanged(2, true); }
void CreateDlg::on_ID2Height_textChanged(const QString&) { SizeTextChanged(2, false); }

// The minimum is checked on leaving the field, not while typing, because the first digit of "35"
// alone would already be too small. Empty and "0" pass, since they mean no photo.
void CreateDlg::SizeLostFocus(int iSize, bool bWidth)
{
    Ui_CreateDlg& ui = *m_pUi;
    const bool bOne = iSize == 1;
    CKvFocusLineEdit* pField = bOne ? (bWidth ? ui.ID1Width : ui.ID1Height) : (bWidth ? ui.ID2Width : ui.ID2Height);
    const int iMember = bOne ? (bWidth ? m_iID1Width : m_iID1Height) : (bWidth ? m_iID2Width : m_iID2Height);
    const QString strText = pField->text();
    if (strText.isEmpty() || strText == QLatin1String("0"))
        return;
    // 100 tenths are 10 mm, the smallest side allowed. In millimetres "9" gives 90 and is replaced
    // by "10"; the setText below takes the new value through SizeTextChanged like a typed one.
    if (iMember > 99)
        return;
    if (m_iUnit == idlayout::kUnitMillimetre) {
        ShowWarning(m_strMsgMin10mm);
        pField->setText(QStringLiteral("10"));
    } else if (m_iUnit == idlayout::kUnitInch) {
        ShowWarning(m_strMsgMin04Inch);
        pField->setText(QStringLiteral("0.4"));
    }
}

void CreateDlg::on_ID1Width_lostFocus() { SizeLostFocus(1, true); }
void CreateDlg::on_ID1Height_lostFocus() { SizeLostFocus(1, false); }
void CreateDlg::on_ID2Width_lostFocus() { SizeLostFocus(2, true); }
void CreateDlg::on_ID2Height_lostFocus() { SizeLostFocus(2, false); }

// ---- White borders, interval, sliders ------------------------------------------------------

void CreateDlg::LengthTextChanged(int iField)
{
    Ui_CreateDlg& ui = *m_pUi;
    // The three arrays run in parallel, and iField indexes them all: 0 and 1 are the white
    // borders, 2 is the interval. The wrappers below and the capacity choice rely on the same
    // order.
    CKvFocusLineEdit* const pFields[] = {ui.ID1WhiteBorder, ui.ID2WhiteBorder, ui.IDInterval};
    int* const pMembers[] = {&m_iID1WhiteBorder, &m_iID2WhiteBorder, &m_iIDInterval};
    QString* const pLasts[] = {&m_strLastID1WhiteBorder, &m_strLastID2WhiteBorder, &m_strLastIDInterval};
    CKvFocusLineEdit* pField = pFields[iField];
    const QString strText = pField->text();
    *pMembers[iField] = idlayout::ToTenths(strText, m_iUnit, *pMembers[iField]);
    if (!CheckNumberText(strText)) {
        pField->setText(*pLasts[iField]);
        return;
    }
    // A border touches only its own size, but the interval counts in both capacities. If size 1
    // already fails, size 2 is not tried; writing the last text back recalculates both.
    bool boFits = true;
    if (iField == 0)
        boFits = CalcID1PaperNum();
    else if (iField == 1)
        boFits = CalcID2PaperNum();
    else
        boFits = CalcID1PaperNum() && CalcID2PaperNum();
    if (boFits) {
        *pLasts[iField] = strText;
        UpdateLayoutPreview();
        return;
    }
    ShowWarning(m_strMsgOverScale);
    pField->setText(*pLasts[iField]);
}

void CreateDlg::on_ID1WhiteBorder_textChanged(const QString&) { LengthTextChanged(0); }
void CreateDlg::on_ID2WhiteBorder_textChanged(const QString&) { LengthTextChanged(1); }
void CreateDlg::on_IDInterval_textChanged(const QString&) { LengthTextChanged(2); }

// Moves the split between the two areas along one axis. If a size no longer fits, the slider is
// pushed back to where that size's present block of photos just has room, and the other size gets
// the rest of the paper.
void CreateDlg::SliderValueChanged(bool bVertical, int value)
{
    const int P = bVertical ? m_iPaperHeight : m_iPaperWidth;
    int& iArea1 = bVertical ? m_iID1AreaHeight : m_iID1AreaWidth;
    int& iArea2 = bVertical ? m_iID2AreaHeight : m_iID2AreaWidth;
    QSlider* pSlider = bVertical ? m_pUi->verticalSlider : m_pUi->LayoutSlider;
    // The lambdas read the members when called. A failed capacity check leaves rows and columns as
    // they were, so right after it they still give the block that last fitted.
    auto block1 = [&] {
        return bVertical ? BlockExtent(m_iID1Rows, m_iID1OuterHeight, m_iIDInterval)
                         : BlockExtent(m_iID1Columns, m_iID1OuterWidth, m_iIDInterval);
    };
    auto block2 = [&] {
        return bVertical ? BlockExtent(m_iID2Rows, m_iID2OuterHeight, m_iIDInterval)
                         : BlockExtent(m_iID2Columns, m_iID2OuterWidth, m_iIDInterval);
    };
    auto percentOf = [P](int iBlock) { return P > 0 ? static_cast<int>(double(iBlock) / P * 100.0) : 0; };
    // 1, 2.
    m_iLayoutPercent = value;
    // The product is formed in 64 bits so that it cannot overflow. Area 2 is the remainder, not a
    // second percentage, so both always add up to P: 1520 at 33 percent gives 501 and 1019.
    iArea1 = static_cast<int>(int64_t(P) * value / 100);
    iArea2 = P - iArea1;
    // 3.
    if (!CalcID1PaperNum()) {
        ShowWarning(m_strMsgOverScale);
        // percentOf cuts downwards, which can leave the area just short of the block: 730 of 1520
        // gives 48, and 48 percent is only 729. Side by side one percent is added, and 49 percent
        // gives 744.
        const int iPercent = percentOf(block1()) + (bVertical ? 0 : 1);
        pSlider->setValue(iPercent);
        m_iLayoutPercent = iPercent;
        // setValue may have run this method again and set new areas, rows and columns, so the
        // block is measured afresh. The area then becomes exactly the block instead of a rounded
        // percentage.
        const int iBlock = block1();
        iArea1 = iBlock;
        iArea2 = P - iBlock;
        CalcID2PaperNum();
        UpdateLayoutPreview();
        return;
    }
    // 4.
    if (CalcID2PaperNum()) {
        UpdateLayoutPreview();
        return;
    }
    // 5.
    ShowWarning(m_strMsgOverScale);
    // The slider holds size 1's share, so size 2's is taken from 100: a block of 730 on 1520 gives
    // 48 and the slider goes to 52. Size 1 must be recalculated afterwards, because its area
    // changes too.
    const int iPercent = 100 - percentOf(block2());
    pSlider->setValue(iPercent);
    m_iLayoutPercent = iPercent;
    const int iBlock = block2();
    iArea2 = iBlock;
    iArea1 = P - iBlock;
    CalcID1PaperNum();
    UpdateLayoutPreview();
}

void CreateDlg::on_verticalSlider_valueChanged(int value)
{
    // Each slider acts in its own layout type only; otherwise a change of the idle one would
    // overwrite the percentage and the areas along the axis that is not split.
    if (m_iLayoutType == 1)
        SliderValueChanged(true, value);
}

void CreateDlg::on_LayoutSlider_valueChanged(int value)
{
    if (m_iLayoutType == 0)
        SliderValueChanged(false, value);
}

// ---- Photos per paper and groups ------------------------------------------------------------

void CreateDlg::PaperNumTextChanged(int iSize)
{
    const bool bOne = iSize == 1;
    CKvFocusLineEdit* pField = bOne ? m_pUi->ID1PaperNum : m_pUi->ID2PaperNum;
    QComboBox* pCombo = bOne ? m_pUi->ID1ComboBox : m_pUi->ID2ComboBox;
    int& iMaxCount = bOne ? m_iID1MaxCount : m_iID2MaxCount;
    QString& strLast = bOne ? m_strLastID1PaperNum : m_strLastID2PaperNum;
    const QString t = pField->text();
    if (t == QLatin1String("0")) {
        // The count goes to zero before the list is cleared, because clear() can emit
        // currentIndexChanged, and ArrangementChanged skips reading the empty list only when the
        // count is zero.
        iMaxCount = 0;
        strLast = t;
        pCombo->clear();
        if (!bOne)
            pCombo->setEnabled(false);
        UpdateLayoutPreview();
        return;
    }
    // The same count as before keeps the list, and with it the arrangement chosen.
    if (t == strLast) {
        UpdateLayoutPreview();
        return;
    }
    const int n = idlayout::ReadInteger(t);
    iMaxCount = n;
    pCombo->clear();
    // The first item added to an empty list becomes current and runs ArrangementChanged, so the
    // count above must be set by then. A text that reads as zero or less leaves the list empty.
    if (n > 0)
        for (const QString& s : idlayout::Arrangements(n))
            pCombo->addItem(s);
    pCombo->setCurrentIndex(0);
    pCombo->setEnabled(true);
    strLast = t;
    UpdateLayoutPreview();
}

void CreateDlg::on_ID1PaperNum_textChanged(const QString&) { PaperNumTextChanged(1); }
void CreateDlg::on_ID2PaperNum_textChanged(const QString&) { PaperNumTextChanged(2); }

void CreateDlg::ArrangementChanged(int iSize)
{
    const bool bOne = iSize == 1;
    if ((bOne ? m_iID1MaxCount : m_iID2MaxCount) != 0) {
        const QString s = (bOne ? m_pUi->ID1ComboBox : m_pUi->ID2ComboBox)->currentText();
        idlayout::ParseArrangement(s, bOne ? &m_iID1GroupCount : &m_iID2GroupCount,
                                   bOne ? &m_iID1GroupSize : &m_iID2GroupSize);
        UpdateLayoutPreview();
    }
    // Recounted even when the count is zero, since the group letters of both sizes depend on it.
    ResetGroups();
}

void CreateDlg::on_ID1ComboBox_currentIndexChanged(int) { ArrangementChanged(1); }
void CreateDlg::on_ID2ComboBox_currentIndexChanged(int) { ArrangementChanged(2); }

void CreateDlg::ResetGroups()
{
    // The photos are walked as the preview and the save place them.
    auto countGroups = [this](int iSize, int* piGroups) {
        const idlayout::WalkSize s = idlayout::LayoutSize(*this, iSize);
        *piGroups = 0;
        // A missing size counts as walked to the end with no groups, so it does not stop the
        // recount for the other one.
        if (s.iWidth == 0 || s.iHeight == 0 || s.iCount <= 0)
            return idlayout::WalkEnd::Complete;
        int iRight = 0, iBottom = 0;
        const bool bBounded = idlayout::WalkBounds(iSize, m_iLayoutType, m_iID1AreaWidth, m_iID1AreaHeight,
                                                   m_iID2AreaWidth, m_iID2AreaHeight, &iRight, &iBottom);
        QVector<idlayout::PlacedPhoto> placed;
        const idlayout::WalkEnd end = idlayout::WalkPhotos(s, m_iIDInterval, iRight, iBottom, bBounded, &placed);
        for (int k = 1; k <= placed.size(); ++k)
            if (idlayout::CompletesGroup(k, s.iGroupSize))
                ++*piGroups;
        return end;
    };
    // 1, 2. Size 1: a walk that stops early ends the recount.
    int iGroups1 = 0;
    if (countGroups(1, &iGroups1) != idlayout::WalkEnd::Complete)
        return;
    // 'A' is 65, so 2 groups give 66, 'B'. With no groups the result is 64, just below 'A', and
    // every letter then falls to size 2.
    m_cLastID1Group = static_cast<signed char>(64 + iGroups1);
    // 3. Size 2: past the right bound ends the recount; past the bottom
    // keeps the groups counted so far.
    int iGroups2 = 0;
    if (countGroups(2, &iGroups2) == idlayout::WalkEnd::RightBound)
        return;
    // 4 to 7.
    m_iGroupCount = iGroups1 + iGroups2;
    m_cGroup = 'A';
    m_iID1Group = 0;
    m_iID2Group = 0;
    m_pUi->SelectGroup->setText(QStringLiteral("A"));
    // setText emits nothing when the field already shows "A", so the handler is called directly to
    // load the first group in that case too.
    on_SelectGroup_textChanged(QStringLiteral("A"));
    ApplyGroupConditions(false);
}
