// Reading the kiosk order files and filling the order table.

#include "CJobStatus.h"
#include "CLoadOXMDialog.h"
#include "COXMListWidget.h"
#include "CPaperSizeWidget.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskPaths.h"
#include "ProfileSnapshot.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <limits>

using tessel::intake::OrderInteger;
using tessel::intake::OrderNumber;

namespace {

// Section with the values of the whole order; the single lines are in sections Job0, Job1 and so
// on.
const QString kJobInfo = QStringLiteral("JobInfo");

// A line's paper group: bit (PaperId - 1) modulo 32, so that a missing
// PaperId or 0 gives the top bit, which no printer offers.
unsigned int PaperGroupOfId(qint64 iPaperId) { return 1u << static_cast<unsigned>((iPaperId - 1) & 31); }

// The slot is the shared index of the quantities, the prices and the summary formats, so their
// order must agree. PaperId 3, for example, gives group 4 and so slot 2, which is 6x8. Groups 16
// and 32 have no slot: such lines can still get a printer but do not show in the size summary.
int SizeSlotOfGroup(unsigned int uGroup)
{
    switch (uGroup) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
    }
}

// Text that is no number, or reads as infinity or NaN, counts as 0, so a bad price does not keep
// the order out of the table.
float FiniteOrZero(const QString& strText)
{
    bool bFinite = false;
    const double d = OrderNumber(strText, &bFinite);
    return bFinite && std::isfinite(d) ? static_cast<float>(d) : 0.0f;
}

// A plain cast could turn a huge quantity into a negative one; here 3000000000 becomes 2147483647.
int ClampedInt(qint64 i)
{
    if (i > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (i < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(i);
}

// Six significant digits without trailing zeros: 12.50 shows as 12.5, and 1234567 as 1.23457e+06.
// This also hides the rounding tail of a float widened to double.
QString General(double d) { return QString::number(d, 'g', 6); }

} // namespace

// On false, pOrder may be partly filled and must not be used; the stored picks are then unchanged.
// On success, the picks found replace those stored earlier for this file.
bool CLoadOXMDialog::ReadOrderFile(QString strXmlFile, MINILAB_OXM_ORDER_INFO* pOrder)
{
    if (!pOrder)
        return false;
    // The parse the filter of deleted orders made (the file unchanged since).
    const tessel::intake::ProfileSnapshot file = m_orderFiles.Read(strXmlFile);
    // 1-3
    const qint64 iJobNo = OrderInteger(file.Read(kJobInfo, QStringLiteral("Job_No")));
    const QString strTotalPages = file.Read(kJobInfo, QStringLiteral("Total_Pages"));
    pOrder->strKioskName = file.Read(kJobInfo, QStringLiteral("KioskName"));
    // The number steers the loop over the job sections, so it is bounded before use; an order
    // outside the range is refused as a whole.
    if (iJobNo < 1 || iJobNo > tessel::intake::kMaxKioskJobs)
        return false;
    // Total_Pages only has to be present; its value is not used here.
    if (strTotalPages.isEmpty() || pOrder->strKioskName.isEmpty())
        return false;
    // 4. The folder name later names folders to delete: one plain name,
    // none of the station's own.
    const QString strFolder = file.Read(kJobInfo, QStringLiteral("Data_Folder"), QStringLiteral("xxxx"));
    if (!strFolder.isEmpty() && !tessel::intake::IsOrderName(strFolder))
        return false;
    pOrder->strStationCode = file.Read(kJobInfo, QStringLiteral("StationCode"), QStringLiteral("Station"));
    pOrder->strStoreCode = file.Read(kJobInfo, QStringLiteral("StoreCode"), QStringLiteral("Store"));
    // The part after the last underscore: "A_B_0012" gives "0012". Without an underscore
    // lastIndexOf returns -1, so mid starts at 0 and takes the whole name.
    pOrder->strOrderNumber = strFolder.mid(strFolder.lastIndexOf(QLatin1Char('_')) + 1);
    pOrder->fOrderPrice = FiniteOrZero(file.Read(kJobInfo, QStringLiteral("Price")));
    pOrder->strBarcode = file.Read(kJobInfo, QStringLiteral("Barcode"));
    // 5-7
    QList<MINILAB_OXM_PRINTER_PICK> lstPicks;
    qint64 iQuantity[4] = {0, 0, 0, 0};
    for (int i = 0; i < iJobNo; ++i) {
        // Sections count from 0, so a Job_No of 2 reads Job0 and Job1.
        const QString strSection = QStringLiteral("Job%1").arg(i);
        const unsigned int uGroup = PaperGroupOfId(OrderInteger(file.Read(strSection, QStringLiteral("PaperId"))));
        bool bTaken = false;
        // The first row that fits wins, so the order of the printer list decides which printer
        // gets a line. The selector is asked by the same row number, so its rows must match those
        // of the list.
        for (int row = 0; row < m_pPrinterListWidget->count() && !bTaken; ++row) {
            const QString strKey = m_pPrinterListWidget->item(row)->data(Qt::UserRole + 1).toString();
            if (!PrinterKnown(strKey) || !m_pPaperSizeWidget->HasEnabledPaperGroup(row, static_cast<int>(uGroup)))
                continue;
            MINILAB_OXM_PRINTER_PICK pick;
            pick.iPrinterRow = row;
            pick.iPaperGroup = static_cast<int>(uGroup);
            pick.iPaperCode = m_pPaperSizeWidget->GetPaperCode(row, static_cast<int>(uGroup));
            pick.strPrinterKey = strKey;
            lstPicks.append(pick);
            bTaken = true;
        }
        // One bit per size: 5x7 and 6x9 without a printer give 2 | 8 = 10, and a second 5x7 line
        // changes nothing.
        if (!bTaken)
            pOrder->uMissingGroups |= uGroup;
        // The line's price is added as it stands, not multiplied by the quantity. The order's own
        // price comes from JobInfo and not from these sums.
        const int iSlot = SizeSlotOfGroup(uGroup);
        if (iSlot >= 0) {
            iQuantity[iSlot] += OrderInteger(file.Read(strSection, QStringLiteral("Quantity")));
            pOrder->fPrice[iSlot] += FiniteOrZero(file.Read(strSection, QStringLiteral("Price")));
        }
    }
    for (int i = 0; i < 4; ++i)
        pOrder->iQuantity[i] = ClampedInt(iQuantity[i]);
    // 8
    if (!lstPicks.isEmpty())
        m_hashJobPrinters.insert(strXmlFile, lstPicks);
    return true;
}

void CLoadOXMDialog::FillOrderTable(QStringList lstXmlFiles)
{
    // The row widgets stay over a refill; each order takes back its own
    // tick and check result, not those of the row it lands on.
    struct Noted
    {
        bool bTicked;
        unsigned int uMissing;
    };
    // Gathered before the row count changes, because cutting rows deletes their cell widgets. At
    // the first fill there are no rows and it stays empty.
    QHash<QString, Noted> hashNoted;
    for (int row = 0; row < m_pJobListWidget->rowCount(); ++row)
        if (auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(row, 0)))
            hashNoted.insert(pCell->m_strXmlFile, Noted{pCell->m_chkSelect.isChecked(), pCell->m_uMissingGroups});

    // Each format ends in a comma and a blank, which the chop(2) below takes off the last one.
    static const char* const kSizeFormats[4] = {"(4x6,%1,%2), ", "(5x7,%1,%2), ", "(6x8,%1,%2), ", "(6x9,%1,%2), "};
    // 1-9
    m_pJobListWidget->setRowCount(lstXmlFiles.size());
    // Falls behind the position in the list when an order is refused, so the filled rows stay
    // without gaps; the surplus rows are cut after the loop.
    int r = 0;
    for (const QString& strFile : lstXmlFiles) {
        // Must be fresh for each file, since ReadOrderFile adds prices and missing groups to what
        // is already there.
        MINILAB_OXM_ORDER_INFO order;
        if (!ReadOrderFile(strFile, &order))
            continue;
        QString strSummary;
        int iSizes = 0;
        for (int i = 0; i < 4; ++i) {
            if (order.iQuantity[i] <= 0)
                continue;
            strSummary += QString::fromLatin1(kSizeFormats[i]).arg(order.iQuantity[i]).arg(General(order.fPrice[i]));
            ++iSizes;
        }
        strSummary.chop(2);
        const QString lstTexts[8] = {QString(),          order.strBarcode,     order.strStoreCode,
                                     order.strStationCode, order.strKioskName, order.strOrderNumber,
                                     strSummary,          General(order.fOrderPrice)};
        for (int c = 0; c < 8; ++c) {
            auto* pItem = new QTableWidgetItem(lstTexts[c]);
            pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            // Every cell carries the file name, so a click in whichever column leads to the order.
            // setItem takes ownership and deletes the item it replaces.
            pItem->setData(Qt::UserRole, strFile);
            m_pJobListWidget->setItem(r, c, pItem);
        }
        auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(r, 0));
        const bool bNew = !pCell;
        // Signals are connected only for a new widget; connecting a kept one again would run the
        // slots twice for one click.
        if (bNew) {
            pCell = new CJobStatus(m_pJobListWidget);
            connect(pCell, &CJobStatus::checkItem, this, &CLoadOXMDialog::checkboxClicked);
            connect(pCell, &CJobStatus::delItem, this, &CLoadOXMDialog::delBtnClicked);
        }
        const auto noted = hashNoted.constFind(strFile);
        const bool bTicked = !bNew && noted != hashNoted.constEnd() && noted->bTicked;
        pCell->m_chkSelect.setChecked(bTicked);
        if (m_bFirstFill)
            WriteSelectJob(strFile, bTicked);
        pCell->m_strXmlFile = strFile;
        // This holds what the present reading found, while m_uMissingGroups carries an order's
        // earlier check result over a refill and takes the fresh value only for an order new to
        // the table.
        pCell->m_uMissingGroupsRead = order.uMissingGroups;
        pCell->m_uMissingGroups = noted != hashNoted.constEnd() ? noted->uMissing : order.uMissingGroups;
        // Counts sizes, not lines: two 4x6 lines are one size. An order with only 8x10 has none of
        // the four and gives false.
        pCell->m_boSingleSize = iSizes == 1;
        pCell->m_iJobIndex = r;
        pCell->m_strBarcode = order.strBarcode;
        if (bNew)
            m_pJobListWidget->setCellWidget(r, 0, pCell);
        ++r;
    }
    m_pJobListWidget->setRowCount(r);
    FitBarcodeColumn();
    // 10-12
    m_pPrinterListWidget->setEnabled(r > 0);
    itemSelectionChanged();
    ShowOrderPrinters(-1);
}

// If the widest barcode needs 120 pixels, the summary gets 210 - 40 = 170 and the two still share
// 290. At the limit of 200 the summary stops at 120, and the 30 pixels too many come out of the
// Price column, leaving it about 40, the minimum section size.
void CLoadOXMDialog::FitBarcodeColumn()
{
    // The barcode column takes the widest barcode whole (80 pixels at
    // least); the size summary beside it gives the width back, so that all
    // columns stay inside the table.
    m_pJobListWidget->ensurePolished();
    // Measured after polishing, because a style sheet can change the font and is otherwise not
    // sure to be applied before the dialog is shown.
    const QFontMetrics metrics(m_pJobListWidget->font());
    const int iMargin = m_pJobListWidget->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr,
                                                               m_pJobListWidget) + 1;
    int iWidth = 80;
    for (int row = 0; row < m_pJobListWidget->rowCount(); ++row)
        if (const QTableWidgetItem* pItem = m_pJobListWidget->item(row, 1))
            iWidth = std::max(iWidth, metrics.horizontalAdvance(pItem->text()) + 2 * iMargin + 4);
    iWidth = std::min(iWidth, 200);
    m_pJobListWidget->setColumnWidth(1, iWidth);
    m_pJobListWidget->setColumnWidth(6, std::max(120, 210 - (iWidth - 80)));
}

// A negative row means the first one. Selection and size boxes are cleared before the row is
// tested, so an empty table leaves no printers of an earlier order shown.
void CLoadOXMDialog::ShowOrderPrinters(int iRow)
{
    m_pPrinterListWidget->clearSelection();
    m_pPaperSizeWidget->ResetPaperSizeChecks();
    const int row = iRow < 0 ? 0 : iRow;
    if (row >= m_pJobListWidget->rowCount() || !m_pJobListWidget->item(row, 0))
        return;
    auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(row, 0));
    if (!pCell)
        return;
    m_pJobListWidget->clearSelection();
    m_pJobListWidget->setCurrentItem(m_pJobListWidget->item(row, 0));
    ShowPicksOf(pCell->m_strXmlFile, true);
}

// Only adds to the selection and the size boxes, so a caller that wants just this order's picks
// clears them first. Without bCheckSizes the printers are selected and the boxes stay as they are.
void CLoadOXMDialog::ShowPicksOf(const QString& strXmlFile, bool bCheckSizes)
{
    // value() gives a copy, empty for a file without picks, so a slot set off by setSelected
    // cannot change the list during the loop.
    const QList<MINILAB_OXM_PRINTER_PICK> lstPicks = m_hashJobPrinters.value(strXmlFile);
    for (const MINILAB_OXM_PRINTER_PICK& pick : lstPicks) {
        if (!PrinterKnown(pick.strPrinterKey))
            continue;
        // Picks store the row number, so they hold only while the printer list keeps its order; a
        // row outside the list gives null and selects nothing.
        if (QListWidgetItem* pItem = m_pPrinterListWidget->item(pick.iPrinterRow))
            pItem->setSelected(true);
        if (bCheckSizes)
            m_pPaperSizeWidget->CheckPaperCode(pick.iPrinterRow, pick.iPaperCode);
    }
}
