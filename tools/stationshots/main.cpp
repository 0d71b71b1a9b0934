// Shows the station's shared dialogs one after another on the screen and
// saves a picture of the whole screen for each, for looking at them as an
// operator would (run under a virtual display by
// scripts/screenshot-dialogs.sh). Usage: StationShots <output folder>
// The program folder (skins, translations, printer pictures) is the folder
// of this program's station build, given by TESSEL_PROGRAM_DIR.

#include "CAboutDialog.h"
#include "CAddSizeDlg.h"
#include "CDrawThumbThread.h"
#include "CFunctionPropertyDialog.h"
#include "CKeyEdit.h"
#include "CKeyMapDialog.h"
#include "CKvFileDialog.h"
#include "AnimateScene.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "CKvListView.h"
#include "CLoadFileDialog.h"
#include "CLogDialog.h"
#include "CMainCtrlDialog.h"
#include "CPaperSizeWidget.h"
#include "CRestoreJobDialog.h"
#include "CSearchDlg.h"
#include "CSettingDialog.h"
#include "CSystemLogDlg.h"
#include "CTransactionLogDlg.h"
#include "CWarningDialog.h"
#include "EditDialogShots.h"
#include "LoadKioskShots.h"
#include "TemplateShots.h"
#include "WorkDialogShots.h"
#include "WorkStepShots.h"
#include "ImportPrinterEntries.h"
#include "KVTool5.h"
#include "MinilabPrinter.h"
#include "MinilabWork.h"
#include "PrintJobManagerPresence.h"
#include "PrinterStatusEntry.h"
#include "PromptLayer.h"
#include "QuickAdjustActions.h"
#include "ShellNamespace.h"
#include "SpecialFolders.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QGraphicsSceneMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QWindow>
#include <cstdio>
#include <functional>



namespace {

// Shows the widget, waits until the window system has drawn it (and until
// ready() holds, when given), saves the screen and closes the widget.
bool Shoot(QWidget* pWidget, const QString& strFile, const std::function<bool()>& ready = {})
{
    // The window is shown first because the exposure test below needs its window handle, which a
    // top-level widget gets at the latest when it is shown. Raising it puts it above the windows
    // that callers leave open behind it, such as the console in ShootLoadFile.
    pWidget->show();
    pWidget->raise();
    // A local event loop keeps painting, timers and thumbnail loading running while the function
    // waits. The lambda captures loop, poll and iTicks by reference, which holds because exec()
    // returns before they go out of scope.
    QEventLoop loop;
    QTimer poll;
    int iTicks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A few frames after exposure, so that the style sheet has been applied.
        const bool boReady = !ready || ready();
        // The counter goes up twice per poll once the window is exposed and ready, and once per
        // poll otherwise. With exposure from the first poll it reads 2, 4, 6 and then passes the
        // test at 7, so the loop ends on the fourth poll, about 80 ms in. A window that is not
        // exposed, or a ready() that stays false, ends the wait after 501 polls of 20 ms, about
        // ten seconds.
        if ((pWidget->windowHandle() && pWidget->windowHandle()->isExposed() && boReady && ++iTicks > 5) ||
            ++iTicks > 500)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    // After a timeout the screen is grabbed all the same, and the result then tells just whether
    // the file was written. Window id 0 means the whole screen, so what stands behind the widget
    // is in the picture too. The grab has to come before hide().
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    // Hiding leaves the widget and its contents in place, so a caller can change its state and
    // pass it in again, as is done with the load dialog, the key map and the log window.
    pWidget->hide();
    return screen.save(strFile, "PNG");
}

// Builds one row for the printer list picture. The caller varies the name, status, paper bit,
// pause flag and serial, while the ribbon count is fixed at 312.
MINILAB_PRINTER_INFO Printer(const QString& strName, uint32_t uiStatus, int iRibbon, bool bPaused, const char16_t* pszSerial)
{
    MINILAB_PRINTER_INFO info;
    info.strName = strName;
    info.ulPrinterStatus = uiStatus;
    info.iPaperBit = iRibbon;
    info.boPaused = bPaused;
    info.ulRibbonCount = 312;
    // Copies at most 39 characters and stops at the terminating zero without writing it, so the
    // end of the text in szSerial comes from what the freshly made structure already holds there.
    for (int i = 0; pszSerial[i] && i < 39; ++i)
        info.kvPrinterInfo5.szSerial[i] = pszSerial[i];
    return info;
}
// A photo of a card: a coloured sky, a hill and a sun, numbered.
QImage CardPhoto(int i)
{
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter p(&image);
    // The hue moves by 37 degrees per picture and wraps at 360, so neighbours in the list are easy
    // to tell apart: picture 0 has hue 0, picture 1 has 37, picture 10 has 370 - 360 = 10. The
    // hill uses the hue 120 degrees further on.
    p.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 120, 230));
    p.setBrush(QColor::fromHsv((i * 37 + 120) % 360, 160, 150));
    p.setPen(Qt::NoPen);
    // The centre lies at y 460, below the 400 pixel high picture, so just the top of the ellipse,
    // from y 260 down, shows as a hill. It moves 10 pixels to the right with each picture.
    p.drawEllipse(QPoint(200 + 10 * i, 460), 420, 200);
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(QPoint(480, 90), 40, 40);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(60);
    p.setFont(font);
    // The number drawn is i + 1, the same number that ShootLoadFile puts into the file name, so a
    // thumbnail can be matched with its caption.
    p.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    // Painting is ended before the image is handed back, so that no painter is still active on it
    // when the caller saves it.
    p.end();
    return image;
}

// Serves as the ready() test of Shoot, which asks it on every poll. It has to cope with a dialog
// that is still filling its list, so a missing model, one of another class, or one without rows
// means "not yet".
bool AllDrawn(CLoadFileDialog* pDialog)
{
    auto* pModel = qobject_cast<QStandardItemModel*>(pDialog->GetFileDialog()->ThumbnailListView()->model());
    if (!pModel || pModel->rowCount() == 0)
        return false;
    // An item holds the picture back just when its role UserRole + 6 is 2 and its role UserRole +
    // 4 is still false. Items with another value in the first role are not waited for.
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (pModel->item(r)->data(Qt::UserRole + 6).toInt() == 2 && !pModel->item(r)->data(Qt::UserRole + 4).toBool())
            return false;
    return true;
}

// The "Load File" dialog over a console-sized window, opened on a card with
// 30 photos, in thumbnail, list and detail mode.
bool ShootLoadFile(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    // The folder and the photos in it are deleted when dir goes out of scope at the end of the
    // function, after the dialog has been destroyed in its inner block.
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("KELV_CARD"));
    const QString photos = card + QStringLiteral("/DCIM/100KELV");
    QDir().mkpath(photos);
    QDir().mkpath(card + QStringLiteral("/MISC"));
    for (int i = 0; i < 30; ++i)
        CardPhoto(i).save(photos + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), "JPG", 85);
    // Replaces the machine's real mounts with two made-up volumes, the root disk and the card
    // folder, so the dialog's contents do not depend on what is plugged in. The second callback
    // answers true for the card's path alone. Both lambdas hold their own copy of that path.
    tessel::LocalShellNamespace shell(
        [card] {
            return QList<tessel::MountedVolume>{
                {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), QString(), true},
                {card, QStringLiteral("/dev/sdb1"), QStringLiteral("vfat"), QStringLiteral("KELV_CARD"), true}};
        },
        [card](const QString& mount) { return mount == card; });
    // A pointer to a local object is installed here, so it must be taken out again before the
    // function returns. A new early return between this line and the reset at the end would leave
    // a dangling pointer for the dialogs opened later.
    tessel::InstallShellNamespace(&shell);

    QWidget console;
    console.setWindowTitle(QStringLiteral("Tessel"));
    console.setObjectName(QStringLiteral("ConsoleStandIn"));
    console.setStyleSheet(QStringLiteral("QWidget#ConsoleStandIn { background-color: #2c3e50; }"));
    // The console covers the screen, as the station shows it.
    console.setGeometry(QGuiApplication::primaryScreen()->geometry());
    // The console is shown and left open, so that the pictures of the whole screen have it as
    // background behind the dialog.
    console.show();
    // Both the printer table and info are passed on by address, so they are declared before the
    // dialog and outlive it.
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    MINILAB_PRINTER_INFO printer;
    printer.iSlotIndex = 0;
    printer.strName = QStringLiteral("Lab printer 1");
    printers.insert(QStringLiteral("K6900001"), printer);
    MINILAB_FILE_LOAD_INFO info;
    info.strAppFolder = strProgram;
    info.strOpenFilePath = photos;
    info.iPaperGroup = 1;
    info.phashPrinters = &printers;
    bool bOk = true;
    {
        CLoadFileDialog dialog(&info, &console, Qt::Dialog | Qt::WindowCloseButtonHint);
        // The mode buttons are looked up by object name and clicked, the way an operator would
        // switch modes. The result is used without a null test, so these names must stay in step
        // with the dialog's own.
        dialog.GetFileDialog()->findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn"))->click();
        // This mode needs the AllDrawn test, or the screen could be saved while thumbnails are
        // still being made. Shoot stands to the left of && here and in the other functions, so a
        // failed picture does not keep the later ones from being taken.
        bOk = Shoot(&dialog, strOut + QStringLiteral("/loadfile-thumbnails-") + strSize + QStringLiteral(".png"),
                    [&dialog] { return AllDrawn(&dialog); }) &&
              bOk;
        dialog.GetFileDialog()->findChild<QToolButton*>(QStringLiteral("listModeButton"))->click();
        bOk = Shoot(&dialog, strOut + QStringLiteral("/loadfile-list-") + strSize + QStringLiteral(".png")) && bOk;
        dialog.GetFileDialog()->findChild<QToolButton*>(QStringLiteral("detailModeButton"))->click();
        bOk = Shoot(&dialog, strOut + QStringLiteral("/loadfile-detail-") + strSize + QStringLiteral(".png")) && bOk;
    }
    // Takes the local namespace out again while it still exists. The dialog that used it is
    // already gone, since its block has ended.
    tessel::InstallShellNamespace(nullptr);
    return bOk;
}

// The paper-size selector in both layouts over a printer list of three
// printers (6x9, 6x8 and 4x6 paper).
bool ShootSelectors(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    const int groups[] = {8, 4, 1};
    // Makes the keys K6900001 to K6900003 with paper bits 8, 4 and 1. A QHash keeps no order of
    // insertion, so the row number is kept in iSlotIndex and iPrinterIndex.
    for (int i = 0; i < 3; ++i) {
        MINILAB_PRINTER_INFO p;
        p.iSlotIndex = i;
        p.iPrinterIndex = i;
        p.iPaperBit = groups[i];
        p.ulRibbonCount = 280;
        p.strName = QStringLiteral("Lab printer %1").arg(i + 1);
        printers.insert(QStringLiteral("K690000%1").arg(i + 1), p);
    }
    bool bOk = true;
    {
        QDialog host;
        host.setWindowTitle(QStringLiteral("Check boxes"));
        host.setFixedSize(720, 600);
        // The host owns the list and deletes it at the end of the block. The selector is declared
        // after the host, so it is destroyed first.
        auto* pList = new QListWidget(&host);
        pList->setViewMode(QListView::IconMode);
        pList->setIconSize(QSize(120, 100));
        pList->setSpacing(8);
        pList->setGeometry(10, 370, 600, 106);
        // The list is filled before the selector is created, because the selector is given the
        // list in its constructor.
        for (const QString& key : BoundPrinterKeys(&printers))
            AddImportPrinterEntry(pList, key, &printers, QSize(120, 100), QSize(55, 100), 0, strProgram, 1);
        // The last argument picks the layout: true gives the check boxes here, false gives the
        // radio buttons in the next block. The icon sizes repeat those used for the list entries,
        // so the two need changing together.
        CPaperSizeWidget selector(nullptr, &printers, pList, &host, 120, 100, 55, 100, strProgram, 1, 1, true);
        selector.LayoutButtons(QRect(10, 480, 600, 100), {30, 170, 320, 470});
        bOk = Shoot(&host, strOut + QStringLiteral("/selector-boxes-") + strSize + QStringLiteral(".png")) && bOk;
    }
    {
        QDialog host;
        host.setWindowTitle(QStringLiteral("Radio buttons"));
        host.setFixedSize(720, 300);
        auto* pList = new QListWidget(&host);
        pList->setViewMode(QListView::IconMode);
        pList->setIconSize(QSize(130, 100));
        pList->setSpacing(8);
        pList->setGeometry(10, 25, 700, 150);
        for (const QString& key : BoundPrinterKeys(&printers))
            AddImportPrinterEntry(pList, key, &printers, QSize(130, 100), QSize(55, 100), 0, strProgram, 1);
        CPaperSizeWidget selector(nullptr, &printers, pList, &host, 130, 100, 55, 100, strProgram, 1, 1, false);
        // The radio layout is given no list of positions, unlike the check boxes above, which get
        // four.
        selector.LayoutButtons(QRect(10, 175, 700, 100), {});
        bOk = Shoot(&host, strOut + QStringLiteral("/selector-radio-") + strSize + QStringLiteral(".png")) && bOk;
    }
    return bOk;
}

// The work dialog's search and add-size dialogs: printers of 4x6, 6x8 and
// 6x9 paper for a work that holds 4x6, and a printer set with six sizes.
bool ShootWorkSubdialogs(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    bool bOk = true;
    CSearchDlg search(1, 120, 37, strProgram, 1, nullptr, Qt::WindowCloseButtonHint);
    bOk = Shoot(&search, strOut + QStringLiteral("/search-") + strSize + QStringLiteral(".png")) && bOk;

    // Turns rows of name and paper bit into a printer table. The row number gives the key, the
    // slot and the ribbon count: row 0 becomes K001 with 300 prints, row 1 K002 with 280, row 2
    // K003 with 260. The key pattern has room for one digit after "K00", so tables of up to nine
    // rows keep the four-character form.
    auto table = [](const QList<QPair<QString, int>>& rows) {
        QHash<QString, MINILAB_PRINTER_INFO> printers;
        for (int i = 0; i < rows.size(); ++i) {
            MINILAB_PRINTER_INFO p;
            p.iSlotIndex = i;
            p.iPrinterIndex = i;
            p.iPaperBit = rows[i].second;
            p.ulRibbonCount = 300 - 20 * i;
            p.strName = rows[i].first;
            printers.insert(QStringLiteral("K00%1").arg(i + 1), p);
        }
        return printers;
    };
    auto three = table({{QStringLiteral("Counter 4x6"), 1}, {QStringLiteral("Lab 6x8"), 4}, {QStringLiteral("Lab 6x9"), 8}});
    MINILAB_WORK_INFO work;
    MINILAB_SELECT_PRINTER_INFO held;
    // The key must be one that the table above really contains. K001 is its first row, "Counter
    // 4x6", whose paper bit 1 is repeated in iPaperGroup, so the work and the printer table agree.
    held.strPrinterKey = QStringLiteral("K001");
    held.iPaperGroup = 1;
    work.lstPrinters.append(held);
    work.boSize[0] = true;
    {
        CAddSizeDlg dialog(&work, &three, strProgram, 1, nullptr, Qt::WindowFlags());
        bOk = Shoot(&dialog, strOut + QStringLiteral("/addsize-") + strSize + QStringLiteral(".png")) && bOk;
    }
    // Here the table has four printers, K001 to K004, with paper bits 8, 2, 16 and 32. It is shown
    // with a work in which no printer has been entered.
    auto six = table({{QStringLiteral("Lab 6x9"), 8}, {QStringLiteral("Lab 5x7"), 2}, {QStringLiteral("Lab 8x10"), 16},
                      {QStringLiteral("Lab 8x12"), 32}});
    MINILAB_WORK_INFO empty;
    {
        CAddSizeDlg dialog(&empty, &six, strProgram, 1, nullptr, Qt::WindowFlags());
        bOk = Shoot(&dialog, strOut + QStringLiteral("/addsize-six-") + strSize + QStringLiteral(".png")) && bOk;
    }
    return bOk;
}

// Stands in for the work dialog: draws each custom cell from the list's
// thumbnail, scaled into the cell, with a frame.
class CellOwner : public QObject
{
    Q_OBJECT
public:
    // Borrowed, not owned. It has to be set before the pool draws, since draw() leaves the cell
    // untouched while it is null.
    CKvListItem5* m_pList = nullptr;
public slots:
    // Connected by its text signature with SIGNAL and SLOT, so the parameter type must be spelled
    // exactly as in the pool's customDraw signal. A change of the name or type here still
    // compiles, but the connection then fails at run time and the cells stay undrawn.
    void draw(P_CUSTOM_ITEM_DRAW_INFO p)
    {
        if (!p || !p->pPainter || !m_pList)
            return;
        QPainter* pp = p->pPainter;
        // The cell is drawn from 0, 0, so the painter is expected to arrive with its origin at the
        // cell's corner.
        const QRect cell(0, 0, p->iWidth, p->iHeight);
        pp->fillRect(cell, QColor(235, 235, 235));
        const QPixmap thumb = m_pList->GetItemThumb(p->iItemIndex);
        if (!thumb.isNull()) {
            // The margins leave 10 pixels above and beside the picture and 40 below it for the
            // caption, which begins 36 pixels above the cell's lower edge. In a cell of 380 x 345
            // the picture may take 360 x 295: a thumbnail of 461 x 307 becomes 360 x 239, and one
            // of 307 x 461 becomes 196 x 295, placed at x 92.
            const QSize fit = thumb.size().scaled(cell.size() - QSize(20, 50), Qt::KeepAspectRatio);
            pp->drawPixmap(QRect(QPoint((p->iWidth - fit.width()) / 2, 10), fit), thumb);
        }
        pp->setPen(QPen(QColor(40, 120, 200), 3));
        // A pen three pixels wide is centred on the line, and drawRect puts the right and lower
        // lines one pixel past the rectangle's size. Moving the edges in by 1 and 2 keeps the full
        // width of the frame inside the cell.
        pp->drawRect(cell.adjusted(1, 1, -2, -2));
        pp->setPen(Qt::black);
        pp->drawText(QRect(0, p->iHeight - 36, p->iWidth, 30), Qt::AlignCenter,
                     QStringLiteral("Picture %1").arg(p->iItemIndex + 1));
    }
};

// A photo-like picture for the pool's lists.
QPixmap Photo(int i, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    // Since 37 and 360 have no common factor, the starting hue does not repeat before picture 360,
    // so the 70 pictures on the index sheets all differ. The second colour lies 120 degrees
    // further on.
    g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 140, 230));
    g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(size.width() / 3, size.height() / 3), size.height() / 6, size.height() / 6);
    return QPixmap::fromImage(image);
}

// Gives the fields that the pool pictures have in common. The callers below pass style 8 for
// custom cells, 1 for the grid, 2 for the picture flow and 4 for index sheets, then set the flags
// they need before handing the structure to Initial().
tagTHUMB_AREA_TYPE_1 PoolArea(int iStyles, int iAcross, int iDown, int iCellW, int iCellH)
{
    tagTHUMB_AREA_TYPE_1 a;
    // Clears the whole structure first, so that a flag which a caller does not set is 0 and not a
    // random value.
    memset(&a, 0, sizeof(a));
    a.dwCheck = 3;
    a.dwSize = THUMB_AREA_TYPE_1_SIZE;
    // The style is narrowed to 8 bits and the cell counts to 16, so larger values would be cut off
    // silently.
    a.byShowStyles = quint8(iStyles);
    a.wCellsAcross = quint16(iAcross);
    a.wCellsDown = quint16(iDown);
    a.dwCellWidth = iCellW;
    a.dwCellHeight = iCellH;
    return a;
}

// The pool in its three styles: the work dialog's custom cells, the grid
// with the test skin, and index sheets.
bool ShootPools(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    CKVTool5 tool;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int W = screen.width(), H = screen.height();
    bool bOk = true;
    // Creates a list whose thumbnails are not read on their own. Several lists below name files
    // that do not exist and get their pictures passed in, and the grid loads its thumbnails
    // explicitly. A failed creation gives null, which the callers test before use.
    auto newList = [&](int iThumb) {
        CKvListItem5* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVListItem5")));
        if (pList) {
            pList->SetThumbSize(iThumb, iThumb);
            pList->SetAutoReadThumb(false);
        }
        return pList;
    };
    auto newPool = [&] {
        // The object is created from the class name at the end of the path and then cast without a
        // check, so the name and the type in the cast must be changed together.
        return static_cast<CKvImgPool5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVImgPool5")));
    };

    // The work dialog's geometry.
    {
        QWidget window;
        window.setGeometry(screen);
        window.setStyleSheet(QStringLiteral("background: #d8d8d8;"));
        CKvListItem5* pList = newList(461);
        CKvImgPool5* pPool = newPool();
        if (!pList || !pPool)
            return false;
        // Pictures whose number divides by 3 are portrait, the others landscape, so both shapes
        // appear on one page. The longer side is 461, the thumbnail size set on the list. A page
        // has 3 x 2 = 6 cells, so 14 pictures fill two pages and begin a third.
        for (int i = 0; i < 14; ++i)
            pList->AddFileWithThumb(QStringLiteral("/photos/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                                    Photo(i, i % 3 ? QSize(461, 307) : QSize(307, 461)), -1);
        // Screens at least 1680 wide get larger cells, another skin and a pool over the full
        // width. Narrower ones get a fixed pool of 1040 x 630, centred: on a screen 1280 wide it
        // starts at x (1280 - 1040) / 2 = 120.
        const bool bWide = W >= 1680;
        tagTHUMB_AREA_TYPE_1 a = PoolArea(8, 3, 2, bWide ? 380 : 260, bWide ? 345 : 240);
        a.byPictureArea = 1;
        a.byShowIndex = 1;
        a.byMultiSelect = 1;
        a.byOwnerMouse = 1;
        const QString strSkin = strProgram + (bWide ? QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5_1680")
                                                    : QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5"));
        // Must live as long as the pool draws. It goes out of scope at the end of the block, after
        // the pool has been released.
        CellOwner owner;
        owner.m_pList = pList;
        bOk = pPool->Initial(&a, strSkin, &window, bWide ? QPoint(0, 125) : QPoint((W - 1040) / 2, 125),
                             bWide ? QSize(W, H - 200) : QSize(1040, 630)) && bOk;
        // Connected before the list is set, so that cells drawn from then on reach the owner.
        QObject::connect(pPool, SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)), &owner, SLOT(draw(P_CUSTOM_ITEM_DRAW_INFO)));
        pPool->setBackgroundBrush(Qt::white);
        pPool->SetListItem(pList);
        // Gives up this function's hold on the list before the picture is taken. The pool and the
        // cell owner still read the list while drawing, so this order relies on the pool keeping
        // it alive until the pool itself is released.
        tool.ReleaseRZ7Class(&pList);
        bOk = Shoot(&window, strOut + QStringLiteral("/pool-custom-") + strSize + QStringLiteral(".png")) && bOk;
        // The pool was set up on the window, so it is released while the window still exists. The
        // other blocks keep the same order.
        tool.ReleaseRZ7Class(&pPool);
    }

    // The grid with the test skin: a folder entry, names, copies, crop, marks.
    QTemporaryDir photos;
    {
        QWidget window;
        window.setGeometry(screen);
        CKvListItem5* pList = newList(220);
        CKvImgPool5* pPool = newPool();
        if (!pList || !pPool)
            return false;
        // Unlike the custom cells, this list works on real files. They lie in the temporary folder
        // declared outside the block, which the picture flow further down uses again.
        pList->Initial(photos.path(), QStringLiteral("CKvImgRW5"));
        QDir().mkpath(photos.filePath(QStringLiteral("Holiday")));
        Photo(0, QSize(800, 600)).save(photos.filePath(QStringLiteral("Holiday/IMG_0001.JPG")), "JPG");
        for (int i = 0; i < 20; ++i) {
            // Picture 5 is 300 x 400, below the 500 x 500 set as minimum resolution further down,
            // while the other sizes reach it on both sides. Pictures 3, 7, 11, 15 and 19 are
            // portrait, the rest landscape.
            const QSize size = i == 5 ? QSize(300, 400) : (i % 4 == 3 ? QSize(600, 800) : QSize(900, 600));
            // Two name patterns, a short and a long one, show how the captions cope with both:
            // numbers divisible by 3 give names such as IMG_3.JPG, the others the longer form.
            const QString strName = i % 3 ? QStringLiteral("DSC_2017021%1_08%2.JPG").arg(i % 10).arg(i, 2, 10, QLatin1Char('0'))
                                          : QStringLiteral("IMG_%1.JPG").arg(i);
            Photo(i, size).save(photos.filePath(strName), "JPG");
        }
        // The minimum resolution and the root folder are set before the folder is read in, so that
        // they already apply when its entries are added.
        pList->SetMinResolution(500, 500);
        pList->SetRootFolder(photos.path());
        pList->InsertFolder(photos.path(), LIST_TYPE_ALL, true, false, false);
        pList->SetListMode(2, nullptr);
        // Automatic thumbnail reading was switched off in newList, so the thumbnails are loaded
        // here before the pool is shown. Folder entries are passed over by the test on their kind.
        for (int i = 0; i < pList->GetItemCnt(); ++i) {
            QVariant kind;
            if (pList->GetItemAttribute(i, ITEM_ATTRI_KIND, &kind) && kind.toInt() == LIST_ITEM_FILE)
                pList->LoadItemThumb(i);
        }
        // These numbers are positions in the finished list, not the i of the files written above,
        // because the list also holds the folder and has its own order. Items 2 and 4 get one copy
        // and item 7 gets three; item 4 is also the selected one.
        for (int i : {2, 4, 7})
            pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, i == 7 ? 3 : 1);
        pList->SetItemAttribute(4, ITEM_ATTRI_SELECT, true);
        pList->SetItemAttribute(8, ITEM_ATTRI_MARK, true);
        tagTHUMB_AREA_TYPE_1 a = PoolArea(1, 5, 3, 180, 190);
        a.byNameFlags = 2;
        a.byShowCopies = 1;
        a.byShowIndex = 1;
        a.byPictureArea = 3;
        const QString strSkin = strProgram + QStringLiteral("/../tests/pool/skin");
        bOk = pPool->Initial(&a, strSkin, &window, QPoint((W - 1000) / 2, 100), QSize(1000, 660)) && bOk;
        pPool->setBackgroundBrush(QColor(50, 54, 60));
        pPool->SetListItem(pList);
        pPool->SetCropSize(6, 4);
        tool.ReleaseRZ7Class(&pList);
        bOk = Shoot(&window, strOut + QStringLiteral("/pool-grid-") + strSize + QStringLiteral(".png")) && bOk;
        tool.ReleaseRZ7Class(&pPool);
    }

    // The grid halfway through a drag in wrap mode on its last page: the
    // last page's cells and the first page's copy beside them.
    {
        QWidget window;
        window.setGeometry(screen);
        CKvListItem5* pList = newList(220);
        CKvImgPool5* pPool = newPool();
        if (!pList || !pPool)
            return false;
        // Twenty pictures on pages of 5 x 3 = 15 cells make two pages, the second with five
        // pictures. That partly filled last page is the one the drag starts from.
        for (int i = 0; i < 20; ++i)
            pList->AddFileWithThumb(QStringLiteral("/photos/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                                    Photo(i, i % 4 == 3 ? QSize(147, 220) : QSize(220, 147)), -1);
        tagTHUMB_AREA_TYPE_1 a = PoolArea(1, 5, 3, 180, 190);
        a.byNameFlags = 2;
        a.byShowCopies = 1;
        a.byShowIndex = 1;
        a.byPictureArea = 3;
        const QString strSkin = strProgram + QStringLiteral("/../tests/pool/skin");
        bOk = pPool->Initial(&a, strSkin, &window, QPoint((W - 1000) / 2, 100), QSize(1000, 660)) && bOk;
        pPool->setBackgroundBrush(QColor(50, 54, 60));
        pPool->SetListItem(pList);
        // 15 is the number of cells on one page, which is also the list position of the first
        // picture on the second page.
        bOk = pPool->Turn(15) && bOk;
        QGraphicsScene* pScene = pPool->scene();
        // Builds a left-button mouse event and gives it straight to the scene, without a real
        // pointer. sendEvent handles it before returning, so the event can live on the stack.
        auto send = [pScene](QEvent::Type t, QPointF pos) {
            QGraphicsSceneMouseEvent ev(t);
            ev.setScenePos(pos);
            ev.setButton(Qt::LeftButton);
            ev.setButtons(Qt::LeftButton);
            QCoreApplication::sendEvent(pScene, &ev);
        };
        const QRectF view = pPool->mapToScene(pPool->viewport()->rect()).boundingRect();
        // Starts 300 units right of the centre and 5 below the top edge, which leaves room for the
        // movement to the left.
        QPointF at(view.center().x() + 300, view.top() + 5);
        send(QEvent::GraphicsSceneMousePress, at);
        // Moves 45 times by 10, 450 in all, a little under half of the pool's width of 1000, and
        // ends 150 left of the centre. No release event follows, so the drag is still in progress
        // when the screen is saved.
        for (int k = 0; k < 45; ++k) {
            at += QPointF(-10, 0);
            send(QEvent::GraphicsSceneMouseMove, at);
        }
        tool.ReleaseRZ7Class(&pList);
        bOk = Shoot(&window, strOut + QStringLiteral("/pool-grid-drag-") + strSize + QStringLiteral(".png")) && bOk;
        tool.ReleaseRZ7Class(&pPool);
    }

    // The picture flow with the test skin, at rest and halfway through a
    // step toward the next picture.
    for (bool boStep : {false, true}) {
        // Both passes build their window, list and pool anew, so the second starts at rest and not
        // where the first ended. The FLOW files are simply written again under the same names.
        QWidget window;
        window.setGeometry(screen);
        CKvListItem5* pList = newList(220);
        CKvImgPool5* pPool = newPool();
        if (!pList || !pPool)
            return false;
        for (int i = 0; i < 8; ++i) {
            const QSize size = i % 4 == 2 ? QSize(600, 800) : QSize(900, 600);
            const QString strFile = photos.filePath(QStringLiteral("FLOW_%1.JPG").arg(i));
            const QPixmap photo = Photo(i + 3, size);
            photo.save(strFile, "JPG");
            // The file on disk keeps its full size while the list gets a thumbnail at most 220 on
            // a side: 900 x 600 becomes 220 x 146, and 600 x 800 becomes 165 x 220.
            pList->AddFileWithThumb(strFile, photo.scaled(220, 220, Qt::KeepAspectRatio, Qt::SmoothTransformation), -1);
        }
        pList->SetItemAttribute(3, ITEM_ATTRI_SELECT, true);
        pList->SetItemAttribute(3, ITEM_ATTRI_COPIES, 2);
        tagTHUMB_AREA_TYPE_1 a = PoolArea(2, 3, 2, 180, 190);
        a.byNameFlags = 2;
        a.byShowCopies = 1;
        a.byPictureArea = 3;
        const QString strSkin = strProgram + QStringLiteral("/../tests/pool/skin");
        bOk = pPool->Initial(&a, strSkin, &window, QPoint((W - 1000) / 2, 100), QSize(1000, 660)) && bOk;
        pPool->setBackgroundBrush(QColor(50, 54, 60));
        pPool->SetListItem(pList);
        if (boStep) {
            // The cast is not checked. It relies on the pool using a CAnimateScene for style 2, so
            // it must not be copied to a block with another style.
            CAnimateScene* pScene = static_cast<CAnimateScene*>(pPool->scene());
            pScene->showNext();
            pScene->m_pAnimator->stop(); // held halfway for the picture
            // showNext() has to come first to begin the step. The animator is then stopped before
            // the event loop runs again, or it would carry the step on while Shoot waits. The
            // progress is set by hand to 0.5, so the picture comes out the same on each run.
            pScene->AnimateProgress(0.5);
        }
        tool.ReleaseRZ7Class(&pList);
        bOk = Shoot(&window, strOut + (boStep ? QStringLiteral("/pool-flow-step-") : QStringLiteral("/pool-flow-")) +
                                 strSize + QStringLiteral(".png")) && bOk;
        tool.ReleaseRZ7Class(&pPool);
    }

    // Index sheets of a 4 x 7 layout.
    {
        QWidget window;
        window.setGeometry(screen);
        window.setStyleSheet(QStringLiteral("background: #606060;"));
        CKvListItem5* pList = newList(220);
        CKvImgPool5* pPool = newPool();
        if (!pList || !pPool)
            return false;
        // A sheet holds 4 x 7 = 28 pictures, so 70 of them need three sheets, the last with 14.
        // The pool below is set to three sheets across and one down, which shows them side by
        // side.
        for (int i = 0; i < 70; ++i) {
            pList->AddFileWithThumb(QStringLiteral("/photos/PICT_%1.JPG").arg(987600 + i), Photo(i, QSize(220, 147)), -1);
            pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, 1);
        }
        tagINDEX_PAGE_LAYOUT L;
        // Cleared first, so that the layout fields not set below are zero.
        memset(&L, 0, sizeof(L));
        // The sheet of 1000 x 1500 has the same proportions as the pool's cells of 300 x 450, a
        // scale of 0.3. Four columns of 210 with three gaps of 30 after a left margin of 40 end at
        // 970, and seven rows of 150 with six gaps of 55 after the top margin end at 1420, so the
        // grid fits on the sheet.
        L.fPageWidth = 1000;
        L.fPageHeight = 1500;
        L.fColumns = 4;
        L.fRows = 7;
        L.fCellWidth = 210;
        L.fCellHeight = 150;
        L.fLeft = 40;
        L.fTop = 40;
        L.fSpaceX = 30;
        L.fSpaceY = 55;
        L.fNameY = 152;
        L.fNumberX = 170;
        L.fNumberY = 152;
        L.fFontSize = 22;
        pList->SetIndexLayout(&L);
        tagTHUMB_AREA_TYPE_1 a = PoolArea(4, 3, 1, 300, 450);
        bOk = pPool->Initial(&a, strProgram + QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5"), &window,
                             QPoint((W - 1000) / 2, 100), QSize(1000, 500)) && bOk;
        pPool->setBackgroundBrush(QColor(96, 96, 96));
        pPool->SetListItem(pList);
        tool.ReleaseRZ7Class(&pList);
        bOk = Shoot(&window, strOut + QStringLiteral("/pool-index-") + strSize + QStringLiteral(".png")) && bOk;
        tool.ReleaseRZ7Class(&pPool);
    }
    return bOk;
}


// The console over a record of its own, over the whole screen, and its
// dialogs and boxes as its commands open them; each is saved as it comes up.
bool ShootConsoleDialogs(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    const QString strRoot = QDir::tempPath() + QStringLiteral("/tessel-shots");
    // Clears what an interrupted earlier run may have left, since the dialogs below depend on
    // which folders exist. The folder "Lab A" is then made anew because the file chooser selects
    // it later.
    QDir(strRoot).removeRecursively();
    QDir().mkpath(strRoot + QStringLiteral("/jobs/Lab A"));
    QDir().mkpath(tessel::CommonDocumentsOrDataHome());
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    // The structure points to the lists and tables declared here, and the console gets its
    // address. They stand before the console so that they are destroyed after it.
    MINILAB_CONSOLE_INFO info;
    QList<MINILAB_WORK_INFO*> lstEdit;
    QList<MINILAB_WORK_INFO*> lstPrint;
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    QStringList lstOrders;
    QStringList lstFolders;
    info.strAppFolder = strProgram;
    info.strHomeFolder = QDir::homePath();
    info.strPrintJobFolder = strRoot + QStringLiteral("/jobs/Kelv Quenda hot folder");
    info.strProcessFolder = strRoot + QStringLiteral("/process");
    info.strIncomeFolder = strRoot + QStringLiteral("/incoming");
    info.pEditWorkList = &lstEdit;
    info.pPrintWorkList = &lstPrint;
    info.pPrinterTable = &printers;
    info.pKioskOrderList = &lstOrders;
    info.pKioskFolderList = &lstFolders;
    CMainCtrlDialog console(&info, &window, Qt::CustomizeWindowHint);
    window.show();
    console.show();

    bool bOk = true;
    QString strName;
    // Saves the dialog and shows it again, because Shoot has hidden it while the command that
    // opened it is still at work with it. The result is gathered in bOk, since the script itself
    // returns nothing.
    auto shoot = [&](QWidget* pWidget, const QString& strWhat) {
        bOk = Shoot(pWidget, strOut + QLatin1Char('/') + strWhat + QLatin1Char('-') + strSize + QStringLiteral(".png")) && bOk;
        pWidget->show(); // the command goes on with its dialog
    };
    // The script answers the dialogs that the button clicks below bring up. It reads strName at
    // the moment a dialog appears, so the name has to be set before each click. Every branch must
    // end its dialog, or the click would not return.
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        if (auto* pSetting = qobject_cast<CSettingDialog*>(pDialog)) {
            shoot(pSetting, strName);
            // Just the run named "setting" goes through the file chooser. The click on Browse
            // opens it, this same script is entered again for it in the QFileDialog branch, and
            // after that the dialog is saved with the chosen folder.
            if (strName == QLatin1String("setting")) {
                pSetting->findChild<QPushButton*>(QStringLiteral("BrowseButton"))->click();
                shoot(pSetting, QStringLiteral("setting-chosen"));
            }
            pSetting->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
            return;
        }
        if (auto* pChooser = qobject_cast<QFileDialog*>(pDialog)) {
            pChooser->setDirectory(strRoot + QStringLiteral("/jobs"));
            pChooser->selectFile(strRoot + QStringLiteral("/jobs/Lab A"));
            shoot(pChooser, QStringLiteral("setting-chooser"));
            // accept() is protected in QFileDialog but public in QDialog, so it is called through
            // the base class. As it is virtual, the file dialog's own version still runs.
            static_cast<QDialog*>(pChooser)->accept();
            return;
        }
        // The About dialog is saved under the plain name and other dialogs get "-box" added. That
        // keeps a message that follows the setting dialog from overwriting its picture: "setting"
        // is the dialog, "setting-box" the message after it.
        shoot(pDialog, strName + (qobject_cast<CAboutDialog*>(pDialog) ? QString() : QStringLiteral("-box")));
        // Ends the dialog with result 0, the value of QDialog::Rejected. The quit question is
        // answered this way too, and the console is used further after it.
        pDialog->done(0);
    });
    // No printer: the import refusal.
    strName = QStringLiteral("import-refused");
    console.OpenFileButton->click();
    strName = QStringLiteral("quit");
    console.QuitButton->click();
    strName = QStringLiteral("about");
    console.AboutButton->click();
    {
        tessel::ScopedFakePrintJobManager manager(true);
        strName = QStringLiteral("setting-in-use");
        console.SettingButton->click();
    }
    tessel::ScopedFakePrintJobManager manager(false);
    // Browse, choose, Ok: the success box.
    strName = QStringLiteral("setting");
    console.SettingButton->click();
    // A folder below a plain file cannot be made: the failure box.
    QFile plain(strRoot + QStringLiteral("/plain"));
    // Opening and closing the file is enough to create it empty. As "plain" is then a file, no
    // folder "plain/jobs" can be made below it, which brings up the failure box without touching
    // permissions.
    plain.open(QIODevice::WriteOnly);
    plain.close();
    info.strPrintJobFolder = strRoot + QStringLiteral("/plain/jobs");
    strName = QStringLiteral("setting-failed");
    console.SettingButton->click();
    QDir(strRoot).removeRecursively();
    return bOk;
}

// A records database in the temporary home for the log window: ten orders
// with taxes and a dozen diagnosis rows with print errors.
bool WriteLogFixture(const QString& strProgram)
{
    // Works on Record.sqlite in the user data folder and replaces what is there, so the program
    // has to run with a home folder of its own and not with that of a station in use.
    const QString strDb = tessel::UserDataFolder() + QStringLiteral("/Record.sqlite");
    QDir().mkpath(tessel::UserDataFolder());
    // QFile::copy does not overwrite an existing file, so one from an earlier run has to go first.
    QFile::remove(strDb);
    if (!QFile::copy(strProgram + QStringLiteral("/Record_Default.sqlite"), strDb))
        return false;
    // The copy takes over the permissions of the default database, which may be read-only in the
    // program folder. The inserts below need write access.
    QFile::setPermissions(strDb, QFile::ReadOwner | QFile::WriteOwner);
    bool bOk = true;
    {
        // The connection and the query live in a block of their own, because removeDatabase()
        // below requires that no object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shots"));
        db.setDatabaseName(strDb);
        bOk = db.open();
        QSqlQuery q(db);
        for (int o = 1; o <= 10 && bOk; ++o) {
            // The sums agree with each other: the services cost 10 x 0.5 = 5 and 2 x 1 = 2,
            // together 7, the taxes 0.7 + 0.35 = 1.05, and the price is 8.05. Order o falls on day
            // o + 1, so days 2 to 11. arg() replaces every %1 at once, which gives both service
            // rows the same order number. The first failed insert ends the loop.
            bOk = q.exec(QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Tax1, Tax1Name, Tax2, "
                                        "Tax2Name, TotalTax, PriceWithoutTax, Price) Values(%1, 2026, 3, %2, 0.7, "
                                        "'GST', 0.35, 'PST', 1.05, 7, 8.05)")
                             .arg(o)
                             .arg(o + 1)) &&
                  q.exec(QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, "
                                        "RealQuantity, UnitPrice, Price) Values(%1, 1, 1, 10, 10, 0.5, 5), "
                                        "(%1, 4, 2, 2, 2, 1, 2)")
                             .arg(o));
        }
        for (int d = 1; d <= 12 && bOk; ++d) {
            // Each diagnosis gets a general row and one detail row with the same DiagnosisId.
            // Numbers 3, 6, 9 and 12 are print errors of type 1; the other eight are system
            // entries of type 2, with code 1005 for odd numbers and 1007 for even ones. The type
            // must match the table that holds the detail row.
            const bool bPrint = d % 3 == 0;
            bOk = q.exec(QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day) "
                                        "Values(%1, %2, 2026, 3, %3)")
                             .arg(d)
                             .arg(bPrint ? 1 : 2)
                             .arg(d)) &&
                  q.exec(bPrint ? QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, SystemCodeId, "
                                                 "PrintErrorCode, ErrorPage) Values(%1, 2007, 196608, 2)")
                                      .arg(d)
                                : QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, "
                                                 "Note) Values(%1, %2, '')")
                                      .arg(d)
                                      .arg(d % 2 ? 1005 : 1007));
        }
        // Lets go of the last statement before the database is closed, as an active query could
        // keep it open.
        q.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("shots"));
    return bOk;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Accepts the output folder alone or with one of three switches. The deduction of
    // bWorkActionsOnly below depends on this check.
    if (argc != 2 && !(argc == 3 && (QByteArray(argv[2]) == "--log" || QByteArray(argv[2]) == "--work-actions" ||
                                     QByteArray(argv[2]) == "--work-steps"))) {
        std::fprintf(stderr, "usage: %s <output folder> [--log | --work-actions]\n", argv[0]);
        return 2;
    }
    // With --log only the log window opens, over its fixture, and stays
    // until it is closed (for trying it by hand or with xdotool).
    const bool bLogOnly = argc == 3 && QByteArray(argv[2]) == "--log";
    // With --work-actions only the work dialog's action pictures are taken.
    // With --work-steps only the work dialog's step pictures are taken.
    const bool bWorkStepsOnly = argc == 3 && QByteArray(argv[2]) == "--work-steps";
    // Needs no text comparison, because the check above lets three switches through and the other
    // two are ruled out here. A fourth switch would have to be excluded here as well, or it would
    // be taken for this one.
    const bool bWorkActionsOnly = argc == 3 && !bLogOnly && !bWorkStepsOnly;
    const QString strOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(strOut);
    const QString strProgram = tessel::ProgramFolder();
    // Skins are read relative to the current folder, as in the station.
    QDir::setCurrent(strProgram);
    // The screen size becomes part of the file names, so runs on screens of different sizes can
    // share one output folder.
    const QString strSize = QStringLiteral("%1x%2").arg(QGuiApplication::primaryScreen()->geometry().width())
                                .arg(QGuiApplication::primaryScreen()->geometry().height());
    bool bOk = true;
    // Shoot is wrapped in a lambda because its third parameter has a default, which does not carry
    // over into a std::function of two arguments. The callback also lets the other source files
    // use it, although it is local to this one.
    if (bWorkStepsOnly)
        return ShootWorkSteps(strOut, strSize, [](QWidget* p, const QString& f) { return Shoot(p, f); }) ? 0 : 1;
    if (bWorkActionsOnly)
        return ShootWorkActions(strOut, strSize, [](QWidget* p, const QString& f) { return Shoot(p, f); }) ? 0 : 1;
    // The fixture has to be written before the dialog is created on its folder. The dialog's
    // result becomes the exit code, so closing the window gives 0.
    if (bLogOnly) {
        if (!WriteLogFixture(strProgram))
            return 1;
        LOG_DIALOG_INFO logInfo;
        logInfo.strAppFolder = strProgram;
        logInfo.strDataFolder = tessel::UserDataFolder();
        CLogDialog logDlg(&logInfo, nullptr, Qt::WindowCloseButtonHint);
        logDlg.move(QGuiApplication::primaryScreen()->geometry().center() - QPoint(330, 305));
        return logDlg.exec();
    }

    MINILAB_WARNING_INFO warning;
    warning.strAppDir = strProgram;
    // One path per line, each ended by a line break. The last name is long and contains spaces, to
    // show how the list deals with it.
    warning.strFileList = QStringLiteral("/media/usb/DCIM/100KELV/IMG_0041.JPG\n/media/usb/DCIM/100KELV/IMG_0042.JPG\n"
                                         "/media/usb/DCIM/100KELV/broken picture with a long name.jpg\n");
    CWarningDialog warningDlg(&warning, nullptr, Qt::WindowCloseButtonHint);
    warningDlg.setObjectName(QStringLiteral("WarningDialog"));
    bOk = Shoot(&warningDlg, strOut + QStringLiteral("/warning-") + strSize + QStringLiteral(".png")) && bOk;

    // Passed by address to the restore dialog, so it has to outlive that dialog. It is used again
    // for the printer list and the log window.
    const unsigned char bLanguage = 1;
    CRestoreJobDialog restore(&bLanguage);
    // Five jobs are announced but just rows 0 to 2 are set, so the picture shows the dialog part
    // of the way through.
    restore.SetJobCount(5);
    for (int i = 0; i < 3; ++i)
        restore.SetJobRow(i);
    bOk = Shoot(&restore, strOut + QStringLiteral("/restore-") + strSize + QStringLiteral(".png")) && bOk;

    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setIconSize(QSize(170, 100));
    list.resize(760, 260);
    // The four rows differ in status, paper bit and pause flag, and the second has a long name.
    // That row is also made the current one below, so the picture shows the long caption selected.
    const MINILAB_PRINTER_INFO printers[] = {
        Printer(QStringLiteral("Lab printer 1"), 0, 8, false, u"K6900001"),
        Printer(QStringLiteral("Lab printer 2 with a long name"), 0x300FE, 1, false, u"K6900002"),
        Printer(QStringLiteral("Counter printer"), 0x80, 2, false, u"K6900003"),
        Printer(QStringLiteral("Back room"), 0, 64, true, u"K6900004")};
    for (const MINILAB_PRINTER_INFO& printer : printers) {
        // Giving the list to the constructor adds the item to it and makes the list its owner, so
        // it is not deleted here.
        auto* pItem = new QListWidgetItem(&list);
        PaintPrinterStatus(pItem, &printer, QSize(170, 100), QSize(65, 100), strProgram, bLanguage, false);
    }
    list.setCurrentRow(1);
    bOk = Shoot(&list, strOut + QStringLiteral("/printers-") + strSize + QStringLiteral(".png")) && bOk;

    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QStringLiteral("Attention"));
    box.setText(QStringLiteral("Confirm quitting?\n"));
    box.addButton(QStringLiteral("OK"), QMessageBox::ActionRole)->setFixedSize(200, 40);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::ActionRole)->setFixedSize(200, 40);
    QString strSheet;
    // The relative path works because the current folder was set to the program folder at the
    // start. If the file cannot be opened, strSheet stays empty and the box appears without a
    // style of its own.
    QFile sheet(QStringLiteral("Skins/MessageBox/common.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        strSheet = QString::fromLatin1(sheet.readAll());
    box.setStyleSheet(strSheet);
    bOk = Shoot(&box, strOut + QStringLiteral("/messagebox-") + strSize + QStringLiteral(".png")) && bOk;

    // The key map with the default keys and the nine buttons of a first
    // start; then a shortcut cell in editing, a refusal over it, and the
    // property dialog of a button with its quick key on.
    KEYMAP_SETTING_INFO keyMap;
    keyMap.strAppFolder = strProgram;
    keyMap.iQuickAdjustUnit = 1;
    const int kDefaultActions[MINILAB_FUNCTION_BUTTONS] = {2, 3, 6, 7, 10, 11, 14, 15, 18};
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        // The captions are made from the action number and the step size together, so
        // iQuickAdjustUnit has to be set before this loop.
        keyMap.functionButton[i].iIndex = kDefaultActions[i];
        keyMap.functionButton[i].strText = QuickAdjustShownText(kDefaultActions[i], keyMap.iQuickAdjustUnit);
    }
    // Replaces the action 18 of the last button after its caption has been made, so the button
    // keeps the text but has the index -1.
    keyMap.functionButton[8].iIndex = -1;
    CKeyMapDialog keyMapDlg(&keyMap, nullptr, Qt::WindowCloseButtonHint);
    bOk = Shoot(&keyMapDlg, strOut + QStringLiteral("/keymap-") + strSize + QStringLiteral(".png")) && bOk;
    auto* pTree = keyMapDlg.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
    QTreeWidgetItem* pItem = pTree->topLevelItem(1)->child(0);
    // Shoot has hidden the dialog, so it is shown again before the cell is put into editing.
    // Column 1 is the shortcut column, and the editor opened there is what the refusal below looks
    // up as a CKeyEdit.
    keyMapDlg.show();
    pTree->setCurrentItem(pItem, 1);
    pTree->editItem(pItem, 1);
    bOk = Shoot(&keyMapDlg, strOut + QStringLiteral("/keymap-editing-") + strSize + QStringLiteral(".png")) && bOk;
    keyMapDlg.show();
    // The script is in place before KeyMapMessageBox opens its box. It shows the key map again
    // first, so the refusal is seen over it in the picture.
    tessel::SetPromptScript([&](QDialog* pDialog) {
        keyMapDlg.show();
        bOk = Shoot(pDialog, strOut + QStringLiteral("/keymap-refusal-") + strSize + QStringLiteral(".png")) && bOk;
    });
    KeyMapMessageBox(pTree->findChild<CKeyEdit*>(), QMessageBox::Information, QStringLiteral("Warning"), QString(),
                     QStringLiteral("\"Open File\" Shortcut already exist!"), false);
    // The script refers to local variables of main, so it is taken out as soon as the box is done.
    // Otherwise it would also answer the dialogs opened by the later functions.
    tessel::SetPromptScript(tessel::PromptScript());
    keyMapDlg.hide();
    // The longest captions: a step of 100, a name of twenty characters and
    // one past that, which is cut.
    {
        KEYMAP_SETTING_INFO longKeyMap;
        longKeyMap.strAppFolder = strProgram;
        longKeyMap.iQuickAdjustUnit = 100;
        const int kLongActions[MINILAB_FUNCTION_BUTTONS] = {6, 11, 7, 10, 3, 14, 19, 22, 4};
        for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
            longKeyMap.functionButton[i].iIndex = kLongActions[i];
            longKeyMap.functionButton[i].strText = QuickAdjustShownText(kLongActions[i], longKeyMap.iQuickAdjustUnit);
        }
        // These two replace captions made in the loop, so they must come after it. The first is
        // exactly 20 characters long, the second 35.
        longKeyMap.functionButton[7].strText = QStringLiteral("Warm skin, shop mode");
        longKeyMap.functionButton[8].strText = QStringLiteral("Warm skin tones for the shop window");
        CKeyMapDialog longDlg(&longKeyMap, nullptr, Qt::WindowCloseButtonHint);
        bOk = Shoot(&longDlg, strOut + QStringLiteral("/keymap-long-") + strSize + QStringLiteral(".png")) && bOk;
    }
    // A copy, so the changes for this picture do not reach the key map. The context below keeps
    // its address, so the copy has to outlive the dialog.
    MINILAB_FUNCTION_BUTTON_INFO button = keyMap.functionButton[0];
    button.uiKeyMap = 0x04000000u | Qt::Key_F11;
    button.boQuickKey = true;
    FunctionPropertyContext context{1, strProgram, &button};
    CFunctionPropertyDialog property(&context, nullptr, Qt::WindowCloseButtonHint);
    bOk = Shoot(&property, strOut + QStringLiteral("/function-property-") + strSize + QStringLiteral(".png")) && bOk;
    bOk = ShootEditDialog(strOut, strSize, [](QWidget* p, const QString& f) { return Shoot(p, f); }) && bOk;
    bOk = ShootWorkDialog(strOut, strSize, [](QWidget* p, const QString& f) { return Shoot(p, f); }) && bOk;
    bOk = ShootWorkActions(strOut, strSize, [](QWidget* p, const QString& f) { return Shoot(p, f); }) && bOk;
    bOk = ShootWorkSteps(strOut, strSize, [](QWidget* p, const QString& f) { return Shoot(p, f); }) && bOk;
    // Sets a prompt script of its own, which is why the one used for the key map must have been
    // removed before this point.
    bOk = ShootConsoleDialogs(strOut, strSize, strProgram) && bOk;
    bOk = ShootLoadFile(strOut, strSize, strProgram) && bOk;
    bOk = ShootSelectors(strOut, strSize, strProgram) && bOk;
    bOk = ShootWorkSubdialogs(strOut, strSize, strProgram) && bOk;
    bOk = ShootTemplateChooser(strOut, strSize, strProgram, [](QWidget* p, const QString& f) { return Shoot(p, f); }) && bOk;
    bOk = ShootPools(strOut, strSize, strProgram) && bOk;
    // The log window over a fixture, Query pressed in both viewers.
    bOk = WriteLogFixture(strProgram) && bOk;
    LOG_DIALOG_INFO logInfo;
    logInfo.bLanguage = bLanguage;
    logInfo.strAppFolder = strProgram;
    logInfo.strDataFolder = tessel::UserDataFolder();
    CLogDialog logDlg(&logInfo, nullptr, Qt::WindowCloseButtonHint);
    logDlg.move(QGuiApplication::primaryScreen()->geometry().center() - QPoint(330, 305));
    // Both queries are run before the first picture, so the second tab is already filled when it
    // is brought to the front.
    logDlg.TransactionViewer()->QueryButtonClicked();
    logDlg.SystemViewer()->QueryButtonClicked();
    // The window opens with the transaction tab in front, so this picture needs no tab change.
    // Index 0 below is the system log.
    bOk = Shoot(&logDlg, strOut + QStringLiteral("/log-transaction-") + strSize + QStringLiteral(".png")) && bOk;
    logDlg.TabBar()->setCurrentIndex(0);
    // The note column lies beyond the tree's width: show the row's end.
    if (auto* pTree = logDlg.SystemViewer()->findChild<QTreeWidget*>())
        pTree->horizontalScrollBar()->setValue(pTree->horizontalScrollBar()->maximum());
    bOk = Shoot(&logDlg, strOut + QStringLiteral("/log-system-") + strSize + QStringLiteral(".png")) && bOk;
    bOk = ShootLoadKiosk(strOut, strSize, strProgram, [](QWidget* p, const QString& f) { return Shoot(p, f); }) && bOk;
    // A failed picture does not stop the run. The exit code is 1 if at least one step failed,
    // which lets the calling script notice it.
    return bOk ? 0 : 1;
}

#include "main.moc"
