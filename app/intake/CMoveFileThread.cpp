#include "CMoveFileThread.h"

#include "BackupBooks.h"
#include "BackupSteps.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "KioskPaths.h"
#include "ProfileSnapshot.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"

#include <QBuffer>
#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <memory>

using namespace tessel::intake;

CMoveFileThread::CMoveFileThread(QObject* parent) : QThread(parent) {}

CMoveFileThread::~CMoveFileThread()
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    m_lstJobs.clear();
    m_lstDelayed.clear();
}

void CMoveFileThread::Post(Job job, int iDelayMs)
{
    int iAhead = 0;
    bool bDropped = false;
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        if (m_boStop) {
            bDropped = true;
        } else if (iDelayMs > 0) {
            job.due = std::chrono::steady_clock::now() + std::chrono::milliseconds(iDelayMs);
            auto it = m_lstDelayed.begin();
            while (it != m_lstDelayed.end() && it->due <= job.due)
                ++it;
            m_lstDelayed.insert(it, job);
        } else {
            iAhead = int(m_lstJobs.size()) + (m_strRunning.isEmpty() ? 0 : 1);
            m_lstJobs.push_back(job);
        }
        m_queueChanged.notify_all();
    }
    if (bDropped) {
        if (job.abandon)
            job.abandon();
        return;
    }
    BackupStepReached(BackupStep::Queued, job.strWhat, iAhead);
}

void CMoveFileThread::AddJob(const QString& strXmlFile, const MOVE_TARGET_INFO& target)
{
    Post({QStringLiteral("the move of %1 into %2").arg(strXmlFile, target.strMoveToFolder),
          [this, strXmlFile, target] { Move(strXmlFile, target, false); }, {}, {}});
}

void CMoveFileThread::AddBackupJob(const QString& strXmlFile, const MOVE_TARGET_INFO& target,
                                   const QString& strProcessFolder, int64_t llQuota)
{
    Post({QStringLiteral("the move of %1 into %2").arg(strXmlFile, target.strMoveToFolder),
          [this, strXmlFile, target, strProcessFolder, llQuota] {
              BackupMove(strXmlFile, target, strProcessFolder, llQuota);
          },
          {}, {}});
}

bool CMoveFileThread::ReturnOrder(const QString& strXmlFile, const QString& strJobsFolder, const QString& strAttribute,
                                  QString* pstrNewXml, QString* pstrWhy)
{
    struct Result
    {
        std::mutex mutex;
        std::condition_variable ended;
        bool bEnded = false;
        bool bMoved = false;
        QString strNewXml, strWhy;
    };
    auto pResult = std::make_shared<Result>();
    const QString strBackup = strXmlFile.left(qMax(0, strXmlFile.lastIndexOf(QLatin1Char('/')) - 4));
    const QString strProcess = strBackup.left(qMax(0, strBackup.lastIndexOf(QLatin1Char('/'))));
    auto end = [pResult](bool bMoved, const QString& strNewXml, const QString& strWhy) {
        std::lock_guard<std::mutex> lock(pResult->mutex);
        pResult->bMoved = bMoved;
        pResult->strNewXml = strNewXml;
        pResult->strWhy = strWhy;
        pResult->bEnded = true;
        pResult->ended.notify_all();
    };
    Post({QStringLiteral("the return of %1 into %2").arg(strXmlFile, strJobsFolder),
          [strXmlFile, strJobsFolder, strAttribute, strBackup, strProcess, end] {
              QString strNewXml, strWhy;
              const bool bMoved = MoveKioskOrder(strXmlFile, strJobsFolder, &strNewXml, false, &strWhy);
              // Only an order file that came back takes its marks (never a
              // new file of one key); it loses its backup's marks in the
              // same write, so that no later start moves it back.
              if (bMoved && QFileInfo::exists(strNewXml)) {
                  if (!UncountReturnedOrder(strBackup, strNewXml, strProcess, strAttribute, &strWhy)) {
                      end(false, QString(), strWhy);
                      return;
                  }
              } else if (bMoved) {
                  end(false, QString(), QStringLiteral("its order file did not come back"));
                  return;
              }
              end(bMoved, strNewXml, strWhy);
          },
          [end] { end(false, QString(), QStringLiteral("the station was ending")); }, {}});
    std::unique_lock<std::mutex> lock(pResult->mutex);
    pResult->ended.wait(lock, [&] { return pResult->bEnded; });
    if (pstrNewXml)
        *pstrNewXml = pResult->strNewXml;
    if (pstrWhy)
        *pstrWhy = pResult->strWhy;
    return pResult->bMoved;
}

void CMoveFileThread::AddStartJobs(const QString& strJobsFolder, const QString& strProcessFolder, int64_t llQuota)
{
    Post({QStringLiteral("the start's work on the backups of %1").arg(strProcessFolder),
          [this, strJobsFolder, strProcessFolder, llQuota] { StartWork(strJobsFolder, strProcessFolder, llQuota); },
          {}, {}});
}

int CMoveFileThread::PendingJobs() const
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    return int(m_lstJobs.size() + m_lstDelayed.size()) + (m_strRunning.isEmpty() ? 0 : 1);
}

bool CMoveFileThread::StopAndWait(int iTimeoutMs)
{
    std::deque<Job> lstDropped;
    QString strRecordFolder;
    QStringList lstStopped;
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        const bool bFirst = !m_boStop;
        m_boStop = true;
        lstDropped.swap(m_lstJobs);
        for (Job& job : m_lstDelayed)
            lstDropped.push_back(std::move(job));
        m_lstDelayed.clear();
        if (bFirst && !m_strRunning.isEmpty())
            lstStopped << m_strRunning;
        for (const Job& job : lstDropped)
            lstStopped << job.strWhat;
        m_lstStopped << lstStopped;
        strRecordFolder = m_strRecordFolder;
        m_queueChanged.notify_all();
    }
    BackupStepReached(BackupStep::Stopping, QString());
    for (Job& job : lstDropped)
        if (job.abandon)
            job.abandon();
    const bool bEnded = iTimeoutMs < 0 ? wait() : wait(QDeadlineTimer(iTimeoutMs));
    if (!lstStopped.isEmpty() && !strRecordFolder.isEmpty())
        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                              QStringLiteral("The station ended before this backup work was done (%1): %2. The next "
                                             "start takes it up again.")
                                  .arg(bEnded ? QStringLiteral("stopped") : QStringLiteral("still ending"),
                                       lstStopped.join(QStringLiteral("; "))));
    return bEnded;
}

QStringList CMoveFileThread::StoppedWork() const
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    return m_lstStopped;
}

void CMoveFileThread::SetRecordFolder(const QString& strFolder)
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    m_strRecordFolder = strFolder;
}

void CMoveFileThread::SetThumbRetryDelay(int iMs) { m_iThumbRetryMs = qMax(0, iMs); }

void CMoveFileThread::Diagnose(const QString& strNote)
{
    QString strRecordFolder;
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        strRecordFolder = m_strRecordFolder;
    }
    if (!strRecordFolder.isEmpty())
        InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused, strNote);
}

void CMoveFileThread::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> locker(m_queueMutex);
            for (;;) {
                if (m_boStop) {
                    locker.unlock();
                    emit finish(QString());
                    return;
                }
                const auto now = std::chrono::steady_clock::now();
                while (!m_lstDelayed.empty() && m_lstDelayed.front().due <= now) {
                    m_lstJobs.push_back(std::move(m_lstDelayed.front()));
                    m_lstDelayed.pop_front();
                }
                if (!m_lstJobs.empty())
                    break;
                if (m_lstDelayed.empty())
                    m_queueChanged.wait(locker);
                else
                    m_queueChanged.wait_until(locker, m_lstDelayed.front().due);
            }
            job = std::move(m_lstJobs.front());
            m_lstJobs.pop_front();
            m_strRunning = job.strWhat.isEmpty() ? QStringLiteral("a job") : job.strWhat;
        }
        job.work();
        job = Job();
        std::lock_guard<std::mutex> locker(m_queueMutex);
        m_strRunning.clear();
    }
}

void CMoveFileThread::BackupMove(const QString& strXmlFile, const MOVE_TARGET_INFO& target,
                                 const QString& strProcessFolder, int64_t llQuota)
{
    // The order file is written (its count, a refusal) and moved under the
    // copy's lock: a re-send's copy is never put in place meanwhile.
    const tessel::intake::OrderCopyLock lock(strXmlFile, this, &m_boStop);
    if (!lock.IsHeld())
        return; // the stop: the next start takes the move up again
    // Moved already (a start's resume behind its request), or gone.
    if (!QFileInfo::exists(strXmlFile))
        return;
    CKVTool5 tool;
    auto refuse = [&](const QString& strWhy) {
        // The order stays where it is and no longer names the backup.
        tool.WriteProfiles({{QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"), QString()},
                            {QStringLiteral("MinilabKiosk"), QStringLiteral("MoveThumbs"), QString()},
                            {QStringLiteral("MinilabKiosk"), QStringLiteral("MoveName"), QString()},
                            {QStringLiteral("MinilabKiosk"), QStringLiteral("MoveFolder"), QString()}},
                           strXmlFile);
        Diagnose(QStringLiteral("Kiosk order %1 stays where it is, not moved to %2: %3.")
                     .arg(strXmlFile, target.strMoveToFolder, strWhy));
    };
    const QString strDataFolder =
        ProfileSnapshot(strXmlFile).Read(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"));
    if (strDataFolder.isEmpty()) {
        refuse(QStringLiteral("its order file names no data folder"));
        return;
    }
    // A print of the order before it was sent again and printed anew: its
    // backup is replaced as a whole (and leaves the books) before this one
    // is counted and moved.
    if (RemoveEarlierBackup(strXmlFile, target.strMoveToFolder, strProcessFolder, &m_boStop) ==
        EarlierBackup::Stopped)
        return;
    // Its place in the backup, chosen once and kept in its marks (another
    // order under its names is kept beside it, under names of its own).
    bool bChosenNow = false;
    const BackupPlace place = ChooseBackupPlace(strXmlFile, target.strMoveToFolder, &bChosenNow);
    if (bChosenNow && (place.strXmlName != QFileInfo(strXmlFile).fileName() || place.strDataFolder != strDataFolder)) {
        if (!tool.WriteProfiles({{QStringLiteral("MinilabKiosk"), QStringLiteral("MoveName"), place.strXmlName},
                                 {QStringLiteral("MinilabKiosk"), QStringLiteral("MoveFolder"), place.strDataFolder}},
                                strXmlFile)) {
            refuse(QStringLiteral("its order file cannot be written"));
            return;
        }
        Diagnose(QStringLiteral("Kiosk order %1 goes into %2 as %3 with its pictures in %4: another order has its "
                                "names there and is kept.")
                     .arg(strXmlFile, target.strMoveToFolder, QStringLiteral("xml/") + place.strXmlName,
                          place.strDataFolder));
    }
    QString strWhy;
    switch (CountBackupOrder(strXmlFile, target.strMoveToFolder, strProcessFolder, llQuota, &m_boStop, &strWhy)) {
    case BackupCount::Stopped:
        return;
    case BackupCount::Refused:
        refuse(strWhy);
        return;
    default:
        break;
    }
    Move(strXmlFile, target, false);
}

void CMoveFileThread::Move(const QString& strXmlFile, const MOVE_TARGET_INFO& target, bool bRetry)
{
    const tessel::intake::OrderCopyLock lock(strXmlFile, this, &m_boStop);
    if (!lock.IsHeld())
        return;
    QString strNewXml, strWhy;
    QStringList lstNotWritten, lstNotRendered;
    const BackupPlace place = BackupPlaceOf(ProfileSnapshot(strXmlFile), target.strMoveToFolder);
    const bool bMoved = MoveKioskOrder(strXmlFile, target.strMoveToFolder, &strNewXml, target.bSavePNG, &strWhy,
                                       &lstNotWritten, &lstNotRendered, &m_boStop, place.strXmlName,
                                       place.strXmlName.isEmpty() ? QString() : place.strDataFolder);
    if (!lstNotRendered.isEmpty())
        Diagnose(QStringLiteral("Kiosk order %1: printed scenes that cannot be rendered were moved into %2 without "
                                "thumbnails: %3.")
                     .arg(strXmlFile, target.strMoveToFolder, lstNotRendered.join(QStringLiteral("; "))));
    if (!lstNotWritten.isEmpty() && !m_boStop) {
        if (!bRetry) {
            // Tried once more in this run, after the delay; the move goes
            // on then (the order was counted).
            Post({QStringLiteral("the thumbnails of %1").arg(strXmlFile),
                  [this, strXmlFile, target] {
                      if (!QFileInfo::exists(strXmlFile))
                          return;
                      BackupStepReached(BackupStep::ThumbRetry, strXmlFile);
                      Move(strXmlFile, target, true);
                  },
                  {}, {}},
                 qMax(1, m_iThumbRetryMs.load()));
        } else {
            Diagnose(QStringLiteral("Kiosk order %1: thumbnails of its printed scenes could not be written into %2 "
                                    "(tried twice): %3. Their scenes stay with the order, whose move the next start "
                                    "takes up again.")
                         .arg(strXmlFile, target.strMoveToFolder, lstNotWritten.join(QStringLiteral("; "))));
        }
    }
    if (bMoved)
        emit finish(strXmlFile);
    else if (!strWhy.isEmpty())
        Diagnose(QStringLiteral("Kiosk order %1 was not moved to %2: %3.").arg(strXmlFile, target.strMoveToFolder, strWhy));
}

void CMoveFileThread::StartWork(const QString& strJobsFolder, const QString& strProcessFolder, int64_t llQuota)
{
    // A crash between the writes of a count leaves a total that its rings
    // do not give.
    if (llQuota > 0)
        RecountBackupTotal(strProcessFolder);
    // Moves into a backup that a crash or a quit cut off (or that had not
    // begun), counted unless they were.
    const QDir xmlDir(strJobsFolder + QStringLiteral("/xml"));
    for (const QString& strName : xmlDir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        if (m_boStop)
            return;
        const QString strXml = xmlDir.filePath(strName);
        const ProfileSnapshot order(strXml);
        const QString strMoveTo = order.Read(QStringLiteral("MinilabKiosk"), QStringLiteral("MoveTo"));
        if (strMoveTo.isEmpty())
            continue;
        if (!PathIsInside(strProcessFolder, strMoveTo)) {
            Diagnose(QStringLiteral("Kiosk order %1 names %2 as its backup, which is outside the processing folder; "
                                    "it stays where it is.")
                         .arg(strXml, strMoveTo));
            continue;
        }
        BackupMove(strXml,
                   MOVE_TARGET_INFO{strMoveTo, order.Read(QStringLiteral("MinilabKiosk"), QStringLiteral("MoveThumbs")) ==
                                                   QLatin1String("1")},
                   strProcessFolder, llQuota);
    }
    if (m_boStop)
        return;
    SettleBackupBooks(strProcessFolder, llQuota, &m_boStop);
}

namespace {

// Whether two order files are the same order: the same bytes, or the same
// but for the station's own marks (section "MinilabKiosk": the backup a
// request named, its id and count mark), which every request writes anew.
bool SameOrderFile(const QString& strA, const QString& strB)
{
    if (tessel::intake::FilesEqual(strA, strB))
        return true;
    auto withoutMarks = [](const QString& strFile, QString* pstrText) {
        QFile file(strFile);
        QDomDocument doc;
        if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
            return false;
        QDomElement root = doc.documentElement();
        for (QDomElement e = root.firstChildElement(); !e.isNull();) {
            const QDomElement next = e.nextSiblingElement();
            if (e.attribute(QStringLiteral("Name")) == QLatin1String("MinilabKiosk"))
                root.removeChild(e);
            e = next;
        }
        *pstrText = doc.toString(-1);
        return true;
    };
    QString strTextA, strTextB;
    return withoutMarks(strA, &strTextA) && withoutMarks(strB, &strTextB) && strTextA == strTextB;
}

// Whether the printed-information file marks a listed file as a printed
// scene: its own name holds a non-empty value in "FinishPrinted".
bool MarkedPrintedScene(const tessel::intake::ProfileSnapshot& info, const QString& strName)
{
    return strName.endsWith(QLatin1String(".kvs"), Qt::CaseInsensitive) &&
           !info.Read(QStringLiteral("FinishPrinted"), strName).isEmpty();
}

// Writes the image whole as a PNG file: encoded first, then into a new file
// beside it, renamed over the name only once every byte is in it, so that a
// full disk or a crash never leaves a truncated thumbnail under the name.
// The writes go to the file unbuffered: a write that the disk cuts short
// shows in its count. False with the reason when it is not written.
bool WritePngWhole(const QImage& image, const QString& strPath, QString* pstrWhy)
{
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        if (!writer.write(image)) {
            *pstrWhy = writer.errorString();
            return false;
        }
    }
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *pstrWhy = file.errorString();
        return false;
    }
    const qint64 iWritten = file.write(bytes);
    if (iWritten != bytes.size() || file.size() != bytes.size()) {
        *pstrWhy = file.error() != QFileDevice::NoError
                       ? file.errorString()
                       : QStringLiteral("%1 of its %2 bytes written").arg(qMax<qint64>(0, iWritten)).arg(bytes.size());
        // The new file goes with the QSaveFile, uncommitted.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *pstrWhy = file.errorString();
        return false;
    }
    return true;
}

} // namespace

bool MoveKioskOrder(const QString& strXmlFile, const QString& strMoveToFolder, QString* pstrNewXml, bool bSavePNG,
                    QString* pstrWhy, QStringList* plstThumbsNotWritten, QStringList* plstScenesNotRendered,
                    const std::atomic_bool* pboStop, const QString& strAsName, const QString& strAsFolder)
{
    auto refuse = [&](const QString& strWhy) {
        if (pstrWhy)
            *pstrWhy = strWhy;
        return false;
    };
    const int iSlash = strXmlFile.lastIndexOf(QLatin1Char('/'));
    const QString strName = strXmlFile.mid(iSlash + 1);
    const QString strBase = strXmlFile.left(qMax(0, iSlash - 4));
    CKVTool5 tool;
    QString strDataFolder, strBarcode;
    tool.ReadProfile(QStringLiteral("JobInfo"), QStringLiteral("Data_Folder"), strDataFolder, QString(), strXmlFile);
    tool.ReadProfile(QStringLiteral("JobInfo"), QStringLiteral("Barcode"), strBarcode, QString(), strXmlFile);
    if (strDataFolder.isEmpty())
        return false;
    QString strWhy;
    const QString strSource = tessel::intake::ResolveInside(strBase, strDataFolder, &strWhy);
    if (strSource.isEmpty())
        return refuse(QStringLiteral("its data folder: %1").arg(strWhy));
    if (tessel::intake::ResolveInside(strMoveToFolder, strDataFolder, &strWhy).isEmpty())
        return refuse(QStringLiteral("its data folder in the destination: %1").arg(strWhy));
    if (!strBarcode.isEmpty() && !tessel::intake::IsOrderName(strBarcode))
        return refuse(QStringLiteral("its barcode \"%1\" is not a plain name or is one of the station's own")
                          .arg(strBarcode));
    if (!tessel::intake::IsPlainPathComponent(strName))
        return refuse(QStringLiteral("its order file name is not a plain name"));
    const QString strNewName = strAsName.isEmpty() ? strName : strAsName;
    const QString strNewFolder = strAsFolder.isEmpty() ? strDataFolder : strAsFolder;
    if (!tessel::intake::IsPlainPathComponent(strNewName))
        return refuse(QStringLiteral("its order file name in the destination is not a plain name"));
    if (strNewFolder != strDataFolder && tessel::intake::ResolveInside(strMoveToFolder, strNewFolder, &strWhy).isEmpty())
        return refuse(QStringLiteral("its data folder in the destination: %1").arg(strWhy));

    const QString strInfoFile =
        strMoveToFolder.left(strMoveToFolder.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/PrintedInfo/") + strName;
    const QString strPngFolder =
        strMoveToFolder + QStringLiteral("/png") + (strBarcode.isEmpty() ? QString() : QLatin1Char('/') + strBarcode);
    const QString strNewXml = strMoveToFolder + QStringLiteral("/xml/") + strNewName;
    if (pstrNewXml)
        *pstrNewXml = strNewXml;
    const QString strTarget = strMoveToFolder + QLatin1Char('/') + strNewFolder + QLatin1Char('/');
    tessel::intake::BackupStepReached(tessel::intake::BackupStep::MoveBegin, strXmlFile);
    QDir().mkpath(strTarget);
    QDir().mkpath(strMoveToFolder + QStringLiteral("/xml"));

    CKvMonScene5* pScene = nullptr;
    if (bSavePNG) {
        QDir().mkpath(strPngFolder);
        pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvMonScene5")));
    }
    const tessel::intake::ProfileSnapshot info(bSavePNG ? strInfoFile : QString());
    QStringList lstLinks;
    const QStringList lstFiles = tessel::intake::OrderFolderFiles(strSource, &lstLinks);
    QStringList lstCopied;
    int iMoved = 0;
    // Printed scenes whose thumbnails could not be written stay with the
    // order; the order's next move (the move thread's later try, or the
    // start's: the order file keeps naming the backup) renders them again.
    QStringList lstNotWritten;
    bool bStopped = false;
    for (const QString& strFile : lstFiles) {
        // A stop ends the move between files; the rest stays with the order
        // file, whose copy goes into the backup, for the next start.
        if (pboStop && pboStop->load()) {
            bStopped = true;
            break;
        }
        const QString strFrom = strSource + QLatin1Char('/') + strFile;
        if (bSavePNG && MarkedPrintedScene(info, strFile)) {
            const QString strPng = strPngFolder + QLatin1Char('/') + QFileInfo(strFile).completeBaseName() +
                                   QStringLiteral(".png");
            QString strWhy;
            QImage image;
            if (!pScene) {
                lstNotWritten << QStringLiteral("%1 (the scene plug-in cannot be loaded)").arg(strPng);
                continue;
            }
            pScene->SetFileRelativeFolder(strSource);
            if (pScene->LoadFile(strFrom, 0) > 0)
                image = pScene->GetMonImage();
            // A scene that cannot be rendered gets no thumbnail, now or
            // later: it is named and moved.
            if (image.isNull()) {
                if (QStringList* pList = plstScenesNotRendered ? plstScenesNotRendered : plstThumbsNotWritten)
                    *pList << QStringLiteral("%1 (%2 cannot be rendered)").arg(strPng, strFrom);
            } else if (!WritePngWhole(image, strPng, &strWhy)) {
                lstNotWritten << QStringLiteral("%1 (%2)").arg(strPng, strWhy);
                continue;
            }
        }
        // On one disk the file is renamed into the backup. An existing file
        // of the name stays; the source then goes only when the two hold the
        // same bytes.
        if (tessel::intake::RenameFileNoReplace(strFrom, strTarget + strFile))
            ++iMoved;
        else if (tessel::intake::CopyFileVerified(strFrom, strTarget + strFile, false, pboStop))
            lstCopied << strFrom;
        tessel::intake::BackupStepReached(tessel::intake::BackupStep::MoveFileMoved, strTarget + strFile);
    }
    // The printed-information record goes once no thumbnail is left to
    // write.
    if (bSavePNG && lstNotWritten.isEmpty() && !bStopped)
        QFile::remove(strInfoFile);
    if (plstThumbsNotWritten)
        *plstThumbsNotWritten << lstNotWritten;
    tool.ReleaseRZ7Class(&pScene);
    // The order file goes only with all of its pictures; else a copy of it
    // goes into the backup and it stays.
    const bool bAllGone = iMoved + lstCopied.size() == lstFiles.size() && lstLinks.isEmpty();
    // In a folder of another name the order file names that folder: written
    // into it before it leaves (its files are all gone then), or into its
    // copy.
    const bool bRenamed = strNewFolder != strDataFolder;
    const QString strFolderKey = QStringLiteral("Data_Folder");
    if (bRenamed && bAllGone && !tool.WriteProfile(QStringLiteral("JobInfo"), strFolderKey, strNewFolder, strXmlFile))
        return refuse(QStringLiteral("its order file cannot be written"));
    const bool bXmlMoved = bAllGone && tessel::intake::RenameFileNoReplace(strXmlFile, strNewXml);
    bool bXmlCopied = bXmlMoved;
    if (!bXmlCopied && QFileInfo::exists(strNewXml)) {
        bXmlCopied = SameOrderFile(strXmlFile, strNewXml);
    } else if (!bXmlCopied) {
        bXmlCopied = tessel::intake::CopyFileVerified(strXmlFile, strNewXml, false);
        if (bXmlCopied && bRenamed && !bAllGone)
            tool.WriteProfile(QStringLiteral("JobInfo"), strFolderKey, strNewFolder, strNewXml);
    }
    for (const QString& strFrom : qAsConst(lstCopied))
        QFile::remove(strFrom);
    // Only an emptied folder goes; files that were not copied keep it.
    QDir().rmdir(strSource);
    if (!bXmlMoved && bXmlCopied && bAllGone)
        QFile::remove(strXmlFile);
    tessel::intake::BackupStepReached(tessel::intake::BackupStep::MoveEnded, strXmlFile);
    return true;
}
