#ifndef KV_TOOL5_H
#define KV_TOOL5_H

// The framework's utility class: plug-in loading and release, byte order,
// profile XML files and interface translation. Callers make one on the
// stack whenever they need it.

#include "KvDllBase5.h"
#include "PluginPath.h"

#include <QAtomicPointer>
#include <QDomDocument>
#include <QFile>
#include <QLibrary>
#include <QMutex>
#include <QString>

#include <cstdlib>

class QObject;
class QTreeWidgetItem;

#ifndef KV_TOOL_NO_LOCK
namespace {
// One process-lifetime, non-recursive mutex per source file that includes
// this header (internal linkage). Made on first use by compare-and-swap and
// destroyed at exit (or when the library that holds the source file is
// unloaded); after that it is never made again.
inline QMutex* Kelv_RZ7_Mutex()
{
    static QAtomicPointer<QMutex> s_pMutex;
    static QAtomicInt s_iDestroyed;
    static QAtomicInt s_iRegistered;
    QMutex* p = s_pMutex.loadAcquire();
    if (p)
        return p;
    if (s_iDestroyed.loadAcquire())
        return nullptr;
    QMutex* pNew = new QMutex;
    if (!s_pMutex.testAndSetOrdered(nullptr, pNew)) {
        delete pNew;
        return s_pMutex.loadAcquire();
    }
    if (s_iRegistered.testAndSetOrdered(0, 1)) {
        // Destroyed with this module's other statics: at exit, or when the
        // plug-in library that holds this copy is unloaded (a plain atexit
        // handler could outlive the unloaded library).
        struct Reaper
        {
            ~Reaper()
            {
                s_iDestroyed.storeRelease(1);
                delete s_pMutex.fetchAndStoreOrdered(nullptr);
            }
        };
        static Reaper s_reaper;
        (void)s_reaper;
    }
    return pNew;
}
} // namespace
#endif

class CKVTool5
{
public:
    CKVTool5() {}

    // Plug-ins
    void* CreateRZ7Class(QString strDllName);

    template <class T>
    void ReleaseRZ7Class(T** ppRZ7Class)
    {
        if (!ppRZ7Class || !*ppRZ7Class)
            return;
        CKvDllBase5* pBase = *ppRZ7Class;
        QLibrary* pLib = static_cast<QLibrary*>(pBase->ReleaseClass());
        if (pLib) {
            delete *ppRZ7Class;
#ifndef KV_TOOL_NO_LOCK
            QMutex* pMutex = Kelv_RZ7_Mutex();
            if (pMutex)
                pMutex->lock();
#endif
            tessel::UnloadPluginLibrary(pLib);
#ifndef KV_TOOL_NO_LOCK
            if (pMutex)
                pMutex->unlock();
#endif
            delete pLib;
        }
        *ppRZ7Class = nullptr;
    }

    // Byte order
    void ByteSwap(unsigned char* pData, int iBytes);
    int SystemEndian();

    // Profiles, Section/Key form
    bool ReadProfile(QString strSectionName, QString strKeyName, QString& strKeyData,
                     QString strDefaultKeyData, QString strXmlFile);
    bool WriteProfile(QString strSectionName, QString strKeyName, QString strKeyData, QString strXmlFile);
    // Several keys of one file ({section, key, data} each, in order): the
    // file as the same WriteProfile calls one after another leave it, read
    // and written once.
    bool WriteProfiles(const QList<QStringList>& lstEntries, QString strXmlFile);
    bool ReadProfile(QString strSectionName, QString strKeyName, QString& strKeyData,
                     QString strDefaultKeyData, QDomDocument* pDoc);
    bool WriteProfile(QString strSectionName, QString strKeyName, QString strKeyData, QDomDocument* pDoc,
                      QFile* pFile, bool boSave);

    // Profiles, element-named form
    bool ReadProfile2(QString strSectionName, QString strKeyName, QString& strKeyData,
                      QString strDefaultKeyData, QDomDocument* pDoc);
    bool WriteProfile2(QString strSectionName, QString strKeyName, QString strKeyData, QDomDocument* pDoc,
                       QFile* pFile, bool boSave);

    // Profile documents
    bool InitialReadProfile(QDomDocument* pDoc, QString strXmlFile);
    bool InitialWriteProfile(QDomDocument* pDoc, QString strXmlFile, QFile** ppFile);
    bool EndWriteProfile(QFile* pFile);

    // Translation
    QString GetMultiApendString(unsigned char bLanguage);
    bool InitialTranslateDate(unsigned char bLanguage, QString strWorkingFolder, QString strXmlName,
                              QDomDocument* pDoc);
    bool GetTranslateData(QDomDocument* pDoc, QString strSection, QString strOrgData, QString* pstrTranslate,
                          QString* pstrFont, int* piFontSize, QString strDefaultFont, int iDefualtFontSize);
#ifndef KV_TRANSLATE_REDUCED
    void TranslateItem(QDomDocument* pDoc, QObject* pObject, QString strSection, QString strDefaultFont,
                       int iDefaultFontSize, float fScale);
    bool TranslateAllItems(QDomDocument* pDoc, QObject* pBaseOjbect, QString strSection,
                           QString strDefaultFont, int iDefaultFontSize, float fScale);
    void TranslateTreeWidgetItem(QTreeWidgetItem* pTreeWidgetItem, QString strSection,
                                 QDomDocument* plTranslateDoc, float fScale);
#else
    void TranslateItem(QDomDocument* pDoc, QObject* pObject, QString strSection, QString strDefaultFont,
                       int iDefaultFontSize);
    void TranslateTreeWidgetItem(QTreeWidgetItem* pTreeWidgetItem, QString strSection,
                                 QDomDocument* plTranslateDoc);
#endif
    bool TranslateAllItems(QDomDocument* pDoc, QObject* pBaseOjbect, QString strSection,
                           QString strDefaultFont, int iDefaultFontSize);

private:
    bool SaveDocument(QDomDocument* pDoc, const QString& strFile, int iIndent);
};

#endif
