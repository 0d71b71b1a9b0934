// The work dialog's fixed widgets by the dialog's width, its style sheet,
// its tab chain, the page buttons' state and the two header texts with
// numbers.

#include "CKVWorkImageDlg5.h"

#include "CKvListItem5.h"
#include "MinilabWork.h"
#include "SkinFiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTabBar>

namespace {

// Fits the dialog's fixed controls to its present size. A resize stores the new width and height
// first, because the choice of style sheet and the positions both read them, then loads the sheet
// and places the widgets. The width limit of 1680 stands in both StyleSheetFile and LayoutWidgets
// and must stay equal there, or skin and positions belong to different layouts. The remaining
// methods link the tab chain and refresh single controls, and they tolerate widgets that do not
// exist.
void Place(QWidget* p, int x, int y, int w, int h)
{
    if (p)
        p->setGeometry(x, y, w, h);
}

} // namespace

void CKVWorkImageDlg5::LayoutWidgets()
{
    const int W = m_iScreenWidth;
    const int H = m_iScreenHeight;
    Place(m_pTopBGLabel, 0, 0, W, 35);
    Place(m_pTitleLabel, W / 2 - 50, 0, 100, 35);
    Place(m_pToolBarBGLabel, 0, 35, W, 80);
    // The command buttons are measured from the right edge, so their gaps stay the same as the
    // width changes: at W = 1280 the priority button runs from 1010 to 1250 and its left neighbour
    // from 890 to 990.
    if (W < 1680) {
        Place(m_pTotalPrintLabel, 30, 60, 180, 30);
        Place(m_pCurPageLabel, 300, 60, 77, 30);
        Place(m_pAddPicBtn, W - 630, 60, 100, 30);
        Place(m_pMainMenuBtn, W - 510, 60, 100, 30);
        Place(m_pCloseCurWorkBtn, W - 390, 60, 100, 30);
        Place(m_pPriorityPrintBtn, W - 270, 52, 240, 45);
        // Kept inside the dialog on screens narrower than the pool area.
        Place(m_pLeftPageBtn, ClampIntoWidth((W - 1040) / 2 - 50, 25, W), 435, 25, 25);
        // At W = 1280 this gives x = 120 + 1065 = 1185. At W = 1024 the offset is -8, so without
        // the clamp the two page buttons would lie at -58 and 1057, both outside the dialog.
        Place(m_pRightPageBtn, ClampIntoWidth((W - 1040) / 2 + 1065, 25, W), 435, 25, 25);
    } else {
        Place(m_pTotalPrintLabel, 40, 60, 180, 30);
        Place(m_pCurPageLabel, 323, 60, 77, 30);
        Place(m_pAddPicBtn, W - 720, 60, 120, 35);
        Place(m_pMainMenuBtn, W - 570, 60, 120, 35);
        Place(m_pCloseCurWorkBtn, W - 420, 60, 120, 35);
        Place(m_pPriorityPrintBtn, W - 270, 55, 240, 45);
        // 115 is the height of the two header bars, 35 + 80, so the page buttons start at the
        // middle of the area below them: H = 1080 gives 482 + 115 = 597.
        Place(m_pLeftPageBtn, ClampIntoWidth(50, 35, W), (H - 115) / 2 + 115, 35, 35);
        Place(m_pRightPageBtn, ClampIntoWidth(W - 75, 35, W), (H - 115) / 2 + 115, 35, 35);
    }
    // The label takes its size from the button, so this has to follow the button's placement
    // above.
    if (m_pPriorityPrintBtn && m_pPrintLabel)
        m_pPrintLabel->setGeometry(0, 0, m_pPriorityPrintBtn->width(), m_pPriorityPrintBtn->height());
}

QString CKVWorkImageDlg5::StyleSheetFile() const
{
    return m_strAppPath + (m_iScreenWidth < 1680 ? QStringLiteral("/Skins/CKVWorkImageDlg/common.qss")
                                                 : QStringLiteral("/Skins/CKVWorkImageDlg/common_1680.qss"));
}

void CKVWorkImageDlg5::LoadSkin()
{
    QString strSheet;
    ReadSkinText(StyleSheetFile(), &strSheet);
    // The sheet names its pictures under "Skins/": take them from the
    // program folder, whatever the current folder is.
    if (!m_strAppPath.isEmpty())
        strSheet.replace(QStringLiteral("url(Skins/"), QStringLiteral("url(") + m_strAppPath + QStringLiteral("/Skins/"));
    // Setting a style sheet restyles the child widgets, and each resize comes through here, so an
    // unchanged sheet is not set again.
    if (strSheet != styleSheet())
        setStyleSheet(strSheet);
}

void CKVWorkImageDlg5::SetTabOrders()
{
    QWidget* chain[] = {m_pWorkTabBar,      m_pAddPicBtn,      m_pAddSizeBtn,      m_pApplySettingBtn,
                        m_pHoldSettingCheck, m_pSearchBtn,     m_pChangeViewBtn,   m_pMainMenuBtn,
                        m_pCloseCurWorkBtn, m_pMovLeftBtn,     m_pMovUpBtn,        m_pMovDownBtn,
                        m_pMovRightBtn,     m_pZoomInBtn,      m_pZoomOutBtn,      m_pAutoColorCheck,
                        m_pRotateLeftBtn,   m_pRotateRightBtn, m_pLeftPageBtn,     m_pRightPageBtn,
                        m_pPagePrintBtn,    m_pPriorityPrintBtn, m_pPrintBtn};
    const int n = int(sizeof(chain) / sizeof(chain[0]));
    // One missing widget leaves both the tab order and the focus as they are, so no partial chain
    // is built.
    for (int i = 0; i < n; ++i) {
        if (!chain[i])
            return;
    }
    // setTabOrder puts the second widget right after the first, so the pairs have to be linked
    // from front to back.
    for (int i = 0; i + 1 < n; ++i)
        setTabOrder(chain[i], chain[i + 1]);
    setTabOrder(chain[n - 1], chain[0]);
    m_pWorkTabBar->setFocus(Qt::OtherFocusReason);
}

void CKVWorkImageDlg5::UpdatePageButtons()
{
    // With more than one page both buttons stay enabled, on the first and last page too.
    const bool bPages = m_pImgPool && m_pImgPool->GetTtlPageNumbers() > 1;
    if (m_pLeftPageBtn)
        m_pLeftPageBtn->setEnabled(bPages);
    if (m_pRightPageBtn)
        m_pRightPageBtn->setEnabled(bPages);
}

void CKVWorkImageDlg5::ChangeTotalPrintText(int iPrintCount)
{
    if (!m_pTotalPrintLabel)
        return;
    const QString strText = Translate(QStringLiteral("Total print:")) + QStringLiteral(" %1").arg(iPrintCount);
    if (m_pTotalPrintLabel->text() != strText)
        m_pTotalPrintLabel->setText(strText);
}

void CKVWorkImageDlg5::ChangeHoldSettingText(int iItemIndex)
{
    if (!m_pHoldSettingCheck)
        return;
    QString strText = Translate(QStringLiteral("Hold setting"));
    // The index counts from 0 but is shown from 1: item 0 gives "(1)", and -1 leaves the number
    // out.
    if (iItemIndex != -1)
        strText += QStringLiteral("(%1)").arg(iItemIndex + 1);
    if (m_pHoldSettingCheck->text() != strText)
        m_pHoldSettingCheck->setText(strText);
}

void CKVWorkImageDlg5::resizeEvent(QResizeEvent* event)
{
    CKvTimeoutDialog5::resizeEvent(event);
    m_iScreenHeight = event->size().height();
    m_iScreenWidth = event->size().width();
    LoadSkin();
    LayoutWidgets();
}
