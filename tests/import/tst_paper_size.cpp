// The paper-size selector: default choices, construction in both layouts
// and in add-size mode, restoring and saving the choice, the layout, the
// per-entry and selection operations, and the print guards.

#include "CKvListItem5.h"
#include "CPaperSizeWidget.h"
#include "DiskMaxSize.h"
#include "ImportPrinterEntries.h"
#include "KVTool5.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PaperSizeButtons.h"
#include "PrinterTables.h"
#include "PromptLayer.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDomDocument>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tessel::test::MakePrinterTable;
using tessel::test::PrinterRow;

namespace {

using Panel = tagPAPER_SIZE_PANEL;
using Choices = QList<QPair<QString, int>>;
using Keys = QList<QPair<QString, QString>>;

// A dialog with a printer list filled as the import dialogs fill it.
struct Host
{
    // The dialog is declared before the list because members are built in this order and the list
    // takes the dialog as its parent; the dialog then also deletes the list. A selector is handed
    // pointers to the dialog, the list and the printer table, so it has to be destroyed before its
    // Host. The tests get this by declaring each selector after the Host it uses.
    QDialog dialog;
    QListWidget* list = new QListWidget(&dialog);
    QHash<QString, MINILAB_PRINTER_INFO> printers;

    // With fill set to false the list starts empty although the table has printers. Two kinds of
    // test need that: add-size mode, where the selector fills the list itself, and the save of an
    // empty list.
    explicit Host(const QList<PrinterRow>& rows, bool fill = true) : printers(MakePrinterTable(rows))
    {
        dialog.resize(720, 600);
        // Extended selection lets several rows be selected at once. In a single-selection list
        // each setSelected(true) would drop the row before it, and the tests with two or three
        // selected printers could not be set up.
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        if (fill)
            for (const QString& key : BoundPrinterKeys(&printers))
                AddImportPrinterEntry(list, key, &printers, QSize(120, 100), QSize(55, 100), 0,
                                      tessel::ProgramFolder(), 1);
    }
    // The meaning of data depends on mode, and the void pointer hides a mismatch from the
    // compiler. The tests pass null in mode 1, a MINILAB_WORK_INFO in mode 2 and an int mask of
    // paper groups in mode 3. A wrong pairing would be read as the wrong type.
    std::unique_ptr<CPaperSizeWidget> selector(bool checkBox, int mode = 1, void* data = nullptr)
    {
        return std::make_unique<CPaperSizeWidget>(data, &printers, list, &dialog, 120, 100, 55, 100,
                                                  tessel::ProgramFolder(), 1, mode, checkBox);
    }
};

// Each row is key, slot and the group bit of the printer's own paper. The group bits are 1 for
// 4x6, 2 for 5x7, 4 for 6x8, 8 for 6x9, 16 for 8x10 and 32 for 8x12. So K69 prints on 6x9 paper in
// slot 0, K68 on 6x8 in slot 1 and K46 on 4x6 in slot 2. A slot of -1 marks a printer that is not
// bound.
const QList<PrinterRow> kThree = {{"K69", 0, 8}, {"K68", 1, 4}, {"K46", 2, 1}};

// A group as text: "size@row" per button, "+" enabled, "-" disabled, "*"
// checked, "h" hidden (after LayoutButtons only the hidden boxes are).
QString Describe(const tagPAPER_SIZE_GROUP& group)
{
    QStringList parts;
    for (const auto& pair : group.lstButtons) {
        // The start value -2 means the button is of neither expected class. It must differ from
        // -1, which is the row of the extra box at the end of each check-box group, so that a
        // wrong button type shows up in the compared text.
        int row = -2;
        if (auto* p = qobject_cast<CPaperSizeRadioButton*>(pair.second))
            row = p->m_iPrinterRow;
        if (auto* p = qobject_cast<CPaperSizeCheckBox*>(pair.second))
            row = p->m_iPrinterRow;
        parts.append(QStringLiteral("%1@%2%3%4")
                         .arg(pair.second->text())
                         .arg(row)
                         .arg(pair.second->isEnabled() ? "+" : "-")
                         .arg(pair.second->isChecked() ? "*" : ""));
    }
    return parts.join(QLatin1Char(' '));
}

QStringList Describe(const Panel* pPanel)
{
    // A null panel gives an empty list, the same answer as a panel without groups. A test that
    // cares about the difference has to check the pointer itself, as construction() does.
    QStringList groups;
    if (pPanel)
        for (const tagPAPER_SIZE_GROUP& group : pPanel->lstGroups)
            groups.append(Describe(group));
    return groups;
}

QStringList Labels(const Panel* pPanel)
{
    QStringList texts;
    if (pPanel)
        for (QLabel* p : pPanel->lstLabels)
            texts.append(p->text());
    return texts;
}

QString SettingsFile() { return CPaperSizeWidget::SettingsFile(); }

// The old file is removed first so that only the given keys are present, in the order given;
// SavedKeys() compares keys in file order. The folder is created beforehand because the file may
// be the first thing written there.
void WriteSaved(const QList<QPair<QString, QString>>& keys)
{
    QDir().mkpath(QFileInfo(SettingsFile()).absolutePath());
    QFile::remove(SettingsFile());
    CKVTool5 tool;
    for (const auto& key : keys)
        tool.WriteProfile(QStringLiteral("PaperSize"), key.first, key.second, SettingsFile());
}

// The section's keys in file order, with their values.
QStringList SavedKeys()
{
    QFile file(SettingsFile());
    QDomDocument doc;
    // A missing file and one that is not XML both return this marker instead of an empty list, so
    // neither can pass for a file whose section merely has no keys.
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return {QStringLiteral("unreadable")};
    QStringList keys;
    // The elements under the root are sections, told apart by their Name attribute. Within a
    // section the key's name is the element's text and its value is the data attribute, so a saved
    // size reads back as "S1=16".
    for (QDomElement s = doc.documentElement().firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
        if (s.attribute(QStringLiteral("Name")) == QLatin1String("PaperSize"))
            for (QDomElement k = s.firstChildElement(); !k.isNull(); k = k.nextSiblingElement())
                keys.append(k.text() + QLatin1Char('=') + k.attribute(QStringLiteral("data")));
    return keys;
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What group and index mean depends on the layout. With radio buttons a group is a printer row and
// the index a size; with check boxes a group is a size and the index a printer's box. The indices
// are not checked for range, and pPanel must not be null.
QAbstractButton* ButtonOf(const Panel* pPanel, int group, int index)
{
    return pPanel->lstGroups.at(group).lstButtons.at(index).second;
}

} // namespace

// The tests share one settings file on disk, which some of them write and others expect to be
// absent. The rest of the state is local to each test: a Host, and one or more selectors built on
// it.
class TestPaperSize : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before each test function and again before each data row, so a choice
    // saved by one case cannot be restored by the next and change its defaults.
    void init() { QFile::remove(SettingsFile()); }

    // ---- Defaults -------------------------------------------------------------------

    void defaults_data()
    {
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<bool>>("enabled");
        // The index of the one button expected to be checked; -1 means none is.
        QTest::addColumn<int>("checked");
        // Rows: 0 a 6x9 printer, 1 a 6x8 printer.
        QTest::newRow("radio, 6x9 printer, 8x10 in the grid: last enabled")
            << false << 0 << QList<bool>{true, true, true, false} << 2;
        QTest::newRow("radio, 6x8 printer: first enabled") << false << 1 << QList<bool>{false, true, true, false} << 1;
        QTest::newRow("box, 6x9 row: the hidden box") << true << 0 << QList<bool>{true, true, false} << 2;
        QTest::newRow("box, other row: first enabled") << true << 1 << QList<bool>{false, true, false} << 1;
        QTest::newRow("empty group") << false << 1 << QList<bool>{} << -1;
        QTest::newRow("row outside the list") << true << 7 << QList<bool>{true, true, false} << -1;
    }

    void defaults()
    {
        QFETCH(bool, checkBox);
        QFETCH(int, row);
        QFETCH(QList<bool>, enabled);
        QFETCH(int, checked);
        QListWidget list;
        // Role UserRole + 2 holds the group bit of the printer's own paper, so row 0 is a 6x9
        // printer (8) and row 1 a 6x8 printer (4). The default depends on it: with the first three
        // buttons enabled, row 0 takes index 2, the last enabled one.
        for (int group : {8, 4}) {
            auto* pItem = new QListWidgetItem(&list);
            pItem->setData(Qt::UserRole + 2, group);
        }
        QWidget parent;
        // A QButtonGroup is exclusive unless told otherwise, so at most one button can end up
        // checked. It is declared after the parent widget and therefore goes before the buttons
        // that the parent deletes.
        QButtonGroup buttons;
        QList<QPair<int, QAbstractButton*>> pairs;
        for (int i = 0; i < enabled.size(); ++i) {
            QAbstractButton* p = checkBox ? static_cast<QAbstractButton*>(new CPaperSizeCheckBox("b", &parent, i))
                                          : new CPaperSizeRadioButton("b", &parent, i);
            p->setEnabled(enabled.at(i));
            buttons.addButton(p);
            // Each pair carries the same paper code, 1, so between the cases only the button type,
            // the row, the enabled states and the number of buttons differ.
            pairs.append({1, p});
        }
        if (checkBox)
            CPaperSizeWidget::SelectDefaultCheckBox(&pairs, row, &list);
        else
            CPaperSizeWidget::SelectDefaultRadioButton(&pairs, row, &list);
        for (int i = 0; i < pairs.size(); ++i) {
            // Comparing each button with the expected index also covers -1: no index equals it, so
            // each button must then be unchecked.
            QCOMPARE(pairs[i].second->isChecked(), i == checked);
            // The check box keeps its own chosen flag beside Qt's checked state. Both must agree
            // after the default is picked, since other tests here read the choice from the flag
            // alone.
            if (checkBox)
                QCOMPARE(static_cast<CPaperSizeCheckBox*>(pairs[i].second)->m_boChosen, i == checked);
        }
        // A stack object with a parent is fine here because it is declared after the parent: it is
        // destroyed first and takes itself off the parent's child list, so it is not deleted
        // twice.
        CPaperSizeCheckBox fresh("4x6", &parent, 0);
        QVERIFY(!fresh.isChecked() && !fresh.m_boChosen);
    }

    // ---- Construction -----------------------------------------------------------------

    void construction_data()
    {
        QTest::addColumn<QList<PrinterRow>>("printers");
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("labels");
        // With radio buttons there is one group per printer and one button per size, disabled
        // where the printer cannot make that size. K68 with 6x8 paper has 4x6 and 6x8 enabled and
        // 6x9 disabled. The 6x9 printer defaults to its last enabled size, the others to their
        // first.
        QTest::newRow("8, 4, 1 radio") << kThree << false
                                       << QStringList{"4x6@0+ 6x8@0+ 6x9@0+*", "4x6@1+* 6x8@1+ 6x9@1-",
                                                      "4x6@2+* 6x8@2- 6x9@2-"}
                                       << QStringList{"4x6", "6x8", "6x9"};
        // With check boxes there is one group per size, with a box for each printer that can make
        // it and a last box at row -1. That last box holds the check when no printer is chosen for
        // the size, as in the 6x9 group by default.
        QTest::newRow("8, 4, 1 boxes") << kThree << true
                                       << QStringList{"4x6@0+* 4x6@1+ 4x6@2+ 4x6@-1-", "6x8@0+* 6x8@1+ 6x8@-1-",
                                                      "6x9@0+ 6x9@-1-*"}
                                       << QStringList{"4x6", "6x8", "6x9"};
        // A larger printer does not make each smaller size: the 8x10 printer has 4x6 disabled, so
        // 8x10 is its only choice. In the check-box case below it has no 4x6 box at all.
        QTest::newRow("16, 1 radio") << QList<PrinterRow>{{"K810", 0, 16}, {"K46", 1, 1}} << false
                                     << QStringList{"4x6@0- 8x10@0+*", "4x6@1+* 8x10@1-"}
                                     << QStringList{"4x6", "8x10"};
        QTest::newRow("16, 1 boxes") << QList<PrinterRow>{{"K810", 0, 16}, {"K46", 1, 1}} << true
                                     << QStringList{"4x6@1+* 4x6@-1-", "8x10@0+* 8x10@-1-"}
                                     << QStringList{"4x6", "8x10"};
        // A printer without paper still gets its radio group, which has no buttons and so reads as
        // one empty text. Check-box groups come from sizes, so the same table gives no groups
        // there.
        QTest::newRow("no paper radio") << QList<PrinterRow>{{"K00", 0, 0}} << false << QStringList{""}
                                        << QStringList();
        QTest::newRow("no paper boxes") << QList<PrinterRow>{{"K00", 0, 0}} << true << QStringList() << QStringList();
    }

    void construction()
    {
        QFETCH(QList<PrinterRow>, printers);
        QFETCH(bool, checkBox);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, labels);
        Host host(printers);
        auto selector = host.selector(checkBox);
        const Panel* pPanel = checkBox ? selector->m_pCheckPanel : selector->m_pRadioPanel;
        QVERIFY(pPanel);
        // A selector builds just one of its two panels, and the pointer to the other stays null.
        // The tests pick the panel by the checkBox flag they passed to the constructor.
        QVERIFY(!(checkBox ? selector->m_pRadioPanel : selector->m_pCheckPanel));
        QCOMPARE(pPanel->pGroupBox->objectName(), QStringLiteral("PaperSizeGroupBox"));
        QCOMPARE(Describe(pPanel), groups);
        QCOMPARE(Labels(pPanel), labels);
        for (const tagPAPER_SIZE_GROUP& group : pPanel->lstGroups) {
            QCOMPARE(group.pButtonGroup->buttons().size(), group.lstButtons.size());
            // The two literal lists run in parallel and map a button's text to its paper code: 4x6
            // is 1, 5x7 is 4, 6x8 is 32, 6x9 is 16, 8x10 is 64 and 8x12 is 128. These codes are
            // not the group bits of the printer table, where 6x8 is 4 and 6x9 is 8, so a value
            // must not be passed from one numbering to the other unconverted.
            for (const auto& pair : group.lstButtons)
                QCOMPARE(pair.first, QList<int>({1, 4, 32, 16, 64, 128}).at(
                                         QStringList({"4x6", "5x7", "6x8", "6x9", "8x10", "8x12"}).indexOf(pair.second->text())));
            if (checkBox)
                QVERIFY(group.lstButtons.last().second->isHidden());
        }
    }

    void noPanelAnswersNothing()
    {
        Host host(kThree);
        QHash<QString, MINILAB_PRINTER_INFO> empty;
        // Three ways to end up without a panel: a null printer table, an empty one, and a null
        // list. Each selector must then still accept the calls below and give neutral answers.
        std::unique_ptr<CPaperSizeWidget> selectors[] = {
            std::make_unique<CPaperSizeWidget>(nullptr, nullptr, host.list, &host.dialog, 120, 100, 55, 100, QString(), 1, 1, true),
            std::make_unique<CPaperSizeWidget>(nullptr, &empty, host.list, &host.dialog, 120, 100, 55, 100, QString(), 1, 1, false),
            std::make_unique<CPaperSizeWidget>(nullptr, &host.printers, nullptr, &host.dialog, 120, 100, 55, 100, QString(), 1, 1, true)};
        QAbstractButton* pSome = new QPushButton(&host.dialog);
        for (auto& s : selectors) {
            QVERIFY(!s->m_pRadioPanel && !s->m_pCheckPanel);
            s->LayoutButtons(QRect(10, 480, 600, 100), {30, 170, 320, 470});
            QCOMPARE(s->GetPaperCode(0, 1), 0);
            QVERIFY(!s->HasEnabledPaperGroup(0, 1));
            s->CheckPaperCode(0, 1);
            QCOMPARE(s->CheckedPaperCode(host.list->item(0)), 0);
            // The outputs start at 5 so that the zeros checked afterwards can only have been
            // written by the call.
            int row = 5, code = 5;
            bool checked = false;
            s->SyncPaperSizesWithPrinters(pSome, &row, &code, &checked);
            QCOMPARE(row, 0);
            QCOMPARE(code, 0);
            s->ResetPaperSizeChecks();
            s->UpdatePrinterSelection(pSome);
            QString serial;
            QVERIFY(!s->FindPrinterForPaperSize(1, &serial));
            s->CheckPrinterPaperSelection(host.list->item(0));
            QList<MINILAB_SELECT_PRINTER_INFO> out;
            s->SavePaperSizes(&out);
            QVERIFY(out.isEmpty());
        }
        // Without a panel, SavePaperSizes() must not touch the disk either. The file was removed
        // in init(), so its absence shows that none of the three selectors wrote one.
        QVERIFY(!QFile::exists(SettingsFile()));
    }

    void modeThreeMask()
    {
        Host host(kThree);
        // The mask is made of group bits: 2 is 5x7 and 32 is 8x12. Neither is the own paper of a
        // printer in the table, so in mode 3 the sizes come from the mask. A null mask gives a
        // panel with no sizes.
        int mask = 2 | 32;
        auto fixed = host.selector(false, 3, &mask);
        QCOMPARE(Labels(fixed->m_pRadioPanel), (QStringList{"5x7", "8x12"}));
        auto none = host.selector(false, 3, nullptr);
        QCOMPARE(Labels(none->m_pRadioPanel), QStringList());
    }

    void clicksAreRelayedOnce()
    {
        Host host(kThree);
        auto selector = host.selector(true);
        selector->LayoutButtons(QRect(10, 480, 600, 100), {30, 170, 320, 470});
        QList<QAbstractButton*> clicked;
        connect(selector.get(), &CPaperSizeWidget::buttonClicked, this,
                [&clicked](QAbstractButton* p) { clicked.append(p); });
        QSignalSpy spy(selector.get(), &CPaperSizeWidget::buttonClicked);
        // Group 0 is 4x6 and index 1 is the box of printer row 1. That box is enabled, which
        // matters because click() does nothing on a disabled button.
        QAbstractButton* pBox = ButtonOf(selector->m_pCheckPanel, 0, 1);
        pBox->click();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(clicked, QList<QAbstractButton*>{pBox});
        // Choosing a size from code must not look like a click. If it were relayed too, a receiver
        // that sets sizes in answer to buttonClicked could set itself off again, so the count has
        // to stay at 1.
        selector->CheckPaperCode(0, 1);
        QCOMPARE(spy.count(), 1);
    }

    void addSizeMode_data()
    {
        QTest::addColumn<QList<PrinterRow>>("printers");
        QTest::addColumn<Choices>("choices");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("groups");
        // The table names K68 before K69 although K69 has the lower slot, so the expected lists
        // show that rows follow the slots and not the table. KFREE has slot -1 and must not be
        // listed in any case.
        const QList<PrinterRow> two = {{"K68", 1, 4}, {"K69", 0, 8}, {"KFREE", -1, 1}};
        // The work then has 4 as well, which is all of the 6x8 printer's own size.
        QTest::newRow("P1 with 8, 4, 1: full") << two << QList<QPair<QString, int>>{{"K69", 8}, {"K69", 4}, {"K69", 1}}
                                               << QStringList() << QStringList();
        // A size already in the work is withdrawn from each printer, not only from the one that
        // has it. With 6x9 and 4x6 taken by K69, 6x8 is left, and both K69 and K68 are offered
        // with it alone.
        QTest::newRow("P1 with 8, 1: only 6x8") << two << QList<QPair<QString, int>>{{"K69", 8}, {"K69", 1}}
                                                << QStringList{"K69", "K68"}
                                                << QStringList{"6x8@0+*", "6x8@1+*"};
        // Groups 4 and 1 make 5, which is all that K68 can print, so it drops out of the list. K69
        // stays because 6x9 is still free.
        QTest::newRow("P2 full at 5") << two << QList<QPair<QString, int>>{{"K68", 4}, {"K68", 1}}
                                      << QStringList{"K69"} << QStringList{"6x9@0+*"};
        QTest::newRow("every size: nothing") << two
                                             << QList<QPair<QString, int>>{{"K69", 8}, {"K69", 4}, {"K69", 1},
                                                                           {"K68", 2}, {"K68", 16}, {"K68", 32}}
                                             << QStringList() << QStringList();
        QTest::newRow("empty work: bound printers in slot order") << two << QList<QPair<QString, int>>{}
                                                                  << QStringList{"K69", "K68"}
                                                                  << QStringList{"4x6@0+ 6x8@0+ 6x9@0+*",
                                                                                 "4x6@1+* 6x8@1+ 6x9@1-"};
    }

    void addSizeMode()
    {
        QFETCH(QList<PrinterRow>, printers);
        QFETCH(Choices, choices);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, groups);
        // The list starts empty because in mode 2 the selector adds the entries itself. Entries
        // put in beforehand would be mixed up with the ones under test.
        Host host(printers, false);
        MINILAB_WORK_INFO work;
        for (const auto& c : choices) {
            MINILAB_SELECT_PRINTER_INFO choice;
            choice.strPrinterKey = c.first;
            choice.iPaperGroup = c.second;
            work.lstPrinters.append(choice);
        }
        auto selector = host.selector(false, 2, &work);
        QStringList keys;
        for (int r = 0; r < host.list->count(); ++r) {
            keys.append(host.list->item(r)->data(Qt::UserRole + 1).toString());
            // Role UserRole + 4 holds the entry's row. It has to count from 0 without gaps even
            // when a printer was left out, so that buttons and list entries can be matched by row.
            QCOMPARE(host.list->item(r)->data(Qt::UserRole + 4).toInt(), r);
        }
        QCOMPARE(keys, listed);
        QCOMPARE(Describe(selector->m_pRadioPanel), groups);
        if (listed.isEmpty())
            QCOMPARE(Labels(selector->m_pRadioPanel), QStringList());
    }

    // ---- Restore and save ------------------------------------------------------------

    void restore_data()
    {
        QTest::addColumn<bool>("checkBox");
        QTest::addColumn<Keys>("saved");
        QTest::addColumn<QStringList>("groups");
        const QStringList radioDefault{"4x6@0+ 6x8@0+ 6x9@0+*", "4x6@1+* 6x8@1+ 6x9@1-", "4x6@2+* 6x8@2- 6x9@2-"};
        // Sn is a paper code, Pn the printer key it belongs to and Sum the number of pairs to
        // read. Without a usable Sum the pairs are ignored: S1=1 would put K69 at 4x6, yet it
        // stays at its default 6x9.
        QTest::newRow("no Sum") << false << Keys{{"S1", "1"}, {"P1", "K69"}} << radioDefault;
        QTest::newRow("Sum 0") << false << Keys{{"S1", "1"}, {"P1", "K69"}, {"Sum", "0"}} << radioDefault;
        QTest::newRow("Sum x") << false << Keys{{"S1", "1"}, {"P1", "K69"}, {"Sum", "x"}} << radioDefault;
        // K69 occurs in pair 1 with 4x6 and in pair 3 with 6x8 and ends at 6x8. K46 is not in the
        // file and keeps its default.
        QTest::newRow("saved, later key wins")
            << false << Keys{{"S1", "1"}, {"P1", "K69"}, {"S2", "32"}, {"P2", "K68"}, {"S3", "32"}, {"P3", "K69"}, {"Sum", "3"}}
            << QStringList{"4x6@0+ 6x8@0+* 6x9@0+", "4x6@1+ 6x8@1+* 6x9@1-", "4x6@2+* 6x8@2- 6x9@2-"};
        // Code 16 is 6x9, whose button is disabled for K46, so the saved choice is dropped and the
        // default 4x6 stays.
        QTest::newRow("a size the printer cannot print: default")
            << false << Keys{{"S1", "16"}, {"P1", "K46"}, {"Sum", "1"}} << radioDefault;
        // Code 32 is 6x8, and K68b is the third printer able to make it. Its box takes the check
        // from the default first box, while the 4x6 and 6x9 groups keep their defaults.
        QTest::newRow("boxes: the saved printer's own box")
            << true << Keys{{"S1", "32"}, {"P1", "K68b"}, {"Sum", "1"}}
            << QStringList{"4x6@0+* 4x6@1+ 4x6@2+ 4x6@3+ 4x6@-1-", "6x8@0+ 6x8@1+ 6x8@2+* 6x8@-1-", "6x9@0+ 6x9@-1-*"};
    }

    void restore()
    {
        QFETCH(bool, checkBox);
        QFETCH(Keys, saved);
        QFETCH(QStringList, groups);
        // The file has to be written before the selector is built, because the saved choice is
        // already in place when the constructor returns.
        WriteSaved(saved);
        QList<PrinterRow> printers = kThree;
        if (checkBox)
            printers = {{"K69", 0, 8}, {"K68", 1, 4}, {"K68b", 2, 4}, {"K46", 3, 1}};
        Host host(printers);
        auto selector = host.selector(checkBox);
        QCOMPARE(Describe(checkBox ? selector->m_pCheckPanel : selector->m_pRadioPanel), groups);
        if (checkBox) {
            // The second 6x8 printer's box carries the choice.
            auto* pBox = qobject_cast<CPaperSizeCheckBox*>(ButtonOf(selector->m_pCheckPanel, 1, 2));
            QVERIFY(pBox->m_boChosen);
            QCOMPARE(pBox->m_iPrinterRow, 2);
        }
    }

    void save()
    {
        Host host(kThree);
        auto selector = host.selector(false);
        // A fresh file: S1, P1 ... Sum in that order.
        QList<MINILAB_SELECT_PRINTER_INFO> out;
        selector->SavePaperSizes(&out);
        // The two outputs differ in scope: the file records the size of each listed printer, while
        // the out list receives only printers selected in the list.
        QVERIFY(out.isEmpty()); // nothing selected
        QCOMPARE(SavedKeys(), (QStringList{"S1=16", "P1=K69", "S2=1", "P2=K68", "S3=1", "P3=K46", "Sum=3"}));

        // Three after five keeps the old fourth and fifth; another section
        // stays as it was.
        WriteSaved({{"S1", "1"}, {"P1", "A"}, {"S2", "1"}, {"P2", "B"}, {"S3", "1"}, {"P3", "C"}, {"S4", "4"},
                    {"P4", "D"}, {"S5", "4"}, {"P5", "E"}, {"Sum", "5"}});
        CKVTool5 tool;
        // The second section is there to show that saving rewrites keys inside PaperSize and
        // leaves the neighbouring section alone.
        tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("IncomeImgFolder"), QStringLiteral("/srv/in"),
                          SettingsFile());
        selector->SavePaperSizes(&out);
        QCOMPARE(SavedKeys(), (QStringList{"S1=16", "P1=K69", "S2=1", "P2=K68", "S3=1", "P3=K46", "S4=4", "P4=D",
                                           "S5=4", "P5=E", "Sum=3"}));
        const QByteArray before = ReadBytes(SettingsFile());
        const int from = before.indexOf("<Section Name=\"SystemInfo\"");
        QVERIFY(from > 0);
        // This cuts out the text of the SystemInfo section up to its closing tag, so the check
        // after the next save compares it byte for byte instead of by parsed values.
        const QByteArray other = before.mid(from, before.indexOf("</Section>", from) - from);
        QVERIFY(other.contains("/srv/in"));
        host.list->item(1)->setSelected(true);
        selector->SavePaperSizes(&out);
        QCOMPARE(out.size(), 1);
        QVERIFY(ReadBytes(SettingsFile()).contains(other));

        // Not XML, or another root: left as it is.
        for (const QByteArray& content : {QByteArray("not xml at all <"), QByteArray("<?xml version=\"1.0\"?><Other/>")}) {
            QFile f(SettingsFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
            f.close();
            // The file must survive a save that cannot read it as settings. Replacing it with a
            // new one would lose whatever it held.
            selector->SavePaperSizes(&out);
            QCOMPARE(ReadBytes(SettingsFile()), content);
        }

        // An empty list: only Sum 0.
        QFile::remove(SettingsFile());
        Host bare({{"K69", 0, 8}}, false);
        auto emptySelector = bare.selector(false);
        emptySelector->SavePaperSizes(&out);
        QCOMPARE(SavedKeys(), QStringList{"Sum=0"});
    }

    void collection()
    {
        Host host(kThree, false);
        // The flag is set before the selector is built and must come back as bPrinterFlag on K68's
        // record, while K69's stays false.
        host.printers["K68"].boApplyMatte = true;
        MINILAB_WORK_INFO work;
        auto selector = host.selector(false, 2, &work);
        QCOMPARE(host.list->count(), 3);
        // Row 0 (6x9 paper) at 4x6, row 1 (6x8 paper) at 4x6, row 2 at 4x6.
        selector->CheckPaperCode(0, 1);
        for (int r = 0; r < 3; ++r)
            host.list->item(r)->setSelected(true);
        // In add-size mode the result goes into the work passed to the constructor, so no out list
        // is needed. The settings file is not written in this mode, which the last check on this
        // selector confirms.
        selector->SavePaperSizes(nullptr);
        QCOMPARE(work.lstPrinters.size(), 3);
        QCOMPARE(work.lstPrinters[0].strPrinterKey, QStringLiteral("K69"));
        // The layout tells whether the size is the printer's own: 4x6 on 6x9 or 6x8 paper gives 2,
        // and 4x6 on 4x6 paper gives 0.
        QCOMPARE(work.lstPrinters[0].iPrintLayout, 2);
        QCOMPARE(work.lstPrinters[1].iPrintLayout, 2);
        QCOMPARE(work.lstPrinters[2].iPrintLayout, 0);
        QVERIFY(!work.lstPrinters[0].bPrinterFlag);
        QVERIFY(work.lstPrinters[1].bPrinterFlag);
        QVERIFY(work.boSize[0]);
        // A second run appends after the first.
        selector->CheckPaperCode(0, 32);
        host.list->item(1)->setSelected(false);
        host.list->item(2)->setSelected(false);
        selector->SavePaperSizes(nullptr);
        QCOMPARE(work.lstPrinters.size(), 4);
        // The button's code 32 is stored as group 4. The boSize array is indexed by the position
        // of that bit, so 6x8 sets boSize[2], and 4x6 with group 1 sets boSize[0].
        QCOMPARE(work.lstPrinters[3].iPaperGroup, 4);
        QVERIFY(work.boSize[0] && work.boSize[2]);
        QVERIFY(!QFile::exists(SettingsFile()));

        // A check-box selector reports each printer's own checked box.
        Host boxes(kThree);
        auto multi = boxes.selector(true);
        // Each size has one printer at most, so this moves 4x6 from K69 to K46, and the next line
        // sets 6x8 on K69. K68 is then left without a size and is not reported, even though it is
        // selected.
        multi->CheckPaperCode(2, 1);
        multi->CheckPaperCode(0, 32);
        for (int r = 0; r < 3; ++r)
            boxes.list->item(r)->setSelected(true);
        QList<MINILAB_SELECT_PRINTER_INFO> out;
        multi->SavePaperSizes(&out);
        QStringList got;
        for (const MINILAB_SELECT_PRINTER_INFO& c : out)
            got.append(QStringLiteral("%1:%2").arg(c.strPrinterKey).arg(c.iPaperGroup));
        QCOMPARE(got, (QStringList{"K69:4", "K46:1"}));
    }

    // ---- Layout -----------------------------------------------------------------------

    void layout()
    {
        // The kiosk dialog's arguments.
        Host kiosk({{"K46", 0, 1}, {"K68", 1, 4}, {"K69", 2, 8}, {"K810", 3, 16}});
        auto multi = kiosk.selector(true);
        const QRect area(10, 480, 600, 100);
        multi->LayoutButtons(area, {30, 170, 320, 470});
        QCOMPARE(multi->m_pCheckPanel->pGroupBox->geometry(), area);
        // Each column is the given offset plus the left edge of the area, which is 10: 30 becomes
        // 40 and 470 becomes 480. Four sizes share 100 pixels, so the rows are 25 apart.
        const QList<int> xs{40, 180, 330, 480};
        for (int k = 0; k < multi->m_pCheckPanel->lstGroups.size(); ++k)
            for (const auto& pair : multi->m_pCheckPanel->lstGroups.at(k).lstButtons) {
                auto* pBox = qobject_cast<CPaperSizeCheckBox*>(pair.second);
                if (pBox->m_iPrinterRow < 0) {
                    // The row -1 box only stands for "no printer" and must never be shown to the
                    // user. isHidden() tells whether the widget itself was shown, so it works here
                    // although the dialog never is; isVisible() would be false throughout.
                    QVERIFY(pBox->isHidden());
                    continue;
                }
                QCOMPARE(pBox->geometry(), QRect(xs.at(pBox->m_iPrinterRow), 480 + 25 * k, 80, 20));
                QVERIFY(!pBox->isHidden());
            }
        for (int k = 0; k < multi->m_pCheckPanel->lstLabels.size(); ++k)
            QCOMPARE(multi->m_pCheckPanel->lstLabels.at(k)->geometry(), QRect(579, 480 + 25 * k, 80, 20));

        // Six size rows in 100 pixels all end inside the rectangle.
        Host six({{"A", 0, 1}, {"B", 1, 2}, {"C", 2, 16}, {"D", 3, 32}});
        // 63 has the six lowest bits set, one for each paper group, so each printer gets six
        // buttons whether or not it can print the sizes.
        int every = 63;
        auto radio = six.selector(false, 3, &every);
        QCOMPARE(radio->m_pRadioPanel->lstGroups.at(0).lstButtons.size(), 6);
        // An empty column list is not an error: the selector then spaces the columns itself, here
        // 140 pixels apart. A list that has entries but too few of them places nothing, as the
        // cases below show.
        radio->LayoutButtons(QRect(10, 175, 700, 100), {});
        for (int p = 0; p < radio->m_pRadioPanel->lstGroups.size(); ++p)
            for (int k = 0; k < 6; ++k) {
                const QRect g = ButtonOf(radio->m_pRadioPanel, p, k)->geometry();
                QVERIFY(QRect(10, 175, 700, 100).contains(g));
                QCOMPARE(g.left(), 10 + 140 * p + 10); // W from left + 10
            }

        // Column lists shorter than the groups (radio) or the printers
        // (boxes) place nothing.
        Host three(kThree);
        auto shortRadio = three.selector(false);
        shortRadio->LayoutButtons(QRect(10, 175, 700, 100), {30, 170});
        QVERIFY(ButtonOf(shortRadio->m_pRadioPanel, 0, 0)->isHidden());
        Host threeBoxes(kThree);
        auto shortBoxes = threeBoxes.selector(true);
        shortBoxes->LayoutButtons(area, {30, 170});
        QVERIFY(ButtonOf(shortBoxes->m_pCheckPanel, 0, 0)->isHidden());
    }

    // ---- Per-entry and selection operations --------------------------------------------

    void perEntry()
    {
        Host host(kThree);
        auto radio = host.selector(false);
        // The argument is a group bit and the result a paper code: group 8 gives 16 for 6x9.
        // Whether the printer can use the size is a separate question, answered by
        // HasEnabledPaperGroup().
        QCOMPARE(radio->GetPaperCode(2, 8), 16);            // disabled, still its code
        QVERIFY(!radio->HasEnabledPaperGroup(2, 8));
        QVERIFY(radio->HasEnabledPaperGroup(0, 8));
        // Rows just outside the list, -1 and 3 for three printers, must give 0, which is not the
        // code of any size.
        QCOMPARE(radio->GetPaperCode(-1, 1), 0);
        QCOMPARE(radio->GetPaperCode(3, 1), 0);
        radio->CheckPaperCode(1, 32);
        QCOMPARE(radio->CheckedPaperCode(host.list->item(1)), 32);
        QCOMPARE(radio->CheckedPaperCode(host.list->item(2)), 1);
        // A checked, disabled button does not count.
        ButtonOf(radio->m_pRadioPanel, 2, 1)->setChecked(true);
        QCOMPARE(radio->CheckedPaperCode(host.list->item(2)), 0);
        QVERIFY(!radio->IsButtonPrinterSelected(ButtonOf(radio->m_pRadioPanel, 0, 0)));
        host.list->item(0)->setSelected(true);
        QVERIFY(radio->IsButtonPrinterSelected(ButtonOf(radio->m_pRadioPanel, 0, 0)));

        Host boxesHost(kThree);
        auto boxes = boxesHost.selector(true);
        // The 6x8 row has no box for row 2: every 6x8 box loses its choice.
        boxes->CheckPaperCode(2, 32);
        for (const auto& pair : boxes->m_pCheckPanel->lstGroups.at(1).lstButtons)
            QVERIFY(!qobject_cast<CPaperSizeCheckBox*>(pair.second)->m_boChosen);
        QCOMPARE(boxes->GetPaperCode(-1, 1), 0);
        // Index 3 in the 4x6 group is the extra box after the three printers. Its row is -1, the
        // same answer a null button gets, so callers must check for it before using the row.
        QCOMPARE(boxes->GetButtonRow(ButtonOf(boxes->m_pCheckPanel, 0, 3)), -1);
        QCOMPARE(boxes->GetButtonRow(nullptr), -1);
        // A printer chosen for 6x8 and 4x6 reports 4x6.
        boxes->CheckPaperCode(0, 1);
        boxes->CheckPaperCode(0, 32);
        QCOMPARE(boxes->CheckedPaperCode(boxesHost.list->item(0)), 1);
        QCOMPARE(CPaperSizeWidget::PaperCodeToGroup(32), 4);
    }

    void toggleResetFind()
    {
        Host host(kThree);
        auto boxes = host.selector(true);
        QAbstractButton* p68of2 = ButtonOf(boxes->m_pCheckPanel, 1, 1); // 6x8 row, printer row 1
        int row = -1, code = -1;
        bool checked = false;
        // The box is passed in directly, without a click, so the call has to set both the checked
        // state and the chosen flag. The default for 6x8 was row 0, so the choice must move and
        // not merely be added.
        boxes->SyncPaperSizesWithPrinters(p68of2, &row, &code, &checked);
        QVERIFY(checked);
        QCOMPARE(row, 1);
        QCOMPARE(code, 32);
        QVERIFY(qobject_cast<CPaperSizeCheckBox*>(p68of2)->m_boChosen);
        QVERIFY(!qobject_cast<CPaperSizeCheckBox*>(ButtonOf(boxes->m_pCheckPanel, 1, 0))->m_boChosen);
        // The list shows the printers chosen for some size: row 1 for 6x8,
        // row 0 for 4x6 (the default of that row).
        QVERIFY(host.list->item(0)->isSelected());
        QVERIFY(host.list->item(1)->isSelected());
        QVERIFY(!host.list->item(2)->isSelected());
        QString serial;
        // The argument is a group bit, so 4 means 6x8. The name that comes back is the printer's
        // key from the list.
        QVERIFY(boxes->FindPrinterForPaperSize(4, &serial));
        QCOMPARE(serial, QStringLiteral("K68"));
        QVERIFY(boxes->FindPrinterForPaperSize(1, &serial));
        QCOMPARE(serial, QStringLiteral("K69"));
        // The same box again: no printer for 6x8.
        boxes->SyncPaperSizesWithPrinters(p68of2, &row, &code, &checked);
        QVERIFY(!checked);
        QVERIFY(!p68of2->isChecked());
        QVERIFY(!boxes->FindPrinterForPaperSize(4, &serial));
        QVERIFY(!host.list->item(1)->isSelected());
        // A button of no row changes nothing but the selection's rebuild.
        QPushButton stray;
        // The value 9 makes the reset visible: for a button the selector does not know, the row
        // output becomes 0. A result of 0 therefore does not prove that the first printer was
        // meant.
        row = 9;
        boxes->SyncPaperSizesWithPrinters(&stray, &row, &code, &checked);
        QCOMPARE(row, 0);
        boxes->ResetPaperSizeChecks();
        for (int bit : {1, 2, 4, 8, 16, 32})
            QVERIFY(!boxes->FindPrinterForPaperSize(bit, &serial));
    }

    void autoSelect_data()
    {
        QTest::addColumn<QList<PrinterRow>>("printers");
        QTest::addColumn<QString>("unknownKey");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("A 6x9 and B 4x6, both at 4x6: B")
            << QList<PrinterRow>{{"A", 0, 8}, {"B", 1, 1}} << QString() << QStringList{"B"};
        QTest::newRow("A alone") << QList<PrinterRow>{{"A", 0, 8}} << QString() << QStringList{"A"};
        QTest::newRow("two of one size: the first") << QList<PrinterRow>{{"B1", 0, 1}, {"B2", 1, 1}} << QString()
                                                    << QStringList{"B1"};
        QTest::newRow("unknown key never") << QList<PrinterRow>{{"B1", 0, 1}, {"B2", 1, 1}} << QStringLiteral("B1")
                                           << QStringList{"B2"};
    }

    void autoSelect()
    {
        QFETCH(QList<PrinterRow>, printers);
        QFETCH(QString, unknownKey);
        QFETCH(QStringList, selected);
        Host host(printers);
        auto radio = host.selector(false);
        // All printers are set to 4x6 so that they compete for one size, and only one may be
        // selected for it. The printer whose own paper is 4x6 wins over the 6x9 one; between
        // equals the first row wins.
        for (int r = 0; r < host.list->count(); ++r)
            radio->CheckPaperCode(r, 1);
        // The key is removed only now, after the list and the selector were built from the table.
        // The entry for B1 stays in the list without a record behind it, and the choice must pass
        // over it to B2.
        if (!unknownKey.isEmpty())
            host.printers.remove(unknownKey);
        radio->AutoSelectPrinters();
        QStringList got;
        for (QListWidgetItem* pItem : host.list->selectedItems())
            got.append(pItem->data(Qt::UserRole + 1).toString());
        QCOMPARE(got, selected);
    }

    void updateSelectionAndGuards()
    {
        Host host({{"A", 0, 8}, {"B", 1, 8}, {"C", 2, 8}});
        auto radio = host.selector(false);
        // All three printers are put at the same size, 6x9, so that whichever of them are selected
        // together are in conflict.
        for (int r = 0; r < 3; ++r)
            radio->CheckPaperCode(r, 16);
        // A click on an unselected printer changes nothing.
        host.list->item(1)->setSelected(true);
        host.list->item(2)->setSelected(true);
        // The button belongs to A, which is not selected, so B and C keep their selection even
        // though they share a size.
        radio->UpdatePrinterSelection(ButtonOf(radio->m_pRadioPanel, 0, 0));
        QCOMPARE(host.list->selectedItems().size(), 2);
        // Otherwise the clicked printer keeps its size, one other per size stays.
        host.list->item(0)->setSelected(true);
        radio->UpdatePrinterSelection(ButtonOf(radio->m_pRadioPanel, 0, 2));
        QStringList left;
        for (int r = 0; r < 3; ++r)
            if (host.list->item(r)->isSelected())
                left.append(host.list->item(r)->data(Qt::UserRole + 1).toString());
        QCOMPARE(left, QStringList{"A"});

        // The guard: A clicked while B and C share its size deselects B only.
        host.list->item(1)->setSelected(true);
        host.list->item(2)->setSelected(true);
        // One call removes one conflict at most: the first other selected printer with the same
        // size goes and later ones stay. It does not leave a selection free of duplicates by
        // itself.
        radio->CheckPrinterPaperSelection(host.list->item(0));
        QVERIFY(!host.list->item(1)->isSelected());
        QVERIFY(host.list->item(2)->isSelected());
        // Two printers at code 0 count as the same size too.
        Host zero({{"A", 0, 1}, {"B", 1, 1}});
        auto noSize = zero.selector(false);
        // Disabling the checked 4x6 button makes CheckedPaperCode() give 0 for that printer, as in
        // perEntry(), so both printers now have the same code without having a usable size.
        for (int r = 0; r < 2; ++r)
            ButtonOf(noSize->m_pRadioPanel, r, 0)->setEnabled(false);
        zero.list->item(1)->setSelected(true);
        noSize->CheckPrinterPaperSelection(zero.list->item(0));
        QVERIFY(!zero.list->item(1)->isSelected());
        // An unknown key does nothing.
        zero.list->item(1)->setSelected(true);
        // Only the list entry is renamed, so its key no longer has a record in the table. The call
        // must then leave the selection alone, although both printers still have code 0.
        zero.list->item(0)->setData(Qt::UserRole + 1, QStringLiteral("NOPE"));
        noSize->CheckPrinterPaperSelection(zero.list->item(0));
        QVERIFY(zero.list->item(1)->isSelected());
    }

    void diskMaxSize_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<int>>("kinds"); // 0 counts, 1 passed over, 2 panoramic only, 3 matte only
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("exceeded");
        const qint64 GiB = qint64(1) << 30;
        // The limit is in MiB and the sizes are in bytes. 1.5 GiB and 0.6 GiB add up to about 2150
        // MiB, which is over 2048. The next case adds up to exactly 2048 MiB and must pass, so the
        // comparison is strict.
        QTest::newRow("1.5 + 0.6 GiB over 2048 MiB") << QList<qint64>{GiB * 3 / 2, GiB * 6 / 10} << QList<int>{0, 0}
                                                     << qint64(2048) << true;
        QTest::newRow("exactly 2 GiB") << QList<qint64>{GiB, GiB} << QList<int>{0, 0} << qint64(2048) << false;
        // Only the first file counts, which makes 1 GiB. The other three would bring the sum to 7
        // GiB, so counting even two of them by mistake would trip the limit.
        QTest::newRow("passed over, panoramic only, matte only")
            << QList<qint64>{GiB, GiB * 2, GiB * 2, GiB * 2} << QList<int>{0, 1, 2, 3} << qint64(2048) << false;
        // A limit of zero or less turns the check off; a 3 GiB file would exceed any small
        // positive limit.
        QTest::newRow("limit 0") << QList<qint64>{GiB * 3} << QList<int>{0} << qint64(0) << false;
        QTest::newRow("negative limit") << QList<qint64>{GiB * 3} << QList<int>{0} << qint64(-5) << false;
    }

    void diskMaxSize()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<int>, kinds);
        QFETCH(qint64, limit);
        QFETCH(bool, exceeded);
        QTemporaryDir dir;
        CKVTool5 tool;
        MINILAB_WORK_INFO work;
        work.pItemList = static_cast<CKvListItem5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVListItem5"));
        QVERIFY(work.pItemList);
        // The files made below have a size but no image data, so the list must not try to read
        // thumbnails from them.
        work.pItemList->SetAutoReadThumb(false);
        QList<MINILAB_IMAGE_INFO*> records;
        for (int i = 0; i < sizes.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(sizes.at(i))); // sparse
            f.close();
            work.pItemList->AddFile(path);
            QCOMPARE(work.pItemList->GetItemCnt(), i + 1);
            auto* pInfo = new MINILAB_IMAGE_INFO;
            InitImageProcessParam(pInfo);
            // Kind 1 has a print count just like kind 0 and differs only in bPass, so it shows
            // that the flag alone keeps a file out of the sum. Kinds 2 and 3 have prints only in
            // slot 6 or in the matte counts.
            pInfo->iPrintCount[0] = kinds.at(i) == 0 || kinds.at(i) == 1 ? 1 : 0;
            pInfo->bPass = kinds.at(i) == 1;
            pInfo->iPrintCount[6] = kinds.at(i) == 2 ? 3 : 0;
            pInfo->iMattePrintCount[0] = kinds.at(i) == 3 ? 3 : 0;
            // The list only gets a pointer to the record. The test keeps its own copy in records
            // so that it can free them at the end.
            work.pItemList->SetItemData(i, pInfo);
            records.append(pInfo);
        }
        QWidget parent;
        QStringList seen;
        bool result = false;
        {
            // The script answers the message box, which would otherwise wait for a user and block
            // the test. It notes the title, the text and the buttons before pressing Ok, because
            // the box may be gone once the call returns.
            tessel::ScopedPromptScript prompts([&](QDialog* pDialog) {
                auto* pBox = qobject_cast<QMessageBox*>(pDialog);
                QVERIFY(pBox);
                seen << pBox->windowTitle() << pBox->text() << QString::number(pBox->buttons().size())
                     << QString::number(int(pBox->standardButtons()));
                pBox->button(QMessageBox::Ok)->click();
            });
            result = CheckDiskMaxSize(&parent, &work, limit);
            QCOMPARE(CheckDiskMaxSize(nullptr, &work, limit), false);
            QCOMPARE(CheckDiskMaxSize(&parent, nullptr, limit), false);
            // The count covers all three calls. With the limit exceeded it must still be 1, so the
            // calls with a null parent or a null work return false without showing a box.
            QCOMPARE(prompts.prompts(), exceeded ? 1 : 0);
        }
        QCOMPARE(result, exceeded);
        if (exceeded)
            QCOMPARE(seen, (QStringList{"Warning", "Exceed Disk Max Size!!\nPlease dec print count!", "1",
                                        QString::number(int(QMessageBox::Ok))}));
        for (int i = 0; i < records.size(); ++i) {
            // The pointer is taken out of the list before the record is freed, so the list is not
            // left holding a dead pointer when it is released below. ClearImageRecord() runs
            // before the delete because it needs the record intact.
            work.pItemList->SetItemData(i, nullptr);
            ClearImageRecord(records[i]);
            delete records[i];
        }
        tool.ReleaseRZ7Class(&work.pItemList);
        // This work was never given an item list, which must count as nothing to print and not as
        // an error.
        MINILAB_WORK_INFO noList;
        QVERIFY(!CheckDiskMaxSize(&parent, &noList, 2048));
    }
};

QTEST_MAIN(TestPaperSize)
#include "tst_paper_size.moc"
