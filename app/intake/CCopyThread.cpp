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

// An upload still being written into an order's data folder is normal; an
// order that waits for one this long gets its diagnosis row.
constexpr qint64 kUploadNoticeMs = 5 * 60 * 1000;
// How often the uploads of waiting orders are looked at.
constexpr int kWaitCheckMs = 500;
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

// The state of an upload as a waiting order looks at it: name, size and time
// of the order file and of every entry of its data folder, hidden uploads in
// progress included. Any arrival, completion, rename or rewrite changes it.
QByteArray UploadState(const QString& strXmlFile, const QString& strSource)
{
    QByteArray text;
    auto add = [&](const QFileInfo& info) {
        text += info.fileName().toUtf8() + '\t' + QByteArray::number(info.exists() ? info.size() : -1) + '\t' +
                QByteArray::number(info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0) + '\n';
    };
    add(QFileInfo(strXmlFile));
    const QFileInfoList entries =
        QDir(strSource).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : entries)
        add(info);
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
    m_lstWaiting.clear();
}

void CCopyThread::AddJob(const QString& strXmlFile, const QString& strSourceFolder, const QString& strTargetFolder)
{
    QMutexLocker locker(&m_queueMutex);
    m_lstSourceFolders.append(strSourceFolder);
    m_lstTargetFolders.append(strTargetFolder);
    m_lstXmlFiles.append(strXmlFile);
    // An order reported again is tried again at once, whatever it waited for.
    for (int i = m_lstWaiting.size() - 1; i >= 0; --i)
        if (m_lstWaiting.at(i).strXmlFile == strXmlFile)
            m_lstWaiting.removeAt(i);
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
    }
    m_lstFailed.clear();
}

int CCopyThread::WaitingJobs()
{
    QMutexLocker locker(&m_queueMutex);
    return m_lstWaiting.size();
}

bool CCopyThread::RequeueChangedUploads()
{
    QList<WaitingOrder> lst;
    {
        QMutexLocker locker(&m_queueMutex);
        lst = m_lstWaiting;
    }
    QStringList lstChanged;
    for (const WaitingOrder& waiting : qAsConst(lst)) {
        if (m_boStop)
            return false;
        // An upload in progress is looked at again at every check: a file
        // that its writer closes changes nothing else.
        if (waiting.bInProgress || UploadState(waiting.strXmlFile, waiting.strSource) != waiting.state)
            lstChanged << waiting.strXmlFile;
    }
    if (lstChanged.isEmpty())
        return false;
    QMutexLocker locker(&m_queueMutex);
    for (int i = 0; i < m_lstWaiting.size();) {
        const WaitingOrder& waiting = m_lstWaiting.at(i);
        if (!lstChanged.contains(waiting.strXmlFile)) {
            ++i;
            continue;
        }
        m_lstXmlFiles.append(waiting.strXmlFile);
        m_lstSourceFolders.append(waiting.strSource);
        m_lstTargetFolders.append(waiting.strTarget);
        m_lstWaiting.removeAt(i);
    }
    return true;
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
    if (source.isDir() && tessel::intake::FolderHasUploadInProgress(strSource)) {
        *pstrWhy = QStringLiteral("an upload into its data folder is still in progress");
        return Result::Deferred;
    }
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
    if (tessel::intake::ReadKioskOrder(strXmlFile, QFileInfo(strSource).path(), &order, pstrWhy,
                                       tessel::intake::KioskOrderCheck::Arrival) ==
        tessel::intake::KioskOrderRead::Refused) {
        RecordRefusal(strRecords, strXmlFile, signature);
        return Result::Refused;
    }
    // An order file that came before its pictures (or a picture still being
    // written under its own name) is copied once all it names is whole.
    if (!order.lstNotArrived.isEmpty()) {
        *pstrWhy = QStringLiteral("%1 %2 not arrived whole")
                       .arg(DiagnosisNameList(order.lstNotArrived),
                            order.lstNotArrived.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"));
        return Result::Waiting;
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
        QString strRecordFolder;
        {
            QMutexLocker locker(&m_queueMutex);
            lstXml = m_lstXmlFiles;
            lstSource = m_lstSourceFolders;
            lstTarget = m_lstTargetFolders;
            strRecordFolder = m_strRecordFolder;
        }
        const int n = lstXml.size();
        QList<WaitingOrder> lstWaiting;
        for (int i = 0; i < n; ++i) {
            if (m_boStop) {
                // The jobs not begun stay queued.
                QMutexLocker locker(&m_queueMutex);
                m_boLoopActive = false;
                return;
            }
            QString strCopy, strWhy;
            const Result result = CopyJob(lstXml.at(i), lstSource.at(i), lstTarget.at(i), &strCopy, &strWhy);
            if (m_boStop && result == Result::Deferred)
                continue; // a copy ended by the stop: the job stays queued
            if (result == Result::Deferred || result == Result::Waiting || result == Result::Refused ||
                result == Result::RefusedBefore) {
                // Looked at again when its upload changes, for as long as it
                // takes; an upload in progress is looked at at every check.
                WaitingOrder waiting;
                waiting.strXmlFile = lstXml.at(i);
                waiting.strSource = lstSource.at(i);
                waiting.strTarget = lstTarget.at(i);
                waiting.state = UploadState(waiting.strXmlFile, waiting.strSource);
                waiting.bInProgress = result == Result::Deferred;
                lstWaiting << waiting;
            }
            if (result == Result::Deferred || result == Result::Waiting) {
                // One row for an order that waits, the first time it waits
                // for its pictures, or when an upload in progress has kept it
                // waiting for long.
                const qint64 llNow = QDateTime::currentMSecsSinceEpoch();
                if (!m_hashWaitingSince.contains(lstXml.at(i)))
                    m_hashWaitingSince.insert(lstXml.at(i), llNow);
                const bool bTell = result == Result::Waiting || llNow - m_hashWaitingSince.value(lstXml.at(i)) > kUploadNoticeMs;
                if (bTell && !m_setWaitTold.contains(lstXml.at(i))) {
                    m_setWaitTold.insert(lstXml.at(i));
                    if (!strRecordFolder.isEmpty())
                        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                              QStringLiteral("Kiosk order %1 waits for its upload: %2. It is copied "
                                                             "once every picture and scene file it names has "
                                                             "arrived whole.")
                                                  .arg(lstXml.at(i), strWhy));
                }
                continue;
            }
            if (result == Result::Copied) {
                m_setTold.remove(lstXml.at(i));
                m_setWaitTold.remove(lstXml.at(i));
                m_hashWaitingSince.remove(lstXml.at(i));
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
        {
            QMutexLocker locker(&m_queueMutex);
            // The processed jobs leave the front; the orders that wait for
            // their uploads are looked at below.
            m_lstXmlFiles = m_lstXmlFiles.mid(n);
            m_lstSourceFolders = m_lstSourceFolders.mid(n);
            m_lstTargetFolders = m_lstTargetFolders.mid(n);
            for (const WaitingOrder& waiting : qAsConst(lstWaiting)) {
                // Queued again meanwhile: the queued job tries it.
                if (!m_lstXmlFiles.contains(waiting.strXmlFile))
                    m_lstWaiting.append(waiting);
            }
            if (m_boStop || (m_lstXmlFiles.isEmpty() && m_lstFailed.isEmpty() && m_lstWaiting.isEmpty())) {
                m_boLoopActive = false;
                return;
            }
            if (!m_lstXmlFiles.isEmpty())
                continue;
        }
        // Only orders that failed or wait: look for free space, changed
        // uploads or an arrival.
        for (int tSpace = 0, tWait = 0; !m_boStop; tSpace += 20, tWait += 20) {
            {
                QMutexLocker locker(&m_queueMutex);
                if (!m_lstXmlFiles.isEmpty() || (m_lstFailed.isEmpty() && m_lstWaiting.isEmpty()))
                    break;
            }
            if (tSpace >= kSpaceCheckMs) {
                tSpace = 0;
                if (SpaceCameBack()) {
                    QMutexLocker locker(&m_queueMutex);
                    RequeueFailedLocked();
                    break;
                }
            }
            if (tWait >= kWaitCheckMs) {
                tWait = 0;
                if (RequeueChangedUploads())
                    break;
            }
            QThread::msleep(20);
        }
    }
}
