#include "OrderFileCache.h"

#include "FileReplace.h"
#include "KVTool5.h"

#include <QFile>
#include <QTextStream>
#include <QMutex>
#include <QMutexLocker>

#include <utility>

using tessel::intake::ProfileSnapshot;

namespace {

// The keys taken from the texts that the order files held when a dialog
// last read them, kept for the process: the console opens the dialog again
// and again over the same waiting orders, and an order's text changes only
// in its marks, which flip between two values. A text is taken again only
// when it is byte for byte one that was read before (the last two of each
// file), so the keys are the stream reader's on that very text. Bounded:
// the whole memo is dropped when its texts pass the limit.
class ParsedTexts
{
public:
    bool Find(const QString& strFile, const QByteArray& bytes, ProfileSnapshot* pKeys)
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_files.constFind(strFile);
        if (it == m_files.constEnd())
            return false;
        for (const Text& text : it->texts) {
            if (text.bytes == bytes) {
                *pKeys = text.keys;
                return true;
            }
        }
        return false;
    }

    void Keep(const QString& strFile, const QByteArray& bytes, const ProfileSnapshot& keys)
    {
        QMutexLocker locker(&m_lock);
        if (m_iBytes + bytes.size() > kMaxBytes) {
            m_files.clear();
            m_iBytes = 0;
        }
        if (bytes.size() > kMaxBytes)
            return;
        Texts& texts = m_files[strFile];
        // The newer text first; the older of two goes.
        if (texts.texts[1].bytes.size() > 0)
            m_iBytes -= texts.texts[1].bytes.size();
        texts.texts[1] = std::move(texts.texts[0]);
        texts.texts[0] = Text{bytes, keys};
        m_iBytes += bytes.size();
    }

private:
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    struct Text
    {
        QByteArray bytes;
        ProfileSnapshot keys;
    };
    struct Texts
    {
        Text texts[2];
    };
    QMutex m_lock;
    QHash<QString, Texts> m_files;
    qint64 m_iBytes = 0;
};

ParsedTexts& Parsed()
{
    static ParsedTexts parsed;
    return parsed;
}

// The writes of one key into a text parsed afresh, kept for the process:
// the text before, the key and value, and the text that the framework's
// document writer made of it (with the keys of the written document). A
// write of the same key and value into the same text gives the same text,
// so a mark flipped again (a tick, select-all, the open's "0") is written
// without the document's parse, save and check. The last four of a file
// are kept; bounded as the parsed texts are.
class KeyWrites
{
public:
    struct Write
    {
        QByteArray before;
        QString strSection, strKey, strValue;
        QByteArray after;
        ProfileSnapshot keys;
    };

    bool Find(const QString& strFile, const QByteArray& before, const QString& strSection, const QString& strKey,
              const QString& strValue, Write* pWrite)
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_files.constFind(strFile);
        if (it == m_files.constEnd())
            return false;
        for (const Write& w : *it) {
            if (w.before == before && w.strSection == strSection && w.strKey == strKey && w.strValue == strValue) {
                *pWrite = w;
                return true;
            }
        }
        return false;
    }

    void Keep(const QString& strFile, Write write)
    {
        QMutexLocker locker(&m_lock);
        const qint64 iSize = write.before.size() + write.after.size();
        if (m_iBytes + iSize > kMaxBytes) {
            m_files.clear();
            m_iBytes = 0;
        }
        if (iSize > kMaxBytes)
            return;
        QList<Write>& writes = m_files[strFile];
        if (writes.size() >= 4) {
            m_iBytes -= writes.first().before.size() + writes.first().after.size();
            writes.removeFirst();
        }
        writes.append(std::move(write));
        m_iBytes += iSize;
    }

private:
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;
    QMutex m_lock;
    QHash<QString, QList<Write>> m_files;
    qint64 m_iBytes = 0;
};

KeyWrites& Writes()
{
    static KeyWrites writes;
    return writes;
}

// The text that the framework's document writer saves of a document (the
// form of CKVTool5::SaveDocument with the indent of 4).
QByteArray SavedText(const QDomDocument& doc)
{
    QString strText;
    {
        QTextStream out(&strText);
        doc.save(out, 4);
    }
    return strText.toUtf8();
}

// The file's text as the framework's reader takes it (text mode); false
// when it does not open.
bool ReadText(const QString& strFile, QByteArray* pBytes)
{
    QFile file(strFile);
    if (strFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *pBytes = file.readAll();
    return true;
}

} // namespace

OrderFileCache::Entry& OrderFileCache::Current(const QString& strFile)
{
    QByteArray bytes;
    const bool bOpened = ReadText(strFile, &bytes);
    Entry& e = m_files[strFile];
    if (bOpened && e.bOpened && e.bytes == bytes) {
        if (e.bKeysStale && e.bParsed)
            e.keys = ProfileSnapshot(e.doc);
        e.bKeysStale = false;
        return e;
    }
    e = Entry();
    e.bOpened = bOpened;
    if (!bOpened)
        return e;
    e.bytes = bytes;
    if (!Parsed().Find(strFile, bytes, &e.keys)) {
        e.keys = ProfileSnapshot::FromText(bytes);
        Parsed().Keep(strFile, bytes, e.keys);
    }
    return e;
}

const ProfileSnapshot& OrderFileCache::Read(const QString& strFile) { return Current(strFile).keys; }

bool OrderFileCache::Write(const QString& strFile, const QString& strSection, const QString& strKey,
                           const QString& strValue)
{
    CKVTool5 tool;
    Entry& e = Current(strFile);
    // The same key written into the same text before: its text again.
    KeyWrites::Write known;
    if (e.bOpened && e.keys.IsProfile() && Writes().Find(strFile, e.bytes, strSection, strKey, strValue, &known)) {
        QByteArray bytes;
        if (tessel::WriteFileText(strFile, known.after) == tessel::FileTextWrite::Failed || !ReadText(strFile, &bytes)) {
            m_files.remove(strFile);
            return false;
        }
        if (bytes != known.after) {
            // Someone else wrote the file meanwhile: read afresh next time.
            m_files.remove(strFile);
            return true;
        }
        // The kept document no longer holds the file's text; a later write
        // parses the file's text afresh.
        e.bytes = bytes;
        e.doc = QDomDocument();
        e.bDocBuilt = false;
        e.bParsed = false;
        e.keys = known.keys;
        e.bKeysStale = false;
        return true;
    }
    const bool bFresh = e.bOpened && e.keys.IsProfile() && !e.bDocBuilt;
    const QByteArray before = e.bytes;
    if (bFresh) {
        e.bDocBuilt = true;
        e.bParsed = e.doc.setContent(e.bytes);
    }
    if (!e.bParsed || !e.keys.IsProfile()) {
        // No profile to change (a missing, unreadable or foreign file): the
        // framework's file writer makes the file or refuses, as it decides.
        m_files.remove(strFile);
        return tool.WriteProfile(strSection, strKey, strValue, strFile);
    }
    // The key set in the kept parse and the whole document saved through
    // the framework's document writer: the same checks and the same whole
    // replacement of the file as the file writer, with the document
    // writer's indentation (4 where the file writer indents an update by
    // 8; no reader depends on it).
    QFile target(strFile);
    QByteArray bytes;
    if (!tool.WriteProfile(strSection, strKey, strValue, &e.doc, &target, true) || !ReadText(strFile, &bytes)) {
        m_files.remove(strFile);
        return false;
    }
    e.bytes = bytes;
    e.bKeysStale = true;
    // A write into a text parsed afresh is kept when the file holds exactly
    // the text the writer made (no one else wrote it meanwhile).
    if (bFresh && bytes == SavedText(e.doc)) {
        e.keys = ProfileSnapshot(e.doc);
        e.bKeysStale = false;
        Writes().Keep(strFile, KeyWrites::Write{before, strSection, strKey, strValue, bytes, e.keys});
        // The next dialog reads this text: its keys as the stream reader
        // takes them from the file.
        ProfileSnapshot read;
        if (!Parsed().Find(strFile, bytes, &read))
            Parsed().Keep(strFile, bytes, ProfileSnapshot::FromText(bytes));
    }
    return true;
}
