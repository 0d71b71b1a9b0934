#ifndef CCOPY_THREAD_H
#define CCOPY_THREAD_H

// The copy thread: copies kiosk orders that arrived in the incoming folder
// into the print-job folder, away from the GUI thread, and reports each order
// whose copy was verified through copyFinish. A job is an arrived order file
// with either its data folder in the incoming folder and the data folder of
// its copy in the print-job folder (AddJob), or the incoming and print-job
// folders, from which every try finds the data folder the order file names
// at that moment (AddArrival); the order file's copy goes to the "xml"
// folder beside the target data folder.
//
// Every picture is copied through a temporary file and compared with its
// source; an order whose copy fails is not reported and gets a diagnosis row
// (its upload stays in the incoming folder). The source is left in place.
//
// An order is copied once every picture and scene file it names is in its
// data folder and whole, and no upload into that folder is in progress. What
// decides whether the order is looked at again is the state of its upload
// (name, size and times of the order file and of every entry of its data
// folder) taken before its files are judged; the copy is made of that look's
// files, and after the copy the upload must still be as it was looked at, or
// the order waits again. A file is judged (decoded) once per change of it.
//
// An order file that came before its pictures waits, with one diagnosis row
// naming what has not arrived (an upload in progress gets its row only when
// it has kept the order waiting for five minutes). A waiting order is tried
// again whenever its upload changes, for as long as it changes. An order
// whose upload has not changed for the quiet time (kQuietMs) is copied as it
// stands: its copy's order file names what had not arrived whole
// ("MinilabKiosk"/"NotArrived"), which its load leaves out and names. Its
// upload is still looked at whenever it changes: a picture that arrives
// after the quiet time makes it the order sent again (it replaces the copy
// before its load, and waits as any re-send after it).
//
// A picture whose header tells a picture larger than the station takes
// (kvimaging::PictureVerdict::TooLarge) is not waited for: it will never
// become one the station takes. The order gets a diagnosis row naming the
// picture, its size and that the station cannot take it, at the first look
// that finds it, and is copied as soon as everything else it names has
// arrived whole, without waiting for the quiet time; its load leaves the
// picture out and names it with its size.
//
// An order is checked as its load checks it before anything of it is
// copied: a refused order (also an order file that is no readable order, or
// a data folder with symbolic links) is copied nowhere, gets one diagnosis
// row, and is recorded in the records folder so that it is not tried again
// until its upload changes; it is tried again as soon as its upload
// changes, in this run or a later one.
//
// An order is its order file and its data folder, and a copy and its upload
// are compared whole (UploadEqualsCopy: the order files without the
// station's own keys, and every file). A re-send is an order file of the
// same name naming the same data folder: an upload that its copy holds
// already is listed as it is; one that differs from a copy no work holds
// replaces the copy whole (listed once, with a row naming the re-send), in
// this run as after a restart. Once a work was made of the copy
// (CopyLoaded), the new upload waits, with a row that names the re-send,
// until the earlier copy has left the print-job folder (printed) or no work
// holds it any more (closed, SetHeldCopies), and is then copied and listed
// as an order of its own. An order file of the same name naming another
// data folder is another order: it is copied under a name of its own
// ("<name>_2.xml", ...) and listed beside the first, with a row.
//
// A copy's files are written beside their places under hidden names and
// put in place together under the copy's lock (OrderCopyLock), which every
// writer of the copy's order file takes: a load of the copy comes before or
// after, never between.
//
// A copy that fails (a full disk, a file that cannot be written) removes
// what it wrote of the order inside the print-job folder, keeps the upload,
// writes one diagnosis row and emits copyFailed once for the order; the
// order is tried again when the free space of its target grows to what the
// order needs, or when the next order arrives. A copy that fails because
// the upload changed while it was read (a file removed or replaced by the
// kiosk) is no such failure: the order waits again without a row, as an
// upload in progress, and is copied when the upload has settled.
//
// The thread runs while it has jobs, failed copies or waiting and refused
// orders and ends when none is left; StartIfIdle starts it again for new
// jobs. While orders wait it sleeps on a change notification of their
// incoming folder (an order of the print-job folder or an upload in progress
// is also looked at every half second). A waiting order whose order file is
// gone leaves the wait list. The owner calls StopAndWait before it deletes
// the object.

#include "FolderWatch.h"
#include "KvPictureWhole.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

class CCopyThread : public QThread
{
    Q_OBJECT

public:
    explicit CCopyThread(QObject* parent = nullptr);
    ~CCopyThread() override;

    // Queues one order, in one locked section; an order that waited for its
    // upload is tried again at once.
    void AddJob(const QString& strXmlFile, const QString& strSourceFolder, const QString& strTargetFolder);
    // Queues an arrived order file of strIncomingFolder + "/xml"; its data
    // folder is read from it at every try.
    void AddArrival(const QString& strXmlFile, const QString& strIncomingFolder, const QString& strPrintJobFolder);
    // Starts the thread at low priority unless its loop is running; a loop
    // that has just decided to end is waited for and started again, so no
    // queued job is left waiting.
    void StartIfIdle();
    // Sets the stop flag and waits for the thread (at most iTimeoutMs, -1
    // without a limit); a copy in progress ends and its partial file is
    // removed, and the judging of an order's files ends between two files
    // (the order is looked at again at the next start). True when the
    // thread has ended.
    bool StopAndWait(int iTimeoutMs = -1);
    // The folder of the records database that takes the diagnosis rows.
    void SetRecordFolder(const QString& strFolder);
    // The incoming folder whose data folders that no order file names (nor
    // a copy in the print-job folder strPrintJobFolder) are told
    // (LookForUnnamedFolders); the thread looks at it whenever it runs.
    void SetIncomingFolder(const QString& strFolder, const QString& strPrintJobFolder);
    int QueuedJobs();
    // Orders whose copy failed and that wait for space or an arrival.
    int FailedJobs();
    // Orders that wait for their upload to change: not yet whole, still
    // being written, refused, or sent again while their earlier copy is in
    // a work.
    int WaitingJobs();
    // Where the free bytes of a folder come from (tests); empty: the disk.
    void SetFreeSpaceProbe(std::function<qint64(const QString&)> probe);
    // A work was made of this copy (an order file of the print-job folder):
    // an upload of the same order written again waits until the copy has
    // left the print-job folder.
    void CopyLoaded(const QString& strCopyXml);
    // Whether a work was made of this copy since this thread last put it in
    // place (a copy it reports may be loaded before the report arrives).
    bool LoadedSincePlaced(const QString& strCopyXml);
    // The copies works are made of now (open or sent to the printers). An
    // earlier copy no work holds any more (its work was closed) keeps a
    // re-sent upload waiting no longer: the new upload is copied over it and
    // listed as an order of its own.
    void SetHeldCopies(const QSet<QString>& setCopies);

    // The points of an order's copy, in their order: the job is taken, its
    // upload is looked at, its files are judged, one more of its files is
    // written beside its place (called after each), its files are written
    // (and not yet checked), they are in place (not yet reported). The step
    // hook is called there, in the copy thread, under none of its locks
    // (tests land files or load the copy at each point).
    enum class CopyStep { Begun, Looked, Judged, FileWritten, Copied, Placed };
    using StepHook = std::function<void(CopyStep step, const QString& strXmlFile)>;
    void SetStepHook(StepHook hook);
    // An order whose upload has not changed for this long is copied as it
    // stands, what has not arrived whole left out at its load.
    static constexpr qint64 kQuietMs = 2 * 60 * 1000;
    // The quiet time of this thread (tests shorten it), and of the threads
    // made from now on.
    void SetQuietTime(qint64 llMs);
    static void SetDefaultQuietTime(qint64 llMs);
    // How many pictures and scene files were decoded to judge them.
    qint64 Decodes() const { return m_llDecodes; }

signals:
    void copyFinish(QString strXMLFile, QString strReceiveFile);
    // The first failed copy of an order: the arrived order file and a note
    // for the operator.
    void copyFailed(QString strXMLFile, QString strNote);

protected:
    void run() override;

private:
    struct Job
    {
        QString strXmlFile;
        QString strSource;   // AddJob: given; AddArrival: found at each try
        QString strTarget;
        QString strIncoming; // AddArrival: the roots
        QString strJobs;
        QByteArray quietState; // copy as it stands, when the upload is still in this state
    };

    // Failed: the upload cannot be taken as it is (links); NotWritten: the
    // copy could not be written (a full disk) and is tried again; Deferred:
    // an upload into the data folder is in progress; Waiting: a picture or
    // scene file the order names has not arrived whole; Unusable: not an
    // order to copy (no data folder); ReSentLoaded: sent again while its
    // earlier copy is in a work; Gone: the order file is gone.
    // InWork: its copy holds it already and a work holds the copy (or the
    // copy is on its way into a backup): nothing is left to do.
    enum class Result { Copied, Failed, NotWritten, Deferred, Waiting, Refused, RefusedBefore, Unusable, ReSentLoaded, InWork, Gone };

    struct Outcome
    {
        QString strCopy;
        QString strWhy;
        QByteArray state;           // the upload as it was looked at, before the judgement
        QStringList lstNotArrived;  // a copy as it stands: what it leaves out
        QList<QPair<QString, QString>> lstCannotTake; // pictures too large for the station, with why
        QStringList lstAbsent;      // waiting: named files not in its data folder at the look
        QByteArray xmlStamp;        // the order file at the look
        bool bReSent = false;       // copied after the earlier copy of it was loaded
        bool bUnchanged = false;    // copied: its copy held it already, nothing was written
        QString strReplaced;        // copied over its copy, which differed so
        QString strBeside;          // copied as an order of its own beside this copy of its name
        bool bUnreadable = false;   // refused: the order file is no readable order
        bool bNoPictures = false;   // refused: quiet, and not one picture it names is there
        bool bCopyStands = false;   // so, but its whole copy, held by no work, is the order
        bool bRefusalUnrecorded = false; // so, beside a copy of it: judged again at every start
        QByteArray signature;       // the upload as it was looked at (order file and plain files)
        // Copied as it stood (or its copy so holds it): the upload as it was
        // copied, watched for what arrives later; empty when not.
        QByteArray stoodState;
    };

    Result CopyJob(Job& job, Outcome* pOutcome);
    // The copy of any name in strXmlFolder whose order file names the data
    // folder strDataFolder; empty for none.
    QString CopyHolding(const QString& strXmlFolder, const QString& strDataFolder);
    // The data folder an order file names (read again only when it changed).
    QString DataFolderNamedBy(const QString& strXmlFile);
    // The same order under another name: the copy (holding strDataFolder)
    // takes in the upload's order file (its UploadFile when the upload it
    // was made of has gone, else one of its OtherUploads). False when the
    // copy could not be written or holds another data folder now.
    bool TakeInOtherName(const QString& strCopy, const QString& strXmlFile, const QByteArray& bytes,
                         const QString& strDataFolder);
    // The data folders of the incoming folder that no order file names: each
    // gets one diagnosis row naming it and its files once it has not changed
    // for the quiet time (once per state of it, also across starts). llNow:
    // the time of the look.
    void LookForUnnamedFolders(qint64 llNow);
    // When the next unnamed data folder's quiet time ends (-1 for none), and
    // whether one is still to be told.
    qint64 NextUnnamedEnd(qint64 llNow) const;
    bool UnnamedPending() const;
    // The judgement of one arriving file, once per change of it.
    kvimaging::PictureJudgement JudgeFile(const QString& strPath, const QByteArray& stampLooked);
    // Files not yet judged in the versions looked at are judged side by
    // side, a thread for each core this process may use (at most four), so
    // that JudgeFile finds their verdicts.
    void JudgeFilesSideBySide(const QStringList& lstPaths, const QList<QByteArray>& lstStamps);

    QString RecordFolder();
    qint64 FreeSpace(const QString& strFolder);
    bool SpaceCameBack();
    void RequeueFailedLocked();
    void QueueLocked(const Job& job);
    // Queues the waiting orders whose uploads changed (bAll: every one is
    // looked at; bPoll: those looked at every half second), and those quiet
    // for the quiet time; drops those whose order file is gone. True when
    // any was queued.
    bool RequeueChangedUploads(bool bAll, bool bPoll);
    // The time until the next quiet time ends, -1 for none.
    qint64 NextQuietEnd();
    void Step(CopyStep step, const QString& strXmlFile);
    void ForgetJudged(const QString& strSource);

    struct FailedCopy
    {
        Job job;
        qint64 llBytes = 0;          // what the copy needs
        qint64 llFreeAtFailure = 0;  // the target's free bytes when it failed
    };

    struct WaitingOrder
    {
        Job job;
        QByteArray state;         // the upload as it was looked at when last tried
        qint64 llSince = 0;       // when that state was first seen
        bool bInProgress = false; // an upload into the data folder was in progress
        bool bCopyWatched = false; // waits for its earlier copy to leave the print-job folder
        bool bMayStand = false;   // copied as it stands once quiet
        // Waiting for files not yet in its data folder: a change that still
        // leaves one of them absent (and the order file as it was) is only
        // noted, not tried.
        QStringList lstAbsent;
        QByteArray xmlStamp;
        QString strCopy;          // the copy it goes to
        // Copied as it stood: not waiting, but looked at again when its
        // upload (not its copy) changes, as a re-send (a picture that
        // arrives after the quiet time).
        bool bCopiedAsItStood = false;
    };

    // What the station knows of a copy in the print-job folder, by the path
    // of its order file.
    struct CopyRecord
    {
        bool bLoaded = false; // a work was made of it since it was last put in place
        bool bHeld = false;   // a work holds it now
    };

    // What the copy thread has told and noted of an upload, by its order
    // file, until the upload is copied or gone (then it is forgotten whole).
    struct UploadRecord
    {
        bool bFailureTold = false;     // its failed copy was told
        bool bWaitTold = false;        // its wait for its upload was told
        bool bReSentTold = false;      // its re-send beside a work was told
        QSet<QString> setTooLargeTold; // its pictures told too large for the station
        qint64 llWaitingSince = -1;    // when it began to wait
        QByteArray quietState;         // the state its quiet time runs for
        qint64 llQuietSince = -1;      // since when
    };

    struct Judged
    {
        QByteArray stamp;
        kvimaging::PictureJudgement judgement;
    };

    std::atomic_bool m_boStop{false};
    std::atomic<qint64> m_llDecodes{0};
    std::atomic<qint64> m_llQuietMs;
    QList<Job> m_lstJobs;
    bool m_boLoopActive = false; // guarded by m_queueMutex
    QString m_strRecordFolder;   // guarded by m_queueMutex
    QList<FailedCopy> m_lstFailed; // guarded by m_queueMutex
    QList<WaitingOrder> m_lstWaiting; // guarded by m_queueMutex
    std::function<qint64(const QString&)> m_freeSpace; // guarded by m_queueMutex
    StepHook m_stepHook;         // guarded by m_queueMutex
    QHash<QString, CopyRecord> m_hashCopies; // guarded by m_queueMutex
    QHash<QString, UploadRecord> m_hashUploads; // the copy thread's own, by the upload's order file
    QHash<QString, Judged> m_hashJudged; // the copy thread's own: arriving files judged, by path
    QHash<QString, QPair<QByteArray, QString>> m_hashNamedFolders; // the copy thread's own: order file -> stamp, data folder
    struct UnnamedFolder
    {
        QString strPath;
        QByteArray state;
        qint64 llSince = 0;
        bool bTold = false;
    };
    QList<UnnamedFolder> m_lstUnnamed; // the copy thread's own
    QString m_strIncomingFolder;       // guarded by m_queueMutex
    QString m_strPrintJobFolder;       // guarded by m_queueMutex
    tessel::FolderWatch m_watch; // the copy thread's own: the waiting orders' incoming folder
    QString m_strWatched;        // the copy thread's own
    QMutex m_queueMutex;
};

#endif
