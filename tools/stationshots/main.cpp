// Shows the station's shared dialogs one after another on the screen and
// saves a picture of the whole screen for each, for looking at them as an
// operator would (run under a virtual display by
// scripts/screenshot-dialogs.sh). Usage: StationShots <output folder>
// The program folder (skins, translations, printer pictures) is the folder
// of this program's station build, given by TESSEL_PROGRAM_DIR.

#include "CAddSizeDlg.h"
#include "CDrawThumbThread.h"
#include "CKvFileDialog.h"
#include "CKvListView.h"
#include "CLoadFileDialog.h"
#include "CPaperSizeWidget.h"
#include "ImportPrinterEntries.h"
#include "CRestoreJobDialog.h"
#include "CSearchDlg.h"
#include "MinilabWork.h"
#include "CWarningDialog.h"
#include "MinilabPrinter.h"
#include "PrinterStatusEntry.h"
#include "ShellNamespace.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QPainter>
#include <QScreen>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <cstdio>
#include <functional>

namespace {

// Shows the widget, waits until the window system has drawn it (and until
// ready() holds, when given), saves the screen and closes the widget.
bool Shoot(QWidget* pWidget, const QString& strFile, const std::function<bool()>& ready = {})
{
    pWidget->show();
    pWidget->raise();
    QEventLoop loop;
    QTimer poll;
    int iTicks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // A few frames after exposure, so that the style sheet has been applied.
        const bool boReady = !ready || ready();
        if ((pWidget->windowHandle() && pWidget->windowHandle()->isExposed() && boReady && ++iTicks > 5) ||
            ++iTicks > 500)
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

// A photo of a card: a coloured sky, a hill and a sun, numbered.
QImage CardPhoto(int i)
{
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor::fromHsv((i * 37) % 360, 120, 230));
    p.setBrush(QColor::fromHsv((i * 37 + 120) % 360, 160, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(200 + 10 * i, 460), 420, 200);
    p.setBrush(QColor(250, 220, 80));
    p.drawEllipse(QPoint(480, 90), 40, 40);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(60);
    p.setFont(font);
    p.drawText(image.rect().adjusted(20, 20, -20, -20), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
    p.end();
    return image;
}

bool AllDrawn(CLoadFileDialog* pDialog)
{
    auto* pModel = qobject_cast<QStandardItemModel*>(pDialog->GetFileDialog()->ThumbnailListView()->model());
    if (!pModel || pModel->rowCount() == 0)
        return false;
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (pModel->item(r)->data(Qt::UserRole + 6).toInt() == 2 && !pModel->item(r)->data(Qt::UserRole + 4).toBool())
            return false;
    return true;
}

// The "Load File" dialog over a console-sized window, opened on a card with
// 30 photos, in thumbnail and in list mode.
bool ShootLoadFile(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("KELV_CARD"));
    const QString photos = card + QStringLiteral("/DCIM/100KELV");
    QDir().mkpath(photos);
    QDir().mkpath(card + QStringLiteral("/MISC"));
    for (int i = 0; i < 30; ++i)
        CardPhoto(i).save(photos + QStringLiteral("/IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), "JPG", 85);
    tessel::LocalShellNamespace shell(
        [card] {
            return QList<tessel::MountedVolume>{
                {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), QString(), true},
                {card, QStringLiteral("/dev/sdb1"), QStringLiteral("vfat"), QStringLiteral("KELV_CARD"), true}};
        },
        [card](const QString& mount) { return mount == card; });
    tessel::InstallShellNamespace(&shell);

    QWidget console;
    console.setWindowTitle(QStringLiteral("Tessel"));
    console.setObjectName(QStringLiteral("ConsoleStandIn"));
    console.setStyleSheet(QStringLiteral("QWidget#ConsoleStandIn { background-color: #2c3e50; }"));
    console.setGeometry(0, 0, 1280, 1024);
    console.show();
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
        dialog.GetFileDialog()->findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn"))->click();
        bOk = Shoot(&dialog, strOut + QStringLiteral("/loadfile-thumbnails-") + strSize + QStringLiteral(".png"),
                    [&dialog] { return AllDrawn(&dialog); }) &&
              bOk;
        dialog.GetFileDialog()->findChild<QToolButton*>(QStringLiteral("listModeButton"))->click();
        bOk = Shoot(&dialog, strOut + QStringLiteral("/loadfile-list-") + strSize + QStringLiteral(".png")) && bOk;
    }
    tessel::InstallShellNamespace(nullptr);
    return bOk;
}

// The paper-size selector in both layouts over a printer list of three
// printers (6x9, 6x8 and 4x6 paper).
bool ShootSelectors(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    const int groups[] = {8, 4, 1};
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
        auto* pList = new QListWidget(&host);
        pList->setViewMode(QListView::IconMode);
        pList->setIconSize(QSize(120, 100));
        pList->setSpacing(8);
        pList->setGeometry(10, 370, 600, 106);
        for (const QString& key : BoundPrinterKeys(&printers))
            AddImportPrinterEntry(pList, key, &printers, QSize(120, 100), QSize(55, 100), 0, strProgram, 1);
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
    held.strPrinterKey = QStringLiteral("K001");
    held.iPaperGroup = 1;
    work.lstPrinters.append(held);
    work.boSize[0] = true;
    {
        CAddSizeDlg dialog(&work, &three, strProgram, 1, nullptr, Qt::WindowFlags());
        bOk = Shoot(&dialog, strOut + QStringLiteral("/addsize-") + strSize + QStringLiteral(".png")) && bOk;
    }
    auto six = table({{QStringLiteral("Lab 6x9"), 8}, {QStringLiteral("Lab 5x7"), 2}, {QStringLiteral("Lab 8x10"), 16},
                      {QStringLiteral("Lab 8x12"), 32}});
    MINILAB_WORK_INFO empty;
    {
        CAddSizeDlg dialog(&empty, &six, strProgram, 1, nullptr, Qt::WindowFlags());
        bOk = Shoot(&dialog, strOut + QStringLiteral("/addsize-six-") + strSize + QStringLiteral(".png")) && bOk;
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

    bOk = ShootLoadFile(strOut, strSize, strProgram) && bOk;
    bOk = ShootSelectors(strOut, strSize, strProgram) && bOk;
    bOk = ShootWorkSubdialogs(strOut, strSize, strProgram) && bOk;
    return bOk ? 0 : 1;
}
