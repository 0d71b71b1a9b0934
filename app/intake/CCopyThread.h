#ifndef CCOPY_THREAD_H
#define CCOPY_THREAD_H

// The copy thread: copies kiosk orders that arrived in the incoming folder
// into the print-job folder, away from the GUI thread, and reports each order
// whose copy was verified through copyFinish. A job is three paths: the
// arrived order file, the order's data folder in the incoming folder and the
// data folder of the copy in the print-job folder; the order file's copy goes
// to the "xml" folder beside the target data folder.
//
// Every picture is copied through a temporary file and compared with its
// source; an order whose copy fails is not reported and gets a diagnosis row
// (its upload stays in the incoming folder). The source is left in place.
//
// An order is copied only once every picture and scene file it names is in
// its data folder and whole, and no upload into that folder is in progress:
// an order file that came before its pictures waits, with one diagnosis row
// naming what has not arrived (an upload in progress gets its row only when
// it has kept the order waiting for five minutes). A waiting order is tried
// again whenever its upload changes (a picture arrives or completes, the
// order file is written again), for as long as it takes, and when it is
// reported again.
//
// An order is checked as its load checks it before anything of it is
// copied: a refused order is copied nowhere, gets one diagnosis row, and is
// recorded in the records folder so that it is not tried again until its
// upload changes; it is tried again as soon as its upload changes, in this
// run or a later one.
//
// A copy that fails (a full disk, a file that cannot be written) removes
// what it wrote of the order inside the print-job folder, keeps the upload,
// writes one diagnosis row and emits copyFailed once for the order; the
// order is tried again when the free space of its target grows to what the
// order needs, or when the next order arrives.
//
// The thread runs while it has jobs, failed copies or waiting and refused
// orders (whose uploads it looks at every half second) and ends when none
// is left; StartIfIdle starts it again for new jobs. The owner calls StopAndWait
// before it deletes the object.

#include <QMutex>
#include <QStringList>
#include <QThread>

#include <QHash>
#include <QSet>

#include <atomic>
#include <functional>

class CCopyThread : public QThread
{
    Q_OBJECT

public:
    explicit CCopyThread(QObject* parent = nullptr);
    ~CCopyThread() override;

    // Queues one order, all three lists in one locked section; an order that
    // waited for its upload is tried again at once.
    void AddJob(const QString& strXmlFile, const QString& strSourceFolder, const QString& strTargetFolder);
    // Starts the thread at low priority unless its loop is running; a loop
    // that has just decided to end is waited for and started again, so no
    // queued job is left waiting.
    void StartIfIdle();
    // Sets the stop flag and waits for the thread (at most iTimeoutMs, -1
    // without a limit); a copy in progress ends and its partial file is
    // removed. True when the thread has ended.
    bool StopAndWait(int iTimeoutMs = -1);
    // The folder of the records database that takes the diagnosis rows.
    void SetRecordFolder(const QString& strFolder);
    int QueuedJobs();
    // Orders whose copy failed and that wait for space or an arrival.
    int FailedJobs();
    // Orders that wait for their upload to change: not yet whole, still
    // being written, or refused.
    int WaitingJobs();
    // Where the free bytes of a folder come from (tests); empty: the disk.
    void SetFreeSpaceProbe(std::function<qint64(const QString&)> probe);

signals:
    void copyFinish(QString strXMLFile, QString strReceiveFile);
    // The first failed copy of an order: the arrived order file and a note
    // for the operator.
    void copyFailed(QString strXMLFile, QString strNote);

protected:
    void run() override;

private:
    // Failed: the upload cannot be taken as it is (links); NotWritten: the
    // copy could not be written (a full disk) and is tried again; Deferred:
    // an upload into the data folder is in progress; Waiting: a picture or
    // scene file the order names has not arrived whole.
    enum class Result { Copied, Failed, NotWritten, Deferred, Waiting, Refused, RefusedBefore };
    Result CopyJob(const QString& strXmlFile, const QString& strSource, const QString& strTarget, QString* pstrCopy,
                   QString* pstrWhy);

    QString RecordFolder();
    qint64 FreeSpace(const QString& strFolder);
    bool SpaceCameBack();
    void RequeueFailedLocked();
    // Queues the waiting orders whose uploads changed; true when any was.
    bool RequeueChangedUploads();

    struct FailedCopy
    {
        QString strXmlFile;
        QString strSource;
        QString strTarget;
        qint64 llBytes = 0;          // what the copy needs
        qint64 llFreeAtFailure = 0;  // the target's free bytes when it failed
    };

    struct WaitingOrder
    {
        QString strXmlFile;
        QString strSource;
        QString strTarget;
        QByteArray state;         // the upload as it was when last tried
        bool bInProgress = false; // an upload into the data folder was in progress
    };

    std::atomic_bool m_boStop{false};
    QStringList m_lstXmlFiles;
    QStringList m_lstSourceFolders;
    QStringList m_lstTargetFolders;
    bool m_boLoopActive = false; // guarded by m_queueMutex
    QString m_strRecordFolder;   // guarded by m_queueMutex
    QList<FailedCopy> m_lstFailed; // guarded by m_queueMutex
    QList<WaitingOrder> m_lstWaiting; // guarded by m_queueMutex
    std::function<qint64(const QString&)> m_freeSpace; // guarded by m_queueMutex
    QSet<QString> m_setTold;     // the copy thread's own: orders already reported
    QSet<QString> m_setWaitTold; // the copy thread's own: waiting orders with their row
    QHash<QString, qint64> m_hashWaitingSince; // the copy thread's own: when each began to wait
    QMutex m_queueMutex;
};

#endif
