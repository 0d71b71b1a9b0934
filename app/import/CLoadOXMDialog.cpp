/*
 * Builds the dialog in which an operator picks kiosk orders, and holds its helpers for deleted
 * orders, translated texts and printer look-ups. The constructor places the widgets, then fills
 * the printer list, then makes the size selector that works on that list, and fills the order
 * table last, because reading an order asks the first two which printer can take each paper size.
 * Settings and the printer table come through the caller's load record, which the dialog points to
 * but does not own. The filter and the order reader share one cache of order files.
 */
#include "CLoadOXMDialog.h"

#include "CJobStatus.h"
#include "CMainCtrlDialog.h"
#include "COXMListWidget.h"
#include "CPaperSizeWidget.h"
#include "ImportDialogStyle.h"
#include "ImportPrinterEntries.h"
#include "ProfileSnapshot.h"
#include "TranslateLookups.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>

namespace {

// Section under which the title, the translated texts and the style sheet are looked up.
const QString kSection = QStringLiteral("CLoadOXMDialog");
// An entry holds a printer's name on two lines of its text column; four
// entries fill the list's width, each above its column of size boxes, and
// one row of them its height (an entry's item adds a few pixels round it).
const QSize kEntrySize(140, 96);
// Goes to the printer entries and to the size selector alike, so a change here reaches both.
const QSize kPictureSize(55, 100);

// Hands the same pointer back, so that a widget is made, named and stored in one expression. Style
// sheet rules can address a widget by this object name, so renaming one can cut it off from its
// style. A null name leaves the widget unnamed.
template <typename T>
T* NamedWidget(T* pWidget, const char* pszName)
{
    if (pszName)
        pWidget->setObjectName(QLatin1String(pszName));
    return pWidget;
}

} // namespace

CLoadOXMDialog::CLoadOXMDialog(MINILAB_OXM_LOAD_INFO* pLoadInfo, QWidget* parent, Qt::WindowFlags f)
    : QDialog(parent, f), m_pLoadInfo(pLoadInfo), m_bFirstFill(true), m_pOkButton(nullptr),
      m_pCancelButton(nullptr), m_pSelectAllJobsButton(nullptr), m_pJobListWidget(nullptr),
      m_pPrinterListWidget(nullptr), m_pUnSelectAllButton(nullptr), m_pBarcodeLineEdit(nullptr),
      m_pSavePNGCheckBox(nullptr), m_pDefaultButton(nullptr), m_pJobAttributeLabel(nullptr),
      m_pJobAttributeComboBox(nullptr), m_pPaperSizeWidget(nullptr), m_pPaperStatusLabel(nullptr),
      m_pPaperSizeLabel(nullptr)
{
    // Stands in for a null record so that m_pLoadInfo can be used without a test everywhere else.
    // It is static because the dialog keeps the pointer after the constructor ends, and it is
    // reset at each such use so that no values of an earlier dialog remain.
    static MINILAB_OXM_LOAD_INFO s_empty;
    if (!m_pLoadInfo) {
        s_empty = MINILAB_OXM_LOAD_INFO();
        m_pLoadInfo = &s_empty;
    }
    MINILAB_OXM_LOAD_INFO& info = *m_pLoadInfo;
    // 2, 3
    setFixedSize(720, 600);
    setWindowTitle(ImportDialogTitle(kSection, info.bLanguage, info.strAppFolder, QStringLiteral("Load Kiosk")));
    // 4
    m_bFirstFill = true;
    // 5. The widgets in focus order; the unplaced ones around the order
    // table and the printer list.
    m_pOkButton = NamedWidget(new QPushButton(QStringLiteral("Ok"), this), "OkButton");
    m_pOkButton->setGeometry(620, 372, 90, 36);
    connect(m_pOkButton, &QPushButton::clicked, this, &CLoadOXMDialog::ok);
    m_pCancelButton = NamedWidget(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    m_pCancelButton->setGeometry(620, 414, 90, 36);
    connect(m_pCancelButton, &QPushButton::clicked, this, &CLoadOXMDialog::cancel);
    m_pSelectAllJobsButton = NamedWidget(new QPushButton(QStringLiteral("SelectAllJobs"), this), "SelectAllJobsButton");
    m_pSelectAllJobsButton->setGeometry(10, 320, 140, 25);
    connect(m_pSelectAllJobsButton, &QPushButton::clicked, this, &CLoadOXMDialog::selectAllJobs);
    m_pJobAttributeLabel = NamedWidget(new QLabel(QStringLiteral("Job Attribute"), this), "_JobAttributeLabel");
    m_pJobAttributeLabel->setGeometry(470, 320, 80, 25);
    m_pJobAttributeComboBox = NamedWidget(new QComboBox(this), "_JobAttributeComboBox");
    m_pJobAttributeComboBox->setGeometry(560, 320, 140, 20);
    m_pJobAttributeComboBox->addItem(QStringLiteral("New Income"));
    connect(m_pJobAttributeComboBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &CLoadOXMDialog::currentIndexChanged);
    m_pPaperStatusLabel = NamedWidget(new QLabel(QStringLiteral("PaperStatus"), this), "PaperStatusLabel");
    m_pPaperStatusLabel->setGeometry(10, 350, 200, 20);
    m_pPaperSizeLabel = NamedWidget(new QLabel(QStringLiteral("PaperSize"), this), "PaperSizeLabel");
    m_pPaperSizeLabel->setGeometry(620, 458, 90, 20);
    m_pUnSelectAllButton = NamedWidget(new QPushButton(QStringLiteral("UnSelectAll"), this), "UnSelectAll");
    m_pUnSelectAllButton->setGeometry(160, 320, 70, 25);
    connect(m_pUnSelectAllButton, &QPushButton::clicked, this, &CLoadOXMDialog::unSelectAll);
    // No click handler is connected to this button; it exists to hold the default role given at
    // the end of the constructor.
    m_pDefaultButton = new QPushButton(QStringLiteral("d"), this);
    m_pDefaultButton->setGeometry(10, 10, 10, 10);
    m_pDefaultButton->hide();
    m_pBarcodeLineEdit = NamedWidget(new QLineEdit(this), "BarcodeLineEdit");
    m_pBarcodeLineEdit->setGeometry(240, 320, 120, 25);
    // Besides limiting the input to digits, the validator holds back returnPressed until the text
    // is acceptable. The pattern wants at least one digit, so Return on an empty line starts no
    // barcode look-up.
    m_pBarcodeLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), m_pBarcodeLineEdit));
    connect(m_pBarcodeLineEdit, &QLineEdit::returnPressed, this, &CLoadOXMDialog::returnPressed);
    m_pSavePNGCheckBox = new QCheckBox(QStringLiteral("SavePNG"), this);
    m_pSavePNGCheckBox->setGeometry(390, 320, 70, 25);
    // Without a flag in the record the box starts unticked.
    m_pSavePNGCheckBox->setChecked(info.pbSavePNG && *info.pbSavePNG);
    m_pPrinterListWidget = NamedWidget(new COXMListWidget(this), "PrinterListWidget");
    m_pPrinterListWidget->setGeometry(10, 370, 600, 106);
    connect(m_pPrinterListWidget, &QListWidget::itemClicked, this, &CLoadOXMDialog::printerItemClicked);
    m_pJobListWidget = NamedWidget(new QTableWidget(this), "OXMJobListWidget");
    m_pJobListWidget->setGeometry(10, 10, 700, 300);
    connect(m_pJobListWidget, &QTableWidget::itemClicked, this, &CLoadOXMDialog::jobItemClicked);
    connect(m_pJobListWidget, &QTableWidget::itemEntered, this, &CLoadOXMDialog::itemEntered);

    // 6. The printer list.
    m_pPrinterListWidget->setDragEnabled(false);
    m_pPrinterListWidget->setViewMode(QListView::IconMode);
    m_pPrinterListWidget->setUniformItemSizes(true);
    m_pPrinterListWidget->setIconSize(kEntrySize);
    // One row of entries, whole, in the list's height: no scroll bar.
    m_pPrinterListWidget->setSpacing(1);
    m_pPrinterListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pPrinterListWidget->setFlow(QListView::LeftToRight);
    m_pPrinterListWidget->setMovement(QListView::Static);
    m_pPrinterListWidget->setAcceptDrops(false);
    // Several printers must be selectable at once: ShowPicksOf selects one for each pick, and an
    // order's sizes can be spread over more than one printer.
    m_pPrinterListWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);

    // 7. The order table.
    const QStringList lstHeaders{QString(),
                                 QStringLiteral("Barcode"),
                                 QStringLiteral("StoreCode"),
                                 QStringLiteral("StationCode"),
                                 QStringLiteral("KioskName"),
                                 QStringLiteral("OXMNumber"),
                                 QStringLiteral("(PaperSize,Quantity,Price)"),
                                 QStringLiteral("Price")};
    m_pJobListWidget->setColumnCount(lstHeaders.size());
    // The default width of the columns without their own (OXMNumber and
    // Price), so that all eight fit the table's width.
    m_pJobListWidget->horizontalHeader()->setMinimumSectionSize(40);
    m_pJobListWidget->horizontalHeader()->setDefaultSectionSize(70);
    m_pJobListWidget->setHorizontalHeaderLabels(lstHeaders);
    // The widths add up to the table's 700 pixels: 60 + 80 + 70 + 70 + 70 = 350 here, 70 by
    // default for OXMNumber and 210 for the size summary make 630, and the stretched Price column
    // takes about 70. The horizontal scroll bar is off, so a wider column here must be paid for by
    // another one.
    const int widths[] = {60, 80, 70, 70, 70};
    for (int i = 0; i < 5; ++i)
        m_pJobListWidget->setColumnWidth(i, widths[i]);
    m_pJobListWidget->setColumnWidth(6, 210);
    m_pJobListWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pJobListWidget->verticalHeader()->hide();
    m_pJobListWidget->horizontalHeader()->setStretchLastSection(true);
    m_pJobListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pJobListWidget->horizontalHeader()->setStyleSheet(QStringLiteral("border-image: none"));
    m_pJobListWidget->setStyleSheet(QStringLiteral("selection-background-color: #000070;selection-color: white;"));

    // 8
    if (auto* pConsole = qobject_cast<CMainCtrlDialog*>(parent))
        connect(pConsole, &CMainCtrlDialog::changePrinterStatus, this, &CLoadOXMDialog::changePrinterStatus);

    // 9. The bound printers in slot order, each of any paper, each with its
    // serial number (printers of one model share a name).
    for (const QString& strKey : BoundPrinterKeys(info.phashPrinters))
        AddImportPrinterEntry(m_pPrinterListWidget, strKey, info.phashPrinters, kEntrySize, kPictureSize, 0,
                              info.strAppFolder, info.bLanguage, true);

    // 10. The size selector, one row of boxes per size.
    m_pPaperSizeWidget = new CPaperSizeWidget(nullptr, info.phashPrinters, m_pPrinterListWidget, this,
                                              kEntrySize.width(), kEntrySize.height(), kPictureSize.width(),
                                              kPictureSize.height(), info.strAppFolder, info.bLanguage, 1, true);
    // The area begins just under the printer list, which ends at 370 + 106 = 476, and has the same
    // left edge and width. The four values lie 140 to 150 apart, close to the entry width of 140,
    // so a change of kEntrySize needs a change here too.
    m_pPaperSizeWidget->LayoutButtons(QRect(10, 480, 600, 100), QList<int>{30, 170, 320, 470});
    connect(m_pPaperSizeWidget, &CPaperSizeWidget::buttonClicked, this, &CLoadOXMDialog::buttonClicked);

    // 11-13
    LoadStyleSheet();
    // Needs the printer rows and the size selector complete, or the orders would find no printer.
    // A record without an order list gives an empty table. While m_bFirstFill is still true, this
    // fill also brings the tick marks stored in the files in line with the unticked boxes.
    FillOrderTable(FilterDeletedJobs(info.plstOrderFiles ? *info.plstOrderFiles : QStringList()));
    // Later fills leave the stored tick marks alone.
    m_bFirstFill = false;

    // 14. Return in the dialog presses no visible button.
    m_pDefaultButton->setDefault(true);
    // Push buttons in a dialog are auto-default unless told otherwise and take over the default
    // role when they get the focus. With this off for Ok and Cancel, the Return that ends a
    // barcode cannot close the dialog through them.
    m_pOkButton->setAutoDefault(false);
    m_pCancelButton->setAutoDefault(false);
    m_pBarcodeLineEdit->setFocus(Qt::OtherFocusReason);
}

// The widgets deleted here are children of the dialog. A deleted child leaves its parent's list,
// so Qt does not delete it a second time, and the children not named here go with the base class.
// The load record stays with the caller.
CLoadOXMDialog::~CLoadOXMDialog()
{
    if (m_pJobListWidget)
        m_pJobListWidget->clear();
    delete m_pJobListWidget;
    m_pJobListWidget = nullptr;
    if (m_pPrinterListWidget)
        m_pPrinterListWidget->clear();
    delete m_pPrinterListWidget;
    m_pPrinterListWidget = nullptr;
    delete m_pOkButton;
    m_pOkButton = nullptr;
    delete m_pCancelButton;
    m_pCancelButton = nullptr;
    m_hashJobPrinters.clear();
    delete m_pPaperSizeWidget;
    m_pPaperSizeWidget = nullptr;
}

// An order stays when its DelJob value is empty or exactly "0"; other text, such as "1" or even
// "00", drops it from the list. Only the list is filtered, the files are not touched.
QStringList CLoadOXMDialog::FilterDeletedJobs(QStringList lstXmlFiles)
{
    QStringList lstOut;
    for (const QString& strFile : lstXmlFiles) {
        const QString strDel = m_orderFiles.Read(strFile).Read(QStringLiteral("BackupKiosk"), QStringLiteral("DelJob"));
        if (strDel.isEmpty() || strDel == QLatin1String("0"))
            lstOut.append(strFile);
    }
    return lstOut;
}

// Falls back to strText both when the translation document cannot be loaded and when the look-up
// gives an empty text, so a caller can show the result directly. Being static, it works without a
// dialog, but it loads the document anew on each call.
QString CLoadOXMDialog::TranslateText(unsigned char bLanguage, QString strAppFolder, QString strText)
{
    QDomDocument doc;
    if (!LoadTranslationDocument(bLanguage, strAppFolder, &doc))
        return strText;
    const QString strOut = LookupTranslation(&doc, kSection, strText);
    return strOut.isEmpty() ? strText : strOut;
}

void CLoadOXMDialog::LoadStyleSheet()
{
    LoadImportDialogStyle(this, kSection, m_pLoadInfo->bLanguage, m_pLoadInfo->strAppFolder);
}

bool CLoadOXMDialog::IsSavePNGChecked() const { return m_pSavePNGCheckBox && m_pSavePNGCheckBox->isChecked(); }

// Looks in the caller's table at the time of the call, not in a copy. A record without a table
// knows no printer, so no order line gets a pick then.
bool CLoadOXMDialog::PrinterKnown(const QString& strKey) const
{
    return m_pLoadInfo->phashPrinters && m_pLoadInfo->phashPrinters->contains(strKey);
}
