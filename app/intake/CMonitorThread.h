#ifndef CMONITOR_THREAD_H
#define CMONITOR_THREAD_H

// The incoming-folder monitor: watches one folder tree and reports each file
// that has finished arriving once, by its full path, through fileArrive. A
// file that some program still holds open (an upload being written) is
// re-tested every 200 ms and reported once it is closed. A file is reported
// once per version of it: a file written again (a kiosk's corrected order
// sent under its name) is reported again, as a restart reports every file
// still in the tree.
//
// The GUI thread constructs, starts, restarts, stops and deletes the
// monitor; the scans run on the monitor's own thread. The owner calls Stop
// before it deletes the object.

#include "FolderWatch.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <climits>

class CMonitorThread : public QThread
{
    Q_OBJECT

public:
    CMonitorThread(const QString& strFolder, QObject* parent = nullptr);
    ~CMonitorThread() override;

    // Stops, stores the folder, creates it with its parents, empties both
    // lists and starts the thread at low priority.
    void StartWatch(const QString& strFolder, QStringList* plstFirst, QStringList* plstSecond);
    // Asks the loop to end, wakes it and waits for the thread (at most
    // iTimeoutMs, -1 without a limit); then no watch is left and the
    // bookkeeping is empty. True when the thread has ended.
    bool Stop(int iTimeoutMs = -1);

    QString WatchedFolder() const { return m_strFolder; }
    // Whether the thread watches its folder now (any thread).
    bool IsWatching() const { return m_boWatching; }
    // The folder of the records database that takes the monitor's
    // diagnosis rows (its folder made again, or why it cannot be). Set
    // while the thread does not run.
    void SetRecordFolder(const QString& strFolder) { m_strRecordFolder = strFolder; }

signals:
    void fileArrive(QString strFileFolder, QString strFileFullPath);

protected:
    void run() override;

private:
    // The watch loop of one run, until a stop or a failed wait.
    void Watch();
    // Makes the watched folder again when it went while it was watched
    // (bWasWatched) or something that is not a folder has its name, and
    // opens the watch on it; false (with a diagnosis row) when it cannot.
    // A folder missing at the start ends the thread without a row.
    bool OpenWatch(bool bWasWatched);
    void Diagnose(const QString& strNote);
    void ScanFolder();
    void RetryPendingFiles();
    void SetWaitTimeout();
    void Report(const QString& strPath);
    // Forgets the reported files that the last whole scan did not meet.
    void ForgetVanished(const QSet<QString>& setSeen);

    std::atomic_bool m_boStop{false};
    std::atomic_bool m_boWatching{false};
    tessel::FolderWatch m_watch; // the change notification and the stop event
    int m_iWaitTimeout = -1;     // 200 while files are pending, else no limit
    QString m_strFolder;
    QString m_strRecordFolder;
    int m_iRemakes = 0; // watches opened in this run
    QStringList m_lstPending;
    QHash<QString, QByteArray> m_hashReported; // path -> the version reported (size, times, inode)
};

#endif
