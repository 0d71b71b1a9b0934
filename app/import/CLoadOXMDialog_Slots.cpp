// The slots of the "Load Kiosk" dialog: ticking orders with the paper
// check, the printer and size choices, the barcode search, deleting an
// order, Ok and Cancel.

#include "CJobStatus.h"
#include "CLoadOXMDialog.h"
#include "BackgroundFileWork.h"
#include "COXMListWidget.h"
#include "CPaperSizeWidget.h"
#include "FolderRemoval.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskPaths.h"
#include "ProfileSnapshot.h"
#include "SkinnedMessageBox.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"
#include "UploadRemoval.h"

#include <QFileInfo>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kBackupKiosk = QStringLiteral("BackupKiosk");

} // namespace

void CLoadOXMDialog::WriteSelectJob(const QString& strFile, bool bTicked)
{
    const QString strMark = bTicked ? QStringLiteral("1") : QStringLiteral("0");
    const QString strKey = QStringLiteral("SelectJob");
    const tessel::intake::ProfileSnapshot& stored = m_orderFiles.Read(strFile);
    if (stored.Has(kBackupKiosk, strKey) && stored.Read(kBackupKiosk, strKey) == strMark)
        return;
    m_orderFiles.Write(strFile, kBackupKiosk, strKey, strMark);
}

namespace {

// The sizes of a group mask as "4x6,5x7".
QString SizeText(unsigned int uGroups)
{
    static const char* const kNames[6] = {"4x6,", "5x7,", "6x8,", "6x9,", "8x10,", "8x12,"};
    QString strOut;
    for (int i = 0; i < 6; ++i)
        if (uGroups & (1u << i))
            strOut += QLatin1String(kNames[i]);
    strOut.chop(1);
    return strOut;
}

} // namespace

int CLoadOXMDialog::AskBox(const QString& strTitle, const QString& strText, const QString& strButton2, int iIcon)
{
    MINILAB_MESSAGE_BOX_INFO box;
    box.language = m_pLoadInfo->bLanguage;
    box.icon = iIcon;
    box.parent = this;
    box.programFolder = m_pLoadInfo->strAppFolder;
    box.context = QStringLiteral("CLoadOXMDialog");
    box.title = strTitle;
    box.text = strText;
    box.plainText = strText;
    box.button1 = QStringLiteral("Ok");
    box.button2 = strButton2;
    return ShowSkinnedMessageBox(&box);
}

void CLoadOXMDialog::CheckJobs(bool bAllJobs, int iJobIndex)
{
    m_pPrinterListWidget->clearSelection();
    for (int row = 0; row < m_pJobListWidget->rowCount(); ++row) {
        if (!bAllJobs && row != iJobIndex)
            continue;
        auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(row, 0));
        if (!pCell) {
            if (!bAllJobs)
                break;
            continue;
        }
        if (bAllJobs)
            pCell->m_chkSelect.setChecked(true);
        if (pCell->m_chkSelect.isChecked()) {
            const QTableWidgetItem* pFirst = m_pJobListWidget->item(row, 0);
            ShowPicksOf(pFirst ? pFirst->data(Qt::UserRole).toString() : pCell->m_strXmlFile, false);
            pCell->m_uMissingGroups = pCell->m_uMissingGroupsRead;
            bool bTicked = true;
            if (pCell->m_uMissingGroups != 0) {
                if (bAllJobs) {
                    bTicked = false;
                } else {
                    const QString strSizes = SizeText(pCell->m_uMissingGroups);
                    const unsigned char bLanguage = m_pLoadInfo->bLanguage;
                    const QString& strFolder = m_pLoadInfo->strAppFolder;
                    const QString strNo = TranslateText(bLanguage, strFolder, QStringLiteral("No "));
                    const QString strRibbon = TranslateText(bLanguage, strFolder, QStringLiteral("Ribbon Type!"));
                    if (!pCell->m_boSingleSize) {
                        QString strSure = TranslateText(bLanguage, strFolder, QStringLiteral("Are you sure not print"));
                        if (strSure.endsWith(QLatin1Char('?')))
                            strSure.chop(1);
                        const QString strText = QStringLiteral("%1 %2 %3\n%4 %5?")
                                                    .arg(strNo, strSizes, strRibbon, strSure, strSizes);
                        if (AskBox(QStringLiteral("Warning"), strText, QStringLiteral("Cancel"), QMessageBox::Question) ==
                            1) {
                            m_orderFiles.Write(pCell->m_strXmlFile, QStringLiteral("MinilabKiosk"),
                                               QStringLiteral("LackRibbonType"),
                                               QString::number(pCell->m_uMissingGroups));
                            pCell->m_uMissingGroups = 0;
                        } else {
                            bTicked = false;
                        }
                    } else {
                        AskBox(QStringLiteral("Warning"), QStringLiteral("%1 %2 %3").arg(strNo, strSizes, strRibbon),
                               QString(), QMessageBox::Question);
                        bTicked = false;
                    }
                }
            }
            pCell->m_chkSelect.setChecked(bTicked);
        }
        WriteSelectJob(pCell->m_strXmlFile, pCell->m_chkSelect.isChecked());
        if (!bAllJobs)
            break;
    }
    itemSelectionChanged();
}

void CLoadOXMDialog::ok()
{
    MINILAB_OXM_LOAD_INFO& info = *m_pLoadInfo;
    const int iJobAttribute = m_pJobAttributeComboBox->currentIndex();
    for (int row = m_pJobListWidget->rowCount() - 1; row >= 0; --row) {
        auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(row, 0));
        // Only an order that passed the paper check is handed over.
        if (!pCell || !pCell->m_chkSelect.isChecked() || pCell->m_uMissingGroups != 0)
            continue;
        const QTableWidgetItem* pFirst = m_pJobListWidget->item(row, 0);
        const QString strFile = pFirst ? pFirst->data(Qt::UserRole).toString() : pCell->m_strXmlFile;
        QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters;
        for (const MINILAB_OXM_PRINTER_PICK& pick : m_hashJobPrinters.value(strFile)) {
            QString strKey;
            if (!m_pPaperSizeWidget->FindPrinterForPaperSize(pick.iPaperGroup, &strKey))
                continue;
            MINILAB_SELECT_PRINTER_INFO choice;
            choice.strPrinterKey = strKey;
            choice.iPaperGroup = pick.iPaperGroup;
            choice.iPrintLayout = 0;
            choice.bPrinterFlag = false;
            if (pick.iPaperGroup == 1) {
                for (int i = 0; i < m_pPrinterListWidget->count(); ++i) {
                    const QListWidgetItem* pItem = m_pPrinterListWidget->item(i);
                    if (pItem->data(Qt::UserRole + 1).toString() != strKey)
                        continue;
                    const int iGroup = pItem->data(Qt::UserRole + 2).toInt();
                    if (iGroup == 8 || iGroup == 4)
                        choice.iPrintLayout = 2;
                    break;
                }
            }
            lstPrinters.append(choice);
        }
        info.hashOrderPrinters.insert(strFile, lstPrinters);
        if (info.plstOrderFiles) {
            const int iPos = info.plstOrderFiles->indexOf(strFile);
            if (iPos >= 0) {
                info.plstOrderFiles->removeAt(iPos);
                if (info.plstIncomeFiles && iPos < info.plstIncomeFiles->size())
                    info.plstIncomeFiles->removeAt(iPos);
            }
        }
    }
    info.iJobAttribute = iJobAttribute;
    done(1);
}

void CLoadOXMDialog::cancel()
{
    m_pLoadInfo->bCancel = true;
    done(0);
}

void CLoadOXMDialog::selectAllJobs()
{
    CheckJobs(true, 0);
    ShowOrderPrinters(-1);
}

void CLoadOXMDialog::printerItemClicked(QListWidgetItem* item)
{
    if (!item)
        return;
    const QString strKey = item->data(Qt::UserRole + 1).toString();
    if (!PrinterKnown(strKey) || item->isSelected())
        return;
    const int iRow = m_pJobListWidget->currentRow();
    if (m_pJobListWidget->selectedItems().isEmpty() || iRow < 0 || iRow >= m_pJobListWidget->rowCount())
        return;
    auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(iRow, 0));
    if (!pCell)
        return;
    const int iPaperCode = m_pPaperSizeWidget->CheckedPaperCode(item);
    const int iGroup = CPaperSizeWidget::PaperCodeToGroup(iPaperCode);
    QList<MINILAB_OXM_PRINTER_PICK> lstPicks = m_hashJobPrinters.value(pCell->m_strXmlFile);
    bool bRemoved = false;
    for (int i = lstPicks.size() - 1; i >= 0; --i) {
        if (iPaperCode == 0 || lstPicks.at(i).iPaperGroup != iGroup)
            continue;
        if (QListWidgetItem* pOld = m_pPrinterListWidget->item(lstPicks.at(i).iPrinterRow))
            pOld->setSelected(false);
        lstPicks.removeAt(i);
        bRemoved = true;
        item->setSelected(true);
    }
    if (!bRemoved)
        return;
    int iNewRow = -1;
    for (int i = 0; i < m_pPrinterListWidget->count() && iNewRow < 0; ++i)
        if (m_pPrinterListWidget->item(i)->data(Qt::UserRole + 1).toString() == strKey)
            iNewRow = i;
    MINILAB_OXM_PRINTER_PICK pick;
    pick.iPrinterRow = iNewRow;
    pick.iPaperGroup = iGroup;
    pick.iPaperCode = iPaperCode;
    pick.strPrinterKey = strKey;
    lstPicks.append(pick);
    m_hashJobPrinters.insert(pCell->m_strXmlFile, lstPicks);
}

void CLoadOXMDialog::itemSelectionChanged()
{
    bool bEnable = false;
    for (int row = 0; row < m_pJobListWidget->rowCount() && !bEnable; ++row) {
        auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(row, 0));
        bEnable = pCell && pCell->m_chkSelect.isChecked() && pCell->m_uMissingGroups == 0;
    }
    m_pOkButton->setEnabled(bEnable);
}

void CLoadOXMDialog::jobItemClicked(QTableWidgetItem* item)
{
    m_pPrinterListWidget->clearSelection();
    m_pPaperSizeWidget->ResetPaperSizeChecks();
    if (item)
        ShowPicksOf(item->data(Qt::UserRole).toString(), true);
}

void CLoadOXMDialog::changePrinterStatus(QString) {}

void CLoadOXMDialog::checkboxClicked(int iCheckIndex)
{
    CheckJobs(false, iCheckIndex);
    ShowOrderPrinters(iCheckIndex);
}

namespace {

// The files of a deleted order, removed off the GUI thread under the copy's
// lock: what the deletion was given, and what it found.
struct OrderDeletion
{
    QString strXmlFile;  // the copy's order file
    QString strIncoming; // the incoming folder
    QString strJobs;     // the print-job folder
    QString strKeptUploadXml; // out: the upload's order file kept, to be looked at as the order sent again
    QStringList lstNotes;     // out: the diagnosis rows
};

// Marks the order deleted and removes its files. The upload its copy was
// made of goes only as the copy was made of it, as a load removes it: its
// state is taken, it is compared whole with the copy (leaving out the
// pictures the copy names as not arrived), and it is removed only while it
// is still in that state. An upload that differs (a picture sent again), or
// one written to meanwhile (an upload in progress), stays whole, with a row.
void DeleteOrderFiles(OrderDeletion* pDeletion, const void* pOwner)
{
    using namespace tessel::intake;
    const QString& strXmlFile = pDeletion->strXmlFile;
    // A re-send's copy is put in place before or after the deletion, never
    // between its mark and its removals.
    const OrderCopyLock lock(strXmlFile, pOwner);
    // The mark first, so that an order that resists removal is never
    // listed again.
    CKVTool5 tool;
    tool.WriteProfile(kBackupKiosk, QStringLiteral("DelJob"), QStringLiteral("1"), strXmlFile);
    const QString strName = ProfileSnapshot(strXmlFile).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    // The order's name comes from the kiosk: only folders directly inside
    // the station's folders, and never one of the station's own (its "xml"
    // folders hold every other order's file), are removed. A name refused
    // in either folder removes nothing by that name.
    QString strWhy;
    QString strIncomeFolder, strJobFolder;
    if (!strName.isEmpty()) {
        strIncomeFolder = ResolveInside(pDeletion->strIncoming, strName, &strWhy);
        strJobFolder = strIncomeFolder.isEmpty() ? QString() : ResolveInside(pDeletion->strJobs, strName, &strWhy);
        if (strJobFolder.isEmpty()) {
            strIncomeFolder.clear();
            pDeletion->lstNotes << QStringLiteral("Kiosk order %1 was deleted from the waiting orders without its "
                                                  "folders: its Data_Folder %2.")
                                       .arg(strXmlFile, strWhy);
        }
    }
    // The upload the copy was made of, whatever its name (the order file the
    // copy names as its upload, else the one of its own name, while it names
    // this order's data folder), and the other order files the copy took in
    // as the same order, each while it is as the copy took it in.
    if (!strIncomeFolder.isEmpty()) {
        QString strUploadXml = UploadOrderFileOf(strXmlFile, pDeletion->strIncoming);
        if (!strUploadXml.isEmpty() &&
            (!QFileInfo(strUploadXml).isFile() ||
             ProfileSnapshot(strUploadXml).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) != strName))
            strUploadXml.clear();
        if (QFileInfo::exists(strIncomeFolder) || !strUploadXml.isEmpty()) {
            const QStringList lstOthers = OtherUploadsOf(strXmlFile, pDeletion->strIncoming);
            // Its state before the comparison: a change during it or after
            // it keeps the upload.
            const QByteArray state = UploadState(strUploadXml, strIncomeFolder);
            QString strDiffers;
            const bool bCopied = UploadEqualsCopy(strUploadXml, strIncomeFolder, strXmlFile, strJobFolder,
                                                  UploadComparison::ButNotArrived, &strDiffers);
            UploadRemoval result = UploadRemoval::Changed;
            if (bCopied)
                result = RemoveUploadAsCompared(strUploadXml, strIncomeFolder, state, &strDiffers);
            if (result != UploadRemoval::Removed) {
                const QString strUpload =
                    strUploadXml.isEmpty() ? strIncomeFolder : strUploadXml + QStringLiteral(", ") + strIncomeFolder;
                pDeletion->lstNotes
                    << QStringLiteral("Kiosk order %1 was deleted; its upload %2 stays in the incoming folder (%3): "
                                      "it is looked at as the order sent again.")
                           .arg(strXmlFile, strUpload,
                                bCopied ? strDiffers : QStringLiteral("it differs from the copy deleted: ") + strDiffers);
                pDeletion->strKeptUploadXml = strUploadXml;
            } else {
                for (const QString& strOther : lstOthers)
                    RemoveUploadAsCompared(strOther, QString(), UploadState(strOther, QString()));
            }
        }
    }
    // The copy: its folder in the print-job folder and its order file.
    const QString strOrderFile = PathIsInside(pDeletion->strJobs, strXmlFile) ? strXmlFile : QString();
    RemoveFolderTree(strJobFolder, strOrderFile);
}

} // namespace

void CLoadOXMDialog::delBtnClicked(int, QString strXmlFile)
{
    MINILAB_OXM_LOAD_INFO& info = *m_pLoadInfo;
    // 1
    if (AskBox(QStringLiteral("Attention"),
               TranslateText(info.bLanguage, info.strAppFolder, QStringLiteral("Are you sure to delete this job?")),
               QStringLiteral("Cancel"), QMessageBox::Question) != 1)
        return;
    // 2 to 4, 6: the mark and the removals, off the GUI thread (a large
    // order's files take long to compare and delete).
    OrderDeletion deletion;
    deletion.strXmlFile = QString(strXmlFile.constData(), strXmlFile.size());
    deletion.strIncoming = QString(info.strIncomeImgFolder.constData(), info.strIncomeImgFolder.size());
    deletion.strJobs = QString(info.strPrintJobTempFolder.constData(), info.strPrintJobTempFolder.size());
    const void* pOwner = this;
    tessel::intake::RunFileWork(QStringLiteral("Load Kiosk"),
                                {QStringLiteral("Deleting kiosk order %1").arg(QFileInfo(strXmlFile).completeBaseName())},
                                [&deletion, pOwner](tessel::intake::FileWorkProgress& progress) {
                                    progress.BeginStep(0, 0);
                                    DeleteOrderFiles(&deletion, pOwner);
                                });
    for (const QString& strNote : qAsConst(deletion.lstNotes))
        InsertSystemDiagnosis(tessel::UserDataFolder(), kSystemCodeKioskOrderRefused, strNote);
    // An upload kept is handed to the intake, which lists it as the order
    // sent again.
    if (!deletion.strKeptUploadXml.isEmpty() && info.pfnUploadKept)
        info.pfnUploadKept(deletion.strKeptUploadXml);
    // 5. The pair leaves both lists together, so they stay in step.
    if (info.plstOrderFiles) {
        const int iPos = info.plstOrderFiles->indexOf(strXmlFile);
        if (iPos >= 0) {
            info.plstOrderFiles->removeAt(iPos);
            if (info.plstIncomeFiles && iPos < info.plstIncomeFiles->size())
                info.plstIncomeFiles->removeAt(iPos);
        }
    }
    // 7
    currentIndexChanged(m_pJobAttributeComboBox->currentIndex());
}

void CLoadOXMDialog::currentIndexChanged(int iJobAttribute)
{
    m_pPrinterListWidget->clearSelection();
    m_pJobListWidget->clearContents();
    m_pLoadInfo->hashOrderPrinters.clear();
    if (iJobAttribute == 0)
        FillOrderTable(FilterDeletedJobs(m_pLoadInfo->plstOrderFiles ? *m_pLoadInfo->plstOrderFiles : QStringList()));
}

void CLoadOXMDialog::itemEntered(QTableWidgetItem* item) { jobItemClicked(item); }

void CLoadOXMDialog::buttonClicked(QAbstractButton* button)
{
    int iRow = 0;
    int iPaperCode = 0;
    bool bChecked = false;
    m_pPaperSizeWidget->SyncPaperSizesWithPrinters(button, &iRow, &iPaperCode, &bChecked);
}

void CLoadOXMDialog::unSelectAll()
{
    m_pPrinterListWidget->clearSelection();
    for (int row = 0; row < m_pJobListWidget->rowCount(); ++row)
        if (auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(row, 0))) {
            pCell->m_chkSelect.setChecked(false);
            WriteSelectJob(pCell->m_strXmlFile, false);
        }
    itemSelectionChanged();
    ShowOrderPrinters(-1);
}

void CLoadOXMDialog::returnPressed()
{
    const QString strCode = m_pBarcodeLineEdit->text();
    bool bFound = false;
    for (int row = 0; row < m_pJobListWidget->rowCount() && !bFound; ++row) {
        auto* pCell = qobject_cast<CJobStatus*>(m_pJobListWidget->cellWidget(row, 0));
        if (!pCell || pCell->m_strBarcode != strCode)
            continue;
        bFound = true;
        pCell->m_chkSelect.setChecked(true);
        checkboxClicked(row);
        if (QTableWidgetItem* pItem = m_pJobListWidget->item(row, 0))
            m_pJobListWidget->scrollToItem(pItem, QAbstractItemView::PositionAtCenter);
    }
    if (!bFound)
        AskBox(QStringLiteral("W"), QStringLiteral("No this Job!!"), QString(), QMessageBox::Information);
    m_pBarcodeLineEdit->selectAll();
}
