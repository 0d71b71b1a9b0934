#include "OrderFileCache.h"

#include "KVTool5.h"

#include <QFile>

using tessel::intake::ProfileSnapshot;

namespace {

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
    e.keys = ProfileSnapshot::FromText(bytes);
    return e;
}

const ProfileSnapshot& OrderFileCache::Read(const QString& strFile) { return Current(strFile).keys; }

bool OrderFileCache::Write(const QString& strFile, const QString& strSection, const QString& strKey,
                           const QString& strValue)
{
    CKVTool5 tool;
    Entry& e = Current(strFile);
    if (e.bOpened && e.keys.IsProfile() && !e.bDocBuilt) {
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
    return true;
}
