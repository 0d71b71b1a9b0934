/*
 * Stages the photo edit dialog in a series of states and hands each window to the caller's shoot
 * callback with the path of the output picture. ShootEditDialog writes sample photos to a
 * temporary folder, builds one work from them and describes it in a MINILAB_IMAGEDLG_INFO. Each
 * shot sets the item index, constructs a new dialog from that info, invokes slotInitItem and then
 * operates the controls. The info holds pointers to local variables, which must outlive the
 * dialogs. The template data and the kiosk work from KioskWork are put in place just for their own
 * shots.
 */
#include "EditDialogShots.h"

#include "CFileSaveDlg.h"
#include "CImageProcessDialog5.h"
#include "CKvListItem5.h"
#include "CKvMonView5.h"
#include "CKVTextDoc5.h"
#include "CKvMonScene5.h"
#include "KVTool5.h"
#include "KvIDPhotoRecords.h"
#include "KvsItemScene.h"
#include "MinilabImageInfo.h"
#include "MinilabDialogs.h"
#include "MinilabWork.h"
#include "OrderItemRecord.h"
#include "PaperCodes.h"
#include "TemplatePaths.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>

#include <functional>
#include <memory>

namespace {

// A photo-like picture: a sky, a ground and a sun.
QImage Scenery(int w, int h, QColor sky, QColor ground)
{
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, sky.lighter(140));
    // The stops at 0.6 and 0.61 lie almost together, which gives a sharp horizon instead of a
    // blend: at a height of 1200 the sky turns into ground between rows 720 and 732.
    g.setColorAt(0.6, sky);
    g.setColorAt(0.61, ground);
    g.setColorAt(1, ground.darker(160));
    p.fillRect(image.rect(), g);
    // The gradient's radius equals the ellipse's below, so the glow reaches alpha 0 exactly at the
    // rim and no edge shows. For 1600x1200 the centre is (1120, 360) and the radius 180.
    QRadialGradient sun(w * 0.7, h * 0.3, h * 0.15);
    sun.setColorAt(0, QColor(255, 250, 200));
    sun.setColorAt(1, QColor(255, 200, 60, 0));
    p.setBrush(sun);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(w * 0.7, h * 0.3), h * 0.15, h * 0.15);
    p.setBrush(QColor(40, 90, 40));
    // Centred just below the horizon so that it straddles it: at a height of 1200 it covers rows
    // 648 to 840.
    p.drawEllipse(QPointF(w * 0.25, h * 0.62), w * 0.12, h * 0.08);
    return image;
}

// The template's small overlay: a gold frame with rounded corners, clear
// inside, drawn on the print's ratio.
QImage FrameOverlay()
{
    // Needs an alpha channel, since the middle must stay clear for the photo beneath. The 10:7
    // ratio equals that of the 1000x700 window set for the template work further down.
    QImage image(1500, 1050, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outer, inner;
    outer.addRect(image.rect());
    // Leaves a margin of 90 on all four sides: 90 + 1320 = 1500 - 90 and 90 + 870 = 1050 - 90. The
    // outline drawn below repeats these numbers, so change both together.
    inner.addRoundedRect(QRectF(90, 90, 1320, 870), 80, 80);
    p.fillPath(outer.subtracted(inner), QColor(196, 160, 70));
    p.setPen(QPen(QColor(120, 90, 30), 10));
    // No brush is set, so this strokes the inner edge and leaves the opening transparent.
    p.drawRoundedRect(QRectF(90, 90, 1320, 870), 80, 80);
    return image;
}

// A kiosk order of one 6x8 picture with its scene file and two texts.
std::unique_ptr<MINILAB_WORK_INFO> KioskWork(const QString& strFolder, const QString& strProgram)
{
    // Held by a unique_ptr, so an early return drops the half-built work; the caller has to test
    // for null.
    auto pWork = std::make_unique<MINILAB_WORK_INFO>();
    CKVTool5 tool;
    // The cast is unchecked, so the name in the path must belong to the class cast to.
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVListItem5")));
    if (!pWork->pItemList)
        return nullptr;
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(strFolder, strProgram + QStringLiteral("/CKvImgRW5"));
    const QString strData = strFolder + QStringLiteral("/order1");
    // QImage::save does not create folders, so this has to come before the picture and the scene
    // file are written.
    QDir().mkpath(strData);
    const QString strPicture = strData + QStringLiteral("/beach.jpg");
    const QImage picture = Scenery(1600, 1200, QColor(70, 160, 230), QColor(230, 200, 140));
    picture.save(strPicture, "JPEG", 90);
    if (!pWork->pItemList->AddFileWithThumb(strPicture, QPixmap(), 0xb7))
        return nullptr;
    // The order's scene file of the picture.
    const QString strScene = strData + QStringLiteral("/beach.kvs");
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return nullptr;
    // The kiosk's scene is the print's page with the picture filling it.
    QImage photo = picture;
    // The scene page takes its pixel size from the slot, and the photo is then placed on that
    // page.
    const QSize page = SizeSlotPixelSize(2);
    pScene->InitialMont(300, 0, page.width(), page.height(), 0, 0);
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    // The file must be written before its path is stored with the item and before
    // LoadKvsIntoItemRecord reads it back below.
    pScene->SaveFile(strScene, false, 0, true, false, 0);
    tool.ReleaseRZ7Class(&pScene);
    pWork->strKioskName = QStringLiteral("Front Kiosk");
    // This path ends with a slash, unlike strData, from which the file names above are built with
    // their own slash.
    pWork->strOrderFolder = strData + QLatin1Char('/');
    pWork->strOrderXml = strFolder + QStringLiteral("/order1.xml");
    AttachOrderItemRecord(pWork.get(), pWork->pItemList, 0, 3, 2, QStringLiteral("Job0"),
                          QStringLiteral("Order_Copy1"), QString(), false);
    pWork->pItemList->SetItemUserData(0, ITEM_UDATA_APPLICATION_ID, 1);
    pWork->pItemList->SetItemUserData(0, ITEM_UDATA_ORDER_FILE, strScene);
    auto* pPaper = new MINILAB_ORDER_PAPER_INFO;
    pPaper->iEndItem = 1;
    pPaper->iPaperKind = 3;
    pWork->lstOrderPapers.append(pPaper);
    void* pData = nullptr;
    // Fetches the item's record after AttachOrderItemRecord has run; the placement and the texts
    // below are written through this pointer, so a null gives up the whole work.
    pWork->pItemList->GetItemData(0, &pData);
    auto* pRecord = static_cast<MINILAB_IMAGE_INFO*>(pData);
    if (!pRecord)
        return nullptr;
    // The placement from the scene file, as the intake's thumbnail reading
    // settles it.
    {
        // A second scene object serves for reading the file back; the one that wrote it has
        // already been released.
        auto* pRead = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKvMonScene5")));
        double w = 0, h = 0;
        LoadKvsIntoItemRecord(strScene, true, pRecord, pRead, &w, &h);
        // The size comes back as doubles and is cut, not rounded, to whole pixels: 2400.7 would
        // become 2400.
        pWork->pItemList->SetItemUserData(0, ITEM_UDATA_SCENE_SIZE, QSize(int(w), int(h)));
        tool.ReleaseRZ7Class(&pRead);
    }
    // Two texts, in the print's pixels from the print range's corner.
    AllocImageTextLayers(pRecord, 2);
    // The count of 2 appears in the allocation above, in this array and in the loop; a further
    // text needs all three raised, or the loop writes past the allocated layers.
    const struct
    {
        const char* text;
        double x, y, w, h;
        int size;
        QColor colour;
    } texts[2] = {{"Summer 2026", 1200, 260, 1500, 300, 28, QColor(255, 255, 255)},
                  {"Anna & Tom", 1200, 1150, 1000, 200, 18, QColor(250, 230, 80)}};
    for (int i = 0; i < 2; ++i) {
        // x and y are the middle of the text, not its corner: the first one, 1500 wide and 300
        // high around (1200, 260), covers 450 to 1950 across and 110 to 410 down.
        pRecord->pdTextCenterX[i] = texts[i].x;
        pRecord->pdTextCenterY[i] = texts[i].y;
        pRecord->pdTextWidth[i] = texts[i].w;
        pRecord->pdTextHeight[i] = texts[i].h;
        // A reference, so the settings below go straight into the record's own text layer.
        KV_TextDoc& doc = pRecord->pTextDoc[i];
        doc.lFlags = 0x1 | 0x2 | 0x10 | 0x40 | 0x100 | 0x400 | 0x2000;
        doc.strFaceName = QStringLiteral("Serif");
        doc.iPointSize = texts[i].size;
        doc.iWeight = 75;
        doc.clrText = texts[i].colour;
        doc.strText = QString::fromUtf8(texts[i].text);
        doc.iAlignment = 1;
        doc.iShadowDirection = 4;
        doc.clrShadow = QColor(40, 40, 40);
        doc.iAlphaMax = 255;
        doc.iTextAlpha = 255;
    }
    return pWork;
}

} // namespace

// Returns true only if every shot succeeded. A failed shot does not stop the later ones, but the
// result is false at once when the item list or the kiosk work cannot be made.
bool ShootEditDialog(const QString& strOut, const QString& strSize,
                     const std::function<bool(QWidget*, const QString&)>& shoot)
{
    // Being the first local, it is destroyed last, so the picture files stay on disk until the
    // work and the dialogs are gone.
    QTemporaryDir dir;
    const QString strProgram = tessel::ProgramFolder();
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // One picture each of ratio 3:2, 2:3 and 1:1, in the same order as the file names below.
    const QList<QImage> pictures = {Scenery(1800, 1200, QColor(90, 150, 220), QColor(120, 170, 80)),
                                    Scenery(1200, 1800, QColor(220, 140, 90), QColor(150, 120, 70)),
                                    Scenery(1500, 1500, QColor(120, 120, 200), QColor(80, 150, 160))};
    auto pWork = std::make_unique<MINILAB_WORK_INFO>();
    CKVTool5 tool;
    pWork->pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVListItem5")));
    if (!pWork->pItemList)
        return false;
    pWork->pItemList->SetAutoReadThumb(false);
    pWork->pItemList->Initial(dir.path(), strProgram + QStringLiteral("/CKvImgRW5"));
    const char* const names[3] = {"landscape.jpg", "portrait.jpg", "square.jpg"};
    // The order of adding matters, as the shots pick pictures by index: 0 landscape, 1 portrait, 2
    // square. Each file is saved before its path is added.
    for (int i = 0; i < 3; ++i) {
        const QString strPath = dir.path() + QLatin1Char('/') + QLatin1String(names[i]);
        pictures[i].save(strPath, "JPEG", 90);
        pWork->pItemList->AddFile(strPath);
    }
    pWork->boSize[0] = pWork->boSize[1] = true;
    pWork->iCopies[0] = 1;
    pWork->iCopies[1] = 2;
    // The list holds a plain pointer; pWork stays the owner.
    QList<MINILAB_WORK_INFO*> works{pWork.get()};
    int iCurrent = 0;
    int iEditCounter = 2;
    MINILAB_IMAGEDLG_INFO info;
    info.pEditWorkList = &works;
    // The info gets addresses, not values, so a dialog reads and may change iCurrent and
    // iEditCounter themselves, and changes carry over to the next dialog.
    info.piCurrentWork = &iCurrent;
    info.piEditCounter = &iEditCounter;
    info.strAppFolder = strProgram;
    bool bOk = true;
    // The index picks both the picture and the tab: 1 shows the portrait on the second tab and is
    // saved as "edit-page1-" plus strSize.
    for (int page = 0; page < 3; ++page) {
        info.iItemIndex = page;
        CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        // Dialog and caller share a thread, so the slot runs directly and has finished before the
        // next line. It is looked up by name at run time, so renaming it would not break the
        // build.
        QMetaObject::invokeMethod(&dialog, "slotInitItem");
        dialog.findChild<QTabWidget*>(QStringLiteral("FunctionTab"))->setCurrentIndex(page);
        // shoot stands before "&& bOk" on purpose of order: the other way round, the first failure
        // would skip all later shots.
        bOk = shoot(&dialog, strOut + QStringLiteral("/edit-page%1-").arg(page) + strSize + QStringLiteral(".png"))
              && bOk;
    }
    // Adjusted pictures: saturation, contrast and gamma set; auto colour on;
    // page 1 turned by 12 degrees and zoomed in; page 2 with a red eye
    // corrected.
    struct Adjusted
    {
        const char* name;
        int iPicture;
        int iPage;
        // Changes the dialog through its own controls, after the item is loaded and the tab is
        // chosen.
        std::function<void(CImageProcessDialog5*)> edit;
    };
    const Adjusted shots[] = {
        {"edit-adjusted-", 0, 0,
         [](CImageProcessDialog5* d) {
             // A slider emits valueChanged when its value changes, so the dialog can react as it
             // would to a user. A value outside the slider's range would be clamped.
             d->findChild<QSlider*>(QStringLiteral("saturationSlider"))->setValue(-60);
             d->findChild<QSlider*>(QStringLiteral("contrastSlider"))->setValue(30);
             // setText emits textChanged, but neither textEdited nor editingFinished.
             d->findChild<QLineEdit*>(QStringLiteral("gammaEdit"))->setText(QStringLiteral("1.40"));
         }},
        {"edit-autocolour-", 1, 0,
         [](CImageProcessDialog5* d) { d->findChild<QPushButton*>(QStringLiteral("autoColorButton"))->click(); }},
        {"edit-rotated-", 2, 1,
         [](CImageProcessDialog5* d) {
             auto* pRight = d->findChild<QPushButton*>(QStringLiteral("RotateRightButton"));
             // Twelve clicks give the 12 degrees, one degree each.
             for (int i = 0; i < 12; ++i)
                 pRight->click();
             auto* pZoom = d->findChild<QPushButton*>(QStringLiteral("ImageZoomInButton"));
             for (int i = 0; i < 10; ++i)
                 pZoom->click();
         }},
        {"edit-redeye-", 0, 2,
         [](CImageProcessDialog5* d) {
             // findChild returns the first graphics view it finds, and the cast relies on that
             // being the dialog's CKvMonView5.
             auto* pView = static_cast<CKvMonView5*>(d->findChild<QGraphicsView*>());
             pView->SetRedEyeCircle(150, 180, 14);
             d->findChild<QPushButton*>(QStringLiteral("applyRedEyeButton"))->click();
             // The first circle is applied by the click above; this second one is set afterwards
             // and left unapplied.
             pView->SetRedEyeCircle(330, 180, 14);
         }}};
    for (const Adjusted& shot : shots) {
        info.iItemIndex = shot.iPicture;
        CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        QMetaObject::invokeMethod(&dialog, "slotInitItem");
        dialog.findChild<QTabWidget*>(QStringLiteral("FunctionTab"))->setCurrentIndex(shot.iPage);
        shot.edit(&dialog);
        bOk = shoot(&dialog, strOut + QLatin1Char('/') + QLatin1String(shot.name) + strSize + QStringLiteral(".png"))
              && bOk;
    }
    // A template work: the template's frame over the picture and the
    // border lines of its photo window.
    {
        const QString strTemplate = dir.path() + QStringLiteral("/frames/gold.kvs");
        // The folder must match the one SmallPrintPath returns for this template, or saving the
        // overlay fails.
        QDir().mkpath(dir.path() + QStringLiteral("/frames/small"));
        FrameOverlay().save(SmallPrintPath(strTemplate, QStringLiteral("b5x7")), "PNG");
        pWork->strIDTemplate = strTemplate;
        auto* pSet = new MINILAB_IDPHOTO_INFO;
        // The coordinates lie within the 1000x700 window set below. Two lines run at heights 100
        // and 600; the other two cross at its centre, (500, 350).
        const KV_RefLine lines[] = {{{150, 100}, {850, 100}, 2, 0, 0, 0},
                                    {{150, 600}, {850, 600}, 2, 0, 0, 0},
                                    {{500, 60}, {500, 640}, 1, 0, 0, 0},
                                    {{100, 350}, {900, 350}, 1, 0, 0, 0}};
        // The count must equal the length of both arrays and the loop's limit.
        pSet->iLineCount = 4;
        pSet->pLines = new KV_RefLine[4];
        pSet->pViewLines = new KV_RefLine[4];
        for (int i = 0; i < 4; ++i)
            pSet->pLines[i] = pSet->pViewLines[i] = lines[i];
        pSet->iWindowWidth = 1000;
        pSet->iWindowHeight = 700;
        pWork->lstIDPhotos.append(pSet);
        // The count goes along with the list entry just added; the shots after the kiosk set it
        // back to 0.
        pWork->iIDPhotoCount = 1;
        info.iItemIndex = 0;
        CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        QMetaObject::invokeMethod(&dialog, "slotInitItem");
        bOk = shoot(&dialog, strOut + QStringLiteral("/edit-template-") + strSize + QStringLiteral(".png")) && bOk;
    }
    // A kiosk picture with its texts.
    {
        // Declared before pKiosk, so the folder is removed only after the kiosk work is gone.
        QTemporaryDir kioskDir;
        std::unique_ptr<MINILAB_WORK_INFO> pKiosk = KioskWork(kioskDir.path(), strProgram);
        if (!pKiosk)
            return false;
        QList<MINILAB_WORK_INFO*> kioskWorks{pKiosk.get()};
        info.pEditWorkList = &kioskWorks;
        // Earlier dialogs had the address of iCurrent, and this list has just one entry, so the
        // index is set to 0 again.
        iCurrent = 0;
        info.iItemIndex = 0;
        {
            // The inner block ends the dialog before the info is pointed back and the kiosk work
            // is freed.
            CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
            dialog.setGeometry(0, 0, screen.width(), screen.height());
            QMetaObject::invokeMethod(&dialog, "slotInitItem");
            bOk = shoot(&dialog, strOut + QStringLiteral("/edit-kiosk-") + strSize + QStringLiteral(".png")) && bOk;
        }
        // kioskWorks ends with this block, so the info must point to the plain list again before
        // the next dialog.
        info.pEditWorkList = &works;
    }
    // The pass menu over the view, a passed and a black-and-white picture,
    // the close question and the save dialog, on the plain work again.
    pWork->strIDTemplate.clear();
    pWork->iIDPhotoCount = 0;
    const QPointF local(160, 140);
    // Sends a full right click to the viewport, the widget through which a graphics view gets its
    // mouse events. sendEvent returns only after the event is handled, so the events can live on
    // the stack.
    const auto rightClick = [local](CImageProcessDialog5& dialog) {
        QWidget* pViewport = dialog.findChild<QGraphicsView*>()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, local, pViewport->mapToGlobal(local), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pViewport, &press);
        // The buttons still held are none here, as Qt reports them once the button is up.
        QMouseEvent release(QEvent::MouseButtonRelease, local, pViewport->mapToGlobal(local), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pViewport, &release);
    };
    const auto shown = [](QWidget& widget) {
        widget.show();
        widget.raise();
        // Waits for the window to appear, but gives up after 200 rounds of at most 10 ms, about
        // two seconds, so a window that is never exposed cannot hang the run.
        for (int i = 0; i < 200 && !(widget.windowHandle() && widget.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    };
    const auto file = [&](const char* name) {
        return strOut + QLatin1Char('/') + QLatin1String(name) + strSize + QStringLiteral(".png");
    };
    struct Marked
    {
        const char* name;
        int iPicture;
        const char* action; // the menu entry chosen; none: the menu shot open
    };
    // The menu shot chooses nothing, so picture 0 is still unmarked when the next entry passes it.
    for (const Marked& shot : {Marked{"edit-passmenu-", 0, nullptr}, Marked{"edit-passed-", 0, "Pass"},
                               Marked{"edit-blackwhite-", 2, "Black/White"}}) {
        info.iItemIndex = shot.iPicture;
        CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        QMetaObject::invokeMethod(&dialog, "slotInitItem");
        shown(dialog);
        // Taken after the window is shown, since the global position depends on where the window
        // is.
        const QPoint ptMenu = dialog.findChild<QGraphicsView*>()->viewport()->mapToGlobal(local.toPoint());
        // Must be in place before the right click, which brings up the menu. The returned action
        // is the entry chosen; null chooses none.
        tessel::ScopedPromptMenuScript menu([&](QMenu* pMenu) -> QAction* {
            if (!shot.action) {
                // popup shows the menu and returns at once, where exec would block before the
                // shot.
                pMenu->popup(ptMenu);
                bOk = shoot(pMenu, file(shot.name)) && bOk;
                return nullptr;
            }
            // Compares the visible text exactly, so a reworded or translated entry finds no match
            // and the dialog is shot unchanged.
            for (QAction* pAction : pMenu->actions())
                if (pAction->text() == QLatin1String(shot.action))
                    return pAction;
            return nullptr;
        });
        rightClick(dialog);
        // The open menu was already shot inside the right click; only a chosen entry leaves a
        // result to shoot here.
        if (shot.action)
            bOk = shoot(&dialog, file(shot.name)) && bOk;
    }
    {
        info.iItemIndex = 1;
        CImageProcessDialog5 dialog(&info, screen.width(), screen.height(), nullptr, Qt::FramelessWindowHint);
        dialog.setGeometry(0, 0, screen.width(), screen.height());
        QMetaObject::invokeMethod(&dialog, "slotInitItem");
        shown(dialog);
        // Both answered by closing them unchanged.
        tessel::ScopedPromptScript answer([&](QDialog* pDialog) {
            // One script serves both prompts, and the dialog's class decides the file name.
            const bool boSave = qobject_cast<CFileSaveDlg*>(pDialog) != nullptr;
            bOk = shoot(pDialog, file(boSave ? "edit-save-" : "edit-close-")) && bOk;
            pDialog->reject();
        });
        // The rejected close question comes first, and the same dialog then opens the save dialog.
        QMetaObject::invokeMethod(&dialog, "slotClose");
        QMetaObject::invokeMethod(&dialog, "slotSaveImage");
        dialog.hide();
    }
    return bOk;
}
