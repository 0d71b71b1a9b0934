#include "CMonitorThread.h"

#include "FileBusyProbe.h"
#include "IncomingFolder.h"
#include "SystemDiagnosis.h"
#include "ThreadHandOver.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

constexpr int kPendingRetryMs = 200;

bool FileIsComplete(const QString& strPath)
{
    return tessel::ProbeFileBusy(strPath) == tessel::FileBusy::Complete;
}

// What tells one version of a file from the next: its size, modification
// and change times to the nanosecond and its inode (a file renamed into
// place is another file).
QByteArray FileVersion(const QString& strPath)
{
    struct stat st;
    if (::lstat(QFile::encodeName(strPath).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(st.st_ctim.tv_sec)) +
           '.' + QByteArray::number(qint64(st.st_ctim.tv_nsec)) + ':' + QByteArray::number(quint64(st.st_ino));
}

} // namespace

CMonitorThread::CMonitorThread(const QString& strFolder, QObject* parent) : QThread(parent), m_strFolder(strFolder) {}

CMonitorThread::~CMonitorThread()
{
    // What the ended thread left (its closed watch, the lists) is read and
    // freed here.
    tessel::HandOverAcquire(this);
    m_hashReported.clear();
    m_lstPending.clear();
}

void CMonitorThread::StartWatch(const QString& strFolder, QStringList* plstFirst, QStringList* plstSecond)
{
    Stop();
    m_strFolder = strFolder;
    QDir().mkpath(m_strFolder);
    if (plstFirst)
        plstFirst->clear();
    if (plstSecond)
        plstSecond->clear();
    start(QThread::LowPriority);
}

bool CMonitorThread::Stop(int iTimeoutMs)
{
    // The flag first, then the event: a loop that has not created its event
    // yet sees the flag, one that waits is woken.
    m_boStop = true;
    m_watch.wake();
    const bool bEnded = iTimeoutMs < 0 ? wait() : wait(QDeadlineTimer(iTimeoutMs));
    if (!bEnded)
        return false;
    // The thread has closed its watch itself as its last step: a watch is
    // never closed under a thread that may still read it, and its
    // descriptor cannot be taken over by the next open while still read.
    tessel::HandOverAcquire(this);
    m_boStop = false;
    m_hashReported.clear();
    m_lstPending.clear();
    return true;
}

void CMonitorThread::run()
{
    m_iRemakes = 0;
    Watch();
    // Ends every run: the watch and its stop event are closed by this
    // thread, and what it wrote is handed to whoever waits for its end.
    m_watch.close();
    tessel::HandOverRelease(this);
}

void CMonitorThread::Watch()
{
    if (!m_watch.createStopEvent())
        return;
    // The watched folder is the station's: when it goes while it is
    // watched (renamed or removed), it is made again and watched anew.
    for (int iRound = 0; !m_boStop; ++iRound) {
        if (!OpenWatch(iRound > 0))
            return;
        m_boWatching = true;
        m_iWaitTimeout = -1;
        ScanFolder();
        bool bFolderGone = false;
        while (!m_boStop) {
            switch (m_watch.wait(m_iWaitTimeout)) {
            case tessel::FolderWatch::Wait::Changed:
                ScanFolder();
                if (m_boStop)
                    break;
                m_watch.rearm();
                continue;
            case tessel::FolderWatch::Wait::Timeout:
                RetryPendingFiles();
                continue;
            case tessel::FolderWatch::Wait::Failed:
                bFolderGone = !QFileInfo(m_strFolder).isDir() || QFileInfo(m_strFolder).isSymLink() ||
                              !m_watch.isOpen();
                if (!bFolderGone)
                    m_boStop = true;
                break;
            default:
                m_boStop = true;
                break;
            }
            break;
        }
        m_boWatching = false;
        if (!bFolderGone)
            return;
    }
}

bool CMonitorThread::OpenWatch(bool bWasWatched)
{
    using tessel::intake::FolderRepair;
    // A watch that keeps losing its folder stops after this many rounds,
    // rather than spinning.
    constexpr int kMaxRemakes = 100;
    // A folder missing when the thread starts ends it at once, silently:
    // StartWatch makes the folder before it starts the thread.
    if (!bWasWatched && !QFileInfo::exists(m_strFolder) && !QFileInfo(m_strFolder).isSymLink())
        return false;
    QString strAside, strWhy;
    const FolderRepair repair = tessel::intake::MakeOrderFileFolder(m_strFolder, &strAside, &strWhy);
    if (repair == FolderRepair::MovedAside)
        Diagnose(QStringLiteral("The folder where kiosk order files arrive, %1, was not a folder: what had its name "
                                "was moved aside as %2 and the folder made again.")
                     .arg(m_strFolder, strAside));
    else if (repair == FolderRepair::Made && bWasWatched)
        Diagnose(QStringLiteral("The folder where kiosk order files arrive, %1, was renamed or removed: the station "
                                "made it again. Order files that were in it are not in it any more.")
                     .arg(m_strFolder));
    if (repair != FolderRepair::Failed && ++m_iRemakes <= kMaxRemakes && m_watch.open(m_strFolder))
        return true;
    if (repair != FolderRepair::Failed)
        strWhy = m_iRemakes > kMaxRemakes ? QStringLiteral("it was taken away again and again")
                                          : QStringLiteral("it cannot be watched");
    Diagnose(QStringLiteral("The folder where kiosk order files arrive, %1, cannot be made (%2): no kiosk order "
                            "arrives until it can. The station tries again at its next start.")
                 .arg(m_strFolder, strWhy));
    return false;
}

void CMonitorThread::Diagnose(const QString& strNote)
{
    qWarning("%s", qPrintable(strNote));
    if (!m_strRecordFolder.isEmpty())
        InsertSystemDiagnosis(m_strRecordFolder, kSystemCodeIncomingFolderRepaired, strNote);
}

void CMonitorThread::Report(const QString& strPath)
{
    const QByteArray version = FileVersion(strPath);
    const auto it = m_hashReported.constFind(strPath);
    if (it != m_hashReported.constEnd() && (it.value() == version || version.isEmpty()))
        return;
    m_hashReported.insert(strPath, version);
    emit fileArrive(strPath, strPath);
}

void CMonitorThread::ForgetVanished(const QSet<QString>& setSeen)
{
    for (auto it = m_hashReported.begin(); it != m_hashReported.end();) {
        if (setSeen.contains(it.key()))
            ++it;
        else
            it = m_hashReported.erase(it);
    }
}

void CMonitorThread::SetWaitTimeout() { m_iWaitTimeout = m_lstPending.isEmpty() ? -1 : kPendingRetryMs; }

void CMonitorThread::ScanFolder()
{
    // Hidden entries (uploads in progress are hidden until complete) and
    // system entries are skipped, symbolic links are neither followed nor
    // reported.
    QDirIterator it(m_strFolder, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    if (m_boStop)
        return;
    QSet<QString> setSeen;
    while (it.hasNext()) {
        const QString strPath = it.next();
        if (m_boStop)
            return;
        const QFileInfo fi = it.fileInfo();
        if (!fi.isFile() || fi.isSymLink() || !fi.isReadable())
            continue;
        setSeen.insert(strPath);
        if (!FileIsComplete(strPath)) {
            m_lstPending.append(strPath);
            continue;
        }
        Report(strPath);
    }
    // A file deleted and written again is another file.
    ForgetVanished(setSeen);
    SetWaitTimeout();
}

void CMonitorThread::RetryPendingFiles()
{
    for (int i = 0; i < m_lstPending.size();) {
        if (m_boStop)
            return;
        const QString strPath = m_lstPending.at(i);
        if (!FileIsComplete(strPath)) {
            ++i;
            continue;
        }
        m_lstPending.removeAll(strPath);
        Report(strPath);
    }
    SetWaitTimeout();
}
