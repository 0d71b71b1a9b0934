#include "CMoveFileThread.h"

#include "BackupSteps.h"

#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "KioskPaths.h"
#include "ProfileSnapshot.h"
#include "SystemDiagnosis.h"
#include "TesselPlaces.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <chrono>

CMoveFileThread::CMoveFileThread(QObject* parent) : QThread(parent) {}

CMoveFileThread::~CMoveFileThread()
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    m_lstXmlFiles.clear();
    qDeleteAll(m_lstTargets);
    m_lstTargets.clear();
}

void CMoveFileThread::AddJob(const QString& strXmlFile, const MOVE_TARGET_INFO& target)
{
    int iAhead = 0;
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        iAhead = int(m_lstXmlFiles.size());
        m_lstXmlFiles.append(strXmlFile);
        m_lstTargets.append(new MOVE_TARGET_INFO(target));
        m_queueChanged.notify_all();
    }
    tessel::intake::BackupStepReached(tessel::intake::BackupStep::Queued, strXmlFile, iAhead);
}

bool CMoveFileThread::StopAndWait(int iTimeoutMs)
{
    {
        std::lock_guard<std::mutex> locker(m_queueMutex);
        m_boStop = true;
        m_queueChanged.notify_all();
    }
    return iTimeoutMs < 0 ? wait() : wait(QDeadlineTimer(iTimeoutMs));
}

void CMoveFileThread::SetRecordFolder(const QString& strFolder)
{
    std::lock_guard<std::mutex> locker(m_queueMutex);
    m_strRecordFolder = strFolder;
}

void CMoveFileThread::run()
{
    for (;;) {
        if (m_boStop) {
            emit finish(QString());
            return;
        }
        QString strXml;
        MOVE_TARGET_INFO* pTarget = nullptr;
        QString strRecordFolder;
        {
            std::lock_guard<std::mutex> locker(m_queueMutex);
            if (!m_lstXmlFiles.isEmpty()) {
                strXml = m_lstXmlFiles.takeFirst();
                pTarget = m_lstTargets.takeFirst();
            }
            strRecordFolder = m_strRecordFolder;
        }
        if (!pTarget || strXml.isEmpty()) {
            delete pTarget;
            std::unique_lock<std::mutex> locker(m_queueMutex);
            if (m_lstXmlFiles.isEmpty() && !m_boStop)
                m_queueChanged.wait_for(locker, std::chrono::milliseconds(100));
            continue;
        }
        QString strNewXml, strWhy;
        QStringList lstThumbs;
        const bool bMoved =
            MoveKioskOrder(strXml, pTarget->strMoveToFolder, &strNewXml, pTarget->bSavePNG, &strWhy, &lstThumbs);
        if (!lstThumbs.isEmpty() && !strRecordFolder.isEmpty())
            InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                  QStringLiteral("Kiosk order %1: thumbnails of its printed scenes were not written "
                                                 "into %2: %3.")
                                      .arg(strXml, pTarget->strMoveToFolder, lstThumbs.join(QStringLiteral("; "))));
        if (bMoved)
            emit finish(strXml);
        else if (!strWhy.isEmpty() && !strRecordFolder.isEmpty())
            InsertSystemDiagnosis(strRecordFolder, kSystemCodeKioskOrderRefused,
                                  QStringLiteral("Kiosk order %1 was not moved to %2: %3.")
                                      .arg(strXml, pTarget->strMoveToFolder, strWhy));
        delete pTarget;
    }
}

namespace {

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
                    QString* pstrWhy, QStringList* plstThumbsNotWritten)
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

    const QString strInfoFile =
        strMoveToFolder.left(strMoveToFolder.lastIndexOf(QLatin1Char('/'))) + QStringLiteral("/PrintedInfo/") + strName;
    const QString strPngFolder =
        strMoveToFolder + QStringLiteral("/png") + (strBarcode.isEmpty() ? QString() : QLatin1Char('/') + strBarcode);
    const QString strNewXml = strMoveToFolder + QStringLiteral("/xml/") + strName;
    if (pstrNewXml)
        *pstrNewXml = strNewXml;
    const QString strTarget = strMoveToFolder + QLatin1Char('/') + strDataFolder + QLatin1Char('/');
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
    // order; the order's next move (its order file keeps naming the backup,
    // and a start takes such moves up again) renders them again.
    QStringList lstNotWritten;
    for (const QString& strFile : lstFiles) {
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
                if (plstThumbsNotWritten)
                    *plstThumbsNotWritten << QStringLiteral("%1 (%2 cannot be rendered)").arg(strPng, strFrom);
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
        else if (tessel::intake::CopyFileVerified(strFrom, strTarget + strFile, false))
            lstCopied << strFrom;
        tessel::intake::BackupStepReached(tessel::intake::BackupStep::MoveFileMoved, strTarget + strFile);
    }
    // The printed-information record goes once no thumbnail is left to
    // write.
    if (bSavePNG && lstNotWritten.isEmpty())
        QFile::remove(strInfoFile);
    if (plstThumbsNotWritten)
        *plstThumbsNotWritten << lstNotWritten;
    tool.ReleaseRZ7Class(&pScene);
    // The order file goes only with all of its pictures; else a copy of it
    // goes into the backup and it stays.
    const bool bAllGone = iMoved + lstCopied.size() == lstFiles.size() && lstLinks.isEmpty();
    const bool bXmlMoved = bAllGone && tessel::intake::RenameFileNoReplace(strXmlFile, strNewXml);
    const bool bXmlCopied = bXmlMoved || (QFileInfo::exists(strNewXml)
                                              ? tessel::intake::FilesEqual(strXmlFile, strNewXml)
                                              : tessel::intake::CopyFileVerified(strXmlFile, strNewXml, false));
    for (const QString& strFrom : qAsConst(lstCopied))
        QFile::remove(strFrom);
    // Only an emptied folder goes; files that were not copied keep it.
    QDir().rmdir(strSource);
    if (!bXmlMoved && bXmlCopied && bAllGone)
        QFile::remove(strXmlFile);
    tessel::intake::BackupStepReached(tessel::intake::BackupStep::MoveEnded, strXmlFile);
    return true;
}
