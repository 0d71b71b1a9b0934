// Turning chosen paths (files and folders) into items of a work's item list:
// the probing check with the warning for pictures that cannot be imported
// (unreadable, or not whole: cut short or damaged; too large for the
// station or not readable at all, each named so),
// the plain collection of the edit mode, and the order that puts very large
// pictures last.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "ChosenPictures.h"
#include "CWarningDialog.h"
#include "PromptLayer.h"

#include <QDir>
#include <QPixmap>

#include <algorithm>
#include <functional>

namespace {

// The list takes pictures of these kinds (by name: jpg, bmp, tif, gif, png,
// jpeg).
constexpr int kItemKindMask = 0xb7;

using tessel::ChosenPathKind;

// Calls visit for every entry of a chosen folder (tessel::WalkChosenFolder)
// to its end.
void WalkFolder(const QString& strFolder, bool bRecursive, const std::function<void(const QString&)>& visit)
{
    tessel::WalkChosenFolder(strFolder, bRecursive, [&](const QString& strPath) {
        visit(strPath);
        return true;
    });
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
    // A picture the warning's words would misname (one too large for the
    // station, one that cannot be read) carries its own after its path.
    auto report = [&](const QString& strPath, const QString& strNote) {
        m_warningInfo.strFileList +=
            (strNote.isEmpty() ? strPath : strPath + QStringLiteral(" - ") + strNote) + QLatin1Char('\n');
        bReported = true;
    };
    auto add = [&](const QString& strPath) {
        if (pItemList->AddFileWithThumb(strPath, QPixmap(), kItemKindMask))
            ++iAccepted;
    };
    // The pictures to probe, in the order met: the chosen files, and the
    // entries of the chosen folders.
    struct Probe
    {
        QString strPath;
        bool bInFolder;
    };
    QList<Probe> probes;
    for (const QString& strPath : qAsConst(lstFiles)) {
        switch (tessel::KindOfChosenPath(strPath)) {
        case ChosenPathKind::File:
            // A path that does not exist has no attributes and never gets
            // here as a file.
            probes.append({strPath, false});
            break;
        case ChosenPathKind::Folder:
            WalkFolder(strPath, bScanSubFolder, [&](const QString& strEntry) { probes.append({strEntry, true}); });
            break;
        case ChosenPathKind::Skipped:
            // A chosen photo deleted or moved since it was chosen is named
            // in the warning (its probe says it is gone), as a damaged one.
            if (tessel::ChosenPictureGone(strPath))
                probes.append({strPath, false});
            break;
        }
    }
    // Whether each is whole costs a decode: all of them at once, then each
    // added or reported in its order.
    QStringList lstProbed;
    lstProbed.reserve(probes.size());
    for (const Probe& probe : qAsConst(probes))
        lstProbed << probe.strPath;
    // The check runs beside the event loop, with the progress window and
    // the operator's input held; the station's end stops it, and then
    // nothing is taken or named.
    QList<bool> unreadable;
    QStringList notes;
    if (!tessel::CheckChosenPictures(lstProbed, &unreadable, &notes))
        return false;
    for (int i = 0; i < probes.size(); ++i) {
        const Probe& probe = probes.at(i);
        if (!unreadable.at(i))
            add(probe.strPath);
        else if (!probe.bInFolder || tessel::ReportedInChosenFolder(probe.strPath))
            report(probe.strPath, notes.at(i));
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
        switch (tessel::KindOfChosenPath(strPath)) {
        case ChosenPathKind::File:
            add(strPath);
            break;
        case ChosenPathKind::Folder:
            WalkFolder(strPath, bScanSubFolder, add);
            break;
        case ChosenPathKind::Skipped:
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
        const QSize size = tessel::ProbeChosenPictureSize(strPath);
        const int iLonger = size.isValid() ? std::max(size.width(), size.height()) : -1;
        // Longer sides of 8400 pixels and more go last.
        if (iLonger / 300 <= 27)
            lstSmall << strPath;
        else
            lstLarge << strPath;
    };
    for (const QString& strPath : qAsConst(lstFiles)) {
        switch (tessel::KindOfChosenPath(strPath)) {
        case ChosenPathKind::File:
            probe(strPath);
            break;
        case ChosenPathKind::Folder:
            // Always with every sub-folder, whatever the caller's scan choice.
            WalkFolder(strPath, true, probe);
            break;
        case ChosenPathKind::Skipped:
            break;
        }
    }
    return lstSmall + lstLarge;
}
