#ifndef TESSEL_SAVE_PIC_AGENT_H
#define TESSEL_SAVE_PIC_AGENT_H

// The saved-picture agent: one picture folder per saved picture under the
// saved-picture folder, the order in which the folders were last used (the
// history) and its mirror in "savePicHistory.ini". Used from the GUI thread.

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class CSavePicAgent : public QObject
{
public:
    CSavePicAgent();
    ~CSavePicAgent() override;

    void SetFolder(const QString& strFolder);
    // The saved-picture folder that holds the picture folders.
    const QString& Folder() const { return m_strFolder; }
    void LoadHistory();
    void GetPictureFolder(const QString& strKey, QString& strFolder);
    void ClearSavedPictures(const QString& strKey);

    // The part of LoadHistory after the logs are deleted: keeps the picture
    // folders whose log names a key and an existing origin file, deletes the
    // others, and reloads the history of the kept folders renumbered from 0.
    void LoadFolders();

    void ClearTables();
    void DeleteLogFiles();
    void SaveHistory();
    void RemoveHistoryEntry(const QString& strFolder);

    // The picture table: the folder name of a picture key, or the empty text.
    QString PictureFolderOf(const QString& strKey) const { return m_hashPicFolder.value(strKey); }
    const QStringList& History() const { return m_lstHistory; }
    int HistorySlot(const QString& strFolder) const { return m_hashHistorySlot.value(strFolder, -1); }
    int PictureCount() const { return int(m_hashPicFolder.size()); }

    // Oldest folder evicted once the picture table holds more than this many keys.
    static constexpr int kMaxKeys = 499;

    // A folder name read back from the history file must be one path component.
    static bool IsFolderName(const QString& strName);

private:
    QString m_strFolder;
    QHash<QString, QString> m_hashPicFolder;
    QStringList m_lstHistory;
    QHash<QString, int> m_hashHistorySlot;

    QString HistoryFile() const;
    QString PictureFolderPath(const QString& strName) const;
    QString NewFolderName() const;
    void AppendHistory(const QString& strFolder);
};

#endif
