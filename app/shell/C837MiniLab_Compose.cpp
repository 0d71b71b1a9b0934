// The main window's page composition operations: each hands the print
// production's request to the toolbox with the plug-in objects of the
// printer's own slot, so no scene or tone-table object is shared between
// two printer threads.

#include "C837MiniLab.h"

#include "DateImprint.h"
#include "KvsItemScene.h"
#include "PageComposition.h"
#include "TemplateFill.h"

namespace {

bool IsSlotIndex(int iPrinterIndex) { return iPrinterIndex >= 0 && iPrinterIndex < MINILAB_PRINTER_SLOTS; }

} // namespace

void C837MiniLab::FillPageParameters(QImage* pPage, MINILAB_PRINTER_PROPERTY* pSettings, int iPrinterIndex)
{
    if (!IsSlotIndex(iPrinterIndex))
        return;
    ::FillPageParameters(pPage, pSettings, &m_printerSlot[iPrinterIndex]);
}

void C837MiniLab::ApplyColorTemplate(QString strSceneFile, bool bReadPlacement, MINILAB_IMAGE_INFO* pItem,
                                     CKvMonScene5* pScene, double* pdWidth, double* pdHeight)
{
    LoadKvsIntoItemRecord(strSceneFile, bReadPlacement, pItem, pScene, pdWidth, pdHeight);
}

int C837MiniLab::RotateImage(MINILAB_FRAME_FILL_REQUEST* pRequest, int iFrame)
{
    if (!pRequest)
        return 0;
    MINILAB_PRINTER_SLOT* pSlot = IsSlotIndex(pRequest->iPrinterIndex) ? &m_printerSlot[pRequest->iPrinterIndex] : nullptr;
    return ::RotateImage(pRequest, iFrame, pSlot);
}

QString C837MiniLab::BuildJobName(MINILAB_WORK_INFO* pWork, int iItemIndex, QString strPath)
{
    return ::BuildJobName(pWork, iItemIndex, strPath);
}

void C837MiniLab::ImprintBorderAndDate(CKvListItem5* pList, int iItemIndex, CKvMonScene5* pScene, QImage* pImage)
{
    ::ImprintBorderAndDate(pList, iItemIndex, pScene, pImage, m_strAppFolder);
}
