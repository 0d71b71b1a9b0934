// Log window benchmark: Query with All in the transaction and the system
// log viewer over one records database of 5,000 orders with four services
// each (20,000 prints) and taxes, and 20,000 print errors with 2,500 system
// events; from the click until the tree holds every row. Prints the median
// of the runs (at least 5) in ms. Offscreen.
//
//     build/bench/bench_log_viewers [runs]

#include "CLogDialog.h"
#include "CSystemLogDlg.h"
#include "CTransactionLogDlg.h"
#include "TesselPlaces.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool Fill(const QString& strDb)
{
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(strDb);
        bOk = db.open() && db.transaction();
        QSqlQuery q(db);
        for (int o = 1; bOk && o <= 5000; ++o) {
            bOk = q.exec(QStringLiteral("Insert Into OrderTable (OrderId, Year, Month, Day, Tax1, Tax1Name, Tax2, "
                                        "Tax2Name, TotalTax, PriceWithoutTax, Price) Values(%1, 2026, 3, %2, 1.4, "
                                        "'GST', 0.6, 'PST', 2, 20, 22)")
                             .arg(o)
                             .arg(1 + o % 28));
            for (int s = 1; bOk && s <= 4; ++s)
                bOk = q.exec(QStringLiteral("Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, "
                                            "RealQuantity, UnitPrice, Price) Values(%1, 1, %2, 1, 1, 5, 5)")
                                 .arg(o)
                                 .arg(s));
        }
        for (int d = 1; bOk && d <= 22500; ++d) {
            const bool bPrint = d <= 20000;
            bOk = q.exec(QStringLiteral("Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day) "
                                        "Values(%1, %2, 2026, 3, %3)")
                             .arg(d)
                             .arg(bPrint ? 1 : 2)
                             .arg(1 + d % 28)) &&
                  q.exec(bPrint ? QStringLiteral("Insert Into Print_Diagnosis_Table (DiagnosisId, SystemCodeId, "
                                                 "PrintErrorCode, ErrorPage) Values(%1, 2007, 196608, 1)")
                                      .arg(d)
                                : QStringLiteral("Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, "
                                                 "Note) Values(%1, 1005, 'event')")
                                      .arg(d));
        }
        bOk = bOk && db.commit();
        q.clear();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return bOk;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());
    qputenv("TESSEL_SHARED_DOCS", (root.path() + "/shared").toUtf8());
    if (qEnvironmentVariableIsEmpty("TESSEL_PROGRAM_DIR"))
        qputenv("TESSEL_PROGRAM_DIR", TESSEL_BENCH_BIN_DIR);
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(5, atoi(argv[1])) : 5;
    const QString strDb = tessel::UserDataFolder() + QStringLiteral("/Record.sqlite");
    QDir().mkpath(tessel::UserDataFolder());
    if (!QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Record_Default.sqlite"), strDb)) {
        std::fprintf(stderr, "no Record_Default.sqlite in the program folder\n");
        return 1;
    }
    QFile::setPermissions(strDb, QFile::ReadOwner | QFile::WriteOwner);
    if (!Fill(strDb)) {
        std::fprintf(stderr, "fixture failed\n");
        return 1;
    }
    LOG_DIALOG_INFO info;
    info.strAppFolder = tessel::ProgramFolder();
    info.strDataFolder = tessel::UserDataFolder();
    CLogDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
    dialog.show();
    std::vector<double> transaction, system;
    int transactionRows = 0, systemRows = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        dialog.TransactionViewer()->findChild<QPushButton*>(QStringLiteral("QueryPushButton"))->click();
        transactionRows = dialog.TransactionViewer()->findChild<QTreeWidget*>()->topLevelItemCount();
        transaction.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        dialog.SystemViewer()->findChild<QPushButton*>(QStringLiteral("QueryPushButton"))->click();
        systemRows = dialog.SystemViewer()->findChild<QTreeWidget*>()->topLevelItemCount();
        system.push_back(t.nsecsElapsed() / 1e6);
    }
    std::printf("bench_log_viewers, median of %d runs, ms\n", runs);
    std::printf("  transaction log Query (All), %d rows  %8.1f\n", transactionRows, Median(transaction));
    std::printf("  system log Query (All), %d rows       %8.1f\n", systemRows, Median(system));
    return 0;
}
