#ifndef INTAKE_TEST_SUPPORT_H
#define INTAKE_TEST_SUPPORT_H

// What the intake tests share: a records database for diagnosis rows, the
// notes written into it, a listing of every file below a folder (to see
// that nothing was written outside the station's folders), a key of an
// order or settings file, and a scene file with one photo.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace tessel::test {

// Copies the default records database into strFolder as "Record.sqlite".
bool MakeRecordsDatabase(const QString& strFolder);
// The notes of the system diagnosis rows of strFolder + "/Record.sqlite".
QStringList DiagnosisNotes(const QString& strFolder);
// Every file below strFolder, relative to it, sorted.
QStringList FilesBelow(const QString& strFolder);
// The value of strKey in strSection of the profile file strFile, "<none>"
// when it is not there.
QString ProfileValue(const QString& strFile, const QString& strSection, const QString& strKey);
// Writes a scene of w x h with one dark cyan photo to strPath.
bool MakeSceneFile(const QString& strPath, int w, int h);
// Writes bytes to strPath whole (its folder made, an earlier file replaced).
bool Write(const QString& strPath, const QByteArray& bytes);
// The bytes of strPath, empty when it cannot be read.
QByteArray Read(const QString& strPath);

} // namespace tessel::test


// Brings a worker thread's string signal into the test's thread before a
// QSignalSpy records it: a spy on the thread object itself would be filled
// by the worker while the test reads it. Spy on relayed1 / relayed2.
class StringSignalRelay : public QObject
{
    Q_OBJECT
public:
    template <class Sender>
    StringSignalRelay(Sender* pSender, void (Sender::*signal)(QString))
    {
        connect(pSender, signal, this, &StringSignalRelay::relayed1, Qt::QueuedConnection);
    }
    template <class Sender>
    StringSignalRelay(Sender* pSender, void (Sender::*signal)(QString, QString))
    {
        connect(pSender, signal, this, &StringSignalRelay::relayed2, Qt::QueuedConnection);
    }
signals:
    void relayed1(QString);
    void relayed2(QString, QString);
};

#endif
