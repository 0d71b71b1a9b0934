// Looks at every order folder the moment its ".finish" marker appears: on a
// thread of its own, so that it keeps up while the driver waits on a tool.
// A marker promises the print-job manager a complete folder: the client
// record names the folder's order and has one image row per unit, and each
// unit's scene file is there and opens in the scene plug-in, with no file
// that no row names. What is wrong is kept as a fault; the folder is not
// looked at again once it was judged. (A damaged scene file brings up the
// scene plug-in's own error box in the test's GUI thread.)

#ifndef TESSEL_TESTS_JOURNEY_FINISHMARKERWATCH_H
#define TESSEL_TESTS_JOURNEY_FINISHMARKERWATCH_H

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class FinishMarkerWatch
{
public:
    // strPrintJobFolder: the folder whose "clientdata/order" holds the
    // markers; the scene plug-in comes from strProgramFolder.
    FinishMarkerWatch(const QString& strPrintJobFolder, const QString& strProgramFolder);
    ~FinishMarkerWatch();
    FinishMarkerWatch(const FinishMarkerWatch&) = delete;
    FinishMarkerWatch& operator=(const FinishMarkerWatch&) = delete;

    // The order numbers whose markers were looked at, in the order they
    // appeared, and what was found wrong ("<order>: <what>").
    QStringList Judged() const;
    QStringList Faults() const;
    // The files of order folder strOrderSN (hidden ones included) the
    // moment its marker was seen: what the print-job manager could take.
    QStringList FilesAtMarker(const QString& strOrderSN) const;

    // What is wrong with the order folder strOrderSN now (empty when it is
    // complete), through the records database and the scene plug-in; usable
    // from any thread.
    static QStringList FolderFaults(const QString& strPrintJobFolder, const QString& strOrderSN,
                                    const QString& strProgramFolder);

private:
    friend class MarkerWatchWorker;
    void Note(const QString& strOrderSN, const QStringList& lstFiles, const QStringList& lstFaults);

    QThread m_thread;
    mutable QMutex m_mutex;
    QStringList m_lstJudged;
    QStringList m_lstFaults;
    QHash<QString, QStringList> m_files;
};

#endif
