#ifndef CMOVE_FILE_THREAD_H
#define CMOVE_FILE_THREAD_H

// The move thread: the one queue of the backup folders. Every piece of work
// that moves, counts or deletes in a backup folder runs here, one after the
// other in the order asked: the move of a printed or closed kiosk order into
// its backup (with the quota's bookkeeping before it, and PNG thumbnails of
// its printed scene files when asked), the return of a backed-up order into
// the print-job folder, and what the start does for the backups (moves a
// crash or a quit cut off, books settled). The move itself is
// MoveKioskOrder.
//
// Thumbnails that cannot be written at a move are tried again once after
// the retry delay; still not written, they are named in one diagnosis row
// and left, with their scenes and printed-information record, for the
// order's move at the next start.
//
// A stop (StopAndWait) ends the work in progress at its next file (a move
// into a backup, the removal of old orders; a return runs to its end) and
// drops the work not begun: everything it drops is found again by the next start (an order on
// its way names its backup in its order file until it is moved). The owner
// calls StopAndWait before it deletes the object.

#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

struct MOVE_TARGET_INFO
{
    QString strMoveToFolder;
    bool bSavePNG = false;
};

class CMoveFileThread : public QThread
{
    Q_OBJECT

public:
    // How long thumbnails that could not be written wait before the one
    // more try of the run.
    static constexpr int kThumbRetryDelayMs = 60000;

    explicit CMoveFileThread(QObject* parent = nullptr);
    ~CMoveFileThread() override;

    // A move, as it is: no bookkeeping.
    void AddJob(const QString& strXmlFile, const MOVE_TARGET_INFO& target);
    // A move into a backup within the quota (llQuota bytes, 0 off; the
    // total in strProcessFolder): counted once, then moved. Refused, the
    // order stays where it is, loses the backup its order file names and
    // gets a diagnosis row.
    void AddBackupJob(const QString& strXmlFile, const MOVE_TARGET_INFO& target, const QString& strProcessFolder,
                      int64_t llQuota);
    // Brings the backed-up order strXmlFile back into strJobsFolder, after
    // the work asked before it, and waits for it: its order file then has
    // "BackupKiosk"/"JobAttributeType" = strAttribute, and it has left the
    // books of its backup. Not from this thread. False (and *pstrWhy, when
    // there is something to tell) when it was not brought back, also when
    // the queue stops first.
    bool ReturnOrder(const QString& strXmlFile, const QString& strJobsFolder, const QString& strAttribute,
                     QString* pstrNewXml, QString* pstrWhy);
    // What a start does for the backups: the total summed again from the
    // rings; every order of strJobsFolder whose order file names a backup
    // moved there (counted unless it was); with the quota on, backed-up
    // orders that no ring knows counted and the quota kept.
    void AddStartJobs(const QString& strJobsFolder, const QString& strProcessFolder, int64_t llQuota);
    // Jobs queued or running (a delayed try of thumbnails included).
    int PendingJobs() const;
    // Asks the thread to stop and waits at most iTimeoutMs (-1 without a
    // limit) for it to end. True when it has ended. What it stopped or
    // dropped is in StoppedWork() and in one diagnosis row.
    bool StopAndWait(int iTimeoutMs = -1);
    QStringList StoppedWork() const;
    // The folder of the records database that takes the diagnosis rows.
    void SetRecordFolder(const QString& strFolder);
    void SetThumbRetryDelay(int iMs);

signals:
    void finish(QString strXMLFile);

protected:
    void run() override;

private:
    struct Job
    {
        QString strWhat;               // named when a stop drops it
        std::function<void()> work;    // on this thread
        std::function<void()> abandon; // when a stop drops it, in the stopping thread
        std::chrono::steady_clock::time_point due{};
    };
    void Post(Job job, int iDelayMs = 0);
    void BackupMove(const QString& strXmlFile, const MOVE_TARGET_INFO& target, const QString& strProcessFolder,
                    int64_t llQuota);
    void Move(const QString& strXmlFile, const MOVE_TARGET_INFO& target, bool bRetry);
    void StartWork(const QString& strJobsFolder, const QString& strProcessFolder, int64_t llQuota);
    void Diagnose(const QString& strNote);

    std::atomic_bool m_boStop{false};
    mutable std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::deque<Job> m_lstJobs;    // under m_queueMutex
    std::deque<Job> m_lstDelayed; // under m_queueMutex, by due time
    QString m_strRunning;         // under m_queueMutex: the job running, empty when none
    QStringList m_lstStopped;     // under m_queueMutex
    QString m_strRecordFolder;    // under m_queueMutex
    std::atomic<int> m_iThumbRetryMs{kThumbRetryDelayMs};
};

// Moves the order of strXmlFile (base + "/xml/" + name, its data folder
// base + "/" + Data_Folder) into strMoveToFolder: the data folder's files to
// strMoveToFolder + "/" + Data_Folder + "/", the order file to
// strMoveToFolder + "/xml/" + name (*pstrNewXml). With bSavePNG each file
// that the printed-information file marks as a printed scene gets a PNG
// thumbnail under strMoveToFolder + "/png/" + Barcode. A file is renamed
// into the backup where both lie on one disk, else copied; neither replaces
// a file, and a source file is removed only once its copy holds the same
// bytes, so nothing that was not moved is lost; the data folder goes when
// it is empty then. The order file goes only with all of the folder's
// files. False, with nothing moved, when the order names no data folder
// or a data folder or barcode that is not one plain name (*pstrWhy says
// why); true otherwise. A thumbnail is written whole or not at all; a
// printed scene whose thumbnail cannot be written stays in the data folder
// (and with it the order file, whose copy goes into the backup), and the
// printed-information file stays until every thumbnail is written, so that
// a later move of the order writes the rest. *plstThumbsNotWritten gets a
// line for each thumbnail that was not written, with the reason; a scene
// that cannot be rendered is moved without one and named in
// *plstScenesNotRendered when given (else in *plstThumbsNotWritten). A stop
// (*pboStop) ends the move between files: what is left stays with the order
// file, a copy of which goes into the backup. strAsName and strAsFolder,
// when given, are the order file's name and the data folder it takes in
// strMoveToFolder (another order has its own names there); the order file
// that arrives there names that folder as its Data_Folder.
bool MoveKioskOrder(const QString& strXmlFile, const QString& strMoveToFolder, QString* pstrNewXml, bool bSavePNG,
                    QString* pstrWhy = nullptr, QStringList* plstThumbsNotWritten = nullptr,
                    QStringList* plstScenesNotRendered = nullptr, const std::atomic_bool* pboStop = nullptr,
                    const QString& strAsName = QString(), const QString& strAsFolder = QString());

#endif
