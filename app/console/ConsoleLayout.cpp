// The console's start-screen layout (absolute geometry from its size, with
// a large variant from 1680 x 1050 on), its resize and show handling, and
// its style sheets and translation.

#include "C837MiniLab.h"
#include "CMainCtrlDialog.h"
#include "SkinFiles.h"
#include "TranslateLookups.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// Both limits must be met: 1680 x 1050 is large, 1920 x 1040 is not. LayoutLogo and SkinSheetPath
// both ask here, so the geometry and the style sheet change over at the same size.
bool IsLargeConsole(int iWidth, int iHeight) { return iWidth > 1679 && iHeight > 1049; }

} // namespace

void CMainCtrlDialog::LayoutLogo()
{
    if (!TopBGLabel || !PrintPaperSizeComboBox)
        return; // released
    const int W = m_iWidth;
    // The three choosers stand at one, two and three quarters of the width, each with its label to
    // the left. In the large layout at 1920, q is 480: the first label runs from 128 to 328 and
    // its chooser from 330 to 430.
    const int q = W / 4;
    TopBGLabel->setGeometry(0, 0, W, 35);
    TitleLabel->setGeometry(W / 2 - 50, 0, 100, 35);
    QuitButton->setGeometry(W - 45, 5, 45, 25);
    MinimizeButton->setGeometry(W - 90, 5, 45, 25);
    // The kiosk-order button sits at the left of the title bar, over its
    // background; it blinks while kiosk orders wait.
    OXMButton->setGeometry(10, 5, 150, 25);
    OXMButton->show();
    OXMButton->raise();
    if (IsLargeConsole(m_iWidth, m_iHeight)) {
        // L centres a block 1280 wide, at 320 for a width of 1920. Both button rows fill it: two
        // of 620 with a gap of 40, and three of 400 with two such gaps. A changed width or gap has
        // to keep that sum.
        const int L = (W - 1280) / 2;
        MidBGLabel->setGeometry(0, 35, W, 310);
        LogoLabel->setGeometry(W / 2 - 270, 95, 540, 74);
        // The path is relative, so the picture is looked up in the working folder of the process.
        LogoLabel->setPixmap(QPixmap(QStringLiteral("./logo_large.png")));
        MidTitleLabel->setGeometry(W / 2 - 447, 230, 894, 55);
        PaperSzieLabel->setGeometry(q - 352, 375, 200, 25);
        PrintPaperSizeComboBox->setGeometry(q - 150, 375, 100, 25);
        PaperCountLabel->setGeometry(2 * q - 352, 375, 200, 25);
        PrintPaperCountComboBox->setGeometry(2 * q - 150, 375, 100, 25);
        PaperTypeLabel->setGeometry(3 * q - 352, 375, 200, 25);
        PrintPaperTypeComboBox->setGeometry(3 * q - 150, 375, 100, 25);
        OpenFileButton->setGeometry(L, 470, 620, 200);
        ResumeWorkButton->setGeometry(L + 660, 470, 620, 200);
        AboutButton->setGeometry(L, 700, 400, 200);
        KeyMapButton->setGeometry(L + 440, 700, 400, 200);
        SettingButton->setGeometry(L + 880, 700, 400, 200);
        CopyRightLabel->setGeometry(W / 2 - 200, 940, 400, 40);
    } else {
        // The same scheme with a block of 854: two buttons of 416 and a gap of 22, or three of 270
        // and two gaps. A width of 1024 gives 85.
        const int L = (W - 854) / 2;
        MidBGLabel->setGeometry(0, 35, W, 215);
        LogoLabel->setGeometry(W / 2 - 182, 75, 364, 50);
        LogoLabel->setPixmap(QPixmap(QStringLiteral("./logo.png")));
        MidTitleLabel->setGeometry(W / 2 - 447, 155, 894, 55);
        PaperSzieLabel->setGeometry(q - 252, 265, 150, 25);
        PrintPaperSizeComboBox->setGeometry(q - 100, 265, 100, 25);
        PaperCountLabel->setGeometry(2 * q - 252, 265, 150, 25);
        PrintPaperCountComboBox->setGeometry(2 * q - 100, 265, 100, 25);
        PaperTypeLabel->setGeometry(3 * q - 252, 265, 150, 25);
        PrintPaperTypeComboBox->setGeometry(3 * q - 100, 265, 100, 25);
        OpenFileButton->setGeometry(L, 350, 416, 140);
        ResumeWorkButton->setGeometry(L + 438, 350, 416, 140);
        AboutButton->setGeometry(L, 512, 270, 140);
        KeyMapButton->setGeometry(L + 292, 512, 270, 140);
        SettingButton->setGeometry(L + 584, 512, 270, 140);
        CopyRightLabel->setGeometry(W / 2 - 150, 712, 300, 40);
    }
}

void CMainCtrlDialog::resizeEvent(QResizeEvent* e)
{
    CKvTimeoutDialog5::resizeEvent(e);
    // The new size must be stored before the two calls below: LoadSkin picks the sheet by it and
    // LayoutLogo computes every position from it.
    m_iHeight = e->size().height();
    m_iWidth = e->size().width();
    LoadSkin();
    LayoutLogo();
}

void CMainCtrlDialog::TakeKeyFocus()
{
    if (!isVisible())
        return;
    activateWindow();
    QWidget* pFocus = QApplication::focusWidget();
    // A child that already has the focus keeps it. With no focus widget at all the pointer is
    // null, isAncestorOf gives false and the console takes the focus itself.
    if (pFocus != this && !isAncestorOf(pFocus))
        setFocus(Qt::ActiveWindowFocusReason);
}

void CMainCtrlDialog::showEvent(QShowEvent*)
{
    const bool bAllSelected =
        PrinterListWidget && PrinterListWidget->count() > 0 && PrinterListWidget->item(0)->isSelected();
    // The selection is settled before the listing, which filters by it: -1 lists all printers, 0
    // only the jobs whose serial matches m_strSelectPrinter. The button states come after the
    // listing, because it may destroy works and so empty the print list.
    m_iSelectPrinter = bAllSelected ? -1 : 0;
    listAllJobs(false);
    UpdateButtonStates();
    TellServerNoteOnShow();
}

// Both names share the folder and the language code; the large variant only adds "_1680" before
// the extension.
QString CMainCtrlDialog::SkinSheetPath(unsigned char bLanguage, int iWidth, int iHeight)
{
    const QString strFolder = QStringLiteral("Skins/CMainCtrlDialog/");
    const QString strCode = SkinLanguageCode(bLanguage);
    if (IsLargeConsole(iWidth, iHeight))
        return strFolder + QStringLiteral("skin_") + strCode + QStringLiteral("_1680.qss");
    return strFolder + QStringLiteral("skin_") + strCode + QStringLiteral(".qss");
}

void CMainCtrlDialog::LoadSkin()
{
    const unsigned char bLanguage = m_pConsoleData->bLanguage;
    QString strSheet;
    ReadSkinText(QStringLiteral("Skins/CMainCtrlDialog/common.qss"), &strSheet);
    QString strLanguageSheet;
    ReadSkinText(SkinSheetPath(bLanguage, m_iWidth, m_iHeight), &strLanguageSheet);
    // The language sheet comes second so that its rules win over equally specific ones of the
    // common sheet. The line break keeps the end of one sheet apart from the start of the other.
    setStyleSheet(strSheet + QLatin1Char('\n') + strLanguageSheet);
    TranslateDialog(this, bLanguage, m_pConsoleData->strAppFolder, QStringLiteral("CMainCtrlDialog"));
}

// The console's texts live in the same section as the main window's.
QString CMainCtrlDialog::TranslateText(unsigned char bLanguage, QString strAppFolder, QString strText)
{
    return C837MiniLab::TranslateText(bLanguage, strAppFolder, strText);
}
