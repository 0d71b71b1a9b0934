// Red-eye corrections of the edit dialog: the view's circle stored as an
// entry of the picture's red-eye list in the picture's own pixels, the last
// entry undone, the list cleared. The bitmap document applies the list when
// the preview is rebuilt; the dialog never touches pixels.

#include "CImageProcessDialog5.h"

#include "CKVRedEye5.h"
#include "CKvListItem5.h"
#include "CKvMonView5.h"
#include "CropGeometry.h"

#include <QPushButton>

#include <cstring>

namespace {

constexpr int kMaxRedEyes = 255;

// The list shortened to its first n entries (n below the count).
void KeepRedEyes(MINILAB_IMAGE_INFO* p, int n)
{
    if (n <= 0) {
        AllocImageRedEyes(p, 0);
        return;
    }
    QByteArray kept(reinterpret_cast<const char*>(p->pRedEyePara), int(sizeof(KV_RedEyePara)) * n);
    AllocImageRedEyes(p, n);
    std::memcpy(p->pRedEyePara, kept.constData(), size_t(kept.size()));
}

} // namespace

void CImageProcessDialog5::slotApplyRedEye()
{
    if (!m_pMonView)
        return;
    // 1
    double x = 0, y = 0, r = 0;
    if (m_pMonView->GetRedEyeCircle(&x, &y, &r) < 0)
        return;
    // 2
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(true);
    if (!pRecord)
        return;
    // The count is one byte: at 255 circles nothing more is added.
    if (pRecord->bRedEyeCount >= kMaxRedEyes) {
        applyRedEyeButton->setEnabled(false);
        return;
    }
    // 3: geometry recorded in another box is rescaled whole.
    RescaleInto480(pRecord);
    // 4, 5
    RotatePoint(x, y, r, m_pMonScene, m_iImageWidth, m_iImageHeight);
    KV_RedEyePara entry{};
    entry.lVersion = 1;
    entry.lRedEyeCenterX = uint32_t(qMax(0, RoundHalfUp(x)));
    entry.lRedEyeCenterY = uint32_t(qMax(0, RoundHalfUp(y)));
    entry.lRedEyeRadius = uint32_t(qMax(0, RoundHalfUp(r)));
    entry.lColorMode = 0;
    entry.lApplyCount = 1;
    // 6
    const int n = pRecord->bRedEyeCount;
    QByteArray old(reinterpret_cast<const char*>(pRecord->pRedEyePara), int(sizeof(KV_RedEyePara)) * n);
    AllocImageRedEyes(pRecord, n + 1);
    if (n)
        std::memcpy(pRecord->pRedEyePara, old.constData(), size_t(old.size()));
    std::memcpy(reinterpret_cast<char*>(pRecord->pRedEyePara) + sizeof(KV_RedEyePara) * size_t(n), &entry,
                sizeof entry);
    // 7
    undoButton->setEnabled(true);
    originButton->setEnabled(true);
    applyRedEyeButton->setEnabled(pRecord->bRedEyeCount < kMaxRedEyes);
    // 8, 9, 10 (the log is written with the preview's)
    UpdatePreview();
    SaveRestoreData(0x11);
}

void CImageProcessDialog5::slotUndoRedEye()
{
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false);
    if (!pRecord)
        return;
    if (pRecord->bRedEyeCount == 0) {
        undoButton->setEnabled(false);
        originButton->setEnabled(false);
        SaveRestoreData(0x11);
        return;
    }
    KeepRedEyes(pRecord, pRecord->bRedEyeCount - 1);
    // The reload puts the circle back to its start; it returns where the
    // operator left it.
    double x = 0, y = 0, r = 0;
    const bool boCircle = m_pMonView && m_pMonView->GetRedEyeCircle(&x, &y, &r) >= 0;
    LoadCurrentImage();
    if (boCircle) {
        m_pMonView->SetRedEyeCircle(x, y, r);
        UpdateRedEyeRadiusButtons(r);
    }
    pRecord = CurrentRecord(false);
    const bool boLeft = pRecord && pRecord->bRedEyeCount != 0;
    undoButton->setEnabled(boLeft);
    originButton->setEnabled(boLeft);
    SaveRestoreData(0x11);
}

void CImageProcessDialog5::slotDefaultRedEye()
{
    MINILAB_IMAGE_INFO* pRecord = CurrentRecord(false);
    if (!pRecord)
        return;
    if (pRecord->bRedEyeCount != 0) {
        AllocImageRedEyes(pRecord, 0);
        double x = 0, y = 0, r = 0;
        const bool boCircle = m_pMonView && m_pMonView->GetRedEyeCircle(&x, &y, &r) >= 0;
        LoadCurrentImage();
        if (boCircle) {
            m_pMonView->SetRedEyeCircle(x, y, r);
            UpdateRedEyeRadiusButtons(r);
        }
    }
    undoButton->setEnabled(false);
    originButton->setEnabled(false);
    SaveRestoreData(0x11);
}
