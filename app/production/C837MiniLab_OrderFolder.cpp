// The order folders for the print-job manager: one folder per job under
// "<print-job folder>/clientdata/orderdata/<OrderSN>" with its
// ClientRecord.sqlite, one scene file per saved page with its ImageTable
// row, and the empty "clientdata/order/<OrderSN>.finish" marker once every
// copy is counted. In edit mode the print-job folder is itself the order
// folder being edited.
//
// The folder and the pages are written on the print thread of the job's
// printer; each thread saves through a scene of its own and opens its own
// connections, removed before the call returns. The order number is claimed
// by creating the folder under one station-wide lock, so two jobs that
// start in the same second get two folders. A job's files all go into the
// print-job folder its order folder was made in.

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "EditModeUnits.h"
#include "FolderRemoval.h"
#include "KVTool5.h"
#include "PaperCodes.h"
#include "RecordDataInternal.h"
#include "RecordsConnection.h"
#include "SystemDiagnosis.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QVariant>

namespace {

QMutex& OrderNumberLock()
{
    static QMutex mutex;
    return mutex;
}

const QString kOrderData = QStringLiteral("/clientdata/orderdata/");
const QString kOrderMarkers = QStringLiteral("/clientdata/order/");

QString EditOrderSN(const QString& strFolder)
{
    const QStringList parts = QDir::fromNativeSeparators(strFolder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

QString C837MiniLab::CurrentPrintJobFolder() const
{
    QMutexLocker locker(&m_printJobFolderLock);
    return m_setting.m_strPrintJobTempFolder;
}

void C837MiniLab::SetPrintJobFolder(const QString& strFolder)
{
    QMutexLocker locker(&m_printJobFolderLock);
    m_setting.m_strPrintJobTempFolder = strFolder;
}

QString C837MiniLab::JobPrintJobFolder(const MINILAB_JOB_INFO* pJob) const
{
    if (pJob && !pJob->strPrintJobFolder.isEmpty())
        return pJob->strPrintJobFolder;
    return CurrentPrintJobFolder();
}

QString C837MiniLab::OrderFolderPath(const MINILAB_JOB_INFO* pJob) const
{
    if (!pJob || pJob->strOrderSN.isEmpty())
        return {};
    if (m_iRunMode == 1)
        return JobPrintJobFolder(pJob);
    return JobPrintJobFolder(pJob) + kOrderData + pJob->strOrderSN;
}

QString C837MiniLab::OrderDatabasePath(const MINILAB_JOB_INFO* pJob) const
{
    const QString strFolder = OrderFolderPath(pJob);
    return strFolder.isEmpty() ? QString() : strFolder + QStringLiteral("/ClientRecord.sqlite");
}

bool C837MiniLab::WriteFinishMarker(const MINILAB_JOB_INFO* pJob) const
{
    if (!pJob || pJob->strOrderSN.isEmpty())
        return false;
    const QString strFolder = JobPrintJobFolder(pJob) + kOrderMarkers;
    QDir().mkpath(strFolder);
    QFile marker(strFolder + pJob->strOrderSN + QStringLiteral(".finish"));
    if (marker.exists())
        return true;
    if (!marker.open(QIODevice::WriteOnly))
        return false;
    marker.close();
    return true;
}

bool C837MiniLab::HandOverOrderFolder(const MINILAB_JOB_INFO* pJob) const
{
    if (!pJob || pJob->strOrderSN.isEmpty())
        return false;
    // The print-job manager may take the folder the moment its marker
    // exists: what it finds is the database alone, no journal of the
    // station's writers beside it. A side file that cannot go is left to
    // SQLite (it belongs to the database) and does not keep the marker back.
    const QString strDatabase = OrderDatabasePath(pJob);
    if (!tessel::records::CloseDatabaseFiles(strDatabase))
        qWarning("Order %s: a side file of its client records stays", qPrintable(pJob->strOrderSN));
    return WriteFinishMarker(pJob);
}

void C837MiniLab::OrderWriteFailed(MINILAB_JOB_INFO* pJob, const QString& strPath, const QString& strReason)
{
    if (!pJob)
        return;
    if (pJob->pWork)
        pJob->pWork->boWriteFailed = true;
    if (pJob->boWriteFailed.exchange(true))
        return;
    NoteUnfinishedOrder(pJob);
    NoteUnfinishedOrderFolder(pJob);
    const QString strNote = QStringLiteral("Order %1 is not finished: %2 (%3). Free space on the print-job disk and "
                                           "print the job again.")
                                .arg(pJob->strOrderSN, strReason, strPath);
    InsertSystemDiagnosis(m_strDataFolder, kSystemCodeOrderNotWritten, strNote);
    QMetaObject::invokeMethod(
        this, [this, strNote] { ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"), strNote, false); },
        Qt::QueuedConnection);
}

namespace {

// The station's list of the order folders it left unfinished, in the data
// folder: section "UnfinishedOrders", "Count" and "Folder1" to "FolderN".
const QString kUnfinishedSection = QStringLiteral("UnfinishedOrders");

QMutex& UnfinishedLock()
{
    static QMutex mutex;
    return mutex;
}

// The print-job folder of an order folder "<jobs>/clientdata/orderdata/<SN>"
// made by production; empty for any other path.
QString PrintJobFolderOfOrder(const QString& strFolder)
{
    const QFileInfo folder(strFolder);
    const QString strSN = folder.fileName();
    const QDir orderData = folder.dir();
    if (strSN.isEmpty() || strSN.contains(QLatin1Char('\\')) || strSN.startsWith(QLatin1Char('.')) ||
        orderData.dirName() != QLatin1String("orderdata"))
        return {};
    QDir clientData = orderData;
    if (!clientData.cdUp() || clientData.dirName() != QLatin1String("clientdata") || !clientData.cdUp())
        return {};
    return clientData.path();
}

} // namespace

QString C837MiniLab::UnfinishedOrdersFile() const { return m_strDataFolder + QStringLiteral("/UnfinishedOrders.xml"); }

void C837MiniLab::NoteUnfinishedOrderFolder(const MINILAB_JOB_INFO* pJob)
{
    // Only a folder that production made itself is the station's to remove;
    // in edit mode the order folder is the order being edited.
    if (!pJob || !pJob->boOrderFolderMade || m_iRunMode != 0)
        return;
    const QString strFolder = OrderFolderPath(pJob);
    if (PrintJobFolderOfOrder(strFolder).isEmpty())
        return;
    QMutexLocker locker(&UnfinishedLock());
    if (!m_lstUnfinishedFolders.contains(strFolder)) {
        m_lstUnfinishedFolders << strFolder;
        m_boUnfinishedListDirty = true;
    }
    m_hashUnfinishedJobs.insert(strFolder, pJob->uiJobId);
    WriteUnfinishedOrderListLocked();
}

bool C837MiniLab::WriteUnfinishedOrderListLocked()
{
    if (!m_boUnfinishedListDirty)
        return true;
    QList<QStringList> lstEntries;
    lstEntries << QStringList{kUnfinishedSection, QStringLiteral("Count"), QString::number(m_lstUnfinishedFolders.size())};
    for (int i = 0; i < m_lstUnfinishedFolders.size(); ++i)
        lstEntries << QStringList{kUnfinishedSection, QStringLiteral("Folder%1").arg(i + 1), m_lstUnfinishedFolders.at(i)};
    CKVTool5 tool;
    // A full disk keeps the list in memory; it is written once space is back.
    if (tool.WriteProfiles(lstEntries, UnfinishedOrdersFile()))
        m_boUnfinishedListDirty = false;
    return !m_boUnfinishedListDirty;
}

bool C837MiniLab::WriteUnfinishedOrderList()
{
    QMutexLocker locker(&UnfinishedLock());
    return WriteUnfinishedOrderListLocked();
}

void C837MiniLab::RemoveUnfinishedOrderFolders()
{
    if (m_iRunMode != 0)
        return;
    QMutexLocker locker(&UnfinishedLock());
    if (!m_boUnfinishedListLoaded) {
        m_boUnfinishedListLoaded = true;
        CKVTool5 tool;
        QString strCount;
        tool.ReadProfile(kUnfinishedSection, QStringLiteral("Count"), strCount, QStringLiteral("0"),
                         UnfinishedOrdersFile());
        const int iCount = qBound(0, strCount.toInt(), 10000);
        for (int i = 1; i <= iCount; ++i) {
            QString strFolder;
            tool.ReadProfile(kUnfinishedSection, QStringLiteral("Folder%1").arg(i), strFolder, QString(),
                             UnfinishedOrdersFile());
            if (!strFolder.isEmpty() && !m_lstUnfinishedFolders.contains(strFolder))
                m_lstUnfinishedFolders << strFolder;
        }
    }
    QStringList lstKept;
    for (const QString& strFolder : qAsConst(m_lstUnfinishedFolders)) {
        // The folder of a job this run still holds is that job's (jobs are
        // destroyed in this thread, so the lookup stays true meanwhile).
        const uint32_t uiJob = m_hashUnfinishedJobs.value(strFolder, 0);
        if (uiJob != 0 && FindJobById(uiJob)) {
            lstKept << strFolder;
            continue;
        }
        m_hashUnfinishedJobs.remove(strFolder);
        const QString strJobs = PrintJobFolderOfOrder(strFolder);
        const QFileInfo folder(strFolder);
        // A folder that got its marker since (printed whole after all) is
        // the print-job manager's; a link is not followed.
        if (strJobs.isEmpty() || folder.isSymLink() || !folder.isDir() ||
            QFileInfo::exists(strJobs + kOrderMarkers + folder.fileName() + QStringLiteral(".finish")))
            continue;
        RemoveFolderTree(strFolder, QString());
        if (QFileInfo::exists(strFolder))
            lstKept << strFolder;
    }
    if (lstKept != m_lstUnfinishedFolders) {
        m_lstUnfinishedFolders = lstKept;
        m_boUnfinishedListDirty = true;
    }
    WriteUnfinishedOrderListLocked();
}

void C837MiniLab::createOrderFolder(MINILAB_JOB_INFO* pJob)
{
    if (!pJob)
        return;
    // The job keeps this folder for all its files, whatever folder the
    // station takes over while it prints.
    const QString strJobs = CurrentPrintJobFolder();
    pJob->strPrintJobFolder = strJobs;
    QString strDatabase;
    if (m_iRunMode == 1) {
        pJob->strOrderSN = EditOrderSN(strJobs);
        strDatabase = strJobs + QStringLiteral("/ClientRecord.sqlite");
    } else {
        const QString strParent = strJobs + kOrderData;
        QString strSN;
        QString strRestoreFile;
        bool bRecorded = true;
        {
            QMutexLocker locker(&OrderNumberLock());
            QDir().mkpath(strParent);
            QDir().mkpath(strJobs + kOrderMarkers);
            QDateTime when = QDateTime::currentDateTime();
            // One folder per order number: a number whose folder or marker
            // exists already belongs to another job, so take the next
            // second. A folder that cannot be made for another reason ends
            // the search; the attempts below then decide.
            for (int iTry = 0; iTry < 86400; ++iTry) {
                strSN = when.toString(QStringLiteral("yyyyMMddhhmmss"));
                const bool bTaken = QFileInfo::exists(strParent + strSN) ||
                                    QFileInfo::exists(strJobs + kOrderMarkers + strSN + QStringLiteral(".finish"));
                // A restart must know the folder before it exists, so that
                // a crash right after its making cannot strand it, nor
                // print again a copy set that was finished in it: without
                // that record no folder is made.
                if (!bTaken) {
                    bRecorded = RecordRestoreJob(pJob, strSN, &strRestoreFile);
                    if (bRecorded)
                        pJob->boOrderFolderMade = QDir(strParent).mkdir(strSN);
                    break;
                }
                when = when.addSecs(1);
            }
            pJob->strOrderSN = strSN;
        }
        if (!bRecorded) {
            OrderWriteFailed(pJob, strRestoreFile,
                             QStringLiteral("its restore record cannot be written, so no order folder was made for "
                                            "it (a restart could not tell it from an unprinted one)"));
            return;
        }
        const QString strFolder = strParent + strSN;
        for (int iAttempt = 0; iAttempt < 5 && !QFileInfo::exists(strFolder); ++iAttempt)
            QDir().mkpath(strFolder);
        strDatabase = strFolder + QStringLiteral("/ClientRecord.sqlite");
        if (!QFileInfo(strFolder).isDir()) {
            OrderWriteFailed(pJob, strFolder, QStringLiteral("the order folder cannot be made"));
            return;
        }
        if (!QFile::copy(m_strAppFolder + QStringLiteral("/Default/ClientRecord_Default.sqlite"), strDatabase)) {
            // A partial copy is no database; the writer below must not take it.
            QFile::remove(strDatabase);
            OrderWriteFailed(pJob, strDatabase, QStringLiteral("the client record database cannot be copied"));
            return;
        }
    }
    if (!m_recordData.WriteDatabase_Tessel(strDatabase, pJob->iFinishMode, pJob->pWork))
        OrderWriteFailed(pJob, strDatabase, QStringLiteral("the order rows cannot be written"));
}

bool C837MiniLab::SaveKvsFile(MINILAB_JOB_INFO* pJob, int iItemIndex, int iCopies, QImage* pImage)
{
    if (!pJob || !pImage)
        return false;
    // In edit mode a picture goes back into its own unit's file, whatever
    // its place in the work.
    const int iUnit = m_iRunMode == 1 ? tessel::editmode::UnitNumberOfItem(pJob->pWork, iItemIndex) : iItemIndex;
    const QString strName = QStringLiteral("%1.kvs").arg(iUnit < 0 ? iItemIndex : iUnit);
    // A further unit of a photo already saved for this job (count 0) keeps
    // the file and the row that its first save wrote.
    if (iCopies == 0 && QFileInfo::exists(OrderFolderPath(pJob) + QLatin1Char('/') + strName))
        return true;
    MINILAB_WORK_INFO* pWork = pJob->pWork;
    QSize page;
    // The row names the paper of its own job: the work's paper for a job of
    // the work's size, else the job's size (a work printed at 4x6 and 6x8
    // gets 6x8 rows in its 6x8 order folder).
    const int iJobSlot = SizeClassOfCode(pJob->iSizeCode);
    const int iWorkSlot = pWork ? SizeClassOfPaperId(pWork->iPaperCode) : -1;
    if (pWork && pWork->pItemList && (iWorkSlot < 0 || iWorkSlot == iJobSlot)) {
        QVariant path;
        pWork->pItemList->GetItemAttribute(iItemIndex, ITEM_ATTRI_PATH, &path);
        const QSize picture = QImageReader(path.toString()).size();
        page = PrintPixelSize(picture.width(), picture.height(), pWork->iPaperCode);
    } else if (iJobSlot >= 0) {
        page = SizeSlotPixelSize(iJobSlot);
    }
    // Where the work's paper has no printing size (kiosk works, 3.5x5, 8x10,
    // 8x12), the row carries the saved page's own size.
    if (page.isEmpty())
        page = pImage->size();
    return SaveOrderPage(pJob, strName, iCopies, pImage, page.width(), page.height());
}

bool C837MiniLab::SaveOrderPage(MINILAB_JOB_INFO* pJob, const QString& strFileName, int iCopies, QImage* pImage,
                                int iImgWidth, int iImgHeight)
{
    if (!pJob || !pImage || pJob->strOrderSN.isEmpty() || pJob->iPrinterIndex < 0 ||
        pJob->iPrinterIndex >= MINILAB_PRINTER_SLOTS)
        return false;
    const bool bEdit = m_iRunMode == 1;
    const QString strFolder = OrderFolderPath(pJob);
    CKvMonScene5*& pScene = m_pSaveScene[pJob->iPrinterIndex];
    if (!pScene) {
        CKVTool5 tool;
        pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
        if (pScene)
            pScene->InitialMont(300.0f, 0, 100.0, 100.0, 0, 0);
    }
    const QString strFile = strFolder + QLatin1Char('/') + strFileName;
    bool bSaved = false;
    if (pScene) {
        pScene->ChangeMontWidthHeight(pImage->width(), pImage->height(), 0, 0, true, 0);
        pScene->CreateImageFromQImage(nullptr, pImage, 5, 0, 1, 0.0f, 0x3f, QString(), 0);
        bSaved = pScene->SaveFile(strFile, true, 1, true, true, 160) == 1;
        // The next save starts from an empty scene anyway: the page and its
        // full-size pixmap go now, not when the next unit is saved.
        pScene->DeleteAllLayer();
    }
    if (!bSaved)
        OrderWriteFailed(pJob, strFile, QStringLiteral("the scene file cannot be saved"));

    // The ServiceId of the row: the edited order's service in edit mode;
    // else the job's own, and for a matte job the row of its size's plain
    // job when the work still has one.
    int iServiceId = pJob->iServiceId;
    if (bEdit) {
        iServiceId = m_iRunNumber;
    } else if (pJob->pWork) {
        const int iSlot = SizeClassOfCode(pJob->iSizeCode);
        MINILAB_JOB_INFO* pPlain = iSlot >= 0 ? pJob->pWork->pJobs[iSlot] : nullptr;
        if (pPlain && pPlain != pJob && pPlain->iServiceId >= 0)
            iServiceId = pPlain->iServiceId;
    }

    // One row per path, in both modes: added when the path has none, else
    // updated. The driver's busy wait orders this writer with the page-done
    // writes of the GUI thread on the same file.
    tessel::pricing::CallConnection conn(bEdit ? QStringLiteral("SaveKvsFile1") : QStringLiteral("SaveKvsFile"),
                                         strFolder + QStringLiteral("/ClientRecord.sqlite"));
    if (!conn.isOpen()) {
        OrderWriteFailed(pJob, strFolder + QStringLiteral("/ClientRecord.sqlite"),
                         QStringLiteral("the client record database does not open"));
        return !bEdit;
    }
    tessel::records::KeepRollbackJournal(conn.db());
    bool bOk = false;
    {
        QSqlQuery query(conn.db());
        query.prepare(QStringLiteral("SELECT COUNT(*) FROM ImageTable WHERE ImagePath = ?"));
        query.addBindValue(strFileName);
        const bool bCounted = query.exec() && query.next();
        const int iRows = bCounted ? query.value(0).toInt() : 0;
        query.finish();
        if (bCounted && iRows < 1) {
            query.prepare(QStringLiteral(
                "INSERT INTO ImageTable (ServiceId, ImagePath, Copy, ImgWidth, ImgHeight) VALUES (?, ?, ?, ?, ?)"));
            query.addBindValue(iServiceId);
            query.addBindValue(strFileName);
            query.addBindValue(iCopies);
            query.addBindValue(iImgWidth);
            query.addBindValue(iImgHeight);
        } else if (bCounted) {
            query.prepare(QStringLiteral(
                "UPDATE ImageTable SET ServiceId = ?, Copy = ?, ImgWidth = ?, ImgHeight = ? WHERE ImagePath = ?"));
            query.addBindValue(iServiceId);
            query.addBindValue(iCopies);
            query.addBindValue(iImgWidth);
            query.addBindValue(iImgHeight);
            query.addBindValue(strFileName);
        }
        bOk = bCounted && query.exec();
    }
    if (!bOk)
        OrderWriteFailed(pJob, strFolder + QStringLiteral("/ClientRecord.sqlite"),
                         QStringLiteral("the image row of %1 cannot be written").arg(strFileName));
    return bEdit ? bOk : true;
}
