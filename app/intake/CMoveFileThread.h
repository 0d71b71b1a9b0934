#ifndef CMOVE_FILE_THREAD_H
#define CMOVE_FILE_THREAD_H

// The move thread: moves the orders of printed and closed kiosk works from
// the print-job folder into a backup folder under the processing folder,
// one after the other, rendering PNG thumbnails of the printed scene files
// when asked. The move itself is MoveKioskOrder, which the kiosk loader also
// calls in the GUI thread to bring backed-up orders back.
//
// Once started the thread looks at its queue every 100 ms, and at once when
// a job is added, until StopAndWait; the owner calls StopAndWait before it
// deletes the object.

#include <QList>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <condition_variable>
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
    explicit CMoveFileThread(QObject* parent = nullptr);
    ~CMoveFileThread() override;

    void AddJob(const QString& strXmlFile, const MOVE_TARGET_INFO& target);
    // Sets the stop flag and waits (at most iTimeoutMs, -1 without a limit)
    // for the move in progress to end. True when the thread has ended.
    bool StopAndWait(int iTimeoutMs = -1);
    // The folder of the records database that takes the diagnosis rows.
    void SetRecordFolder(const QString& strFolder);

signals:
    void finish(QString strXMLFile);

protected:
    void run() override;

private:
    std::atomic_bool m_boStop{false};
    QStringList m_lstXmlFiles;
    QList<MOVE_TARGET_INFO*> m_lstTargets;
    QString m_strRecordFolder;
    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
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
// line for each thumbnail that was not written, with the reason.
bool MoveKioskOrder(const QString& strXmlFile, const QString& strMoveToFolder, QString* pstrNewXml, bool bSavePNG,
                    QString* pstrWhy = nullptr, QStringList* plstThumbsNotWritten = nullptr);

#endif
