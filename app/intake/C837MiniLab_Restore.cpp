// Kiosk works after a crash. A kiosk work that is queued leaves restore
// data in the print-job folder: its items' copies in its order file (the
// writer the dialogs use after every change) and the restore folder
// "Restore/<strTimeStamp>" with "RestoreWork.xml": the order file's name in
// the "xml" folder, the printer choices, and for each copy set the order
// folder that production made for it. The finished work takes its restore
// folder with it. At the next start a restore folder that is still there is
// a work that did not finish: it is loaded again from its order file and
// offered in the restore-job dialog; resumed, the copy sets whose order
// folders got their finish marker stay done, and a folder left without its
// marker is removed and made again.
//
// A kiosk order that no work holds any more, while its copy is still in the
// print-job folder (its order folders could not all be written), goes back
// into the waiting list; the folders it left unfinished are named in its
// order file and replaced when it is printed again.
//
// A kiosk order on its way into a backup folder carries that folder in its
// order file ("MinilabKiosk"/"MoveTo"), so that a move cut off by a crash
// is taken up again at the next start, without being counted twice against
// the backup quota.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "CRestoreJobDialog.h"
#include "FolderRemoval.h"
#include "KVTool5.h"
#include "KioskPaths.h"
#include "OrderItemWriteBack.h"
#include "PromptLayer.h"
#include "SystemDiagnosis.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

using namespace tessel::intake;

namespace {

const QString kRestoreFile = QStringLiteral("RestoreWork.xml");
const QString kWork = QStringLiteral("Work");
const QString kJobs = QStringLiteral("Jobs");

// The restore files are written by the GUI thread and the print threads.
QMutex& RestoreLock()
{
    static QMutex mutex;
    return mutex;
}

QString RestoreFolder(const QString& strJobs, const QString& strName)
{
    return strJobs + QStringLiteral("/Restore/") + strName;
}

// The key of a job's copy set: its size class, plus 8 for a matte set.
int CopySetKey(int iSizeCode, bool bMatte)
{
    const int k = SizeClassOfCode(iSizeCode);
    return k < 0 ? -1 : k + (bMatte ? 8 : 0);
}

QString ReadKey(const QString& strFile, const QString& strSection, const QString& strKey)
{
    CKVTool5 tool;
    QString strValue;
    tool.ReadProfile(strSection, strKey, strValue, QString(), strFile);
    return strValue;
}

struct RestoreEntry
{
    QString strName;  // the restore folder's name
    QString strXml;   // the order file in the print-job folder's "xml" folder
    QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters;
    QHash<int, QString> hashOrderSN; // copy set -> order folder made for it
};

} // namespace

void C837MiniLab::WriteRestoreData(MINILAB_WORK_INFO* pWork)
{
    if (!pWork || pWork->strKioskName.isEmpty() || !pWork->pItemList || m_iRunMode != 0)
        return;
    const QString strJobs = pWork->strPrintJobFolder.isEmpty() ? m_setting.m_strPrintJobTempFolder
                                                               : pWork->strPrintJobFolder;
    // Only an order file of this print-job folder's "xml" folder can be
    // found again.
    const QFileInfo order(pWork->strOrderXml);
    const QString strOrder = order.fileName();
    if (QFileInfo(order.absolutePath()).canonicalFilePath() != QFileInfo(strJobs + QStringLiteral("/xml")).canonicalFilePath() ||
        !IsPlainPathComponent(strOrder))
        return;
    // The items' copies as the work prints them.
    const int n = pWork->pItemList->GetItemCnt();
    for (int i = 0; i < n; ++i)
        WriteOrderItemCopies(pWork, i);

    QMutexLocker locker(&RestoreLock());
    // One restore folder per work: a name another order holds already is
    // given up for the next free one.
    QDateTime when = QDateTime::currentDateTime();
    for (int iTry = 0; iTry < 1000; ++iTry) {
        if (IsPlainPathComponent(pWork->strTimeStamp)) {
            const QString strFile = RestoreFolder(strJobs, pWork->strTimeStamp) + QLatin1Char('/') + kRestoreFile;
            const QString strHeld = QFileInfo::exists(strFile) ? ReadKey(strFile, kWork, QStringLiteral("Order")) : QString();
            if (strHeld.isEmpty() || strHeld == strOrder)
                break;
        }
        when = when.addMSecs(1);
        pWork->strTimeStamp = when.toString(QStringLiteral("yyMMddhhmmsszzz"));
    }
    const QString strFolder = RestoreFolder(strJobs, pWork->strTimeStamp);
    const QString strFile = strFolder + QLatin1Char('/') + kRestoreFile;
    if (!QDir().mkpath(strFolder) || !PathIsInside(strJobs + QStringLiteral("/Restore"), strFolder)) {
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeOrderNotWritten,
                              QStringLiteral("Kiosk order %1: its restore folder %2 cannot be made; the work cannot be "
                                             "resumed after a crash.")
                                  .arg(pWork->strOrderXml, strFolder));
        return;
    }
    // One save for the whole record; the order folders recorded before (a
    // resumed work) are kept.
    CKVTool5 tool;
    QDomDocument doc;
    QFile* pFile = nullptr;
    bool bOk = tool.InitialWriteProfile(&doc, strFile, &pFile);
    auto put = [&](const QString& strSection, const QString& strKey, const QString& strValue) {
        bOk = bOk && tool.WriteProfile(strSection, strKey, strValue, &doc, pFile, false);
    };
    put(kWork, QStringLiteral("Printers"), QString::number(pWork->lstPrinters.size()));
    for (int i = 0; i < pWork->lstPrinters.size(); ++i) {
        const MINILAB_SELECT_PRINTER_INFO& choice = pWork->lstPrinters.at(i);
        const QString strSection = QStringLiteral("Printer%1").arg(i);
        put(strSection, QStringLiteral("Key"), choice.strPrinterKey);
        put(strSection, QStringLiteral("PaperGroup"), QString::number(choice.iPaperGroup));
        put(strSection, QStringLiteral("Layout"), QString::number(choice.iPrintLayout));
        put(strSection, QStringLiteral("Flag"), choice.bPrinterFlag ? QStringLiteral("1") : QStringLiteral("0"));
    }
    bOk = bOk && tool.WriteProfile(kWork, QStringLiteral("Order"), strOrder, &doc, pFile, true);
    if (pFile)
        tool.EndWriteProfile(pFile);
    if (!bOk)
        InsertSystemDiagnosis(m_strDataFolder, kSystemCodeOrderNotWritten,
                              QStringLiteral("Kiosk order %1: its restore data %2 cannot be written; the work cannot be "
                                             "resumed after a crash.")
                                  .arg(pWork->strOrderXml, strFile));
}

void C837MiniLab::RecordRestoreJob(const MINILAB_JOB_INFO* pJob, const QString& strOrderSN)
{
    if (!pJob || !pJob->pWork || pJob->pWork->strKioskName.isEmpty() || strOrderSN.isEmpty() || m_iRunMode != 0)
        return;
    const int iKey = CopySetKey(pJob->iSizeCode, pJob->boMatte);
    const QString strName = pJob->pWork->strTimeStamp;
    if (iKey < 0 || !IsPlainPathComponent(strName))
        return;
    const QString strFile = RestoreFolder(JobPrintJobFolder(pJob), strName) + QLatin1Char('/') + kRestoreFile;
    QMutexLocker locker(&RestoreLock());
    // A work without restore data (not a kiosk order of this folder) has
    // none made here.
    if (!QFileInfo::exists(strFile))
        return;
    CKVTool5 tool;
    tool.WriteProfile(kJobs, QStringLiteral("Job%1").arg(iKey), strOrderSN, strFile);
}

void C837MiniLab::NoteUnfinishedOrder(const MINILAB_JOB_INFO* pJob)
{
    if (!pJob || !pJob->pWork || pJob->pWork->strKioskName.isEmpty() || !IsPlainPathComponent(pJob->strOrderSN) ||
        m_iRunMode != 0 || !QFileInfo::exists(pJob->pWork->strOrderXml))
        return;
    const QString strXml = pJob->pWork->strOrderXml;
    QMutexLocker locker(&RestoreLock());
    QStringList lst = ReadKey(strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"))
                          .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (lst.contains(pJob->strOrderSN))
        return;
    lst << pJob->strOrderSN;
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"), lst.join(QLatin1Char(',')),
                      strXml);
}

void C837MiniLab::RemoveUnfinishedOrders(const QString& strXmlFile)
{
    if (m_iRunMode != 0)
        return;
    QMutexLocker locker(&RestoreLock());
    const QStringList lst = ReadKey(strXmlFile, QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (lst.isEmpty())
        return;
    const QString strJobs = m_setting.m_strPrintJobTempFolder;
    for (const QString& strSN : lst) {
        const QString strFolder = ResolveInside(strJobs + QStringLiteral("/clientdata/orderdata"), strSN);
        if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir() &&
            !QFileInfo::exists(strJobs + QStringLiteral("/clientdata/order/") + strSN + QStringLiteral(".finish")))
            RemoveFolderTree(strFolder, QString());
    }
    CKVTool5 tool;
    tool.WriteProfile(QStringLiteral("MinilabKiosk"), QStringLiteral("UnfinishedOrders"), QString(), strXmlFile);
}

void C837MiniLab::RestoreUnfinishedWorks()
{
    if (m_iRunMode != 0)
        return;
    const QString strJobs = m_setting.m_strPrintJobTempFolder;
    CKVTool5 tool;

    // Moves into a backup that a crash cut off.
    const QDir xmlDir(strJobs + QStringLiteral("/xml"));
    for (const QString& strName : xmlDir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const QString strXml = xmlDir.filePath(strName);
        const QString strMoveTo = ReadKey(strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"));
        if (strMoveTo.isEmpty())
            continue;
        if (!PathIsInside(m_setting.m_strProcessImgFolder, strMoveTo)) {
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                                  QStringLiteral("Kiosk order %1 names %2 as its backup, which is outside the "
                                                 "processing folder; it stays where it is.")
                                      .arg(strXml, strMoveTo));
            continue;
        }
        QueueKioskMove(strXml, strMoveTo,
                       ReadKey(strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("MoveThumbs")) == QLatin1String("1"));
    }

    // The works that were queued and did not finish.
    QList<RestoreEntry> lstEntries;
    const QDir restoreDir(strJobs + QStringLiteral("/Restore"));
    for (const QString& strName : restoreDir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString strFolder = restoreDir.filePath(strName);
        const QString strFile = strFolder + QLatin1Char('/') + kRestoreFile;
        if (!IsPlainPathComponent(strName) || QFileInfo(strFolder).isSymLink() || !QFileInfo::exists(strFile))
            continue;
        RestoreEntry entry;
        entry.strName = strName;
        const QString strOrder = ReadKey(strFile, kWork, QStringLiteral("Order"));
        entry.strXml = ResolveInside(strJobs + QStringLiteral("/xml"), strOrder);
        // The order is gone (moved on): nothing is left to restore.
        if (entry.strXml.isEmpty() || !QFileInfo(entry.strXml).isFile() ||
            !ReadKey(entry.strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo")).isEmpty()) {
            RemoveFolderTree(strFolder, QString());
            continue;
        }
        const int iPrinters = qBound(0, ReadKey(strFile, kWork, QStringLiteral("Printers")).toInt(), 16);
        for (int i = 0; i < iPrinters; ++i) {
            const QString strSection = QStringLiteral("Printer%1").arg(i);
            MINILAB_SELECT_PRINTER_INFO choice;
            choice.strPrinterKey = ReadKey(strFile, strSection, QStringLiteral("Key"));
            choice.iPaperGroup = ReadKey(strFile, strSection, QStringLiteral("PaperGroup")).toInt();
            choice.iPrintLayout = ReadKey(strFile, strSection, QStringLiteral("Layout")).toInt();
            choice.bPrinterFlag = ReadKey(strFile, strSection, QStringLiteral("Flag")) == QLatin1String("1");
            entry.lstPrinters.append(choice);
        }
        for (int iKey = 0; iKey < 16; ++iKey) {
            const QString strSN = ReadKey(strFile, kJobs, QStringLiteral("Job%1").arg(iKey));
            if (IsPlainPathComponent(strSN))
                entry.hashOrderSN.insert(iKey, strSN);
        }
        lstEntries.append(entry);
    }
    // Orders of the print-job folder that nothing holds any more (a work
    // whose order folders could not be written, a work left open when the
    // station ended): back into the waiting list, to be loaded and printed
    // again. An order whose upload is still in the incoming folder comes
    // back through its copy.
    QStringList lstHeld;
    for (const RestoreEntry& entry : qAsConst(lstEntries))
        lstHeld << QFileInfo(entry.strXml).fileName();
    for (const QString& strName : xmlDir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const QString strXml = xmlDir.filePath(strName);
        if (lstHeld.contains(strName) || m_lstWaitOrderXml.contains(strXml) ||
            QFileInfo::exists(m_setting.m_strIncomeImgFolder + QStringLiteral("/xml/") + strName) ||
            !ReadKey(strXml, QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo")).isEmpty())
            continue;
        m_lstWaitOrderXml.append(strXml);
        m_lstWaitOrderFolder.append(strXml);
        ConsoleUpdateButtonStates();
    }
    if (lstEntries.isEmpty())
        return;

    CRestoreJobDialog dialog(&m_byLanguage, this);
    dialog.SetJobCount(int(lstEntries.size()));
    QList<QPair<MINILAB_WORK_INFO*, int>> lstRestored;
    for (int i = 0; i < lstEntries.size(); ++i) {
        const RestoreEntry& entry = lstEntries.at(i);
        const int iBefore = int(m_lstEditWorks.size());
        LoadKioskOrder(entry.strXml, entry.lstPrinters);
        if (m_lstEditWorks.size() > iBefore) {
            MINILAB_WORK_INFO* pWork = m_lstEditWorks.last();
            pWork->strTimeStamp = entry.strName;
            lstRestored.append({pWork, i});
        } else {
            InsertSystemDiagnosis(m_strDataFolder, kSystemCodeKioskOrderRefused,
                                  QStringLiteral("Kiosk order %1 could not be loaded again after a restart; its "
                                                 "restore data stays in %2.")
                                      .arg(entry.strXml, RestoreFolder(strJobs, entry.strName)));
        }
        dialog.SetJobRow(i);
    }
    if (lstRestored.isEmpty())
        return;
    if (tessel::RunModalDialog(&dialog) != 1) {
        // Left open: the works are the operator's to print or close, as
        // after loading; they are no longer queued works to restore.
        for (const auto& restored : qAsConst(lstRestored))
            RemoveFolderTree(RestoreFolder(strJobs, restored.first->strTimeStamp) + QLatin1Char('/'), QString());
        return;
    }
    const QString strOrderData = strJobs + QStringLiteral("/clientdata/orderdata");
    const QString strMarkers = strJobs + QStringLiteral("/clientdata/order/");
    for (const auto& restored : qAsConst(lstRestored)) {
        MINILAB_WORK_INFO* pWork = restored.first;
        const RestoreEntry& entry = lstEntries.at(restored.second);
        unsigned int uiDone = 0;
        for (auto it = entry.hashOrderSN.cbegin(); it != entry.hashOrderSN.cend(); ++it) {
            if (QFileInfo::exists(strMarkers + it.value() + QStringLiteral(".finish"))) {
                uiDone |= 1u << it.key();
                continue;
            }
            // A folder without its marker was cut off: it is made again.
            const QString strFolder = ResolveInside(strOrderData, it.value());
            if (!strFolder.isEmpty() && QFileInfo(strFolder).isDir())
                RemoveFolderTree(strFolder, QString());
        }
        pWork->uiRestoredJobsDone = uiDone;
        priorityPrint(false, pWork);
    }
    // A work whose copy sets were all finished ends now.
    ConsoleRefreshJobList(false);
}
