// The console's default print settings: the three choosers, the held
// defaults of new works, their collection for the main window, and the
// paper the printers offer.

#include "CMainCtrlDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>

namespace {

// One row of the print-size chooser: the text shown and the code stored with it as item data. The
// codes do not follow the rows ("6x5" stands third but has code 23), so a choice must be read
// through its data and never through its row.
struct PaperEntry
{
    const char* pszText;
    int iCode;
};

// The print-size chooser, in its fixed order.
const PaperEntry kPaperSizes[] = {{"6x4", 1},   {"5x7", 2},   {"6x5", 23},  {"6x6", 14},  {"6x8", 3},
                                  {"6x9", 4},   {"6x12", 15}, {"6x18", 18}, {"6x24", 19}, {"6x26", 20},
                                  {"6x28", 16}, {"6x30", 21}, {"6x36", 22}, {"6xN", 17}};

} // namespace

void CMainCtrlDialog::FillPaperSizeComboBox(QComboBox* pCombo, int)
{
    for (const PaperEntry& entry : kPaperSizes)
        pCombo->addItem(QIcon(), QString::fromLatin1(entry.pszText), entry.iCode);
    pCombo->setCurrentIndex(0);
}

// iCurrent is a row and not a number of copies: 0 selects "1" and 99 selects "100".
// GetDefaultPrintSetting adds the 1 back when it reads the chooser.
void CMainCtrlDialog::FillCopiesComboBox(QComboBox* pCombo, int iCurrent)
{
    for (int i = 1; i <= 100; ++i)
        pCombo->addItem(QIcon(), QString::number(i), i);
    pCombo->setCurrentIndex(iCurrent);
}

void CMainCtrlDialog::FillPrintModeComboBox(QComboBox* pCombo, int)
{
    for (const char* pszMode : {"Standard Mode", "Fine Mode"})
        pCombo->addItem(QIcon(), QString::fromLatin1(pszMode), QString::fromLatin1(pszMode));
    // Row 1 is "Fine Mode", whatever the caller passes. GetDefaultPrintSetting tests for this row
    // number, so the two modes must keep their order.
    pCombo->setCurrentIndex(1);
}

// The template previews stay hidden; they keep the black picture they were
// given.
void CMainCtrlDialog::DrawTemplatePreview(QLabel* pLabel, const QString&)
{
    if (!pLabel || pLabel->pixmap().isNull()) {
        QPixmap black(170, 110);
        black.fill(Qt::black);
        if (pLabel)
            pLabel->setPixmap(black);
    }
}

// The default-print panel: "Use default value" while any default size is
// set, with the size check boxes enabled, else "No setting".
void CMainCtrlDialog::defaultPrintBtnGroup(QAbstractButton* pButton)
{
    // A null button means that no one clicked: the choice then comes from the held size bits, of
    // which the low six count.
    if (!pButton)
        pButton = m_pConsoleData->bDefaultPrint & 0x3f ? static_cast<QAbstractButton*>(PrintValueDefaultRButton)
                                                       : PrintValueNoSettingRButton;
    pButton->setChecked(true);
    const bool bUse = pButton == PrintValueDefaultRButton;
    for (QCheckBox* pCheck : PrintValueCheckBox)
        pCheck->setEnabled(bUse);
}

// Carries the choosers and buttons over into the shared console data. With bSaveOnly the print
// mode and the paper size code keep their held values; all else is written either way.
void CMainCtrlDialog::GetDefaultPrintSetting(bool bSaveOnly)
{
    MINILAB_CONSOLE_INFO* pData = m_pConsoleData;
    // 1
    const int iPaperCode = PrintPaperSizeComboBox->currentData().toInt();
    // 2
    uint8_t bBits = 0;
    // Box i gives bit i, so boxes 0 and 2 ticked give 5.
    for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
        if (PrintValueCheckBox[i]->isChecked())
            bBits |= uint8_t(1u << i);
    pData->bDefaultPrint = bBits;
    // 3
    std::fill(std::begin(pData->iPrintValue), std::end(pData->iPrintValue), 0);
    pData->iPrintValue6xN = 0;
    const int iCopies = PrintPaperCountComboBox->currentIndex() + 1;
    // The copies go to one place only, the others having just been cleared. "6x8" has code 3, so
    // with row 4 chosen iPrintValue[2] becomes 5; "6x36" has code 22 and fills iPrintValue6xN
    // instead. A code outside both ranges leaves all counts at 0.
    if (iPaperCode >= 1 && iPaperCode <= 4)
        pData->iPrintValue[iPaperCode - 1] = iCopies;
    else if (iPaperCode >= 14 && iPaperCode <= 23)
        pData->iPrintValue6xN = iCopies;
    // 4
    if (!bSaveOnly) {
        pData->iPrintMode = PrintPaperTypeComboBox->currentIndex() == 1 ? 2 : 0;
        pData->iPaperSizeCode = iPaperCode;
    }
    // 5
    pData->boIndexSplite = UseIndexSplitePrintRButton->isChecked() ? 1 : 0;
    // 6
    if (IDTemplateRButton->isChecked())
        pData->boDatePrint = 0;
    else
        pData->boDatePrint = UseDatePrintRButton->isChecked() ? 1 : 0;
    // 7
    if (NoTemplateRButton->isChecked())
        pData->bUseTemplate = 0;
    else if (IDTemplateRButton->isChecked())
        pData->bUseTemplate = 1;
    else if (FunTemplateRButton->isChecked())
        pData->bUseTemplate = 2;
    else
        pData->bUseTemplate = 255;
    // 8
    pData->boAutoAssign = 1;
}

int CMainCtrlDialog::GetPrintersPaperMask()
{
    int iMask = 0;
    if (m_pConsoleData->pPrinterTable)
        for (const MINILAB_PRINTER_INFO& printer : qAsConst(*m_pConsoleData->pPrinterTable))
            iMask |= printer.iPaperBit;
    // A printer's larger bit brings the smaller ones with it: 4 becomes 5, and 8 becomes 13. Bit 2
    // is never added here. Without printers the mask is 0.
    if (iMask & 4)
        iMask |= 1;
    if (iMask & 8)
        iMask |= 4 | 1;
    return iMask;
}
