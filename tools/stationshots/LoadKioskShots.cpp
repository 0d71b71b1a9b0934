/*
 * Stages the loading of kiosk orders on throwaway data and takes up to four pictures of it. Three
 * orders are written as XML files under a folder in the temp directory, a console info record is
 * pointed at them and at local lists, and the console dialog is built from that record. The
 * console is shot first, then its kiosk button is clicked; the dialogs this raises are shot and
 * closed by a prompt script. Results gather in one flag, so a failed shot doesn't stop the later
 * ones.
 */
#include "LoadKioskShots.h"

#include "CJobStatus.h"
#include "CLoadOXMDialog.h"
#include "CMainCtrlDialog.h"
#include "MinilabDialogs.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextStream>

#include <tuple>

namespace {

// A kiosk order file with its job lines (paper id, quantity, price).
QString WriteOrder(const QString& strFolder, const QString& strName, const QString& strBarcode,
                   const QList<std::tuple<int, int, QString>>& lines, const QString& strPrice)
{
    // Opening a QFile for writing doesn't create missing folders, so the path is made first.
    QDir().mkpath(strFolder);
    const QString strPath = strFolder + QLatin1Char('/') + strName + QStringLiteral(".xml");
    QFile file(strPath);
    // An empty path stands for a file that could not be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QTextStream out(&file);
    out << "<?xml version=\"1.0\"?>\n<Kelv>\n <Section Name=\"JobInfo\">\n";
    // Job_No is the number of job sections, which are numbered from 0 below: an order of two lines
    // gives Job_No 2 with the sections Job0 and Job1.
    out << "  <Key data=\"" << lines.size() << "\">Job_No</Key>\n";
    out << "  <Key data=\"3\">Total_Pages</Key>\n  <Key data=\"Front Kiosk\">KioskName</Key>\n";
    out << "  <Key data=\"ST01\">StationCode</Key>\n  <Key data=\"Main Street\">StoreCode</Key>\n";
    out << "  <Key data=\"" << strName << "\">Data_Folder</Key>\n";
    out << "  <Key data=\"" << strPrice << "\">Price</Key>\n  <Key data=\"" << strBarcode << "\">Barcode</Key>\n";
    out << " </Section>\n";
    for (int i = 0; i < lines.size(); ++i) {
        out << " <Section Name=\"Job" << i << "\">\n";
        out << "  <Key data=\"" << std::get<0>(lines.at(i)) << "\">PaperId</Key>\n";
        out << "  <Key data=\"" << std::get<1>(lines.at(i)) << "\">Quantity</Key>\n";
        out << "  <Key data=\"" << std::get<2>(lines.at(i)) << "\">Price</Key>\n";
        out << " </Section>\n";
    }
    out << "</Kelv>\n";
    // The stream is destroyed before the file, so its buffered text reaches the disk before the
    // caller gets to use the path.
    return strPath;
}

} // namespace

bool ShootLoadKiosk(const QString& strOut, const QString& strSize, const QString& strProgram,
                    const std::function<bool(QWidget*, const QString&)>& shoot)
{
    const QString strRoot = QDir::tempPath() + QStringLiteral("/tessel-kiosk-shots");
    // The folder name is fixed, so orders left by an interrupted run would otherwise still be
    // there.
    QDir(strRoot).removeRecursively();
    QWidget window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    MINILAB_CONSOLE_INFO info;
    QList<MINILAB_WORK_INFO*> lstEdit;
    QList<MINILAB_WORK_INFO*> lstPrint;
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    const char* const names[] = {"6x9 Printer", "6x8 Printer", "4x6 Printer"};
    // One bit for each printer, at the same index as its name: 8, 4 and 1 are bits 3, 2 and 0.
    const int groups[] = {8, 4, 1};
    for (int i = 0; i < 3; ++i) {
        MINILAB_PRINTER_INFO p;
        p.strName = QLatin1String(names[i]);
        p.iSlotIndex = i;
        p.iPrinterIndex = i;
        p.iPaperBit = groups[i];
        printers.insert(QStringLiteral("SER%1").arg(i), p);
    }
    const QString strIncome = strRoot + QStringLiteral("/incoming");
    const QString strJobs = strRoot + QStringLiteral("/jobs");
    QStringList lstOrders;
    QStringList lstFolders;
    using Line = std::tuple<int, int, QString>;
    // Each line is paper id, quantity and price. The order at index i takes its total from
    // prices[i], so both lists need the same length.
    const QList<QList<Line>> orders{{Line{1, 4, QStringLiteral("2")}},
                                    {Line{1, 2, QStringLiteral("1")}, Line{2, 1, QStringLiteral("1.5")}},
                                    {Line{1, 2, QStringLiteral("3.5")}, Line{4, 1, QStringLiteral("4")}}};
    const char* const prices[] = {"8", "3.5", "12.5"};
    for (int i = 0; i < orders.size(); ++i) {
        // The number is padded to four digits, so i = 0 gives 20261217_0001; its barcode is
        // 400100.
        const QString strName = QStringLiteral("20261217_%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        // Each order is written twice with the same name and content, once under the incoming
        // folder and once under the jobs folder. The two lists grow together, so one index means
        // the same order in both.
        lstFolders << WriteOrder(strIncome + QStringLiteral("/xml"), strName, QStringLiteral("40010%1").arg(i), orders.at(i),
                                 QLatin1String(prices[i]));
        lstOrders << WriteOrder(strJobs + QStringLiteral("/xml"), strName, QStringLiteral("40010%1").arg(i), orders.at(i),
                                QLatin1String(prices[i]));
    }
    bool bSavePNG = false;
    info.strAppFolder = strProgram;
    info.strHomeFolder = QDir::homePath();
    info.strPrintJobFolder = strJobs;
    info.strProcessFolder = strRoot + QStringLiteral("/process");
    info.strIncomeFolder = strIncome;
    // The record takes bare addresses of locals. They are declared ahead of the console and so are
    // destroyed after it.
    info.pEditWorkList = &lstEdit;
    info.pPrintWorkList = &lstPrint;
    info.pPrinterTable = &printers;
    info.pKioskOrderList = &lstOrders;
    info.pKioskFolderList = &lstFolders;
    info.pboSaveShareFolderJPG = &bSavePNG;
    CMainCtrlDialog console(&info, &window, Qt::CustomizeWindowHint);
    window.show();
    console.show();
    bool bOk = shoot(&console, strOut + QStringLiteral("/kiosk-console-") + strSize + QStringLiteral(".png"));
    // The kiosk-order button as its blinking draws it down.
    if (auto* pKioskButton = console.findChild<QPushButton*>(QStringLiteral("OXMButton"))) {
        // setDown changes only how the button is drawn and emits no clicked signal, so no order
        // loading starts here. It is put back up before the real click.
        pKioskButton->setDown(true);
        // The shot stands left of the &&, so it is taken even when an earlier one failed.
        bOk = shoot(&console, strOut + QStringLiteral("/kiosk-console-blink-") + strSize + QStringLiteral(".png")) && bOk;
        pKioskButton->setDown(false);
    }
    // The last shot hid the console; it has to be on screen again to appear behind the dialogs.
    console.show();
    // The script has to be in place before the button is clicked, because it is what ends the
    // dialogs. If ticking an order raises a question, this same script is entered again while its
    // first branch is still busy, so the question is shot and answered before the kiosk dialog
    // closes.
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        if (auto* pKiosk = qobject_cast<CLoadOXMDialog*>(pDialog)) {
            bOk = shoot(pKiosk, strOut + QStringLiteral("/load-kiosk-") + strSize + QStringLiteral(".png")) && bOk;
            pKiosk->show();
            auto* pTable = pKiosk->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
            // Row 1 is the second order when the rows follow the list: its lines use papers 1 and
            // 2.
            if (auto* pCell = qobject_cast<CJobStatus*>(pTable->cellWidget(1, 0)))
                pCell->m_chkSelect.click();
            pKiosk->done(0);
            return;
        }
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            bOk = shoot(pBox, strOut + QStringLiteral("/load-kiosk-question-") + strSize + QStringLiteral(".png")) &&
                  bOk;
            pBox->done(0);
        }
    });
    console.OXMButton->click();
    // Nothing removes a fixed folder automatically, as a QTemporaryDir would, so it is deleted by
    // hand.
    QDir(strRoot).removeRecursively();
    return bOk;
}
