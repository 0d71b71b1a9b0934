#ifndef ORDER_FILE_CACHE_H
#define ORDER_FILE_CACHE_H

// The kiosk order files of one "Load Kiosk" dialog, each read once: the
// filter of deleted orders, the order reader and the tick marks read the
// same keys (taken by a stream reader; the document is built only for a
// file the dialog writes into), and a key is written into the document and
// saved through the framework's document writer. A parse serves only while the file holds
// exactly the text it was made from (or that the last write through the
// cache left); a file that anyone else changed is parsed again, so the
// lookups are those of the framework's reader on the file as it is. Across
// dialogs the process keeps the keys of texts read before and the texts that
// writes of one key made of a text, each taken again only for exactly the
// same text (the dialog opens again and again over the same orders).

#include "ProfileSnapshot.h"

#include <QByteArray>
#include <QDomDocument>
#include <QHash>
#include <QString>

class OrderFileCache
{
public:
    // The file's keys (the framework's reader's lookups on it).
    const tessel::intake::ProfileSnapshot& Read(const QString& strFile);
    // One key written as CKVTool5::WriteProfile (the file form) writes it:
    // the same keys in the file, the same result.
    bool Write(const QString& strFile, const QString& strSection, const QString& strKey, const QString& strValue);

private:
    struct Entry
    {
        QByteArray bytes; // the file's text as it was parsed or written
        bool bOpened = false;
        bool bDocBuilt = false;  // doc parsed from bytes (or written since)
        bool bParsed = false;    // and that parse succeeded
        bool bKeysStale = false; // written since the keys were taken
        QDomDocument doc;
        tessel::intake::ProfileSnapshot keys;
    };
    // The entry of the file as it is now.
    Entry& Current(const QString& strFile);

    QHash<QString, Entry> m_files;
};

#endif
