// The "Load Kiosk" dialog over 200 waiting kiosk orders of 20 job lines
// each (Google Benchmark). The orders mix the sizes 4x6, 6x8 and 6x9, which
// the four bound printers carry; every fourth order also has 5x7 lines,
// which no printer carries. Boxes are answered by a prompt script. Runs on
// one core; manual wall time (the figures read and write order files), five
// repetitions, the median:
//   import/load_kiosk/open        the dialog constructed and shown: the
//                                 deleted-order filter, 200 order reads and
//                                 200 SelectJob writes
//   import/load_kiosk/tick        one tick of a fully served order: its
//                                 check, its SelectJob write and the display
//                                 of its printers
//   import/load_kiosk/select_all  select-all over the 200 orders
//   import/load_kiosk/delete      one order deleted (answered Ok) with the
//                                 refill of the remaining orders
// Each repetition runs its own dialog; the deleted order is written again,
// untimed, before the next one. The orders are made when a figure first
// runs.
//
//     build/bench/bench_loadkiosk [--benchmark_filter=REGEX]

#include "BenchSupport.h"
#include "CJobStatus.h"
#include "CLoadOXMDialog.h"
#include "KioskOrders.h"
#include "PromptLayer.h"

#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;
using tessel::bench::SecondsSince;
using tessel::test::KioskJob;
using tessel::test::KioskPicture;

constexpr int kOrders = 200;
constexpr int kLines = 20;

// The station as the dialog sees it: the incoming and print-job folders with
// the waiting orders (each order file copied under the print-job folder's
// "xml", as the copy thread leaves it) and the printer table.
struct Station
{
    QTemporaryDir dir;
    QString strIncome = dir.filePath(QStringLiteral("Income"));
    QString strPrintJob = dir.filePath(QStringLiteral("PrintJob"));
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    QStringList lstOrders, lstIncome;
    bool bSavePNG = false;
    bool boMade = false;

    static QString OrderName(int i) { return QStringLiteral("20260101_%1").arg(i, 4, 10, QLatin1Char('0')); }

    // Order i: 20 lines of 4x6, 6x8 and 6x9 (paper ids 1, 3, 4); every
    // fourth order has 5x7 (paper id 2) in every fourth line.
    void WriteOrder(int i)
    {
        QList<KioskJob> jobs;
        for (int k = 0; k < kLines; ++k) {
            static const int kServed[3] = {1, 3, 4};
            KioskJob job;
            job.iPaperId = (i % 4 == 3 && k % 4 == 0) ? 2 : kServed[(i + k) % 3];
            job.iQuantity = 1 + k % 3;
            job.extra = {{QStringLiteral("Price"), QStringLiteral("0.35")}};
            KioskPicture picture;
            picture.strImage = QStringLiteral("IMG_%1.jpg").arg(k, 2, 10, QLatin1Char('0'));
            job.pictures << picture;
            jobs << job;
        }
        const QString strName = OrderName(i);
        tessel::test::MakeKioskUpload(strIncome, strName, jobs, {{QStringLiteral("Price"), QStringLiteral("14")}}, 32);
        QDir().mkpath(strPrintJob + QLatin1Char('/') + strName);
        QFile::remove(OrderFile(strPrintJob, i));
        QFile::copy(OrderFile(strIncome, i), OrderFile(strPrintJob, i));
    }

    void Make()
    {
        if (boMade)
            return;
        boMade = true;
        QDir().mkpath(strIncome + QStringLiteral("/xml"));
        QDir().mkpath(strPrintJob + QStringLiteral("/xml"));
        std::fprintf(stderr, "bench_loadkiosk: writing %d orders of %d lines ...\n", kOrders, kLines);
        for (int i = 0; i < kOrders; ++i)
            WriteOrder(i);
        Restore();
        const struct
        {
            const char* pszKey;
            int iSlot;
            int iPaperBit;
        } rows[] = {{"K69A", 0, 8}, {"K68", 1, 4}, {"K46", 2, 1}, {"K69B", 3, 8}};
        for (const auto& row : rows) {
            MINILAB_PRINTER_INFO p;
            p.strName = QStringLiteral("Printer ") + QLatin1String(row.pszKey);
            p.iSlotIndex = row.iSlot;
            p.iPrinterIndex = row.iSlot;
            p.iPaperBit = row.iPaperBit;
            printers.insert(QLatin1String(row.pszKey), p);
        }
    }

    static QString OrderFile(const QString& strRoot, int i)
    {
        return strRoot + QStringLiteral("/xml/") + OrderName(i) + QStringLiteral(".xml");
    }

    // The orders waiting again as they were made: a deleted one written
    // anew, both lists in the orders' order.
    void Restore()
    {
        lstOrders.clear();
        lstIncome.clear();
        for (int i = 0; i < kOrders; ++i) {
            if (!QFile::exists(OrderFile(strPrintJob, i)) || !QFile::exists(OrderFile(strIncome, i)))
                WriteOrder(i);
            lstOrders << OrderFile(strPrintJob, i);
            lstIncome << OrderFile(strIncome, i);
        }
    }

    MINILAB_OXM_LOAD_INFO Request()
    {
        MINILAB_OXM_LOAD_INFO info;
        info.bLanguage = 1;
        info.pbSavePNG = &bSavePNG;
        info.strAppFolder = tessel::bench::ProgramFolder();
        info.strIncomeImgFolder = strIncome;
        info.strPrintJobTempFolder = strPrintJob;
        info.plstOrderFiles = &lstOrders;
        info.plstIncomeFiles = &lstIncome;
        info.phashPrinters = &printers;
        return info;
    }
};

Station* g_pStation = nullptr;

CJobStatus* Cell(CLoadOXMDialog* pDialog, int iRow)
{
    auto* pTable = pDialog->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
    return pTable ? qobject_cast<CJobStatus*>(pTable->cellWidget(iRow, 0)) : nullptr;
}

int Rows(CLoadOXMDialog* pDialog)
{
    auto* pTable = pDialog->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
    return pTable ? pTable->rowCount() : 0;
}

// Every box answered with its first button ("Ok").
tessel::PromptScript AnswerOk()
{
    return [](QDialog* pDialog) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog))
            if (!pBox->buttons().isEmpty())
                pBox->buttons().first()->click();
    };
}

std::unique_ptr<CLoadOXMDialog> Open(MINILAB_OXM_LOAD_INFO* pInfo)
{
    auto pDialog = std::make_unique<CLoadOXMDialog>(pInfo, nullptr, Qt::WindowCloseButtonHint);
    pDialog->show();
    QCoreApplication::processEvents();
    return pDialog;
}

double RunOpen()
{
    g_pStation->Restore();
    MINILAB_OXM_LOAD_INFO info = g_pStation->Request();
    const auto start = Clock::now();
    std::unique_ptr<CLoadOXMDialog> pDialog = Open(&info);
    const double dSeconds = SecondsSince(start);
    return Rows(pDialog.get()) == kOrders ? dSeconds : -1;
}

double RunTick(int* piRun)
{
    g_pStation->Restore();
    MINILAB_OXM_LOAD_INFO info = g_pStation->Request();
    std::unique_ptr<CLoadOXMDialog> pDialog = Open(&info);
    // A fully served order (not one of every fourth), a different one each
    // run, away from the top of the table.
    int iRow = (100 + 4 * (*piRun)++) % kOrders;
    CJobStatus* pCell = Cell(pDialog.get(), iRow);
    if (!pCell || pCell->m_uMissingGroupsRead != 0)
        return -1;
    tessel::ScopedPromptScript script(AnswerOk());
    const auto start = Clock::now();
    pCell->m_chkSelect.click();
    const double dSeconds = SecondsSince(start);
    return pCell->m_chkSelect.isChecked() && script.prompts() == 0 ? dSeconds : -1;
}

double RunSelectAll()
{
    g_pStation->Restore();
    MINILAB_OXM_LOAD_INFO info = g_pStation->Request();
    std::unique_ptr<CLoadOXMDialog> pDialog = Open(&info);
    auto* pButton = pDialog->findChild<QPushButton*>(QStringLiteral("SelectAllJobsButton"));
    if (!pButton)
        return -1;
    tessel::ScopedPromptScript script(AnswerOk());
    const auto start = Clock::now();
    pButton->click();
    const double dSeconds = SecondsSince(start);
    return Cell(pDialog.get(), 0)->m_chkSelect.isChecked() && script.prompts() == 0 ? dSeconds : -1;
}

double RunDelete()
{
    g_pStation->Restore();
    MINILAB_OXM_LOAD_INFO info = g_pStation->Request();
    std::unique_ptr<CLoadOXMDialog> pDialog = Open(&info);
    CJobStatus* pCell = Cell(pDialog.get(), kOrders / 2);
    if (!pCell)
        return -1;
    tessel::ScopedPromptScript script(AnswerOk());
    const auto start = Clock::now();
    pCell->m_btnDelete.click();
    const double dSeconds = SecondsSince(start);
    return Rows(pDialog.get()) == kOrders - 1 && script.prompts() == 1 ? dSeconds : -1;
}

void Figure(const std::string& strName, std::function<double()> run)
{
    tessel::bench::RunFigure("import/load_kiosk/" + strName, [run] {
        g_pStation->Make();
        return run();
    }, "the step did not finish as expected");
}

} // namespace

int main(int argc, char** argv)
{
    // One core for everything measured, also when not started by bench.sh.
    const QString strProgram = tessel::bench::PrepareOneCoreProgram();
    QApplication app(argc, argv);
    QDir::setCurrent(strProgram);
    Station station;
    g_pStation = &station;
    int iTickRun = 0;
    Figure("open", RunOpen);
    Figure("tick", [&iTickRun] { return RunTick(&iTickRun); });
    Figure("select_all", RunSelectAll);
    Figure("delete", RunDelete);
    return tessel::bench::RunBenchmarks(argc, argv);
}
