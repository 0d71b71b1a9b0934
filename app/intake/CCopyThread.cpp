#include "CCopyThread.h"

#include "KioskOrder.h"
#include "KioskPaths.h"
#include "SystemDiagnosis.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace {

// An order whose data folder still receives an upload waits this long at
// most before it is refused.
constexpr qint64 kUploadWaitMs = 5 * 60 * 1000;
constexpr int kDeferredPassPauseMs = 200;
// How often an order that failed to copy looks whether space came back.
constexpr int kSpaceCheckMs = 1000;

// The refused uploads, one line each: a hash of the order file's path and a
// hash of the upload as it was refused (names, sizes and times of the order
// file and of every file of its data folder).
const QString kRefusedOrders = QStringLiteral("/RefusedKioskOrders.txt");

QByteArray Hash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray UploadSignature(const QString& strXmlFile, const QString& strSource, const QStringList& lstFiles)
{
    QByteArray text;
    auto add = [&](const QString& strName, const QFileInfo& info) {
        text += strName.toUtf8() + '\t' + QByteArray::number(info.size()) + '\t' +
                QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
    };
    add(QString(), QFileInfo(strXmlFile));
    for (const QString& strName : lstFiles)
        add(strName, QFileInfo(strSource + QLatin1Char('/') + strName));
    return Hash(text);
}

// The bytes an order's copy needs: its data folder's files.
qint64 UploadBytes(const QString& strSource)
{
    qint64 llBytes = 0;
    for (const QString& strName : tessel::intake::OrderFolderFiles(strSource))
        llBytes += QFileInfo(strSource + QLatin1Char('/') + strName).size();
    return llBytes;
}

QList<QByteArray> RefusedLines(const QString& strRecordFolder)
{
    QFile file(strRecordFolder + kRefusedOrders);
    if (strRecordFolder.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    // A few lines per refused upload; a file beyond any such size is not ours.
    return file.size() > (qint64(4) << 20) ? QList<QByteArray>() : file.readAll().split('\n');
}

bool RefusedBefore(const QString& strRecordFolder, const QString& strXmlFile, const QByteArray& signature)
{
    return RefusedLines(strRecordFolder).contains(Hash(strXmlFile.toUtf8()) + ' ' + signature);
}

void RecordRefusal(const QString& strRecordFolder, const QString& strXmlFile, const QByteArray& signature)
{
    if (strRecordFolder.isEmpty())
        return;
    const QByteArray key = Hash(strXmlFile.toUtf8()) + ' ';
    QByteArray text;
    for (const QByteArray& line : RefusedLines(strRecordFolder))
        if (!line.isEmpty() && !line.startsWith(key))
            text += line + '\n';
    text += key + signature + '\n';
    QSaveFile file(strRecordFolder + kRefusedOrders);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
}

} // namespace

CCopyThread::CCopyThread(QObject* parent) : QThread(parent) {}

CCopyThread::~CCopyThread()
{
    QMutexLocker locker(&m_queueMutex);
    m_lstXmlFiles.clear();
    m_lstSourceFolders.clear();
    m_lstTargetFolders.clear();
    m_lstQueuedAt.clear();
}

void CCopyThread::AddJob(const QString& strXmlFile, const QString& strSourceFolder, const QString& strTargetFolder)
{
    QMutexLocker locker(&m_queueMutex);
    m_lstSourceFolders.append(strSourceFolder);
    m_lstTargetFolders.append(strTargetFolder);
    m_lstXmlFiles.append(strXmlFile);
    m_lstQueuedAt.append(QDateTime::currentMSecsSinceEpoch());
    // An arrival tries the orders that failed to copy again.
    RequeueFailedLocked();
}

void CCopyThread::RequeueFailedLocked()
{
    for (const FailedCopy& failed : qAsConst(m_lstFailed)) {
        if (m_lstXmlFiles.contains(failed.strXmlFile))
            continue;
        m_lstXmlFiles.append(failed.strXmlFile);
        m_lstSourceFolders.append(failed.strSource);
        m_lstTargetFolders.append(failed.strTarget);
        m_lstQueuedAt.append(QDateTime::currentMSecsSinceEpoch());
    }
    m_lstFailed.clear();
}

void CCopyThread::SetFreeSpaceProbe(std::function<qint64(const QString&)> probe)
{
    QMutexLocker locker(&m_queueMutex);
    m_freeSpace = std::move(probe);
}

int CCopyThread::FailedJobs()
{
    QMutexLocker locker(&m_queueMutex);
    return m_lstFailed.size();
}

qint64 CCopyThread::FreeSpace(const QString& strFolder)
{
    std::function<qint64(const QString&)> probe;
    {
        QMutexLocker locker(&m_queueMutex);
        probe = m_freeSpace;
    }
    if (probe)
        return probe(strFolder);
    QString strPlace = strFolder;
    while (!strPlace.isEmpty() && !QFileInfo::exists(strPlace))
        strPlace = QFileInfo(strPlace).path() == strPlace ? QString() : QFileInfo(strPlace).path();
    return QStorageInfo(strPlace).bytesAvailable();
}

bool CCopyThread::SpaceCameBack()
{
    QList<FailedCopy> lst;
    {
        QMutexLocker locker(&m_queueMutex);
        lst = m_lstFailed;
    }
    for (const FailedCopy& failed : qAsConst(lst)) {
        const qint64 llFree = FreeSpace(failed.strTarget);
        if (llFree > failed.llFreeAtFailure && llFree >= failed.llBytes)
            return true;
    }
    return false;
}

void CCopyThread::StartIfIdle()
{
    {
        QMutexLocker locker(&m_queueMutex);
        if (m_boLoopActive || m_boStop)
            return;
        m_boLoopActive = true;
    }
    // A loop that decided to end is at its last instructions.
    wait();
    start(QThread::LowPriority);
}

bool CCopyThread::StopAndWait(int iTimeoutMs)
{
    m_boStop = true;
    return iTimeoutMs < 0 ? wait() : wait(QDeadlineTimer(iTimeoutMs));
}

void CCopyThread::SetRecordFolder(const QString& strFolder)
{
    QMutexLocker locker(&m_queueMutex);
    m_strRecordFolder = strFolder;
}

int CCopyThread::QueuedJobs()
{
    QMutexLocker locker(&m_queueMutex);
    return m_lstXmlFiles.size();
}

QString CCopyThread::RecordFolder()
{
    QMutexLocker locker(&m_queueMutex);
    return m_strRecordFolder;
}

CCopyThread::Result CCopyThread::CopyJob(const QString& strXmlFile, const QString& strSource,
                                         const QString& strTarget, QString* pstrCopy, QString* pstrWhy)
{
    const QFileInfo source(strSource);
    const QFileInfo target(strTarget);
    if (source.isSymLink() || target.isSymLink()) {
        *pstrWhy = QStringLiteral("its data folder is a symbolic link");
        return Result::Failed;
    }
    if (source.isDir() && tessel::intake::FolderHasUploadInProgress(strSource))
        return Result::Deferred;
    QStringList lstLinks;
    const QStringList lstFiles = tessel::intake::OrderFolderFiles(strSource, &lstLinks);
    if (!lstLinks.isEmpty()) {
        *pstrWhy = QStringLiteral("its data folder holds symbolic links (%1)").arg(DiagnosisNameList(lstLinks));
        return Result::Failed;
    }
    // The load's own checks, on the upload, before anything is copied.
    const QString strRecords = RecordFolder();
    const QByteArray signature = UploadSignature(strXmlFile, strSource, lstFiles);
    if (RefusedBefore(strRecords, strXmlFile, signature))
        return Result::RefusedBefore;
    tessel::intake::KIOSK_ORDER order;
    if (tessel::intake::ReadKioskOrder(strXmlFile, QFileInfo(strSource).path(), &order, pstrWhy) ==
        tessel::intake::KioskOrderRead::Refused) {
        RecordRefusal(strRecords, strXmlFile, signature);
        return Result::Refused;
    }
    pstrWhy->clear();
    // What this copy wrote of the order goes again when the copy fails
    // (a full disk must not keep the pictures of an order that cannot be
    // printed); the upload stays.
    QStringList lstWritten;
    const bool bTargetExisted = QFileInfo(strTarget).isDir();
    auto removeWritten = [&] {
        for (const QString& strFile : qAsConst(lstWritten))
            QFile::remove(strFile);
        if (!bTargetExisted)
            QDir().rmdir(strTarget);
    };
    if (!QDir().mkpath(strTarget)) {
        *pstrWhy = QStringLiteral("the folder %1 cannot be created").arg(strTarget);
        return Result::NotWritten;
    }
    for (const QString& strName : lstFiles) {
        if (m_boStop) {
            removeWritten();
            return Result::Deferred;
        }
        // A file of the same name in the target is replaced.
        const QString strTo = strTarget + QLatin1Char('/') + strName;
        if (!tessel::intake::CopyFileVerified(strSource + QLatin1Char('/') + strName, strTo, true, &m_boStop)) {
            removeWritten();
            if (m_boStop)
                return Result::Deferred;
            *pstrWhy = QStringLiteral("the picture %1 could not be copied").arg(strName);
            return Result::NotWritten;
        }
        lstWritten << strTo;
    }
    // The order file's copy beside the target: an earlier copy (which the
    // station has written into since) stays as it is.
    const int iSlash = strTarget.lastIndexOf(QLatin1Char('/'));
    const QString strCopy = strTarget.left(iSlash + 1) + QStringLiteral("xml/") +
                            strXmlFile.mid(strXmlFile.lastIndexOf(QLatin1Char('/')) + 1);
    *pstrCopy = strCopy;
    const QFileInfo copy(strCopy);
    if (copy.isSymLink() || copy.isDir()) {
        removeWritten();
        *pstrWhy = QStringLiteral("%1 is not a plain file").arg(strCopy);
        return Result::Failed;
    }
    if (!copy.exists() && !tessel::intake::CopyFileVerified(strXmlFile, strCopy, false, &m_boStop)) {
        removeWritten();
        if (m_boStop)
            return Result::Deferred;
        *pstrWhy = QStringLiteral("the order file could not be copied to %1").arg(strCopy);
        return Result::NotWritten;
    }
    return Result::Copied;
}

void CCopyThread::run()
{
    for (;;) {
        QStringList lstXml, lstSource, lstTarget;
        QList<qint64> lstQueuedAt;
        QString strRecordFolder;
        {
            QMutexLocker locker(&m_queueMutex);
            lstXml = m_lstXmlFiles;
            lstSource = m_lstSourceFolders;
            lstTarget = m_lstTargetFolders;
            lstQueuedAt = m_lstQueuedAt;
            strRecordFolder = m_strRecordFolder;
        }
        const int n = lstXml.size();
        QList<int> lstDeferred;
        for (int i = 0; i < n; ++i) {
            if (m_boStop) {
                // The jobs not begun stay queued.
                QMutexLocker locker(&m_queueMutex);
                m_boLoopActive = false;
                return;
            }
            QString strCopy, strWhy;
            const Result result = CopyJob(lstXml.at(i), lstSource.at(i), lstTarget.at(i), &strCopy, &strWhy);
            if (result == Result::Deferred) {
                if (!m_boStop && QDateTime::currentMSecsSinceEpoch() - lstQueuedAt.at(i) > kUploadWaitMs) {
                    if (!strRecordFolder.isEmpty())
                        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                              QStringLiteral("Kiosk order %1 was not copied: its upload did not "
                                                             "finish.")
                                                  .arg(lstXml.at(i)));
                    continue;
                }
                lstDeferred << i;
                continue;
            }
            if (result == Result::Copied) {
                m_setTold.remove(lstXml.at(i));
                emit copyFinish(strCopy, lstXml.at(i));
            } else if (result == Result::RefusedBefore) {
            } else if (result == Result::Refused) {
                if (!strRecordFolder.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was refused: %2. Nothing of it was copied; it "
                                                         "is not tried again until its upload changes.")
                                              .arg(lstXml.at(i), strWhy));
            } else if (result == Result::Failed) {
                if (!strRecordFolder.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was not copied: %2; its upload stays in the "
                                                         "incoming folder.")
                                              .arg(lstXml.at(i), strWhy));
            } else {
                // Kept for another try when space comes back or the next
                // order arrives; the row and the warning come once per
                // order until it copies.
                FailedCopy failed;
                failed.strXmlFile = lstXml.at(i);
                failed.strSource = lstSource.at(i);
                failed.strTarget = lstTarget.at(i);
                failed.llBytes = UploadBytes(lstSource.at(i));
                failed.llFreeAtFailure = FreeSpace(lstTarget.at(i));
                {
                    QMutexLocker locker(&m_queueMutex);
                    m_lstFailed.append(failed);
                }
                if (!m_setTold.contains(lstXml.at(i))) {
                    m_setTold.insert(lstXml.at(i));
                    const QString strNote = QStringLiteral("Kiosk order %1 was not copied: %2; its upload stays in "
                                                           "the incoming folder, and the copy is tried again when "
                                                           "space is freed or the next order arrives.")
                                                .arg(lstXml.at(i), strWhy);
                    if (!strRecordFolder.isEmpty())
                        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused, strNote);
                    emit copyFailed(lstXml.at(i), strNote);
                }
            }
        }
        bool bOnlyDeferred = false;
        {
            QMutexLocker locker(&m_queueMutex);
            // The processed jobs leave the front; deferred ones go to the end.
            QStringList lstX, lstS, lstT;
            QList<qint64> lstQ;
            for (int i : qAsConst(lstDeferred)) {
                lstX << m_lstXmlFiles.at(i);
                lstS << m_lstSourceFolders.at(i);
                lstT << m_lstTargetFolders.at(i);
                lstQ << m_lstQueuedAt.at(i);
            }
            m_lstXmlFiles = m_lstXmlFiles.mid(n) + lstX;
            m_lstSourceFolders = m_lstSourceFolders.mid(n) + lstS;
            m_lstTargetFolders = m_lstTargetFolders.mid(n) + lstT;
            m_lstQueuedAt = m_lstQueuedAt.mid(n) + lstQ;
            if (m_boStop || (m_lstXmlFiles.isEmpty() && m_lstFailed.isEmpty())) {
                m_boLoopActive = false;
                return;
            }
        }
        // Only orders that failed: wait for free space or an arrival.
        bool bWaitForSpace = false;
        {
            QMutexLocker locker(&m_queueMutex);
            bWaitForSpace = m_lstXmlFiles.isEmpty();
        }
        if (bWaitForSpace) {
            for (int t = 0; !m_boStop; t += 20) {
                {
                    QMutexLocker locker(&m_queueMutex);
                    if (!m_lstXmlFiles.isEmpty() || m_lstFailed.isEmpty())
                        break;
                }
                if (t >= kSpaceCheckMs) {
                    t = 0;
                    if (SpaceCameBack()) {
                        QMutexLocker locker(&m_queueMutex);
                        RequeueFailedLocked();
                        break;
                    }
                }
                QThread::msleep(20);
            }
            continue;
        }
        {
            QMutexLocker locker(&m_queueMutex);
            bOnlyDeferred = m_lstXmlFiles.size() == lstDeferred.size();
        }
        if (bOnlyDeferred) {
            // Only orders that still receive uploads: look again shortly.
            for (int t = 0; t < kDeferredPassPauseMs && !m_boStop; t += 20)
                QThread::msleep(20);
        }
    }
}
