/*
 * Judges each order once when its ".finish" marker appears in the print job folder, and keeps the
 * results for other threads to read. A worker object on the watch's own thread lists the markers,
 * snapshots the order's folder, runs the folder checks and hands the outcome to the owner through
 * Note. The owner's lists are shared between the two threads, so they are touched only under its
 * mutex. Destroying the watch stops that thread before the lists go away.
 */
#include "FinishMarkerWatch.h"

#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "SqlRows.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QImage>
#include <QMetaObject>
#include <QMutexLocker>
#include <QSet>
#include <QTimer>

namespace {

const QString kMarkers = QStringLiteral("/clientdata/order");
const QString kOrderData = QStringLiteral("/clientdata/orderdata/");

} // namespace

// Lives on the watch's thread: the folder watcher, and a look every quarter
// second besides, in case a change comes while a look is under way.
class MarkerWatchWorker : public QObject
{
public:
    MarkerWatchWorker(FinishMarkerWatch* pOwner, const QString& strJobs, const QString& strProgramFolder)
        : m_pOwner(pOwner), m_strJobs(strJobs), m_strProgramFolder(strProgramFolder)
    {
    }

    void Begin()
    {
        // The watcher and timer are made here rather than in the constructor, so they belong to
        // the watch's thread and their signals run Look there. The folder must already exist, as a
        // missing path can't be watched.
        m_pWatcher = new QFileSystemWatcher({m_strJobs + kMarkers}, this);
        connect(m_pWatcher, &QFileSystemWatcher::directoryChanged, this, &MarkerWatchWorker::Look);
        m_pTimer = new QTimer(this);
        connect(m_pTimer, &QTimer::timeout, this, &MarkerWatchWorker::Look);
        m_pTimer->start(250);
        Look();
    }

    void Look()
    {
        // QDir::Time puts the newest first, so Reversed gives the oldest marker first and orders
        // are judged in the order they finished.
        const QStringList lstMarkers =
            QDir(m_strJobs + kMarkers).entryList({QStringLiteral("*.finish")}, QDir::Files, QDir::Time | QDir::Reversed);
        for (QString strName : lstMarkers) {
            // "A12.finish" loses its last seven characters and leaves the order number "A12".
            strName.chop(int(qstrlen(".finish")));
            if (m_judged.contains(strName))
                continue;
            // A marker is judged once, so later changes to the order's folder don't alter its
            // result.
            m_judged.insert(strName);
            // The folder as it stands first, before the judgement's reads.
            const QStringList lstFiles =
                QDir(m_strJobs + kOrderData + strName).entryList(QDir::Files | QDir::Hidden, QDir::Name);
            // FolderFaults runs before Note takes the mutex, so slow disk and plug-in work never
            // holds up a reader.
            m_pOwner->Note(strName, lstFiles, FinishMarkerWatch::FolderFaults(m_strJobs, strName, m_strProgramFolder));
        }
    }

private:
    FinishMarkerWatch* m_pOwner;
    QString m_strJobs;
    QString m_strProgramFolder;
    QFileSystemWatcher* m_pWatcher = nullptr;
    QTimer* m_pTimer = nullptr;
    // Used only on the watch's thread, so it needs no lock.
    QSet<QString> m_judged;
};

FinishMarkerWatch::FinishMarkerWatch(const QString& strPrintJobFolder, const QString& strProgramFolder)
{
    // The markers' folder is there when the watch is made, so a marker can be
    // written at once; the watch looks at those already there first.
    QDir().mkpath(strPrintJobFolder + kMarkers);
    auto* pWorker = new MarkerWatchWorker(this, strPrintJobFolder, strProgramFolder);
    pWorker->moveToThread(&m_thread);
    // The worker has no parent, because an object with one can't change threads; this connection
    // is what frees it.
    QObject::connect(&m_thread, &QThread::finished, pWorker, &QObject::deleteLater);
    // The watch begins on its own thread as the thread starts, so nothing is
    // handed to it through the event queue.
    QObject::connect(&m_thread, &QThread::started, pWorker, &MarkerWatchWorker::Begin);
    m_thread.start();
}

FinishMarkerWatch::~FinishMarkerWatch()
{
    m_thread.quit();
    // The worker holds a bare pointer to this object, so the thread must have ended before the
    // members are destroyed.
    m_thread.wait();
}

QStringList FinishMarkerWatch::Judged() const
{
    QMutexLocker locker(&m_mutex);
    return m_lstJudged;
}

QStringList FinishMarkerWatch::Faults() const
{
    QMutexLocker locker(&m_mutex);
    return m_lstFaults;
}

QStringList FinishMarkerWatch::FilesAtMarker(const QString& strOrderSN) const
{
    QMutexLocker locker(&m_mutex);
    // An order not yet judged gives an empty list, just as an empty folder does; Judged tells the
    // two apart.
    return m_files.value(strOrderSN);
}

void FinishMarkerWatch::Note(const QString& strOrderSN, const QStringList& lstFiles, const QStringList& lstFaults)
{
    // One lock covers all three updates, so an order seen in Judged already has its files and
    // faults in place.
    QMutexLocker locker(&m_mutex);
    m_lstJudged << strOrderSN;
    m_files.insert(strOrderSN, lstFiles);
    for (const QString& strFault : lstFaults)
        m_lstFaults << strOrderSN + QStringLiteral(": ") + strFault;
}

QStringList FinishMarkerWatch::FolderFaults(const QString& strPrintJobFolder, const QString& strOrderSN,
                                            const QString& strProgramFolder)
{
    const QString strFolder = strPrintJobFolder + kOrderData + strOrderSN;
    if (!QFileInfo(strFolder).isDir())
        return {QStringLiteral("no order folder")};
    const QString strDb = strFolder + QStringLiteral("/ClientRecord.sqlite");
    if (!QFileInfo::exists(strDb))
        return {QStringLiteral("no client record")};
    QStringList lstFaults;
    const QStringList lstOrders = tessel::test::QueryRows(strDb, QStringLiteral("SELECT OrderSN FROM OrderTable"));
    // Exactly one row is accepted: a second row fails even if it repeats the same number.
    if (lstOrders != QStringList{strOrderSN})
        lstFaults << QStringLiteral("the client record's orders are %1").arg(lstOrders.join(QLatin1Char(',')));
    QStringList lstRows = tessel::test::QueryRows(strDb, QStringLiteral("SELECT ImagePath FROM ImageTable"));
    lstRows.sort();
    QStringList lstUnits = QDir(strFolder).entryList({QStringLiteral("*.kvs")}, QDir::Files, QDir::Name);
    // Both lists get the same plain string sort, so the comparison below depends on content and
    // not on row order or QDir's collation.
    lstUnits.sort();
    // Needed apart from the comparison, since no rows and no scene files would count as equal.
    if (lstRows.isEmpty())
        lstFaults << QStringLiteral("no image rows");
    // Duplicates count too: rows "1.kvs,1.kvs" against the single file "1.kvs" is a fault.
    if (lstRows != lstUnits)
        lstFaults << QStringLiteral("image rows %1, scene files %2")
                         .arg(lstRows.join(QLatin1Char(',')), lstUnits.join(QLatin1Char(',')));
    // Each unit's scene file opens in the scene plug-in.
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgramFolder + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return lstFaults << QStringLiteral("the scene plug-in does not load");
    for (const QString& strUnit : qAsConst(lstRows)) {
        QImage thumb;
        // A return of 1 isn't enough by itself; the image must also hold something.
        if (pScene->GetThumbnail(strFolder + QLatin1Char('/') + strUnit, &thumb) != 1 || thumb.isNull())
            lstFaults << QStringLiteral("%1 does not open as a scene").arg(strUnit);
    }
    tool.ReleaseRZ7Class(&pScene);
    return lstFaults;
}
