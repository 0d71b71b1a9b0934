// The work dialog's sub-dialogs: the search field's digit and range rule,
// and the add-size dialog over the paper-size selector.

#include "CAddSizeDlg.h"
#include "CPaperSizeWidget.h"
#include "CSearchDlg.h"
#include "KVTool5.h"
#include "MinilabWork.h"
#include "PaperSizeButtons.h"
#include "PrinterTables.h"
#include "PromptLayer.h"
#include "TesselPlaces.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include <functional>

using tessel::test::MakePrinterTable;
using tessel::test::PrinterRow;

namespace {

using Edit = std::function<void(QLineEdit*)>;
using Choices = QList<QPair<QString, int>>;

// Matches the visible text exactly, searching all levels below the dialog, and returns null when
// nothing matches. The tests use the result without a check, so a renamed button ends the run
// there.
QPushButton* Button(QDialog* pDialog, const QString& text)
{
    for (QPushButton* p : pDialog->findChildren<QPushButton*>())
        if (p->text() == text)
            return p;
    return nullptr;
}

// Reads the printer key stored beside each entry under Qt::UserRole + 1, not the text on show. A
// dialog without a list gives an empty result, the same as an empty list.
QStringList Listed(QDialog* pDialog)
{
    auto* pList = pDialog->findChild<QListWidget*>();
    QStringList keys;
    for (int r = 0; pList && r < pList->count(); ++r)
        keys.append(pList->item(r)->data(Qt::UserRole + 1).toString());
    return keys;
}

// The size options of each printer's column: "text+" enabled, "text-"
// disabled, "*" checked.
QStringList Columns(QDialog* pDialog)
{
    // The map is ordered by printer row, so the columns come out in slot order however the buttons
    // are ordered among the dialog's children. Inside a column the order is that of findChildren.
    QMap<int, QStringList> columns;
    for (CPaperSizeRadioButton* p : pDialog->findChildren<CPaperSizeRadioButton*>())
        columns[p->m_iPrinterRow].append(p->text() + (p->isEnabled() ? "+" : "-") + (p->isChecked() ? "*" : ""));
    QStringList out;
    for (const QStringList& c : columns)
        out.append(c.join(QLatin1Char(' ')));
    return out;
}

// Adds to whatever the work already holds and sets just the key and the paper group. The work's
// boSize flags stay untouched, so a test that needs one sets it itself.
void Fill(MINILAB_WORK_INFO& work, const Choices& choices)
{
    for (const auto& c : choices) {
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = c.first;
        choice.iPaperGroup = c.second;
        work.lstPrinters.append(choice);
    }
}

} // namespace

class TestWorkSubdialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Skins are read from the current folder, the program folder.
        QVERIFY(QDir::setCurrent(tessel::ProgramFolder()));
    }

    // Runs before each test function and each data row. A settings file left by an earlier run
    // would pre-check another size and change the expected columns.
    void init() { QFile::remove(CPaperSizeWidget::SettingsFile()); }

    // ---- Search ---------------------------------------------------------------------

    void search_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("initial");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("number");
        // The two helpers reach the field differently: keyClicks sends one key at a time, so the
        // range rule acts after every digit, while insert hands over the whole text in a single
        // change. Both replace the current selection.
        auto type = [](const char* text) { return Edit([text](QLineEdit* e) { QTest::keyClicks(e, QLatin1String(text)); }); };
        auto paste = [](const QString& text) { return Edit([text](QLineEdit* e) { e->insert(text); }); };
        QTest::newRow("5 selected, typing 1 replaces it") << 20 << 5 << type("1") << "OK" << "1" << 1 << 1;
        // The letter is dropped and the digits close up to 123. That fits under 500, but with a
        // maximum of 20, as in the next row, it is cut to 20.
        QTest::newRow("12a3 pasted, maximum 500") << 500 << 5 << paste("12a3") << "OK" << "123" << 1 << 123;
        QTest::newRow("12a3 pasted, maximum 20") << 20 << 5 << paste("12a3") << "OK" << "20" << 1 << 20;
        // The field opens with 15 selected, so a single Backspace empties it, and the empty field
        // is filled with the minimum 1.
        QTest::newRow("every digit deleted")
            << 20 << 15 << Edit([](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Backspace); }) << "OK" << "1" << 1 << 1;
        // The 2 is in range and stays; the 5 makes it 25, which is above 20 and becomes 20.
        QTest::newRow("2 then 5 of 20") << 20 << 5 << type("25") << "OK" << "20" << 1 << 20;
        QTest::newRow("0 typed") << 20 << 5 << type("0") << "OK" << "1" << 1 << 1;
        // Pasted whole, the number is too large for a 32-bit int and ends at the minimum. Typed,
        // as in the next row, it passes the maximum at the second digit and is held at 20 from
        // then on.
        QTest::newRow("99999999999 pasted: the minimum") << 20 << 5 << paste("99999999999") << "OK" << "1" << 1 << 1;
        QTest::newRow("99999999999 typed: the maximum") << 20 << 5 << type("99999999999") << "OK" << "20" << 1 << 20;
        QTest::newRow("leading zeros stay") << 20 << 5 << paste("007") << "OK" << "007" << 1 << 7;
        // 0 lies below the minimum of 1 but is kept, because the rule acts on an edit and none is
        // made here.
        QTest::newRow("OK at once with 0") << 20 << 0 << Edit([](QLineEdit*) {}) << "OK" << "0" << 1 << 0;
        // The field shows the typed 3 while the dialog's number remains 5: the text is taken over
        // on OK, not while typing.
        QTest::newRow("cancel keeps the number") << 20 << 5 << type("3") << "Cancel" << "3" << 0 << 5;
        QTest::newRow("30,000 letters pasted") << 20 << 5 << paste(QString(30000, QLatin1Char('x'))) << "OK" << "1"
                                               << 1 << 1;
        // The maximum 0 is below the minimum 1. The minimum wins, so the typed digits end as 1.
        QTest::newRow("no pictures: the minimum stays") << 0 << 1 << type("57") << "OK" << "1" << 1 << 1;
    }

    void search()
    {
        QFETCH(int, maximum);
        QFETCH(int, initial);
        QFETCH(Edit, edit);
        QFETCH(QString, button);
        QFETCH(QString, shown);
        QFETCH(int, result);
        QFETCH(int, number);
        CSearchDlg dialog(1, maximum, initial, tessel::ProgramFolder(), 1, nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(dialog.size(), QSize(200, 170));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Search"));
        auto* pEdit = dialog.findChild<QLineEdit*>(QStringLiteral("SearchItemEdit"));
        QVERIFY(pEdit);
        QCOMPARE(pEdit->geometry(), QRect(45, 40, 110, 20));
        QCOMPARE(pEdit->text(), QString::number(initial));
        QString seen;
        // Neither OK (1) nor Cancel (0) gives -1, so a run that never set the result can't pass
        // for either.
        int iResult = -1;
        {
            // The script has to be in place before the modal call below, which comes back only
            // after the script's click has closed the dialog. The block ends the script before the
            // results are compared.
            tessel::ScopedPromptScript prompts([&](QDialog*) {
                // The selection is what lets the first key replace the number instead of extending
                // it. The row that starts at 0 is exempt.
                QVERIFY(pEdit->hasSelectedText() || initial == 0);
                edit(pEdit);
                // Taken before the click, so it is the text the user sees while the dialog is
                // still open.
                seen = pEdit->text();
                Button(&dialog, button)->click();
            });
            iResult = tessel::RunModalDialog(&dialog);
        }
        QCOMPARE(seen, shown);
        QCOMPARE(iResult, result);
        QCOMPARE(dialog.m_iItemNumber, number);
    }

    // ---- Add size -------------------------------------------------------------------

    void offered_data()
    {
        QTest::addColumn<QList<PrinterRow>>("printers");
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("labels");
        // The 4x6 is held under another printer's key, X, and still counts: K46 has nothing left
        // to add and drops out, and K68 offers 6x8 without a 4x6 option.
        QTest::newRow("work holds 4x6: only the 6x8 printer")
            << QList<PrinterRow>{{"K46", 0, 1}, {"K68", 1, 4}} << Choices{{"X", 1}} << QStringList{"K68"}
            << QStringList{"6x8+*"} << QStringList{"6x8"};
        // Every column shows the same four sizes, and those a printer can't print are disabled
        // rather than left out. The first enabled size is not the one checked: K69 starts on 6x9,
        // its largest.
        QTest::newRow("6x9 and 8x12 printers: the 6x9 printer starts on 6x9")
            << QList<PrinterRow>{{"K69", 0, 8}, {"K812", 1, 32}} << Choices{} << QStringList{"K69", "K812"}
            << QStringList{"4x6+ 6x8+ 6x9+* 8x12-", "4x6- 6x8- 6x9- 8x12+*"}
            << QStringList{"4x6", "6x8", "6x9", "8x12"};
        // With 6x8 and 6x9 taken, 4x6 is the one size left, so it is also the checked one.
        QTest::newRow("a 6x9 printer with 6x8 and 6x9 still listed")
            << QList<PrinterRow>{{"K69", 0, 8}} << Choices{{"K69", 4}, {"K69", 8}} << QStringList{"K69"}
            << QStringList{"4x6+*"} << QStringList{"4x6"};
        QTest::newRow("a 6x9 printer with all its sizes is not")
            << QList<PrinterRow>{{"K69", 0, 8}} << Choices{{"K69", 4}, {"K69", 8}, {"K69", 1}} << QStringList()
            << QStringList() << QStringList();
        // Holding 6x8 removes this printer altogether, although it can also print 4x6. A 6x9
        // printer, by contrast, stays listed until its last size is taken.
        QTest::newRow("a 6x8 printer once the work has 6x8")
            << QList<PrinterRow>{{"K68", 0, 4}} << Choices{{"X", 4}} << QStringList() << QStringList()
            << QStringList();
    }

    void offered()
    {
        QFETCH(QList<PrinterRow>, printers);
        QFETCH(Choices, choices);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, labels);
        auto table = MakePrinterTable(printers);
        MINILAB_WORK_INFO work;
        Fill(work, choices);
        CAddSizeDlg dialog(&work, &table, tessel::ProgramFolder(), 1, nullptr, Qt::WindowFlags());
        QCOMPARE(dialog.size(), QSize(800, 280));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Printer"));
        QCOMPARE(Listed(&dialog), listed);
        QCOMPARE(Columns(&dialog), columns);
        // Collects every label in the dialog, so the comparison also proves that the size rows are
        // the only labels it has.
        QStringList shownLabels;
        for (QLabel* p : dialog.findChildren<QLabel*>())
            shownLabels.append(p->text());
        QCOMPARE(shownLabels, labels);
        // A size is pre-checked for each printer but no printer is selected, so an immediate OK
        // adds nothing.
        QVERIFY(dialog.findChild<QListWidget*>()->selectedItems().isEmpty());
        QCOMPARE(Button(&dialog, "OK")->geometry(), QRect(720, 50, 70, 30));
        QCOMPARE(Button(&dialog, "Cancel")->geometry(), QRect(720, 100, 70, 30));
    }

    void okAddsOneChoicePerSelectedPrinter()
    {
        auto table = MakePrinterTable({{"K46", 0, 1}, {"K68", 1, 4}, {"K69", 2, 8}});
        // Only K68 gets the matte mark. The last field of the result strings below, bPrinterFlag,
        // is therefore 1 for K68 and 0 for K69.
        table["K68"].boApplyMatte = true;
        MINILAB_WORK_INFO work;
        int iResult = -1;
        {
            tessel::ScopedPromptScript prompts([](QDialog* pDialog) {
                auto* pList = pDialog->findChild<QListWidget*>();
                // 4x6 for every printer; the 4x6 printer's entry is left unselected.
                for (CPaperSizeRadioButton* p : pDialog->findChildren<CPaperSizeRadioButton*>())
                    if (p->text() == QLatin1String("4x6"))
                        p->setChecked(true);
                // The list follows slot order: item 0 is K46, items 1 and 2 are K68 and K69.
                pList->item(1)->setSelected(true);
                pList->item(2)->setSelected(true);
                Button(pDialog, "OK")->click();
            });
            CAddSizeDlg dialog(&work, &table, tessel::ProgramFolder(), 1, nullptr, Qt::WindowFlags());
            iResult = tessel::RunModalDialog(&dialog);
        }
        QCOMPARE(iResult, 1);
        QStringList got;
        for (const MINILAB_SELECT_PRINTER_INFO& c : work.lstPrinters)
            got.append(QStringLiteral("%1:%2:%3:%4").arg(c.strPrinterKey).arg(c.iPaperGroup).arg(c.iPrintLayout).arg(c.bPrinterFlag));
        // In slot order: K46 (unselected) is skipped, K68 and K69 print 4x6 two-up.
        QCOMPARE(got, (QStringList{"K68:1:2:1", "K69:1:2:0"}));
        // The flag follows the size chosen, not the printer's own: K68 is a 6x8 printer, yet class
        // 2 (6x8) stays off because 4x6 was picked on it.
        QVERIFY(work.boSize[0]);
        QVERIFY(!work.boSize[2]);
    }

    void nothingChangesWithoutAChoice_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("OK with nothing selected") << "OK" << 1;
        QTest::newRow("Cancel") << "Cancel" << 0;
        QTest::newRow("the close button") << "close" << 0;
    }

    void nothingChangesWithoutAChoice()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        auto table = MakePrinterTable({{"K69", 0, 8}, {"K68", 1, 4}});
        MINILAB_WORK_INFO work;
        Fill(work, {{"K69", 8}});
        // Matches the 6x9 choice above, paper group 8 being 1 << 3, so a stray reset of the flag
        // would show as well as a stray set.
        work.boSize[3] = true;
        const bool before[] = {work.boSize[0], work.boSize[1], work.boSize[2], work.boSize[3], work.boSize[4], work.boSize[5]};
        int iResult = -1;
        {
            tessel::ScopedPromptScript prompts([how](QDialog* pDialog) {
                // Choices made but, for Cancel and close, never taken.
                auto* pList = pDialog->findChild<QListWidget*>();
                // For Cancel and close an entry is selected first, so there is a choice that a
                // wrong exit path could add. For OK the list is left without a selection.
                if (how != QLatin1String("OK"))
                    pList->item(0)->setSelected(true);
                if (how == QLatin1String("close"))
                    pDialog->close();
                else
                    Button(pDialog, how)->click();
            });
            CAddSizeDlg dialog(&work, &table, tessel::ProgramFolder(), 1, nullptr, Qt::WindowFlags());
            iResult = tessel::RunModalDialog(&dialog);
        }
        QCOMPARE(iResult, result);
        QCOMPARE(work.lstPrinters.size(), 1);
        for (int k = 0; k < 6; ++k)
            QCOMPARE(work.boSize[k], before[k]);
    }

    void savedCodeAndSixRows()
    {
        // A saved option code pre-checks its size.
        QDir().mkpath(QFileInfo(CPaperSizeWidget::SettingsFile()).absolutePath());
        CKVTool5 tool;
        // The 32 is a saved option code and not a paper group bit: with it K69 starts on 6x8
        // instead of its usual 6x9.
        for (const auto& key : {qMakePair(QStringLiteral("S1"), QStringLiteral("32")),
                                qMakePair(QStringLiteral("P1"), QStringLiteral("K69")),
                                qMakePair(QStringLiteral("Sum"), QStringLiteral("1"))})
            tool.WriteProfile(QStringLiteral("PaperSize"), key.first, key.second, CPaperSizeWidget::SettingsFile());
        auto table = MakePrinterTable({{"K69", 0, 8}});
        MINILAB_WORK_INFO work;
        CAddSizeDlg saved(&work, &table, tessel::ProgramFolder(), 1, nullptr, Qt::WindowFlags());
        QCOMPARE(Columns(&saved), QStringList{"4x6+ 6x8+* 6x9+"});

        // Six size rows: the dialog grows to hold them all.
        QFile::remove(CPaperSizeWidget::SettingsFile());
        // init() has run just once for this function, so the file had to be removed by hand before
        // this second dialog. The four printers bring 4x6, 5x7, 6x8, 6x9, 8x10 and 8x12, and the
        // height goes from 280 to 335.
        auto six = MakePrinterTable({{"K69", 0, 8}, {"K57", 1, 2}, {"K810", 2, 16}, {"K812", 3, 32}});
        CAddSizeDlg tall(&work, &six, tessel::ProgramFolder(), 1, nullptr, Qt::WindowFlags());
        QCOMPARE(tall.findChildren<QLabel*>().size(), 6);
        QCOMPARE(tall.size(), QSize(800, 335));
        for (QAbstractButton* p : tall.findChildren<CPaperSizeRadioButton*>())
            QVERIFY2(tall.rect().contains(p->geometry()), qPrintable(p->text()));
        for (QLabel* p : tall.findChildren<QLabel*>())
            QVERIFY(p->geometry().bottom() < tall.height());
    }
};

// Supplies main() and the application object. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWorkSubdialogs)
#include "tst_work_subdialogs.moc"
