#ifndef PROFILE_SNAPSHOT_H
#define PROFILE_SNAPSHOT_H

// A profile file (Section/Key form) read once and looked up many times, for
// files whose keys are read by the hundred (a kiosk order of many pictures,
// the ring of a backup folder). A lookup gives what the framework's reader
// would give for the file as it was read: the first Section of a name, the
// first Key in it that holds the key name as a text child, its "data"
// attribute; the default for a missing section or key, or when the file
// does not open, does not parse or has another root element than "Kelv".

#include <QByteArray>
#include <QHash>
#include <QString>

class QDomDocument;

namespace tessel::intake {

class ProfileSnapshot
{
public:
    explicit ProfileSnapshot(const QString& strFile);
    // The same lookups over a document already parsed (as from the file).
    explicit ProfileSnapshot(const QDomDocument& doc);
    ProfileSnapshot() = default;
    // The same lookups over a file's text (as read in text mode), read by a
    // stream reader without building the document; a text the stream
    // reader cannot settle alone (a document type, an unresolved entity, a
    // blank text in a key, an error) is parsed as a document instead.
    // *pbParsedWhole tells which way it went.
    static ProfileSnapshot FromText(const QByteArray& bytes, bool* pbParsedWhole = nullptr);
    // The text every reader of a profile file reads of its bytes: the
    // framework's reader opens profiles in text mode, which drops every
    // carriage return, wherever it stands (a tag, a name, a value). A reader
    // that holds a file's bytes reads them through this, so that it finds
    // the sections, keys and values the framework's reader finds.
    static QByteArray TextOf(const QByteArray& fileBytes);
    // The lookups over a file's bytes as read (FromText of TextOf).
    static ProfileSnapshot FromFileBytes(const QByteArray& fileBytes);
    // The file opened and parsed, and its root element is "Kelv".
    bool IsProfile() const { return m_bProfile; }
    bool Has(const QString& strSection, const QString& strKey) const;
    QString Read(const QString& strSection, const QString& strKey, const QString& strDefault = QString()) const;
    // Every section the lookups search, with every key they find in it.
    const QHash<QString, QHash<QString, QString>>& Sections() const { return m_hashSections; }

    bool operator==(const ProfileSnapshot& other) const
    {
        return m_bProfile == other.m_bProfile && m_hashSections == other.m_hashSections;
    }

private:
    void Load(const QDomDocument& doc);
    bool Stream(const QByteArray& bytes);

    bool m_bProfile = false;
    QHash<QString, QHash<QString, QString>> m_hashSections;
};

} // namespace tessel::intake

#endif
