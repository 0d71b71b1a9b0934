/*
 * Locates, reads and writes one key of an XML settings file below the common-documents folder, and
 * creates the folder tree for print jobs. Reader and writer take the file's path from the same
 * function, and the writer checks its result through the same helper the reader uses. Creating the
 * tree is a separate step that gets the folder as an argument and does not look at the settings
 * file.
 */
#include "PrintJobManagerFiles.h"

#include "KVTool5.h"
#include "TesselPlaces.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("System");
const QString kKey = QStringLiteral("PrintJobTempFolder");

QString DefaultPrintJobFolder(const QString& strCommonDocs)
{
    return strCommonDocs + QStringLiteral("/Kelv/Quenda/FtpServer");
}

// The key's value, or nothing when the file does not parse or lacks it.
bool ReadKey(const QString& strFile, QString* pstrValue)
{
    CKVTool5 tool;
    QDomDocument doc;
    if (!tool.InitialReadProfile(&doc, strFile))
        return false;
    return tool.ReadProfile2(kSection, kKey, *pstrValue, QString(), &doc);
}

} // namespace

QString PrintJobManagerSettingsFile(const QString& strCommonDocs)
{
    return strCommonDocs + QStringLiteral("/Kelv/Quenda/Setting.xml");
}

QString ReadPrintJobFolder(const QString& strCommonDocs)
{
    QString strFolder;
    // An empty value would put the print-job folder's sub-folders at the
    // root of the file system: it counts as missing.
    if (!ReadKey(PrintJobManagerSettingsFile(strCommonDocs), &strFolder) || strFolder.trimmed().isEmpty())
        return DefaultPrintJobFolder(strCommonDocs);
    return strFolder;
}

bool WritePrintJobFolder(const QString& strCommonDocs, const QString& strFolder)
{
    const QString strFile = PrintJobManagerSettingsFile(strCommonDocs);
    if (!tessel::EnsureFolder(QFileInfo(strFile).absolutePath()))
        return false;
    CKVTool5 tool;
    QDomDocument doc;
    QFile* pFile = nullptr;
    if (!tool.InitialWriteProfile(&doc, strFile, &pFile))
        return false;
    const bool bWritten = tool.WriteProfile2(kSection, kKey, strFolder, &doc, pFile, true);
    // Runs after a failed write too, and before the read-back below opens the file again by its
    // path.
    tool.EndWriteProfile(pFile);
    QString strHeld;
    return bWritten && ReadKey(strFile, &strHeld) && strHeld == strFolder;
}

bool PreparePrintJobFolder(const QString& strFolder, int iRunMode)
{
    if (strFolder.isEmpty())
        return false;
    bool bOk = true;
    // The empty entry is the folder itself. EnsureFolder stands left of the && so that one failure
    // does not keep the later folders from being tried.
    for (const char* pszSub : {"", "/xml", "/Restore", "/clientdata/order"})
        bOk = tessel::EnsureFolder(strFolder + QString::fromLatin1(pszSub)) && bOk;
    if (iRunMode != 1)
        bOk = tessel::EnsureFolder(strFolder + QStringLiteral("/clientdata/orderdata")) && bOk;
    return bOk;
}
