// The transaction log viewer: its state after construction, the settings it
// reads, a database that does not open, the language change; the query's
// cells and ranges; the clearing; the export.

#include "CTransactionLogDlg.h"
#include "LogViewerFixture.h"
#include "PromptLayer.h"
#include "SqlRows.h"
#include "LogViewerSupport.h"
#include "StoredValueText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <limits>

using namespace tessel::test::logviewers;
using tessel::test::QueryRows;

namespace {

// Orders across two months and two years, business dates that differ from
// the system dates, no tax, separate taxes and a compound tax.
const QStringList kOrders = {
    "Insert Into OrderTable (OrderId, Year, Month, Day, Business_Year, Business_Month, Business_Day, Tax1, Tax1Name, "
    "Tax2, Tax2Name, Tax3, TotalTax, PriceWithoutTax, Surcharge, Price, Adjust) Values"
    " (1, 2024, 1, 28, 2024, 1, 27, 0, '', 0, '', 0, 0, 10, 0, 10, 0),"
    " (2, 2024, 2, 3, 2024, 2, 2, 1.5, 'GST', 0.5, 'PST', 0, 2, 20, 0.25, 22.25, 0),"
    " (3, 2024, 2, 5, 2024, 2, 4, 0, 'Zero', 0, '', 3.3, 3.3, 30, 0, 33.3, -0.5),"
    " (4, 2023, 12, 31, 2024, 1, 2, 0, '', 0, '', 0, 0, 5, 0, 5, 0)",
    "Insert Into ServiceTable (ServiceId, OrderId, ApplicationId, PaperId, Quantity, RealQuantity, UnitPrice, Price) "
    "Values (10, 1, 1, 1, 2, 2, 2.5, 5), (11, 1, 12, 0, 1, 1, 5, 5), (20, 2, 4, 6, 1, 0, 20, 20),"
    " (30, 3, 7, 5, 3, 3, 10, 30), (31, 3, 1, 2, 1, 1, 0, 0), (40, 4, 1, 3, 1, 1, 5, 5)"};

// Reads exactly 16 columns, the count construction() checks on the tree, so a position in the list
// is a column number. An empty cell gives an empty string and keeps its place.
QStringList Cells(const QTreeWidgetItem* p)
{
    QStringList out;
    for (int c = 0; c < 16; ++c)
        out << p->text(c);
    return out;
}

// Joins each top-level row into one string, so a whole tree compares as one list. An empty cell
// leaves two bars side by side: "28/01/2024||1|..." has a system date, no business date and order
// id 1. A cell text holding a bar itself would blur the columns.
QStringList Rows(const QTreeWidget* pTree)
{
    QStringList out;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        out << Cells(pTree->topLevelItem(i)).join('|');
    return out;
}

// Adds to the fixture a reading of the orders as the tree shows them. The dialog's own Orders() is
// another source: it can hold orders while the tree has no rows, as intervalsAndFunction() checks.
struct Viewer : ViewerUnderTest<CTransactionLogDlg>
{
    using ViewerUnderTest::ViewerUnderTest;
    // An order fills several rows (services, taxes, total) that share column 2, so each id is kept
    // once, in the order of its first row. The ids are texts; the callers that compare them sort
    // first, which works here because the ids have one digit.
    QStringList Orders() const
    {
        QStringList ids;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            if (!ids.contains(Tree()->topLevelItem(i)->text(2)))
                ids << Tree()->topLevelItem(i)->text(2);
        return ids;
    }
};

} // namespace

// Qt Test runs each private slot as a test, once per row of the "_data" slot of the same name if
// there is one. Each test makes its own Places and then the Viewer. That order matters twice: the
// orders and settings have to be written before the dialog is constructed and reads them, and the
// locals are destroyed in reverse, so the viewer goes before its places.
class TestTransactionLog : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        Places places;
        Viewer v(places);
        // isVisible() is false for any child of a window not yet shown, so without this the
        // hidden-widget checks below would pass for the wrong reason and the visible ones would
        // fail.
        v.dlg->show();
        QVERIFY(v.W_<QRadioButton>("AllRadioButton")->isChecked());
        QVERIFY(!v.W_<QRadioButton>("DateRadioButton")->isChecked());
        QVERIFY(!v.W_<QDateTimeEdit>("StartDateTimeEdit")->isEnabled());
        QVERIFY(!v.W_<QDateTimeEdit>("EndDateTimeEdit")->isEnabled());
        // The end editor's date is not checked; the start editor is expected to open on today.
        QCOMPARE(v.W_<QDateTimeEdit>("StartDateTimeEdit")->date(), QDate::currentDate());
        QVERIFY(v.W_<QRadioButton>("DetailRadioButton")->isChecked());
        QCOMPARE(v.W_<QComboBox>("FunctionComboBox")->count(), 12);
        QCOMPARE(v.W_<QComboBox>("FunctionComboBox")->currentText(), QStringLiteral("All"));
        // QVERIFY2 prints the widget's name on failure, which a plain QVERIFY in a loop would not
        // tell.
        for (const char* hidden : {"FunctionComboBox", "IntervalGroupBox", "ClearPushButton", "SavePushButton"})
            QVERIFY2(!v.W_<QWidget>(hidden)->isVisible(), hidden);
        // Save is both hidden and disabled, so exportFile() calls the slot itself. Clear is hidden
        // but enabled, which lets clearing() use click().
        QVERIFY(!v.W_<QPushButton>("SavePushButton")->isEnabled());
        QVERIFY(v.W_<QPushButton>("ClearPushButton")->isEnabled());
        QVERIFY(v.W_<QPushButton>("QueryPushButton")->isVisible());
        QVERIFY(v.Tree()->isVisible());
        QCOMPARE(v.Tree()->topLevelItemCount(), 0);
        QCOMPARE(v.Tree()->columnCount(), 16);
        QCOMPARE(v.Tree()->headerItem()->text(0), QStringLiteral("System Time(dd/mm/yyyy)"));
        // The window size and the tree's geometry are pinned to the pixel, so a layout change has
        // to be matched here.
        QCOMPARE(v.dlg->size(), QSize(630, 583));
        QCOMPARE(v.W_<QWidget>("DBTreeWidget")->geometry(), QRect(10, 140, 611, 361));
        // From and All switch the editors and run nothing.
        v.W_<QRadioButton>("DateRadioButton")->click();
        QVERIFY(v.W_<QDateTimeEdit>("StartDateTimeEdit")->isEnabled());
        v.W_<QRadioButton>("AllRadioButton")->click();
        QVERIFY(!v.W_<QDateTimeEdit>("EndDateTimeEdit")->isEnabled());
        QCOMPARE(v.Tree()->topLevelItemCount(), 0);
        // Switching the radio buttons must not store a range; the stored start date stays invalid
        // until a query has accepted one.
        QVERIFY(!v.dlg->StoredStartDate().isValid());
        // The interval slots.
        QMetaObject::invokeMethod(v.dlg.get(), "MonthlyRadioButtonClick");
        // The interval group is hidden, so the slots are called by name through the meta-object.
        // Yearly follows Monthly at once to show that the last call wins: the mode is 3. Clear is
        // disabled in that mode and comes back with Detail, mode 0.
        QMetaObject::invokeMethod(v.dlg.get(), "YearlyRadioButtonClick");
        QCOMPARE(v.dlg->IntervalMode(), 3);
        QVERIFY(!v.W_<QPushButton>("ClearPushButton")->isEnabled());
        QMetaObject::invokeMethod(v.dlg.get(), "DetailRadioButtonClick");
        QCOMPARE(v.dlg->IntervalMode(), 0);
        QVERIFY(v.W_<QPushButton>("ClearPushButton")->isEnabled());
    }

    // The texts cover numbers, words and nothing at all. A unit that is no number ("abc") counts
    // as 0. The business day is on for "1" alone: "-1" is a number other than zero and still means
    // off, so a test for non-zero would fail that row.
    void settings_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("business");
        QTest::addColumn<int>("measure");
        QTest::addColumn<bool>("businessDay");
        QTest::newRow("2 and 1") << "2" << "1" << 1 << true;
        QTest::newRow("abc and 0") << "abc" << "0" << 0 << false;
        QTest::newRow("0 and -1") << "0" << "-1" << 0 << false;
        QTest::newRow("1 and abc") << "1" << "abc" << 1 << false;
        QTest::newRow("1 and empty") << "1" << "" << 1 << false;
    }

    void settings()
    {
        QFETCH(QString, unit);
        QFETCH(QString, business);
        Places places;
        QVERIFY(places.WriteSettings({{"SystemInfo", "MeasureUnit", unit}, {"StoreInfo", "EnableBusinessDay", business}}));
        Viewer v(places);
        // QTEST compares with the data column of that name, which spares a QFETCH for it.
        QTEST(v.dlg->MeasureUnit(), "measure");
        QTEST(v.dlg->BusinessDay(), "businessDay");
        QFETCH(bool, businessDay);
        // One of the two dates shows, at least 100 pixels wide.
        QCOMPARE(v.Tree()->columnWidth(0) >= 100, !businessDay);
        QCOMPARE(v.Tree()->columnWidth(1) >= 100, businessDay);
        // A hidden section has width 0 in Qt, so this checks that the other date column is hidden
        // and not just narrow. With the business day on, column 0 (system time) goes; with it off,
        // column 1 (business date) goes. The application id and paper id, columns 3 and 5, are
        // hidden either way.
        QCOMPARE(v.Tree()->columnWidth(businessDay ? 0 : 1), 0);
        QCOMPARE(v.Tree()->columnWidth(3), 0);
        QCOMPARE(v.Tree()->columnWidth(5), 0);
    }

    void headersReadable_data()
    {
        QTest::addColumn<QString>("business");
        QTest::newRow("system time") << "0";
        QTest::newRow("business date") << "1";
    }

    // Every column that shows holds its header text whole ("System
    // Time(dd/mm/yyyy)", "Application Name", "Total Price without Tax"),
    // also after a query; the hidden ones stay hidden.
    void headersReadable()
    {
        QFETCH(QString, business);
        Places places;
        QVERIFY(places.WriteSettings({{"StoreInfo", "EnableBusinessDay", business}}));
        Viewer v(places);
        v.dlg->show();
        // The widths are measured only once the window is on screen, when the style, the font and
        // the layout have had their effect on the header.
        QVERIFY(QTest::qWaitForWindowExposed(v.dlg.get()));
        // With "1" this is {0, 3, 5}, with "0" it is {1, 3, 5}, the same columns settings()
        // checks.
        const QList<int> hidden = {business == "1" ? 0 : 1, 3, 5};
        // Every column that shows cut or a hidden one that shows.
        auto check = [&] {
            QHeaderView* pHeader = v.Tree()->header();
            // The style keeps this margin on both sides of a header text, hence twice the margin
            // in the width needed below.
            const int iMargin = pHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, pHeader);
            QStringList cut;
            for (int c = 0; c < v.Tree()->columnCount(); ++c) {
                const QString text = v.Tree()->headerItem()->text(c);
                const int iNeeded = hidden.contains(c) ? 0 : pHeader->fontMetrics().horizontalAdvance(text) + 2 * iMargin;
                // One condition for two faults: a hidden column fails with any width other than 0,
                // a shown one fails when it is narrower than its text plus margins. All failing
                // columns are gathered first, so one run reports them together with the pixels
                // they have and need.
                if (hidden.contains(c) ? pHeader->sectionSize(c) != 0 : pHeader->sectionSize(c) < iNeeded)
                    cut << QStringLiteral("column %1, \"%2\": %3 px shown, %4 px needed")
                               .arg(c)
                               .arg(text)
                               .arg(pHeader->sectionSize(c))
                               .arg(iNeeded);
            }
            // The macro returns from the lambda only, not from the test, so the test function has
            // to ask for itself whether the check failed.
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        };
        check();
        // Without this the test would go on to the query after a failed first check and report a
        // second failure on top of it.
        if (QTest::currentTestFailed())
            return;
        // The query runs on an empty order table here; the point is that filling the tree again
        // does not shrink the columns or bring hidden ones back.
        v.W_<QPushButton>("QueryPushButton")->click();
        check();
    }

    void databaseThatDoesNotOpen()
    {
        Places places;
        QFile::remove(places.RecordDb());
        // SQLite cannot open a folder as a database file. Simply removing the file would not do,
        // as SQLite by default creates a missing one. The remove has to come first, because a
        // folder cannot be made where a file of that name stands.
        QVERIFY(QDir().mkpath(places.RecordDb())); // a folder in its place
        QStringList texts;
        // Installed before the viewer is constructed, since the message comes up during
        // construction. The script only notes the texts of message boxes; other dialogs pass
        // without an entry.
        tessel::ScopedPromptScript script([&](QDialog* p) {
            if (auto* pBox = qobject_cast<QMessageBox*>(p))
                texts << pBox->text();
        });
        Viewer v(places);
        // Comparing the whole list also checks that the message comes once and not several times.
        QCOMPARE(texts, QStringList{"Open database fail!!"});
        // A query on the database that failed to open has to end with an empty tree and without a
        // crash.
        v.Query();
        QCOMPARE(v.Tree()->topLevelItemCount(), 0);
    }

    void languageChange()
    {
        Places places;
        Viewer v(places);
        // The texts are spoilt first, since otherwise the right ones would be there whether or not
        // the dialog handled the event.
        v.W_<QLabel>("TransactionLabel")->setText("x");
        v.W_<QPushButton>("QueryPushButton")->setText("x");
        v.W_<QDateTimeEdit>("StartDateTimeEdit")->setDisplayFormat("dd");
        v.W_<QComboBox>("FunctionComboBox")->setCurrentIndex(3);
        QEvent e(QEvent::LanguageChange);
        // sendEvent() delivers the event before it returns, so the results can be read at once; a
        // posted event would need the event loop to run.
        QApplication::sendEvent(v.dlg.get(), &e);
        QCOMPARE(v.W_<QLabel>("TransactionLabel")->text(), QStringLiteral("Transaction log :"));
        QCOMPARE(v.W_<QPushButton>("QueryPushButton")->text(), QStringLiteral("Query"));
        QCOMPARE(v.W_<QDateTimeEdit>("StartDateTimeEdit")->displayFormat(), QStringLiteral("yyyy/MM/dd"));
        QCOMPARE(v.dlg->windowTitle(), QStringLiteral("Dialog"));
        QCOMPARE(v.W_<QComboBox>("FunctionComboBox")->count(), 12);
        // Setting the function names again must neither add 12 more entries to the old ones nor
        // lose the choice: index 3 was picked above and is still picked.
        QCOMPARE(v.W_<QComboBox>("FunctionComboBox")->currentIndex(), 3);
    }

    // Every cell of every row, by the business-day flag and the measure unit.
    void cells_data()
    {
        QTest::addColumn<bool>("business");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QStringList>("rows");
        const QString b = "";
        // With the flag off, the business date cell is empty in each row. Application 12 and paper
        // 6 have no name in either unit, so their name cells are empty. Tax rows carry 100, 101
        // and 102 in the application id column and their amount in the service price column; 103
        // is the order's total. Order 4 has the earliest date but comes last, so the rows do not
        // follow the dates.
        QTest::newRow("system dates, metric") << false << "0"
            << QStringList{
                   "28/01/2024||1|1|Photo|1|10 X 15|2|2|2.5|5|||||",
                   "28/01/2024||1|12||0||1|1|5|5|||||",
                   "28/01/2024||1|103|Total|||||||0|10|0|0|10",
                   "03/02/2024||2|4|Id Photo|6||1|0|20|20|||||",
                   "03/02/2024||2|100|GST||||||1.5|||||",
                   "03/02/2024||2|101|PST||||||0.5|||||",
                   "03/02/2024||2|103|Total|||||||0|20|2|0.25|22.25",
                   "05/02/2024||3|7|Photo Frame|5|9 X 13|3|3|10|30|||||",
                   "05/02/2024||3|1|Photo|2|13 X 18|1|1|0|0|||||",
                   "05/02/2024||3|100|Zero||||||0|||||",
                   "05/02/2024||3|102|Zero & ||||||3.3|||||",
                   "05/02/2024||3|103|Total|||||||-0.5|30|3.3|0|33.3",
                   "31/12/2023||4|1|Photo|3|15 X 20|1|1|5|5|||||",
                   "31/12/2023||4|103|Total|||||||0|5|0|0|5"};
        // The same orders with both dates filled in. The unit changes the paper names alone: paper
        // 1 is "4x6" here and "10 X 15" above. In both sets order 3 lists its named tax of 0 in
        // row 100, and its compound tax joins the two tax names with " & ", which leaves "Zero & "
        // because the second name is empty.
        QTest::newRow("business dates, inches") << true << "1"
            << QStringList{
                   "28/01/2024|27/01/2024|1|1|Photo|1|4x6|2|2|2.5|5|||||",
                   "28/01/2024|27/01/2024|1|12||0||1|1|5|5|||||",
                   "28/01/2024|27/01/2024|1|103|Total|||||||0|10|0|0|10",
                   "03/02/2024|02/02/2024|2|4|Id Photo|6||1|0|20|20|||||",
                   "03/02/2024|02/02/2024|2|100|GST||||||1.5|||||",
                   "03/02/2024|02/02/2024|2|101|PST||||||0.5|||||",
                   "03/02/2024|02/02/2024|2|103|Total|||||||0|20|2|0.25|22.25",
                   "05/02/2024|04/02/2024|3|7|Photo Frame|5|3.5x5|3|3|10|30|||||",
                   "05/02/2024|04/02/2024|3|1|Photo|2|5x7|1|1|0|0|||||",
                   "05/02/2024|04/02/2024|3|100|Zero||||||0|||||",
                   "05/02/2024|04/02/2024|3|102|Zero & ||||||3.3|||||",
                   "05/02/2024|04/02/2024|3|103|Total|||||||-0.5|30|3.3|0|33.3",
                   "31/12/2023|02/01/2024|4|1|Photo|3|6x8|1|1|5|5|||||",
                   "31/12/2023|02/01/2024|4|103|Total|||||||0|5|0|0|5"};
    }

    void cells()
    {
        QFETCH(bool, business);
        QFETCH(QString, unit);
        QFETCH(QStringList, rows);
        Places places;
        QVERIFY(places.Exec(kOrders));
        QVERIFY(places.WriteSettings(
            {{"SystemInfo", "MeasureUnit", unit}, {"StoreInfo", "EnableBusinessDay", business ? "1" : "0"}}));
        Viewer v(places);
        v.Query();
        // Order 2 shows how the total row is read: adjust 0, price without tax 20, tax 2,
        // surcharge 0.25, total 22.25, all straight from its table columns.
        QCOMPARE(Rows(v.Tree()), rows);
        // The rows keep their texts when the order list behind them is
        // freed and read again (a query run without emptying the tree adds
        // its rows after them), and a copy of a row has its texts.
        v.dlg->QueryLog();
        // QueryLog() is called directly because it leaves the rows in the tree, unlike v.Query(),
        // which a second time gives the plain set again in rowsTakenOutLiveOn(). The 14 rows
        // therefore appear twice, 28 in all.
        QCOMPARE(Rows(v.Tree()), rows + rows);
        for (int i = 0; i < v.Tree()->topLevelItemCount(); ++i) {
            // clone() hands a new item to the caller, so the unique_ptr has to free it.
            std::unique_ptr<QTreeWidgetItem> copy(v.Tree()->topLevelItem(i)->clone());
            // The second half repeats the first: row 14 is compared with rows.at(0), row 27 with
            // rows.at(13).
            QCOMPARE(Cells(copy.get()).join('|'), rows.at(i % rows.size()));
        }
    }

    // Services stored out of their orders' order still list under their
    // own order, each order's in the table's order.
    void servicesAcrossOrders_data()
    {
        // Both data rows expect the same result. The range ends on the two order dates themselves,
        // so it covers both orders, and the check is that reading with a date condition pairs
        // services and orders as well as reading everything does.
        QTest::addColumn<bool>("range");
        QTest::newRow("all") << false;
        QTest::newRow("a date range") << true;
    }

    void servicesAcrossOrders()
    {
        QFETCH(bool, range);
        Places places;
        // The services alternate between orders 2 and 1. Services 11 and 13 are to be listed under
        // order 1, then 10 and 12 under order 2. Pairing the two tables in a single pass without
        // sorting would lose some of them. Service 14 names order 3, which does not exist, and
        // must not appear at all.
        QVERIFY(places.Exec(
            {"Insert Into OrderTable (OrderId, Year, Month, Day, PriceWithoutTax, Price) Values (1, 2024, 2, 3, 10, 10), "
             "(2, 2024, 2, 4, 20, 20)",
             "Insert Into ServiceTable (ServiceId, OrderId, ApplicationId, PaperId, Quantity, RealQuantity, UnitPrice, "
             "Price) Values (10, 2, 1, 1, 1, 1, 5, 5), (11, 1, 4, 2, 2, 2, 2.5, 5), (12, 2, 7, 3, 3, 3, 5, 15), "
             "(13, 1, 2, 4, 1, 1, 5, 5), (14, 3, 1, 1, 1, 1, 5, 5)"}));
        Viewer v(places);
        if (range)
            v.Range(QDate(2024, 2, 3), QDate(2024, 2, 4));
        v.Query();
        QCOMPARE(Rows(v.Tree()), (QStringList{"03/02/2024||1|4|Id Photo|2|13 X 18|2|2|2.5|5|||||",
                                              "03/02/2024||1|2|Print All|4|15 X 23|1|1|5|5|||||",
                                              "03/02/2024||1|103|Total|||||||0|10|0|0|10",
                                              "04/02/2024||2|1|Photo|1|10 X 15|1|1|5|5|||||",
                                              "04/02/2024||2|7|Photo Frame|3|15 X 20|3|3|5|15|||||",
                                              "04/02/2024||2|103|Total|||||||0|20|0|0|20"}));
    }

    // A row taken out of the tree keeps its texts after the next query and
    // after the viewer is gone.
    void rowsTakenOutLiveOn()
    {
        Places places;
        QVERIFY(places.Exec(kOrders));
        Viewer v(places);
        v.Query();
        const QStringList rows = Rows(v.Tree());
        QVERIFY(rows.size() > 4);
        // takeTopLevelItem() gives up ownership, so from here the test frees the row and the tree
        // does not. Both ends are taken because the first and the last row belong to different
        // orders.
        std::unique_ptr<QTreeWidgetItem> last(v.Tree()->takeTopLevelItem(v.Tree()->topLevelItemCount() - 1));
        std::unique_ptr<QTreeWidgetItem> first(v.Tree()->takeTopLevelItem(0));
        // This query replaces the data the taken rows were made from; the tree is complete again,
        // and the two rows outside it must not notice.
        v.Query();
        QCOMPARE(Rows(v.Tree()), rows);
        // The dialog goes here, before the texts are read. A row that only pointed into the
        // dialog's order list would now read freed memory.
        v.dlg.reset();
        QCOMPARE(Cells(first.get()).join('|'), rows.first());
        QCOMPARE(Cells(last.get()).join('|'), rows.last());
        // The rows are freed one by one, with a copy made in between: the last row must not depend
        // on the first, nor the copy on the row it was made from.
        first.reset();
        std::unique_ptr<QTreeWidgetItem> copy(last->clone());
        last.reset();
        QCOMPARE(Cells(copy.get()).join('|'), rows.last());
    }

    void ranges_data()
    {
        QTest::addColumn<bool>("business");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("orders");
        // The day of the start, 25, is greater than the day of the end, 5, so comparing days
        // without their months would find nothing.
        QTest::newRow("25th to the 5th") << false << QDate(2024, 1, 25) << QDate(2024, 2, 5) << QStringList{"1", "2", "3"};
        // Both ends are order dates, 28 January for order 1 and 3 February for order 2, so this
        // row fails if either end is left out of the range.
        QTest::newRow("28 January to 3 February") << false << QDate(2024, 1, 28) << QDate(2024, 2, 3)
                                                  << QStringList{"1", "2"};
        QTest::newRow("equal dates") << false << QDate(2024, 2, 3) << QDate(2024, 2, 3) << QStringList{"2"};
        QTest::newRow("two whole years") << false << QDate(2023, 1, 1) << QDate(2024, 12, 31)
                                         << QStringList{"1", "2", "3", "4"};
        // By system date this range holds nothing: order 1 is of 28 January and order 4 of 31
        // December 2023. Their business dates, 27 January and 2 January 2024, bring them in.
        QTest::newRow("by business date") << true << QDate(2024, 1, 1) << QDate(2024, 1, 27) << QStringList{"1", "4"};
    }

    void ranges()
    {
        QFETCH(bool, business);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, orders);
        Places places;
        QVERIFY(places.Exec(kOrders));
        QVERIFY(places.WriteSettings({{"StoreInfo", "EnableBusinessDay", business ? "1" : "0"}}));
        Viewer v(places);
        v.Range(from, to);
        v.Query();
        QStringList got = v.Orders();
        // The order of the rows is left to cells(); here only the set of orders counts.
        got.sort();
        QCOMPARE(got, orders);
        // A refused range keeps the rows and puts the editors back.
        v.Range(QDate(2024, 3, 1), QDate(2024, 2, 1));
        v.Query();
        got = v.Orders();
        got.sort();
        QCOMPARE(got, orders);
        QCOMPARE(v.W_<QDateTimeEdit>("StartDateTimeEdit")->date(), from);
        QCOMPARE(v.W_<QDateTimeEdit>("EndDateTimeEdit")->date(), to);
    }

    void refusedBeforeAnyRange()
    {
        Places places;
        Viewer v(places);
        // With no accepted range before it there is nothing to go back to, so the editor keeps the
        // refused date and the stored start date stays invalid.
        v.Range(QDate(2024, 3, 1), QDate(2024, 2, 1));
        v.Query();
        QCOMPARE(v.W_<QDateTimeEdit>("StartDateTimeEdit")->date(), QDate(2024, 3, 1));
        QVERIFY(!v.dlg->StoredStartDate().isValid());
    }

    void intervalsAndFunction()
    {
        Places places;
        QVERIFY(places.Exec(kOrders));
        Viewer v(places);
        QMetaObject::invokeMethod(v.dlg.get(), "MonthlyRadioButtonClick");
        v.Query();
        // Outside Detail mode the query reads the orders but lists none: the dialog holds 4 and
        // the tree has no rows.
        QCOMPARE(v.Tree()->topLevelItemCount(), 0);
        QCOMPARE(int(v.dlg->Orders().size()), 4);
        QMetaObject::invokeMethod(v.dlg.get(), "DetailRadioButtonClick");
        // Index 7 of the function list selects application 7, which only service 30 of order 3
        // has.
        v.W_<QComboBox>("FunctionComboBox")->setCurrentIndex(7);
        v.Query();
        QStringList services;
        // Tax and total rows use the ids 100 to 103 in column 3, so the limit of 100 leaves the
        // services alone.
        for (int i = 0; i < v.Tree()->topLevelItemCount(); ++i)
            if (v.Tree()->topLevelItem(i)->text(3).toInt() < 100)
                services << v.Tree()->topLevelItem(i)->text(2) + ":" + v.Tree()->topLevelItem(i)->text(3);
        QCOMPARE(services, QStringList{"3:7"});
    }

    void clearing_data()
    {
        QTest::addColumn<bool>("business");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The index set in the function list, where 0 is "All".
        QTest::addColumn<int>("function");
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QStringList>("ordersLeft");
        QTest::addColumn<QStringList>("servicesLeft");
        // Service rows whose order is gone already (left by an older
        // clearing or a failed write): with them in the table.
        QTest::addColumn<bool>("strays");
        const QStringList allOrders{"1", "2", "3", "4"};
        const QStringList allServices{"10", "11", "20", "30", "31", "40"};
        QTest::newRow("all") << false << true << QDate() << QDate() << 0 << false << QStringList() << QStringList()
                             << false;
        QTest::newRow("all with stray services") << false << true << QDate() << QDate() << 0 << false << QStringList()
                                                 << QStringList() << true;
        // Orders 1 and 2, dated on the two ends of the range, go with their services 10, 11 and
        // 20.
        QTest::newRow("range by system date") << false << false << QDate(2024, 1, 28) << QDate(2024, 2, 3) << 0 << false
                                              << QStringList{"3", "4"} << QStringList{"30", "31", "40"} << false;
        // By business date the range takes orders 1 and 4 with services 10, 11 and 40; order 2, of
        // 2 February, stays.
        QTest::newRow("range by business date") << true << false << QDate(2024, 1, 1) << QDate(2024, 1, 27) << 0
                                                << false << QStringList{"2", "3"} << QStringList{"20", "30", "31"}
                                                << false;
        // Order 1 keeps its other service, order 4 goes with its only one.
        QTest::newRow("function filter") << false << true << QDate() << QDate() << 1 << false
                                         << QStringList{"1", "2", "3"} << QStringList{"11", "20", "30"} << false;
        // All of one function: its stray service goes, the other stays.
        QTest::newRow("function filter with stray services") << false << true << QDate() << QDate() << 1 << false
                                                             << QStringList{"1", "2", "3"}
                                                             << QStringList{"11", "20", "30", "91"} << true;
        // Nothing may be missing after the failure, neither orders nor services.
        QTest::newRow("a delete fails") << false << true << QDate() << QDate() << 0 << true << allOrders << allServices
                                        << false;
    }

    void clearing()
    {
        QFETCH(bool, business);
        QFETCH(bool, all);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, function);
        QFETCH(bool, failing);
        QFETCH(QStringList, ordersLeft);
        QFETCH(QStringList, servicesLeft);
        QFETCH(bool, strays);
        Places places;
        QVERIFY(places.Exec(kOrders));
        // Order 9 does not exist. Service 90 has application 1 and service 91 application 4, so a
        // clearing by function 1 takes the first and leaves the second.
        if (strays)
            QVERIFY(places.Exec({"Insert Into ServiceTable (ServiceId, OrderId, ApplicationId, PaperId, Quantity, "
                                 "RealQuantity, UnitPrice, Price) Values (90, 9, 1, 1, 1, 1, 1, 1), "
                                 "(91, 9, 4, 1, 1, 1, 1, 1)"}));
        // The trigger refuses each delete on the order table. Abort undoes just the failing
        // statement, so services deleted earlier in the same transaction come back only if the
        // whole transaction is rolled back.
        if (failing)
            QVERIFY(places.Exec({"Create Trigger NoDelete Before Delete On OrderTable Begin Select Raise(Abort, "
                                 "'kept'); End"}));
        QVERIFY(places.WriteSettings({{"StoreInfo", "EnableBusinessDay", business ? "1" : "0"}}));
        Viewer v(places);
        v.W_<QComboBox>("FunctionComboBox")->setCurrentIndex(function);
        if (!all)
            v.Range(from, to);
        // The query comes before the clearing because it is what stores the range;
        // clearingBeforeAnyRange() checks the case without it.
        v.Query();
        QVERIFY(v.Tree()->topLevelItemCount() > 0);
        v.W_<QPushButton>("ClearPushButton")->click();
        // The tree is expected empty even when the delete failed and the database kept its rows.
        QCOMPARE(v.Tree()->topLevelItemCount(), 0);
        QCOMPARE(QueryRows(places.RecordDb(), "Select OrderId from OrderTable order by 1"), ordersLeft);
        QCOMPARE(QueryRows(places.RecordDb(), "Select ServiceId from ServiceTable order by 1"), servicesLeft);
        // No service may be left without its order. The cases with strays are exempt, since
        // service 91 rightly stays there without one.
        if (!strays)
            QCOMPARE(QueryRows(places.RecordDb(), "Select count(*) from ServiceTable where OrderId not in (Select "
                                                  "OrderId from OrderTable)"),
                     QStringList{"0"});
        // The event 1011 is recorded for a clearing that went through and not for one that failed.
        QCOMPARE(places.KioskEvents(), failing ? QStringList() : QStringList{"1011"});
        // The viewer works on afterwards.
        v.W_<QRadioButton>("AllRadioButton")->click();
        v.W_<QComboBox>("FunctionComboBox")->setCurrentIndex(0);
        // After the filters are reset, the tree has to show as many orders as the table still
        // holds, four of them after the failed delete.
        v.Query();
        QCOMPARE(v.Orders().size(), ordersLeft.size());
    }

    void clearingBeforeAnyRange()
    {
        Places places;
        QVERIFY(places.Exec(kOrders));
        Viewer v(places);
        v.W_<QRadioButton>("DateRadioButton")->click();
        // The date range is selected but no query has stored one, so Clear must not fall back on
        // deleting everything: all four orders remain.
        v.W_<QPushButton>("ClearPushButton")->click();
        QCOMPARE(QueryRows(places.RecordDb(), "Select count(*) from OrderTable"), QStringList{"4"});
    }

    void exportFile_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("name"); // "" cancels
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("written");
        // The separator comes from the settings and not from the file's extension, as the ".txt"
        // row with a comma shows.
        QTest::newRow("semicolon") << ";" << "out.csv" << false << true;
        QTest::newRow("replaces a file") << "," << "out.txt" << true << true;
        QTest::newRow("cancelled") << "," << "" << true << false;
        // A name of four characters, such as "a.cs", is turned down, and then no folder is stored
        // either.
        QTest::newRow("four characters") << "," << "a.cs" << false << false;
        QTest::newRow("folder is a file") << "," << "plain/out.csv" << false << false;
    }

    void exportFile()
    {
        QFETCH(QString, separator);
        QFETCH(QString, name);
        QFETCH(bool, earlier);
        QFETCH(bool, written);
        Places places;
        QVERIFY(places.Exec({"Insert Into OrderTable (OrderId, Year, Month, Day, Tax1, Tax1Name, Price, TotalTax, "
                             "PriceWithoutTax) Values(1, 2024, 2, 3, 1.5, 'T\xc3\xa9\xe2\x82\xac;x', 11.5, 1.5, 10)",
                             "Insert Into ServiceTable (OrderId, ApplicationId, PaperId, Quantity, RealQuantity, "
                             "UnitPrice, Price) Values(1, 1, 1, 2, 2, 5, 10)"}));
        QVERIFY(places.WriteSettings({{"LogData", "DataIntervalSymbol", separator}}));
        QTemporaryDir out;
        // An ordinary file named "plain", so that "plain/out.csv" has a file where its folder
        // should be and cannot be opened for writing.
        QFile plain(out.path() + "/plain");
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString file = name.isEmpty() ? QString() : out.path() + "/" + name;
        // When the dialog is cancelled, the earlier file out.txt is the one to look at: it has to
        // keep its content.
        const QString target = out.path() + "/" + (name.isEmpty() ? QStringLiteral("out.txt") : name);
        // The block closes the file at its end, so "earlier" is on disk before the viewer touches
        // it.
        if (earlier) {
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier\n");
        }
        Viewer v(places);
        v.Query();
        tessel::ScopedPromptScript script([&](QDialog* p) { AnswerSaveDialog(p, file); });
        // click() does nothing on a disabled button, so the slot is called directly.
        v.dlg->SaveButtonClicked(); // the button stays disabled
        QCOMPARE(places.KioskEvents(), written ? QStringList{"1009"} : QStringList());
        if (!written) {
            // The folder setting is written before the file is opened: "plain/out.csv" has a name
            // longer than four characters and stores the folder although the export fails. An
            // empty name and "a.cs" leave the setting missing.
            QCOMPARE(ReadFile(target), earlier ? QByteArray("earlier\n") : QByteArray());
            QCOMPARE(places.Setting("TranactionLog", "ExportFolder"),
                     QFileInfo(name).fileName().size() > 4 ? QDir::homePath() : QStringLiteral("<missing>"));
            return;
        }
        const QString s = separator;
        // The export has all 16 columns, also those the tree hides, and ends each line with CR LF,
        // the last one included. The tax row is built from bytes because the file is Latin-1: a
        // character with a Latin-1 code becomes one byte, \xe9, and one without becomes "?". The
        // semicolon in the name is written as it is, without quotes.
        const QByteArray expected =
            (QStringList{"System Time(dd/mm/yyyy)", "Business Date(dd/mm/yyyy)", "Order Id", "Application Id",
                         "Application Name", "Paper Id", "Paper Name", "Quantity", "Real Quantity", "Unit Price",
                         "Service Price", "Adjust", "Total Price without Tax", "Tax", "Surcharge", "Total Price"}
                 .join(s) +
             "\r\n" + QStringList{"03/02/2024", "", "1", "1", "Photo", "1", "10 X 15", "2", "2", "5", "10", "", "", "",
                                  "", ""}
                          .join(s) +
             "\r\n")
                .toLatin1() +
            QByteArrayList{"03/02/2024", "", "1", "100", "T\xe9?;x", "", "", "", "", "", "1.5", "", "", "", "", ""}
                .join(s.toLatin1()) +
            "\r\n" +
            (QStringList{"03/02/2024", "", "1", "103", "Total", "", "", "", "", "", "", "0", "10", "1.5", "0", "11.5"}
                 .join(s) +
             "\r\n")
                .toLatin1();
        QCOMPARE(ReadFile(target), expected);
        QCOMPARE(places.Setting("TranactionLog", "ExportFolder"), QDir::homePath());
    }

    // What the database holds as it stands, not as the station writes it:
    // NULLs, texts where numbers belong, blobs, numbers beyond 32 bits or
    // beyond whole cents. Every cell is the stored value's text, and a tax
    // row shows where that text reads as a number that is not zero.
    void storedValues_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("rows");
        // A NULL in an id or quantity column shows as 0, in a money column as an empty cell. NULL
        // taxes give no rows, so only the service and the total remain.
        QTest::newRow("nulls")
            << QStringList{"Insert Into OrderTable (OrderId, Year, Month, Day, Tax1, Tax1Name, Tax2, Tax2Name, Tax3, "
                           "TotalTax, PriceWithoutTax, Surcharge, Price, Adjust) Values (1, 2024, 2, 3, NULL, NULL, "
                           "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
                           "Insert Into ServiceTable (ServiceId, OrderId, ApplicationId, PaperId, Quantity, "
                           "RealQuantity, UnitPrice, Price) Values (10, 1, NULL, NULL, NULL, NULL, NULL, NULL)"}
            << QStringList{"03/02/2024||1|0||0||0|0|||||||", "03/02/2024||1|103|Total|||||||||||"};
        // Whole-number columns are rounded: day 3.6 gives 04, paper 1.5 gives 2, real quantity 2.5
        // gives 3, and "x7" gives 0. Money columns keep their text, such as "free" and "n/a"; the
        // blob X'3132' reads as "12". The taxes "1,5", " 2x" and "abc" are no numbers and get no
        // rows.
        QTest::newRow("texts and blobs")
            << QStringList{"Insert Into OrderTable (OrderId, Year, Month, Day, Tax1, Tax1Name, Tax2, Tax2Name, Tax3, "
                           "TotalTax, PriceWithoutTax, Surcharge, Price, Adjust) Values (2, '2024', 2.0, 3.6, '1,5', "
                           "'', ' 2x', NULL, 'abc', 'n/a', '10', '', X'3132', 0)",
                           "Insert Into ServiceTable (ServiceId, OrderId, ApplicationId, PaperId, Quantity, "
                           "RealQuantity, UnitPrice, Price) Values (20, 2, '1', 1.5, 'x7', 2.5, 'free', X'')"}
            << QStringList{"04/02/2024||2|1|Photo|2|13 X 18|0|3|free||||||",
                           "04/02/2024||2|103|Total|||||||0|10|n/a||12"};
        // The year 3000000000 and the quantity 2147483648 do not fit 32 bits and show as 0, while
        // -2147483648 just fits. Money has 15 significant digits: 434.99999999999994 becomes 435,
        // 0.1 + 0.2 becomes 0.3, and 1e15 needs a sixteenth digit and turns to "1e+15". The second
        // tax gets its row although its name is empty.
        QTest::newRow("large values")
            << QStringList{"Insert Into OrderTable (OrderId, Year, Month, Day, Tax1, Tax1Name, Tax2, Tax2Name, Tax3, "
                           "TotalTax, PriceWithoutTax, Surcharge, Price, Adjust) Values (3, 3000000000, 2, 3, 1e300, "
                           "'Big', 9223372036854775807, '', 123456789012.345, 0.1 + 0.2, 9999999999999.99, -0.01, "
                           "1e15, -1e-5)",
                           "Insert Into ServiceTable (ServiceId, OrderId, ApplicationId, PaperId, Quantity, "
                           "RealQuantity, UnitPrice, Price) Values (30, 3, 4, 2, 2147483648, -2147483648, 2.675, "
                           "434.99999999999994)"}
            << QStringList{"03/02/0||3|4|Id Photo|2|13 X 18|0|-2147483648|2.675|435|||||",
                           "03/02/0||3|100|Big||||||1e+300|||||",
                           "03/02/0||3|101|||||||9.22337203685478e+18|||||",
                           "03/02/0||3|102|Big & ||||||123456789012.345|||||",
                           "03/02/0||3|103|Total|||||||-1e-05|9999999999999.99|0.3|-0.01|1e+15"};
    }

    void storedValues()
    {
        QFETCH(QStringList, statements);
        QFETCH(QStringList, rows);
        Places places;
        QVERIFY(places.Exec(statements));
        Viewer v(places);
        v.Query();
        QCOMPARE(Rows(v.Tree()), rows);
        // Sorted by a money column, the rows follow its texts.
        v.Tree()->sortItems(15, Qt::DescendingOrder);
        QStringList sorted = rows;
        // section('|', 15) is the text after the fifteenth bar, the total price. Rows with equal
        // texts, mostly empty ones, must keep their order, hence the stable sort. In the large
        // values the total row, "1e+15", moves to the top and the others follow unchanged.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const QString& a, const QString& b) { return a.section('|', 15) > b.section('|', 15); });
        QCOMPARE(Rows(v.Tree()), sorted);
    }

    // The viewer's quick money texts are the stored-value texts, value for
    // value: whole cents, the edges of the quick way and what it leaves to
    // the general one.
    void moneyTexts()
    {
        // An invalid variant and a null double differ in type but both lack a value. The list also
        // holds an integer, a text, both zeros, NaN, infinity, and amounts on each side of 1e13,
        // where two decimals begin to need more than 15 digits.
        QVariantList values{QVariant(), QVariant(QMetaType(QMetaType::Double)), QVariant(qint64(22)),
                            QVariant(QStringLiteral("1,5")), QVariant(0.0), QVariant(-0.0), QVariant(1e-5),
                            QVariant(0.3333333333333333), QVariant(1e15), QVariant(-1e15), QVariant(9999999999999.99),
                            QVariant(10000000000000.01), QVariant(123456789012.345), QVariant(std::nan("")),
                            QVariant(std::numeric_limits<double>::infinity()), QVariant(0.1 + 0.2), QVariant(2.675),
                            QVariant(1.005), QVariant(4.35 * 100), QVariant(-0.01), QVariant(1e300)};
        // Cents over many sizes, with both signs.
        quint32 seed = 7;
        for (int i = 0; i < 20000; ++i) {
            // Unsigned arithmetic wraps at 32 bits by definition, so each run tests the same
            // numbers. The first step turns 7 into 3429651764, and its upper 24 bits are 13397077.
            seed = seed * 1103515245u + 12345u;
            // Every seventh value is multiplied to reach large amounts: 13397077 times 1000003 is
            // 13397117191231 cents, or 133971171912.31. The cast to 64 bits comes before the
            // product, which would overflow 32 bits.
            const qint64 cents = qint64(seed >> 8) * ((i % 7) == 0 ? 1000003 : 1) % 1000000000000000LL;
            // Three values per round: signed cents, a run from 0 to 199.99 without gaps, and
            // multiples of 0.35, which floating point can put slightly beside the whole cent.
            values << QVariant(double(i % 2 ? -cents : cents) / 100.0) << QVariant(double(i) / 100.0)
                   << QVariant(double(i) * 0.35);
        }
        // The texts are compared, not the numbers, so NaN, which never equals itself, can be
        // tested too.
        for (const QVariant& v : values)
            QCOMPARE(tessel::logs::MoneyText(v), StoredValueText(v));
    }
};

QTEST_MAIN(TestTransactionLog)
#include "tst_transaction_log.moc"
