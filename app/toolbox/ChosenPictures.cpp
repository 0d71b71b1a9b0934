#include "ChosenPictures.h"

#include "BackgroundFileWork.h"
#include "FileAttributes.h"
#include "FileNameOrder.h"
#include "KvPictureWhole.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace tessel {

ChosenPathKind KindOfChosenPath(const QString& strPath)
{
    const quint32 uiBits = windowsAttributeBits(fileAttributes(strPath));
    if (!(uiBits & kFileAttrDirectory))
        return ChosenPathKind::File;
    // A system folder, or a path whose attributes cannot be read (all bits
    // set), is passed over.
    return (uiBits & kFileAttrSystem) ? ChosenPathKind::Skipped : ChosenPathKind::Folder;
}

bool WalkChosenFolder(const QString& strFolder, bool bRecursive, const std::function<bool(const QString&)>& visit)
{
    QList<DirEntry> entries = listEntries(strFolder);
    // The order every view of the folder shows.
    std::sort(entries.begin(), entries.end(),
              [](const DirEntry& a, const DirEntry& b) { return FileNameLess(a.name, b.name); });
    const QString strBase = strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
    for (const DirEntry& entry : entries) {
        const QString strPath = strBase + entry.name;
        const quint32 uiBits = windowsAttributeBits(entry.attr);
        if (uiBits & kFileAttrDirectory) {
            if (bRecursive && !(uiBits & kFileAttrSystem) && !WalkChosenFolder(strPath, true, visit))
                return false;
            continue;
        }
        if ((uiBits & kFileAttrArchive) && !visit(strPath))
            return false;
    }
    return true;
}

QSize ProbeChosenPictureSize(const QString& strPath)
{
    QImageReader reader(strPath);
    return reader.size();
}

bool ChosenPictureGone(const QString& strPath) { return !strPath.isEmpty() && !QFileInfo::exists(strPath); }

bool ChosenPictureUnreadable(const QString& strPath, QString* pstrNote)
{
    if (pstrNote)
        pstrNote->clear();
    // Deleted or moved since it was chosen: named so, not as damaged.
    if (ChosenPictureGone(strPath)) {
        if (pstrNote)
            *pstrNote = QStringLiteral("it is gone");
        return true;
    }
    if (ProbeChosenPictureSize(strPath).height() == -1)
        return true;
    const kvimaging::PictureJudgement judged = kvimaging::JudgePictureFile(strPath);
    if (pstrNote && judged.verdict == kvimaging::PictureVerdict::TooLarge)
        *pstrNote = QStringLiteral("too large: ") + judged.strReason;
    else if (pstrNote && judged.verdict == kvimaging::PictureVerdict::Unreadable)
        *pstrNote = judged.strReason;
    return judged.verdict != kvimaging::PictureVerdict::Whole;
}

namespace {

std::function<void(const QString&)> g_checkHook;

} // namespace

void SetChosenPictureCheckHook(std::function<void(const QString&)> hook) { g_checkHook = std::move(hook); }

QList<bool> ChosenPicturesUnreadable(const QStringList& lstPaths, intake::FileWorkProgress* pProgress,
                                     QStringList* pNotes)
{
    const int n = int(lstPaths.size());
    std::vector<char> unreadable(size_t(n), 0);
    // Each thread writes only the notes of the pictures it probes.
    std::vector<QString> notes(static_cast<size_t>(n));
    std::atomic<int> next{0};
    if (pProgress)
        pProgress->BeginStep(0, n);
    auto work = [&] {
        for (int i = next++; i < n; i = next++) {
            // The station's end: the pictures not begun are left.
            if (pProgress && pProgress->StopAsked())
                return;
            if (g_checkHook)
                g_checkHook(lstPaths.at(i));
            unreadable[size_t(i)] = ChosenPictureUnreadable(lstPaths.at(i), &notes[size_t(i)]) ? 1 : 0;
            if (pProgress)
                pProgress->Advance();
        }
    };
    // At most eight threads: the decodes read the files as well.
    const int iThreads = std::min({n, 8, std::max(1, QThread::idealThreadCount())});
    std::vector<std::thread> helpers;
    for (int t = 1; t < iThreads; ++t)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
    QList<bool> result;
    if (pProgress && pProgress->StopAsked())
        return result;
    result.reserve(n);
    for (char c : unreadable)
        result.append(c != 0);
    if (pNotes) {
        pNotes->clear();
        for (const QString& strNote : notes)
            pNotes->append(strNote);
    }
    return result;
}

bool CheckChosenPictures(const QStringList& lstPaths, QList<bool>* pUnreadable, QStringList* pNotes)
{
    pUnreadable->clear();
    if (pNotes)
        pNotes->clear();
    if (lstPaths.isEmpty())
        return true;
    QList<bool> result;
    QStringList notes;
    // The worker hands its result back only through what it captured; it
    // is read after RunFileWork's return (the worker's end).
    intake::RunFileWork(QStringLiteral("Load File"), {QStringLiteral("Checking the chosen pictures")},
                        [&](intake::FileWorkProgress& progress) {
                            result = ChosenPicturesUnreadable(lstPaths, &progress, &notes);
                        });
    // A check the station's end stopped holds no result.
    if (result.size() != lstPaths.size())
        return false;
    *pUnreadable = result;
    if (pNotes)
        *pNotes = notes;
    return true;
}

bool ReportedInChosenFolder(const QString& strPath)
{
    // A picture by its name, in any case: a camera's cut "IMG_0001.JPG" is
    // named as a cut "photo.jpg" is.
    if (ItemListTakesName(strPath))
        return true;
    const QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList parts = strName.split(QLatin1Char('.'));
    return parts.size() > 1 && parts.at(1) == QLatin1String("jpg");
}

bool ItemListTakesName(const QString& strPath)
{
    static const char* const kSuffixes[] = {".jpg", ".bmp", ".tif", ".gif", ".png", ".jpeg"};
    return std::any_of(std::begin(kSuffixes), std::end(kSuffixes), [&](const char* pSuffix) {
        return strPath.endsWith(QLatin1String(pSuffix), Qt::CaseInsensitive);
    });
}

bool ChoiceHoldsPictures(const QStringList& lstPaths, bool bScanSubFolder)
{
    for (const QString& strPath : lstPaths) {
        switch (KindOfChosenPath(strPath)) {
        case ChosenPathKind::File:
            // Added when it can be taken, else reported.
            if (ItemListTakesName(strPath) || ChosenPictureUnreadable(strPath))
                return true;
            break;
        case ChosenPathKind::Folder: {
            bool bFound = false;
            WalkChosenFolder(strPath, bScanSubFolder, [&](const QString& strEntry) {
                const bool bTaken = ItemListTakesName(strEntry);
                // A reported entry is added or named in the warning; the
                // others count only when they can be taken.
                if (ReportedInChosenFolder(strEntry))
                    bFound = bTaken || ChosenPictureUnreadable(strEntry);
                else
                    bFound = bTaken && !ChosenPictureUnreadable(strEntry);
                return !bFound;
            });
            if (bFound)
                return true;
            break;
        }
        case ChosenPathKind::Skipped:
            // A chosen file that is gone since is named in the warning.
            if (ChosenPictureGone(strPath))
                return true;
            break;
        }
    }
    return false;
}

} // namespace tessel
