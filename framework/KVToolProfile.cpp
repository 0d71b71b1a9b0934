// Profile XML files: the Section/Key form and the element-named form, both
// under a root element "Kelv".

#include "KVTool5.h"

#include "FileReplace.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRecursiveMutex>
#include <QTextStream>
#include <QtDebug>

#include <memory>

namespace {

const QString kRoot = QStringLiteral("Kelv");
const QString kSection = QStringLiteral("Section");
const QString kKey = QStringLiteral("Key");
const QString kName = QStringLiteral("Name");
const QString kData = QStringLiteral("data");
const QString kDeclaration = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");

bool IsProfile(const QDomDocument& doc) { return doc.documentElement().tagName() == kRoot; }

// One writer at a time per profile file in this deliverable: a write reads
// the file, changes one key and replaces the file, so two threads writing
// the same file at once would lose one change. The lock of a file is found
// by its cleaned absolute path and is recursive, so that a file-form write
// can hold it across its read and the save that takes it again.
QRecursiveMutex& ProfileFileLock(const QString& strFile)
{
    static QMutex s_tableLock;
    static QHash<QString, std::shared_ptr<QRecursiveMutex>> s_locks;
    const QString key = QDir::cleanPath(QFileInfo(strFile).absoluteFilePath());
    QMutexLocker lock(&s_tableLock);
    std::shared_ptr<QRecursiveMutex>& p = s_locks[key];
    if (!p)
        p = std::make_shared<QRecursiveMutex>();
    return *p; // never removed, so the reference stays valid
}

// The first Section whose Name matches, then in it the first Key that holds
// the key name as a text child. Later sections of the same name are never
// searched.
void FindSectionKey(const QDomElement& root, const QString& strSection, const QString& strKey,
                    QDomElement* pSection, QDomElement* pKey)
{
    *pSection = QDomElement();
    *pKey = QDomElement();
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != kSection || e.attribute(kName) != strSection)
            continue;
        *pSection = e;
        break;
    }
    if (pSection->isNull())
        return;
    for (QDomNode n = pSection->firstChild(); !n.isNull(); n = n.nextSibling()) {
        QDomElement e = n.toElement();
        if (e.isNull() || e.tagName() != kKey)
            continue;
        for (QDomNode c = e.firstChild(); !c.isNull(); c = c.nextSibling()) {
            if (c.isText() && c.nodeValue() == strKey) {
                *pKey = e;
                return;
            }
        }
    }
}

QDomElement NewKey(QDomDocument& doc, const QString& strKey, const QString& strData)
{
    QDomElement key = doc.createElement(kKey);
    key.setAttribute(kData, strData);
    key.appendChild(doc.createTextNode(strKey));
    return key;
}

void SetSectionKey(QDomDocument& doc, const QString& strSection, const QString& strKey, const QString& strData)
{
    QDomElement root = doc.documentElement();
    QDomElement section, key;
    FindSectionKey(root, strSection, strKey, &section, &key);
    if (!key.isNull()) {
        key.setAttribute(kData, strData);
    } else if (!section.isNull()) {
        section.appendChild(NewKey(doc, strKey, strData));
    } else {
        section = doc.createElement(kSection);
        section.setAttribute(kName, strSection);
        section.appendChild(NewKey(doc, strKey, strData));
        root.appendChild(section);
    }
}

void StartDocument(QDomDocument& doc)
{
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), kDeclaration));
    doc.appendChild(doc.createElement(kRoot));
}

bool ParseFile(QDomDocument* pDoc, const QString& strFile, QIODevice::OpenMode mode)
{
    QFile f(strFile);
    if (!f.open(mode | QIODevice::Text))
        return false;
    return pDoc->setContent(&f);
}

} // namespace

// A save never leaves a half-written or missing file behind (see
// WriteFileText).
bool CKVTool5::SaveDocument(QDomDocument* pDoc, const QString& strFile, int iIndent)
{
    QMutexLocker fileLock(&ProfileFileLock(strFile));
    // The parser hands back a read declaration with its own quoting; profiles
    // always carry the one declaration, written the same way every time.
    for (QDomNode n = pDoc->firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isProcessingInstruction() && n.nodeName() == QLatin1String("xml")) {
            n.toProcessingInstruction().setData(kDeclaration);
            break;
        }
    }
    // The saved form must parse again: a document whose text does not (a
    // processing instruction or name that cannot be written back as read)
    // is not written, so a good file is never replaced by one that every
    // later read would have to drop.
    QString strText;
    {
        QTextStream out(&strText);
        pDoc->save(out, iIndent);
    }
    QDomDocument check;
    if (!check.setContent(strText))
        return false;
    // A file that holds this text already is left alone, a mark changed in
    // one character is written in place, anything else replaces the file.
    return tessel::WriteFileText(strFile, strText.toUtf8()) != tessel::FileTextWrite::Failed;
}

bool CKVTool5::ReadProfile(QString strSectionName, QString strKeyName, QString& strKeyData,
                           QString strDefaultKeyData, QString strXmlFile)
{
    QDomDocument doc;
    if (!ParseFile(&doc, strXmlFile, QIODevice::ReadOnly) || !IsProfile(doc)) {
        strKeyData = strDefaultKeyData;
        return false;
    }
    QDomElement section, key;
    FindSectionKey(doc.documentElement(), strSectionName, strKeyName, &section, &key);
    if (key.isNull()) {
        strKeyData = strDefaultKeyData;
        return false;
    }
    strKeyData = key.attribute(kData);
    return true;
}

bool CKVTool5::WriteProfile(QString strSectionName, QString strKeyName, QString strKeyData, QString strXmlFile)
{
    QMutexLocker fileLock(&ProfileFileLock(strXmlFile));
    QDomDocument doc;
    if (QFileInfo::exists(strXmlFile)) {
        if (!ParseFile(&doc, strXmlFile, QIODevice::ReadWrite) || !IsProfile(doc))
            return false;
        SetSectionKey(doc, strSectionName, strKeyName, strKeyData);
        return SaveDocument(&doc, strXmlFile, 8);
    }
    StartDocument(doc);
    SetSectionKey(doc, strSectionName, strKeyName, strKeyData);
    return SaveDocument(&doc, strXmlFile, 4);
}

bool CKVTool5::WriteProfiles(const QList<QStringList>& lstEntries, QString strXmlFile)
{
    for (const QStringList& entry : lstEntries)
        if (entry.size() != 3)
            return false;
    if (lstEntries.isEmpty())
        return true;
    QMutexLocker fileLock(&ProfileFileLock(strXmlFile));
    QDomDocument doc;
    const bool bExisted = QFileInfo::exists(strXmlFile);
    if (bExisted) {
        if (!ParseFile(&doc, strXmlFile, QIODevice::ReadWrite) || !IsProfile(doc))
            return false;
    } else {
        StartDocument(doc);
    }
    for (const QStringList& entry : lstEntries)
        SetSectionKey(doc, entry.at(0), entry.at(1), entry.at(2));
    // A new file is written by the first call with the short indent and
    // rewritten by every later one with the long one.
    return SaveDocument(&doc, strXmlFile, bExisted || lstEntries.size() > 1 ? 8 : 4);
}

bool CKVTool5::ReadProfile(QString strSectionName, QString strKeyName, QString& strKeyData,
                           QString strDefaultKeyData, QDomDocument* pDoc)
{
    strKeyData = strDefaultKeyData;
    if (!pDoc || !IsProfile(*pDoc))
        return false;
    QDomElement section, key;
    FindSectionKey(pDoc->documentElement(), strSectionName, strKeyName, &section, &key);
    if (key.isNull())
        return false;
    strKeyData = key.attribute(kData);
    return true;
}

bool CKVTool5::WriteProfile(QString strSectionName, QString strKeyName, QString strKeyData, QDomDocument* pDoc,
                            QFile* pFile, bool boSave)
{
    if (!pDoc || !pFile || !IsProfile(*pDoc))
        return false;
    SetSectionKey(*pDoc, strSectionName, strKeyName, strKeyData);
    if (boSave)
        return SaveDocument(pDoc, pFile->fileName(), 4);
    return true;
}

bool CKVTool5::ReadProfile2(QString strSectionName, QString strKeyName, QString& strKeyData,
                            QString strDefaultKeyData, QDomDocument* pDoc)
{
    strKeyData = strDefaultKeyData;
    if (!pDoc)
        return false;
    if (!IsProfile(*pDoc)) {
        qDebug("Not Kelv xml file");
        return false;
    }
    const QDomElement root = pDoc->documentElement();
    for (QDomElement s = root.firstChildElement(strSectionName); !s.isNull();
         s = s.nextSiblingElement(strSectionName)) {
        for (QDomElement k = s.firstChildElement(strKeyName); !k.isNull(); k = k.nextSiblingElement(strKeyName)) {
            if (!k.hasChildNodes()) {
                strKeyData = QString();
                return true;
            }
            for (QDomNode c = k.firstChild(); !c.isNull(); c = c.nextSibling()) {
                if (c.isText()) {
                    strKeyData = c.nodeValue();
                    return true;
                }
            }
        }
    }
    return false;
}

bool CKVTool5::WriteProfile2(QString strSectionName, QString strKeyName, QString strKeyData, QDomDocument* pDoc,
                             QFile* pFile, bool boSave)
{
    if (!pDoc || !pFile)
        return false;
    if (!IsProfile(*pDoc)) {
        qDebug("Not Kelv xml file");
        return false;
    }
    QDomElement root = pDoc->documentElement();
    QDomElement section = root.firstChildElement(strSectionName);
    if (section.isNull()) {
        section = pDoc->createElement(strSectionName);
        root.appendChild(section);
    }
    QDomElement key = section.firstChildElement(strKeyName);
    if (key.isNull()) {
        key = pDoc->createElement(strKeyName);
        section.appendChild(key);
    }
    QDomNode text;
    for (QDomNode c = key.firstChild(); !c.isNull(); c = c.nextSibling()) {
        if (c.isText()) {
            text = c;
            break;
        }
    }
    if (text.isNull())
        key.appendChild(pDoc->createTextNode(strKeyData));
    else
        text.setNodeValue(strKeyData);
    if (boSave)
        return SaveDocument(pDoc, pFile->fileName(), 4);
    return true;
}

bool CKVTool5::InitialReadProfile(QDomDocument* pDoc, QString strXmlFile)
{
    if (!pDoc)
        return false;
    QFile f(strXmlFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
#ifndef KV_PROFILE_KEEP_DOC
        // A single blank does not parse: the document is left empty.
        pDoc->setContent(QStringLiteral(" "));
#endif
        return false;
    }
    const bool bOk = pDoc->setContent(&f);
    f.close();
    return bOk;
}

bool CKVTool5::InitialWriteProfile(QDomDocument* pDoc, QString strXmlFile, QFile** ppFile)
{
    if (!pDoc || !ppFile)
        return false;
    QFile* pFile = new QFile(strXmlFile);
    *ppFile = pFile;
    if (pFile->exists()) {
        // The file keeps its content until a save replaces it.
        bool bOk = pFile->open(QIODevice::ReadWrite | QIODevice::Text) && pDoc->setContent(pFile);
        pFile->close();
        if (!bOk) {
            delete pFile;
            *ppFile = nullptr;
            return false;
        }
        return true;
    }
    pDoc->clear();
    StartDocument(*pDoc);
    // The new file starts as a valid, empty profile rather than as an empty
    // file; a file that cannot be created is reported.
    if (!SaveDocument(pDoc, strXmlFile, 4)) {
        delete pFile;
        *ppFile = nullptr;
        return false;
    }
    return true;
}

bool CKVTool5::EndWriteProfile(QFile* pFile)
{
    if (!pFile)
        return false;
    pFile->close();
    delete pFile;
    return true;
}
