#include "TranslateLookups.h"

#include "KVTool5.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

namespace {

const char kDocumentName[] = "Zelvio_Minilab";
const char kDefaultFont[] = "Arial";
constexpr int kDefaultFontSize = 12;

QString DocumentFile(unsigned char bLanguage, const QString& strProgramFolder)
{
    CKVTool5 tool;
    return strProgramFolder + QStringLiteral("/Translate/") + QString::fromLatin1(kDocumentName) +
           tool.GetMultiApendString(bLanguage) + QStringLiteral(".xml");
}

// The document for one of the GUI thread's lookups. Every dialog and message
// box translates itself as it opens: the GUI thread keeps the last document
// it parsed with the bytes of its file and parses again only when the file
// asked for, or its bytes, differ (reading the file costs far less than
// parsing it). The handle shares the kept tree, which stays alive for the
// caller when it is replaced. Another thread gets a parse of its own: a
// parsed tree is not shared between threads.
QDomDocument DocumentForLookups(unsigned char bLanguage, const QString& strProgramFolder)
{
    const QCoreApplication* pApp = QCoreApplication::instance();
    if (!pApp || QThread::currentThread() != pApp->thread()) {
        QDomDocument doc;
        LoadTranslationDocument(bLanguage, strProgramFolder, &doc);
        return doc;
    }
    struct Kept
    {
        QString strFile;
        bool boExists = false;
        QByteArray bytes;
        QDomDocument doc;
    };
    static Kept s_kept;
    const QString strFile = DocumentFile(bLanguage, strProgramFolder);
    QFile file(strFile);
    const bool boExists = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = boExists ? file.readAll() : QByteArray();
    file.close();
    if (s_kept.strFile != strFile || s_kept.boExists != boExists || s_kept.bytes != bytes) {
        s_kept = Kept{strFile, boExists, bytes, QDomDocument()};
        LoadTranslationDocument(bLanguage, strProgramFolder, &s_kept.doc);
    }
    return s_kept.doc;
}

} // namespace

bool LoadTranslationDocument(unsigned char bLanguage, const QString& strProgramFolder, QDomDocument* pDoc)
{
    // Dialogs load the document several times as they open (the title,
    // the texts, each printer entry): the last document read is kept with
    // the file's text, and while the file holds exactly that text every
    // caller gets a copy of its own of the kept tree instead of a parse.
    struct Kept
    {
        QString strFile;
        QByteArray bytes;
        QDomDocument doc;
    };
    static QMutex s_mutex;
    static Kept s_kept;
    CKVTool5 tool;
    if (!pDoc)
        return tool.InitialTranslateDate(bLanguage, strProgramFolder + QStringLiteral("/Translate"),
                                         QString::fromLatin1(kDocumentName), pDoc);
    const QString strFile = strProgramFolder + QStringLiteral("/Translate/") + QString::fromLatin1(kDocumentName) +
                            tool.GetMultiApendString(bLanguage) + QStringLiteral(".xml");
    QFile file(strFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    QMutexLocker locker(&s_mutex);
    if (s_kept.strFile == strFile && s_kept.bytes == bytes) {
        *pDoc = s_kept.doc.cloneNode(true).toDocument();
        return true;
    }
    locker.unlock();
    if (!pDoc->setContent(bytes))
        return false;
    locker.relock();
    s_kept = Kept{strFile, bytes, pDoc->cloneNode(true).toDocument()};
    return true;
}

QString LookupTranslation(QDomDocument* pDoc, const QString& strSection, const QString& strText)
{
    CKVTool5 tool;
    QString strOut = strText;
    QString strFont;
    int iSize = 0;
    tool.GetTranslateData(pDoc, strSection, strText, &strOut, &strFont, &iSize, QString::fromLatin1(kDefaultFont),
                          kDefaultFontSize);
    return strOut;
}

QString CachedStatusTranslation(unsigned char bLanguage, const QString& strProgramFolder, const QString& strSection,
                                const QString& strText)
{
    // The print threads' and the main window's status texts are made for
    // every printed page: the document is parsed when it is first needed
    // or its file has changed, and each entry looked up once.
    // The file names the language and the folder; its size and time tell
    // whether it changed.
    struct Cache
    {
        QString strFile;
        qint64 iSize = -1;
        QDateTime modified;
        QHash<QString, QString> hashTexts;
    };
    static QMutex s_mutex;
    static Cache s_cache;
    CKVTool5 tool;
    const QString strFile = DocumentFile(bLanguage, strProgramFolder);
    const QFileInfo info(strFile);
    const qint64 iSize = info.exists() ? info.size() : -1;
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    QMutexLocker locker(&s_mutex);
    if (s_cache.strFile != strFile || s_cache.iSize != iSize || s_cache.modified != modified)
        s_cache = Cache{strFile, iSize, modified, {}};
    const QString strKey = strSection + QChar(0x1f) + strText;
    const auto it = s_cache.hashTexts.constFind(strKey);
    if (it != s_cache.hashTexts.constEnd())
        return *it;
    // The document is read for every entry not yet known: a document read
    // for the first entry is not kept, so that no parsed tree stays in
    // memory for the few entries the status texts use.
    QDomDocument doc;
    QString strOut;
    if (!LoadTranslationDocument(bLanguage, strProgramFolder, &doc) ||
        !tool.GetTranslateData(&doc, strSection, strText, &strOut, nullptr, nullptr, QString::fromLatin1(kDefaultFont),
                               kDefaultFontSize) ||
        strOut.isEmpty())
        strOut = strText;
    s_cache.hashTexts.insert(strKey, strOut);
    return strOut;
}

QString TranslateLabelValue(unsigned char bLanguage, const QString& strProgramFolder, const QString& strLabel,
                            const QString& strValue)
{
    QDomDocument doc = DocumentForLookups(bLanguage, strProgramFolder);
    return LookupTranslation(&doc, QStringLiteral("CMainCtrlDialog"), strLabel)
           + LookupTranslation(&doc, QStringLiteral("CPrintErrorDialog"), strValue);
}

void TranslateMessageTexts(unsigned char bLanguage, const QString& strProgramFolder, const QString& strContext,
                           QString& strTitle, QString& strText, QString& strButton1, QString& strButton2)
{
    QDomDocument doc = DocumentForLookups(bLanguage, strProgramFolder);
    strTitle = LookupTranslation(&doc, strContext, strTitle);
    const QStringList parts = strText.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
    strText.clear();
    for (const QString& strPart : parts)
        strText += LookupTranslation(&doc, strContext, strPart) + QLatin1Char('\n');
    if (!strButton1.isEmpty())
        strButton1 = LookupTranslation(&doc, strContext, strButton1);
    if (!strButton2.isEmpty())
        strButton2 = LookupTranslation(&doc, strContext, strButton2);
}

bool TranslateDialog(QObject* pDialog, unsigned char bLanguage, const QString& strProgramFolder,
                     const QString& strClassName)
{
    if (!pDialog)
        return false;
    QDomDocument doc = DocumentForLookups(bLanguage, strProgramFolder);
    CKVTool5 tool;
    tool.TranslateAllItems(&doc, pDialog, strClassName, QString::fromLatin1(kDefaultFont), kDefaultFontSize, 1.0f);
    return true;
}
