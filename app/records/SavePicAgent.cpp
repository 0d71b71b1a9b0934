/*
 * Hands out a folder under one root for a picture key and drops the least recently used folder
 * when the table is over its limit. The key table, the history list (oldest first) and the slot
 * table describe the same folders, and the history file mirrors the list by slot number.
 * GetPictureFolder drives the normal path: it finds or creates the folder and moves it to the end
 * of the history. While running, slots are only appended or blanked; LoadFolders and SaveHistory
 * rewrite the file from slot 0. SetFolder must come before loading, which needs the root.
 */
#include "SavePicAgent.h"

#include "FolderRemoval.h"
#include "KVTool5.h"
#include "RecordsClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
const QString kLogName = QStringLiteral("savePicLog.xml");
const QString kSumKey = QStringLiteral("History/Sum");
QString SlotKey(int i) { return QStringLiteral("History/%1").arg(i); }

QStringList SubFolders(const QString& strFolder)
{
    // QDir takes an empty path as the current directory, whose folders the callers would then
    // change or delete.
    if (strFolder.isEmpty())
        return {};
    return QDir(strFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
}
} // namespace

CSavePicAgent::CSavePicAgent() : QObject(nullptr) {}

CSavePicAgent::~CSavePicAgent()
{
    // The history is written first, since it is built from the list that ClearTables empties.
    SaveHistory();
    ClearTables();
}

// A name that passes is joined to the root and may be deleted as a whole tree, so nothing that
// could lead out of the root is accepted: no separators, no drive colon, no dot names.
bool CSavePicAgent::IsFolderName(const QString& strName)
{
    return !strName.isEmpty() && strName != QLatin1String(".") && strName != QLatin1String("..") &&
           !strName.contains(QLatin1Char('/')) && !strName.contains(QLatin1Char('\\')) &&
           !strName.contains(QLatin1Char(':')) && !strName.contains(QChar(0));
}

void CSavePicAgent::SetFolder(const QString& strFolder) { m_strFolder = strFolder; }

QString CSavePicAgent::HistoryFile() const { return m_strFolder + QStringLiteral("/savePicHistory.ini"); }

QString CSavePicAgent::PictureFolderPath(const QString& strName) const
{
    return m_strFolder + QLatin1Char('/') + strName;
}

void CSavePicAgent::ClearTables()
{
    m_hashPicFolder.clear();
    m_lstHistory.clear();
    m_hashHistorySlot.clear();
}

void CSavePicAgent::DeleteLogFiles()
{
    if (m_strFolder.isEmpty())
        return;
    for (const QString& name : SubFolders(m_strFolder))
        QFile::remove(PictureFolderPath(name) + QLatin1Char('/') + kLogName);
    QFile::remove(HistoryFile());
}

void CSavePicAgent::LoadHistory()
{
    // The order matters: with the logs gone, LoadFolders has nothing that ties a folder to a key
    // and removes the old folders. Calling LoadFolders alone keeps those with a usable log.
    ClearTables();
    DeleteLogFiles();
    LoadFolders();
}

void CSavePicAgent::LoadFolders()
{
    if (m_strFolder.isEmpty())
        return;
    CKVTool5 tool;
    for (const QString& name : SubFolders(m_strFolder)) {
        const QString log = PictureFolderPath(name) + QLatin1Char('/') + kLogName;
        QString strKey;
        QString strOrigin;
        // The log is read in two steps: the value found first is the picture key, and that key is
        // in turn the section that holds the origin file.
        const bool bKey = tool.ReadProfile(QStringLiteral("Key"), QStringLiteral("Path"), strKey, QString(), log);
        const bool bOrigin =
            bKey && tool.ReadProfile(strKey, QStringLiteral("OriginFilePath"), strOrigin, QString(), log);
        if (bKey && bOrigin && !strOrigin.isEmpty() && QFileInfo(strOrigin).isFile())
            m_hashPicFolder.insert(strKey, name);
        else
            RemoveFolderTree(PictureFolderPath(name), QString());
    }

    // Keep the entries whose folders exist, renumbered from slot 0, so that a
    // later append never lands on a slot in use.
    QStringList kept;
    {
        // The block ends this reader before the file is removed and written anew below.
        QSettings history(HistoryFile(), QSettings::IniFormat);
        const int n = history.value(kSumKey).toInt();
        for (int i = 0; i < n; ++i) {
            const QString name = history.value(SlotKey(i)).toString();
            // Blank slots left by RemoveHistoryEntry fail the name test, and of a repeated name
            // the first place counts. If both folders exist, the slots A, blank, B, A with a sum
            // of 4 become A in slot 0 and B in slot 1, with a sum of 2.
            if (!IsFolderName(name) || kept.contains(name) || !QFileInfo(PictureFolderPath(name)).isDir())
                continue;
            kept.append(name);
        }
    }
    QFile::remove(HistoryFile());
    QSettings history(HistoryFile(), QSettings::IniFormat);
    for (int i = 0; i < kept.size(); ++i) {
        history.setValue(SlotKey(i), kept.at(i));
        m_lstHistory.append(kept.at(i));
        m_hashHistorySlot.insert(kept.at(i), i);
    }
    history.setValue(kSumKey, QString::number(kept.size()));
}

QString CSavePicAgent::NewFolderName() const
{
    // One millisecond of resolution: a name in use moves on by a millisecond.
    QDateTime t = tessel::records::CurrentDateTime();
    for (;;) {
        const QString name = t.toString(QStringLiteral("yyMMddhhmmsszzz"));
        // The tables are asked as well as the disk, because they can still hold a name whose
        // folder is gone.
        bool bUsed = QFileInfo::exists(PictureFolderPath(name)) || m_hashHistorySlot.contains(name);
        if (!bUsed) {
            for (auto it = m_hashPicFolder.cbegin(); it != m_hashPicFolder.cend() && !bUsed; ++it)
                bUsed = it.value() == name;
        }
        if (!bUsed)
            return name;
        // The step is made on the time and not on the digits, so seconds carry over properly: a
        // name ending in 00999 is followed by one ending in 01000.
        t = t.addMSecs(1);
    }
}

void CSavePicAgent::AppendHistory(const QString& strFolder)
{
    QSettings history(HistoryFile(), QSettings::IniFormat);
    // The sum counts slots, blank ones included, so it is also the next free slot: with a sum of 3
    // the folder goes to slot 3 and the sum becomes 4.
    const int s = history.value(kSumKey).toInt();
    history.setValue(SlotKey(s), strFolder);
    history.setValue(kSumKey, QString::number(s + 1));
    m_lstHistory.append(strFolder);
    m_hashHistorySlot.insert(strFolder, s);
}

void CSavePicAgent::GetPictureFolder(const QString& strKey, QString& strFolder)
{
    strFolder = m_hashPicFolder.value(strKey);
    // A folder that is already last needs no move, which spares the file when one picture is asked
    // for repeatedly.
    const bool bNewest = !m_lstHistory.isEmpty() && m_lstHistory.last() == strFolder;
    if (strFolder.isEmpty()) {
        // The test runs before the new key goes in, so the table can reach 500 keys; the next new
        // key finds 500 > 499 and evicts first.
        if (m_hashPicFolder.size() > kMaxKeys && !m_lstHistory.isEmpty()) {
            // This has to be a copy: RemoveHistoryEntry takes the element out of the list, and the
            // name is still needed for the loop after it.
            const QString oldest = m_lstHistory.first();
            if (IsFolderName(oldest))
                RemoveFolderTree(PictureFolderPath(oldest), QString());
            RemoveHistoryEntry(oldest);
            // The evicted picture gets a new folder when it is asked for again.
            for (auto it = m_hashPicFolder.begin(); it != m_hashPicFolder.end();) {
                if (it.value() == oldest)
                    it = m_hashPicFolder.erase(it);
                else
                    ++it;
            }
        }
        strFolder = NewFolderName();
        if (!QFileInfo(PictureFolderPath(strFolder)).isDir())
            QDir().mkpath(PictureFolderPath(strFolder));
        m_hashPicFolder.insert(strKey, strFolder);
    } else {
        if (bNewest)
            return;
        // Together with the append below this moves the folder to the end. With A, B, C in slots 0
        // to 2, asking for A blanks slot 0, writes A to slot 3 and leaves the order B, C, A.
        RemoveHistoryEntry(strFolder);
    }
    AppendHistory(strFolder);
}

void CSavePicAgent::RemoveHistoryEntry(const QString& strFolder)
{
    // Without this test an unknown folder would get the slot table's default of 0 and blank the
    // entry of another folder.
    if (!m_lstHistory.contains(strFolder))
        return;
    m_lstHistory.removeOne(strFolder);
    QSettings history(HistoryFile(), QSettings::IniFormat);
    // The slot is blanked and the sum left alone, so the slot numbers of the other folders stay
    // valid.
    history.setValue(SlotKey(m_hashHistorySlot.value(strFolder)), QString());
    m_hashHistorySlot.remove(strFolder);
}

void CSavePicAgent::ClearSavedPictures(const QString& strKey)
{
    const QString folder = m_hashPicFolder.value(strKey);
    if (folder.isEmpty())
        return;
    // The key keeps its folder in the picture table, so a later GetPictureFolder returns the same
    // one and puts it back into the history. Without its log the folder does not survive the next
    // LoadFolders.
    RemoveHistoryEntry(folder);
    QFile::remove(PictureFolderPath(folder) + QLatin1Char('/') + kLogName);
}

void CSavePicAgent::SaveHistory()
{
    if (m_strFolder.isEmpty())
        return;
    QFile::remove(HistoryFile());
    QSettings history(HistoryFile(), QSettings::IniFormat);
    int n = 0;
    for (const QString& name : m_lstHistory) {
        if (!IsFolderName(name) || !QFileInfo(PictureFolderPath(name)).isDir())
            continue;
        // Numbered by n and not by list position, so skipped names leave no gaps.
        history.setValue(SlotKey(n), name);
        ++n;
    }
    history.setValue(kSumKey, QString::number(n));
}
