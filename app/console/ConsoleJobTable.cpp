// The console's job table: the listing that rebuilds it and ends finished
// works, the row cells, and the enabled states of the console's buttons.

#include "CMainCtrlDialog.h"
#include "FolderRemoval.h"
#include "MinilabWork.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {

// The jobs a work still has, over its sizes whose flag is set.
int CountListedJobs(const MINILAB_WORK_INFO* pWork)
{
    int iCount = 0;
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        // A job in a size whose flag is off is passed over here; HoldsAnyJob still finds it, and
        // listAllJobs needs both answers before it deletes a work.
        if (!pWork->boSize[k])
            continue;
        iCount += pWork->pJobs[k] ? 1 : 0;
        iCount += pWork->pMatteJobs[k] ? 1 : 0;
    }
    return iCount;
}

// Whether any job at all, flagged size or not, still refers to the work.
bool HoldsAnyJob(const MINILAB_WORK_INFO* pWork)
{
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
        if (pWork->pJobs[k] || pWork->pMatteJobs[k])
            return true;
    return false;
}

// The restore folder of a work, or empty when its name is not one plain
// folder name directly inside "<print-job>/Restore" (an empty name would be
// the Restore folder itself) or the folder is a link.
QString RestoreFolderOf(const QString& strPrintJobFolder, const QString& strRestoreName)
{
    // The name becomes the last part of a path that DestroyFinishedWork removes with everything
    // below it, so separators and the two dot names are refused before any path is built.
    if (strPrintJobFolder.isEmpty() || strRestoreName.isEmpty() || strRestoreName == QLatin1String(".") ||
        strRestoreName == QLatin1String("..") || strRestoreName.contains(QLatin1Char('/')) ||
        strRestoreName.contains(QLatin1Char('\\')))
        return QString();
    const QString strRestore = QDir::cleanPath(QFileInfo(strPrintJobFolder + QStringLiteral("/Restore")).absoluteFilePath());
    const QString strFolder = strRestore + QLatin1Char('/') + strRestoreName;
    const QFileInfo info(strFolder);
    if (info.isSymLink())
        return QString();
    // Canonical paths have their links resolved, so an existing folder must really lie directly in
    // Restore. A folder that does not exist skips this comparison and its plain path is returned.
    const QString strCanonicalRestore = QFileInfo(strRestore).canonicalFilePath();
    const QString strCanonicalParent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (info.exists() && (strCanonicalRestore.isEmpty() || strCanonicalParent != strCanonicalRestore))
        return QString();
    return strFolder;
}

} // namespace

// The last cell of a job row: the status text with the delete and reprint buttons. FillJobRow sets
// the work index, size slot and job after construction, and the presses hand them on as signals.
// The label and buttons are children of the cell and go with it. The buttons act on the press, not
// on the release.
CPrintStatus::CPrintStatus(QWidget* parent, Qt::WindowFlags f) : QWidget(parent, f)
{
    m_StatusLabel = new QLabel(this);
    m_DelJobButton = new QPushButton(this);
    m_ReprintJobButton = new QPushButton(this);
    m_DelJobButton->setObjectName(QStringLiteral("DelJobButton"));
    m_ReprintJobButton->setObjectName(QStringLiteral("ReprintJobButton"));
    m_StatusLabel->setGeometry(5, 0, 250, 25);
    connect(m_DelJobButton, &QPushButton::pressed, this, &CPrintStatus::delItem);
    connect(m_ReprintJobButton, &QPushButton::pressed, this, qOverload<>(&CPrintStatus::reprintItem));
}

CPrintStatus::~CPrintStatus() = default;

void CPrintStatus::delItem() { emit deleteItem(m_iWorkIndex, m_iSizeSlot, m_pJobInfo); }

void CPrintStatus::reprintItem()
{
    // Hidden before the signal goes out, so that the same row cannot ask for a second reprint. The
    // three-argument reprintItem below is the signal; this slot has none.
    m_ReprintJobButton->hide();
    emit reprintItem(m_iWorkIndex, m_iSizeSlot, m_pJobInfo);
}

void CPrintStatus::resizeEvent(QResizeEvent* e)
{
    const int w = e->size().width();
    m_DelJobButton->setGeometry(w - 25, 0, 25, 25);
    // The label gets what the buttons leave. At a width of 320 the delete button starts at 295 and
    // the label is 290 wide; with the reprint button at 260 it is 255 wide.
    int iLimit = w - 25;
    if (m_bReprint) {
        m_ReprintJobButton->setGeometry(w - 60, 0, 25, 25);
        iLimit = w - 60;
    }
    m_StatusLabel->setGeometry(5, 0, iLimit - 5, 25);
}

void CMainCtrlDialog::RefreshJobList(bool bDeleteItem) { listAllJobs(bDeleteItem); }

// Ends a work that no job refers to any more: its restore copy is removed, its kiosk order is
// passed on if it qualifies, and the work is deleted. The pointer is dead afterwards, so a caller
// must not touch it again.
void CMainCtrlDialog::DestroyFinishedWork(MINILAB_WORK_INFO* pWork)
{
    const MINILAB_CONSOLE_INFO* pData = m_pConsoleData;
    // The restore copy lies in the print-job folder the work was sent in.
    const QString& strJobs = pWork->strPrintJobFolder.isEmpty() ? pData->strPrintJobFolder : pWork->strPrintJobFolder;
    const QString strRestore = RestoreFolderOf(strJobs, pWork->strTimeStamp);
    if (!strRestore.isEmpty())
        RemoveFolderTree(strRestore, QString());
    // A kiosk order whose order folders could not all be written is not
    // printed: it stays in the print-job folder; one that another work still
    // uses moves with that work.
    if (!pWork->strKioskName.isEmpty() && !pWork->boWriteFailed &&
        !KioskOrderSharedWithOtherWork(pWork, pData->pPrintWorkList, pData->pEditWorkList))
        emit moveXmlToFolder(pWork->strOrderXml, pData->strProcessFolder + QStringLiteral("/BackupJobPrinted"),
                             pWork->boMarkPrinted);
    // A work has one owner list; drop every reference before it goes.
    pData->pPrintWorkList->removeAll(pWork);
    // Both lists must lose the pointer before the delete, as later listings and button updates
    // read through every entry they hold.
    if (pData->pEditWorkList)
        pData->pEditWorkList->removeAll(pWork);
    delete pWork;
}

// Rebuilds the table in two passes: the first ends works without jobs and counts the rows, the
// second fills them. Only works in state 2 take part. bDeleteItem decides whether a work without
// listed jobs is merely set to state 3 and kept in the list, or destroyed once HoldsAnyJob finds
// nothing either.
void CMainCtrlDialog::listAllJobs(bool bDeleteItem)
{
    CJobTableWidget* pTable = PrintJobsTableWidget;
    QList<MINILAB_WORK_INFO*>* pWorks = m_pConsoleData ? m_pConsoleData->pPrintWorkList : nullptr;
    if (!pTable || !pWorks)
        return;
    // 1, 2
    for (int iRow : qAsConst(m_lstSpanRows))
        pTable->setSpan(iRow, 0, 1, 1);
    // The spans of the last listing are undone first, since clearing the contents leaves them in
    // place and they would cover rows of the new one.
    m_lstSpanRows.clear();
    pTable->clearContents();
    // 3
    const bool bAllPrinters = m_iSelectPrinter == -1;
    // 4: the clean-up, over every printer, from the last work to the first.
    int iTotal = 0;
    // Going backwards keeps the indices still to come valid when a work is taken out.
    for (int i = int(pWorks->size()) - 1; i >= 0; --i) {
        // DestroyFinishedWork removes every entry of the same pointer, so the list can shrink by
        // more than one and the index has to be tested again.
        if (i >= pWorks->size())
            continue;
        MINILAB_WORK_INFO* pWork = pWorks->at(i);
        if (!pWork || pWork->iState != 2)
            continue;
        const int iCount = CountListedJobs(pWork);
        // This counts the jobs of all printers, so it is an upper limit for the rows until the
        // second pass takes off those it skips.
        iTotal += iCount;
        if (iCount != 0)
            continue;
        if (bDeleteItem)
            pWork->iState = 3;
        else if (!HoldsAnyJob(pWork))
            DestroyFinishedWork(pWork);
    }
    // 5
    pTable->setRowCount(iTotal);
    if (iTotal == 0)
        return;
    // 6
    int iFirstRow = 0;
    int iWorkNumber = 1;
    for (MINILAB_WORK_INFO* pWork : qAsConst(*pWorks)) {
        if (!pWork || pWork->iState != 2)
            continue;
        int n = 0;
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
            if (!pWork->boSize[k])
                continue;
            for (MINILAB_JOB_INFO* pJob : {pWork->pJobs[k], pWork->pMatteJobs[k]}) {
                if (!pJob)
                    continue;
                if ((!bAllPrinters && pJob->strPrinterSerial != m_strSelectPrinter) || !pJob->pPrinter ||
                    pJob->boWithdrawn) {
                    // Each skipped job lowers the total. With three jobs counted and one on
                    // another printer, rows 0 and 1 are filled and the last setRowCount cuts the
                    // table from 3 to 2.
                    --iTotal;
                    continue;
                }
                // SetJobRowEnabled finds the cell again through this row number.
                pJob->iTableRow = iFirstRow + n;
                FillJobRow(iFirstRow + n, iWorkNumber, pWork, k, pJob);
                ++n;
            }
        }
        // A work with several rows shows its number once, in a first cell stretched over all of
        // them. The row is noted so that the next listing can undo the span.
        if (n > 1) {
            pTable->setSpan(iFirstRow, 0, n, 1);
            m_lstSpanRows.append(iFirstRow);
        }
        iFirstRow += n;
        // The number goes up even when the work showed no row, so a work keeps the same number
        // whichever printer is selected.
        ++iWorkNumber;
    }
    // 7
    if (iTotal == 0)
        pTable->setRowCount(0);
    pTable->setRowCount(iTotal);
}

// Fills one row for a job. The job must have a printer, whose name is read here without a test;
// listAllJobs has passed over those without one.
void CMainCtrlDialog::FillJobRow(int iRow, int iWorkNumber, MINILAB_WORK_INFO* pWork, int iSizeSlot,
                                 MINILAB_JOB_INFO* pJob)
{
    CJobTableWidget* pTable = PrintJobsTableWidget;
    const QVariant jobPointer = QVariant::fromValue(qlonglong(reinterpret_cast<quintptr>(pJob)));
    // Priority 0 shows "-", 3 shows "P3", and anything above 9 leaves the cell empty.
    QString strPriority;
    if (pJob->iPriority == 0)
        strPriority = QStringLiteral("-");
    else if (pJob->iPriority <= 9)
        strPriority = QStringLiteral("P%1").arg(pJob->iPriority);
    const QString texts[7] = {QString::number(iWorkNumber),
                              strPriority,
                              pJob->pPrinter->strName,
                              pJob->strKioskName.isEmpty() ? m_strSelf : pJob->strKioskName,
                              pJob->strQueueTime,
                              QString::number(pJob->iCount),
                              QString()};
    for (int c = 0; c < 7; ++c) {
        auto* pItem = new QTableWidgetItem(texts[c]);
        // Every cell of the row carries the job's address, so any of them leads back to the job.
        // The item does not own it. Column 0 adds the size code and the printer's serial, and it
        // alone can be dragged.
        pItem->setData(Qt::UserRole + 3, jobPointer);
        if (c == 0) {
            pItem->setData(Qt::UserRole + 1, SizeClassCode(iSizeSlot));
            pItem->setData(Qt::UserRole + 2, pJob->strPrinterSerial);
            pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        } else {
            pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        pTable->setItem(iRow, c, pItem);
    }
    auto* pCell = new CPrintStatus(pTable);
    // Set before the cell enters the table, because its resize handling reads this flag to place
    // the button and size the label.
    pCell->m_bReprint = pJob->iErrorState == 1;
    pCell->m_DelJobButton->setGeometry(295, 0, 25, 25);
    if (pCell->m_bReprint) {
        pCell->m_ReprintJobButton->setGeometry(260, 0, 25, 25);
        pCell->m_ReprintJobButton->show();
        connect(pCell, qOverload<int, int, MINILAB_JOB_INFO*>(&CPrintStatus::reprintItem), this,
                qOverload<int, int, MINILAB_JOB_INFO*>(&CMainCtrlDialog::reprintItem));
    } else {
        pCell->m_ReprintJobButton->hide();
    }
    connect(pCell, &CPrintStatus::deleteItem, this, &CMainCtrlDialog::deleteItem);
    pCell->m_ReprintJobButton->setToolTip(m_strReprint);
    pCell->m_DelJobButton->setToolTip(m_strDelete);
    // The index is the work's iSentIndex, not the number shown in column 0.
    pCell->m_iWorkIndex = pWork->iSentIndex;
    pCell->m_pJobInfo = pJob;
    pCell->m_iSizeSlot = iSizeSlot;
    pCell->m_StatusLabel->setText(
        pJob->boCancelled
            ? TranslateText(m_pConsoleData->bLanguage, m_pConsoleData->strAppFolder, QStringLiteral("Deleting..."))
            : pJob->strStatus);
    pCell->m_DelJobButton->setEnabled(!(pJob->boCancelled || pJob->bDeleteLocked));
    pCell->m_DelJobButton->show();
    pCell->m_StatusLabel->show();
    pCell->m_ReprintJobButton->setVisible(pCell->m_bReprint);
    // The table takes ownership of the cell here.
    pTable->setCellWidget(iRow, 6, pCell);
}

void CMainCtrlDialog::SetJobRowEnabled(MINILAB_JOB_INFO* pJob, bool bEnable)
{
    if (!pJob)
        return;
    // The lock is kept in the job before any of the returns below, so a job without a visible row
    // gets the right button state when FillJobRow next builds its row.
    pJob->bDeleteLocked = !bEnable;
    CJobTableWidget* pTable = PrintJobsTableWidget;
    if (!pTable || pJob->iTableRow >= pTable->rowCount() || pJob->iTableRow < 0)
        return;
    if (m_iSelectPrinter != -1 && pJob->strPrinterSerial != m_strSelectPrinter)
        return;
    // The result is null when the row has no status cell; then the stored lock is all that
    // changes.
    auto* pCell = qobject_cast<CPrintStatus*>(pTable->cellWidget(pJob->iTableRow, 6));
    if (!pCell)
        return;
    pCell->m_DelJobButton->setEnabled(bEnable);
    pCell->m_DelJobButton->show();
    pCell->m_StatusLabel->show();
    pCell->m_ReprintJobButton->setVisible(pCell->m_bReprint);
}

// Only the job table's own menus and buttons would reach this, and they
// stay hidden.
void CMainCtrlDialog::DisableJobDeleteButton(MINILAB_JOB_INFO*) {}

void CMainCtrlDialog::UpdateConfigurationButton()
{
    if (!ConfigurationButton)
        return;
    // Enabled only with no work open and every work in the print list at state 3; an empty print
    // list passes too.
    bool bEnable = m_pConsoleData->pEditWorkList->isEmpty();
    for (const MINILAB_WORK_INFO* pWork : qAsConst(*m_pConsoleData->pPrintWorkList))
        bEnable = bEnable && pWork && pWork->iState == 3;
    ConfigurationButton->setEnabled(bEnable);
}

void CMainCtrlDialog::UpdateButtonStates()
{
    const QList<MINILAB_WORK_INFO*>& lstEdit = *m_pConsoleData->pEditWorkList;
    const QList<MINILAB_WORK_INFO*>& lstPrint = *m_pConsoleData->pPrintWorkList;
    if (ResumeWorkButton)
        ResumeWorkButton->setEnabled(!lstEdit.isEmpty());
    if (OpenFileButton) {
        // With no work open a new job may always be started, also while
        // works print: the state after any work is sent does not hang on
        // what the button showed before (a restart's restore sends its works
        // after the console has shown them open).
        if (lstEdit.size() == 1)
            OpenFileButton->setEnabled(false);
        else if (lstPrint.isEmpty() || lstEdit.isEmpty())
            OpenFileButton->setEnabled(true);
    }
    // While the print list holds works the button is left as it is; UpdateConfigurationButton is
    // the one that looks at their states.
    if (ConfigurationButton && lstPrint.isEmpty())
        ConfigurationButton->setEnabled(lstEdit.isEmpty());
    if (m_pConsoleData->pKioskOrderList && !m_pConsoleData->pKioskOrderList->isEmpty()) {
        m_KioskButtonTimer.start(400);
    } else {
        // The timer may stop while the button is drawn pressed, so it is released here.
        m_KioskButtonTimer.stop();
        if (OXMButton)
            OXMButton->setDown(false);
    }
}

void CMainCtrlDialog::TranslateJobButtonTips()
{
    // The two texts are kept for FillJobRow, which puts them on each new cell. Rows already in the
    // table keep their old tips until they are listed again.
    m_strReprint = TranslateText(m_pConsoleData->bLanguage, m_pConsoleData->strAppFolder, QStringLiteral("Reprint"));
    m_strDelete = TranslateText(m_pConsoleData->bLanguage, m_pConsoleData->strAppFolder, QStringLiteral("Delete"));
}
