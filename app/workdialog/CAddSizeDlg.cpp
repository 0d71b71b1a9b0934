/*
 * Builds a dialog of fixed size around a printer list and a CPaperSizeWidget that is handed that
 * list, the work and the printer table. The selector is made first, because its number of size
 * rows decides how high the dialog becomes; the style sheet and the translation are applied once
 * the widgets exist. OK has the selector save its choices and closes with 1, while Cancel closes
 * with 0 and saves nothing.
 */
#include "CAddSizeDlg.h"

#include "CPaperSizeWidget.h"
#include "SkinFiles.h"
#include "TranslateLookups.h"

#include <QListWidget>
#include <QPushButton>

CAddSizeDlg::CAddSizeDlg(MINILAB_WORK_INFO* pWorkInfo, QHash<QString, MINILAB_PRINTER_INFO>* pPrinterTable,
                         const QString& strAppFolder, unsigned char bLanguage, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_pPrinterList(nullptr), m_pWorkInfo(pWorkInfo), m_pPrinterTable(pPrinterTable),
      m_strAppFolder(strAppFolder), m_pPaperSizeWidget(nullptr)
{
    resize(800, 280);
    setWindowTitle(QStringLiteral("Printer"));
    m_pPrinterList = new QListWidget(this);
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    pOk->setGeometry(720, 50, 70, 30);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pCancel->setGeometry(720, 100, 70, 30);
    connect(pOk, &QPushButton::clicked, this, &CAddSizeDlg::OnOk);
    connect(pCancel, &QPushButton::clicked, this, &CAddSizeDlg::OnCancel);

    m_pPrinterList->setGeometry(10, 25, 700, 150);
    m_pPrinterList->setDragEnabled(false);
    m_pPrinterList->setViewMode(QListView::IconMode);
    m_pPrinterList->setUniformItemSizes(true);
    m_pPrinterList->setIconSize(QSize(130, 100));
    m_pPrinterList->setSpacing(8);
    m_pPrinterList->setFlow(QListView::LeftToRight);
    m_pPrinterList->setMovement(QListView::Static);
    m_pPrinterList->setAcceptDrops(false);
    m_pPrinterList->setSelectionMode(QAbstractItemView::MultiSelection);
    m_pPrinterList->clear();

    m_pPaperSizeWidget = new CPaperSizeWidget(m_pWorkInfo, m_pPrinterTable, m_pPrinterList, this, 130, 100, 55, 100,
                                              m_strAppFolder, bLanguage, 2, false);
    // Every size row keeps 25 pixels inside the dialog.
    const tagPAPER_SIZE_PANEL* pPanel = m_pPaperSizeWidget->m_pRadioPanel;
    // Without a panel the count is 0 and room for four rows is still kept. Six rows give a strip
    // of 25 * 6 = 150 pixels and a dialog height of 175 + 150 + 10 = 335; up to four rows keep
    // 280.
    const int iRows = pPanel ? int(pPanel->lstLabels.size()) : 0;
    m_pPaperSizeWidget->LayoutButtons(QRect(10, 175, 700, 25 * qMax(4, iRows)), QList<int>());
    // The widgets are placed for this one size: the window is not
    // resizable, so a window manager draws no resize handle along its
    // bottom edge and no stretched form shows empty ground.
    setFixedSize(800, iRows > 4 ? 175 + 25 * iRows + 10 : 280);

    QString sheet;
    ReadSkinText(QStringLiteral("Skins/CAddSizeDlg/common.qss"), &sheet);
    setStyleSheet(sheet);
    TranslateDialog(this, bLanguage, m_strAppFolder, QStringLiteral("CLoadFileDialog"));
}

CAddSizeDlg::~CAddSizeDlg()
{
    // Deleted in the destructor body, while the list the selector was given still exists; the list
    // is a child and goes later, in the base class destructor.
    delete m_pPaperSizeWidget;
    m_pPaperSizeWidget = nullptr;
}

void CAddSizeDlg::OnOk()
{
    if (m_pPaperSizeWidget)
        m_pPaperSizeWidget->SavePaperSizes(nullptr);
    done(1);
}

void CAddSizeDlg::OnCancel() { done(0); }
