// The system log viewer: construction, the query's cells (print-error
// notes, missing details, descriptions), the buttons' enabled state, the
// clearing and the export.

#include "CSystemLogDlg.h"
#include "LogViewerFixture.h"
#include "PromptLayer.h"
#include "SqlRows.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace tessel::test::logviewers;
using tessel::test::QueryRows;

namespace {

// Diagnosis rows of types 1, 2 and 3 across two months, some without
// detail rows.
const QStringList kRows = {
    "Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day) Values"
    " (1, 1, 2024, 1, 28), (2, 1, 2024, 2, 3), (3, 1, 2024, 2, 5), (4, 1, 2024, 2, 6), (5, 1, 2024, 2, 7),"
    " (6, 2, 2024, 2, 8), (7, 2, 2023, 12, 31), (8, 3, 2024, 2, 9), (9, 1, 2024, 2, 10)",
    "Insert Into Print_Diagnosis_Table (DiagnosisId, SystemCodeId, PrintErrorCode, ErrorPage) Values"
    " (1, 2007, 196608, 2), (1, 2007, 19, 9), (2, 2007, -268435455, 1), (3, 2007, 0, 3), (4, 2007, 123, 1),"
    " (8, 2007, 196608, 1)",
    "Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) Values (6, 1005, 'written'), (7, 1099, 'odd'),"
    " (8, 1005, 'type three')"};

struct Viewer : ViewerUnderTest<CSystemLogDlg>
{
    using ViewerUnderTest::ViewerUnderTest;
    QStringList Rows() const
    {
        QStringList out;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int c = 0; c < 4; ++c)
                cells << Tree()->topLevelItem(i)->text(c);
            out << cells.join('|');
        }
        return out;
    }
};

} // namespace

class TestSystemLog : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        Places places;
        Viewer v(places);
        v.dlg->show();
        QVERIFY(v.W_<QRadioButton>("AllRadioButton")->isChecked());
        QVERIFY(!v.W_<QRadioButton>("DateRadioButton")->isChecked());
        QVERIFY(v.W_<QDateTimeEdit>("StartDateTimeEdit")->isEnabled());
        QVERIFY(v.W_<QDateTimeEdit>("EndDateTimeEdit")->isEnabled());
        QCOMPARE(v.W_<QDateTimeEdit>("EndDateTimeEdit")->date(), QDate::currentDate());
        for (const char* name : {"SavePushButton", "ClearPushButton"}) {
            QVERIFY2(!v.W_<QPushButton>(name)->isVisible(), name);
            QVERIFY2(!v.W_<QPushButton>(name)->isEnabled(), name);
        }
        QVERIFY(v.W_<QPushButton>("QueryPushButton")->isVisible());
        QVERIFY(v.W_<QWidget>("SystemLabel"));
        QCOMPARE(v.dlg->size(), QSize(651, 569));
        QCOMPARE(v.Tree()->columnCount(), 4);
        const int widths[] = {200, 100, 300, 200};
        for (int c = 0; c < 4; ++c)
            QCOMPARE(v.Tree()->columnWidth(c), widths[c]);
        QEvent e(QEvent::LanguageChange);
        v.W_<QPushButton>("QueryPushButton")->setText("x");
        QApplication::sendEvent(v.dlg.get(), &e);
        QCOMPARE(v.W_<QPushButton>("QueryPushButton")->text(), QStringLiteral("Query"));
    }

    void cells_data()
    {
        QTest::addColumn<bool>("descriptions");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("with System.xml") << true
            << QStringList{"28/01/2024|2007|Printer error|Paper Jam!(ErrorCode:196608) Page:2",
                           "03/02/2024|2007|Printer error|Environment temperature is too low.(ErrorCode:4026531841) Page:1",
                           "05/02/2024|2007|Printer error|(ErrorCode:0) Page:3",
                           "06/02/2024|2007|Printer error|",
                           "07/02/2024|0||(ErrorCode:0) Page:0",
                           "08/02/2024|1005|Log written|written",
                           "31/12/2023|1099||odd",
                           "09/02/2024|0||",
                           "10/02/2024|0||(ErrorCode:0) Page:0"};
        QTest::newRow("without System.xml") << false
            << QStringList{"28/01/2024|2007||Paper Jam!(ErrorCode:196608) Page:2",
                           "03/02/2024|2007||Environment temperature is too low.(ErrorCode:4026531841) Page:1",
                           "05/02/2024|2007||(ErrorCode:0) Page:3",
                           "06/02/2024|2007||",
                           "07/02/2024|0||(ErrorCode:0) Page:0",
                           "08/02/2024|1005||written",
                           "31/12/2023|1099||odd",
                           "09/02/2024|0||",
                           "10/02/2024|0||(ErrorCode:0) Page:0"};
    }

    void cells()
    {
        QFETCH(bool, descriptions);
        QFETCH(QStringList, rows);
        Places places;
        QVERIFY(places.Exec(kRows));
        if (descriptions)
            QVERIFY(places.WriteDescriptions({{2007, "Printer error"}, {1005, "Log written"}}));
        Viewer v(places);
        v.Query();
        QCOMPARE(v.Rows(), rows);
    }

    // Each note reads whole: the note column is as wide as the widest note
    // it shows needs (a print error's message with its code and page), never
    // narrower than its own 200 pixels, and a cell pointed at tells its text.
    void notesReadWhole_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("print errors and notes") << kRows;
        QTest::newRow("short notes only")
            << QStringList{"Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day) Values"
                           " (1, 2, 2024, 2, 8)",
                           "Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) Values (1, 1005, 'ok')"};
    }

    void notesReadWhole()
    {
        QFETCH(QStringList, rows);
        Places places;
        QVERIFY(places.Exec(rows));
        Viewer v(places);
        v.dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(v.dlg.get()));
        v.Query();
        QTreeWidget* pTree = v.Tree();
        QVERIFY(pTree->topLevelItemCount() > 0);
        QVERIFY(pTree->columnWidth(3) >= 200);
        const int iMargins = 2 * (pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTree) + 1);
        for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
            const QString strNote = pTree->topLevelItem(i)->text(3);
            QVERIFY2(pTree->columnWidth(3) >= pTree->fontMetrics().horizontalAdvance(strNote) + iMargins,
                     qPrintable(QStringLiteral("\"%1\" in %2 pixels").arg(strNote).arg(pTree->columnWidth(3))));
            QCOMPARE(pTree->topLevelItem(i)->data(3, Qt::ToolTipRole).toString(), strNote);
        }
        // The other columns keep their widths.
        QCOMPARE(pTree->columnWidth(0), 200);
        QCOMPARE(pTree->columnWidth(1), 100);
        QCOMPARE(pTree->columnWidth(2), 300);
    }

    void buttons_data()
    {
        QTest::addColumn<bool>("rows");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("clear");
        QTest::newRow("rows, All") << true << true << true << true;
        QTest::newRow("rows, range") << true << false << true << false;
        QTest::newRow("no rows, All") << false << true << false << false;
        QTest::newRow("no rows, range") << false << false << false << false;
    }

    void buttons()
    {
        QFETCH(bool, rows);
        QFETCH(bool, all);
        Places places;
        if (rows)
            QVERIFY(places.Exec(kRows));
        Viewer v(places);
        if (!all)
            v.Range(QDate(2024, 1, 1), QDate(2024, 12, 31));
        v.Query();
        QTEST(v.W_<QPushButton>("SavePushButton")->isEnabled(), "save");
        QTEST(v.W_<QPushButton>("ClearPushButton")->isEnabled(), "clear");
    }

    void ranges_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("count");
        QTest::newRow("28 January to 3 February") << QDate(2024, 1, 28) << QDate(2024, 2, 3) << 2;
        QTest::newRow("two whole years") << QDate(2023, 1, 1) << QDate(2024, 12, 31) << 9;
        QTest::newRow("equal dates") << QDate(2023, 12, 31) << QDate(2023, 12, 31) << 1;
    }

    void ranges()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        Places places;
        QVERIFY(places.Exec(kRows));
        Viewer v(places);
        v.Range(from, to);
        v.Query();
        QTEST(v.Tree()->topLevelItemCount(), "count");
    }

    void clearing_data()
    {
        QTest::addColumn<int>("mode"); // 0 All, 1 range, 2 range before any accepted
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("printLeft");
        QTest::addColumn<QStringList>("systemLeft");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("all") << 0 << QStringList() << QStringList() << QStringList() << QStringList{"1010"};
        QTest::newRow("range") << 1 << QStringList{"4", "5", "6", "7", "8", "9"} << QStringList{"4", "8"}
                               << QStringList{"6", "7", "8"} << QStringList{"1010"};
        QTest::newRow("before any range") << 2 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"}
                                          << QStringList{"1", "1", "2", "3", "4", "8"} << QStringList{"6", "7", "8"}
                                          << QStringList();
    }

    void clearing()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, left);
        QFETCH(QStringList, printLeft);
        QFETCH(QStringList, systemLeft);
        QFETCH(QStringList, events);
        Places places;
        QVERIFY(places.Exec(kRows));
        Viewer v(places);
        if (mode == 1) {
            v.Range(QDate(2024, 1, 28), QDate(2024, 2, 5));
            v.Query();
        } else if (mode == 2) {
            v.W_<QRadioButton>("DateRadioButton")->click();
        } else {
            v.Query();
        }
        v.W_<QPushButton>("ClearPushButton")->setEnabled(true);
        v.W_<QPushButton>("ClearPushButton")->click();
        QCOMPARE(v.Tree()->topLevelItemCount(), 0);
        QCOMPARE(QueryRows(places.RecordDb(), "Select DiagnosisId from Diagnosis_Table order by 1"), left);
        QCOMPARE(QueryRows(places.RecordDb(), "Select DiagnosisId from Print_Diagnosis_Table order by 1"), printLeft);
        QCOMPARE(QueryRows(places.RecordDb(), "Select DiagnosisId from System_Diagnosis_Table order by 1"), systemLeft);
        QCOMPARE(places.KioskEvents(), events);
    }

    void exportFile()
    {
        Places places;
        QVERIFY(places.Exec({"Insert Into Diagnosis_Table (DiagnosisId, DiagnosisTypeId, Year, Month, Day) Values"
                             " (1, 1, 2024, 2, 3), (2, 2, 2024, 2, 4)",
                             "Insert Into Print_Diagnosis_Table (DiagnosisId, SystemCodeId, PrintErrorCode, ErrorPage) "
                             "Values (1, 2007, 196608, 2)",
                             "Insert Into System_Diagnosis_Table (DiagnosisId, SystemCodeId, Note) Values"
                             " (2, 1005, 'a,b \xe2\x9c\x93')"}));
        QTemporaryDir out;
        const QString file = out.path() + "/system.csv";
        Viewer v(places);
        v.Query();
        tessel::ScopedPromptScript script([&](QDialog* p) { AnswerSaveDialog(p, file); });
        v.W_<QPushButton>("SavePushButton")->click();
        QCOMPARE(ReadFile(file), QByteArray("Date(dd/mm/yyyy),Code Id,Code Description,Note\r\n"
                                            "03/02/2024,2007,,Paper Jam!(ErrorCode:196608) Page:2\r\n"
                                            "04/02/2024,1005,,a,b ?\r\n"));
        QCOMPARE(places.KioskEvents(), QStringList{"1008"});
        QCOMPARE(places.Setting("SystemLog", "ExportFolder"), QDir::homePath());
    }
};

QTEST_MAIN(TestSystemLog)
#include "tst_system_log.moc"
