// Shows the station's shared dialogs one after another on the screen and
// saves a picture of the whole screen for each, for looking at them as an
// operator would (run under a virtual display by
// scripts/screenshot-dialogs.sh). Usage: StationShots <output folder>
// The program folder (skins, translations, printer pictures) is the folder
// of this program's station build, given by TESSEL_PROGRAM_DIR.

#include "CAboutDialog.h"
#include "CFunctionPropertyDialog.h"
#include "CKeyEdit.h"
#include "CKeyMapDialog.h"
#include "CMainCtrlDialog.h"
#include "CRestoreJobDialog.h"
#include "CSettingDialog.h"
#include "EditDialogShots.h"
#include "PrintJobManagerPresence.h"
#include "PromptLayer.h"
#include "SpecialFolders.h"
#include "CWarningDialog.h"
#include "MinilabPrinter.h"
#include "PrinterStatusEntry.h"
#include "PromptLayer.h"
#include "QuickAdjustActions.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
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

// The console over a record of its own, over the whole screen, and its
// dialogs and boxes as its commands open them; each is saved as it comes up.
bool ShootConsoleDialogs(const QString& strOut, const QString& strSize, const QString& strProgram)
{
    const QString strRoot = QDir::tempPath() + QStringLiteral("/tessel-shots");
    QDir(strRoot).removeRecursively();
    QDir().mkpath(strRoot + QStringLiteral("/jobs/Lab A"));
    QDir().mkpath(tessel::CommonDocumentsOrDataHome());
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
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
    auto shoot = [&](QWidget* pWidget, const QString& strWhat) {
        bOk = Shoot(pWidget, strOut + QLatin1Char('/') + strWhat + QLatin1Char('-') + strSize + QStringLiteral(".png")) && bOk;
        pWidget->show(); // the command goes on with its dialog
    };
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        if (auto* pSetting = qobject_cast<CSettingDialog*>(pDialog)) {
            shoot(pSetting, strName);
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
            static_cast<QDialog*>(pChooser)->accept();
            return;
        }
        shoot(pDialog, strName + (qobject_cast<CAboutDialog*>(pDialog) ? QString() : QStringLiteral("-box")));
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
    plain.open(QIODevice::WriteOnly);
    plain.close();
    info.strPrintJobFolder = strRoot + QStringLiteral("/plain/jobs");
    strName = QStringLiteral("setting-failed");
    console.SettingButton->click();
    QDir(strRoot).removeRecursively();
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

    // The key map with the default keys and the nine buttons of a first
    // start; then a shortcut cell in editing, a refusal over it, and the
    // property dialog of a button with its quick key on.
    KEYMAP_SETTING_INFO keyMap;
    keyMap.strAppFolder = strProgram;
    keyMap.iQuickAdjustUnit = 1;
    const int kDefaultActions[MINILAB_FUNCTION_BUTTONS] = {2, 3, 6, 7, 10, 11, 14, 15, 18};
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i) {
        keyMap.functionButton[i].iIndex = kDefaultActions[i];
        keyMap.functionButton[i].strText = QuickAdjustShownText(kDefaultActions[i], keyMap.iQuickAdjustUnit);
    }
    keyMap.functionButton[8].iIndex = -1;
    CKeyMapDialog keyMapDlg(&keyMap, nullptr, Qt::WindowCloseButtonHint);
    bOk = Shoot(&keyMapDlg, strOut + QStringLiteral("/keymap-") + strSize + QStringLiteral(".png")) && bOk;
    auto* pTree = keyMapDlg.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
    QTreeWidgetItem* pItem = pTree->topLevelItem(1)->child(0);
    keyMapDlg.show();
    pTree->setCurrentItem(pItem, 1);
    pTree->editItem(pItem, 1);
    bOk = Shoot(&keyMapDlg, strOut + QStringLiteral("/keymap-editing-") + strSize + QStringLiteral(".png")) && bOk;
    keyMapDlg.show();
    tessel::SetPromptScript([&](QDialog* pDialog) {
        keyMapDlg.show();
        bOk = Shoot(pDialog, strOut + QStringLiteral("/keymap-refusal-") + strSize + QStringLiteral(".png")) && bOk;
    });
    KeyMapMessageBox(pTree->findChild<CKeyEdit*>(), QMessageBox::Information, QStringLiteral("Warning"), QString(),
                     QStringLiteral("\"Open File\" Shortcut already exist!"), false);
    tessel::SetPromptScript(tessel::PromptScript());
    keyMapDlg.hide();
    MINILAB_FUNCTION_BUTTON_INFO button = keyMap.functionButton[0];
    button.uiKeyMap = 0x04000000u | Qt::Key_F11;
    button.boQuickKey = true;
    FunctionPropertyContext context{1, strProgram, &button};
    CFunctionPropertyDialog property(&context, nullptr, Qt::WindowCloseButtonHint);
    bOk = Shoot(&property, strOut + QStringLiteral("/function-property-") + strSize + QStringLiteral(".png")) && bOk;
    bOk = ShootEditDialog(strOut, strSize, [](QWidget* p, const QString& f) { return Shoot(p, f); }) && bOk;
    bOk = ShootConsoleDialogs(strOut, strSize, strProgram) && bOk;
    return bOk ? 0 : 1;
}
