// The main window's kiosk orders: arrived order files queued for the copy
// thread, copied orders recorded, chosen orders loaded into works, and
// printed or closed orders handed to the backup folders' queue (the move
// thread), which keeps the backup quota.

#include "C837MiniLab.h"

#include "BackgroundFileWork.h"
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
#include "UploadRemoval.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>

#include <memory>
#include <vector>

using namespace tessel::intake;

namespace {

const QString kTimeStampFormat = QStringLiteral("yyMMddhhmmsszzz");

// Whether the upload of an order (its order file, empty when it has none
// that names its data folder, and its data folder) equals its copy in the
// print-job folder, as a load compares them: whole, but for the pictures
// its copy names as not arrived when it was copied as it stood; step iStep
// of the load's progress, a unit a file. *pstrWhy names a difference.
bool UploadIsCopied(const QString& strUploadXml, const QString& strUpload, const QString& strCopyXml,
                    const QString& strCopy, QString* pstrWhy, FileWorkProgress& progress, int iStep)
{
    progress.BeginStep(iStep, int(OrderFolderFiles(strUpload).size()) + 1);
    progress.Advance();
    return UploadEqualsCopy(strUploadXml, strUpload, strCopyXml, strCopy, UploadComparison::ButNotArrived, pstrWhy,
                            [&progress] { progress.Advance(); });
}

// The order file of an order's upload in the incoming folder: the one its
// copy was made of, when it still names the order's data folder (another
// order's file under that name is not this upload's); else empty.
QString UploadOrderFile(const QString& strCopyXml, const QString& strIncomingFolder, const QString& strDataFolder)
{
    const QString strXml = UploadOrderFileOf(strCopyXml, strIncomingFolder);
    if (strXml.isEmpty() || !QFileInfo(strXml).isFile() ||
        ProfileSnapshot(strXml).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) != strDataFolder)
        return QString();
    return strXml;
}

// An order's name as the operator sees it in the load's progress.
QString OrderShownName(const QString& strXmlFile) { return QFileInfo(strXmlFile).completeBaseName(); }

// A deep copy: the worker threads get strings that share nothing with the
// GUI thread's.
QString Detached(const QString& str) { return QString(str.constData(), str.size()); }

} // namespace

// An upload the load removes once its works are made: the copy it was
// compared with, its data folder and order file (empty when none), and its
// state when it was compared (it is removed only as it was then).
struct KioskUploadRemoval
{
    QString strCopyXml;
    QString strFolder;
    QString strUploadXml;
    QByteArray state;
    UploadRemoval result = UploadRemoval::Changed;
    QString strWhy;
};

// What the worker thread found out about an order before it is loaded in the
// GUI thread: the order read from its file, and whether its upload has a
// whole copy in the print-job folder.
struct KioskOrderPrepared
{
    QString strXmlFile;
    QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters;
    KioskOrderRead read = KioskOrderRead::Unusable;
    KIOSK_ORDER order;
    QString strWhy;
    QString strUpload;       // the upload the comparison was made for; empty: none made
    QString strUploadXml;    // its order file, empty when it has none
    bool boCopied = false;   // its copy equals it
    QString strDiffers;      // else how it differs
    QByteArray uploadState;  // the upload as it was compared (UploadState)
    // The uploads the load removes once its works are made, off the GUI
    // thread, in the order of their orders; an upload listed there counts
    // as gone for the orders after it.
    QList<KioskUploadRemoval>* plstRemovals = nullptr;
};

namespace {

// Reads each order and compares its upload with its copy (the files and
// pictures of a large order are read here), off the GUI thread; iFirstStep
// is the progress step of the first order.
void PrepareKioskOrders(QList<KioskOrderPrepared>* plstOrders, FileWorkProgress& progress, int iFirstStep,
                        const QString& strPrintJobFolder, const QString& strIncomingFolder)
{
    int iStep = iFirstStep;
    for (KioskOrderPrepared& prepared : *plstOrders) {
        progress.BeginStep(iStep, 0);
        prepared.read = ReadKioskOrder(prepared.strXmlFile, strPrintJobFolder, &prepared.order, &prepared.strWhy);
        if (prepared.read == KioskOrderRead::Loaded) {
            const QString strUpload = ResolveInside(strIncomingFolder, prepared.order.strDataFolder);
            const QString strUploadXml =
                UploadOrderFile(prepared.strXmlFile, strIncomingFolder, prepared.order.strDataFolder);
            if (!strUpload.isEmpty() && (QFileInfo::exists(strUpload) || !strUploadXml.isEmpty())) {
                prepared.strUpload = strUpload;
                prepared.strUploadXml = strUploadXml;
                // Its state before the comparison: a change during it or
                // after it keeps the upload.
                prepared.uploadState = UploadState(strUploadXml, strUpload);
                prepared.boCopied = UploadIsCopied(strUploadXml, strUpload, prepared.strXmlFile,
                                                   prepared.order.strOrderFolder.chopped(1), &prepared.strDiffers,
                                                   progress, iStep);
                UploadRemovalStepReached(UploadRemovalStep::Compared, strUpload);
            }
        }
        ++iStep;
    }
}

} // namespace

// The uploads of loaded orders whose copies were verified, removed off the
// GUI thread (a large upload's files take long to delete), one after the
// other; the load ends when they are gone. Each is removed under its copy's
// lock and only as it was compared: one sent again meanwhile stays, with a
// row, and the copy thread looks at it as a re-send.
void C837MiniLab::RunKioskUploadRemovals(const QList<KioskUploadRemoval>& lstRemovals)
{
    if (lstRemovals.isEmpty())
        return;
    QList<KioskUploadRemoval> lstDone = lstRemovals;
    QStringList lstSteps;
    for (const KioskUploadRemoval& removal : qAsConst(lstDone))
        lstSteps << QStringLiteral("Loading kiosk order %1\t") + OrderShownName(removal.strCopyXml);
    RunKioskFileWork(lstSteps, [&lstDone](FileWorkProgress& progress) {
        int iStep = 0;
        for (KioskUploadRemoval& removal : lstDone) {
            progress.BeginStep(iStep++, 1);
            const OrderCopyLock lock(removal.strCopyXml, &removal);
            removal.result = RemoveUploadAsCompared(removal.strUploadXml, removal.strFolder, removal.state,
                                                    &removal.strWhy);
            progress.Advance();
        }
    });
    for (const KioskUploadRemoval& removal : qAsConst(lstDone))
        KeepChangedUpload(removal);
}

void C837MiniLab::KeepChangedUpload(const KioskUploadRemoval& removal)
{
    if (removal.result == UploadRemoval::Removed)
        return;
    const QString strUpload =
        removal.strUploadXml.isEmpty() ? removal.strFolder : removal.strUploadXml + QStringLiteral(", ") + removal.strFolder;
    InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                          QStringLiteral("Kiosk order %1: its upload %2 stays in the incoming folder (%3): it is "
                                         "looked at as the order sent again.")
                              .arg(removal.strCopyXml, strUpload, removal.strWhy));
    HandKeptUploadToIntake(removal.strUploadXml);
}

void C837MiniLab::HandKeptUploadToIntake(const QString& strUploadXml)
{
    if (m_pCopyThread && !strUploadXml.isEmpty() && QFileInfo::exists(strUploadXml)) {
        m_pCopyThread->AddArrival(strUploadXml, m_setting.m_strIncomeImgFolder, m_setting.m_strPrintJobTempFolder);
        m_pCopyThread->StartIfIdle();
    }
}

void C837MiniLab::RunKioskFileWork(const QStringList& lstSteps, const std::function<void(FileWorkProgress&)>& work)
{
    QStringList lstTexts, lstNames;
    for (const QString& strStep : lstSteps) {
        lstNames << strStep.section(QLatin1Char('\t'), 1);
        lstTexts << strStep.section(QLatin1Char('\t'), 0, 0).arg(strStep.section(QLatin1Char('\t'), 1));
    }
    QPointer<C837MiniLab> self(this);
    RunFileWork(QStringLiteral("Load Kiosk"), lstTexts, work, [self, lstNames](int iStep, int iDone, int iTotal) {
        if (self)
            emit self->kioskLoadProgress(lstNames.value(iStep), iDone, iTotal);
    });
}

void C837MiniLab::fileArrived(QString strFileFolder, QString strFileFullPath)
{
    Q_UNUSED(strFileFolder)
    if (!m_pCopyThread)
        return;
    // Anything that lands below the order folder is tried as an order file
    // by the copy thread, which reads its data folder from it at every try:
    // an order file refused as it arrives (not readable, a data folder that
    // leads out) is looked at again when it is written again.
    m_pCopyThread->AddArrival(strFileFullPath, m_setting.m_strIncomeImgFolder, m_setting.m_strPrintJobTempFolder);
    m_pCopyThread->StartIfIdle();
}

void C837MiniLab::copyFinish(QString strXMLFile, QString strReceiveFile)
{
    const OrderCopyLock lock(strXMLFile, this);
    // A copy a work was made of since it was put in place is in that work,
    // not waiting.
    if (m_pCopyThread && m_pCopyThread->LoadedSincePlaced(strXMLFile))
        return;
    // An order sent again before its load replaced its copy: it is listed
    // once.
    const int iListed = int(m_lstWaitOrderXml.indexOf(strXMLFile));
    if (iListed < 0) {
        m_lstWaitOrderXml.append(strXMLFile);
        m_lstWaitOrderFolder.append(strReceiveFile);
    } else if (iListed < m_lstWaitOrderFolder.size()) {
        m_lstWaitOrderFolder[iListed] = strReceiveFile;
    }
    // The console's kiosk button starts blinking.
    ConsoleUpdateButtonStates();
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("JobAttributeType"), QStringLiteral("0"),
                      strXMLFile);
}

void C837MiniLab::loadOXM(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstFolder, int iJobAttribute)
{
    // A load asked for while one runs (its window turns the event loop)
    // follows it, in the order asked.
    m_lstPendingKioskLoads.append({lstFolder, iJobAttribute});
    if (m_boKioskLoadRunning)
        return;
    m_boKioskLoadRunning = true;
    while (!m_lstPendingKioskLoads.isEmpty()) {
        const auto next = m_lstPendingKioskLoads.takeFirst();
        LoadKioskRequest(next.first, next.second);
    }
    m_boKioskLoadRunning = false;
}

void C837MiniLab::LoadKioskRequest(const QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>>& lstFolder, int iJobAttribute)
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
        // first and are loaded from there; the copies run off the GUI
        // thread, one order after the other in the hash's order.
        struct Return
        {
            QString strXml, strNewXml, strWhy;
            bool boMoved = false;
        };
        QList<Return> lstReturns;
        QStringList lstSteps;
        for (auto it = lstFolder.cbegin(); it != lstFolder.cend(); ++it) {
            lstReturns.append({Detached(it.key()), QString(), QString(), false});
            lstSteps << QStringLiteral("Bringing back kiosk order %1\t") + OrderShownName(it.key());
        }
        const QString strJobs = Detached(m_setting.m_strPrintJobTempFolder);
        const QString strAttribute = QString::number(iJobAttribute);
        // The returns go through the backup folders' one queue, after the
        // work asked there before them (a quota's removals of the same
        // backup), and take the orders out of the quota's books.
        CMoveFileThread* pQueue = BackupQueue();
        RunKioskFileWork(lstSteps, [&lstReturns, strJobs, strAttribute, pQueue](FileWorkProgress& progress) {
            int iStep = 0;
            for (Return& r : lstReturns) {
                progress.BeginStep(iStep++, 0);
                r.boMoved = pQueue->ReturnOrder(r.strXml, strJobs, strAttribute, &r.strNewXml, &r.strWhy);
            }
        });
        for (const Return& r : qAsConst(lstReturns)) {
            if (!r.boMoved) {
                if (!r.strWhy.isEmpty())
                    InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was not brought back: %2.").arg(r.strXml, r.strWhy));
                continue;
            }
            lstOrders.insert(r.strNewXml, lstFolder.value(r.strXml));
        }
    }
    LoadKioskOrders(lstOrders);
}

void C837MiniLab::LoadKioskOrders(QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>> lstFolder)
{
    const int iWorksBefore = int(m_lstEditWorks.size());
    // The orders are read and their uploads compared with their copies off
    // the GUI thread, then turned into works here in the hash's order; a
    // re-send's copy is put in place before or after, never between.
    std::vector<OrderCopyLock> locks;
    for (auto it = lstFolder.cbegin(); it != lstFolder.cend(); ++it)
        locks.emplace_back(it.key(), this);
    QList<KioskOrderPrepared> lstPrepared;
    QStringList lstSteps;
    for (auto it = lstFolder.cbegin(); it != lstFolder.cend(); ++it) {
        KioskOrderPrepared prepared;
        prepared.strXmlFile = Detached(it.key());
        lstPrepared.append(prepared);
        lstSteps << QStringLiteral("Loading kiosk order %1\t") + OrderShownName(it.key());
    }
    const QString strJobs = Detached(m_setting.m_strPrintJobTempFolder);
    const QString strIncoming = Detached(m_setting.m_strIncomeImgFolder);
    if (!lstPrepared.isEmpty())
        RunKioskFileWork(lstSteps, [&lstPrepared, strJobs, strIncoming](FileWorkProgress& progress) {
            PrepareKioskOrders(&lstPrepared, progress, 0, strJobs, strIncoming);
        });
    QList<KioskUploadRemoval> lstRemovals;
    int i = 0;
    for (auto it = lstFolder.cbegin(); it != lstFolder.cend(); ++it, ++i) {
        lstPrepared[i].lstPrinters = it.value();
        lstPrepared[i].plstRemovals = &lstRemovals;
        BuildKioskWork(lstPrepared[i]);
    }
    locks.clear();
    RunKioskUploadRemovals(lstRemovals);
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
    OrderCopyLock lock(strXmlFile, this);
    QList<KioskOrderPrepared> lstPrepared(1);
    lstPrepared[0].strXmlFile = Detached(strXmlFile);
    const QString strJobs = Detached(m_setting.m_strPrintJobTempFolder);
    const QString strIncoming = Detached(m_setting.m_strIncomeImgFolder);
    RunKioskFileWork({QStringLiteral("Loading kiosk order %1\t") + OrderShownName(strXmlFile)},
                     [&lstPrepared, strJobs, strIncoming](FileWorkProgress& progress) {
                         PrepareKioskOrders(&lstPrepared, progress, 0, strJobs, strIncoming);
                     });
    QList<KioskUploadRemoval> lstRemovals;
    lstPrepared[0].lstPrinters = lstPrinters;
    lstPrepared[0].plstRemovals = &lstRemovals;
    BuildKioskWork(lstPrepared[0]);
    lock.Unlock();
    RunKioskUploadRemovals(lstRemovals);
}

void C837MiniLab::BuildKioskWork(const KioskOrderPrepared& prepared)
{
    const QString strXmlFile = prepared.strXmlFile;
    const QList<MINILAB_SELECT_PRINTER_INFO>& lstPrinters = prepared.lstPrinters;
    const KIOSK_ORDER& order = prepared.order;
    const KioskOrderRead read = prepared.read;
    const QString& strWhy = prepared.strWhy;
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
    // An upload of this order sent again now is an order of its own.
    if (m_pCopyThread)
        m_pCopyThread->CopyLoaded(strXmlFile);

    if (!lstMissing.isEmpty())
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                              QStringLiteral("Kiosk order %1: pictures not found or not taken: %2.")
                                  .arg(strXmlFile, DiagnosisNameList(lstMissing)));
    // The upload goes only once the order's copy in the print-job folder is
    // verified, and never when not one picture of the order was found.
    const QString strUpload = ResolveInside(m_setting.m_strIncomeImgFolder, order.strDataFolder);
    auto removing = [&] {
        if (prepared.plstRemovals)
            for (const KioskUploadRemoval& removal : qAsConst(*prepared.plstRemovals))
                if (removal.strFolder == strUpload)
                    return true;
        return false;
    };
    const bool bSameUpload = strUpload == prepared.strUpload;
    const QString strUploadXml = bSameUpload ? prepared.strUploadXml
                                             : UploadOrderFile(strXmlFile, m_setting.m_strIncomeImgFolder,
                                                               order.strDataFolder);
    if (!strUpload.isEmpty() && (QFileInfo::exists(strUpload) || !strUploadXml.isEmpty()) && !removing()) {
        // The comparison the worker made, unless the upload it compared is
        // not this one (it came after the worker looked): that one is
        // compared now, off the GUI thread as well, its state taken first.
        QString strDiffers = prepared.strDiffers;
        QByteArray state = prepared.uploadState;
        bool bCopied = iItemIndex > 0 && bSameUpload && prepared.boCopied;
        if (!bSameUpload && iItemIndex > 0) {
            const QString strAgainXml = Detached(strUploadXml), strAgain = Detached(strUpload);
            const QString strCopyXml = Detached(strXmlFile), strCopy = Detached(order.strOrderFolder.chopped(1));
            QString strAgainDiffers;
            QByteArray stateAgain;
            bool bAgainCopied = false;
            RunKioskFileWork({QStringLiteral("Loading kiosk order %1\t") + OrderShownName(strXmlFile)},
                             [&](FileWorkProgress& progress) {
                                 stateAgain = UploadState(strAgainXml, strAgain);
                                 bAgainCopied = UploadIsCopied(strAgainXml, strAgain, strCopyXml, strCopy,
                                                               &strAgainDiffers, progress, 0);
                                 UploadRemovalStepReached(UploadRemovalStep::Compared, strAgain);
                             });
            state = stateAgain;
            bCopied = bAgainCopied;
            strDiffers = strAgainDiffers;
        }
        KioskUploadRemoval removal{Detached(strXmlFile), Detached(strUpload), Detached(strUploadXml), state,
                                   UploadRemoval::Changed, QString()};
        // The other order files its copy took in as this order (a second
        // name, a renamed file, an earlier upload a re-send replaced) go with
        // it while they are as the copy took them in, each only as it is now.
        QList<KioskUploadRemoval> lstRemovals{removal};
        if (bCopied)
            for (const OtherUploadState& other : OtherUploadsAsTakenIn(strXmlFile, m_setting.m_strIncomeImgFolder))
                lstRemovals.append({Detached(strXmlFile), QString(), Detached(other.strXml), other.state,
                                    UploadRemoval::Changed, QString()});
        if (bCopied && prepared.plstRemovals) {
            prepared.plstRemovals->append(lstRemovals);
        } else if (bCopied) {
            // Removed off the GUI thread as well, one after the other.
            RunKioskUploadRemovals(lstRemovals);
        } else {
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                                  QStringLiteral("Kiosk order %1: its upload %2 stays in the incoming folder (%3).")
                                      .arg(strXmlFile, strUploadXml.isEmpty() ? strUpload : strUploadXml + QStringLiteral(", ") + strUpload,
                                           iItemIndex > 0 ? QStringLiteral("its copy differs from the upload: ") + strDiffers
                                                          : QStringLiteral("no picture of the order was found")));
            // An upload that differs from the copy the work was made of (a
            // picture sent again without its order file, which no arrival
            // reports) is the order sent again: the copy thread holds it
            // until the work is done with, then lists it, as it does with a
            // re-send that came with its order file.
            if (iItemIndex > 0)
                HandKeptUploadToIntake(strUploadXml);
        }
    }
    pList->SetThumbCallback(KvsItemThumbCallback);
}

void C837MiniLab::UpdateHeldKioskCopies()
{
    if (!m_pCopyThread)
        return;
    QSet<QString> setHeld;
    for (const QList<MINILAB_WORK_INFO*>* pList : {&m_lstEditWorks, &m_lstPrintWorks})
        for (const MINILAB_WORK_INFO* pWork : *pList)
            if (pWork && !pWork->strKioskName.isEmpty())
                setHeld.insert(pWork->strOrderXml);
    m_pCopyThread->SetHeldCopies(setHeld);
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
    // The order file names its backup (and the request's id, which its
    // count carries) until the move is done, so that a move cut off by a
    // crash or a quit is taken up again at the next start, counted once.
    // The quota's bookkeeping (which may delete the oldest backed-up
    // orders, file after file) and the move then run on the backup
    // folders' one queue, after the work asked before them; a refusal takes
    // the backup's name out of the order file there.
    CKVTool5 tool;
    const OrderCopyLock lock(strXmlFile, this);
    tool.WriteProfiles({{QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"), strMoveToFolder},
                        {QStringLiteral("MinilabKiosk"), QStringLiteral("MoveThumbs"),
                         bSavePNG ? QStringLiteral("1") : QStringLiteral("0")},
                        {QStringLiteral("MinilabKiosk"), QStringLiteral("MoveId"),
                         QUuid::createUuid().toString(QUuid::WithoutBraces)}},
                       strXmlFile);
    BackupQueue()->AddBackupJob(Detached(strXmlFile), MOVE_TARGET_INFO{Detached(strMoveToFolder), bSavePNG},
                                Detached(m_setting.m_strProcessImgFolder), BackupQuota());
}

int64_t C837MiniLab::BackupQuota() const
{
    return m_freeDiskSpace.m_pMaxDiskSpace ? *m_freeDiskSpace.m_pMaxDiskSpace : 0;
}

CMoveFileThread* C837MiniLab::BackupQueue()
{
    if (!m_pMoveThread) {
        m_pMoveThread = new CMoveFileThread(this);
        m_pMoveThread->SetRecordFolder(m_strDataFolder);
        connect(m_pMoveThread, &CMoveFileThread::finish, this, &C837MiniLab::moveFileFinish);
    }
    if (!m_pMoveThread->isRunning())
        m_pMoveThread->start(QThread::LowPriority);
    return m_pMoveThread;
}
