/*
 * Keeps a crash record for steps made of several renames, and replays what a stop left behind.
 * StepJournal::Begin writes a step's kind and lines to disk before the step touches anything, and
 * End deletes them afterwards. At a start, FinishInterruptedStationSteps sets the folder, reads
 * the journals left there, checks their paths against the roots and passes each to the recovery
 * function of its kind. During a run, FinishPendingStepsOn does the same for journals listed by
 * KeepStepJournalPending. The folder name and that pending list are shared between threads, each
 * under its own mutex. Until the folder is set, Begin succeeds without writing a journal.
 */
#include "StepJournal.h"

#include "BackupSteps.h"
#include "CopyPlacement.h"
#include "KioskPaths.h"
#include "SystemDiagnosis.h"
#include "UploadRemoval.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

namespace tessel::intake {

namespace {

const QByteArray kJournalHead = QByteArrayLiteral("tessel-step-journal 1");
const QString kJournalSuffix = QStringLiteral(".step");

std::mutex& FolderLock()
{
    static std::mutex mutex;
    return mutex;
}

QString& Folder()
{
    static QString strFolder;
    return strFolder;
}

// Syncing a file does not make its name durable: a rename or removal survives a power cut only
// once the folder holding it is synced, which is what bFolder is for.
bool SyncPath(const QString& strPath, bool bFolder)
{
    const int fd = ::open(QFile::encodeName(strPath).constData(), (bFolder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bOk = ::fsync(fd) == 0;
    ::close(fd);
    return bOk;
}

// Fields are joined by single spaces. For example {"aside", "/a b"} becomes "aside %2Fa%20b" and
// {"xml", ""} becomes "xml %". A field that really is a percent sign becomes "%25", so a lone "%"
// can only mean empty.
QByteArray EncodeLine(const QStringList& lstFields)
{
    QByteArray line;
    for (const QString& strField : lstFields) {
        if (!line.isEmpty())
            line += ' ';
        // Every field is percent-encoded, so that no name can make a field
        // or a line of its own; an empty field is "%".
        line += strField.isEmpty() ? QByteArrayLiteral("%") : QUrl::toPercentEncoding(strField);
    }
    return line;
}

QStringList DecodeLine(const QByteArray& line)
{
    QStringList lst;
    // Splitting on raw spaces works because a space inside a field was written as %20.
    for (const QByteArray& field : line.split(' '))
        lst << (field == "%" ? QString() : QUrl::fromPercentEncoding(field));
    return lst;
}

// This run's journals that a step could not end (a failed put-back), with
// the paths they name.
struct Pending
{
    std::mutex mutex;
    QStringList lstJournals;
};

Pending& PendingJournals()
{
    static Pending pending;
    return pending;
}

// Chooses the recovery by the journal's kind. An unknown kind changes nothing on disk and is
// Refused, so its journal stays.
StepRecovery::Outcome Recover(const StepJournalEntry& entry, QString* pstrWhat, QString* pstrWhy)
{
    if (entry.strKind == QLatin1String(kPlacementJournal))
        return RecoverPlacement(entry.lstLines, pstrWhat, pstrWhy);
    if (entry.strKind == QLatin1String(kUploadRemovalJournal))
        return RecoverUploadRemoval(entry.lstLines, pstrWhat, pstrWhy);
    if (entry.strKind == QLatin1String(kBackupRemovalJournal))
        return RecoverBackupRemoval(entry.lstLines, pstrWhat, pstrWhy);
    *pstrWhy = QStringLiteral("a step of an unknown kind");
    return StepRecovery::Refused;
}

bool ReadJournal(const QString& strPath, StepJournalEntry* pEntry)
{
    QFile file(strPath);
    // The size, at most 16 MiB, is checked before the whole file is read into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 24))
        return false;
    const QList<QByteArray> lstLines = file.readAll().split('\n');
    // The head, the kind, the lines and the end mark (a journal cut short
    // by a crash while it was written was never acted on).
    if (lstLines.size() < 3 || lstLines.first() != kJournalHead)
        return false;
    int iEnd = -1;
    // The search starts after the head and the kind, and the first bare "end" closes the journal.
    // A line of two fields holds a space once encoded, so it cannot be taken for the mark.
    for (int i = 2; i < lstLines.size(); ++i)
        if (lstLines.at(i) == "end") {
            iEnd = i;
            break;
        }
    if (iEnd < 0)
        return false;
    // The entry is filled only after every check has passed, so a false return leaves it
    // untouched.
    pEntry->strPath = strPath;
    pEntry->strKind = QString::fromLatin1(lstLines.at(1));
    pEntry->lstLines.clear();
    for (int i = 2; i < iEnd; ++i)
        pEntry->lstLines << DecodeLine(lstLines.at(i));
    return true;
}

// Whether every path of a journal lies inside one of the roots.
bool NamesOnlyInside(const StepJournalEntry& entry, const QStringList& lstRoots, QString* pstrOutside)
{
    // Field 0 of a line is its name, so the check starts at field 1.
    for (const QStringList& lstLine : entry.lstLines)
        for (int i = 1; i < lstLine.size(); ++i) {
            const QString& strPath = lstLine.at(i);
            if (!strPath.startsWith(QLatin1Char('/')))
                continue; // a flag, not a path
            // A root itself does not count as inside, since recovery may rename or delete what a
            // journal names. With no roots given, every absolute path is outside.
            const bool bInside = std::any_of(lstRoots.cbegin(), lstRoots.cend(), [&](const QString& strRoot) {
                return !strRoot.isEmpty() && PathIsInside(strRoot, strPath) &&
                       QDir::cleanPath(strPath) != QDir::cleanPath(strRoot);
            });
            // Only a whole ".." component is refused: "/in/a/../b" fails here, while "/in/a..b"
            // does not.
            if (!bInside || strPath.split(QLatin1Char('/')).contains(QStringLiteral(".."))) {
                *pstrOutside = strPath;
                return false;
            }
        }
    return true;
}

} // namespace

// Affects later Begin calls only; a journal already begun keeps its full path and ends where it
// was written.
void SetStepJournalFolder(const QString& strFolder)
{
    std::lock_guard<std::mutex> lock(FolderLock());
    Folder() = strFolder;
}

QString StepJournalFolder()
{
    std::lock_guard<std::mutex> lock(FolderLock());
    return Folder();
}

StepJournal::StepJournal(StepJournal&& other) noexcept : m_strPath(std::move(other.m_strPath))
{
    // Cleared explicitly, so that End on the moved-from object cannot delete the journal the new
    // one now holds.
    other.m_strPath.clear();
}

StepJournal& StepJournal::operator=(StepJournal&& other) noexcept
{
    // A journal this object still held is forgotten, not ended: its file stays in the folder.
    m_strPath = std::move(other.m_strPath);
    other.m_strPath.clear();
    return *this;
}

bool StepJournal::Begin(const QString& strKind, const QList<QStringList>& lstLines)
{
    const QString strFolder = StepJournalFolder();
    if (strFolder.isEmpty())
        return true;
    if (!QDir().mkpath(strFolder))
        return false;
    // The kind is written as it is, without encoding, so it must be Latin-1 text with no line
    // break.
    QByteArray text = kJournalHead + '\n' + strKind.toLatin1() + '\n';
    for (const QStringList& lstLine : lstLines)
        text += EncodeLine(lstLine) + '\n';
    text += "end\n";
    // Written beside its name and renamed there once synced: a journal is
    // whole or not there.
    const QString strName = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz")) +
                            QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString strPath = strFolder + QLatin1Char('/') + strName + kJournalSuffix;
    // The leading dot and the other suffix keep a half-written file out of ReadStepJournals, which
    // lists only visible "*.step" names.
    const QString strTemp = strFolder + QStringLiteral("/.") + strName + QStringLiteral(".writing");
    if (!WriteFileSynced(strTemp, text))
        return false;
    // The folder sync makes the new name durable before the caller's first rename. On failure the
    // text may lie under either name, so both are removed; a journal left behind would have the
    // next start recover a step that never began.
    if (!RenameNoReplace(strTemp, strPath) || !SyncPath(strFolder, true)) {
        QFile::remove(strTemp);
        QFile::remove(strPath);
        return false;
    }
    m_strPath = strPath;
    return true;
}

void StepJournal::End()
{
    if (m_strPath.isEmpty())
        return;
    QFile::remove(m_strPath);
    // Without this sync a power cut could bring the journal back, and the next start would recover
    // a step already done.
    SyncPath(QFileInfo(m_strPath).path(), true);
    {
        Pending& pending = PendingJournals();
        std::lock_guard<std::mutex> lock(pending.mutex);
        pending.lstJournals.removeAll(m_strPath);
    }
    m_strPath.clear();
}

void KeepStepJournalPending(const QString& strJournal)
{
    // The path is empty when no journal folder was set; there is nothing to come back to then.
    if (strJournal.isEmpty())
        return;
    Pending& pending = PendingJournals();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (!pending.lstJournals.contains(strJournal))
        pending.lstJournals << strJournal;
}

QList<StepJournalEntry> ReadStepJournals(const QString& strFolder, QStringList* plstUnreadable)
{
    QList<StepJournalEntry> lst;
    if (strFolder.isEmpty())
        return lst;
    const QDir dir(strFolder);
    // Named by the time they were begun: oldest first.
    for (const QString& strName : dir.entryList({QStringLiteral("*") + kJournalSuffix}, QDir::Files, QDir::Name)) {
        StepJournalEntry entry;
        if (ReadJournal(dir.filePath(strName), &entry))
            lst << entry;
        else if (plstUnreadable)
            *plstUnreadable << dir.filePath(strName);
    }
    return lst;
}

QList<StepRecovery> FinishInterruptedSteps(const QString& strFolder, const QStringList& lstRoots)
{
    QList<StepRecovery> lstDone;
    QStringList lstUnreadable;
    const QList<StepJournalEntry> lstEntries = ReadStepJournals(strFolder, &lstUnreadable);
    // A journal cut short while it was written: its step had not begun.
    for (const QString& strPath : qAsConst(lstUnreadable))
        QFile::remove(strPath);
    // Dot names are listed only with QDir::Hidden. These files never got their final name, so
    // Begin had not returned true for them.
    for (const QString& strName : QDir(strFolder).entryList({QStringLiteral(".*.writing")},
                                                             QDir::Files | QDir::Hidden))
        QFile::remove(strFolder + QLatin1Char('/') + strName);
    for (const StepJournalEntry& entry : lstEntries) {
        StepRecovery done;
        done.strKind = entry.strKind;
        QString strOutside;
        // Checked before Recover, because recovery moves and deletes at the paths the journal
        // names.
        if (!NamesOnlyInside(entry, lstRoots, &strOutside)) {
            done.outcome = StepRecovery::Refused;
            done.strWhy = QStringLiteral("its journal %1 names %2, which is not in a folder of the station")
                              .arg(entry.strPath, strOutside);
            lstDone << done;
            continue;
        }
        done.outcome = Recover(entry, &done.strWhat, &done.strWhy);
        // The journal goes only after the recovery, so a stop in between runs the recovery again
        // and it must bear repeating. An upload removal with an order file, whose aside folder is
        // already gone, then reports Undone and changes nothing. Left and Refused journals are
        // tried again at the next start.
        if (done.outcome == StepRecovery::Finished || done.outcome == StepRecovery::Undone) {
            QFile::remove(entry.strPath);
            SyncPath(strFolder, true);
        }
        lstDone << done;
    }
    return lstDone;
}

void FinishInterruptedStationSteps(const QString& strDataFolder, const QStringList& lstRoots)
{
    const QString strFolder = strDataFolder + QStringLiteral("/StepJournal");
    SetStepJournalFolder(strFolder);
    for (const StepRecovery& done : FinishInterruptedSteps(strFolder, lstRoots)) {
        QString strNote;
        switch (done.outcome) {
        case StepRecovery::Finished:
            // The two-argument arg() fills both places in one pass, so a "%2" within a path is not
            // replaced in turn.
            strNote = QStringLiteral("A step of the kind %1 on %2 that a stop cut short was finished at the start.")
                          .arg(done.strKind, done.strWhat);
            break;
        case StepRecovery::Undone:
            strNote = QStringLiteral("A step of the kind %1 on %2 that a stop cut short was undone at the start.")
                          .arg(done.strKind, done.strWhat);
            break;
        case StepRecovery::Left:
        case StepRecovery::Refused:
            // A journal refused for its paths never reached Recover, so strWhat is empty and "-"
            // stands in its place.
            strNote = QStringLiteral("A step of the kind %1 on %2 that a stop cut short is left as it is: %3.")
                          .arg(done.strKind, done.strWhat.isEmpty() ? QStringLiteral("-") : done.strWhat, done.strWhy);
            break;
        }
        InsertSystemDiagnosis(strDataFolder, kSystemCodeKioskOrderRefused, strNote);
    }
}

bool FinishPendingStepsOn(const QString& strPath)
{
    Pending& pending = PendingJournals();
    // Held throughout the recovery, and std::mutex is not recursive: nothing called from Recover
    // may call End, KeepStepJournalPending or this function.
    std::lock_guard<std::mutex> lock(pending.mutex);
    bool bAllDone = true;
    // Runs backwards so that removeAt(i) shifts only entries already visited: removing index 1 of
    // three moves index 2, which is done, and leaves index 0 in place.
    for (int i = int(pending.lstJournals.size()) - 1; i >= 0; --i) {
        const QString strJournal = pending.lstJournals.at(i);
        StepJournalEntry entry;
        if (!ReadJournal(strJournal, &entry)) {
            pending.lstJournals.removeAt(i);
            continue;
        }
        // Paths are compared as exact text, so strPath must be spelled as the journal has it. An
        // upload removal passes the aside path from RemovalAsidePathOf, the same value it
        // journals.
        bool bNamesIt = false;
        for (const QStringList& lstLine : qAsConst(entry.lstLines))
            for (int j = 1; j < lstLine.size(); ++j)
                if (lstLine.at(j) == strPath)
                    bNamesIt = true;
        if (!bNamesIt)
            continue;
        QString strWhat, strWhy;
        const StepRecovery::Outcome outcome = Recover(entry, &strWhat, &strWhy);
        if (outcome == StepRecovery::Finished || outcome == StepRecovery::Undone) {
            QFile::remove(strJournal);
            pending.lstJournals.removeAt(i);
        } else {
            // The journal stays listed and the loop goes on, so one stuck step does not keep the
            // others from being tried.
            bAllDone = false;
        }
    }
    return bAllDone;
}

bool ReadStepJournalPlaces(const QList<QStringList>& lstLines, StepJournalPlaces* pPlaces)
{
    for (const QStringList& lstLine : lstLines) {
        // Also guards the at(1) reads below. Places filled from earlier lines stay filled on
        // false, a name given twice keeps its last value, and an unknown name is passed over.
        if (lstLine.size() != 2)
            return false;
        if (lstLine.at(0) == QLatin1String("xml"))
            pPlaces->strXml = lstLine.at(1);
        else if (lstLine.at(0) == QLatin1String("folder"))
            pPlaces->strFolder = lstLine.at(1);
        else if (lstLine.at(0) == QLatin1String("aside"))
            pPlaces->strAside = lstLine.at(1);
    }
    return true;
}

} // namespace tessel::intake
