// The ID layout dialog: the biometric condition fields, the condition
// groups, Apply and the check of the shown group's conditions by the scene.

#include "CKvMonScene5.h"
#include "CreateDlg.h"
#include "IdLayoutRules.h"
#include "ui_CreateDlg.h"

#include <cmath>

namespace {

// Maximum and minimum alternate, so the value divided by two names the pair and an even value is a
// maximum. The field and last-text arrays in ConditionTextChanged and ConditionLostFocus follow
// this order and must change with it.
enum ConditionField { kAbsoluteMax, kAbsoluteMin, kRelativeMax, kRelativeMin, kFaceWidthMax, kFaceWidthMin };

// Both sides of a limit test pass through the same narrowing to float, so equal texts compare as
// equal.
float FloatOf(const QString& s) { return static_cast<float>(idlayout::ReadNumber(s)); }

} // namespace

// ---- Condition fields ------------------------------------------------------------------------

void CreateDlg::ResetConditionFields()
{
    m_pUi->RelativeComboBox->setCurrentIndex(0);
    m_pUi->AbsoluteComboBox->setCurrentIndex(0);
    m_pUi->FaceWidthCheckBox->setChecked(false);
    on_FaceWidthCheckBox_clicked(false);
}

// Also called directly by other handlers, so it goes by its argument and not by the box. Switching
// off zeroes both texts, while switching on only enables the fields and keeps what is in them.
void CreateDlg::on_FaceWidthCheckBox_clicked(bool checked)
{
    m_boConditionApplied = false;
    Ui_CreateDlg& ui = *m_pUi;
    if (!checked) {
        ui.FaceWidthMax->setEnabled(false);
        ui.FaceWidthMin->setEnabled(false);
        ui.FaceWidthMin->setText(QStringLiteral("0"));
        ui.FaceWidthMax->setText(QStringLiteral("0"));
    } else {
        ui.FaceWidthMax->setEnabled(true);
        ui.FaceWidthMin->setEnabled(true);
    }
}

// A new kind of distance makes the old values meaningless, so both go back to "0". Code that
// restores a stored condition must therefore set the index first and the texts afterwards.
void CreateDlg::on_AbsoluteComboBox_currentIndexChanged(int index)
{
    m_boConditionApplied = false;
    m_pUi->AbsoluteMin->setText(QStringLiteral("0"));
    m_pUi->AbsoluteMax->setText(QStringLiteral("0"));
    m_pUi->AbsoluteMin->setEnabled(index != 0);
    m_pUi->AbsoluteMax->setEnabled(index != 0);
}

// Index 6 is a ratio in percent and the others are lengths. The ratio excludes the face width and
// shortens the absolute list to two entries, and leaving it restores both choices. The index is
// remembered at the end so that the next call can tell when the ratio is being left.
void CreateDlg::on_RelativeComboBox_currentIndexChanged(int index)
{
    Ui_CreateDlg& ui = *m_pUi;
    m_boConditionApplied = false;
    ui.label_percent->hide();
    ui.label_percent2->hide();
    ui.label_to->show();
    ui.RelativeMin->setText(QStringLiteral("0"));
    ui.RelativeMax->setText(QStringLiteral("0"));
    ui.RelativeMin->setEnabled(index != 0);
    ui.RelativeMax->setEnabled(index != 0);
    if (index == 6) {
        ui.label_to->hide();
        ui.label_percent->show();
        ui.label_percent2->show();
        ui.FaceWidthCheckBox->setChecked(false);
        on_FaceWidthCheckBox_clicked(false);
        ui.FaceWidthCheckBox->setEnabled(false);
        // Only "None" and the hair line to the top edge go with the ratio.
        if (ui.AbsoluteComboBox->currentIndex() > 1) {
            // Emptying the box and adding the first item each change the current index, so the
            // absolute slot runs nested here and leaves both fields at "0" and disabled.
            ui.AbsoluteComboBox->clear();
            ui.AbsoluteComboBox->addItem(m_strAbsNone);
            ui.AbsoluteComboBox->addItem(m_strAbsHairToTop);
            ui.AbsoluteComboBox->setCurrentIndex(0);
        } else {
            // Removing from position 2 keeps the first two entries and the current selection, so
            // an absolute condition already entered keeps its values. The later entries move up,
            // hence the same index each time.
            while (ui.AbsoluteComboBox->count() > 2)
                ui.AbsoluteComboBox->removeItem(2);
        }
    } else if (m_iLastRelativeIndex == 6) {
        // Done only when index 6 is being left. On any other change the four entries are still in
        // the list and would appear twice.
        for (const QString& s : {m_strAbsHeadToTop, m_strAbsEyeToTop, m_strAbsEyeToBottom, m_strAbsChinToBottom})
            ui.AbsoluteComboBox->addItem(s);
        ui.FaceWidthCheckBox->setEnabled(true);
    }
    m_iLastRelativeIndex = index;
}

// Checks a condition field at each change, typed or set in code, and puts back the last accepted
// text when the new one is refused. It does not store accepted texts: ConditionLostFocus does
// that, because a number still being typed cannot yet be compared with its partner.
void CreateDlg::ConditionTextChanged(int iField)
{
    Ui_CreateDlg& ui = *m_pUi;
    CKvFocusLineEdit* const pFields[] = {ui.AbsoluteMax, ui.AbsoluteMin, ui.RelativeMax,
                                         ui.RelativeMin, ui.FaceWidthMax, ui.FaceWidthMin};
    QString* const pLasts[] = {&m_strLastAbsoluteMax, &m_strLastAbsoluteMin, &m_strLastRelativeMax,
                               &m_strLastRelativeMin, &m_strLastFaceWidthMax, &m_strLastFaceWidthMin};
    m_boConditionApplied = false;
    CKvFocusLineEdit* pField = pFields[iField];
    const QString strText = pField->text();
    // The reference photo: the size of the shown group.
    const bool bOne = m_cGroup <= m_cLastID1Group;
    const float fHeight = FloatOf((bOne ? ui.ID1Height : ui.ID2Height)->text());
    const float fWidth = FloatOf((bOne ? ui.ID1Width : ui.ID2Width)->text());
    const float fValue = FloatOf(strText);
    bool boAccepted = true;
    switch (iField) {
    case kAbsoluteMax:
    case kAbsoluteMin:
        boAccepted = CheckNumberText(strText) && fValue <= fHeight;
        break;
    case kRelativeMax:
    case kRelativeMin:
        if (ui.RelativeComboBox->currentIndex() == 6)
            boAccepted = CheckIntegerText(strText) &&
                         (iField == kRelativeMin || idlayout::ReadInteger(strText) <= 100);
        else
            boAccepted = CheckNumberText(strText) && std::trunc(fValue) <= std::trunc(fHeight);
        break;
    default:
        boAccepted = CheckNumberText(strText) && fValue <= fWidth;
        break;
    }
    // setText runs this function again for the restored text. It cannot loop: if that text were
    // refused too, setting the same text once more would run nothing.
    if (!boAccepted)
        pField->setText(*pLasts[iField]);
}

// Compares the maximum and minimum of one pair when either field is left. A consistent pair makes
// the text of the field just left its new fallback, and otherwise only that field is put back.
void CreateDlg::ConditionLostFocus(int iField)
{
    Ui_CreateDlg& ui = *m_pUi;
    CKvFocusLineEdit* const pFields[] = {ui.AbsoluteMax, ui.AbsoluteMin, ui.RelativeMax,
                                         ui.RelativeMin, ui.FaceWidthMax, ui.FaceWidthMin};
    QString* const pLasts[] = {&m_strLastAbsoluteMax, &m_strLastAbsoluteMin, &m_strLastRelativeMax,
                               &m_strLastRelativeMin, &m_strLastFaceWidthMax, &m_strLastFaceWidthMin};
    const int iRow = iField / 2;
    // kRelativeMin is 3, which gives pair 1 with its maximum at index 2 and its minimum at index
    // 3.
    const float fMax = FloatOf(pFields[iRow * 2]->text());
    const float fMin = FloatOf(pFields[iRow * 2 + 1]->text());
    // Relative values are compared by their whole parts, so a maximum of 30.2 goes with a minimum
    // of 30.9. The other two pairs are compared exactly.
    const bool boConsistent = iRow == 1 ? std::trunc(fMax) >= std::trunc(fMin) : fMin <= fMax;
    if (boConsistent)
        *pLasts[iField] = pFields[iField]->text();
    else
        pFields[iField]->setText(*pLasts[iField]);
}

void CreateDlg::on_AbsoluteMax_textChanged(const QString&) { ConditionTextChanged(kAbsoluteMax); }
void CreateDlg::on_AbsoluteMin_textChanged(const QString&) { ConditionTextChanged(kAbsoluteMin); }
void CreateDlg::on_RelativeMax_textChanged(const QString&) { ConditionTextChanged(kRelativeMax); }
void CreateDlg::on_RelativeMin_textChanged(const QString&) { ConditionTextChanged(kRelativeMin); }
void CreateDlg::on_FaceWidthMax_textChanged(const QString&) { ConditionTextChanged(kFaceWidthMax); }
void CreateDlg::on_FaceWidthMin_textChanged(const QString&) { ConditionTextChanged(kFaceWidthMin); }
void CreateDlg::on_AbsoluteMax_lostFocus() { ConditionLostFocus(kAbsoluteMax); }
void CreateDlg::on_AbsoluteMin_lostFocus() { ConditionLostFocus(kAbsoluteMin); }
void CreateDlg::on_RelativeMax_lostFocus() { ConditionLostFocus(kRelativeMax); }
void CreateDlg::on_RelativeMin_lostFocus() { ConditionLostFocus(kRelativeMin); }
void CreateDlg::on_FaceWidthMax_lostFocus() { ConditionLostFocus(kFaceWidthMax); }
void CreateDlg::on_FaceWidthMin_lostFocus() { ConditionLostFocus(kFaceWidthMin); }

// ---- Groups -------------------------------------------------------------------------------------

QString* CreateDlg::ShownRow()
{
    const bool bOne = m_cGroup <= m_cLastID1Group;
    const int iRow = std::clamp(bOne ? m_iID1Group : m_iID2Group, 0, kGroupRows - 1);
    return bOne ? m_strID1Condition[iRow] : m_strID2Condition[iRow];
}

// With no groups it gives 64, the code before 'A', so no letter compares as lower and the right
// button does nothing. 26 groups end at 'Z', and the 27th is 'a'.
signed char CreateDlg::LastGroupLetter() const
{
    if (m_iGroupCount <= 0)
        return 64;
    if (m_iGroupCount <= 26)
        return static_cast<signed char>('A' + m_iGroupCount - 1);
    return static_cast<signed char>('a' + m_iGroupCount - 27);
}

// Turns the shown letter into a row index of its size. With 'B' as the last letter of the first
// size, 'D' gives 68 - 66 - 1 = 1, the second row of the second size. It must run before
// ShowGroup, which finds its texts through these indexes.
void CreateDlg::SetGroupRow()
{
    if (m_cGroup > m_cLastID1Group)
        m_iID2Group = m_cGroup - m_cLastID1Group - 1;
    else
        m_iID1Group = m_cGroup - 'A';
}

// Loads the stored conditions of the shown group into the fields and has the scene check them. The
// order within each condition is fixed: selection first, then the texts, because the slot of the
// selection sets the texts to "0".
void CreateDlg::ShowGroup()
{
    Ui_CreateDlg& ui = *m_pUi;
    const QString* row = ShownRow();
    // Copied up front, so the texts set below are those stored at the start, whatever the nested
    // slots do.
    const QString r[kConditionTexts] = {row[0], row[1], row[2], row[3], row[4], row[5], row[6], row[7], row[8]};
    // The relative index goes before the absolute one, because entering or leaving index 6
    // rebuilds the absolute list that the second index points into.
    ui.RelativeComboBox->setCurrentIndex(idlayout::ReadInteger(r[0]));
    ui.RelativeMax->setText(r[1]);
    ui.RelativeMin->setText(r[2]);
    ui.AbsoluteComboBox->setCurrentIndex(idlayout::ReadInteger(r[3]));
    ui.AbsoluteMax->setText(r[4]);
    ui.AbsoluteMin->setText(r[5]);
    const bool boFaceWidth = idlayout::ReadInteger(r[6]) != 0;
    // setChecked alone would not enable or zero the fields, since it emits no clicked signal.
    on_FaceWidthCheckBox_clicked(boFaceWidth);
    ui.FaceWidthCheckBox->setChecked(boFaceWidth);
    ui.FaceWidthMax->setText(r[7]);
    ui.FaceWidthMin->setText(r[8]);
    ApplyGroupConditions(false);
    // Set last, because the setters above clear the flag through their slots although the operator
    // has edited nothing.
    m_boConditionApplied = true;
}

// Gives the stored row of the shown group, not the field contents, to the preview scene and acts
// on its verdict. A result of 1 means accepted. boFromApply is true only for the Apply button, so
// merely moving between groups never changes a stored condition.
void CreateDlg::ApplyGroupConditions(bool boFromApply)
{
    // 1 to 3: the reference size in the view.
    const bool bOne = m_cGroup <= m_cLastID1Group;
    const float w = FloatOf((bOne ? m_pUi->ID1Width : m_pUi->ID2Width)->text());
    const float h = FloatOf((bOne ? m_pUi->ID1Height : m_pUi->ID2Height)->text());
    // The remembered size starts at -1, so the first call always refreshes the view. Later calls
    // do so only after a change of size or a move to a group of another size.
    if (w != m_fShownIDWidth || h != m_fShownIDHeight)
        ShowIdSizeInView(w, h);
    m_fShownIDWidth = w;
    m_fShownIDHeight = h;
    if (w == 0.0f || h == 0.0f || !m_pMonScene)
        return;
    // 4, 5.
    QString* row = ShownRow();
    // The scene holds the conditions of one group at a time, so those of the previous one go
    // first.
    if (m_pMonScene->GetReferenceConditionNo() != 0)
        m_pMonScene->DeleteAllReferenceCondition();
    const bool bMillimetre = m_iUnit == idlayout::kUnitMillimetre;
    const unsigned char bUnit = bMillimetre ? idlayout::kSceneCentimetre : idlayout::kSceneInch;
    // Fields in millimetres go to the scene in centimetres, so "32" becomes 3.2. Inches pass
    // unchanged.
    auto length = [bMillimetre](const QString& s) { return bMillimetre ? FloatOf(s) / 10.0f : FloatOf(s); };
    const int iAbsolute = idlayout::ReadInteger(row[3]);
    const int iRelative = idlayout::ReadInteger(row[0]);
    // Kept as a lambda because the absolute condition is added a second time when the scene has to
    // be rebuilt after a failure.
    auto addAbsolute = [&] {
        return m_pMonScene->AddReferenceCondition(1, static_cast<unsigned char>(iAbsolute), bUnit, 0,
                                                  length(row[4]), length(row[5]));
    };
    // 6, 7.
    int iResult = 1;
    if (iAbsolute != 0)
        iResult = addAbsolute();
    if (iRelative != 0) {
        // The ratio is a percentage, so its two numbers skip the length conversion and the working
        // unit plays no part.
        if (iRelative == 6)
            iResult = m_pMonScene->AddReferenceCondition(0, 6, idlayout::kSceneCentimetre, 0, FloatOf(row[1]),
                                                         FloatOf(row[2]));
        else
            iResult = m_pMonScene->AddReferenceCondition(0, static_cast<unsigned char>(iRelative), bUnit, 0,
                                                         length(row[1]), length(row[2]));
    }
    // 8, 9. A check that could not run (a negative result: no auto-fit
    // library) changes no stored value; only Apply's own run drops a
    // relative condition that failed.
    if (iResult < 0) {
        m_boConditionApplied = false;
    } else if (iResult != 1) {
        const QString* const pMessages[] = {&m_strMsgDataIncomplete, &m_strMsgOutOfRange, &m_strMsgInitialValue,
                                            &m_strMsgFaceRatioRange, &m_strMsgAbsDiffOverRel, &m_strMsgMinOverMax,
                                            &m_strMsgSumOverScale, &m_strMsgRelOverAbs, &m_strMsgFaceWidthScale};
        // The messages stand in the order of the result codes, starting at 2: a result of 7 picks
        // index 5, the minimum above the maximum. A code outside 2 to 10 shows no box but gets the
        // same clean-up.
        if (iResult >= 2 && iResult <= 10)
            ShowWarning(*pMessages[iResult - 2]);
        row = ShownRow();
        // Only the two values are zeroed. The chosen kind in row[0] stays, so the operator can
        // correct the numbers without choosing again.
        if (boFromApply) {
            row[1] = QStringLiteral("0");
            row[2] = QStringLiteral("0");
        }
        m_boConditionApplied = false;
        // A failed relative condition must not stay in the preview, so the scene is emptied and
        // the absolute one put back alone.
        if (m_pMonScene->GetReferenceConditionNo() != 0)
            m_pMonScene->DeleteAllReferenceCondition();
        if (iAbsolute != 0)
            addAbsolute();
        m_pUi->RelativeMax->setFocus(Qt::OtherFocusReason);
        m_pUi->RelativeMax->selectAll();
    }
    // 10. The face width is added after the judgement.
    row = ShownRow();
    if (idlayout::ReadInteger(row[6]) != 0)
        m_pMonScene->AddReferenceCondition(2, 1, bUnit, 0, length(row[7]), length(row[8]));
}

// Stores the fields as the conditions of the shown group and has them checked. The flag is set at
// the start because ApplyGroupConditions clears it again when the check fails or cannot run.
void CreateDlg::on_ApplyBttn_clicked()
{
    Ui_CreateDlg& ui = *m_pUi;
    m_boConditionApplied = true;
    const QString t[kConditionTexts] = {QString::number(ui.RelativeComboBox->currentIndex()),
                                        ui.RelativeMax->text(),
                                        ui.RelativeMin->text(),
                                        QString::number(ui.AbsoluteComboBox->currentIndex()),
                                        ui.AbsoluteMax->text(),
                                        ui.AbsoluteMin->text(),
                                        ui.FaceWidthCheckBox->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                                        ui.FaceWidthMax->text(),
                                        ui.FaceWidthMin->text()};
    const QString zero = QStringLiteral("0");
    // A condition that is switched on needs at least one limit: 0 to 0 is refused, while 0 to 5
    // passes. The stored row is still untouched here, so a refusal keeps the conditions applied
    // before.
    if ((t[3] != zero && t[4] == zero && t[5] == zero) || (t[0] != zero && t[1] == zero && t[2] == zero) ||
        (t[6] != zero && t[7] == zero && t[8] == zero)) {
        ShowWarning(m_strMsgBothZero);
        m_boConditionApplied = false;
        return;
    }
    // Stored before the check, because ApplyGroupConditions reads the row and not the fields. The
    // order of t must stay that of the row.
    QString* row = ShownRow();
    for (int i = 0; i < kConditionTexts; ++i)
        row[i] = t[i];
    ApplyGroupConditions(true);
}

// True only while some condition is switched on and has changed since it was applied. Conditions
// all switched off count as nothing to lose, so they hold up neither a change of group nor a save.
bool CreateDlg::UnappliedConditionShown() const
{
    const Ui_CreateDlg& ui = *m_pUi;
    const bool boSet = ui.RelativeComboBox->currentIndex() != 0 || ui.AbsoluteComboBox->currentIndex() != 0 ||
                       ui.FaceWidthCheckBox->checkState() != Qt::Unchecked;
    return boSet && !m_boConditionApplied;
}

// Moves to the next group unless unapplied conditions would be lost. The row index follows the
// letter before anything is shown, as ShowGroup would otherwise load the texts of the wrong group.
void CreateDlg::on_RightSelectGroupBttn_clicked()
{
    if (UnappliedConditionShown()) {
        ShowWarning(m_strMsgCheckLine);
        return;
    }
    if (m_cGroup < LastGroupLetter()) {
        m_cGroup = idlayout::NextGroupLetter(m_cGroup);
        SetGroupRow();
        ShowGroup();
        // A changed letter runs on_SelectGroup_textChanged before setText returns, so the group is
        // shown again from there.
        m_pUi->SelectGroup->setText(QString(QLatin1Char(m_cGroup)));
    }
    m_boConditionApplied = true;
}

// The counterpart for the previous group, stopping at 'A'. Here the letter is set first, so its
// slot shows the group once before the direct call. Letter and row index are both final by then,
// so the two runs load the same texts.
void CreateDlg::on_LeftSelectGroupBttn_clicked()
{
    if (UnappliedConditionShown()) {
        ShowWarning(m_strMsgCheckLine);
        return;
    }
    if (m_cGroup > 'A') {
        m_cGroup = idlayout::PreviousGroupLetter(m_cGroup);
        SetGroupRow();
        m_pUi->SelectGroup->setText(QString(QLatin1Char(m_cGroup)));
        ShowGroup();
    }
    m_boConditionApplied = true;
}

// Runs for typed letters as well as those set by the buttons, but does not read the text. The
// shown group stays the one in m_cGroup, so typing a letter reloads the current group and does not
// jump to another.
void CreateDlg::on_SelectGroup_textChanged(const QString&)
{
    ShowGroup();
    ApplyGroupConditions(false);
}

void CreateDlg::on_SelectGroup_textEdited(const QString&) {}
