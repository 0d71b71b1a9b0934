// Turning chosen paths (files and folders) into items of a work's item list:
// the probing check with the warning for pictures that cannot be imported,
// the plain collection of the edit mode, and the order that puts very large
// pictures last.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "FileAttributes.h"
#include "CWarningDialog.h"
#include "PromptLayer.h"

#include <QDir>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace {

// The list takes pictures of these kinds (by name: jpg, bmp, tif, gif, png,
// jpeg).
constexpr int kItemKindMask = 0xb7;

enum class PathKind { File, Folder, Skipped };

PathKind KindOfPath(const QString& strPath)
{
    const quint32 uiBits = tessel::windowsAttributeBits(tessel::fileAttributes(strPath));
    if (!(uiBits & tessel::kFileAttrDirectory))
        return PathKind::File;
    // A system folder, or a path whose attributes cannot be read (all bits
    // set), is passed over.
    return (uiBits & tessel::kFileAttrSystem) ? PathKind::Skipped : PathKind::Folder;
}

// Calls visit for every entry of the folder that carries the archive bit,
// in name order, entering sub-folders (not system ones) when bRecursive.
void WalkFolder(const QString& strFolder, bool bRecursive, const std::function<void(const QString&)>& visit)
{
    QList<tessel::DirEntry> entries = tessel::listEntries(strFolder);
    std::sort(entries.begin(), entries.end(),
              [](const tessel::DirEntry& a, const tessel::DirEntry& b) { return a.name < b.name; });
    const QString strBase = strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
    for (const tessel::DirEntry& entry : entries) {
        const QString strPath = strBase + entry.name;
        const quint32 uiBits = tessel::windowsAttributeBits(entry.attr);
        if (uiBits & tessel::kFileAttrDirectory) {
            if (bRecursive && !(uiBits & tessel::kFileAttrSystem))
                WalkFolder(strPath, true, visit);
            continue;
        }
        if (uiBits & tessel::kFileAttrArchive)
            visit(strPath);
    }
}

// A picture is unreadable when a reader that finds the format itself cannot
// tell its size.
QSize ProbeImageSize(const QString& strPath)
{
    QImageReader reader(strPath);
    return reader.size();
}

bool Unreadable(const QString& strPath) { return ProbeImageSize(strPath).height() == -1; }

// Inside a folder only damaged pictures named "<name>.jpg" are reported.
bool ReportedInFolder(const QString& strPath)
{
    const QString strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
    const QStringList parts = strName.split(QLatin1Char('.'));
    return parts.size() > 1 && parts.at(1) == QLatin1String("jpg");
}

} // namespace

bool C837MiniLab::CheckImageFiles(QStringList lstFiles, bool bScanSubFolder, CKvListItem5* pItemList, int iWorkIndex,
                                  QString strTemplatePath)
{
    m_warningInfo.strFileList.clear();
    if (!pItemList)
        return false;
    const int n = lstFiles.size();
    const int iFirst = pItemList->GetItemCnt();
    const bool bValidWork = iWorkIndex >= 0 && iWorkIndex < m_lstEditWorks.size();
    if (!strTemplatePath.isEmpty() && bValidWork && m_pMonScene) {
        m_pMonScene->LoadFile(strTemplatePath, 0);
        double dWidth = 0.0, dHeight = 0.0;
        unsigned char bWidthUnit = 0, bHeightUnit = 0;
        m_pMonScene->GetMontWidthHeight(&dWidth, &dHeight, &bWidthUnit, &bHeightUnit);
        // The range counts paths, not the items that will be added.
        pItemList->SetItemPrintSize(iFirst, iFirst + n - 1, int(dWidth), int(dHeight));
    }
    bool bReported = false;
    int iAccepted = 0;
    auto report = [&](const QString& strPath) {
        m_warningInfo.strFileList += strPath + QLatin1Char('\n');
        bReported = true;
    };
    auto add = [&](const QString& strPath) {
        if (pItemList->AddFileWithThumb(strPath, QPixmap(), kItemKindMask))
            ++iAccepted;
    };
    for (const QString& strPath : qAsConst(lstFiles)) {
        switch (KindOfPath(strPath)) {
        case PathKind::File:
            // A path that does not exist has no attributes and never gets
            // here as a file.
            if (Unreadable(strPath))
                report(strPath);
            else
                add(strPath);
            break;
        case PathKind::Folder:
            WalkFolder(strPath, bScanSubFolder, [&](const QString& strEntry) {
                if (Unreadable(strEntry)) {
                    if (ReportedInFolder(strEntry))
                        report(strEntry);
                } else {
                    add(strEntry);
                }
            });
            break;
        case PathKind::Skipped:
            break;
        }
    }
    m_warningInfo.bLanguage = m_byLanguage;
    m_warningInfo.strAppDir = m_strAppFolder;
    auto* pDialog = new CWarningDialog(&m_warningInfo, this, Qt::WindowCloseButtonHint);
    pDialog->setObjectName(QStringLiteral("WarningDialog"));
    m_pWarningDialog = pDialog;
    if (bReported && tessel::RunModalDialog(pDialog) != QDialog::Accepted)
        return false;
    if (bValidWork) {
        MINILAB_WORK_INFO* pWork = m_lstEditWorks.at(iWorkIndex);
        if (pWork && !pWork->strIDTemplate.isEmpty())
            pItemList->SetItemPrintSize(iFirst, pItemList->GetItemCnt() - 1, pWork->iPrintWidth, pWork->iPrintHeight);
        if (pWork && !strTemplatePath.isEmpty())
            pWork->lstFunTemplates.append({pItemList->GetItemCnt() - 1, strTemplatePath});
    }
    return iAccepted > 0;
}

bool C837MiniLab::CollectFolderImages(QStringList lstFiles, bool bScanSubFolder, CKvListItem5* pItemList)
{
    if (!pItemList)
        return false;
    int iTaken = 0;
    auto add = [&](const QString& strPath) {
        if (pItemList->AddFileWithThumb(strPath, QPixmap(), kItemKindMask))
            ++iTaken;
    };
    for (const QString& strPath : qAsConst(lstFiles)) {
        switch (KindOfPath(strPath)) {
        case PathKind::File:
            add(strPath);
            break;
        case PathKind::Folder:
            WalkFolder(strPath, bScanSubFolder, add);
            break;
        case PathKind::Skipped:
            break;
        }
    }
    return iTaken > 0;
}

QStringList C837MiniLab::OrderFilesBySize(QStringList lstFiles)
{
    QStringList lstSmall;
    QStringList lstLarge;
    auto probe = [&](const QString& strPath) {
        const QSize size = ProbeImageSize(strPath);
        const int iLonger = size.isValid() ? std::max(size.width(), size.height()) : -1;
        // Longer sides of 8400 pixels and more go last.
        if (iLonger / 300 <= 27)
            lstSmall << strPath;
        else
            lstLarge << strPath;
    };
    for (const QString& strPath : qAsConst(lstFiles)) {
        switch (KindOfPath(strPath)) {
        case PathKind::File:
            probe(strPath);
            break;
        case PathKind::Folder:
            // Always with every sub-folder, whatever the caller's scan choice.
            WalkFolder(strPath, true, probe);
            break;
        case PathKind::Skipped:
            break;
        }
    }
    return lstSmall + lstLarge;
}
