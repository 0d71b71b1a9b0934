// The ID layout dialog: saving the layout as a scene file and opening a
// saved layout again.

#include "CKvMonScene5.h"
#include "CreateDlg.h"
#include "IdLayoutBuilder.h"
#include "IdLayoutRules.h"
#include "TesselPlaces.h"
#include "ui_CreateDlg.h"

#include <QDir>
#include <QFileInfo>
#include <QTimerEvent>

#include <cmath>

namespace {

// A save folder the record names: empty is the program folder; a relative
// one is taken from there, never from the current folder.
QString SaveFolder(const QString& strFolder)
{
    if (strFolder.isEmpty() || strFolder == QLatin1String("./") || strFolder == QLatin1String("."))
        return tessel::ProgramFolder();
    // A relative folder is joined to the program folder and normalised, so "sheets/../ids" ends up
    // as "ids" below the program folder. An absolute one is returned untouched.
    if (QDir::isRelativePath(strFolder))
        return QDir::cleanPath(tessel::ProgramFolder() + QLatin1Char('/') + strFolder);
    return strFolder;
}

// A text the host keeps after the library is unloaded: its own copy, never
// a literal of this library's read-only data.
QString HostCopy(const QString& s) { return s.isEmpty() ? QString() : QString(s.constData(), s.size()); }

} // namespace

// Chops one character per pass while the text has a decimal point and ends in a zero or the point
// itself: "3.50" gives "3.5", and "3.00" gives "3". Once the point is gone the loop stops, so
// "100" keeps its zeros. An empty text comes back empty.
QString CreateDlg::RemoveTailZero(QString strText)
{
    for (int n = strText.size(); n > 0; --n) {
        if (strText.indexOf(QLatin1Char('.')) <= 0)
            break;
        if (!strText.endsWith(QLatin1Char('0')) && !strText.endsWith(QLatin1Char('.')))
            break;
        strText.chop(1);
    }
    return strText;
}

// Takes a snapshot of the dialog for the file writer: lengths and counts from the members, and the
// size, border and interval texts exactly as they stand in the fields. Nothing is recalculated
// here, so the geometry members must already match the fields when SaveIDScene calls it.
idlayout::LayoutDescription CreateDlg::DescribeLayout() const
{
    const Ui_CreateDlg& ui = *m_pUi;
    idlayout::LayoutDescription d;
    d.strWorkingFolder = m_strWorkingFolder;
    d.iUnit = m_iUnit;
    d.iResolution = m_iResolution;
    d.iPaperPixelWidth = m_iPaperPixelWidth;
    d.iPaperPixelHeight = m_iPaperPixelHeight;
    d.iPaperWidth = m_iPaperWidth;
    d.iPaperHeight = m_iPaperHeight;
    d.boPortrait = m_pIDCreator->bOrientation == 1;
    d.bPrinterType = m_bPrinterType;
    d.bPaperSize = m_bPaperSize;
    d.boNeedCutLine = m_boNeedCutLine;
    d.iLayoutType = m_iLayoutType;
    d.iLayoutPercent = m_iLayoutPercent;
    d.iInterval = m_iIDInterval;
    d.strInterval = ui.IDInterval->text();
    d.iID1AreaWidth = m_iID1AreaWidth;
    d.iID1AreaHeight = m_iID1AreaHeight;
    d.iID2AreaWidth = m_iID2AreaWidth;
    d.iID2AreaHeight = m_iID2AreaHeight;
    for (int s = 0; s < 2; ++s) {
        const bool bOne = s == 0;
        idlayout::LayoutPhotoSize& p = d.size[s];
        p.iWidth = bOne ? m_iID1Width : m_iID2Width;
        p.iHeight = bOne ? m_iID1Height : m_iID2Height;
        p.iBorder = bOne ? m_iID1WhiteBorder : m_iID2WhiteBorder;
        p.strWidth = (bOne ? ui.ID1Width : ui.ID2Width)->text();
        p.strHeight = (bOne ? ui.ID1Height : ui.ID2Height)->text();
        p.strBorder = (bOne ? ui.ID1WhiteBorder : ui.ID2WhiteBorder)->text();
        p.iCount = bOne ? m_iID1MaxCount : m_iID2MaxCount;
        p.iRows = bOne ? m_iID1Rows : m_iID2Rows;
        p.iColumns = bOne ? m_iID1Columns : m_iID2Columns;
        p.iGroupSize = bOne ? m_iID1GroupSize : m_iID2GroupSize;
        p.iLeft = bOne ? m_iID1Left : m_iID2Left;
        p.iTop = bOne ? m_iID1Top : m_iID2Top;
        // All twelve rows are copied whatever the number of groups, nine texts each. The order in
        // a row is relative, absolute, face width, and for each of them the selection, the maximum
        // and the minimum.
        for (int r = 0; r < kGroupRows; ++r) {
            QStringList row;
            for (int t = 0; t < kConditionTexts; ++t)
                row << (bOne ? m_strID1Condition[r][t] : m_strID2Condition[r][t]);
            p.conditions << row;
        }
    }
    return d;
}

// Writes the layout file and then reports to the host through the record. It returns true only
// when the file was written, and every refusal before that leaves the record as it was, so the
// caller can keep the dialog open for another try.
bool CreateDlg::SaveIDScene()
{
    Ui_CreateDlg& ui = *m_pUi;
    tagN480_IDCreator& record = *m_pIDCreator;
    // 1, 2.
    if (m_iID1Height < 100 || m_iID1Width < 100) {
        ShowWarning(m_strMsgSizeIncomplete);
        return false;
    }
    // Yes saves the conditions last stored by Apply, not the ones now in the fields, because
    // DescribeLayout reads the condition arrays. Any other answer cancels the save.
    if (UnappliedConditionShown() &&
        ShowWarning(m_strMsgApplyFailSave, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return false;
    // Groups per size: a size takes part (name, texts, file) with a size, a
    // photo and a group; the first size always has a group here.
    const int g1 = m_cLastID1Group - 64;
    // The group letters run through both sizes, and 64 is the code just before 'A'. With 'C' (67)
    // as the last letter of the first size and five groups in all, g1 is 3 and g2 is 2.
    const int g2 = m_iGroupCount - g1;
    // g1 is a divisor just below, so a layout without a group for the first size must stop here.
    if (g1 < 1 || m_iID1MaxCount < 1) {
        ShowWarning(m_strMsgSaveFailed);
        return false;
    }
    const int p1 = m_iID1MaxCount / g1;
    // The group test comes before the division: with g2 below 1 the flag is false and p2 stays 0
    // without dividing.
    const bool bID2 = m_iID2Width != 0 && m_iID2Height != 0 && m_iID2MaxCount >= 1 && g2 >= 1;
    const int p2 = bID2 ? m_iID2MaxCount / g2 : 0;
    const bool bInch = m_iUnit == idlayout::kUnitInch;

    // Target path.
    QString strPath;
    // A layout that was opened is written back to its own path. Only a new layout gets a generated
    // name.
    if (record.bOpenMode == 1) {
        strPath = record.strIDFile;
    } else {
        const QString strFolder = SaveFolder(record.strFolder);
        // Sizes 35x45 with two groups of four and a white border, plus 25x35 with one group of
        // four and no border, give "35x45_2x4(W)+25x35_1x4". "Inch" follows the first size only
        // and holds for the whole name.
        QString strName = ui.ID1Width->text() + "x" + ui.ID1Height->text() + (bInch ? "Inch" : "") +
                          QString::asprintf("_%dx%d", g1, p1) + (m_iID1WhiteBorder != 0 ? "(W)" : "");
        if (bID2)
            strName += "+" + ui.ID2Width->text() + "x" + ui.ID2Height->text() + QString::asprintf("_%dx%d", g2, p2) +
                       (m_iID2WhiteBorder != 0 ? "(W)" : "");
        m_strFileName = strName;
        // An existing file is not overwritten: the suffix starts at _2 and counts up until a name
        // is free. Each try starts from strName, so suffixes do not pile up as "_2_3".
        for (int n = 2; QFileInfo::exists(strFolder + "/" + m_strFileName + ".kvs"); ++n)
            m_strFileName = strName + QString::asprintf("_%d", n);
        strPath = strFolder + "/" + m_strFileName + ".kvs";
    }

    idlayout::LayoutDescription layout = DescribeLayout();
    // Leftover values of a second size that does not take part must not reach the file. The count
    // is cleared in the copy only, so the dialog's own members keep their values.
    if (!bID2)
        layout.size[1].iCount = 0;
    const idlayout::BuildResult result = idlayout::WriteLayoutFile(layout, strPath);
    if (result != idlayout::BuildResult::Written) {
        // A missing scene library has shown the framework's own box.
        if (result != idlayout::BuildResult::SceneMissing)
            ShowWarning(m_strMsgSaveFailed + QLatin1Char('\n') + idlayout::WriteFailureReason(result, strPath));
        return false;
    }

    // Write-back.
    if (record.bOpenMode == 1)
        return true;
    // The typed sizes and the unit go back to the host only for a new layout whose size was not
    // preset.
    if (record.bOpenMode == 0 && !m_boPresetIDSize) {
        record.strID1Width = HostCopy(ui.ID1Width->text());
        record.strID1Height = HostCopy(ui.ID1Height->text());
        record.strID2Width = HostCopy(ui.ID2Width->text());
        record.strID2Height = HostCopy(ui.ID2Height->text());
        record.bUnit = static_cast<unsigned char>(ui.UnitComboBox->currentIndex());
    }
    auto typed = [&ui](bool bOne) {
        return (bOne ? ui.ID1Width : ui.ID2Width)->text() + "x" + (bOne ? ui.ID1Height : ui.ID2Height)->text();
    };
    // The stored lengths are tenths of a millimetre, hence 254 to the inch: 350 is written as 35.0
    // mm or 1.38 inch.
    auto inches = [](int w, int h) { return QString::asprintf("%.2fx%.2f", w / 254.0, h / 254.0); };
    auto millimetres = [](int w, int h) { return QString::asprintf("%.1fx%.1f", w / 10.0, h / 10.0); };
    // The unit the operator worked in keeps the typed texts, and the other one is calculated from
    // the stored lengths. Both strings are therefore filled whichever unit is chosen.
    if (!bInch) {
        record.strSizeMM = typed(true) + (bID2 ? "+" + typed(false) : QString());
        record.strSizeInch =
            inches(m_iID1Width, m_iID1Height) + (bID2 ? "+" + inches(m_iID2Width, m_iID2Height) : QString());
    } else {
        record.strSizeMM = millimetres(m_iID1Width, m_iID1Height) +
                           (bID2 ? "+" + millimetres(m_iID2Width, m_iID2Height) : QString());
        record.strSizeInch = typed(true) + (bID2 ? "+" + typed(false) : QString());
    }
    record.strSizeMM = HostCopy(record.strSizeMM);
    record.strSizeInch = HostCopy(record.strSizeInch);
    record.strFileName = HostCopy(m_strFileName + ".kvs");
    // Groups times photos per group for each size, for example "2x4+1x4", with the second part
    // left out when only one size takes part.
    record.strGroupLayout =
        HostCopy(QString::asprintf("%dx%d", g1, p1) + (bID2 ? QString::asprintf("+%dx%d", g2, p2) : ""));
    return true;
}

// Saves and then closes through a timer rather than at once. A non-zero m_iAcceptTimer doubles as
// the mark that the save is done, so a second click in the meantime cannot write a second file
// under the next free name.
void CreateDlg::on_SaveBttn_clicked()
{
    if (m_iAcceptTimer != 0)
        return; // saved already; the dialog is closing
    if (!SaveIDScene())
        return;
    // One save per dialog: the file is written, the dialog closes.
    m_pUi->SaveBttn->setEnabled(false);
    m_iAcceptTimer = startTimer(100);
}

// Finishes the close begun by the save button. The timer is killed and its id cleared before
// accept(), so the dialog is accepted once. Other timers go on to the base class.
void CreateDlg::timerEvent(QTimerEvent* pEvent)
{
    if (m_iAcceptTimer != 0 && pEvent->timerId() == m_iAcceptTimer) {
        killTimer(m_iAcceptTimer);
        m_iAcceptTimer = 0;
        accept();
        return;
    }
    QDialog::timerEvent(pEvent);
}

// Leaves without saving and without asking, even when unapplied conditions are shown.
void CreateDlg::on_ExitBttn_clicked() { reject(); }

// Rebuilds the dialog from a saved layout. The paper comes first, then the split, the sizes and
// the arrangement, and the conditions last, because each setter runs its slot at once and a later
// step must have the final word. Failures clear m_boInitOK, and every exit after the scene was
// created releases it.
void CreateDlg::OpenLayout()
{
    Ui_CreateDlg& ui = *m_pUi;
    tagN480_IDCreator& record = *m_pIDCreator;
    // 1.
    CKvMonScene5* pFile =
        static_cast<CKvMonScene5*>(m_Tool.CreateRZ7Class(m_strWorkingFolder + "/CKvMonScene5.dll"));
    if (!pFile) {
        m_boInitOK = false; // the loader has shown its box
        return;
    }
    // 2. Only a file that was read gives the record its codes.
    if (pFile->LoadFile(record.strIDFile, 0) != 1) {
        ShowWarning(m_strMsgInitialError);
        m_boInitOK = false;
        m_Tool.ReleaseRZ7Class(&pFile);
        return;
    }
    unsigned char bType = 0, bSize = 0;
    pFile->GetPrinterType(&bType);
    pFile->GetPaperSize(&bSize);
    record.bPrinterType = bType;
    record.bPaperSize = bSize;
    // The file's split line says how the two sizes share the paper.
    unsigned char bLineType = 0, bLineUnit = 0;
    float fLinePos = 0.0f;
    // Line type 2 goes with layout type 0 and LayoutSlider, type 3 with layout type 1 and
    // verticalSlider. With no line or another type, the layout type and the percentage are left as
    // they were.
    const bool boLine = pFile->GetReferenceLineInfo(0, &bLineType, &bLineUnit, &fLinePos) == 1;
    if (boLine && bLineType == 2)
        m_iLayoutType = 0;
    else if (boLine && bLineType == 3)
        m_iLayoutType = 1;
    // 3.
    if (!InitialPaper(&record)) {
        ShowWarning(m_strMsgInitialError);
        m_boInitOK = false;
        m_Tool.ReleaseRZ7Class(&pFile);
        return;
    }
    // 4. The split is a share of the paper in percent. One outside 0 to 100
    // (or no number) comes from a damaged file: refused as an unreadable
    // file is, so that it is neither laid out nor written back.
    const bool boSplit = boLine && (bLineType == 2 || bLineType == 3);
    // The finite test comes first, and the range is tested on the truncated value, so the cast to
    // int below is always defined: 100.9 passes as 100, 101 is refused.
    if (boSplit &&
        !(std::isfinite(fLinePos) && std::trunc(fLinePos) >= 0.0f && std::trunc(fLinePos) <= 100.0f)) {
        ShowWarning(m_strMsgInitialError);
        m_boInitOK = false;
        m_Tool.ReleaseRZ7Class(&pFile);
        return;
    }
    if (boSplit) {
        const int iPercent = static_cast<int>(std::trunc(fLinePos));
        (bLineType == 2 ? ui.LayoutSlider : ui.verticalSlider)->setValue(iPercent);
        // Assigned after setValue, so the file's percentage stands whether the slider's slot ran
        // or the slider already had that value.
        m_iLayoutPercent = iPercent;
    }
    // 5.
    unsigned char bIntervalUnit = 0;
    float fInterval = 0.0f;
    pFile->GetIdInterval(&bIntervalUnit, &fInterval);
    // 6. Groups, rows counted per size in order of appearance.
    int iGroups[2] = {0, 0};
    double dWidth[2] = {0, 0}, dHeight[2] = {0, 0};
    float fBorder[2] = {0, 0};
    CKvMonScene5* pPrevious = nullptr;
    const int iCount = pFile->GetSubSceneNo();
    for (int i = 0; i < iCount; ++i) {
        CKvMonScene5* pGroup = nullptr;
        // A scene handed out twice in a row is counted once. Only the directly preceding scene is
        // compared.
        if (pFile->GetSubScene(i, &pGroup) != 1 || !pGroup || pGroup == pPrevious)
            continue;
        pPrevious = pGroup;
        unsigned char bId = 0;
        pGroup->GetSceneID(&bId);
        if (bId != 1 && bId != 2)
            continue;
        const int s = bId - 1;
        // Counted before the limit of twelve is tested, so iGroups keeps the full number of groups
        // that step 8 needs to find the arrangement.
        const int iRow = iGroups[s]++;
        unsigned char bwu = 0, bhu = 0, bbu = 0;
        // Each group of a size overwrites the values of the one before, so the last group decides
        // the size and border put in the fields.
        pGroup->GetMontWidthHeight(&dWidth[s], &dHeight[s], &bwu, &bhu);
        pGroup->GetWhiteBorder(&fBorder[s], &bbu);
        if (iRow >= kGroupRows)
            continue; // a size holds the conditions of twelve groups
        // row is a reference to the nine texts of this group, so writing to it fills the load
        // array directly.
        QString(&row)[kConditionTexts] = s == 0 ? m_strID1LoadCondition[iRow] : m_strID2LoadCondition[iRow];
        const int iConditions = pGroup->GetReferenceConditionNo();
        for (int c = 0; c < iConditions; ++c) {
            unsigned char t = 0, bCondition = 0, bUnit = 0, bPriority = 0;
            float fMax = 0, fMin = 0;
            // The condition type picks the triple: 0 is relative (texts 0 to 2), 1 absolute (3 to
            // 5), 2 face width (6 to 8). A higher type would write past the row and is skipped.
            if (pGroup->GetReferenceConditionInfo(static_cast<unsigned char>(c), &t, &bCondition, &bUnit, &bPriority,
                                                  &fMax, &fMin) != 1 ||
                t > 2)
                continue;
            // Lengths in centimetres become the millimetres of the fields. Relative condition 6 is
            // a percentage, so scaling it would turn 70 into 700.
            if (bIntervalUnit == idlayout::kSceneCentimetre && !(t == 0 && bCondition == 6)) {
                fMax *= 10;
                fMin *= 10;
            }
            row[3 * t] = QString::asprintf("%d", bCondition);
            // 3.2 cm has become 32 by now, is printed as "32.00" and stored as "32".
            row[3 * t + 1] = RemoveTailZero(QString::asprintf("%.2f", fMax));
            row[3 * t + 2] = RemoveTailZero(QString::asprintf("%.2f", fMin));
        }
    }
    // 7. Fields by the interval unit.
    auto text = [bIntervalUnit](double v) {
        // A width of 3.5 cm shows as "35", one of 1.38 inch as "1.38".
        return bIntervalUnit == idlayout::kSceneCentimetre ? RemoveTailZero(QString::asprintf("%.1f", v * 10))
                                                           : RemoveTailZero(QString::asprintf("%.2f", v));
    };
    if (bIntervalUnit == idlayout::kSceneCentimetre || bIntervalUnit == idlayout::kSceneInch) {
        // The unit is set ahead of the texts, so that its slot has finished before the file's
        // values go in.
        ui.UnitComboBox->setCurrentIndex(bIntervalUnit == idlayout::kSceneCentimetre ? 0 : 1);
        ui.ID1Width->setText(text(dWidth[0]));
        ui.ID1Height->setText(text(dHeight[0]));
        ui.ID1WhiteBorder->setText(text(fBorder[0]));
        // Without a group of the second size its width and height are still zero from the start,
        // and its fields are left alone.
        if (iGroups[1] >= 1) {
            ui.ID2Width->setText(text(dWidth[1]));
            ui.ID2Height->setText(text(dHeight[1]));
            ui.ID2WhiteBorder->setText(text(fBorder[1]));
        }
        ui.IDInterval->setText(text(fInterval));
    }
    // 8. Arrangements by the number of groups.
    for (int s = 0; s < 2; ++s) {
        QComboBox* pCombo = s == 0 ? ui.ID1ComboBox : ui.ID2ComboBox;
        for (int j = 0; j < pCombo->count(); ++j) {
            // Each candidate is really selected, so its slot runs as if the operator had picked
            // it. The number before the 'x' is the group count: with two groups, "2x4" ends the
            // search. When nothing matches, the last item stays selected.
            pCombo->setCurrentIndex(j);
            const QString strItem = pCombo->itemText(j);
            const int iX = strItem.indexOf(QLatin1Char('x'));
            if (idlayout::ReadInteger(iX < 0 ? strItem : strItem.left(iX)) == iGroups[s])
                break;
        }
    }
    // 9 to 13.
    ui.NotNeedCutLine_RadioBttn->setChecked(true);
    // Checking a radio button in code emits no clicked signal, so the handler is called by hand.
    on_NotNeedCutLine_RadioBttn_clicked();
    for (QWidget* p : {static_cast<QWidget*>(ui.ID1Width), static_cast<QWidget*>(ui.ID1Height),
                       static_cast<QWidget*>(ui.ID2Width), static_cast<QWidget*>(ui.ID2Height),
                       static_cast<QWidget*>(ui.ID2ComboBox), static_cast<QWidget*>(ui.UnitComboBox)})
        p->setEnabled(false);
    // Copied only now, after the setters above have run their slots: whatever those did to the
    // working rows is replaced, unused rows included. This is why the file's conditions were first
    // gathered in separate arrays.
    for (int r = 0; r < kGroupRows; ++r)
        for (int t = 0; t < kConditionTexts; ++t) {
            m_strID1Condition[r][t] = m_strID1LoadCondition[r][t];
            m_strID2Condition[r][t] = m_strID2LoadCondition[r][t];
        }
    ShowGroup();
    m_boConditionApplied = true;
    m_Tool.ReleaseRZ7Class(&pFile);
}
