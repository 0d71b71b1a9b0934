#include "CCopyThread.h"

#include "CopyPlacement.h"
#include "FileBusyProbe.h"
#include "KVTool5.h"
#include "KioskOrder.h"
#include "KioskPaths.h"
#include "KvPictureWhole.h"
#include "ProfileSnapshot.h"
#include "SystemDiagnosis.h"
#include "ThreadHandOver.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

namespace {

// An upload still being written into an order's data folder is normal; an
// order that waits for one this long gets its diagnosis row.
constexpr qint64 kUploadNoticeMs = 5 * 60 * 1000;
// How often orders that wait for their earlier copy to leave the print-job
// folder, and every waiting order when their folder cannot be watched, are
// looked at; an upload in progress is looked at as often as the monitor
// tests a file still being written.
constexpr int kWaitCheckMs = 500;
// The scheduling niceness of the threads that help the copy thread judge an
// order's pictures.
constexpr int kJudgeHelperNice = 10;
constexpr int kBusyCheckMs = 200;
// How often an order that failed to copy looks whether space came back.
constexpr int kSpaceCheckMs = 1000;

std::atomic<qint64> g_llDefaultQuietMs{CCopyThread::kQuietMs};

// The refused uploads, one line each: a hash of the order file's path and a
// hash of the upload as it was refused (names, sizes and times of the order
// file and of every file of its data folder).
const QString kRefusedOrders = QStringLiteral("/RefusedKioskOrders.txt");

QByteArray Hash(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

// What tells one version of a file from another: size, modification and
// change times to the nanosecond, and the inode (a file renamed into place
// is another file). "-" for a path that is not there.
QByteArray FileStamp(const QString& strPath)
{
    struct stat st;
    if (strPath.isEmpty() || ::lstat(QFile::encodeName(strPath).constData(), &st) != 0)
        return QByteArrayLiteral("-");
    return QByteArray::number(qint64(st.st_size)) + ':' + QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' +
           QByteArray::number(qint64(st.st_mtim.tv_nsec)) + ':' + QByteArray::number(qint64(st.st_ctim.tv_sec)) +
           '.' + QByteArray::number(qint64(st.st_ctim.tv_nsec)) + ':' + QByteArray::number(quint64(st.st_ino)) + ':' +
           QByteArray::number(uint(st.st_mode));
}

// One look at an upload: its order file, every entry of its data folder
// (hidden uploads in progress included) and the order file's copy. Any
// arrival, completion, rename or rewrite changes its state.
struct UploadLook
{
    QByteArray xmlStamp;
    QByteArray copyStamp;
    QStringList lstFiles; // the plain files an order holds, as OrderFolderFiles lists them
    QStringList lstLinks;
    QHash<QString, QByteArray> hashStamps; // the plain files by name
    QByteArray uploadState;                // the order file and the data folder
    QByteArray State() const { return uploadState + ' ' + Hash(copyStamp); }
};

UploadLook LookAtUpload(const QString& strXmlFile, const QString& strSource, const QString& strCopy)
{
    UploadLook look;
    look.xmlStamp = FileStamp(strXmlFile);
    look.copyStamp = FileStamp(strCopy);
    QByteArray text = look.xmlStamp + '\n';
    if (!strSource.isEmpty()) {
        text += FileStamp(strSource) + '\n';
        const QFileInfoList entries = QDir(strSource).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& info : entries) {
            const QString strName = info.fileName();
            const QByteArray stamp = FileStamp(info.filePath());
            text += strName.toUtf8() + '\t' + stamp + '\n';
            if (info.isHidden())
                continue;
            if (info.isSymLink())
                look.lstLinks << strName;
            else if (info.isFile()) {
                look.lstFiles << strName;
                look.hashStamps.insert(strName, stamp);
            }
        }
    }
    std::sort(look.lstFiles.begin(), look.lstFiles.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    look.uploadState = Hash(text);
    return look;
}

// Whether an upload is no longer as it was looked at (state of
// LookAtUpload without the copy), or its order file is open for writing.
bool UploadMovedOn(const QString& strXmlFile, const QString& strSource, const QByteArray& uploadState)
{
    return tessel::ProbeFileBusy(strXmlFile) == tessel::FileBusy::Locked ||
           LookAtUpload(strXmlFile, strSource, QString()).uploadState != uploadState;
}

// The upload as a refusal records it: the order file and the plain files.
QByteArray UploadSignature(const UploadLook& look)
{
    QByteArray text = look.xmlStamp + '\n';
    for (const QString& strName : look.lstFiles)
        text += strName.toUtf8() + '\t' + look.hashStamps.value(strName) + '\n';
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

// The rows told of uploads, one line each: a hash of what was told (the
// upload's order file or data folder and the kind of row) and the state of
// the upload it was told for; a row is told once per state of its upload,
// also across starts.
const QString kToldRows = QStringLiteral("/KioskRowsTold.txt");

QList<QByteArray> ToldLines(const QString& strRecordFolder)
{
    QFile file(strRecordFolder + kToldRows);
    if (strRecordFolder.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.size() > (qint64(4) << 20) ? QList<QByteArray>() : file.readAll().split('\n');
}

// True the first time a row of this kind is told of strSubject in this
// state of its upload (recorded then); an empty state is never recorded.
bool FirstTelling(const QString& strRecordFolder, const QString& strSubject, const QString& strKind,
                  const QByteArray& state)
{
    if (strRecordFolder.isEmpty() || state.isEmpty())
        return true;
    const QByteArray key = Hash((strSubject + QLatin1Char('\t') + strKind).toUtf8()) + ' ';
    const QList<QByteArray> lines = ToldLines(strRecordFolder);
    if (lines.contains(key + state))
        return false;
    QByteArray text;
    for (const QByteArray& line : lines)
        if (!line.isEmpty() && !line.startsWith(key))
            text += line + '\n';
    text += key + state + '\n';
    QSaveFile file(strRecordFolder + kToldRows);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size())
        file.commit();
    return true;
}

// An order file read once, whole: its bytes and the stamp it had before
// and after the read (false when it changed meanwhile or cannot be read).
bool ReadOrderFileOnce(const QString& strXmlFile, QByteArray* pBytes, QByteArray* pStamp)
{
    *pStamp = FileStamp(strXmlFile);
    QFile file(strXmlFile);
    // An order file beyond this is no kiosk's: read as no readable order.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *pBytes = file.size() > (qint64(64) << 20) ? QByteArray() : file.readAll();
    return FileStamp(strXmlFile) == *pStamp;
}

// Every key of the station's own sections in the order file strPath (in
// every section of those names) gets an empty value: what a kiosk wrote
// there is not the station's. The file is written again only when such a
// key holds a value.
bool BlankStationKeys(const QString& strPath)
{
    // Read as every reader of the order file reads it: a section whose
    // name a carriage return splits in the bytes is the station's section
    // to the load, and is blanked here as such.
    QFile file(strPath);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) ||
        !doc.setContent(tessel::intake::ProfileSnapshot::TextOf(file.readAll())))
        return true; // no readable order: nothing of it is read
    file.close();
    bool bChanged = false;
    const QDomElement root = doc.documentElement();
    for (QDomElement section = root.firstChildElement(QStringLiteral("Section")); !section.isNull();
         section = section.nextSiblingElement(QStringLiteral("Section"))) {
        if (!tessel::intake::StationOrderSections().contains(section.attribute(QStringLiteral("Name"))))
            continue;
        for (QDomElement key = section.firstChildElement(); !key.isNull(); key = key.nextSiblingElement()) {
            if (key.hasAttribute(QStringLiteral("data")) && !key.attribute(QStringLiteral("data")).isEmpty()) {
                key.setAttribute(QStringLiteral("data"), QString());
                bChanged = true;
            }
        }
    }
    return !bChanged || tessel::intake::WriteFileSynced(strPath, doc.toByteArray(2));
}

// The path of the order file's copy: beside the target data folder, in "xml".
QString CopyPathOf(const QString& strXmlFile, const QString& strTarget)
{
    if (strTarget.isEmpty())
        return QString();
    return strTarget.left(strTarget.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("xml/") +
           strXmlFile.mid(strXmlFile.lastIndexOf(QLatin1Char('/')) + 1);
}

// The folder whose tree holds an order's upload: the one above its "xml".
QString IncomingRootOf(const QString& strXmlFile) { return QFileInfo(QFileInfo(strXmlFile).path()).path(); }

const QString kKioskSection = QStringLiteral("MinilabKiosk");

// How many orders may be listed under one order-file name.
constexpr int kMaxCopyNames = 100;

// Where a file of a copy is written before it is put in place: beside it,
// hidden.
QString StagedPathOf(const QString& strPath)
{
    const int i = strPath.lastIndexOf(QLatin1Char('/'));
    return strPath.left(i + 1) + QLatin1Char('.') + strPath.mid(i + 1) + QStringLiteral(".tessel-new");
}

// The copy an upload goes to. A copy that holds the upload's data folder is
// this order's copy: the copy of its name, or of one of the names
// "<name>_2.xml", "<name>_3.xml", ... beside it, that holds the same data
// folder (an order listed beside another keeps its copy once the first has
// been printed and moved away), else a copy of any other name that holds
// it (the kiosk renamed its order file, or sent the order under a second
// name: bOtherName). An upload naming another data folder is never a
// re-send: it is an order of its own, copied to the copy of its name when
// that is free, else the first of the others that is free (empty when none
// is); strTaken is then the copy under its own name.
struct CopyChoice
{
    QString strCopy;
    QString strTaken;
    bool bOtherName = false;
};

using CopyFinder = std::function<QString(const QString& strXmlFolder, const QString& strDataFolder)>;

CopyChoice ChooseCopy(const QString& strXmlFile, const QString& strTarget, const QString& strDataFolder,
                      const CopyFinder& holding)
{
    CopyChoice choice;
    const QString strFirst = CopyPathOf(strXmlFile, strTarget);
    if (strFirst.isEmpty())
        return choice;
    const QFileInfo first(strFirst);
    const QString strSuffix = first.suffix().isEmpty() ? QString() : QLatin1Char('.') + first.suffix();
    QString strFree;
    QStringList lstFamily;
    for (int n = 1; n <= kMaxCopyNames; ++n) {
        const QString strCopy = n == 1 ? strFirst
                                       : first.path() + QLatin1Char('/') + first.completeBaseName() + QLatin1Char('_') +
                                             QString::number(n) + strSuffix;
        lstFamily << strCopy;
        if (!QFileInfo::exists(strCopy)) {
            if (strFree.isEmpty())
                strFree = strCopy;
        } else if (tessel::intake::ProfileSnapshot(strCopy).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) ==
                   strDataFolder) {
            choice.strCopy = strCopy;
            return choice;
        }
    }
    const QString strOther = holding ? holding(first.path(), strDataFolder) : QString();
    if (!strOther.isEmpty() && !lstFamily.contains(strOther)) {
        choice.strCopy = strOther;
        choice.bOtherName = true;
        return choice;
    }
    if (strFree != strFirst)
        choice.strTaken = strFirst;
    choice.strCopy = strFree;
    return choice;
}

} // namespace

CCopyThread::CCopyThread(QObject* parent) : QThread(parent), m_llQuietMs(g_llDefaultQuietMs.load()) {}

CCopyThread::~CCopyThread()
{
    // What the ended thread left is read and freed here.
    tessel::HandOverAcquire(this);
    QMutexLocker locker(&m_queueMutex);
    m_lstJobs.clear();
    m_lstWaiting.clear();
}

void CCopyThread::SetStepHook(StepHook hook)
{
    QMutexLocker locker(&m_queueMutex);
    m_stepHook = std::move(hook);
}

void CCopyThread::SetQuietTime(qint64 llMs)
{
    m_llQuietMs = llMs;
    m_watch.wake();
}

void CCopyThread::SetDefaultQuietTime(qint64 llMs) { g_llDefaultQuietMs = llMs; }

void CCopyThread::Step(CopyStep step, const QString& strXmlFile)
{
    StepHook hook;
    {
        QMutexLocker locker(&m_queueMutex);
        hook = m_stepHook;
    }
    if (hook)
        hook(step, strXmlFile);
}

void CCopyThread::QueueLocked(const Job& job)
{
    m_lstJobs.append(job);
    // An order reported again is tried again at once, whatever it waited for.
    for (int i = m_lstWaiting.size() - 1; i >= 0; --i)
        if (m_lstWaiting.at(i).job.strXmlFile == job.strXmlFile)
            m_lstWaiting.removeAt(i);
    // An arrival tries the orders that failed to copy again.
    RequeueFailedLocked();
}

void CCopyThread::AddJob(const QString& strXmlFile, const QString& strSourceFolder, const QString& strTargetFolder)
{
    {
        QMutexLocker locker(&m_queueMutex);
        Job job;
        job.strXmlFile = strXmlFile;
        job.strSource = strSourceFolder;
        job.strTarget = strTargetFolder;
        QueueLocked(job);
    }
    m_watch.wake();
}

void CCopyThread::AddArrival(const QString& strXmlFile, const QString& strIncomingFolder,
                             const QString& strPrintJobFolder)
{
    {
        QMutexLocker locker(&m_queueMutex);
        Job job;
        job.strXmlFile = strXmlFile;
        job.strIncoming = strIncomingFolder;
        job.strJobs = strPrintJobFolder;
        QueueLocked(job);
    }
    m_watch.wake();
}

void CCopyThread::CopyLoaded(const QString& strCopyXml)
{
    QMutexLocker locker(&m_queueMutex);
    CopyRecord& record = m_hashCopies[strCopyXml];
    record.bLoaded = true;
    record.bHeld = true;
}

bool CCopyThread::LoadedSincePlaced(const QString& strCopyXml)
{
    QMutexLocker locker(&m_queueMutex);
    return m_hashCopies.value(strCopyXml).bLoaded;
}

void CCopyThread::SetHeldCopies(const QSet<QString>& setCopies)
{
    {
        QMutexLocker locker(&m_queueMutex);
        for (auto it = m_hashCopies.begin(); it != m_hashCopies.end();) {
            it->bHeld = setCopies.contains(it.key());
            it = it->bHeld || it->bLoaded ? std::next(it) : m_hashCopies.erase(it);
        }
        for (const QString& strCopy : setCopies)
            m_hashCopies[strCopy].bHeld = true;
    }
    m_watch.wake();
}

void CCopyThread::RequeueFailedLocked()
{
    for (const FailedCopy& failed : qAsConst(m_lstFailed)) {
        bool bQueued = false;
        for (const Job& job : qAsConst(m_lstJobs))
            bQueued = bQueued || job.strXmlFile == failed.job.strXmlFile;
        if (!bQueued)
            m_lstJobs.append(failed.job);
    }
    m_lstFailed.clear();
}

int CCopyThread::WaitingJobs()
{
    QMutexLocker locker(&m_queueMutex);
    int n = 0;
    for (const WaitingOrder& waiting : qAsConst(m_lstWaiting))
        n += waiting.bCopiedAsItStood ? 0 : 1;
    return n;
}

bool CCopyThread::RequeueChangedUploads(bool bAll, bool bPoll)
{
    QList<WaitingOrder> lst;
    QSet<QString> setHeld;
    {
        QMutexLocker locker(&m_queueMutex);
        lst = m_lstWaiting;
        for (auto it = m_hashCopies.cbegin(); it != m_hashCopies.cend(); ++it)
            if (it->bHeld)
                setHeld.insert(it.key());
    }
    const qint64 llNow = QDateTime::currentMSecsSinceEpoch();
    const qint64 llQuiet = m_llQuietMs;
    QHash<QString, QByteArray> hashRequeue; // order file -> the state to copy as it stands in, or empty
    QHash<QString, QByteArray> hashNoted;   // order file -> its new state, still waiting for an absent file
    QStringList lstGone;
    for (const WaitingOrder& waiting : qAsConst(lst)) {
        if (m_boStop)
            return false;
        const bool bQuiet = waiting.bMayStand && llNow - waiting.llSince >= llQuiet;
        if (!bAll && !(bPoll && (waiting.bInProgress || waiting.bCopyWatched)) && !bQuiet)
            continue;
        if (!QFileInfo::exists(waiting.job.strXmlFile)) {
            lstGone << waiting.job.strXmlFile;
            continue;
        }
        // The copy it was compared with (one of another name holds its data
        // folder, or one of its own name).
        const UploadLook look =
            LookAtUpload(waiting.job.strXmlFile, waiting.job.strSource,
                         waiting.strCopy.isEmpty() ? CopyPathOf(waiting.job.strXmlFile, waiting.job.strTarget)
                                                   : waiting.strCopy);
        // An order copied as it stood is looked at again when its upload
        // changes; its copy is the station's.
        const QByteArray state = waiting.bCopiedAsItStood ? look.uploadState : look.State();
        bool bStillAbsent = false;
        if (!waiting.lstAbsent.isEmpty() && look.xmlStamp == waiting.xmlStamp)
            for (const QString& strName : waiting.lstAbsent)
                bStillAbsent = bStillAbsent || !look.hashStamps.contains(strName);
        // An upload in progress is looked at again at every check: a file
        // that its writer closes changes nothing else.
        if (state != waiting.state && bStillAbsent)
            hashNoted.insert(waiting.job.strXmlFile, state);
        else if (state != waiting.state || (waiting.bInProgress && !bQuiet))
            hashRequeue.insert(waiting.job.strXmlFile, QByteArray());
        else if (waiting.bCopyWatched &&
                 !setHeld.contains(waiting.strCopy))
            hashRequeue.insert(waiting.job.strXmlFile, QByteArray()); // its earlier work was closed
        else if (bQuiet)
            hashRequeue.insert(waiting.job.strXmlFile, state);
    }
    if (hashRequeue.isEmpty() && lstGone.isEmpty() && hashNoted.isEmpty())
        return false;
    QStringList lstGoneSources;
    {
        QMutexLocker locker(&m_queueMutex);
        for (int i = 0; i < m_lstWaiting.size();) {
            WaitingOrder& waiting = m_lstWaiting[i];
            const auto noted = hashNoted.constFind(waiting.job.strXmlFile);
            if (noted != hashNoted.constEnd()) {
                // Still changing: its quiet time starts again.
                waiting.state = noted.value();
                waiting.llSince = llNow;
                UploadRecord& upload = m_hashUploads[waiting.job.strXmlFile];
                upload.quietState = noted.value();
                upload.llQuietSince = llNow;
                ++i;
                continue;
            }
            if (lstGone.contains(waiting.job.strXmlFile)) {
                lstGoneSources << waiting.job.strSource;
                m_lstWaiting.removeAt(i);
                continue;
            }
            const auto it = hashRequeue.constFind(waiting.job.strXmlFile);
            if (it == hashRequeue.constEnd()) {
                ++i;
                continue;
            }
            Job job = waiting.job;
            job.quietState = it.value();
            m_lstJobs.append(job);
            m_lstWaiting.removeAt(i);
        }
    }
    // What was known of an order whose upload went leaves with it.
    for (const QString& strXml : qAsConst(lstGone)) {
        m_hashUploads.remove(strXml);
    }
    for (const QString& strSource : qAsConst(lstGoneSources))
        ForgetJudged(strSource);
    return !hashRequeue.isEmpty();
}

qint64 CCopyThread::NextQuietEnd()
{
    QMutexLocker locker(&m_queueMutex);
    const qint64 llNow = QDateTime::currentMSecsSinceEpoch();
    qint64 llNext = -1;
    for (const WaitingOrder& waiting : qAsConst(m_lstWaiting)) {
        if (!waiting.bMayStand)
            continue;
        const qint64 llLeft = qMax<qint64>(0, waiting.llSince + m_llQuietMs - llNow);
        llNext = llNext < 0 ? llLeft : qMin(llNext, llLeft);
    }
    return llNext;
}

void CCopyThread::ForgetJudged(const QString& strSource)
{
    if (strSource.isEmpty())
        return;
    const QString strPrefix = QDir::cleanPath(strSource) + QLatin1Char('/');
    for (auto it = m_hashJudged.begin(); it != m_hashJudged.end();) {
        if (it.key().startsWith(strPrefix))
            it = m_hashJudged.erase(it);
        else
            ++it;
    }
}

kvimaging::PictureJudgement CCopyThread::JudgeFile(const QString& strPath, const QByteArray& stampLooked)
{
    const auto it = m_hashJudged.constFind(strPath);
    if (it != m_hashJudged.constEnd() && it->stamp == stampLooked)
        return it->judgement;
    ++m_llDecodes;
    const kvimaging::PictureJudgement judgement = kvimaging::JudgePictureFile(strPath);
    // A file that changed while it was judged is judged again at its next
    // look; until then it has not arrived.
    if (FileStamp(strPath) != stampLooked) {
        m_hashJudged.remove(strPath);
        kvimaging::PictureJudgement changing;
        changing.strReason = QStringLiteral("changed while it was judged");
        return changing;
    }
    m_hashJudged.insert(strPath, Judged{stampLooked, judgement});
    return judgement;
}

void CCopyThread::JudgeFilesSideBySide(const QStringList& lstPaths, const QList<QByteArray>& lstStamps)
{
    QList<int> lstTodo;
    for (int i = 0; i < lstPaths.size(); ++i) {
        if (lstPaths.at(i).endsWith(QLatin1String(".kvs"), Qt::CaseInsensitive))
            continue; // judged by its name, without reading it
        const auto it = m_hashJudged.constFind(lstPaths.at(i));
        if (it == m_hashJudged.constEnd() || it->stamp != lstStamps.at(i))
            lstTodo << i;
    }
    const int iThreads = int(qMin<qsizetype>(qBound(1, QThread::idealThreadCount(), 4), lstTodo.size()));
    if (iThreads < 2)
        return; // JudgeFile judges it when asked
    std::vector<kvimaging::PictureJudgement> verdicts(size_t(lstTodo.size()));
    std::vector<char> judged(size_t(lstTodo.size()), 0);
    std::atomic_int next{0};
    auto work = [&](bool bHelper) {
        // The helpers give way to the station's other threads (the screen
        // first): they only use what would stand idle.
        if (bHelper)
            ::setpriority(PRIO_PROCESS, pid_t(::syscall(SYS_gettid)), kJudgeHelperNice);
        for (int k = next++; k < lstTodo.size() && !m_boStop; k = next++) {
            verdicts[size_t(k)] = kvimaging::JudgePictureFile(lstPaths.at(lstTodo.at(k)));
            judged[size_t(k)] = 1;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < iThreads; ++t)
        threads.emplace_back(work, true);
    work(false);
    for (std::thread& thread : threads)
        thread.join();
    for (int k = 0; k < lstTodo.size(); ++k) {
        if (!judged[size_t(k)])
            continue;
        ++m_llDecodes;
        const int i = lstTodo.at(k);
        // One that changed meanwhile is judged again when asked.
        if (FileStamp(lstPaths.at(i)) == lstStamps.at(i))
            m_hashJudged.insert(lstPaths.at(i), Judged{lstStamps.at(i), verdicts[size_t(k)]});
    }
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
        const qint64 llFree = FreeSpace(failed.job.strTarget);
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
    tessel::HandOverAcquire(this);
    start(QThread::LowPriority);
}

bool CCopyThread::StopAndWait(int iTimeoutMs)
{
    m_boStop = true;
    m_watch.wake();
    const bool bEnded = iTimeoutMs < 0 ? wait() : wait(QDeadlineTimer(iTimeoutMs));
    if (bEnded)
        tessel::HandOverAcquire(this);
    return bEnded;
}

void CCopyThread::SetIncomingFolder(const QString& strFolder, const QString& strPrintJobFolder)
{
    {
        QMutexLocker locker(&m_queueMutex);
        m_strIncomingFolder = strFolder;
        m_strPrintJobFolder = strPrintJobFolder;
    }
    m_watch.wake();
}

void CCopyThread::LookForUnnamedFolders(qint64 llNow)
{
    QString strIncoming, strRecords, strJobs;
    {
        QMutexLocker locker(&m_queueMutex);
        strIncoming = m_strIncomingFolder;
        strJobs = m_strPrintJobFolder;
        strRecords = m_strRecordFolder;
    }
    if (strIncoming.isEmpty() || m_boStop) {
        m_lstUnnamed.clear();
        return;
    }
    // What the order files of the incoming folder name (uploads in progress
    // under hidden names too), and what the copies of the print-job folder
    // name (an order copied whose order file was then written over by the
    // next order's is listed).
    QSet<QString> setNamed;
    for (const QString& strRoot : {strIncoming, strJobs}) {
        if (strRoot.isEmpty())
            continue;
        const QFileInfoList xmls = QDir(strRoot + QStringLiteral("/xml"))
                                       .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : xmls)
            setNamed.insert(DataFolderNamedBy(info.filePath()));
    }
    QList<UnnamedFolder> lstNow;
    const qint64 llQuiet = m_llQuietMs;
    const QFileInfoList dirs = QDir(strIncoming).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& dir : dirs) {
        const QString strName = dir.fileName();
        if (dir.isSymLink() || tessel::intake::IsStationFolderName(strName) || setNamed.contains(strName))
            continue;
        UnnamedFolder folder;
        folder.strPath = dir.filePath();
        folder.state = LookAtUpload(QString(), folder.strPath, QString()).uploadState;
        folder.llSince = llNow;
        for (const UnnamedFolder& known : qAsConst(m_lstUnnamed))
            if (known.strPath == folder.strPath && known.state == folder.state) {
                folder.llSince = known.llSince;
                folder.bTold = known.bTold;
            }
        if (!folder.bTold && llNow - folder.llSince >= llQuiet) {
            folder.bTold = true;
            if (FirstTelling(strRecords, folder.strPath, QStringLiteral("named by no order file"), folder.state) &&
                !strRecords.isEmpty()) {
                const QStringList lstFiles = tessel::intake::OrderFolderFiles(folder.strPath);
                InsertSystemDiagnosis(strRecords, kSystemCodeKioskOrderRefused,
                                      QStringLiteral("The incoming folder holds the data folder %1 (%2), which no "
                                                     "order file names: its order file was written over by another "
                                                     "order's or never sent. Nothing of it is listed; ask the kiosk "
                                                     "to send the order again.")
                                          .arg(folder.strPath,
                                               lstFiles.isEmpty() ? QStringLiteral("no files")
                                                                  : DiagnosisNameList(lstFiles, 20)));
            }
        }
        lstNow << folder;
    }
    m_lstUnnamed = lstNow;
}

qint64 CCopyThread::NextUnnamedEnd(qint64 llNow) const
{
    qint64 llNext = -1;
    for (const UnnamedFolder& folder : m_lstUnnamed) {
        if (folder.bTold)
            continue;
        const qint64 llLeft = qMax<qint64>(0, folder.llSince + m_llQuietMs - llNow);
        llNext = llNext < 0 ? llLeft : qMin(llNext, llLeft);
    }
    return llNext;
}

bool CCopyThread::UnnamedPending() const
{
    for (const UnnamedFolder& folder : m_lstUnnamed)
        if (!folder.bTold)
            return true;
    return false;
}

void CCopyThread::SetRecordFolder(const QString& strFolder)
{
    QMutexLocker locker(&m_queueMutex);
    m_strRecordFolder = strFolder;
}

int CCopyThread::QueuedJobs()
{
    QMutexLocker locker(&m_queueMutex);
    return m_lstJobs.size();
}

QString CCopyThread::RecordFolder()
{
    QMutexLocker locker(&m_queueMutex);
    return m_strRecordFolder;
}

QString CCopyThread::CopyHolding(const QString& strXmlFolder, const QString& strDataFolder)
{
    if (strDataFolder.isEmpty())
        return QString();
    const QStringList lstNames = QDir(strXmlFolder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString& strName : lstNames) {
        const QString strPath = strXmlFolder + QLatin1Char('/') + strName;
        if (DataFolderNamedBy(strPath) == strDataFolder)
            return strPath;
    }
    return QString();
}

QString CCopyThread::DataFolderNamedBy(const QString& strXmlFile)
{
    const QByteArray stamp = FileStamp(strXmlFile);
    const auto it = m_hashNamedFolders.constFind(strXmlFile);
    if (it != m_hashNamedFolders.constEnd() && it->first == stamp)
        return it->second;
    // A few hundred order files at most are waiting or listed; what one
    // names is read again only when it changed.
    if (m_hashNamedFolders.size() > 20000)
        m_hashNamedFolders.clear();
    const QString strData =
        tessel::intake::ProfileSnapshot(strXmlFile).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    m_hashNamedFolders.insert(strXmlFile, {stamp, strData});
    return strData;
}

bool CCopyThread::TakeInOtherName(const QString& strCopy, const QString& strXmlFile, const QByteArray& bytes,
                                  const QString& strDataFolder)
{
    using namespace tessel::intake;
    const OrderCopyLock lock(strCopy, this, &m_boStop);
    if (!lock.IsHeld())
        return false;
    const ProfileSnapshot copy(strCopy);
    if (copy.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) != strDataFolder)
        return false;
    const QString strName = QFileInfo(strXmlFile).fileName();
    const QString strCurrent = UploadOrderFileOf(strCopy, IncomingRootOf(strXmlFile));
    if (QFileInfo(strCurrent).fileName() == strName || CopyTookInUpload(copy, strName, bytes))
        return true;
    // Renamed: the copy's upload is this one now.
    if (strCurrent.isEmpty() || !QFileInfo(strCurrent).isFile() ||
        ProfileSnapshot(strCurrent).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) != strDataFolder)
        return CKVTool5().WriteProfile(kKioskSection, QString::fromLatin1(kUploadFileKey),
                                       QFileInfo(strCopy).fileName() == strName ? QString() : strName, strCopy);
    // A second name beside the first.
    QStringList lstOthers =
        copy.Read(kKioskSection, QString::fromLatin1(kOtherUploadsKey)).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    lstOthers << OtherUploadEntry(strName, bytes);
    return CKVTool5().WriteProfile(kKioskSection, QString::fromLatin1(kOtherUploadsKey), lstOthers.join(QLatin1Char('/')),
                                   strCopy);
}

CCopyThread::Result CCopyThread::CopyJob(Job& job, Outcome* pOutcome)
{
    using namespace tessel::intake;
    const QString& strXmlFile = job.strXmlFile;
    QString& strWhy = pOutcome->strWhy;
    Step(CopyStep::Begun, strXmlFile);
    const QString strRecords = RecordFolder();
    if (!QFileInfo(strXmlFile).isFile())
        return Result::Gone;
    if (!job.strIncoming.isEmpty()) {
        job.strSource.clear();
        job.strTarget.clear();
    }
    // An order file still being written is read once its writer is done.
    if (tessel::ProbeFileBusy(strXmlFile) == tessel::FileBusy::Locked) {
        pOutcome->state = LookAtUpload(strXmlFile, job.strSource, CopyPathOf(strXmlFile, job.strTarget)).State();
        strWhy = QStringLiteral("its order file is still being written");
        return Result::Deferred;
    }
    // The order file is read once: what it names, the copy it goes to, its
    // comparison with that copy, its judgement and its copy are all of this
    // read. An order file written again meanwhile is another upload, looked
    // at in its turn.
    QByteArray xmlBytes, xmlStamp;
    if (!ReadOrderFileOnce(strXmlFile, &xmlBytes, &xmlStamp) ||
        tessel::ProbeFileBusy(strXmlFile) == tessel::FileBusy::Locked) {
        pOutcome->state = LookAtUpload(strXmlFile, QString(), QString()).State();
        return QFileInfo(strXmlFile).isFile() ? Result::Deferred : Result::Gone;
    }
    // Its keys and values as the load and the listing read them.
    const ProfileSnapshot file = ProfileSnapshot::FromFileBytes(xmlBytes);
    const QString strUploadName = QFileInfo(strXmlFile).fileName();
    QString strDataFolder = file.Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    // An arrival: the data folder is the one the order file names.
    if (!job.strIncoming.isEmpty()) {
        // Judged by this read: a change of the file after it is a change.
        pOutcome->state = LookAtUpload(strXmlFile, QString(), QString()).State();
        if (!file.IsProfile()) {
            pOutcome->bUnreadable = true;
            strWhy = QStringLiteral("the order file is not a readable order (malformed or truncated XML)");
            const QByteArray signature = Hash(xmlStamp);
            if (RefusedBefore(strRecords, strXmlFile, signature))
                return Result::RefusedBefore;
            RecordRefusal(strRecords, strXmlFile, signature);
            return Result::Refused;
        }
        if (strDataFolder.isEmpty())
            return Result::Unusable;
        QString strPathWhy;
        const QString strSource = ResolveInside(job.strIncoming, strDataFolder, &strPathWhy);
        const QString strTarget = strSource.isEmpty() ? QString() : ResolveInside(job.strJobs, strDataFolder, &strPathWhy);
        if (strSource.isEmpty() || strTarget.isEmpty()) {
            strWhy = QStringLiteral("Data_Folder %1").arg(strPathWhy);
            const QByteArray signature = Hash(xmlStamp);
            if (RefusedBefore(strRecords, strXmlFile, signature))
                return Result::RefusedBefore;
            RecordRefusal(strRecords, strXmlFile, signature);
            return Result::Refused;
        }
        job.strSource = strSource;
        job.strTarget = strTarget;
    } else {
        strDataFolder = QFileInfo(job.strTarget).fileName();
    }
    const QString& strSource = job.strSource;
    const QString& strTarget = job.strTarget;
    // The copy this upload goes to: the copy that holds its data folder
    // (its own earlier copy, under its name or another), or a copy of its
    // own beside another order listed under its name.
    const CopyChoice choice = ChooseCopy(strXmlFile, strTarget, strDataFolder,
                                         [this](const QString& strFolder, const QString& strData) {
                                             return CopyHolding(strFolder, strData);
                                         });
    const QString strCopy = choice.strCopy;
    pOutcome->strCopy = strCopy;
    // The state that decides whether the order is looked at again is taken
    // before anything of it is judged, of the order file as it was read.
    const UploadLook look = LookAtUpload(strXmlFile, strSource, strCopy);
    pOutcome->state = look.State();
    pOutcome->signature = UploadSignature(look);
    Step(CopyStep::Looked, strXmlFile);
    if (look.xmlStamp == "-")
        return Result::Gone;
    if (look.xmlStamp != xmlStamp)
        return Result::Deferred;
    // An earlier upload of this order that its copy took in (under another
    // name, or replaced by a re-send under another name): nothing to do.
    if (!strCopy.isEmpty() && look.copyStamp != "-" &&
        CopyTookInUpload(ProfileSnapshot(strCopy), strUploadName, xmlBytes))
        return Result::InWork;
    const bool bAsItStands = !job.quietState.isEmpty() && job.quietState == pOutcome->state;
    const QFileInfo source(strSource);
    const QFileInfo target(strTarget);
    if (source.isSymLink() || target.isSymLink()) {
        strWhy = QStringLiteral("its data folder is a symbolic link");
        return Result::Failed;
    }
    if (!look.lstLinks.isEmpty()) {
        strWhy = QStringLiteral("its data folder holds symbolic links (%1)").arg(DiagnosisNameList(look.lstLinks));
        return Result::Failed;
    }
    if (!bAsItStands && source.isDir() && FolderHasUploadInProgress(strSource)) {
        strWhy = QStringLiteral("an upload into its data folder is still in progress");
        return Result::Deferred;
    }
    // The load's own checks, on the upload, before anything is copied.
    const QByteArray signature = UploadSignature(look);
    if (RefusedBefore(strRecords, strXmlFile, signature))
        return Result::RefusedBefore;
    // A file is judged as it was looked at: one that was not there then has
    // not arrived.
    const QString strSourceClean = QDir::cleanPath(strSource);
    auto judge = [&](const QString& strPath) {
        // The end stops the judging between any two files.
        if (m_boStop) {
            kvimaging::PictureJudgement stopped;
            stopped.strReason = QStringLiteral("not judged: the station is ending");
            return stopped;
        }
        const QFileInfo info(strPath);
        if (QDir::cleanPath(info.path()) != strSourceClean) {
            ++m_llDecodes;
            return kvimaging::JudgePictureFile(strPath);
        }
        const auto it = look.hashStamps.constFind(info.fileName());
        if (it == look.hashStamps.constEnd()) {
            kvimaging::PictureJudgement absent;
            absent.strReason = QStringLiteral("not there");
            return absent;
        }
        return JudgeFile(strSourceClean + QLatin1Char('/') + info.fileName(), it.value());
    };
    // The pictures of the look are judged side by side first; the order's
    // reading then finds their verdicts.
    {
        QStringList lstPaths;
        QList<QByteArray> lstStamps;
        for (const QString& strName : look.lstFiles) {
            lstPaths << strSourceClean + QLatin1Char('/') + strName;
            lstStamps << look.hashStamps.value(strName);
        }
        JudgeFilesSideBySide(lstPaths, lstStamps);
    }
    KIOSK_ORDER order;
    const KioskOrderRead read = ReadKioskOrder(file, strXmlFile, QFileInfo(strSource).path(), &order, &strWhy,
                                               KioskOrderCheck::Arrival, judge);
    // Read with the judging cut short by the end: tried again at the next
    // start.
    if (m_boStop)
        return Result::Deferred;
    // A refusal holds for the upload as it was looked at. One the kiosk is
    // writing again, or that changed while it was read, is no refusal: what
    // was read may be half a file. It waits for the writer, without a row.
    if (read != KioskOrderRead::Loaded && UploadMovedOn(strXmlFile, strSource, look.uploadState)) {
        strWhy = QStringLiteral("its order file is being written again");
        return Result::Deferred;
    }
    if (read == KioskOrderRead::Refused) {
        RecordRefusal(strRecords, strXmlFile, signature);
        return Result::Refused;
    }
    if (read != KioskOrderRead::Loaded) {
        strWhy.clear();
        return Result::Unusable;
    }
    Step(CopyStep::Judged, strXmlFile);
    // Named at once, whatever else the order still waits for.
    for (const KIOSK_ORDER::CannotTake& c : qAsConst(order.lstCannotTake))
        pOutcome->lstCannotTake.append({c.strName, c.strReason});
    if (strCopy.isEmpty()) {
        strWhy = QStringLiteral("%1 orders are listed under its order file's name already").arg(kMaxCopyNames);
        return Result::Failed;
    }
    const QFileInfo copy(strCopy);
    if (copy.isSymLink() || copy.isDir()) {
        strWhy = QStringLiteral("%1 is not a plain file").arg(strCopy);
        return Result::Failed;
    }
    // A copy and its upload are one unit, compared whole. An upload its copy
    // holds already is listed as it is; a work holds it, or it is on its way
    // into a backup: nothing is left to do.
    const bool bCopyExists = look.copyStamp != "-";
    auto copyTaken = [&](bool* pbMoving) {
        *pbMoving = bCopyExists && !ProfileSnapshot(strCopy).Read(kKioskSection, QStringLiteral("MoveTo")).isEmpty();
        QMutexLocker locker(&m_queueMutex);
        return *pbMoving || m_hashCopies.value(strCopy).bHeld;
    };
    bool bMoving = false;
    const bool bTaken = bCopyExists && copyTaken(&bMoving);
    auto heldWhy = [&] {
        return bMoving ? QStringLiteral("its earlier copy %1 is on its way into its backup").arg(strCopy)
                       : QStringLiteral("a work holds its earlier copy %1").arg(strCopy);
    };
    // A copy on its way into a backup keeps its re-send waiting until it
    // is gone (it is looked at again every half second meanwhile).
    if (bMoving) {
        strWhy = heldWhy();
        return Result::ReSentLoaded;
    }
    QString strDiffers;
    if (bCopyExists && UploadEqualsCopy(&file, strSource, strCopy, strTarget, UploadComparison::Whole, &strDiffers)) {
        strWhy.clear();
        if (bTaken)
            return Result::InWork;
        // The same order under another name (renamed by its kiosk, or sent
        // under a second name): its copy takes the name in, so that its load
        // or deletion removes this upload too.
        if (choice.bOtherName && !TakeInOtherName(strCopy, strXmlFile, xmlBytes, strDataFolder))
            return Result::Deferred;
        pOutcome->bUnchanged = true;
        // A copy made as it stood still waits for what did not arrive.
        if (!ProfileSnapshot(strCopy).Read(kKioskSection, QStringLiteral("NotArrived")).isEmpty())
            pOutcome->stoodState = look.uploadState;
        return Result::Copied;
    }
    // An order file that came before its pictures (or a picture still being
    // written under its own name) is copied once all it names is whole, or
    // as it stands once its upload has been quiet.
    if (!order.lstNotArrived.isEmpty()) {
        strWhy = QStringLiteral("%1 %2 not arrived whole")
                     .arg(DiagnosisNameList(order.lstNotArrived),
                          order.lstNotArrived.size() == 1 ? QStringLiteral("has") : QStringLiteral("have"));
        if (!bAsItStands) {
            for (const QString& strName : qAsConst(order.lstNotArrived))
                if (!look.hashStamps.contains(strName))
                    pOutcome->lstAbsent << strName;
            pOutcome->xmlStamp = look.xmlStamp;
            return Result::Waiting;
        }
        pOutcome->lstNotArrived = order.lstNotArrived;
    }
    // Nothing is listed of an order none of whose pictures is there or is a
    // picture the station takes: its data folder has gone (printed or
    // deleted with its order) or never came, or what came is no picture (a
    // text file under a picture's name) or none the station can take. Its
    // load would give a work of nothing to print. It is told once, in one
    // row naming the files, and looked at again when its upload changes.
    qsizetype iWhole = 0;
    for (const KIOSK_ORDER_JOB& orderJob : qAsConst(order.lstJobs))
        iWhole += orderJob.lstPictures.size();
    if (iWhole == 0 && (!order.lstNotArrived.isEmpty() || !order.lstCannotTake.isEmpty())) {
        QStringList lstNames;
        for (const KIOSK_ORDER::CannotTake& c : qAsConst(order.lstCannotTake))
            lstNames << QStringLiteral("%1 (%2)").arg(c.strName, c.strReason);
        if (!source.isDir())
            strWhy = QStringLiteral("its data folder %1 is not in the incoming folder (its pictures were printed or "
                                    "deleted with their order, or never sent)")
                         .arg(strDataFolder);
        else if (lstNames.isEmpty())
            strWhy = QStringLiteral("not one picture it names has arrived whole (%1)")
                         .arg(DiagnosisNameList(order.lstNotArrived));
        else if (order.lstNotArrived.isEmpty())
            strWhy = QStringLiteral("not one file it names is a picture the station takes (%1)")
                         .arg(DiagnosisNameList(lstNames));
        else
            strWhy = QStringLiteral("not one picture it names has arrived whole and is one the station takes (%1; "
                                    "not arrived whole: %2)")
                         .arg(DiagnosisNameList(lstNames), DiagnosisNameList(order.lstNotArrived));
        // Told in this one row, not picture by picture.
        pOutcome->lstCannotTake.clear();
        pOutcome->lstNotArrived.clear();
        pOutcome->bNoPictures = true;
        // The order's copy is in the print-job folder, whole (its data
        // folder renamed or emptied by its kiosk after the copy): an upload
        // that brings none of its pictures replaces nothing of it. Held by
        // no work, the copy is listed as it is, as it stays listed while the
        // station runs; a work that holds it may be closed, after which the
        // next start lists it. So the upload is not recorded as refused: it
        // stays, watched, and is judged again at every start.
        if (bCopyExists) {
            pOutcome->bCopyStands = !bTaken;
            pOutcome->bRefusalUnrecorded = true;
            return Result::Refused;
        }
        RecordRefusal(strRecords, strXmlFile, signature);
        return Result::Refused;
    }
    // Sent again: a copy a work holds stays as it is, and so does one on its
    // way into a backup (its order file names the backup until the move is
    // done); a copy only listed, or one whose work was closed, is replaced
    // whole.
    if (bTaken) {
        strWhy = heldWhy();
        return Result::ReSentLoaded;
    }
    strWhy.clear();
    if (bCopyExists)
        pOutcome->strReplaced = strDiffers;
    else if (!choice.strTaken.isEmpty())
        pOutcome->strBeside = choice.strTaken;
    // The files are written beside their places under hidden names first and
    // put in place together, under the copy's lock, once the upload is seen
    // unchanged: a load of the copy meanwhile finds it whole as it was. What
    // was written goes again when the copy fails (a full disk must not keep
    // the pictures of an order that cannot be printed); the upload stays.
    QStringList lstStaged; // the places whose staged file is written
    const bool bTargetExisted = QFileInfo(strTarget).isDir();
    auto removeStaged = [&] {
        for (const QString& strFile : qAsConst(lstStaged))
            QFile::remove(StagedPathOf(strFile));
        lstStaged.clear();
        if (!bTargetExisted)
            QDir().rmdir(strTarget);
    };
    if (!QDir().mkpath(strTarget)) {
        strWhy = QStringLiteral("the folder %1 cannot be created").arg(strTarget);
        return Result::NotWritten;
    }
    // A file that could not be copied: what was written goes. A copy that
    // fails because the kiosk replaced or removed a file while it was read
    // (the upload is no longer as it was looked at) is no copy failure to
    // tell: the order waits again, silently, and is copied when the upload
    // has settled; so does a copy ended by the stop. Only a failure of an
    // unchanged upload (a full disk, a file that cannot be written or read)
    // is told.
    auto copyFailed = [&](const QString& strFailure) {
        removeStaged();
        if (m_boStop)
            return Result::Deferred;
        if (UploadMovedOn(strXmlFile, strSource, look.uploadState)) {
            strWhy = QStringLiteral("its upload changed while it was copied");
            return Result::Deferred;
        }
        strWhy = strFailure;
        return Result::NotWritten;
    };
    // The files of the look, each to replace a file of its name; one its
    // copy holds already stays.
    for (const QString& strName : look.lstFiles) {
        if (m_boStop) {
            removeStaged();
            return Result::Deferred;
        }
        const QString strFrom = strSource + QLatin1Char('/') + strName;
        const QString strTo = strTarget + QLatin1Char('/') + strName;
        if (bCopyExists && FilesEqual(strFrom, strTo))
            continue;
        if (!CopyFileVerified(strFrom, StagedPathOf(strTo), true, &m_boStop))
            return copyFailed(QStringLiteral("the picture %1 could not be copied").arg(strName));
        lstStaged << strTo;
        Step(CopyStep::FileWritten, strXmlFile);
    }
    // The order file's copy: the upload's as it was read, with the station's
    // own keys; an earlier copy of the same order file stays as it is (the
    // station writes into it).
    const ProfileSnapshot earlier = bCopyExists ? ProfileSnapshot(strCopy) : ProfileSnapshot();
    const bool bWriteXml = !bCopyExists || !SameOrderFile(file, earlier);
    if (bWriteXml) {
        const QString strStagedXml = StagedPathOf(strCopy);
        if (!tessel::intake::WriteFileSynced(strStagedXml, xmlBytes))
            return copyFailed(QStringLiteral("the order file could not be copied to %1").arg(strCopy));
        lstStaged << strCopy;
        // The values a kiosk wrote under the station's keys are not the
        // station's; a copy made as it stands names what its load leaves
        // out; a copy of another name names its upload and keeps the other
        // uploads its earlier version took in.
        if (!BlankStationKeys(strStagedXml))
            return copyFailed(QStringLiteral("the order file's copy %1 could not be written").arg(strCopy));
        const ProfileSnapshot staged(strStagedXml);
        QList<QStringList> lstKeys;
        if (bAsItStands || staged.Has(kKioskSection, QStringLiteral("NotArrived")))
            lstKeys.append({kKioskSection, QStringLiteral("NotArrived"), pOutcome->lstNotArrived.join(QLatin1Char('/'))});
        const QString strUploadKey = QString::fromLatin1(kUploadFileKey);
        if (QFileInfo(strCopy).fileName() != strUploadName || staged.Has(kKioskSection, strUploadKey))
            lstKeys.append({kKioskSection, strUploadKey,
                            QFileInfo(strCopy).fileName() != strUploadName ? strUploadName : QString()});
        QStringList lstOthers = earlier.Read(kKioskSection, QString::fromLatin1(kOtherUploadsKey))
                                    .split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // The earlier upload a re-send under another name replaces is no
        // order of its own any more.
        const QString strEarlierUpload =
            bCopyExists ? UploadOrderFileOf(strCopy, IncomingRootOf(strXmlFile)) : QString();
        if (!strEarlierUpload.isEmpty() && QFileInfo(strEarlierUpload).fileName() != strUploadName) {
            QByteArray earlierBytes, earlierStamp;
            if (ReadOrderFileOnce(strEarlierUpload, &earlierBytes, &earlierStamp) &&
                ProfileSnapshot::FromFileBytes(earlierBytes).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) ==
                    strDataFolder)
                lstOthers << OtherUploadEntry(QFileInfo(strEarlierUpload).fileName(), earlierBytes);
        }
        lstOthers.removeDuplicates();
        if (!lstOthers.isEmpty() || staged.Has(kKioskSection, QString::fromLatin1(kOtherUploadsKey)))
            lstKeys.append({kKioskSection, QString::fromLatin1(kOtherUploadsKey), lstOthers.join(QLatin1Char('/'))});
        if (!lstKeys.isEmpty() && !CKVTool5().WriteProfiles(lstKeys, strStagedXml))
            return copyFailed(QStringLiteral("the order file's copy %1 could not be written").arg(strCopy));
    }
    Step(CopyStep::Copied, strXmlFile);
    // The copy holds the upload as it was judged only when the upload is
    // still as it was looked at; else the order waits again.
    if (LookAtUpload(strXmlFile, strSource, QString()).uploadState != look.uploadState) {
        removeStaged();
        strWhy = QStringLiteral("its upload changed while it was copied");
        return Result::Deferred;
    }
    {
        const OrderCopyLock lock(strCopy, this, &m_boStop);
        if (!lock.IsHeld()) {
            removeStaged();
            return Result::Deferred;
        }
        // A load of the copy may have come meanwhile: then the copy stays as
        // its work was made of it, and the re-send waits for it.
        const bool bExists = QFileInfo::exists(strCopy);
        bool bMovingNow = false;
        if (bExists && copyTaken(&bMovingNow)) {
            bMoving = bMovingNow;
            removeStaged();
            strWhy = heldWhy();
            return Result::ReSentLoaded;
        }
        // The copy is still the one this upload was compared with: one that
        // came or went meanwhile, or that names another data folder now, is
        // chosen again at the next look.
        if (bExists != bCopyExists ||
            (bExists && ProfileSnapshot(strCopy).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder")) !=
                            strDataFolder)) {
            removeStaged();
            strWhy = QStringLiteral("its copy changed while it was copied");
            return Result::Deferred;
        }
        {
            QMutexLocker locker(&m_queueMutex);
            const auto it = m_hashCopies.find(strCopy);
            if (it != m_hashCopies.end()) {
                pOutcome->bReSent = it->bLoaded;
                it->bLoaded = false;
            }
        }
        // The same order file kept, copied as it stands now: its list of what
        // did not arrive goes in place with the pictures, whole or not at all.
        if (!bWriteXml && (bAsItStands || ProfileSnapshot(strCopy).Has(kKioskSection, QStringLiteral("NotArrived")))) {
            if (!CopyFileVerified(strCopy, StagedPathOf(strCopy), true) ||
                !CKVTool5().WriteProfile(kKioskSection, QStringLiteral("NotArrived"),
                                         pOutcome->lstNotArrived.join(QLatin1Char('/')), StagedPathOf(strCopy))) {
                QFile::remove(StagedPathOf(strCopy));
                return copyFailed(QStringLiteral("the order file's copy %1 could not be written").arg(strCopy));
            }
            lstStaged << strCopy;
        }
        // Whole or not at all, the order file last; a new copy's order file
        // never replaces one that came meanwhile.
        QList<StagedPlacement> lstPlacements;
        for (const QString& strFile : qAsConst(lstStaged))
            lstPlacements.append({StagedPathOf(strFile), strFile, strFile == strCopy && !bExists});
        QString strFailed, strNotPutBack;
        const bool bPlaced = PlaceStagedFiles(lstPlacements, &strFailed, &strNotPutBack);
        lstStaged.clear();
        if (!bPlaced) {
            removeStaged();
            strWhy = QStringLiteral("%1 could not be put in place").arg(strFailed) +
                     (strNotPutBack.isEmpty() ? QString() : QStringLiteral(", and not every place is as it was: ") + strNotPutBack);
            return Result::NotWritten;
        }
        // Replaced whole: what the earlier copy held beyond this upload (the
        // untouched scenes of its load, files only the earlier upload held)
        // belongs to no order any more.
        if ((bCopyExists || pOutcome->bReSent) && bTargetExisted) {
            const QFileInfoList entries =
                QDir(strTarget).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            for (const QFileInfo& entry : entries)
                if (!look.hashStamps.contains(entry.fileName()))
                    QFile::remove(entry.filePath());
        }
    }
    // What did not arrive may come later: the upload is watched, from the
    // state it was copied in.
    if (!pOutcome->lstNotArrived.isEmpty())
        pOutcome->stoodState = look.uploadState;
    Step(CopyStep::Placed, strXmlFile);
    return Result::Copied;
}

void CCopyThread::run()
{
    m_watch.createStopEvent();
    m_strWatched.clear();
    // Ends every run: the watch is closed by this thread, and what it wrote
    // is handed to whoever waits for its end (or starts it again).
    auto end = [this] {
        m_watch.close();
        m_strWatched.clear();
        tessel::HandOverRelease(this);
    };
    for (;;) {
        QList<Job> lstJobs;
        QString strRecordFolder;
        {
            QMutexLocker locker(&m_queueMutex);
            lstJobs = m_lstJobs;
            strRecordFolder = m_strRecordFolder;
        }
        const int n = lstJobs.size();
        QList<WaitingOrder> lstWaiting;
        const qint64 llQuietSeconds = m_llQuietMs / 1000;
        for (int i = 0; i < n; ++i) {
            if (m_boStop) {
                // The jobs not begun stay queued.
                QMutexLocker locker(&m_queueMutex);
                m_boLoopActive = false;
                locker.unlock();
                end();
                return;
            }
            Job job = lstJobs.at(i);
            Outcome outcome;
            const Result result = CopyJob(job, &outcome);
            const QString strXml = job.strXmlFile;
            const QString& strWhy = outcome.strWhy;
            if (m_boStop && result == Result::Deferred)
                continue; // a copy ended by the stop: the job stays queued
            // A picture too large for the station is named once, at the
            // first look that finds it, whether the order is copied now or
            // still waits for other files.
            for (const auto& cannot : qAsConst(outcome.lstCannotTake)) {
                QSet<QString>& setTold = m_hashUploads[strXml].setTooLargeTold;
                if (setTold.contains(cannot.first))
                    continue;
                setTold.insert(cannot.first);
                if (FirstTelling(strRecordFolder, strXml, QStringLiteral("cannot take ") + cannot.first,
                                 outcome.signature) &&
                    !strRecordFolder.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1: the picture %2 is %3; the station cannot "
                                                         "take it. The order is not held back for it: its load "
                                                         "leaves it out and prints the rest.")
                                              .arg(strXml, cannot.first, cannot.second));
            }
            if (result == Result::Gone) {
                m_hashUploads.remove(strXml);
                ForgetJudged(job.strSource);
                continue;
            }
            if (result != Result::Copied && result != Result::NotWritten) {
                // Looked at again when its upload changes, for as long as it
                // takes; an upload in progress is looked at at every check.
                WaitingOrder waiting;
                waiting.job = job;
                waiting.job.quietState.clear();
                waiting.state = outcome.state;
                waiting.bInProgress = result == Result::Deferred;
                waiting.bCopyWatched = result == Result::ReSentLoaded;
                waiting.strCopy = outcome.strCopy;
                waiting.bMayStand = result == Result::Deferred || result == Result::Waiting;
                waiting.lstAbsent = outcome.lstAbsent;
                waiting.xmlStamp = outcome.xmlStamp;
                // The quiet time runs from the first look at this state.
                const qint64 llNow = QDateTime::currentMSecsSinceEpoch();
                UploadRecord& upload = m_hashUploads[strXml];
                if (upload.llQuietSince >= 0 && upload.quietState == waiting.state) {
                    waiting.llSince = upload.llQuietSince;
                } else {
                    waiting.llSince = llNow;
                    upload.quietState = waiting.state;
                    upload.llQuietSince = llNow;
                }
                lstWaiting << waiting;
            }
            if (result == Result::Deferred || result == Result::Waiting) {
                // One row for an order that waits, the first time it waits
                // for its pictures, or when an upload in progress has kept it
                // waiting for long.
                const qint64 llNow = QDateTime::currentMSecsSinceEpoch();
                UploadRecord& upload = m_hashUploads[strXml];
                if (upload.llWaitingSince < 0)
                    upload.llWaitingSince = llNow;
                const bool bTell = result == Result::Waiting || llNow - upload.llWaitingSince > kUploadNoticeMs;
                if (bTell && !upload.bWaitTold) {
                    upload.bWaitTold = true;
                    if (FirstTelling(strRecordFolder, strXml, QStringLiteral("waits"), outcome.signature) &&
                        !strRecordFolder.isEmpty())
                        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                              QStringLiteral("Kiosk order %1 waits for its upload: %2. It is copied "
                                                             "once every picture and scene file it names has "
                                                             "arrived whole, or as it stands once its upload has "
                                                             "not changed for %3 s.")
                                                  .arg(strXml, strWhy)
                                                  .arg(llQuietSeconds));
                }
                continue;
            }
            if (result == Result::ReSentLoaded) {
                UploadRecord& upload = m_hashUploads[strXml];
                if (!upload.bReSentTold) {
                    upload.bReSentTold = true;
                    if (FirstTelling(strRecordFolder, strXml, QStringLiteral("sent again beside its work"),
                                     outcome.signature) &&
                        !strRecordFolder.isEmpty())
                        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                              QStringLiteral("Kiosk order %1 was sent again while %2; the new upload "
                                                             "is copied and listed as an order of its own once "
                                                             "the earlier copy has been printed or closed.")
                                                  .arg(strXml, strWhy));
                }
                continue;
            }
            if (result == Result::Copied) {
                m_hashUploads.remove(strXml);
                ForgetJudged(job.strSource);
                if (!strRecordFolder.isEmpty() && outcome.bReSent)
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was sent again after a work was made of its "
                                                         "earlier copy; it is listed as an order of its own.")
                                              .arg(strXml));
                else if (!strRecordFolder.isEmpty() && !outcome.strReplaced.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was sent again (%2): the re-send replaces its "
                                                         "copy %3 whole, listed once.")
                                              .arg(strXml, outcome.strReplaced, outcome.strCopy));
                if (!strRecordFolder.isEmpty() && !outcome.strBeside.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 names the data folder %2, which the order "
                                                         "listed as %3 does not: it is a new order, listed beside "
                                                         "it as %4.")
                                              .arg(strXml, QFileInfo(job.strTarget).fileName(), outcome.strBeside,
                                                   outcome.strCopy));
                if (!strRecordFolder.isEmpty() && !outcome.lstNotArrived.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was copied as it stands: its upload has not "
                                                         "changed for %2 s and %3 %4 not arrived whole; its load "
                                                         "leaves them out.")
                                              .arg(strXml)
                                              .arg(llQuietSeconds)
                                              .arg(DiagnosisNameList(outcome.lstNotArrived),
                                                   outcome.lstNotArrived.size() == 1 ? QStringLiteral("has")
                                                                                     : QStringLiteral("have")));
                emit copyFinish(outcome.strCopy, strXml);
                if (!outcome.stoodState.isEmpty()) {
                    WaitingOrder watched;
                    watched.job = job;
                    watched.job.quietState.clear();
                    watched.state = outcome.stoodState;
                    watched.llSince = QDateTime::currentMSecsSinceEpoch();
                    watched.strCopy = outcome.strCopy;
                    watched.bCopiedAsItStood = true;
                    lstWaiting << watched;
                }
            } else if (result == Result::RefusedBefore || result == Result::Unusable || result == Result::InWork) {
            } else if (result == Result::Refused && outcome.bCopyStands) {
                if (FirstTelling(strRecordFolder, strXml, QStringLiteral("copy stands"), outcome.state) &&
                    !strRecordFolder.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 brings none of its pictures: %2. Its copy "
                                                         "%3 holds the order whole and is listed as it is; the "
                                                         "upload stays in the incoming folder and is looked at "
                                                         "again when it changes.")
                                              .arg(strXml, strWhy, outcome.strCopy));
                emit copyFinish(outcome.strCopy, strXml);
            } else if (result == Result::Refused) {
                if (!strRecordFolder.isEmpty() &&
                    (!outcome.bRefusalUnrecorded ||
                     FirstTelling(strRecordFolder, strXml, QStringLiteral("not listed"), outcome.state)))
                    InsertSystemDiagnosis(
                        strRecordFolder, kSystemCodeKioskOrderRefused,
                        outcome.bUnreadable
                            ? QStringLiteral("Kiosk order file %1 is not a readable order (malformed or truncated "
                                             "XML); it stays in the incoming folder and is looked at again when it "
                                             "changes.")
                                  .arg(strXml)
                        : outcome.bNoPictures
                            ? QStringLiteral("Kiosk order %1 is not listed: %2. Nothing of it was copied or is "
                                             "printed; it is looked at again when its upload changes.")
                                  .arg(strXml, strWhy)
                            : QStringLiteral("Kiosk order %1 was refused: %2. Nothing of it was copied; it is not "
                                             "tried again until its upload changes.")
                                  .arg(strXml, strWhy));
            } else if (result == Result::Failed) {
                if (!strRecordFolder.isEmpty())
                    InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                          QStringLiteral("Kiosk order %1 was not copied: %2; its upload stays in the "
                                                         "incoming folder and is looked at again when it changes.")
                                              .arg(strXml, strWhy));
            } else {
                // Kept for another try when space comes back or the next
                // order arrives; the row and the warning come once per
                // order until it copies.
                FailedCopy failed;
                failed.job = job;
                failed.job.quietState.clear();
                failed.llBytes = UploadBytes(job.strSource);
                failed.llFreeAtFailure = FreeSpace(job.strTarget);
                {
                    QMutexLocker locker(&m_queueMutex);
                    m_lstFailed.append(failed);
                }
                UploadRecord& upload = m_hashUploads[strXml];
                if (!upload.bFailureTold) {
                    upload.bFailureTold = true;
                    const QString strNote = QStringLiteral("Kiosk order %1 was not copied: %2; its upload stays in "
                                                           "the incoming folder, and the copy is tried again when "
                                                           "space is freed or the next order arrives.")
                                                .arg(strXml, strWhy);
                    if (!strRecordFolder.isEmpty())
                        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused, strNote);
                    emit copyFailed(strXml, strNote);
                }
            }
        }
        {
            QMutexLocker locker(&m_queueMutex);
            // The processed jobs leave the front; the orders that wait for
            // their uploads are looked at below.
            m_lstJobs = m_lstJobs.mid(n);
            for (int i = m_lstWaiting.size() - 1; i >= 0; --i)
                for (const WaitingOrder& waiting : qAsConst(lstWaiting))
                    if (m_lstWaiting.at(i).job.strXmlFile == waiting.job.strXmlFile) {
                        m_lstWaiting.removeAt(i);
                        break;
                    }
            for (const WaitingOrder& waiting : qAsConst(lstWaiting)) {
                // Queued again meanwhile: the queued job tries it.
                bool bQueued = false;
                for (const Job& queued : qAsConst(m_lstJobs))
                    bQueued = bQueued || queued.strXmlFile == waiting.job.strXmlFile;
                if (!bQueued)
                    m_lstWaiting.append(waiting);
            }
            locker.unlock();
            // The data folders no order file names are looked at after
            // every pass (an order file written over is an arrival).
            LookForUnnamedFolders(QDateTime::currentMSecsSinceEpoch());
            locker.relock();
            if (m_boStop ||
                (m_lstJobs.isEmpty() && m_lstFailed.isEmpty() && m_lstWaiting.isEmpty() && !UnnamedPending())) {
                m_boLoopActive = false;
                locker.unlock();
                end();
                return;
            }
            if (!m_lstJobs.isEmpty())
                continue;
        }
        // Only orders that failed or wait: sleep until their folder changes,
        // a check is due, a quiet time ends, or an arrival or a stop wakes.
        qint64 llLastSpaceCheck = QDateTime::currentMSecsSinceEpoch();
        qint64 llLastPoll = llLastSpaceCheck;
        qint64 llLastUnnamed = llLastSpaceCheck;
        while (!m_boStop) {
            QString strRoot;
            bool bFailed = false, bPolled = false, bBusy = false, bOneRoot = true;
            {
                QMutexLocker locker(&m_queueMutex);
                if (!m_lstJobs.isEmpty() || (m_lstFailed.isEmpty() && m_lstWaiting.isEmpty() && !UnnamedPending()))
                    break;
                bFailed = !m_lstFailed.isEmpty();
                for (const WaitingOrder& waiting : qAsConst(m_lstWaiting)) {
                    bPolled = bPolled || waiting.bInProgress || waiting.bCopyWatched;
                    bBusy = bBusy || waiting.bInProgress;
                    const QString strOwn = IncomingRootOf(waiting.job.strXmlFile);
                    if (strRoot.isEmpty())
                        strRoot = strOwn;
                    bOneRoot = bOneRoot && strOwn == strRoot;
                }
            }
            // The waiting orders' incoming folder is watched; orders of
            // several folders are looked at every half second.
            if (!bOneRoot || strRoot.isEmpty())
                strRoot.clear();
            // Only data folders no order file names: their incoming folder.
            if (bOneRoot && strRoot.isEmpty() && UnnamedPending()) {
                QMutexLocker locker(&m_queueMutex);
                strRoot = m_strIncomingFolder;
            }
            if (strRoot != m_strWatched) {
                m_watch.close();
                m_watch.createStopEvent();
                // A folder that cannot be watched is looked at every half
                // second until the waiting orders' folder is another.
                m_strWatched = strRoot;
                if (!strRoot.isEmpty())
                    m_watch.open(strRoot);
                // What changed before the watch began is looked for once;
                // an arrival meanwhile is seen above.
                if (RequeueChangedUploads(true, true))
                    break;
                continue;
            }
            const bool bWatched = m_watch.isOpen();
            const qint64 llNow = QDateTime::currentMSecsSinceEpoch();
            qint64 llTimeout = -1;
            auto sooner = [&llTimeout](qint64 ll) { llTimeout = llTimeout < 0 ? ll : qMin(llTimeout, ll); };
            if (bFailed)
                sooner(qMax<qint64>(0, llLastSpaceCheck + kSpaceCheckMs - llNow));
            const qint64 llPollMs = bBusy ? kBusyCheckMs : kWaitCheckMs;
            if (bPolled || !bWatched)
                sooner(qMax<qint64>(0, llLastPoll + llPollMs - llNow));
            const qint64 llQuiet = NextQuietEnd();
            if (llQuiet >= 0)
                sooner(llQuiet);
            const qint64 llUnnamed = NextUnnamedEnd(llNow);
            if (llUnnamed >= 0)
                sooner(llUnnamed);
            bool bChanged = false;
            if (bWatched) {
                const tessel::FolderWatch::Wait result = m_watch.wait(int(qMin<qint64>(llTimeout, INT_MAX)));
                if (result == tessel::FolderWatch::Wait::Changed) {
                    bChanged = true;
                    m_watch.rearm();
                } else if (result == tessel::FolderWatch::Wait::Failed) {
                    // The folder went: looked at every half second.
                    m_watch.close();
                    m_watch.createStopEvent();
                }
            } else {
                QThread::msleep(ulong(qBound(qint64(0), llTimeout < 0 ? qint64(20) : llTimeout, qint64(20))));
            }
            if (m_boStop)
                break;
            const qint64 llAfter = QDateTime::currentMSecsSinceEpoch();
            if (bFailed && llAfter - llLastSpaceCheck >= kSpaceCheckMs) {
                llLastSpaceCheck = llAfter;
                if (SpaceCameBack()) {
                    QMutexLocker locker(&m_queueMutex);
                    RequeueFailedLocked();
                    break;
                }
            }
            const bool bPoll = llAfter - llLastPoll >= llPollMs;
            if (bPoll)
                llLastPoll = llAfter;
            // A change of the incoming folder, or an unnamed data folder's
            // quiet time at its end: looked at (at most every half second
            // while uploads go on).
            if (UnnamedPending() && ((bChanged && llAfter - llLastUnnamed >= kWaitCheckMs) ||
                                     (NextUnnamedEnd(llAfter) == 0))) {
                llLastUnnamed = llAfter;
                LookForUnnamedFolders(llAfter);
            }
            if (RequeueChangedUploads(bChanged || (bPoll && !bWatched), bPoll))
                break;
        }
    }
}
