// The main window's kiosk orders: arrived order files queued for the copy
// thread, copied orders recorded, chosen orders loaded into works, and
// printed or closed orders handed to the move thread within the backup
// quota.

#include "C837MiniLab.h"

#include "CCopyThread.h"
#include "CKvListItem5.h"
#include "CMoveFileThread.h"
#include "FolderRemoval.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskPaths.h"
#include "KvsItemScene.h"
#include "OrderItemRecord.h"
#include "ProfileSnapshot.h"
#include "SystemDiagnosis.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>

using namespace tessel::intake;

namespace {

const QString kTimeStampFormat = QStringLiteral("yyMMddhhmmsszzz");

// Whether every file of the upload's data folder has a copy of the same
// bytes in the order's data folder in the print-job folder.
bool UploadIsCopied(const QString& strUpload, const QString& strCopy)
{
    QStringList lstLinks;
    const QStringList lstFiles = OrderFolderFiles(strUpload, &lstLinks);
    if (!lstLinks.isEmpty())
        return false;
    for (const QString& strName : lstFiles)
        if (!FilesEqual(strUpload + QLatin1Char('/') + strName, strCopy + QLatin1Char('/') + strName))
            return false;
    return true;
}

} // namespace

void C837MiniLab::fileArrived(QString strFileFolder, QString strFileFullPath)
{
    Q_UNUSED(strFileFolder)
    if (!m_pCopyThread)
        return;
    const ProfileSnapshot file(strFileFullPath);
    if (!file.IsProfile()) {
        // Anything that lands below the order folder is tried as an order
        // file; one that is not even a profile is worth a note.
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                              QStringLiteral("Kiosk order file %1 is not a readable order (malformed or truncated "
                                             "XML); it stays in the incoming folder.")
                                  .arg(strFileFullPath));
        return;
    }
    const QString strDataFolder = file.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    if (strDataFolder.isEmpty())
        return;
    QString strWhy;
    const QString strSource = ResolveInside(m_setting.m_strIncomeImgFolder, strDataFolder, &strWhy);
    const QString strTarget =
        strSource.isEmpty() ? QString() : ResolveInside(m_setting.m_strPrintJobTempFolder, strDataFolder, &strWhy);
    if (strSource.isEmpty() || strTarget.isEmpty()) {
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                              QStringLiteral("Kiosk order %1 was refused: Data_Folder %2; nothing was copied.")
                                  .arg(strFileFullPath, strWhy));
        return;
    }
    m_pCopyThread->AddJob(strFileFullPath, strSource, strTarget);
    m_pCopyThread->StartIfIdle();
}

void C837MiniLab::copyFinish(QString strXMLFile, QString strReceiveFile)
{
    m_lstWaitOrderXml.append(strXMLFile);
    m_lstWaitOrderFolder.append(strReceiveFile);
    // The console's kiosk button starts blinking.
    ConsoleUpdateButtonStates();
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("JobAttributeType"), QStringLiteral("0"),
                      strXMLFile);
}

void C837MiniLab::loadOXM(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstFolder, int iJobAttribute)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstOrders;
    if (iJobAttribute == 0) {
        lstOrders = lstFolder;
    } else if (iJobAttribute == 3) {
        for (auto it = lstFolder.cbegin(); it != lstFolder.cend(); ++it)
            m_lstReopenedKioskOrders.append(it.key());
        lstOrders = lstFolder;
    } else {
        // Orders taken from a backup come back into the print-job folder
        // first and are loaded from there.
        CKVTool5 tool;
        for (auto it = lstFolder.cbegin(); it != lstFolder.cend(); ++it) {
            QString strNewXml, strWhy;
            if (!MoveKioskOrder(it.key(), m_setting.m_strPrintJobTempFolder, &strNewXml, false, &strWhy)) {
                if (!strWhy.isEmpty())
                    InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was not brought back: %2.").arg(it.key(), strWhy));
                continue;
            }
            tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("JobAttributeType"),
                              QString::number(iJobAttribute), strNewXml);
            lstOrders.insert(strNewXml, it.value());
        }
    }
    LoadKioskOrders(lstOrders);
}

void C837MiniLab::LoadKioskOrders(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstFolder)
{
    const int iWorksBefore = int(m_lstEditWorks.size());
    for (auto it = lstFolder.cbegin(); it != lstFolder.cend(); ++it)
        LoadKioskOrder(it.key(), it.value());
    // With new works the work dialog opens on the last one and the console
    // hides.
    if (m_lstEditWorks.size() > iWorksBefore) {
        ConsoleShowWorkDialog();
        ConsoleHide();
    }
    QApplication::restoreOverrideCursor();
}

void C837MiniLab::LoadKioskOrder(QString strXmlFile, QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters)
{
    KIOSK_ORDER order;
    QString strWhy;
    const KioskOrderRead read = ReadKioskOrder(strXmlFile, m_setting.m_strPrintJobTempFolder, &order, &strWhy);
    if (read == KioskOrderRead::Refused) {
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                              QStringLiteral("Kiosk order %1 was refused: %2. Nothing of it was loaded, moved or "
                                             "deleted.")
                                  .arg(strXmlFile, strWhy));
        return;
    }
    if (read != KioskOrderRead::Loaded)
        return;
    CKVTool5 tool;
    // An order brought back from a backup is on its way nowhere.
    QString strMoveTo;
    tool.ReadProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"), strMoveTo, QString(), strXmlFile);
    if (!strMoveTo.isEmpty())
        tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"), QString(), strXmlFile);
    // Order folders an earlier print of it left unfinished are made again.
    RemoveUnfinishedOrders(strXmlFile);
    CKvListItem5* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKVListItem5")));
    if (!pList)
        return;
    pList->SetThumbSize(220, 220);
    pList->Initial(m_strAppFolder, m_strAppFolder + QStringLiteral("/CKvImgRW5"));
    // The kiosk places its pictures in their stored frame.
    pList->SetUseExif(false);

    MINILAB_WORK_INFO* pWork = new MINILAB_WORK_INFO;
    pWork->strBarcode = order.strBarcode;
    pWork->pItemList = pList;
    int iItemIndex = 0;
    QStringList lstMissing;
    for (const KIOSK_ORDER_JOB& job : qAsConst(order.lstJobs)) {
        pWork->strTimeStamp = QDateTime::currentDateTime().toString(kTimeStampFormat);
        if (job.boLackRibbon)
            continue;
        const bool bPhoto = job.iApplicationId == 1 || job.iApplicationId == 2;
        const int iMask = bPhoto ? 0xb7 : 0x100;
        for (const QString& strName : job.lstMissing)
            lstMissing << job.strSection + QLatin1Char('/') + strName;
        for (const KIOSK_ORDER_PICTURE& picture : job.lstPictures) {
            // A file the list does not take (a name of another type) adds
            // nothing, and the next picture takes the same index.
            if (!pList->AddFileWithThumb(picture.strFile, QPixmap(), iMask)) {
                lstMissing << job.strSection + QLatin1Char('/') + QFileInfo(picture.strFile).fileName();
                continue;
            }
            pList->SetItemUserData(iItemIndex, ITEM_UDATA_DATE_FORMAT, job.iDateFormat);
            pList->SetItemUserData(iItemIndex, ITEM_UDATA_BORDER_TYPE, job.iBorderType);
            pList->SetItemUserData(iItemIndex, ITEM_UDATA_APPLICATION_ID, job.iApplicationId);
            if (!picture.strOrderFile.isEmpty())
                pList->SetItemUserData(iItemIndex, ITEM_UDATA_ORDER_FILE, picture.strOrderFile);
            AttachOrderItemRecord(pWork, pList, iItemIndex, job.iPaperId, picture.iCopies, job.strSection,
                                  picture.strCopyKey, picture.strSettings, job.boMatte);
            ++iItemIndex;
        }
        MINILAB_ORDER_PAPER_INFO* pPaper = new MINILAB_ORDER_PAPER_INFO;
        pPaper->iEndItem = iItemIndex;
        pPaper->iQuantity = 0;
        pPaper->iApplicationId = job.iApplicationId;
        pPaper->iPaperKind = job.iPaperId;
        pPaper->shQuantity = job.shQuantity;
        pPaper->fUnitPrice = float(job.iUnitPrice);
        pPaper->fPrice = float(job.iPrice);
        pWork->lstOrderPapers.append(pPaper);
    }
    pWork->strKioskName = order.strKioskName;
    pWork->strOrderXml = strXmlFile;
    pWork->strOrderFolder = order.strOrderFolder;
    for (const MINILAB_SELECT_PRINTER_INFO& choice : qAsConst(lstPrinters)) {
        MINILAB_SELECT_PRINTER_INFO entry = choice;
        entry.iPrintLayout = 0;
        pWork->lstPrinters.append(entry);
        if (choice.iPrintLayout == 2)
            pWork->boTwoUp = true;
    }
    pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, true);
    pWork->fPrice = order.fPrice;
    pWork->iYear = order.iYear;
    pWork->iMonth = order.iMonth;
    pWork->iDay = order.iDay;
    pWork->iHour = order.iHour;
    pWork->iMinute = order.iMinute;
    pWork->fTax1 = order.fTax1;
    pWork->strTax1Name = order.strTax1Name;
    pWork->fTax2 = order.fTax2;
    pWork->strTax2Name = order.strTax2Name;
    pWork->fTax3 = order.fTax3;
    pWork->fSurcharge = order.fSurcharge;
    pWork->fPriceWithoutTax = order.fPriceWithoutTax;
    pWork->fAdjust = order.fAdjust;
    pWork->iBusinessYear = order.iBusinessYear;
    pWork->iBusinessMonth = order.iBusinessMonth;
    pWork->iBusinessDay = order.iBusinessDay;
    pWork->fTotalTax = order.fTotalTax;
    m_lstEditWorks.append(pWork);
    m_iCurrentWork = int(m_lstEditWorks.size()) - 1;

    if (!lstMissing.isEmpty())
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                              QStringLiteral("Kiosk order %1: pictures not found or not taken: %2.")
                                  .arg(strXmlFile, DiagnosisNameList(lstMissing)));
    // The upload goes only once the order's copy in the print-job folder is
    // verified, and never when not one picture of the order was found.
    const QString strUpload = ResolveInside(m_setting.m_strIncomeImgFolder, order.strDataFolder);
    if (!strUpload.isEmpty() && QFileInfo::exists(strUpload)) {
        const bool bCopied = iItemIndex > 0 && UploadIsCopied(strUpload, order.strOrderFolder.chopped(1));
        if (bCopied)
            RemoveFolderTree(strUpload, m_setting.m_strIncomeImgFolder + QStringLiteral("/xml/") + order.strDataFolder +
                                            QStringLiteral(".xml"));
        else
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                                  QStringLiteral("Kiosk order %1: its upload %2 stays in the incoming folder (%3).")
                                      .arg(strXmlFile, strUpload,
                                           iItemIndex > 0 ? QStringLiteral("its copy differs from the upload")
                                                          : QStringLiteral("no picture of the order was found")));
    }
    pList->SetThumbCallback(KvsItemThumbCallback);
}

void C837MiniLab::closeCurrentJob(int iWorkIndex)
{
    if (iWorkIndex < 0 || iWorkIndex >= m_lstEditWorks.size())
        return;
    MINILAB_WORK_INFO* pWork = m_lstEditWorks.at(iWorkIndex);
    if (!pWork || pWork->strKioskName.isEmpty())
        return;
    moveXmlToFolder(pWork->strOrderXml, m_setting.m_strProcessImgFolder + QStringLiteral("/BackupJobClose"), false);
}

void C837MiniLab::moveXmlToFolder(QString strXmlFile, QString strMoveToFolder, bool bSavePNG)
{
    if (!m_freeDiskSpace.UpdateDiskSpace(strXmlFile, strMoveToFolder, m_setting.m_strProcessImgFolder)) {
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                              QStringLiteral("Kiosk order %1 stays where it is: the quota of %2 cannot be kept "
                                             "(or its data folder is not a plain name).")
                                  .arg(strXmlFile, strMoveToFolder));
        return;
    }
    // The order file names its backup until the move is done, so that a
    // move cut off by a crash is taken up again at the next start.
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"), strMoveToFolder, strXmlFile);
    tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("MoveThumbs"),
                      bSavePNG ? QStringLiteral("1") : QStringLiteral("0"), strXmlFile);
    QueueKioskMove(strXmlFile, strMoveToFolder, bSavePNG);
}

void C837MiniLab::QueueKioskMove(const QString& strXmlFile, const QString& strMoveToFolder, bool bSavePNG)
{
    if (!m_pMoveThread) {
        m_pMoveThread = new CMoveFileThread(this);
        m_pMoveThread->SetRecordFolder(m_strDataFolder);
        connect(m_pMoveThread, &CMoveFileThread::finish, this, &C837MiniLab::moveFileFinish);
    }
    if (!m_pMoveThread->isRunning())
        m_pMoveThread->start(QThread::LowPriority);
    m_pMoveThread->AddJob(strXmlFile, MOVE_TARGET_INFO{strMoveToFolder, bSavePNG});
}
