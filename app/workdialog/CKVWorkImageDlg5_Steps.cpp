// The picture steps of the work dialog: one change of one item's record
// (an adjustment action, copies, a colour value), each in the same frame:
// find the record, refuse what may not change, change one value within its
// limits, give a loose item without a record of its own a new one, redraw
// the item and save it.

#include "CKVWorkImageDlg5.h"

#include "CKVBIP5.h"
#include "CKVTBMap5.h"
#include "CKvListItem5.h"
#include "KvsItemScene.h"
#include "CKvMonScene5.h"
#include "CropGeometry.h"
#include "ImageRecordParts.h"
#include "ItemCropRect.h"
#include "KvEffectIds.h"
#include "MinilabWork.h"
#include "OrderItemWriteBack.h"
#include "PageComposition.h"
#include "PaperCodes.h"
#include "SavePicLog.h"
#include "TemplatePaths.h"

#include <QButtonGroup>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>

namespace {

// The blocks the steps change, made with their creation values on first
// use.
KVSHARPEN_PARAM* SharpenBlock(MINILAB_IMAGE_INFO* p)
{
    if (!p->pIPParam[IP_SHARPEN]) {
        auto* b = static_cast<KVSHARPEN_PARAM*>(SetImageEffectBlock(p, IP_SHARPEN));
        b->Version = 1;
        b->Mode = 1;
        b->nMax = 100;
    }
    return static_cast<KVSHARPEN_PARAM*>(p->pIPParam[IP_SHARPEN]);
}

KVBIP_PARAM* SaturationBlock(MINILAB_IMAGE_INFO* p)
{
    if (!p->pIPParam[IP_SATURATION]) {
        auto* b = static_cast<KVBIP_PARAM*>(SetImageEffectBlock(p, IP_SATURATION));
        b->Version = 1;
        b->nMin = -100;
        b->nMax = 100;
    }
    return static_cast<KVBIP_PARAM*>(p->pIPParam[IP_SATURATION]);
}

// Contrast and brightness carry version 1; the three channel levels carry
// their channel and keep version 0.
KVTBMAP_PARAM* TableBlock(MINILAB_IMAGE_INFO* p, int iEffect)
{
    if (!p->pIPParam[iEffect]) {
        auto* b = static_cast<KVTBMAP_PARAM*>(SetImageEffectBlock(p, iEffect));
        if (iEffect == IP_CONTRAST || iEffect == IP_BRIGHTNESS)
            b->nVersion = 1;
        else
            b->nChannel = uint8_t(iEffect - IP_CHANNEL_LEVEL_1);
        b->nMin = -100;
        b->nMax = 100;
    }
    return static_cast<KVTBMAP_PARAM*>(p->pIPParam[iEffect]);
}

float* GammaBlock(MINILAB_IMAGE_INFO* p)
{
    if (!p->pIPParam[IP_GAMMA]) {
        auto* g = static_cast<float*>(SetImageEffectBlock(p, IP_GAMMA));
        *g = 1.0f;
    }
    return static_cast<float*>(p->pIPParam[IP_GAMMA]);
}

// The one brightness rule of the station: every 10 points of D darken by
// one brightness step.
void WriteBrightness(MINILAB_IMAGE_INFO* p)
{
    TableBlock(p, IP_BRIGHTNESS)->nVal = int16_t(std::clamp(p->iBrightness - p->iD / 10, -100, 100));
}

bool IsAutoColourOn(const MINILAB_IMAGE_INFO* p)
{
    const auto* b = static_cast<const KVLIGHT_ENH_PARAM*>(p->pIPParam[IP_LIGHT_ENHANCE]);
    return b && b->Mode == 1;
}

// The effect block of the Y, M and C channels (0, 1, 2).
int ChannelEffect(int iChannel)
{
    static const int effects[3] = {IP_CHANNEL_LEVEL_3, IP_CHANNEL_LEVEL_2, IP_CHANNEL_LEVEL_1};
    return effects[iChannel];
}

// Y, M or C (0, 1, 2) by a step as the operator sees it: the shown value is
// minus the block's value.
int StepChannel(MINILAB_IMAGE_INFO* p, int iChannel, int iStep)
{
    KVTBMAP_PARAM* b = TableBlock(p, ChannelEffect(iChannel));
    const int v = std::clamp(-int(b->nVal) + iStep, -100, 100);
    b->nVal = int16_t(-v);
    return v;
}

} // namespace

CKVWorkImageDlg5::ItemStep::ItemStep()
{
    InitImageProcessParam(&defaultRecord);
    pRecord = &defaultRecord;
}

CKVWorkImageDlg5::ItemStep::~ItemStep()
{
    ClearImageRecord(&defaultRecord);
}

int CKVWorkImageDlg5::CheckedSizeId(int iCell) const
{
    QButtonGroup* p = iCell >= 0 ? m_listSizeGroup.value(iCell) : nullptr;
    return p ? p->checkedId() : -1;
}

QSize CKVWorkImageDlg5::PrintSizeOfClass(MINILAB_WORK_INFO* pWork, int iItemIndex, int iClass) const
{
    if (iClass >= 0 && iClass < 6)
        return WorkSizeClass(iClass).printSize;
    int iw = 0;
    int ih = 0;
    if (pWork && pWork->pItemList)
        pWork->pItemList->GetItemImageSize(iItemIndex, &iw, &ih, false);
    const QSize print = PrintPixelSize(iw, ih, pWork ? pWork->iPaperCode : 0);
    // A 6xN size without a print size of its own prints the picture as it is.
    return print.isEmpty() ? QSize(iw, ih) : print;
}

QRectF CKVWorkImageDlg5::DefaultCropFrame(MINILAB_WORK_INFO* pWork, int iItemIndex, int iClass)
{
    if (!m_pMonScene || !pWork)
        return QRectF();
    const QSize print = PrintSizeOfClass(pWork, iItemIndex, iClass);
    return GetItemCropRect(m_pMonScene, pWork, iItemIndex, false, m_iThumbWidth, m_iThumbHeight, print.width(),
                           print.height(), QImage(), iClass);
}

bool CKVWorkImageDlg5::ComposeItemForClass(MINILAB_WORK_INFO* pWork, int iItemIndex, MINILAB_IMAGE_INFO* pRecord,
                                           int iClass)
{
    if (!m_pMonScene || !pWork || !pWork->pItemList || !pRecord || iClass < 0 || iClass > 6)
        return false;
    CKvListItem5* pList = pWork->pItemList;
    QImage picture;
    if (pWork->iPaperCode >= 1 && pWork->iPaperCode <= 4)
        picture = pList->GetItemThumbImage(iItemIndex);
    else
        picture = PagePictureOf(pWork, iItemIndex);
    if (picture.isNull())
        return false;
    int iw = 0;
    int ih = 0;
    pList->GetItemImageSize(iItemIndex, &iw, &ih, false);
    m_pMonScene->ChangeMontWidthHeight(m_iThumbWidth, m_iThumbHeight, 0, 0, true, 0);
    const QSize print = PrintSizeOfClass(pWork, iItemIndex, iClass);
    QRectF R(print.width(), print.height(), 0, 0);
    RescaleImageRecord(pRecord, m_iThumbWidth, m_iThumbHeight, 1 << iClass);
    m_pMonScene->CreateImageFromQImage(nullptr, &picture, 4, 0, 0, 0.0f, 0x3F, QString(), 0);
    const QString strPreview = SmallPrintPath(GetItemTemplatePath(pWork, iItemIndex),
                                              QString::fromLatin1(WorkSizeClass(iClass).pszKey));
    return ComposeItemImageOfClass(m_pMonScene, pRecord, iw, ih, strPreview, &R, pWork, iItemIndex, nullptr, -1,
                                   iClass);
}

bool CKVWorkImageDlg5::IsPrintRegionEmpty(MINILAB_IMAGE_INFO* p, int iSize) const
{
    return IsPlacementEmpty(p, iSize);
}

int CKVWorkImageDlg5::GetPrintRegionFromScene(MINILAB_IMAGE_INFO* p, int iSize)
{
    return StorePlacementFromScene(p, iSize, m_pMonScene);
}

bool CKVWorkImageDlg5::CopyHoldSetting(MINILAB_IMAGE_INFO* pDst, const MINILAB_IMAGE_INFO* pSrc)
{
    if (!pDst || !pSrc)
        return false;
    CopyImageAdjustments(pDst, pSrc, true);
    return true;
}

void CKVWorkImageDlg5::CopyImageParam(const MINILAB_IMAGE_INFO* pSrc, MINILAB_IMAGE_INFO* pDst)
{
    CopyImageRecord(pSrc, pDst);
}

// R
bool CKVWorkImageDlg5::BeginItemStep(int iItemIndex, ItemStep* pStep)
{
    MINILAB_WORK_INFO* pWork = CurrentWork();
    if (!pStep || !pWork || !pWork->pItemList || m_iCellCount <= 0 || iItemIndex < 0 ||
        iItemIndex >= pWork->pItemList->GetItemCnt())
        return false;
    pStep->pWork = pWork;
    pStep->iItem = iItemIndex;
    pStep->iCell = iItemIndex % m_iCellCount;
    pStep->iSizeId = CheckedSizeId(pStep->iCell);
    pStep->iClass = pStep->iSizeId >= 0 ? pStep->iSizeId % 7 : -1;
    pStep->bKiosk = !pWork->strKioskName.isEmpty();
    pStep->pRecord = &pStep->defaultRecord;
    pStep->bOwn = GetItemImageInfo(&pStep->pRecord, pWork, iItemIndex, EditCopiesOf(pWork));
    if (!pStep->pRecord)
        pStep->pRecord = &pStep->defaultRecord;
    return true;
}

// P
void CKVWorkImageDlg5::PrepareItemStep(ItemStep* pStep, bool boTakeCrops)
{
    if (!pStep || !pStep->pWork || pStep->bKiosk)
        return;
    MINILAB_WORK_INFO* pWork = pStep->pWork;
    const int item = pStep->iItem;
    if (!pStep->bOwn) {
        auto* pNew = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(pNew);
        CopyHoldSetting(pNew, pStep->pRecord);
        CopyPrintCounts(pNew, pStep->pRecord);
        if (boTakeCrops) {
            for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
                CropRect(*pNew, k) = CropRect(*pStep->pRecord, k);
        }
        if (pStep->iClass >= 0) {
            if (!boTakeCrops) {
                CropRect(*pNew, pStep->iClass) = DefaultCropFrame(pWork, item, pStep->iClass);
                pStep->bComposed = true;
            }
            pNew->szDownScale = QSize(m_iThumbWidth, m_iThumbHeight);
            // The layer stored is this item's own: compose it when the scene
            // may hold another picture.
            if (!pStep->bComposed)
                pStep->bComposed = ComposeItemForClass(pWork, item, pNew, pStep->iClass);
            GetPrintRegionFromScene(pNew, pStep->iSizeId);
        }
        pWork->pItemList->SetItemData(item, pNew);
        pStep->pRecord = pNew;
        pStep->bOwn = true;
        return;
    }
    if (pStep->iSizeId >= 0 && IsPrintRegionEmpty(pStep->pRecord, pStep->iSizeId)) {
        if (!pStep->bComposed)
            pStep->bComposed = ComposeItemForClass(pWork, item, pStep->pRecord, pStep->iClass);
        GetPrintRegionFromScene(pStep->pRecord, pStep->iSizeId);
    }
}

// S
void CKVWorkImageDlg5::FinishItemStep(ItemStep* pStep, bool boCopies)
{
    if (!pStep || !pStep->pWork)
        return;
    if (m_pImgPool)
        m_pImgPool->Redraw(pStep->iItem, pStep->iItem);
    QueueItemWrite(pStep->pWork, pStep->iItem, boCopies);
    if (boCopies)
        repaint();
}

void CKVWorkImageDlg5::QueueItemWrite(MINILAB_WORK_INFO* pWork, int iItemIndex, bool boCopies)
{
    QueueItemSave(pWork, iItemIndex, boCopies ? 2 : 1);
}

void CKVWorkImageDlg5::QueueItemSave(MINILAB_WORK_INFO* pWork, int iItemIndex, int iWhat)
{
    if (!pWork)
        return;
    if (m_pPendingWork && m_pPendingWork != pWork)
        FlushPendingWrites();
    // The saved-picture log is what a restart reads back: it is written at
    // once. The order's own entries wait for the end of a run of steps.
    QString strLog;
    WriteSavePicLog(pWork, iItemIndex, m_pDlgInfo ? m_pDlgInfo->pSavePicAgent : nullptr, strLog);
    m_pPendingWork = pWork;
    // 1 the settings entry, 2 the copies entry.
    m_pendingWrites[iItemIndex] |= iWhat;
    if (!m_pWriteTimer) {
        m_pWriteTimer = new QTimer(this);
        m_pWriteTimer->setSingleShot(true);
        m_pWriteTimer->setInterval(250);
        connect(m_pWriteTimer, &QTimer::timeout, this, &CKVWorkImageDlg5::FlushPendingWrites);
    }
    m_pWriteTimer->start();
}

void CKVWorkImageDlg5::FlushPendingWrites()
{
    if (m_pWriteTimer)
        m_pWriteTimer->stop();
    MINILAB_WORK_INFO* pWork = m_pPendingWork;
    const QHash<int, int> pending = m_pendingWrites;
    m_pendingWrites.clear();
    m_pPendingWork = nullptr;
    // Only a work that is still open is written (a closed one is gone, a
    // sent one is flushed before it leaves).
    if (!pWork || !m_pWorkList || !m_pWorkList->contains(pWork))
        return;
    QList<int> items = pending.keys();
    std::sort(items.begin(), items.end());
    for (const int item : items) {
        const int what = pending.value(item);
        if (what & 1)
            WriteOrderItemSettings(m_pMonScene, pWork, item);
        if (what & 2)
            WriteOrderItemCopies(pWork, item);
        ++m_iStoredWrites;
    }
}

void CKVWorkImageDlg5::AdjustItemByCode(int iItemIndex, int iCode)
{
    ItemStep step;
    if (!BeginItemStep(iItemIndex, &step))
        return;
    // 1: a kiosk picture without a scene file of its own stays as ordered.
    QVariant scene;
    if (step.bKiosk && !step.pWork->pItemList->GetItemUserData(iItemIndex, ITEM_UDATA_ORDER_FILE, &scene))
        return;
    // 3
    MINILAB_IMAGE_INFO* p = step.pRecord;
    if (p->bPass || (IsAutoColourOn(p) && unsigned(iCode) > 3u))
        return;
    // 4, 5
    const int u = m_pDlgInfo ? m_pDlgInfo->iQuickAdjustUnit : 0;
    const int steps[4] = {1, -1, u, -u};
    const int iStep = steps[unsigned(iCode) % 4u];
    if (iCode >= 0 && iCode <= 31) {
        switch (iCode / 4) {
        case 0: {
            KVSHARPEN_PARAM* b = SharpenBlock(p);
            b->nVal = uint8_t(std::clamp(int(b->nVal) + iStep, 0, 100));
            break;
        }
        case 1: {
            KVBIP_PARAM* b = SaturationBlock(p);
            b->nVal = int16_t(std::clamp(int(b->nVal) + iStep, -100, 100));
            break;
        }
        case 2:
            p->iBrightness += iStep;
            WriteBrightness(p);
            break;
        case 3: {
            KVTBMAP_PARAM* b = TableBlock(p, IP_CONTRAST);
            b->nVal = int16_t(std::clamp(int(b->nVal) + iStep, -100, 100));
            break;
        }
        case 4: {
            float* g = GammaBlock(p);
            *g = float(std::clamp(double(*g) + iStep * 0.01, 0.01, 9.99));
            break;
        }
        default: {
            const int iChannel = iCode / 4 - 5;
            const int v = StepChannel(p, iChannel, iStep);
            if (step.iCell < m_listCellWidgets.size())
                m_listCellWidgets[step.iCell].pYMCDRadio[iChannel]->setText(QString::number(v));
            break;
        }
        }
    }
    // 6, 7
    PrepareItemStep(&step);
    FinishItemStep(&step);
}

void CKVWorkImageDlg5::ChangeItemCopies(int iStep, bool bSingleOnly, int iItemIndex)
{
    // 1
    if (!m_pImgPool)
        return;
    if (bSingleOnly && m_pImgPool->GetSelItemCnt() != 1)
        return;
    if (iItemIndex == -1)
        iItemIndex = m_pImgPool->GetCrrntSelIndex(0);
    // 2, 3
    ItemStep step;
    if (!BeginItemStep(iItemIndex, &step))
        return;
    MINILAB_IMAGE_INFO* p = step.pRecord;
    // Copies of no size: nothing to change.
    if (p->bPass || step.iClass < 0)
        return;
    // 5: the frame of the class, also in a kiosk work.
    QRectF& frame = CropRect(*p, step.iClass);
    if (frame.width() == 0 && frame.height() == 0) {
        frame = DefaultCropFrame(step.pWork, iItemIndex, step.iClass);
        step.bComposed = true;
    }
    // 6
    const bool bMatte = m_pPaperFinishBtn && m_pPaperFinishBtn->isChecked();
    int32_t& copies = bMatte ? p->iMattePrintCount[step.iClass] : p->iPrintCount[step.iClass];
    copies = std::max(0, copies + iStep);
    // 7, 8
    PrepareItemStep(&step, true);
    FinishItemStep(&step, true);
}

void CKVWorkImageDlg5::ChangeItemYMCD(int iStep, int iItemIndex, int iButtonId)
{
    ItemStep step;
    if (!BeginItemStep(iItemIndex, &step))
        return;
    // 1
    QVariant scene;
    if (step.bKiosk && !step.pWork->pItemList->GetItemUserData(iItemIndex, ITEM_UDATA_ORDER_FILE, &scene))
        return;
    // 3
    MINILAB_IMAGE_INFO* p = step.pRecord;
    if (p->bPass || IsAutoColourOn(p))
        return;
    // 4
    const int b = iButtonId % 11;
    const MINILAB_CELL_WIDGETS* pCell = step.iCell < m_listCellWidgets.size() ? &m_listCellWidgets[step.iCell] : nullptr;
    if (b >= 2 && b <= 7) {
        const int iChannel = (b - 2) / 2;
        StepChannel(p, iChannel, iStep);
        if (pCell)
            pCell->pYMCDRadio[iChannel]->setChecked(true);
    } else if (b == 8 || b == 9) {
        p->iD = std::clamp(p->iD + iStep, -100, 100);
        if (pCell)
            pCell->pYMCDRadio[3]->setChecked(true);
        WriteBrightness(p);
    }
    // 5, 6
    PrepareItemStep(&step);
    FinishItemStep(&step);
}

void CKVWorkImageDlg5::ChangeCheckedYMCD(int iStep)
{
    // 1
    if (!m_pImgPool || m_pImgPool->GetSelItemCnt() != 1 || m_iCellCount <= 0)
        return;
    const int item = m_pImgPool->GetCrrntSelIndex(0);
    if (item < 0)
        return;
    // 2 - 7: the step of the checked channel's Add button (2, 4, 6, 8 for
    // Y, M, C, D); with none checked a button that changes no value.
    QButtonGroup* pGroup = m_listYMCDGroup.value(item % m_iCellCount);
    const int id = pGroup ? pGroup->checkedId() : -1;
    ChangeItemYMCD(iStep, item, id >= 0 ? 2 + 2 * (id % 4) : 10);
}

void CKVWorkImageDlg5::AdjustSelectedByCode(int iCode)
{
    if (!m_pImgPool)
        return;
    // The selection is a snapshot in ascending item order.
    const int n = m_pImgPool->GetSelItemCnt();
    for (int i = 0; i < n; ++i)
        AdjustItemByCode(m_pImgPool->GetCrrntSelIndex(i), iCode);
}
