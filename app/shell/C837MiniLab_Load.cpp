// Loading files for chosen printers: the chosen pictures become one new open
// work with the console's default print choice, the chosen printers, the
// template that fits their paper and, for an ID-photo template, the
// reference lines of every photo on the sheet.

#include "C837MiniLab.h"

#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "CMainCtrlDialog.h"
#include "KVTool5.h"
#include "TemplateFill.h"
#include "TemplatePaths.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QVariant>

#include <algorithm>

void C837MiniLab::loadFiles(QStringList lstFiles, QList<MINILAB_SELECT_PRINTER_INFO> lstPrinters, bool bScanSubFolder)
{
    CKVTool5 tool;
    // 1
    auto* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKVListItem5")));
    if (!pList)
        return;
    // 2: the thumbnail size follows the 6xN copies as they stood before the
    // console refreshes its choice below.
    const DefaultPrintChoice before = ConsoleDefaultPrint(false);
    if (before.iPrintValue[6] > 0)
        pList->SetThumbSize(461, 461);
    else
        pList->SetThumbSize(220, 220);
    // 3
    pList->Initial(m_strAppFolder, m_strAppFolder + QStringLiteral("/CKvImgRW5"));
    // A chosen photo prints as every viewer shows it: each item's angle
    // starts at its EXIF orientation's turn, and everything after the load
    // turns by that angle.
    pList->SetUseExif(true);
    // 4
    const QString strTimeStamp = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddhhmmsszzz"));
    // 5
    const DefaultPrintChoice choice = ConsoleDefaultPrint(true);
    // 6
    int iPaperMask = 0;
    for (const MINILAB_SELECT_PRINTER_INFO& printer : qAsConst(lstPrinters))
        iPaperMask |= printer.iPaperGroup;
    // 7
    auto* pWork = new MINILAB_WORK_INFO;
    std::copy(std::begin(choice.iPrintValue), std::end(choice.iPrintValue), std::begin(pWork->iCopies));
    std::fill(std::begin(pWork->boSize), std::end(pWork->boSize), false);
    if (choice.iPaperCode >= 1 && choice.iPaperCode <= 4)
        pWork->boSize[choice.iPaperCode - 1] = true;
    else if (choice.iPaperCode >= 14 && choice.iPaperCode <= 23)
        pWork->boSize[6] = true;
    pWork->lstPrinters = lstPrinters;
    pWork->iFinishMode = choice.iFinish;
    pWork->boMatte = choice.iFinish == 1 || choice.iFinish == 3;
    pWork->iPaperCode = choice.iPaperCode;
    // 8
    const QStringList lstChecked = pWork->boSize[6] ? OrderFilesBySize(lstFiles) : lstFiles;
    if (!CheckImageFiles(lstChecked, bScanSubFolder, pList, -1, QString())) {
        tool.ReleaseRZ7Class(&pList);
        delete pWork;
        // "Cancel" at the damaged-photo warning: the operator chooses again.
        const bool bWarningCancelled = !m_warningInfo.strFileList.isEmpty() && m_pWarningDialog &&
                                       m_pWarningDialog->result() != QDialog::Accepted;
        if (bWarningCancelled && m_pMainCtrlDialog)
            m_pMainCtrlDialog->ChooseFilesAgain();
        return;
    }
    // 9
    pWork->boTwoUp = std::any_of(lstPrinters.cbegin(), lstPrinters.cend(),
                                 [](const MINILAB_SELECT_PRINTER_INFO& p) { return p.iPrintLayout == 2; });
    // 10
    bool bTemplate = false;
    if (choice.byTemplateChoice == 2) {
        // A frame template without its frame pictures would print plain
        // photos as fun prints: the operator is told, and the photos are
        // loaded without it.
        const bool bFits = iPaperMask & TemplatePaperCode(choice.strFunTemplate, 2);
        const QStringList lstMissing = bFits ? MissingFramePictures(choice.strFunTemplate) : QStringList();
        if (!lstMissing.isEmpty())
            ShowMessage(QMessageBox::Warning, QStringLiteral("Warning"),
                        QStringLiteral("The frame template %1 cannot be used: its frame picture %2 is missing or "
                                       "cannot be read. The photos are loaded without a template.")
                            .arg(QDir::toNativeSeparators(choice.strFunTemplate),
                                 QDir::toNativeSeparators(lstMissing.first())),
                        false);
        if (bFits && lstMissing.isEmpty()) {
            pWork->lstFunTemplates.append({pList->GetItemCnt() - 1, choice.strFunTemplate});
            if (m_pMonScene) {
                m_pMonScene->LoadFile(choice.strFunTemplate, 0);
                double dWidth = 0.0, dHeight = 0.0;
                unsigned char bWidthUnit = 0, bHeightUnit = 0;
                m_pMonScene->GetMontWidthHeight(&dWidth, &dHeight, &bWidthUnit, &bHeightUnit);
                pWork->iPrintWidth = int(dWidth);
                pWork->iPrintHeight = int(dHeight);
                pList->SetItemPrintSize(0, pList->GetItemCnt() - 1, pWork->iPrintWidth, pWork->iPrintHeight);
            }
            bTemplate = true;
        }
    } else if (choice.byTemplateChoice == 1) {
        if (iPaperMask & TemplatePaperCode(choice.strIDTemplate, 1)) {
            pWork->strIDTemplate = choice.strIDTemplate;
            bTemplate = true;
        }
    }
    // 11
    if (!pWork->strIDTemplate.isEmpty() && m_pMonScene) {
        m_pMonScene->LoadFile(pWork->strIDTemplate, 0);
        pWork->iIDPhotoCount = m_pMonScene->GetSubSceneNo();
    }
    // 12
    pWork->pItemList = pList;
    pWork->strDateFormat = choice.byDatePrint ? choice.strDateFormat : QString();
    pWork->strTimeStamp = strTimeStamp;
    // 13
    pList->SetItemAttribute(0, ITEM_ATTRI_SELECT, QVariant(true));
    // 14 to 16: the ID photos of the ID template, measured on a scene of
    // their own.
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKvMonScene5")));
    if (pScene) {
        if (ReadIDTemplateWindows(pScene, m_strAppFolder, pWork))
            pList->SetItemPrintSize(0, pList->GetItemCnt() - 1, pWork->iPrintWidth, pWork->iPrintHeight);
        tool.ReleaseRZ7Class(&pScene);
    }
    // 17
    pList->SetAutoRotate(!bTemplate, pWork->iPrintWidth, pWork->iPrintHeight);
    // 18
    m_lstEditWorks.append(pWork);
    // 19: the thumbnail reader is left stopped.
    pList->StartReadThumb();
    pList->StopReadThumb();
    // 20 to 22
    m_iCurrentWork = m_lstEditWorks.size() - 1;
    ConsoleShowWorkDialog();
    ConsoleHide();
}
