// Shows the station's shared dialogs one after another on the screen and
// saves a picture of the whole screen for each, for looking at them as an
// operator would (run under a virtual display by
// scripts/screenshot-dialogs.sh). Usage: StationShots <output folder>
// The program folder (skins, translations, printer pictures) is the folder
// of this program's station build, given by TESSEL_PROGRAM_DIR.

#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "CRestoreJobDialog.h"
#include "KVTool5.h"
#include "CWarningDialog.h"
#include "MinilabPrinter.h"
#include "PrinterStatusEntry.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

// Shows the widget, waits until the window system has drawn it, saves the
// screen and closes the widget.
bool Shoot(QWidget* pWidget, const QString& strFile)
{
    pWidget->show();
    pWidget->raise();
    QEventLoop loop;
    QTimer poll;
    int iTicks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A few frames after exposure, so that the style sheet has been applied.
        if ((pWidget->windowHandle() && pWidget->windowHandle()->isExposed() && ++iTicks > 5) || iTicks > 200)
            loop.quit();
    });
    poll.start(20);
    loop.exec();
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    pWidget->hide();
    return screen.save(strFile, "PNG");
}

MINILAB_PRINTER_INFO Printer(const QString& strName, uint32_t uiStatus, int iRibbon, bool bPaused, const char16_t* pszSerial)
{
    MINILAB_PRINTER_INFO info;
    info.strName = strName;
    info.ulPrinterStatus = uiStatus;
    info.iPaperBit = iRibbon;
    info.boPaused = bPaused;
    info.ulRibbonCount = 312;
    for (int i = 0; pszSerial[i] && i < 39; ++i)
        info.kvPrinterInfo5.szSerial[i] = pszSerial[i];
    return info;
}

// Stands in for the work dialog: draws each custom cell from the list's
// thumbnail, scaled into the cell, with a frame.
class CellOwner : public QObject
{
    Q_OBJECT
public:
    CKvListItem5* m_pList = nullptr;
public slots:
    void draw(P_CUSTOM_ITEM_DRAW_INFO p)
    {
        if (!p || !p->pPainter || !m_pList)
            return;
        QPainter* pp = p->pPainter;
        const QRect cell(0, 0, p->iWidth, p->iHeight);
        pp->fillRect(cell, QColor(235, 235, 235));
        const QPixmap thumb = m_pList->GetItemThumb(p->iItemIndex);
        if (!thumb.isNull()) {
            const QSize fit = thumb.size().scaled(cell.size() - QSize(20, 50), Qt::KeepAspectRatio);
            pp->drawPixmap(QRect(QPoint((p->iWidth - fit.width()) / 2, 10), fit), thumb);
        }
        pp->setPen(QPen(QColor(40, 120, 200), 3));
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
    g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 140, 230));
    g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 120));
    p.fillRect(image.rect(), g);
    p.setBrush(QColor(255, 255, 255, 120));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(size.width() / 3, size.height() / 3), size.height() / 6, size.height() / 6);
    return QPixmap::fromImage(image);
}

tagTHUMB_AREA_TYPE_1 PoolArea(int iStyles, int iAcross, int iDown, int iCellW, int iCellH)
{
    tagTHUMB_AREA_TYPE_1 a;
    memset(&a, 0, sizeof(a));
    a.dwCheck = 3;
    a.dwSize = THUMB_AREA_TYPE_1_SIZE;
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
    auto newList = [&](int iThumb) {
        CKvListItem5* pList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(strProgram + QStringLiteral("/CKVListItem5")));
        if (pList) {
            pList->SetThumbSize(iThumb, iThumb);
            pList->SetAutoReadThumb(false);
        }
        return pList;
    };
    auto newPool = [&] {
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
        for (int i = 0; i < 14; ++i)
            pList->AddFileWithThumb(QStringLiteral("/photos/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')),
                                    Photo(i, i % 3 ? QSize(461, 307) : QSize(307, 461)), -1);
        const bool bWide = W >= 1680;
        tagTHUMB_AREA_TYPE_1 a = PoolArea(8, 3, 2, bWide ? 380 : 260, bWide ? 345 : 240);
        a.byPictureArea = 1;
        a.byShowIndex = 1;
        a.byMultiSelect = 1;
        a.byOwnerMouse = 1;
        const QString strSkin = strProgram + (bWide ? QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5_1680")
                                                    : QStringLiteral("/Skins/CKVWorkImageDlg/ImgPool5"));
        CellOwner owner;
        owner.m_pList = pList;
        bOk = pPool->Initial(&a, strSkin, &window, bWide ? QPoint(0, 125) : QPoint((W - 1040) / 2, 125),
                             bWide ? QSize(W, H - 200) : QSize(1040, 630)) && bOk;
        QObject::connect(pPool, SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)), &owner, SLOT(draw(P_CUSTOM_ITEM_DRAW_INFO)));
        pPool->setBackgroundBrush(Qt::white);
        pPool->SetListItem(pList);
        tool.ReleaseRZ7Class(&pList);
        bOk = Shoot(&window, strOut + QStringLiteral("/pool-custom-") + strSize + QStringLiteral(".png")) && bOk;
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
        pList->Initial(photos.path(), QStringLiteral("CKvImgRW5"));
        QDir().mkpath(photos.filePath(QStringLiteral("Holiday")));
        Photo(0, QSize(800, 600)).save(photos.filePath(QStringLiteral("Holiday/IMG_0001.JPG")), "JPG");
        for (int i = 0; i < 20; ++i) {
            const QSize size = i == 5 ? QSize(300, 400) : (i % 4 == 3 ? QSize(600, 800) : QSize(900, 600));
            const QString strName = i % 3 ? QStringLiteral("DSC_2017021%1_08%2.JPG").arg(i % 10).arg(i, 2, 10, QLatin1Char('0'))
                                          : QStringLiteral("IMG_%1.JPG").arg(i);
            Photo(i, size).save(photos.filePath(strName), "JPG");
        }
        pList->SetMinResolution(500, 500);
        pList->SetRootFolder(photos.path());
        pList->InsertFolder(photos.path(), LIST_TYPE_ALL, true, false, false);
        pList->SetListMode(2, nullptr);
        for (int i = 0; i < pList->GetItemCnt(); ++i) {
            QVariant kind;
            if (pList->GetItemAttribute(i, ITEM_ATTRI_KIND, &kind) && kind.toInt() == LIST_ITEM_FILE)
                pList->LoadItemThumb(i);
        }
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

    // Index sheets of a 4 x 7 layout.
    {
        QWidget window;
        window.setGeometry(screen);
        window.setStyleSheet(QStringLiteral("background: #606060;"));
        CKvListItem5* pList = newList(220);
        CKvImgPool5* pPool = newPool();
        if (!pList || !pPool)
            return false;
        for (int i = 0; i < 70; ++i) {
            pList->AddFileWithThumb(QStringLiteral("/photos/PICT_%1.JPG").arg(987600 + i), Photo(i, QSize(220, 147)), -1);
            pList->SetItemAttribute(i, ITEM_ATTRI_COPIES, 1);
        }
        tagINDEX_PAGE_LAYOUT L;
        memset(&L, 0, sizeof(L));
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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QString strOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(strOut);
    const QString strProgram = tessel::ProgramFolder();
    // Skins are read relative to the current folder, as in the station.
    QDir::setCurrent(strProgram);
    const QString strSize = QStringLiteral("%1x%2").arg(QGuiApplication::primaryScreen()->geometry().width())
                                .arg(QGuiApplication::primaryScreen()->geometry().height());
    bool bOk = true;

    MINILAB_WARNING_INFO warning;
    warning.strAppDir = strProgram;
    warning.strFileList = QStringLiteral("/media/usb/DCIM/100KELV/IMG_0041.JPG\n/media/usb/DCIM/100KELV/IMG_0042.JPG\n"
                                         "/media/usb/DCIM/100KELV/broken picture with a long name.jpg\n");
    CWarningDialog warningDlg(&warning, nullptr, Qt::WindowCloseButtonHint);
    warningDlg.setObjectName(QStringLiteral("WarningDialog"));
    bOk = Shoot(&warningDlg, strOut + QStringLiteral("/warning-") + strSize + QStringLiteral(".png")) && bOk;

    const unsigned char bLanguage = 1;
    CRestoreJobDialog restore(&bLanguage);
    restore.SetJobCount(5);
    for (int i = 0; i < 3; ++i)
        restore.SetJobRow(i);
    bOk = Shoot(&restore, strOut + QStringLiteral("/restore-") + strSize + QStringLiteral(".png")) && bOk;

    QListWidget list;
    list.setViewMode(QListView::IconMode);
    list.setIconSize(QSize(170, 100));
    list.resize(760, 260);
    const MINILAB_PRINTER_INFO printers[] = {
        Printer(QStringLiteral("Lab printer 1"), 0, 8, false, u"K6900001"),
        Printer(QStringLiteral("Lab printer 2 with a long name"), 0x300FE, 1, false, u"K6900002"),
        Printer(QStringLiteral("Counter printer"), 0x80, 2, false, u"K6900003"),
        Printer(QStringLiteral("Back room"), 0, 64, true, u"K6900004")};
    for (const MINILAB_PRINTER_INFO& printer : printers) {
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
    QFile sheet(QStringLiteral("Skins/MessageBox/common.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        strSheet = QString::fromLatin1(sheet.readAll());
    box.setStyleSheet(strSheet);
    bOk = Shoot(&box, strOut + QStringLiteral("/messagebox-") + strSize + QStringLiteral(".png")) && bOk;
    bOk = ShootPools(strOut, strSize, strProgram) && bOk;
    return bOk ? 0 : 1;
}

#include "main.moc"
