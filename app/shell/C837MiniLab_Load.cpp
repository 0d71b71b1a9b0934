// Loading files for chosen printers: the chosen pictures become one new open
// work with the console's default print choice, the chosen printers, the
// template that fits their paper and, for an ID-photo template, the
// reference lines of every photo on the sheet.

#include "C837MiniLab.h"

#include "CKVIDAutoFit5.h"
#include "CKvListItem5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "TemplatePaths.h"

#include <QDateTime>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <cstring>

namespace {

// The pixel size of a (sub-)scene's montage from its own size, units and
// resolution, fractions dropped.
QSize MontagePixelSize(CKvMonScene5* pScene)
{
    double dWidth = 0.0, dHeight = 0.0;
    unsigned char bWidthUnit = 0, bHeightUnit = 0;
    pScene->GetMontWidthHeight(&dWidth, &dHeight, &bWidthUnit, &bHeightUnit);
    float fResolution = 0.0f;
    unsigned char bResolutionUnit = 0;
    pScene->GetMontResoultion(&fResolution, &bResolutionUnit);
    return QSize(int(pScene->GetLengthPixel(fResolution, bResolutionUnit, bWidthUnit, float(dWidth))),
                 int(pScene->GetLengthPixel(fResolution, bResolutionUnit, bHeightUnit, float(dHeight))));
}

} // namespace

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
        return;
    }
    // 9
    pWork->boTwoUp = std::any_of(lstPrinters.cbegin(), lstPrinters.cend(),
                                 [](const MINILAB_SELECT_PRINTER_INFO& p) { return p.iPrintLayout == 2; });
    // 10
    bool bTemplate = false;
    if (choice.byTemplateChoice == 2) {
        if (iPaperMask & TemplatePaperCode(choice.strFunTemplate, 2)) {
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
        if (!pWork->strIDTemplate.isEmpty() && QFileInfo::exists(pWork->strIDTemplate) &&
            pScene->LoadFile(pWork->strIDTemplate, 0) == 1) {
            pScene->SetFocusSubSceneIndex(0);
            CKvMonScene5* pFocus = nullptr;
            pScene->GetSubScene(pScene->GetFocusSubSceneIndex(), &pFocus);
            if (pFocus) {
                const QSize size = MontagePixelSize(pFocus);
                pWork->iPrintWidth = size.width();
                pWork->iPrintHeight = size.height();
                pList->SetItemPrintSize(0, pList->GetItemCnt() - 1, pWork->iPrintWidth, pWork->iPrintHeight);
            }
            const int iSubScenes = pScene->GetSubSceneNo();
            for (int i = 0; i < iSubScenes; ++i) {
                CKvMonScene5* pSub = nullptr;
                pScene->GetSubScene(i, &pSub);
                if (!pSub)
                    continue;
                tagKV_Condition conditions[3];
                std::memset(conditions, 0, sizeof conditions);
                bool bAny = false;
                for (unsigned char bType = 0; bType < 3; ++bType) {
                    if (pSub->GetReferenceCondition(bType, &conditions[bType].bCond, &conditions[bType].lMin,
                                                    &conditions[bType].lMax) == 1)
                        bAny = true;
                }
                auto* pPhoto = new MINILAB_IDPHOTO_INFO;
                if (bAny) {
                    auto* pFit = static_cast<CKVIDAutoFit5*>(
                        tool.CreateRZ7Class(m_strAppFolder + QStringLiteral("/CKVIDAutoFit5")));
                    if (!pFit) {
                        delete pPhoto;
                        continue;
                    }
                    const QSize size = MontagePixelSize(pSub);
                    pFit->SetSPECCondition(&conditions[0], &conditions[1], &conditions[2]);
                    const int iLines = std::max(0, pFit->GetRefLineNum());
                    pPhoto->iWindowWidth = size.width();
                    pPhoto->iWindowHeight = size.height();
                    pPhoto->iLineCount = iLines;
                    pPhoto->pLines = new tagKV_RefLine[iLines > 0 ? iLines : 1]();
                    pPhoto->pViewLines = new tagKV_RefLine[iLines > 0 ? iLines : 1]();
                    if (iLines > 0) {
                        pFit->GetRefLines(size.width(), size.height(), pPhoto->pLines);
                        std::copy(pPhoto->pLines, pPhoto->pLines + iLines, pPhoto->pViewLines);
                    }
                    tool.ReleaseRZ7Class(&pFit);
                } else {
                    pPhoto->iWindowWidth = pWork->iPrintWidth;
                    pPhoto->iWindowHeight = pWork->iPrintHeight;
                }
                pWork->lstIDPhotos.append(pPhoto);
            }
        }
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
