/*
 * Plays a series of edits on a work of nine pictures and shoots the result, its next page and the
 * close question, then shoots a second work filled in as a kiosk order. Both works are painted
 * into one temporary folder and reach the dialog through pointers in an info record. The order of
 * steps matters: edits come first, pending writes are flushed, and only then is the picture taken.
 * The close question is cancelled, so both works are still listed when the second dialog opens.
 * Image records are freed at the end, after both dialogs.
 */
#include "WorkStepShots.h"

#include "CKVBIP5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "KvEffectIds.h"
#include "KvsItemScene.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"

#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace {

// Paints a diagonal blend of two hues with a disc left of centre, so a turned picture can be told
// from an upright one.
QImage Picture(int w, int h, int iHue)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv(iHue, 80, 245));
    // Wrapped to stay within the 0 to 359 that fromHsv takes: 318 + 60 = 378 becomes 18.
    g.setColorAt(1, QColor::fromHsv((iHue + 60) % 360, 170, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(250, 240, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.3, h * 0.4), h * 0.15, h * 0.15);
    return image;
}

// Makes a work of n painted JPEGs, or returns null when the item list object can't be created.
std::unique_ptr<MINILAB_WORK_INFO> MakeWork(const QString& strDir, const QString& strProgram, int n, int iSizeMask,
                                            const QString& strPrefix)
{
    auto pWork = std::make_unique<MINILAB_WORK_INFO>();
    CKVTool5 tool;
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVListItem5")));
    if (!pWork->pItemList)
        return nullptr;
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(strDir, strProgram + QStringLiteral("/CKvImgRW5"));
    pWork->iPaperCode = 1;
    for (int i = 0; i < n; ++i) {
        // The works share a folder and the same numbers, so the prefix alone keeps their files
        // apart: IMG_5200.jpg and KIOSK_5200.jpg.
        const QString strPath = strDir + QStringLiteral("/%1_%2.jpg").arg(strPrefix).arg(5200 + i);
        // One picture in three is upright: of nine, those at index 1, 4 and 7.
        Picture(i % 3 == 1 ? 1200 : 1800, i % 3 == 1 ? 1800 : 1200, (i * 53) % 360).save(strPath, "JPEG", 90);
        pWork->pItemList->AddFile(strPath);
        pWork->pItemList->LoadItemThumb(i);
    }
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        // Bit k of the mask switches slot k with one copy: 1 | 2 gives slots 0 and 1, and 1 | 16
        // gives slots 0 and 4.
        pWork->boSize[k] = (iSizeMask >> k) & 1;
        pWork->iCopies[k] = pWork->boSize[k] ? 1 : 0;
    }
    return pWork;
}

// Writes the flag on every item, so whatever was selected before is cleared.
void SelectOnly(MINILAB_WORK_INFO* pWork, int item)
{
    for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
        pWork->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, i == item);
}

} // namespace

bool ShootWorkSteps(const QString& strOut, const QString& strSize,
                    const std::function<bool(QWidget*, const QString&)>& shoot)
{
    QTemporaryDir dir;
    const QString strProgram = tessel::ProgramFolder();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    auto loose = MakeWork(dir.path(), strProgram, 9, 1 | 2, QStringLiteral("IMG"));
    auto kiosk = MakeWork(dir.path(), strProgram, 4, 1 | 16, QStringLiteral("KIOSK"));
    if (!loose || !kiosk)
        return false;
    kiosk->strKioskName = QStringLiteral("Kiosk1");
    for (int i = 0; i < 4; ++i) {
        auto* p = new MINILAB_IMAGE_INFO;
        InitImageProcessParam(p);
        // Pictures alternate between the work's two slots, with copies rising from 1. The last
        // one, i = 3, gets 4 copies in slot 4 and is also the one marked as passed.
        const int k = i % 2 ? 4 : 0;
        p->iPrintCount[k] = 1 + i;
        // CropRect is assigned to, so it gives access to the record's own rectangle for that slot.
        CropRect(*p, k) = QRectF(0, 0, 1, 1);
        p->bPass = i == 3;
        kiosk->pItemList->SetItemData(i, p);
    }
    QList<MINILAB_WORK_INFO*> works{loose.get(), kiosk.get()};
    int iCurrent = 0;
    int iEditCounter = 0;
    MINILAB_WORKDLG_INFO info;
    info.pEditWorkList = &works;
    info.piCurrentWork = &iCurrent;
    info.piEditCounter = &iEditCounter;
    info.strAppFolder = strProgram;
    for (auto& b : info.functionButton)
        b.iIndex = -1;
    bool bOk = true;
    const QString strEnd = strSize + QStringLiteral(".png");
    {
        CKVWorkImageDlg5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        dialog.show();
        // Copies 3 on the first picture, Y 12 on the fourth, Auto Color on
        // the fifth, which stays selected.
        dialog.ChangeItemCopies(1, false, 0);
        // Each call adds one to the single copy the work starts with: 1, 2, 3.
        dialog.ChangeItemCopies(1, false, 0);
        // Twelve steps of 1 add up to the Y 12 named above.
        for (int n = 0; n < 12; ++n)
            dialog.ChangeItemYMCD(1, 3, 11 * 3 + 2);
        dialog.AdjustItemByCode(4, 0);
        void* p = nullptr;
        // No record was attached to this work here, so one exists only if the dialog has made it.
        // It is therefore fetched after the adjustment and checked for null.
        loose->pItemList->GetItemData(4, &p);
        if (p)
            static_cast<KVLIGHT_ENH_PARAM*>(SetImageEffectBlock(static_cast<MINILAB_IMAGE_INFO*>(p), IP_LIGHT_ENHANCE))
                ->Mode = 1;
        SelectOnly(loose.get(), 4);
        // The selection was changed directly in the list; the click slot is then run for the same
        // item so the dialog takes part in the change.
        QMetaObject::invokeMethod(&dialog, "OnItemClick", Q_ARG(int, 4), Q_ARG(int, 0));
        // Deferred writes are carried out before the picture is taken.
        dialog.FlushPendingWrites();
        bOk = shoot(&dialog, strOut + QStringLiteral("/work-steps-") + strEnd) && bOk;
        dialog.show();
        // The shot hid the dialog, so it is shown again before the page is turned.
        dialog.TurnPage(true);
        bOk = shoot(&dialog, strOut + QStringLiteral("/work-steps-page2-") + strEnd) && bOk;
        // The close question over the dialog, cancelled.
        dialog.show();
        tessel::SetPromptScript([&](QDialog* pBox) {
            bOk = shoot(pBox, strOut + QStringLiteral("/work-close-question-") + strEnd) && bOk;
            dialog.show();
            // 0 is the rejected result, so the first work stays listed and index 1 still means the
            // kiosk work below.
            pBox->done(0);
        });
        QMetaObject::invokeMethod(&dialog, "OnCloseCurWorkBtn");
        tessel::SetPromptScript(tessel::PromptScript());
    }
    {
        // Set before the new dialog is built, which finds its work through this variable.
        iCurrent = 1;
        CKVWorkImageDlg5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        bOk = shoot(&dialog, strOut + QStringLiteral("/work-kiosk-") + strEnd) && bOk;
    }
    // Frees the records made above for the kiosk work together with those the dialog attached to
    // the first one. Items without a record are skipped, and each slot is emptied after its
    // delete.
    for (MINILAB_WORK_INFO* pWork : works)
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i) {
            void* p = nullptr;
            pWork->pItemList->GetItemData(i, &p);
            if (p) {
                ClearImageRecord(static_cast<MINILAB_IMAGE_INFO*>(p));
                delete static_cast<MINILAB_IMAGE_INFO*>(p);
                pWork->pItemList->SetItemData(i, nullptr);
            }
        }
    return bOk;
}
