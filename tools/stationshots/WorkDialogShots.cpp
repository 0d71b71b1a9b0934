/*
 * Paints JPEGs into a temporary folder, builds works over them and shoots the work dialog, first
 * at rest and then while its actions run. The dialog reaches its works through an info record of
 * pointers to local lists and counters, so those locals have to outlive it. Actions are started by
 * calling methods and slots on the dialog, and a prompt script shoots and closes the dialogs they
 * raise. The image records attached to list items are separate heap objects, released only once
 * the dialogs are gone and while the lists still exist.
 */
#include "WorkDialogShots.h"

#include "CKVTBMap5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvMonScene5.h"
#include "CSearchDlg.h"
#include "MyDialog.h"
#include "PromptLayer.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "KvEffectIds.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "TesselPlaces.h"

#include <QCursor>
#include <QDialog>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>

#include <memory>

namespace {

// Paints a two-tone scene with a disc at the upper right; being off centre, the disc shows which
// way a picture has been turned.
QImage Picture(int w, int h, int iHue)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor::fromHsv(iHue, 90, 250));
    g.setColorAt(0.6, QColor::fromHsv(iHue, 160, 210));
    // The stops at 0.6 and 0.61 lie so close that they read as a horizon: on a picture 1200 high
    // the colour changes between rows 720 and 732. The hue is wrapped because fromHsv takes 0 to
    // 359: 329 + 90 = 419 becomes 59.
    g.setColorAt(0.61, QColor::fromHsv((iHue + 90) % 360, 150, 150));
    g.setColorAt(1, QColor::fromHsv((iHue + 90) % 360, 180, 80));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 230, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.7, h * 0.3), h * 0.1, h * 0.1);
    return image;
}

// Gives item i a new record and returns it for further changes. The list holds it as an untyped
// pointer and ReleaseRecords deletes it later, so call this once per item: a second call would
// leave the first record without an owner.
MINILAB_IMAGE_INFO* Record(MINILAB_WORK_INFO* pWork, int i)
{
    auto* p = new MINILAB_IMAGE_INFO;
    InitImageProcessParam(p);
    // The record starts with the work's own copies in each size slot, so an item differs from the
    // work only where the caller changes it.
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k)
        p->iPrintCount[k] = pWork->iCopies[k];
    pWork->pItemList->SetItemData(i, p);
    return p;
}

// The records the pictures were given, released before the works go.
void ReleaseRecords(const QList<MINILAB_WORK_INFO*>& works)
{
    for (MINILAB_WORK_INFO* pWork : works)
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i) {
            // The pointer starts as null, and an item without a record is skipped. Since the list
            // itself is asked, records attached by the dialog are released as well as those made
            // by Record.
            void* p = nullptr;
            pWork->pItemList->GetItemData(i, &p);
            if (p) {
                ClearImageRecord(static_cast<MINILAB_IMAGE_INFO*>(p));
                // The cast back to the real type is required: deleting through a void pointer is
                // undefined.
                delete static_cast<MINILAB_IMAGE_INFO*>(p);
                // The slot is emptied so that the list doesn't keep a pointer to freed memory.
                pWork->pItemList->SetItemData(i, nullptr);
            }
        }
}

// Makes a work with one painted JPEG for each size, in list order, or returns null when the item
// list object can't be created.
std::unique_ptr<MINILAB_WORK_INFO> MakeWork(const QString& strDir, const QString& strProgram, const QList<QSize>& sizes,
                                            int iCode, int iSizeMask)
{
    auto pWork = std::make_unique<MINILAB_WORK_INFO>();
    CKVTool5 tool;
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVListItem5")));
    if (!pWork->pItemList)
        return nullptr;
    // Automatic reading is switched off and each thumbnail is loaded by an explicit call below, so
    // they are requested before any dialog opens.
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(strDir, strProgram + QStringLiteral("/CKvImgRW5"));
    pWork->iPaperCode = iCode;
    for (int i = 0; i < sizes.size(); ++i) {
        // The paper code shifts the file numbers: code 1 starts at IMG_4110 and code 16 at
        // IMG_4260.
        const QString strPath = strDir + QStringLiteral("/IMG_%1_holiday_by_the_sea.jpg").arg(4100 + i + iCode * 10);
        Picture(sizes[i].width(), sizes[i].height(), (i * 47) % 360).save(strPath, "JPEG", 90);
        pWork->pItemList->AddFile(strPath);
        // The list starts empty and gets one file per round, so i is also the index of the item
        // just added.
        pWork->pItemList->LoadItemThumb(i);
    }
    for (int k = 0; k < MINILAB_SIZE_SLOTS; ++k) {
        // Bit k of the mask switches size slot k, and a switched-on slot gets one copy. 1 | 4
        // turns on slots 0 and 2, while 1 << 6 turns on slot 6 alone.
        pWork->boSize[k] = (iSizeMask >> k) & 1;
        pWork->iCopies[k] = pWork->boSize[k] ? 1 : 0;
    }
    return pWork;
}

} // namespace

bool ShootWorkDialog(const QString& strOut, const QString& strSize,
                     const std::function<bool(QWidget*, const QString&)>& shoot)
{
    QTemporaryDir dir;
    const QString strProgram = tessel::ProgramFolder();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QSize L(1800, 1200);
    const QSize P(1200, 1800);
    auto loose = MakeWork(dir.path(), strProgram, {L, P, L, L, P, L, L, P}, 1, 1 | 4);
    auto panorama = MakeWork(dir.path(), strProgram, {QSize(3600, 600), QSize(3600, 700)}, 16, 1 << 6);
    // No records are attached yet, so leaving here needs no ReleaseRecords; the works free
    // themselves.
    if (!loose || !panorama)
        return false;
    // Item indexes count from 0, so this is the second picture.
    Record(loose.get(), 1)->bPass = true;
    MINILAB_IMAGE_INFO* pAdjusted = Record(loose.get(), 3);
    pAdjusted->iD = -10;
    // The effect block comes back untyped. The type in the cast has to belong to the effect id
    // passed, or the value would be written into the wrong layout.
    static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(pAdjusted, IP_CHANNEL_LEVEL_3))->nVal = -5;
    // Two copies in slot 2 against the work's one, so this cell's count stands out from its
    // neighbours.
    Record(loose.get(), 4)->iPrintCount[2] = 2;
    loose->pItemList->SetItemAttribute(2, ITEM_ATTRI_SELECT, true);
    QList<MINILAB_WORK_INFO*> works{loose.get(), panorama.get()};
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
    const char* const names[2] = {"work-loose-", "work-panorama-"};
    for (int w = 0; w < 2; ++w) {
        // The dialog reads the current work through a pointer to this variable, so it is set
        // before the dialog is built. A new dialog is made for each work.
        iCurrent = w;
        CKVWorkImageDlg5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        bOk = shoot(&dialog, strOut + QLatin1Char('/') + QLatin1String(names[w]) + strSize + QStringLiteral(".png"))
              && bOk;
    }
    // Both dialogs have been destroyed by now, so none can still use a record, and the lists live
    // on until the function returns.
    ReleaseRecords(works);
    return bOk;
}

namespace {

// A frame template (a scene file) with a stored thumbnail.
QString MakeFrameTemplate(const QString& strDir, const QString& strProgram)
{
    // Builds a one-picture scene and saves it as a template file. The path is returned only when
    // SaveFile gives 1; otherwise, or when the scene object can't be created, the result is empty.
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return QString();
    // 96 by 64 has the same 3:2 shape as the 1800 by 1200 pictures.
    pScene->InitialMont(300, 0, 96, 64, 0, 0);
    QImage photo = Picture(96, 64, 200);
    {
        // The inner block ends the painter before the image is handed to the scene.
        QPainter p(&photo);
        p.setPen(QPen(QColor(150, 60, 30), 8));
        p.drawRect(photo.rect().adjusted(4, 4, -4, -4));
    }
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    const QString strPath = strDir + QStringLiteral("/Holiday frame.kvs");
    const int r = pScene->SaveFile(strPath, true, 0, true, false, 96);
    // The scene is released whether or not the save worked; r keeps the outcome for the return.
    tool.ReleaseRZ7Class(&pScene);
    return r == 1 ? strPath : QString();
}

} // namespace

bool ShootWorkActions(const QString& strOut, const QString& strSize,
                      const std::function<bool(QWidget*, const QString&)>& shoot)
{
    QTemporaryDir dir;
    const QString strProgram = tessel::ProgramFolder();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const QSize L(1800, 1200);
    const QSize P(1200, 1800);
    auto loose = MakeWork(dir.path(), strProgram, {L, P, L, L, P, L, L, P}, 1, 1 | 4);
    auto framed = MakeWork(dir.path(), strProgram, {L, L, P}, 1, 1);
    if (!loose || !framed)
        return false;
    // Only the second work has a template, which is what sets its picker picture apart from the
    // first one.
    framed->lstFunTemplates.append({2, MakeFrameTemplate(dir.path(), strProgram)});
    Record(loose.get(), 1)->bPass = true;
    QList<MINILAB_WORK_INFO*> works{loose.get(), framed.get()};
    int iCurrent = 0;
    int iEditCounter = 0;
    MINILAB_WORKDLG_INFO info;
    info.pEditWorkList = &works;
    info.piCurrentWork = &iCurrent;
    info.piEditCounter = &iEditCounter;
    info.strAppFolder = strProgram;
    info.strOpenFilePath = dir.path();
    for (auto& b : info.functionButton)
        b.iIndex = -1;
    bool bOk = true;
    const QString strEnd = strSize + QStringLiteral(".png");
    // Sets the flag on every item and not just the wanted one, so an earlier selection is cleared
    // too. An index outside the list leaves nothing selected.
    auto select = [](MINILAB_WORK_INFO* pWork, int item) {
        for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
            pWork->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, i == item);
    };
    for (int w = 0; w < 2; ++w) {
        iCurrent = w;
        CKVWorkImageDlg5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        dialog.show();
        // The picker over the dialog, answered by its script.
        tessel::SetPromptScript([&](QDialog* pDialog) {
            if (qobject_cast<MyDialog*>(pDialog))
                bOk = shoot(pDialog, strOut + (w == 0 ? QStringLiteral("/work-picker-")
                                                      : QStringLiteral("/work-picker-template-")) + strEnd) &&
                      bOk;
            pDialog->done(0);
        });
        // Called by name through the meta-object. Dialog and caller share a thread, so the call is
        // direct and returns when the slot has finished.
        QMetaObject::invokeMethod(&dialog, "OnAddPictureBtn");
        // An empty script takes the old one away. It holds references to locals of this loop and
        // must not outlive them.
        tessel::SetPromptScript(tessel::PromptScript());
        if (w != 0)
            continue;
        // A cell after a quarter turn and a few zoom steps.
        select(loose.get(), 0);
        // The turn works on the selected item, so the selection is made first. The zoom steps then
        // follow on the same cell.
        dialog.RotateSelectedItem(true);
        for (int n = 0; n < 12; ++n)
            dialog.ZoomCropRect(1);
        bOk = shoot(&dialog, strOut + QStringLiteral("/work-turned-") + strEnd) && bOk;
        // The item menu over the passed picture's cell.
        dialog.show();
        select(loose.get(), 1);
        // The handler gets a made-up right-button press for item 1 before the menu is asked for,
        // the order a real click has. The event may live on the stack because the call below is
        // direct.
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::RightButton);
        press.setButtons(Qt::RightButton);
        QMetaObject::invokeMethod(&dialog, "OnItemPress", Q_ARG(QGraphicsSceneMouseEvent*, &press), Q_ARG(int, 1));
        const QRect pool = dialog.ImagePool()->geometry();
        const int iCellWidth = pool.width() / 3;
        // The menu request carries a null event and so no position; the cursor is put over the
        // cell beforehand. With a pool 900 wide a cell is 300, and the point lies 450 from the
        // left, in the middle of the second column. geometry() is relative to the parent, so this
        // mapping relies on the pool being a direct child of the dialog.
        QCursor::setPos(dialog.mapToGlobal(pool.topLeft() + QPoint(iCellWidth + iCellWidth / 2, 140)));
        QMetaObject::invokeMethod(&dialog, "OnRightClickMenu", Q_ARG(QGraphicsSceneContextMenuEvent*, nullptr),
                                  Q_ARG(int, 1));
        bOk = shoot(dialog.PassMenu(), strOut + QStringLiteral("/work-item-menu-") + strEnd) && bOk;
        // The search dialog over the dialog.
        dialog.show();
        // The same pattern as for the picker: shoot the expected dialog, close any other, then
        // clear the script.
        tessel::SetPromptScript([&](QDialog* pDialog) {
            if (qobject_cast<CSearchDlg*>(pDialog))
                bOk = shoot(pDialog, strOut + QStringLiteral("/work-search-") + strEnd) && bOk;
            pDialog->done(0);
        });
        QMetaObject::invokeMethod(&dialog, "OnSearchBtn");
        tessel::SetPromptScript(tessel::PromptScript());
    }
    // Each dialog ended with its round of the loop, so the records are no longer in use.
    ReleaseRecords(works);
    return bOk;
}
