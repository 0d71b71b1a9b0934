// Shows the station's shared dialogs one after another on the screen and
// saves a picture of the whole screen for each, for looking at them as an
// operator would (run under a virtual display by
// scripts/screenshot-dialogs.sh). Usage: StationShots <output folder>
// The program folder (skins, translations, printer pictures) is the folder
// of this program's station build, given by TESSEL_PROGRAM_DIR.

#include "CLogDialog.h"
#include "CRestoreJobDialog.h"
#include "CSystemLogDlg.h"
#include "CTransactionLogDlg.h"
#include "CWarningDialog.h"
#include "MinilabPrinter.h"
#include "PrinterStatusEntry.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QScrollBar>
#include <QTabBar>
#include <QTreeWidget>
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

// A records database in the temporary home for the log window: ten orders
// with taxes and a dozen diagnosis rows with print errors.
bool WriteLogFixture(const QString& strProgram)
{
    const QString strDb = tessel::UserDataFolder() + QStringLiteral("/Record.sqlite");
    QDir().mkpath(tessel::UserDataFolder());
    QFile::remove(strDb);
    if (!QFile::copy(strProgram + QStringLiteral("/Record_Default.sqlite"), strDb))
        return false;
    QFile::setPermissions(strDb, QFile::ReadOwner | QFile::WriteOwner);
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shots"));
        db.setDatabaseName(strDb);
        bOk = db.open();
        QSqlQuery q(db);
        for (int o = 1; o <= 10 && bOk; ++o) {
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
    if (argc != 2 && !(argc == 3 && QByteArray(argv[2]) == "--log")) {
        std::fprintf(stderr, "usage: %s <output folder> [--log]\n", argv[0]);
        return 2;
    }
    // With --log only the log window opens, over its fixture, and stays
    // until it is closed (for trying it by hand or with xdotool).
    const bool bLogOnly = argc == 3;
    const QString strOut = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(strOut);
    const QString strProgram = tessel::ProgramFolder();
    // Skins are read relative to the current folder, as in the station.
    QDir::setCurrent(strProgram);
    const QString strSize = QStringLiteral("%1x%2").arg(QGuiApplication::primaryScreen()->geometry().width())
                                .arg(QGuiApplication::primaryScreen()->geometry().height());
    bool bOk = true;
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

    // The log window over a fixture, Query pressed in both viewers.
    bOk = WriteLogFixture(strProgram) && bOk;
    LOG_DIALOG_INFO logInfo;
    logInfo.bLanguage = bLanguage;
    logInfo.strAppFolder = strProgram;
    logInfo.strDataFolder = tessel::UserDataFolder();
    CLogDialog logDlg(&logInfo, nullptr, Qt::WindowCloseButtonHint);
    logDlg.move(QGuiApplication::primaryScreen()->geometry().center() - QPoint(330, 305));
    logDlg.TransactionViewer()->QueryButtonClicked();
    logDlg.SystemViewer()->QueryButtonClicked();
    bOk = Shoot(&logDlg, strOut + QStringLiteral("/log-transaction-") + strSize + QStringLiteral(".png")) && bOk;
    logDlg.TabBar()->setCurrentIndex(0);
    // The note column lies beyond the tree's width: show the row's end.
    if (auto* pTree = logDlg.SystemViewer()->findChild<QTreeWidget*>())
        pTree->horizontalScrollBar()->setValue(pTree->horizontalScrollBar()->maximum());
    bOk = Shoot(&logDlg, strOut + QStringLiteral("/log-system-") + strSize + QStringLiteral(".png")) && bOk;
    return bOk ? 0 : 1;
}
