// The operator console on its own, over a console record of the test's:
// the default print settings, the printers' paper, the job listing and its
// clean-up of finished works, the start-screen layout, the skins and the
// kiosk file server.

#include "CKvFileServer5.h"
#include "CLogDialog.h"
#include "CMainCtrlDialog.h"
#include "ConsoleFixture.h"
#include "PromptLayer.h"
#include "FtpTestSupport.h"
#include "KVTool5.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Qt Test calls init() and cleanup() around each test function and each of its data rows, so a row
// starts with its own temporary folder, its own message recorder and no settings files. A test
// writes the settings it needs first and only then calls Make(), since the console is checked
// right after it is made.
class TestConsole : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logOpensTheLogWindow();

    void defaultPrintSetting_data();
    void defaultPrintSetting();
    void heldDefaultsNormalised_data();
    void heldDefaultsNormalised();
    void sizeLabelsFollowMeasureUnit_data();
    void sizeLabelsFollowMeasureUnit();
    void defaultTemplates();
    void printersPaperMask_data();
    void printersPaperMask();
    void printerListNumbersBySlot();
    void insertPrinterItemPaper_data();
    void insertPrinterItemPaper();

    void finishedWorkDestroyed_data();
    void finishedWorkDestroyed();
    void restoreFolderStaysInside_data();
    void restoreFolderStaysInside();
    void workWithJobsListed();
    void jobRows();
    void setJobRowEnabledBeyondTable();
    void buttonStates();
    void statusCellResize();

    void layout_data();
    void layout();
    void skinSheet_data();
    void skinSheet();
    void escapeDoesNothing();
    void editModeEmitsOneFolder();
    void releaseTwice();

    void kioskServerUploads();
    void kioskServerSwitch_data();
    void kioskServerSwitch();
    void kioskServerPluginMissing();
    void kioskServerThatCannotStartIsTold();
    void kioskServerFailureToldOverTheConsole_data();
    void kioskServerFailureToldOverTheConsole();
    void kioskAnnouncementRecord_data();
    void kioskAnnouncementRecord();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
    QString Root() const { return m_dir->path(); }
};

void TestConsole::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
    // The console finds its skins and logos beside the program, as the main
    // window makes the program folder the working folder.
    QDir::setCurrent(tessel::ProgramFolder());
    // No settings file of an earlier test function.
    QFile::remove(tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml"));
    // A second file of the same name, under the data home. The kiosk server tests write their
    // switch and port there through WriteKioskSettings(), so a leftover would start a server in a
    // later test.
    QFile::remove(tessel::DataHome() + QStringLiteral("/Kelv/Orrery2/N480BackendSet.xml"));
}

void TestConsole::cleanup()
{
    // The recorder goes before the folder. The consoles are locals of the test functions and are
    // already destroyed here, so none is left to report a message or to use the folder.
    m_messages.reset();
    m_dir.reset();
}

// The counts list holds the six fixed sizes in slot order, followed by the count for 6xN, which
// the record keeps in a separate field.
void TestConsole::defaultPrintSetting_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QList<int>>("counts"); // 4x6 ... 8x12, 6xN
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("printMode");
    QTest::newRow("6x8, 3 copies") << "6x8" << 3 << "Fine Mode" << QList<int>{0, 0, 3, 0, 0, 0, 0} << 3 << 2;
    QTest::newRow("6x4, 1 copy") << "6x4" << 1 << "Fine Mode" << QList<int>{1, 0, 0, 0, 0, 0, 0} << 1 << 2;
    // A panorama length has no slot of its own: its 2 copies are counted under 6xN, while the size
    // code stays its own, 22 against 17 for plain 6xN.
    QTest::newRow("6x36 panorama") << "6x36" << 2 << "Standard Mode" << QList<int>{0, 0, 0, 0, 0, 0, 2} << 22 << 0;
    QTest::newRow("6xN, 100 copies") << "6xN" << 100 << "Fine Mode" << QList<int>{0, 0, 0, 0, 0, 0, 100} << 17 << 2;
}

void TestConsole::defaultPrintSetting()
{
    QFETCH(QString, size);
    QFETCH(int, copies);
    QFETCH(QString, mode);
    QFETCH(QList<int>, counts);
    QFETCH(int, code);
    QFETCH(int, printMode);
    ConsoleFixture f(Root());
    // Filled with a value no row expects, so that the zeros compared below must have been written
    // by the collection and not be left over from a fresh record.
    std::fill(std::begin(f.info.iPrintValue), std::end(f.info.iPrintValue), 9);
    CMainCtrlDialog* c = f.Make();
    c->PrintPaperSizeComboBox->setCurrentIndex(c->PrintPaperSizeComboBox->findText(size));
    // The count box starts at one copy, so the index is one less than the number: 3 copies is
    // index 2.
    c->PrintPaperCountComboBox->setCurrentIndex(copies - 1);
    c->PrintPaperTypeComboBox->setCurrentIndex(c->PrintPaperTypeComboBox->findText(mode));
    c->GetDefaultPrintSetting(false);
    QList<int> lstCounts(std::begin(f.info.iPrintValue), std::end(f.info.iPrintValue));
    // Appended last to match the order of the expected list: six array values, then 6xN.
    lstCounts << f.info.iPrintValue6xN;
    QCOMPARE(lstCounts, counts);
    QCOMPARE(f.info.iPaperSizeCode, code);
    QCOMPARE(f.info.iPrintMode, printMode);
    QCOMPARE(int(f.info.boAutoAssign), 1);

    // A collection for saving keeps the chosen size and mode of the last
    // one, but still hands the counts over.
    c->PrintPaperSizeComboBox->setCurrentIndex(c->PrintPaperSizeComboBox->findText(QStringLiteral("5x7")));
    c->PrintPaperTypeComboBox->setCurrentIndex(printMode == 0 ? 1 : 0);
    // The boxes now say 5x7 and another type, yet code and mode must still be those of the first
    // collection. Only the count follows the new size: after "6x8, 3 copies" the code stays 3
    // while slot 1, the 5x7, holds 3.
    c->GetDefaultPrintSetting(true);
    QCOMPARE(f.info.iPaperSizeCode, code);
    QCOMPARE(f.info.iPrintMode, printMode);
    QCOMPARE(f.info.iPrintValue[1], copies);
}

// The first four columns are put in the record before the console is made; the want columns are
// what the record must hold after one collection. Values in range come back as they were, others
// are brought into range.
void TestConsole::heldDefaultsNormalised_data()
{
    QTest::addColumn<int>("defaultPrint");
    QTest::addColumn<int>("indexSplit");
    QTest::addColumn<int>("useTemplate");
    QTest::addColumn<int>("datePrint");
    QTest::addColumn<int>("wantDefaultPrint");
    QTest::addColumn<int>("wantIndexSplit");
    QTest::addColumn<int>("wantTemplate");
    QTest::addColumn<int>("wantDatePrint");
    QTest::newRow("as read") << 0x21 << 0 << 0 << 1 << 0x21 << 0 << 0 << 1;
    // The two template rows differ in effect: template 1 clears the date flag although it came in
    // as 1, template 2 leaves it alone.
    QTest::newRow("ID template turns date printing off") << 0 << 1 << 1 << 1 << 0 << 1 << 1 << 0;
    QTest::newRow("fun template keeps date printing") << 0 << 0 << 2 << 1 << 0 << 0 << 2 << 1;
    // Out-of-range input in all four fields: 0xFF keeps only its six low bits and gives 63, split
    // 5 and date 3 become 1, and template 7 becomes 255.
    QTest::newRow("unknown template, split 5, all bits") << 0xFF << 5 << 7 << 3 << 63 << 1 << 255 << 1;
}

void TestConsole::heldDefaultsNormalised()
{
    QFETCH(int, defaultPrint);
    QFETCH(int, indexSplit);
    QFETCH(int, useTemplate);
    QFETCH(int, datePrint);
    ConsoleFixture f(Root());
    f.info.bDefaultPrint = uint8_t(defaultPrint);
    f.info.boIndexSplite = uint8_t(indexSplit);
    f.info.bUseTemplate = uint8_t(useTemplate);
    f.info.boDatePrint = uint8_t(datePrint);
    CMainCtrlDialog* c = f.Make();
    // 0x21 has bits 0 and 5 set, so exactly boxes 0 and 5 must be ticked. This is checked before
    // the collection, which shows that the record reached the boxes and was not merely handed
    // back.
    if (defaultPrint == 0x21) {
        for (int i = 0; i < MINILAB_PRINT_VALUES; ++i)
            QCOMPARE(c->PrintValueCheckBox[i]->isChecked(), i == 0 || i == 5);
    }
    c->GetDefaultPrintSetting(false);
    QTEST(int(f.info.bDefaultPrint), "wantDefaultPrint");
    QTEST(int(f.info.boIndexSplite), "wantIndexSplit");
    QTEST(int(f.info.bUseTemplate), "wantTemplate");
    QTEST(int(f.info.boDatePrint), "wantDatePrint");
}

// Only the value "1" gives centimetres. Any other value, an empty one and a missing file fall back
// to inches.
void TestConsole::sizeLabelsFollowMeasureUnit_data()
{
    QTest::addColumn<QString>("unit"); // "-" for no settings file
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("centimetres") << "1" << "10x15\"" << "20x30\"";
    QTest::newRow("inches") << "0" << "4x6\"" << "8x12\"";
    QTest::newRow("other value") << "2" << "4x6\"" << "8x12\"";
    QTest::newRow("empty") << "" << "4x6\"" << "8x12\"";
    QTest::newRow("no file") << "-" << "4x6\"" << "8x12\"";
}

void TestConsole::sizeLabelsFollowMeasureUnit()
{
    QFETCH(QString, unit);
    // The file has to exist before Make(), because the labels are compared right after the console
    // is made. With "-" nothing is written, and init() has removed any older file.
    if (unit != QLatin1String("-")) {
        CKVTool5 tool;
        QDir().mkpath(tessel::UserDataFolder());
        QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("MeasureUnit"), unit,
                                  tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml")));
    }
    ConsoleFixture f(Root());
    CMainCtrlDialog* c = f.Make();
    // Boxes 0 and 5 are the ends of the row of six sizes, so one small and one large label stand
    // for the rest.
    QTEST(c->PrintValueCheckBox[0]->text(), "first");
    QTEST(c->PrintValueCheckBox[5]->text(), "last");
}

// Three separate fixtures, each in a block of its own, so that one console is destroyed before the
// next is made and no record carries over. They cover a default that is found, a default that is
// missing and a path that is already set.
void TestConsole::defaultTemplates()
{
    const QString strFun = QStringLiteral("/Template/Frame/P4x6/Season/seasons_4603.kvs");
    const QString strID = QStringLiteral("/Template/ID/P4x6/US/35x53mm/35x53_1x4.kvs");
    // The program folder ships both.
    {
        ConsoleFixture f(Root());
        // An older entry is put in first to show that the default is appended after it and does
        // not replace the list. The ID list starts empty and ends with the default alone.
        f.info.lstRecentFunTemplate = QStringList{QStringLiteral("old.kvs")};
        f.Make();
        QCOMPARE(f.info.strFunTemplate, tessel::ProgramFolder() + strFun);
        QCOMPARE(f.info.lstRecentFunTemplate, (QStringList{"old.kvs", tessel::ProgramFolder() + strFun}));
        QCOMPARE(f.info.strIDTemplate, tessel::ProgramFolder() + strID);
        QCOMPARE(f.info.lstRecentIDTemplate, QStringList{tessel::ProgramFolder() + strID});
    }
    // A program folder without them leaves the settings as they were.
    {
        ConsoleFixture f(Root());
        // The temporary folder exists but holds no templates, so the look-up of the defaults finds
        // nothing and both the path and the recent list must stay empty.
        f.info.strAppFolder = Root();
        f.Make();
        QVERIFY(f.info.strFunTemplate.isEmpty());
        QVERIFY(f.info.lstRecentFunTemplate.isEmpty());
    }
    // A set path stays, even when its file is missing.
    {
        ConsoleFixture f(Root());
        // A path is set whose file does not exist. The default must not take its place, and it
        // must not enter the recent list either.
        f.info.strFunTemplate = Root() + QStringLiteral("/gone.kvs");
        f.Make();
        QCOMPARE(f.info.strFunTemplate, Root() + QStringLiteral("/gone.kvs"));
        QVERIFY(f.info.lstRecentFunTemplate.isEmpty());
    }
}

// The mask is the union of the sizes the printers can deliver, as bits. Paper 8 gives 8 + 4 + 1 =
// 13, since 6x8 and 4x6 are cut from it; paper 4 gives 4 + 1 = 5; papers 1 and 2 add up to 3. A
// printer with paper 0 adds nothing.
void TestConsole::printersPaperMask_data()
{
    QTest::addColumn<QList<int>>("papers");
    QTest::addColumn<int>("mask");
    QTest::newRow("none") << QList<int>{} << 0;
    QTest::newRow("no paper") << QList<int>{0, 0} << 0;
    QTest::newRow("6x9 also gives 6x8 and 4x6") << QList<int>{8} << 13;
    QTest::newRow("6x8 also gives 4x6") << QList<int>{4} << 5;
    QTest::newRow("4x6 and 5x7") << QList<int>{1, 2} << 3;
    QTest::newRow("8x12") << QList<int>{32} << 32;
}

void TestConsole::printersPaperMask()
{
    QFETCH(QList<int>, papers);
    ConsoleFixture f(Root());
    for (int i = 0; i < papers.size(); ++i)
        f.printers.insert(QStringLiteral("S%1").arg(i), Printer(QStringLiteral("P%1").arg(i), i, papers.at(i)));
    QTEST(f.Make()->GetPrintersPaperMask(), "mask");
}

// The table is a hash, whose order of iteration is arbitrary, so the list has to be ordered by
// slot and not by the order of insertion. An unbound printer has slot -1 and gets no entry.
void TestConsole::printerListNumbersBySlot()
{
    ConsoleFixture f(Root());
    // Bound to slots 1 and 0 (in the table's order of rows), one without a slot.
    f.printers.insert(QStringLiteral("S-B"), Printer(QStringLiteral("Second"), 1, 8));
    f.printers.insert(QStringLiteral("S-A"), Printer(QStringLiteral("First"), 0, 8));
    f.printers.insert(QStringLiteral("S-X"), Printer(QStringLiteral("Unbound"), -1, 8));
    // A status other than the expected one, so that the 0x80 compared at the end must have been
    // set while the console was made.
    f.printers[QStringLiteral("S-A")].ulPrinterStatus = 3;
    CMainCtrlDialog* c = f.Make();
    CPrintersListWidget* pList = c->PrinterListWidget;
    QCOMPARE(pList->count(), 3);
    QVERIFY(pList->item(0)->isSelected());
    // The first entry stands before the printers and carries -1 where they carry a slot. That
    // gives three entries for two bound printers.
    QCOMPARE(pList->item(0)->data(Qt::UserRole).toInt(), -1);
    // Row r holds slot r - 1 in the user role and r itself in the user role plus 4: row 1 is slot
    // 0, "First", and row 2 is slot 1, "Second".
    for (int row = 1; row < 3; ++row) {
        QCOMPARE(pList->item(row)->data(Qt::UserRole).toInt(), row - 1);
        QCOMPARE(pList->item(row)->data(Qt::UserRole + 4).toInt(), row);
    }
    QVERIFY(pList->item(1)->toolTip().contains(QStringLiteral("First")));
    for (const MINILAB_PRINTER_INFO& printer : qAsConst(f.printers)) {
        QCOMPARE(printer.iPrinterIndex, printer.iSlotIndex);
        QCOMPARE(printer.ulPrinterStatus, 0x80u);
    }
    QVERIFY(pList->isHidden());
}

// Paper and wanted are masks of the same bits. A printer suits if at least one wanted size can be
// had from its paper, directly or by cutting; the reverse does not hold, so paper 4 cannot serve a
// wanted 8.
void TestConsole::insertPrinterItemPaper_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<bool>("suits");
    QTest::newRow("any paper, none loaded") << 0 << 0 << true;
    QTest::newRow("6x9 for 6x9") << 8 << 8 << true;
    QTest::newRow("6x9 for 6x8") << 8 << 4 << true;
    QTest::newRow("6x9 for 4x6") << 8 << 1 << true;
    QTest::newRow("6x8 for 4x6") << 4 << 1 << true;
    QTest::newRow("6x8 not for 6x9") << 4 << 8 << false;
    // Wanted 5 is 4x6 or 6x8. Paper 1 provides just the first of them, and one match is enough.
    QTest::newRow("4x6 for 4x6 or 6x8") << 1 << 5 << true;
    QTest::newRow("4x6 not for 5x7") << 1 << 2 << false;
}

void TestConsole::insertPrinterItemPaper()
{
    QFETCH(int, paper);
    QFETCH(int, wanted);
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    // The only printer sits in slot 2. The first call asks for number 5 and must fail without
    // adding an item, which the count below would show.
    printers.insert(QStringLiteral("S"), Printer(QStringLiteral("P"), 2, paper));
    QListWidget list;
    list.addItem(QStringLiteral("first"));
    QVERIFY(!InsertPrinterItem(&list, 5, QSize(120, 100), &printers, 0)); // no such number
    QTEST(InsertPrinterItem(&list, 2, QSize(120, 100), &printers, wanted), "suits");
    QFETCH(bool, suits);
    QCOMPARE(list.count(), suits ? 2 : 1);
    if (suits) {
        // The user role holds the printer's number, 2, and the user role plus 4 holds the item's
        // row, 1, behind the entry that was there before. The two differ here on purpose, so a
        // mix-up shows.
        QCOMPARE(list.item(1)->data(Qt::UserRole).toInt(), 2);
        QCOMPARE(list.item(1)->data(Qt::UserRole + 4).toInt(), 1);
        const QIcon icon = list.item(1)->icon();
        const QImage normal = icon.pixmap(QSize(120, 100), QIcon::Normal).toImage();
        const QImage selected = icon.pixmap(QSize(120, 100), QIcon::Selected).toImage();
        QCOMPARE(normal.size(), QSize(120, 100));
        // Pixel (1, 50) lies on the left edge. It is transparent in the normal picture and
        // coloured in the selected one, while the middle of the selected picture is still
        // transparent: the selection is a frame, not a filled area.
        QCOMPARE(qAlpha(normal.pixel(1, 50)), 0);
        QCOMPARE(QColor(selected.pixel(1, 50)).rgb(), QColor(247, 148, 28).rgb());
        QCOMPARE(qAlpha(selected.pixel(60, 50)), 0);
    }
}

// An order file may be shared by several works. The last column places a second work of the same
// order among the open works or among the sent ones; either must hold the order file back.
void TestConsole::finishedWorkDestroyed_data()
{
    QTest::addColumn<QString>("kiosk");
    QTest::addColumn<bool>("markPrinted");
    QTest::addColumn<QString>("sharedWith"); // a work of the same order: "edit", "sent" or none
    QTest::newRow("kiosk order") << "Kiosk 7" << true << "";
    QTest::newRow("station work") << "" << false << "";
    QTest::newRow("order still open in another work") << "Kiosk 7" << true << "edit";
    QTest::newRow("order still printing in another work") << "Kiosk 7" << false << "sent";
}

// A work without jobs and size flags counts as finished: a listing takes it out of the print list,
// removes its restore folder and, for a kiosk order no other work shares, emits moveXmlToFolder.
// The test goes through these effects first for pDone and then for pBusy.
void TestConsole::finishedWorkDestroyed()
{
    QFETCH(QString, kiosk);
    QFETCH(bool, markPrinted);
    QFETCH(QString, sharedWith);
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S-A"), Printer(QStringLiteral("First"), 0, 8));
    CMainCtrlDialog* c = f.Make();
    QSignalSpy moved(c, &CMainCtrlDialog::moveXmlToFolder);
    // A work whose jobs are all finished: the main window has cleared its
    // jobs and size flags.
    MINILAB_WORK_INFO* pDone = f.Work(kiosk);
    pDone->strTimeStamp = QStringLiteral("240101120000000");
    pDone->strOrderXml = Root() + QStringLiteral("/incoming/order.xml");
    pDone->boMarkPrinted = markPrinted;
    const QString strRestore = f.info.strPrintJobFolder + QStringLiteral("/Restore/") + pDone->strTimeStamp;
    WriteFile(strRestore + QStringLiteral("/1.kvs"));
    // A hidden file is easily passed over when a folder is emptied, and the folder would then
    // remain. The check that strRestore is gone covers this.
    WriteFile(strRestore + QStringLiteral("/.hidden"));
    // A work still printing stays.
    MINILAB_WORK_INFO* pBusy = f.Work(kiosk);
    // One job with its size flag set is enough to keep the work in the print list until both are
    // cleared below.
    f.Job(pBusy, 6, false, QStringLiteral("S-A"));

    if (sharedWith == "edit") {
        // The one-picture work printed from it left the rest open.
        auto* pOpen = new MINILAB_WORK_INFO;
        pOpen->strKioskName = kiosk;
        pOpen->strOrderXml = pDone->strOrderXml;
        f.lstEdit.append(pOpen);
    } else if (sharedWith == "sent") {
        pBusy->strOrderXml = pDone->strOrderXml;
    }

    c->RefreshJobList(false);
    // pDone is not touched from here on, as the listing has taken it out. The later checks use
    // strings that were built before the call.
    QCOMPARE(f.lstPrint, QList<MINILAB_WORK_INFO*>{pBusy});
    QVERIFY(!QFileInfo::exists(strRestore));
    if (!sharedWith.isEmpty()) {
        // The order and the other work's pictures stay; the last work of it
        // moves it.
        QCOMPARE(moved.count(), 0);
        // Clearing the busy work's job and flag finishes it too. It is then the last work of the
        // order, so the next listing emits the signal, once. In the "edit" case the open work
        // remains and nothing is emitted.
        if (sharedWith == "sent") {
            pBusy->pJobs[6] = nullptr;
            pBusy->boSize[6] = false;
            c->RefreshJobList(false);
            QCOMPARE(moved.count(), 1);
            QCOMPARE(moved.at(0).at(0).toString(), Root() + QStringLiteral("/incoming/order.xml"));
        }
        return;
    }
    // Just the work's own folder goes; the Restore folder above it must stay, as other works keep
    // theirs there.
    QVERIFY(QFileInfo::exists(f.info.strPrintJobFolder + QStringLiteral("/Restore")));
    // A work of the station itself has no kiosk name, so its order file is not handed on, although
    // strOrderXml is set in this test.
    if (kiosk.isEmpty()) {
        QCOMPARE(moved.count(), 0);
    } else {
        // The arguments are the order file, the target folder and the mark-printed flag, which
        // must arrive as the work carried it.
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(0).toString(), Root() + QStringLiteral("/incoming/order.xml"));
        QCOMPARE(moved.at(0).at(1).toString(), f.info.strProcessFolder + QStringLiteral("/BackupJobPrinted"));
        QCOMPARE(moved.at(0).at(2).toBool(), markPrinted);
    }
    QCOMPARE(c->PrintJobsTableWidget->rowCount(), 1);
    // Listing again destroys nothing more and hands nothing on twice.
    c->RefreshJobList(false);
    // A listing can run at any time, so a second one must change nothing: the signal count stays
    // at 0 or 1 and the busy work is still there.
    QCOMPARE(moved.count(), kiosk.isEmpty() ? 0 : 1);
    QCOMPARE(f.lstPrint.size(), 1);

    // The last job of the busy work finishes.
    pBusy->pJobs[6] = nullptr;
    // Pointer and flag are cleared together, as either one left set would keep the work. The job
    // object itself belongs to the fixture's job list, which deletes it later.
    pBusy->boSize[6] = false;
    c->RefreshJobList(false);
    QVERIFY(f.lstPrint.isEmpty());
    QCOMPARE(c->PrintJobsTableWidget->rowCount(), 0);
}

// The time stamp is used as a folder name below Restore. Each row is a name that is not one plain
// folder directly inside it, and for each the removal must be refused.
void TestConsole::restoreFolderStaysInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty: the Restore folder itself") << "";
    QTest::newRow("parent") << "..";
    QTest::newRow("climbs out") << "../printjob";
    QTest::newRow("two components") << "a/b";
    QTest::newRow("back-slash") << "..\\x";
    QTest::newRow("link out") << "link";
}

void TestConsole::restoreFolderStaysInside()
{
    QFETCH(QString, name);
    ConsoleFixture f(Root());
    const QString strRestore = f.info.strPrintJobFolder + QStringLiteral("/Restore");
    // The kept files stand where a wrong removal would reach: Restore itself for the empty name,
    // its parent for "..", the nested folder for "a/b" and the link's target for "link".
    const QStringList lstKept{strRestore + QStringLiteral("/other.kvs"), f.info.strPrintJobFolder + QStringLiteral("/keep.txt"),
                              strRestore + QStringLiteral("/a/b/keep.kvs"), Root() + QStringLiteral("/outside/keep.jpg")};
    for (const QString& strFile : lstKept)
        WriteFile(strFile);
    // The link can only be made now, because the loop above creates both the Restore folder and
    // the outside folder. Its name is a plain one, so the name alone does not tell that it leads
    // out.
    QVERIFY(QFile::link(Root() + QStringLiteral("/outside"), strRestore + QStringLiteral("/link")));
    CMainCtrlDialog* c = f.Make();
    MINILAB_WORK_INFO* pWork = f.Work();
    pWork->strTimeStamp = name;
    c->RefreshJobList(false);
    QVERIFY(f.lstPrint.isEmpty()); // the work goes all the same
    // All files are checked in every row, not just the one its name aims at, and the failure text
    // names the file that was lost.
    for (const QString& strFile : lstKept)
        QVERIFY2(QFileInfo::exists(strFile), qPrintable(strFile));
}

// Three reasons keep a work without listed jobs alive: it is already closed (state 3), a listing
// with the flag set has just closed it, or a job still points to it.
void TestConsole::workWithJobsListed()
{
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S-A"), Printer(QStringLiteral("First"), 0, 8));
    CMainCtrlDialog* c = f.Make();
    // A closed work is neither listed nor destroyed; a work marked closed by
    // a listing with the flag set stays as well.
    MINILAB_WORK_INFO* pClosed = f.Work();
    pClosed->iState = 3;
    MINILAB_WORK_INFO* pEmpty = f.Work();
    c->RefreshJobList(true);
    // The flag turns the destruction into a mark: the empty work goes from state 2 to 3 and stays
    // in the list, also through the following listing without the flag.
    QCOMPARE(pEmpty->iState.load(), 3);
    QCOMPARE(f.lstPrint.size(), 2);
    c->RefreshJobList(false);
    QCOMPARE(f.lstPrint.size(), 2);
    // A job whose size flag was cleared still refers to its work, which stays.
    MINILAB_WORK_INFO* pStale = f.Work();
    f.Job(pStale, 0, false, QStringLiteral("S-A"));
    // The flag says that the slot is empty while pJobs[0] is still set. If the work were destroyed
    // on the flag alone, the job's pWork would point to freed memory.
    pStale->boSize[0] = false;
    c->RefreshJobList(false);
    QVERIFY(f.lstPrint.contains(pStale));
}

// Rows follow the works in list order, then the size slots, with the plain job before the matte
// one. The first work gives rows 0 to 2 (slot 0 plain, slot 0 matte, slot 4), the withdrawn job
// gives none, and the kiosk job comes to row 3.
void TestConsole::jobRows()
{
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S-A"), Printer(QStringLiteral("First"), 0, 8));
    f.printers.insert(QStringLiteral("S-B"), Printer(QStringLiteral("Second"), 1, 4));
    CMainCtrlDialog* c = f.Make();
    MINILAB_WORK_INFO* pFirst = f.Work();
    MINILAB_JOB_INFO* p4x6 = f.Job(pFirst, 0, false, QStringLiteral("S-A"));
    MINILAB_JOB_INFO* p4x6Matte = f.Job(pFirst, 0, true, QStringLiteral("S-A"));
    MINILAB_JOB_INFO* p8x10 = f.Job(pFirst, 4, false, QStringLiteral("S-B"));
    p4x6->iPriority = 3;
    p4x6Matte->iPriority = 0;
    p8x10->boCancelled = true;
    p8x10->iErrorState = 1;
    p4x6->iCount = 12;
    p4x6->strQueueTime = QStringLiteral("2024/1/2 10:11:12");
    MINILAB_WORK_INFO* pWithdrawn = f.Work();
    f.Job(pWithdrawn, 1, false, QStringLiteral("S-A"))->boWithdrawn = true;
    MINILAB_WORK_INFO* pKiosk = f.Work(QStringLiteral("Kiosk 7"));
    MINILAB_JOB_INFO* pKioskJob = f.Job(pKiosk, 2, false, QStringLiteral("S-B"));
    pKioskJob->iErrorState = 2;

    c->RefreshJobList(false);
    CJobTableWidget* t = c->PrintJobsTableWidget;
    QCOMPARE(t->rowCount(), 4);
    // The number cell of a work spans all its rows: the first work has three jobs, so it covers
    // rows 0 to 2.
    QCOMPARE(t->rowSpan(0, 0), 3);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(t->item(3, 0)->text(), QStringLiteral("3")); // the withdrawn work still takes a number
    // Priority 3 is shown as "P3" and priority 0 as a dash; the cell of the cancelled job is
    // empty.
    QCOMPARE(t->item(0, 1)->text(), QStringLiteral("P3"));
    QCOMPARE(t->item(1, 1)->text(), QStringLiteral("-"));
    QCOMPARE(t->item(2, 1)->text(), QString());
    QCOMPARE(t->item(2, 2)->text(), QStringLiteral("Second"));
    QCOMPARE(t->item(0, 3)->text(), QStringLiteral("Self"));
    QCOMPARE(t->item(3, 3)->text(), QStringLiteral("Kiosk 7"));
    QCOMPARE(t->item(0, 4)->text(), QStringLiteral("2024/1/2 10:11:12"));
    QCOMPARE(t->item(0, 5)->text(), QStringLiteral("12"));
    // The size is stored as a bit, 1 shifted by the slot: slot 0 gives 1 and slot 4 gives 16.
    QCOMPARE(t->item(1, 0)->data(Qt::UserRole + 1).toInt(), 1);
    QCOMPARE(t->item(2, 0)->data(Qt::UserRole + 1).toInt(), 16);
    QCOMPARE(t->item(2, 0)->data(Qt::UserRole + 2).toString(), QStringLiteral("S-B"));
    // The cell carries the job's address as a number, and the job in turn records its row in
    // iTableRow. The two must agree, or an action on a row would reach another job.
    QCOMPARE(t->item(2, 5)->data(Qt::UserRole + 3).toULongLong(), quint64(reinterpret_cast<quintptr>(p8x10)));
    QCOMPARE(p8x10->iTableRow, 2);
    QCOMPARE(pKioskJob->iTableRow, 3);

    // Column 6 holds a widget and not an item. The cast gives null if there is no status cell, so
    // the cells are verified before use.
    auto cell = [&](int iRow) { return qobject_cast<CPrintStatus*>(t->cellWidget(iRow, 6)); };
    QVERIFY(cell(0) && cell(2) && cell(3));
    QCOMPARE(cell(0)->m_StatusLabel->text(), QStringLiteral("Pending"));
    // A cancelled job shows that it is being deleted and has its delete button disabled, so it
    // cannot be cancelled a second time. The pending job in row 0 keeps its button.
    QCOMPARE(cell(2)->m_StatusLabel->text(), QStringLiteral("Deleting..."));
    QVERIFY(!cell(2)->m_DelJobButton->isEnabled());
    QVERIFY(cell(0)->m_DelJobButton->isEnabled());
    QVERIFY(!cell(2)->m_ReprintJobButton->isHidden()); // failed: a reprint is offered
    QVERIFY(cell(3)->m_ReprintJobButton->isHidden());  // held: none
    // The button is 25 wide and ends at the cell's right edge: 295 + 25 = 320.
    QCOMPARE(cell(2)->m_DelJobButton->geometry(), QRect(295, 0, 25, 25));
    QCOMPARE(cell(2)->m_iSizeSlot, 4);
    QCOMPARE(cell(2)->m_pJobInfo, p8x10);

    // A single printer chosen: the other printer's jobs take no row.
    c->m_iSelectPrinter = 0;
    // An index other than -1 means that one printer is chosen, and this serial then selects the
    // jobs. S-B has the 8x10 job and the kiosk job, so two rows remain. The works keep their
    // numbers 1 and 3, and the first work's span shrinks to the one row still shown.
    c->m_strSelectPrinter = QStringLiteral("S-B");
    c->RefreshJobList(false);
    QCOMPARE(t->rowCount(), 2);
    QCOMPARE(t->item(0, 0)->text(), QStringLiteral("1"));
    QCOMPARE(t->item(1, 0)->text(), QStringLiteral("3"));
    QCOMPARE(t->rowSpan(0, 0), 1);
}

// The lock is kept on the job and not just on the button, so it survives a table that does not
// show the job yet and a listing that builds the cells anew.
void TestConsole::setJobRowEnabledBeyondTable()
{
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S-A"), Printer(QStringLiteral("First"), 0, 8));
    CMainCtrlDialog* c = f.Make();
    MINILAB_JOB_INFO* pJob = f.Job(f.Work(), 0, false, QStringLiteral("S-A"));
    // A null job must be accepted and do nothing.
    c->SetJobRowEnabled(nullptr, false);
    // The table has no rows yet, so row 5 has no cell. The call must not look one up there but
    // only set the lock.
    pJob->iTableRow = 5;
    c->SetJobRowEnabled(pJob, false); // beyond the table: only recorded
    QVERIFY(pJob->bDeleteLocked);
    c->RefreshJobList(false);
    auto* pCell = qobject_cast<CPrintStatus*>(c->PrintJobsTableWidget->cellWidget(0, 6));
    QVERIFY(pCell);
    // The button was disabled while the listing built the cell, from the lock recorded before. The
    // listing has also set iTableRow to the real row, so the next call reaches this button
    // directly.
    QVERIFY(!pCell->m_DelJobButton->isEnabled());
    c->SetJobRowEnabled(pJob, true);
    QVERIFY(!pJob->bDeleteLocked);
    QVERIFY(pCell->m_DelJobButton->isEnabled());
}

// The states depend on the open works, the queued works and the waiting kiosk orders. The test
// changes these lists step by step and asks for an update after each change, since the lists
// themselves notify nobody.
void TestConsole::buttonStates()
{
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S-A"), Printer(QStringLiteral("First"), 0, 8));
    CMainCtrlDialog* c = f.Make();
    c->UpdateButtonStates();
    QVERIFY(!c->ResumeWorkButton->isEnabled());
    QVERIFY(c->OpenFileButton->isEnabled());
    QVERIFY(c->ConfigurationButton->isEnabled());
    QVERIFY(!c->m_KioskButtonTimer.isActive());

    // One open work and two queued ones.
    f.lstEdit.append(new MINILAB_WORK_INFO);
    // Each call queues a work of its own with one job, so two works are printing beside the open
    // one.
    f.Job(f.Work(), 0, false, QStringLiteral("S-A"));
    f.Job(f.Work(), 0, false, QStringLiteral("S-A"));
    // Enabled by hand to show which call decides: UpdateButtonStates() leaves the button as it is,
    // and only UpdateConfigurationButton() disables it while works are present.
    c->ConfigurationButton->setEnabled(true);
    c->UpdateButtonStates();
    QVERIFY(c->ResumeWorkButton->isEnabled());
    QVERIFY(!c->OpenFileButton->isEnabled());
    QVERIFY(c->ConfigurationButton->isEnabled()); // kept
    c->UpdateConfigurationButton();
    QVERIFY(!c->ConfigurationButton->isEnabled());

    // The open work is sent while the others print (as a restart's restore
    // sends the works it showed open): a new job may be started again.
    delete f.lstEdit.takeLast();
    // Now there are three queued works and no open one. Resume has nothing to resume and is
    // disabled, while opening files is allowed again: the queued works alone do not block it.
    f.Job(f.Work(), 0, false, QStringLiteral("S-A"));
    c->UpdateButtonStates();
    QVERIFY(!c->ResumeWorkButton->isEnabled());
    QVERIFY(c->OpenFileButton->isEnabled());

    // A waiting kiosk order makes the kiosk button blink.
    f.lstKioskOrders << QStringLiteral("order.xml");
    c->UpdateButtonStates();
    QVERIFY(c->m_KioskButtonTimer.isActive());
    QCOMPARE(c->m_KioskButtonTimer.interval(), 400);
    // The button goes down and up with the 400 ms timer. The wait therefore polls for the moment
    // it is down, with ample room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(c->OXMButton->isDown(), 5000);
    f.lstKioskOrders.clear();
    c->UpdateButtonStates();
    // Stopping the timer is not enough: if the last tick left the button pressed, it would stay
    // down. Both are checked.
    QVERIFY(!c->m_KioskButtonTimer.isActive());
    QVERIFY(!c->OXMButton->isDown());
}

// Laid out from the right edge of 320: the delete button at 320 - 25 = 295, the reprint button at
// 295 - 35 = 260 and the label ending 5 before the leftmost button, so 255 wide with a reprint
// button and 290 without.
void TestConsole::statusCellResize()
{
    CPrintStatus cell;
    cell.resize(320, 26);
    cell.m_bReprint = true;
    // The cell is never shown, and Qt holds back the resize event of a hidden widget. It is sent
    // by hand here, and again after the flag changes, because the layout is made in answer to it.
    QResizeEvent e(QSize(320, 26), QSize());
    QCoreApplication::sendEvent(&cell, &e);
    QCOMPARE(cell.m_DelJobButton->x(), 295);
    QCOMPARE(cell.m_ReprintJobButton->x(), 260);
    QCOMPARE(cell.m_StatusLabel->width(), 255);
    cell.m_bReprint = false;
    QCoreApplication::sendEvent(&cell, &e);
    QCOMPARE(cell.m_StatusLabel->width(), 290);
}

void TestConsole::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("openFile");
    QTest::addColumn<QRect>("setting");
    QTest::addColumn<QRect>("typeCombo");
    QTest::addColumn<QRect>("quit");
    QTest::addColumn<QRect>("copyRight");
    QTest::addColumn<QSize>("logo");
    QTest::newRow("1024x768") << QSize(1024, 768) << QRect(85, 350, 416, 140) << QRect(669, 512, 270, 140)
                              << QRect(668, 265, 100, 25) << QRect(979, 5, 45, 25) << QRect(362, 712, 300, 40)
                              << QSize(364, 50);
    QTest::newRow("1680x1050 large") << QSize(1680, 1050) << QRect(200, 470, 620, 200) << QRect(1080, 700, 400, 200)
                                     << QRect(1110, 375, 100, 25) << QRect(1635, 5, 45, 25)
                                     << QRect(640, 940, 400, 40) << QSize(540, 74);
    QTest::newRow("1680x1049 normal") << QSize(1680, 1049) << QRect(413, 350, 416, 140) << QRect(997, 512, 270, 140)
                                      << QRect(1160, 265, 100, 25) << QRect(1635, 5, 45, 25)
                                      << QRect(690, 712, 300, 40) << QSize(364, 50);
    QTest::newRow("1679x1050 normal") << QSize(1679, 1050) << QRect(412, 350, 416, 140) << QRect(996, 512, 270, 140)
                                      << QRect(1157, 265, 100, 25) << QRect(1634, 5, 45, 25)
                                      << QRect(689, 712, 300, 40) << QSize(364, 50);
    QTest::newRow("1920x1080 large") << QSize(1920, 1080) << QRect(320, 470, 620, 200) << QRect(1200, 700, 400, 200)
                                     << QRect(1290, 375, 100, 25) << QRect(1875, 5, 45, 25)
                                     << QRect(760, 940, 400, 40) << QSize(540, 74);
}

void TestConsole::layout()
{
    QFETCH(QSize, size);
    // The parent has a size that no row uses, so the expected places can only come from resizing
    // the console itself.
    ConsoleFixture f(Root(), QSize(800, 600));
    CMainCtrlDialog* c = f.Make();
    // Start large and resize, so that a change of variant is laid out too.
    c->resize(QSize(1920, 1080));
    c->show();
    // The members follow the resize event, which may arrive after show() returns. Without this
    // wait the next resize could overtake the large layout, and the change of variant would not be
    // tested.
    QTRY_COMPARE(c->m_iWidth, 1920);
    c->resize(size);
    QTRY_COMPARE(QSize(c->m_iWidth, c->m_iHeight), size);
    QTEST(c->OpenFileButton->geometry(), "openFile");
    QTEST(c->SettingButton->geometry(), "setting");
    QTEST(c->PrintPaperTypeComboBox->geometry(), "typeCombo");
    QTEST(c->QuitButton->geometry(), "quit");
    QTEST(c->CopyRightLabel->geometry(), "copyRight");
    QTEST(c->LogoLabel->size(), "logo");
    QFETCH(QSize, logo);
    // The logo's width tells the variants apart: 540 belongs to the large picture and 364 to the
    // normal one.
    const QString strLogo = logo.width() == 540 ? QStringLiteral("logo_large.png") : QStringLiteral("logo.png");
    const QPixmap expected(tessel::ProgramFolder() + QLatin1Char('/') + strLogo);
    QVERIFY(!expected.isNull());
    QCOMPARE(c->LogoLabel->pixmap().size(), expected.size());
    // The mark (what the picture draws) stands in the console's middle, over
    // the centred welcome text.
    const QImage drawn = c->LogoLabel->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    // The bounds start crossed, left at the width and right at -1. A picture without any visible
    // pixel leaves them so and fails the check after the loop instead of giving a false middle.
    int iLeft = drawn.width();
    int iRight = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) > 0) {
                iLeft = std::min(iLeft, x);
                iRight = std::max(iRight, x);
            }
    QVERIFY(iRight >= iLeft);
    // The right column is inclusive, hence the + 1: columns 10 to 19 have their middle at 15.
    // Adding the label's x turns it into a place in the console.
    const int iMiddle = c->LogoLabel->x() + (iLeft + iRight + 1) / 2;
    // Two pixels are allowed for the rounding of the halves, here and in the label's own place.
    QVERIFY2(std::abs(iMiddle - size.width() / 2) <= 2,
             qPrintable(QStringLiteral("the mark's middle at %1, the console's at %2").arg(iMiddle).arg(size.width() / 2)));
}

// Languages 0, 3 and 17 have sheets of their own here; 18, 30 and 99 get the English one. The
// "_1680" sheet needs both limits: 1680x1049 and 1679x1200 miss one each, while 1680x1050 just
// meets them.
void TestConsole::skinSheet_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("0 English") << 0 << QSize(1280, 1024) << "Skins/CMainCtrlDialog/skin_eng.qss";
    QTest::newRow("3 French, wide") << 3 << QSize(1920, 1080) << "Skins/CMainCtrlDialog/skin_fre_1680.qss";
    QTest::newRow("17 Turkish") << 17 << QSize(1680, 1049) << "Skins/CMainCtrlDialog/skin_tur.qss";
    QTest::newRow("18 English sheet") << 18 << QSize(1679, 1200) << "Skins/CMainCtrlDialog/skin_eng.qss";
    QTest::newRow("99 English sheet, wide") << 99 << QSize(1680, 1050) << "Skins/CMainCtrlDialog/skin_eng_1680.qss";
    QTest::newRow("30 English sheet") << 30 << QSize(1024, 768) << "Skins/CMainCtrlDialog/skin_eng.qss";
}

void TestConsole::skinSheet()
{
    QFETCH(int, language);
    QFETCH(QSize, size);
    // The path is worked out by a static function from language and size, so no console has to be
    // made, and languages beyond the known ones can be tried freely.
    QTEST(CMainCtrlDialog::SkinSheetPath(uint8_t(language), size.width(), size.height()), "sheet");
}

// A QDialog rejects itself on Escape by default, which would close the start screen under the
// operator. The console must swallow the key: no rejected signal, and it stays visible.
void TestConsole::escapeDoesNothing()
{
    ConsoleFixture f(Root());
    CMainCtrlDialog* c = f.Make();
    c->show();
    QSignalSpy rejected(c, &QDialog::rejected);
    QTest::keyClick(c, Qt::Key_Escape);
    QCOMPARE(rejected.count(), 0);
    QVERIFY(c->isVisible());
}

// The whole edit folder is handed over as a list with one entry, not file by file, and the second
// argument is false. The folder need not exist for that.
void TestConsole::editModeEmitsOneFolder()
{
    ConsoleFixture f(Root());
    f.info.strEditFolder = Root() + QStringLiteral("/SaveEdit");
    CMainCtrlDialog* c = f.Make();
    QSignalSpy spy(c, &CMainCtrlDialog::loadFiles_Edit_Mode);
    c->StartEditMode();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{Root() + QStringLiteral("/SaveEdit")});
    QCOMPARE(spy.at(0).at(1).toBool(), false);
}

void TestConsole::releaseTwice()
{
    ConsoleFixture f(Root());
    CMainCtrlDialog* c = f.Make();
    // A QPointer becomes null when its object is deleted, so it tells a destroyed widget from one
    // that the console has merely let go of.
    QPointer<QLabel> pTitle = c->TitleLabel;
    QPointer<QPushButton> pQuit = c->QuitButton;
    c->ReleaseWidgets();
    QVERIFY(!pTitle);
    QVERIFY(!c->PrintJobsTableWidget && !c->PrinterListWidget && !c->OpenFileButton);
    QVERIFY(pQuit); // left to the console
    // The first call has cleared the members of the widgets it removed, so the second finds null
    // pointers and must get through without deleting anything again. The chosen printer is back at
    // -1, for none.
    c->ReleaseWidgets();
    QCOMPARE(c->m_iSelectPrinter, -1);
}

namespace {

// Call this before the console is made, as the server is set up then. A failing QVERIFY leaves
// just this helper: the test is marked as failed while its caller goes on.
void WriteKioskSettings(const QMap<QString, QString>& values)
{
    const QString strFile = tessel::DataHome() + QStringLiteral("/Kelv/Orrery2/N480BackendSet.xml");
    QDir().mkpath(QFileInfo(strFile).absolutePath());
    CKVTool5 tool;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), it.key(), it.value(), strFile));
}

} // namespace

void TestConsole::kioskServerUploads()
{
    // The port is asked for at run time so that a server already running on the machine does not
    // get in the way; 0 means that none was found.
    const quint16 port = ftptest::FreeTcpPort();
    QVERIFY(port != 0);
    WriteKioskSettings({{"ConnectToZelvio", "1"}, {"FtpPortNum", QString::number(port)}});
    ConsoleFixture f(Root());
    // This folder is what the server offers, so it exists before the server starts. An upload to
    // /Order1/order.xml must appear below it under the same path.
    QDir().mkpath(f.info.strIncomeFolder);
    CMainCtrlDialog* c = f.Make();
    QVERIFY(c->FileServer());
    // The object exists as soon as the console is made, but the server comes up later. An upload
    // sent before it reports ready would be refused.
    QTRY_VERIFY_WITH_TIMEOUT(c->FileServer()->GetFtpStatue(), 10000);
    const QString strSource = Root() + QStringLiteral("/order.xml");
    WriteFile(strSource, "<Kelv/>");
    const ftptest::CurlResult r =
        ftptest::RunCurl({QStringLiteral("-u"), QStringLiteral("Kelv:9617"), QStringLiteral("--ftp-create-dirs"),
                          QStringLiteral("-T"), strSource, ftptest::Url(port, QStringLiteral("/Order1/order.xml"))});
    QVERIFY2(r.iExitCode == 0, r.err.constData());
    QCOMPARE(ftptest::ReadAll(f.info.strIncomeFolder + QStringLiteral("/Order1/order.xml")), QByteArray("<Kelv/>"));
    // A wrong password is refused.
    const ftptest::CurlResult refused =
        ftptest::RunCurl({QStringLiteral("-u"), QStringLiteral("Kelv:0000"), QStringLiteral("-T"), strSource,
                          ftptest::Url(port, QStringLiteral("/x.xml"))});
    // A refused login must fail on the sender's side and also leave no file behind, not even an
    // empty one.
    QVERIFY(refused.iExitCode != 0);
    QVERIFY(!QFileInfo::exists(f.info.strIncomeFolder + QStringLiteral("/x.xml")));
    // Destroying the console has to stop the server as well. The listing request that follows uses
    // the right login, so its failure means that nobody answers on the port any more.
    f.console.reset();
    QVERIFY(ftptest::RunCurl({QStringLiteral("-u"), QStringLiteral("Kelv:9617"), ftptest::Url(port, "/")}, 15000)
                .iExitCode != 0);
}

// The switch is read as a number: any text that is not one counts as off, and "2" is as good as
// "1". It counts only in the kiosk settings, not in the station's own settings file.
void TestConsole::kioskServerSwitch_data()
{
    QTest::addColumn<QString>("connect"); // "-" for none in the kiosk settings
    QTest::addColumn<bool>("ownFileOnly");
    QTest::addColumn<bool>("started");
    QTest::newRow("no settings file") << "-" << false << false;
    QTest::newRow("switched off") << "0" << false << false;
    QTest::newRow("not a number") << "yes" << false << false;
    QTest::newRow("only in the station's own file") << "-" << true << false;
    QTest::newRow("switched on") << "2" << false << true;
}

void TestConsole::kioskServerSwitch()
{
    QFETCH(QString, connect);
    QFETCH(bool, ownFileOnly);
    const quint16 port = ftptest::FreeTcpPort();
    if (connect != QLatin1String("-"))
        WriteKioskSettings({{"ConnectToZelvio", connect}, {"FtpPortNum", QString::number(port)}});
    // The switch is set to "1" in the station's own file while the kiosk settings do not exist. A
    // server started here would mean that the wrong file was read.
    if (ownFileOnly) {
        CKVTool5 tool;
        QDir().mkpath(tessel::UserDataFolder());
        QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("ConnectToZelvio"), QStringLiteral("1"),
                                  tessel::UserDataFolder() + QStringLiteral("/N480BackendSet.xml")));
    }
    ConsoleFixture f(Root());
    QDir().mkpath(f.info.strIncomeFolder);
    CMainCtrlDialog* c = f.Make();
    QTEST(c->FileServer() != nullptr, "started");
    // A server that is switched off is a normal state and is not reported; one that starts has
    // nothing to report either.
    QCOMPARE(m_messages->count(), 0);
}

void TestConsole::kioskServerPluginMissing()
{
    WriteKioskSettings({{"ConnectToZelvio", "1"}, {"FtpPortNum", QString::number(ftptest::FreeTcpPort())}});
    ConsoleFixture f(Root());
    // The switch is on and the port is free, so the missing plug-in is the only reason left for
    // the server not to be there.
    f.info.strAppFolder = Root(); // holds no plug-in
    CMainCtrlDialog* c = f.Make();
    QVERIFY(!c->FileServer());
    QVERIFY(m_messages->texts().contains(QStringLiteral("Create CKvFileServer5() class failed")));
    // The console must remain usable without a server: this update has to get by with the null
    // pointer.
    c->UpdateButtonStates();
}

// A kiosk file server whose port is taken cannot start: the console tells
// the operator and writes a diagnosis row naming the port, each time it
// tries; once the port is free the server starts and nothing more is told.
void TestConsole::kioskServerThatCannotStartIsTold()
{
    QTcpServer holder;
    // Port 0 lets the system choose a free one. The holder must be listening before the console is
    // made, or the server would get the port.
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    const quint16 port = holder.serverPort();
    WriteKioskSettings({{"ConnectToZelvio", "1"}, {"FtpPortNum", QString::number(port)}});
    ConsoleFixture f(Root());
    QDir().mkpath(f.info.strIncomeFolder);
    f.info.strDataFolder = Root() + QStringLiteral("/data");
    const QString strRecords = f.info.strDataFolder + QStringLiteral("/Record.sqlite");
    QDir().mkpath(f.info.strDataFolder);
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Record_Default.sqlite"), strRecords));
    // A copied file takes over the permissions of its source. If the program folder is read-only,
    // the console could not add its diagnosis rows to the copy.
    QFile::setPermissions(strRecords, QFile::ReadOwner | QFile::WriteOwner);
    // Reads the rows anew at each call over a connection that is removed again, so it sees what
    // the console has written since. The inner block destroys the handle before the connection is
    // removed.
    auto notes = [&] {
        QStringList lstNotes;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_console_notes"));
            db.setDatabaseName(strRecords);
            if (db.open()) {
                QSqlQuery query(db);
                query.exec(QStringLiteral("SELECT SystemCodeId, Note FROM System_Diagnosis_Table"));
                while (query.next())
                    lstNotes << query.value(0).toString() + QLatin1Char('|') + query.value(1).toString();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_console_notes"));
        return lstNotes;
    };
    CMainCtrlDialog* c = f.Make();
    // Both outcomes are accepted: no server object at all, or one that is not running.
    QVERIFY(!c->FileServer() || !c->FileServer()->GetFtpStatue());
    // The message and the diagnosis note both name the port in this form. Filtering by it leaves
    // other messages and rows out of the counts.
    const QString strPort = QStringLiteral("port %1").arg(port);
    // Told once the console shows, as the station shows it after making it.
    c->show();
    QTRY_COMPARE(m_messages->texts().filter(strPort).size(), 1);
    QVERIFY2(m_messages->texts().filter(strPort).first().contains(QStringLiteral("in use")),
             qPrintable(m_messages->texts().join('\n')));
    QStringList lstNotes = notes();
    QCOMPARE(lstNotes.filter(strPort).size(), 1);
    // Tried again while the port is still taken: told again.
    c->StartFileServer();
    // Compared without waiting: with the console visible, the failure is told before
    // StartFileServer() returns.
    QCOMPARE(m_messages->texts().filter(strPort).size(), 2);
    QCOMPARE(notes().filter(strPort).size(), 2);
    // The port free: the server starts, nothing more is told.
    holder.close();
    c->StartFileServer();
    QVERIFY(c->FileServer());
    QTRY_VERIFY_WITH_TIMEOUT(c->FileServer()->GetFtpStatue(), 10000);
    // The counts still stand at 2 after the server has come up, so the successful start added
    // neither a message nor a row.
    QCOMPARE(m_messages->texts().filter(strPort).size(), 2);
    QCOMPARE(notes().filter(strPort).size(), 2);
}

void TestConsole::kioskServerFailureToldOverTheConsole_data()
{
    QTest::addColumn<bool>("bTriedAgainWhileShown");
    QTest::newRow("found while the console is made") << false;
    QTest::newRow("found again while it shows") << true;
}

// The failure's box stands over the console: one found while the console is
// made (the station's start) waits until the console is on the screen, and
// is told once; one found while it shows is told at once.
void TestConsole::kioskServerFailureToldOverTheConsole()
{
    QFETCH(bool, bTriedAgainWhileShown);
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::Any, 0));
    WriteKioskSettings({{"ConnectToZelvio", "1"}, {"FtpPortNum", QString::number(holder.serverPort())}});
    ConsoleFixture f(Root());
    QDir().mkpath(f.info.strIncomeFolder);
    const QString strPort = QStringLiteral("port %1").arg(holder.serverPort());
    CMainCtrlDialog* c = nullptr;
    // One entry for each time the failure is told, holding whether the console was visible at that
    // moment. The length of the list gives the number of times, the values give the right moment.
    QList<bool> lstShownWhenTold;
    // Takes the place of the recorder that init() installed. Since c is captured by reference and
    // is assigned only when Make() returns, a message told during the making would be recorded as
    // false.
    tessel::SetMessageRecorder([&](tessel::MessageKind, const QString&, const QString& strText) {
        if (strText.contains(strPort))
            lstShownWhenTold << (c && c->isVisible());
    });
    c = f.Make();
    // The port is already taken, so the start has failed by now, yet nothing may have been told.
    QCOMPARE(lstShownWhenTold, QList<bool>());
    c->show();
    QVERIFY(QTest::qWaitForWindowExposed(c));
    QTRY_COMPARE(lstShownWhenTold, QList<bool>{true});
    if (bTriedAgainWhileShown) {
        c->StartFileServer();
        QCOMPARE(lstShownWhenTold, (QList<bool>{true, true}));
    }
    // Shown again (after a hide), nothing old is told again.
    c->hide();
    c->show();
    // A message that waits for the next turn of the event loop would slip past the count, so the
    // loop is turned once before comparing.
    QCoreApplication::processEvents();
    QCOMPARE(lstShownWhenTold.size(), bTriedAgainWhileShown ? 2 : 1);
    // The recorder refers to locals of this function, so it is taken off while they still exist.
    tessel::SetMessageRecorder({});
}

using KioskSettings = QMap<QString, QString>;

// Missing settings give the defaults. A port that is present but no number gives 0 and not the
// default 45454, while the name beside it still falls back to its own default.
void TestConsole::kioskAnnouncementRecord_data()
{
    QTest::addColumn<KioskSettings>("settings");
    QTest::addColumn<int>("udpPort");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("defaults") << KioskSettings{} << 45454 << "Dezadir" << "";
    QTest::newRow("the station's settings")
        << KioskSettings{{"BroadcastPort", "45999"}, {"KioskName", "Corner Lab"},
                                  {"FtpBroadCastIP", "192.168.7.20"}}
        << 45999 << "Corner Lab" << "192.168.7.20";
    QTest::newRow("port that is no number") << KioskSettings{{"BroadcastPort", "x"}} << 0 << "Dezadir" << "";
}

void TestConsole::kioskAnnouncementRecord()
{
    QFETCH(KioskSettings, settings);
    const quint16 port = ftptest::FreeTcpPort();
    // The switch and the server's port are added to each row's settings, as the record is filled
    // only on the way to a started server. The row itself holds just the announcement's values.
    settings.insert(QStringLiteral("ConnectToZelvio"), QStringLiteral("1"));
    settings.insert(QStringLiteral("FtpPortNum"), QString::number(port));
    WriteKioskSettings(settings);
    ConsoleFixture f(Root());
    QDir().mkpath(f.info.strIncomeFolder);
    CMainCtrlDialog* c = f.Make();
    QVERIFY(c->FileServer());
    const tagKvBroadcastInfo& info = c->BroadcastInfo();
    QTEST(info.udpPort, "udpPort");
    // The record carries two ports: the one the announcement is sent to, taken from the row, and
    // the server's own, which must be the free port chosen above.
    QCOMPARE(info.ftpPort, int(port));
    QTEST(info.stationName, "name");
    QTEST(info.address, "address");
    // The console leaves the announcement off.
    QVERIFY(!c->FileServer()->GetIBStatue());
}

// The console's log command opens the log window modally (through the
// prompt layer) with its two tabs, over the console's data folder.
void TestConsole::logOpensTheLogWindow()
{
    ConsoleFixture f(m_dir->path());
    f.info.strDataFolder = tessel::UserDataFolder();
    QDir().mkpath(f.info.strDataFolder);
    CMainCtrlDialog* pConsole = f.Make();
    int iWindows = 0;
    int iTabs = 0;
    QWidget* pParent = nullptr;
    QString strTitle;
    // The script is called with the dialog while log() is still running. What the test needs is
    // copied out here, because the dialog no longer exists when the call returns.
    tessel::ScopedPromptScript script([&](QDialog* p) {
        if (auto* pLog = qobject_cast<CLogDialog*>(p)) {
            ++iWindows;
            iTabs = pLog->TabBar()->count();
            pParent = pLog->parentWidget();
            strTitle = pLog->windowTitle();
        }
    });
    // The slot is called by its name, and the result is false if there is none. The call runs
    // directly on this thread, so the window has come and gone by the next line.
    QVERIFY(QMetaObject::invokeMethod(pConsole, "log"));
    QCOMPARE(iWindows, 1);
    QCOMPARE(iTabs, 2);
    QCOMPARE(pParent, pConsole);
    QCOMPARE(strTitle, QStringLiteral("Log"));
    // The window is a child of the console, so one left behind at each use would pile up until the
    // console itself goes.
    QVERIFY(!pConsole->findChild<CLogDialog*>());
}

// Supplies main() with an application object and runs the slots of the class. The moc output is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestConsole)
#include "tst_console.moc"
