// The work dialog on the real pool, scene, text document and item list
// plug-ins, headless: construction by screen width and work code, a dialog
// missing a part, the fixed layout and skin, the header texts, the cell
// helpers, the painting of a file work's cell and item 0's first picture.

#include "CKVTBMap5.h"
#include "CKVBIP5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "KVTool5.h"
#include "KvEffectIds.h"
#include "MinilabDialogs.h"
#include "MinilabImageInfo.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "MessageSink.h"
#include "PromptLayer.h"
#include "TestSupport.h"
#include "WorkCellGeometry.h"

#include <QButtonGroup>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using tessel::test::BuiltProgramFolder;

#include "WorkDialogStation.h"

using namespace tessel::test::workdialog;

// Each test builds its own Station, adds works and changes its settings, and only then calls
// Open(), because the dialog takes tabs, texts and buttons from them at construction. A function
// ending in _data feeds the test of the same name, and QFETCH finds its columns by their names.
class TestWorkDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void construction_data();
    void construction();
    void groupsTabsAndButtons();
    void runModesAndAddSize_data();
    void runModesAndAddSize();
    void missingParts_data();
    void missingParts();
    void layout_data();
    void layout();
    void headerTexts();
    void cellHelpers();
    void cellHelpersYMCD();
    void checkFirstPrintSize();
    void loadScaledImage_data();
    void loadScaledImage();
    void fitAndCaption();
    void fileCellPixels_data();
    void fileCellPixels();
    void fileCellControls();
    void lockedThenUnlocked();
    void panoramaReadsOncePerPage();
    void cellsComposedWhenChanged();
    void firstItemPicture();
    void firstItemPictureOverEmbeddedThumbnail_data();
    void firstItemPictureOverEmbeddedThumbnail();
    void kioskCell_data();
    void kioskCell();
};

// A failure here makes Qt Test skip all other tests, so an incomplete program folder shows up as
// one clear failure rather than as many wrong pixels and style sheets.
void TestWorkDialog::initTestCase()
{
    QVERIFY(QFile::exists(BuiltProgramFolder() + "/Skins/CKVWorkImageDlg/common.qss"));
    QVERIFY(QFile::exists(BuiltProgramFolder() + "/Skins/CKVWorkImageDlg/ImgPool5/pass.PNG"));
}

void TestWorkDialog::construction_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("thumb");
    QTest::addColumn<QRect>("pool");
    QTest::addColumn<QString>("sixByN");
    QTest::addColumn<int>("checked"); // size class, -1 none
    // The screen height is the same in every row. On wide screens the pool's height follows from
    // it: 1024 - 200 = 824.
    const int H = 1024;
    // The narrow pool is 1040 wide and centred: (1679 - 1040) / 2 gives 319 in whole numbers.
    const QRect narrow(319, 125, 1040, 630);
    const QRect wide(0, 125, 1680, H - 200);
    // Centred as if it were 1020 wide although it is 1000: (1679 - 1020) / 2 = 329.
    const QRect narrowPano((1679 - 1020) / 2, 125, 1000, 600);
    const QRect widePano(10, 125, 1650, H - 200);
    // The widths 1679 and 1680 sit on either side of the switch to the wide layout. Codes 16 and
    // 17 are the panoramas with one large cell, and code 5 leaves every size unchecked.
    QTest::newRow("1679 4x6") << 1679 << 1 << 6 << 220 << narrow << "6xN" << 0;
    QTest::newRow("1679 code 5") << 1679 << 5 << 6 << 220 << narrow << "6xN" << -1;
    QTest::newRow("1679 6x6") << 1679 << 14 << 6 << 220 << narrow << "6x6" << 6;
    QTest::newRow("1679 6x28") << 1679 << 16 << 1 << 520 << narrowPano << "6x28" << 6;
    QTest::newRow("1679 6xN") << 1679 << 17 << 1 << 520 << narrowPano << "6xN" << 6;
    QTest::newRow("1679 6x5") << 1679 << 23 << 6 << 220 << narrow << "6x5" << 6;
    QTest::newRow("1680 4x6") << 1680 << 1 << 6 << 310 << wide << "6xN" << 0;
    QTest::newRow("1680 code 5") << 1680 << 5 << 6 << 310 << wide << "6xN" << -1;
    QTest::newRow("1680 6x6") << 1680 << 14 << 6 << 310 << wide << "6x6" << 6;
    QTest::newRow("1680 6x28") << 1680 << 16 << 1 << 700 << widePano << "6x28" << 6;
    QTest::newRow("1680 6xN") << 1680 << 17 << 1 << 700 << widePano << "6xN" << 6;
    QTest::newRow("1680 6x5") << 1680 << 23 << 6 << 310 << wide << "6x5" << 6;
}

void TestWorkDialog::construction()
{
    QFETCH(int, width);
    QFETCH(int, code);
    QFETCH(int, cells);
    QFETCH(int, thumb);
    QFETCH(QRect, pool);
    QFETCH(QString, sixByN);
    QFETCH(int, checked);
    Station s;
    s.AddWork({QSize(400, 300), QSize(300, 400)}, code, 1);
    CKVWorkImageDlg5* d = s.Open(width, 1024);
    // The work has two pictures, yet the widgets are made for all cells of a page, so the counts
    // below depend on the work code alone.
    QCOMPARE(d->CellCount(), cells);
    QCOMPARE(d->CellWidgets().size(), cells);
    QCOMPARE(d->ThumbWidth(), thumb);
    QCOMPARE(d->ThumbHeight(), thumb);
    QCOMPARE(d->MontMarginW(), width >= 1680 ? 70 : 40);
    QCOMPARE(d->MontMarginH(), width >= 1680 ? 35 : 20);
    QVERIFY(d->ImagePool());
    QCOMPARE(d->ImagePool()->geometry(), pool);
    QCOMPARE(d->size(), QSize(width, 1024));
    for (int c = 0; c < cells; ++c) {
        const MINILAB_CELL_WIDGETS& cell = d->CellWidgets().at(c);
        QCOMPARE(cell.pSizeRadio[6]->text(), sixByN);
        // Ids run on from cell to cell, seven sizes each: class 6 in cell 2 has id 20. Qt gives -1
        // for a group with nothing checked, in every cell.
        QCOMPARE(d->SizeGroups().at(c)->checkedId(), checked < 0 ? -1 : 7 * c + checked);
        QVERIFY(cell.pYMCDRadio[0]->isChecked());
    }
}

void TestWorkDialog::groupsTabsAndButtons()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    s.AddWork({QSize(400, 300)}, 1, 1)->strBarcode = "Order 77";
    s.AddWork({QSize(400, 300)}, 1, 1);
    // Opens on the second work, so that a dialog that simply took the first one would fail the tab
    // and item list checks below.
    s.iCurrentWork = 1;
    // The array counts from 0 and the button names from 1: entry 4 belongs to Function5Button.
    // Function4Button has no entry set and keeps its default text, disabled.
    s.info.functionButton[4].iIndex = 6;
    s.info.functionButton[4].strText = "Sharpness +1";
    CKVWorkImageDlg5* d = s.Open();
    // Ids 0-41, 0-23 and 0-65; cell 2's Edit at 32.
    for (int c = 0; c < 6; ++c) {
        const MINILAB_CELL_WIDGETS& cell = d->CellWidgets().at(c);
        for (int k = 0; k < 7; ++k)
            QCOMPARE(d->SizeGroups().at(c)->id(cell.pSizeRadio[k]), 7 * c + k);
        for (int k = 0; k < 4; ++k)
            QCOMPARE(d->YMCDGroups().at(c)->id(cell.pYMCDRadio[k]), 4 * c + k);
        // A cell has eleven ids: even offsets 0 to 8 are the Add buttons, odd ones 1 to 9 the Dec
        // buttons, and 10 is Edit. Id 14 is therefore cell 1, offset 3, its second Dec button. A
        // handler can get both cell and control back from one id.
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(d->AddDecGroup()->id(cell.pAddBtn[k]), 11 * c + 2 * k);
            QCOMPARE(d->AddDecGroup()->id(cell.pDecBtn[k]), 11 * c + 2 * k + 1);
        }
        QCOMPARE(d->AddDecGroup()->id(cell.pEditBtn), 11 * c + 10);
        QCOMPARE(cell.pEditBtn->parentWidget(), d);
        QCOMPARE(cell.pEditLabel->parentWidget(), cell.pEditBtn);
        // The size buttons have no parent until the layout of a cell gives them one, whereas the
        // Edit button belongs to the dialog from the start.
        QCOMPARE(cell.pSizeRadio[0]->parentWidget(), nullptr);
        QCOMPARE(cell.pYMCDRadio[1]->text(), QString("0"));
    }
    QCOMPARE(d->AddDecGroup()->button(32), d->CellWidgets().at(2).pEditBtn);
    auto* pTabs = W<QTabBar>(d, "WorkTabBar");
    QCOMPARE(pTabs->count(), 3);
    // The number in a default name is the tab's position, not a count of unnamed works: the third
    // tab is Job-3 although the second shows its barcode text.
    QCOMPARE(pTabs->tabText(0), QString("Job-1"));
    QCOMPARE(pTabs->tabText(1), QString("Order 77"));
    QCOMPARE(pTabs->tabText(2), QString("Job-3"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pTabs->tabData(i).toInt(), i);
    QCOMPARE(pTabs->currentIndex(), 1);
    QVERIFY(pTabs->isHidden());
    QCOMPARE(s.iCurrentWork, 1);
    // The pool must show the list of the current work, here the second, and not that of the first.
    QCOMPARE(d->ImagePool()->GetListItem(), s.works.at(1)->pItemList);
    auto* p4 = W<QPushButton>(d, "Function4Button");
    auto* p5 = W<QPushButton>(d, "Function5Button");
    QCOMPARE(p4->text(), QString("Function 4"));
    QVERIFY(!p4->isEnabled());
    QVERIFY(!p4->autoRepeat());
    QCOMPARE(p5->text(), QString("Sharpness +1"));
    QVERIFY(p5->isEnabled());
    QVERIFY(p5->autoRepeat());
    QVERIFY(p4->isHidden() && p5->isHidden());
    const QList<QAction*> actions = d->PassMenu()->actions();
    QCOMPARE(actions.size(), 2);
    QCOMPARE(actions[0]->text(), QString("Pass"));
    QCOMPARE(actions[0]->data().toInt(), 1);
    QCOMPARE(actions[1]->text(), QString("Black/White"));
    QCOMPARE(actions[1]->data().toInt(), 2);
    QVERIFY(actions[0]->isCheckable() && !actions[0]->isChecked());
    // One page: the page buttons are disabled.
    QVERIFY(!W<QPushButton>(d, "LeftPageBtn")->isEnabled());
    // One picture fits on a page of six cells.
    QCOMPARE(W<QLabel>(d, "CurPageLabel")->text(), QString("1/1"));
}

void TestWorkDialog::runModesAndAddSize_data()
{
    QTest::addColumn<int>("runMode");
    QTest::addColumn<bool>("funTemplate");
    QTest::addColumn<bool>("idPhoto");
    QTest::addColumn<QString>("printText");
    QTest::addColumn<bool>("mainMenu");
    QTest::addColumn<bool>("addSize");
    // The Edit mode alone changes the print text to Save. The main menu needs mode 0, and adding a
    // size is barred by a fun template or an ID photo whatever the mode.
    QTest::newRow("normal") << 0 << false << false << "Send to Quenda" << true << true;
    QTest::newRow("edit") << 1 << false << false << "Save" << false << true;
    QTest::newRow("job") << 2 << false << false << "Send to Quenda" << false << true;
    QTest::newRow("fun template") << 0 << true << false << "Send to Quenda" << true << false;
    QTest::newRow("id photo") << 0 << false << true << "Send to Quenda" << true << false;
}

void TestWorkDialog::runModesAndAddSize()
{
    QFETCH(int, runMode);
    QFETCH(bool, funTemplate);
    QFETCH(bool, idPhoto);
    QFETCH(QString, printText);
    QFETCH(bool, mainMenu);
    QFETCH(bool, addSize);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1);
    // The work is changed after AddWork and before Open, since the button states are checked right
    // after construction.
    pWork->iRunMode = runMode;
    if (funTemplate)
        pWork->lstFunTemplates.append(MINILAB_FUN_TEMPLATE{0, "/nowhere/frame.png"});
    if (idPhoto)
        pWork->lstIDPhotos.append(new MINILAB_IDPHOTO_INFO);
    CKVWorkImageDlg5* d = s.Open();
    QCOMPARE(W<QLabel>(d, "PrintLabel")->text(), printText);
    QCOMPARE(W<QPushButton>(d, "MainMenuButton")->isEnabled(), mainMenu);
    QCOMPARE(W<QPushButton>(d, "AddSizeButton")->isEnabled(), addSize);
}

void TestWorkDialog::missingParts_data()
{
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("works");
    QTest::addColumn<int>("current");
    // The first three rows leave out a plug-in, the fourth the skins, and the last three give the
    // dialog no usable current work.
    QTest::newRow("no scene") << "CKvMonScene5" << 1 << 0;
    QTest::newRow("no pool") << "CKVImgPool5" << 1 << 0;
    QTest::newRow("no text document") << "CKvTextDoc5" << 1 << 0;
    QTest::newRow("no skin pictures") << "Skins" << 1 << 0;
    QTest::newRow("no works") << "" << 0 << 0;
    QTest::newRow("index outside") << "" << 1 << 3;
    QTest::newRow("index negative") << "" << 1 << -1;
}

void TestWorkDialog::missingParts()
{
    QFETCH(QString, missing);
    QFETCH(int, works);
    QFETCH(int, current);
    Station s;
    for (int i = 0; i < works; ++i)
        s.AddWork({QSize(400, 300), QSize(300, 400)}, 1, 1);
    s.iCurrentWork = current;
    QTemporaryDir program;
    s.info.strAppFolder = ProgramFolderWithout(program, missing);
    // A plug-in that does not load is reported; keep the report.
    QStringList reports;
    // The recorder keeps a reference to the local list, so it is cleared once the dialog is open
    // and before the list goes out of scope.
    tessel::SetMessageRecorder([&reports](tessel::MessageKind, const QString& strTitle, const QString&) {
        reports.append(strTitle);
    });
    // Turns down any dialog that comes up during the test, so that none waits for a user in a
    // headless run.
    tessel::ScopedPromptScript answer([](QDialog* p) { p->reject(); });
    CKVWorkImageDlg5* d = s.Open();
    tessel::SetMessageRecorder({});
    // Just the plug-in names in the data begin with CK. Missing skins or a bad work index must not
    // be reported at all.
    const bool bPlugin = missing.startsWith("CK");
    QCOMPARE(reports.size(), bPlugin ? 1 : 0);
    QCOMPARE(d->ImagePool() != nullptr, missing != "CKVImgPool5");
    QCOMPARE(d->MonScene() != nullptr, missing != "CKvMonScene5");
    QCOMPARE(d->TextDoc() != nullptr, missing != "CKvTextDoc5");
    // Without the scene the dialog makes no cells, so all later code has to cope with an empty
    // cell list.
    if (missing == "CKvMonScene5")
        QVERIFY(d->CellWidgets().isEmpty());
    d->show();
    // One size on each side of the 1680 switch, so both layouts run with the part missing.
    d->resize(1680, 1050);
    d->resize(1024, 768);
    QImage page(d->size(), QImage::Format_ARGB32);
    d->render(&page);
    PaintCell(d, 0);
    PaintCell(d, 1);
    // Turning the page hides the cells' controls and must also work when there are none.
    d->OnTurnBegin();
    // The temporary folder was declared after the station and would be removed first. Closing the
    // dialog here lets it go while its program folder still exists.
    s.dialog.reset();
    // The steps above have no result to compare: getting this far is the test.
    QVERIFY(true);
}

void TestWorkDialog::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QRect>("addPic");
    QTest::addColumn<int>("leftX");
    QTest::addColumn<int>("rightX");
    QTest::addColumn<QString>("sheet");
    // Below 1680 the Add button keeps to the right edge, at width - 630, while the page buttons
    // keep to the centre, at width / 2 - 570 and width / 2 + 545. For 1679 that gives 1049, 269
    // and 1384.
    QTest::newRow("1679") << 1679 << QRect(1049, 60, 100, 30) << 269 << 1384 << "common.qss";
    QTest::newRow("1680") << 1680 << QRect(960, 60, 120, 35) << 50 << 1605 << "common_1680.qss";
    QTest::newRow("1280") << 1280 << QRect(650, 60, 100, 30) << 70 << 1185 << "common.qss";
    // The same formulas would put the page buttons at -58 and 1057, outside the window. They are
    // held at 0 and at 1024 - 25 = 999.
    QTest::newRow("1024 clamped") << 1024 << QRect(394, 60, 100, 30) << 0 << 999 << "common.qss";
}

void TestWorkDialog::layout()
{
    QFETCH(int, width);
    QFETCH(QRect, addPic);
    QFETCH(int, leftX);
    QFETCH(int, rightX);
    QFETCH(QString, sheet);
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    // Laid out at 1280 first, then resized: the result is that of a fresh
    // construction at the new size.
    CKVWorkImageDlg5* d = s.Open(1280, 1024);
    d->show();
    d->resize(width, 1024);
    QCOMPARE(W<QPushButton>(d, "AddPicButton")->geometry(), addPic);
    QCOMPARE(W<QPushButton>(d, "LeftPageBtn")->x(), leftX);
    QCOMPARE(W<QPushButton>(d, "RightPageBtn")->x(), rightX);
    QCOMPARE(W<QLabel>(d, "TitleLabel")->geometry(), QRect(width / 2 - 50, 0, 100, 35));
    QVERIFY(d->StyleSheetFile().endsWith("/" + sheet));
    QVERIFY(!d->styleSheet().isEmpty());
    QCOMPARE(d->styleSheet().contains("1680 pixels wide and more"), width >= 1680);
    // The tab chain from the tab bar round to it again.
    const QStringList expected = {"WorkTabBar", "AddPicButton", "AddSizeButton", "ApplySettingButton",
                                  "HoldSettingCheck", "SearchButton", "ChangeViewButton", "MainMenuButton",
                                  "CloseCurWorkBtn", "MovLeftButton", "MovUpButton", "MovDownButton",
                                  "MovRightButton", "ZoomInButton", "ZoomOutButton", "AutoColorCheck",
                                  "RotateLeftButton", "RotateRightButton", "LeftPageBtn", "RightPageBtn",
                                  "PagePrintButton", "PriorityPrintButton"};
    QStringList chain;
    QWidget* p = W(d, "WorkTabBar");
    // The focus chain is a ring that also holds widgets of no interest here. Only the expected
    // names are kept, in the order met, and the walk ends when all are found or it is back at the
    // tab bar, so a missing name can't make it endless.
    for (QWidget* q = p; chain.size() < expected.size();) {
        if (expected.contains(q->objectName()) && !chain.contains(q->objectName()))
            chain.append(q->objectName());
        q = q->nextInFocusChain();
        if (q == p)
            break;
    }
    QCOMPARE(chain, expected);
}

void TestWorkDialog::headerTexts()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    // A program folder with a translation of its own.
    QTemporaryDir program;
    const QString strRoot = ProgramFolderWithout(program, "Translate");
    QDir().mkpath(strRoot + "/Translate");
    QFile doc(strRoot + "/Translate/Zelvio_Minilab_ger.xml");
    s.info.wLanguage = 2;
    QVERIFY(doc.open(QIODevice::WriteOnly));
    // The English text is the content of a key and the translation its data attribute: "Total
    // print:" is looked up and "Prints:" is shown.
    doc.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv><Section Name=\"CWorkImgDlg\">"
              "<Key data=\"Prints:\" font=\"Arial\" fontsize=\"12\">Total print:</Key>"
              "<Key data=\"Keep\" font=\"Arial\" fontsize=\"12\">Hold setting</Key></Section></Kelv>\n");
    // Closing writes the buffered text to disk. The dialog opened below reads the file by its path
    // and could otherwise find it empty.
    doc.close();
    // The first pass expects the English texts, the second those of the file above, with the
    // language number left at 2 in both.
    for (const bool bTranslated : {false, true}) {
        QTemporaryDir plain;
        s.info.strAppFolder = bTranslated ? strRoot : ProgramFolderWithout(plain, "");
        CKVWorkImageDlg5* d = s.Open();
        auto* pHold = W<QAbstractButton>(d, "HoldSettingCheck");
        // The methods are called by name, so a misspelt one compiles and merely prints a warning.
        // The comparison after each call is what catches it.
        QMetaObject::invokeMethod(d, "ChangeTotalPrintText", Q_ARG(int, 12));
        QCOMPARE(W<QLabel>(d, "TotalPrintLabel")->text(), QString(bTranslated ? "Prints: 12" : "Total print: 12"));
        // A value of -1 means that nothing is held and adds no number. From 0 up the number shown
        // is one higher, so 0 reads as (1).
        QMetaObject::invokeMethod(d, "ChangeHoldSettingText", Q_ARG(int, -1));
        QCOMPARE(pHold->text(), QString(bTranslated ? "Keep" : "Hold setting"));
        QMetaObject::invokeMethod(d, "ChangeHoldSettingText", Q_ARG(int, 0));
        QCOMPARE(pHold->text(), QString(bTranslated ? "Keep(1)" : "Hold setting(1)"));
        QImage page(d->size(), QImage::Format_ARGB32);
        d->render(&page);
        d->render(&page);
        // The count stays at one after the text changes and two paintings: the translation is read
        // once for each dialog and not for each use.
        QCOMPARE(d->TranslationReads(), 1);
    }
}

void TestWorkDialog::cellHelpers()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    QWidget parent;
    // Cell 0 with its corner at (10, 20) and a size of 220 x 220. The size column starts at 10 +
    // 220 - 40 + 3 = 193, the count buttons sit 30 lower, and the channel row starts at the bottom
    // edge, 20 + 220 = 240.
    d->LayoutCellControls(0, 10, 20, 220, 220, &parent);
    const MINILAB_CELL_WIDGETS& cell = d->CellWidgets().at(0);
    QCOMPARE(cell.pSizeRadio[3]->pos(), QPoint(193, 20));
    QCOMPARE(cell.pDecBtn[0]->pos(), QPoint(193, 50));
    QCOMPARE(cell.pAddBtn[0]->pos(), QPoint(213, 50));
    QCOMPARE(cell.pYMCDRadio[0]->pos(), QPoint(10, 240));
    QCOMPARE(cell.pEditBtn->geometry(), QRect(200, 230, 55, 30));
    QCOMPARE(cell.pYMCDRadio[0]->parentWidget(), &parent);
    // The second argument locks all count controls of the cell, sizes and labels included. The
    // third locks just the Dec button, as is needed when there are no copies to take away.
    d->SetCountControlsDisabled(0, false, true);
    QVERIFY(cell.pAddBtn[0]->isEnabled());
    QVERIFY(!cell.pDecBtn[0]->isEnabled());
    QVERIFY(cell.pSizeRadio[0]->isEnabled());
    d->SetCountControlsDisabled(0, true, false);
    QVERIFY(!cell.pAddBtn[0]->isEnabled() && !cell.pSizeRadio[5]->isEnabled() && !cell.pCountLabel[2]->isEnabled());
    d->ShowYMCDControls(0, true);
    QVERIFY(cell.pEditBtn->isVisibleTo(d) || !cell.pEditBtn->isHidden());
    // The first Add button changes the copies and is not a channel control, so showing the
    // channels does not bring it up.
    QVERIFY(cell.pAddBtn[0]->isHidden());
    d->OnTurnBegin();
    QVERIFY(cell.pEditBtn->isHidden() && cell.pYMCDRadio[2]->isHidden());
    // The cells are owned by the dialog: nothing is left in the parent.
    s.dialog.reset();
    QVERIFY(parent.findChildren<QWidget*>().isEmpty());
}

void TestWorkDialog::cellHelpersYMCD()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    const MINILAB_CELL_WIDGETS& cell = d->CellWidgets().at(1);
    // Pair 0 of the Add and Dec buttons is for copies, so channel k uses pair k + 1: with channel
    // 1 checked the value below steers pair 2.
    cell.pYMCDRadio[1]->setChecked(true);
    struct Row
    {
        int value;
        bool mAdd, mDec;
    };
    // A channel runs from -100 to 100. At the top Add is off, at the bottom Dec is off, and
    // between them both are on. The other pairs must not follow this value.
    for (const Row& r : {Row{100, false, true}, Row{-100, true, false}, Row{0, true, true}}) {
        d->UpdateYMCDButtons(1, false, r.value);
        QCOMPARE(cell.pAddBtn[2]->isEnabled(), r.mAdd);
        QCOMPARE(cell.pDecBtn[2]->isEnabled(), r.mDec);
        QVERIFY(cell.pAddBtn[1]->isEnabled() && cell.pDecBtn[4]->isEnabled());
        QVERIFY(cell.pYMCDRadio[3]->isEnabled());
    }
    d->UpdateYMCDButtons(1, true, 0);
    // Starts at 1 because the copies keep their own rule: the channel lock must not touch pair 0.
    for (int k = 1; k < 5; ++k)
        QVERIFY(!cell.pAddBtn[k]->isEnabled() && !cell.pDecBtn[k]->isEnabled());
    for (QRadioButton* p : cell.pYMCDRadio)
        QVERIFY(!p->isEnabled());
    // After the lock every pair follows its own channel's text again.
    cell.pYMCDRadio[2]->setText("100");
    d->UpdateYMCDButtons(1, false, 5);
    QVERIFY(cell.pAddBtn[2]->isEnabled() && cell.pAddBtn[1]->isEnabled());
    QVERIFY(!cell.pAddBtn[3]->isEnabled() && cell.pDecBtn[3]->isEnabled());
    for (QRadioButton* p : cell.pYMCDRadio)
        QVERIFY(p->isEnabled());
}

void TestWorkDialog::checkFirstPrintSize()
{
    Station s;
    // Classes 2 and 4 have their flags set, but code 1 still opens with class 0 checked.
    // CheckFirstPrintSize then moves the check to the lowest flagged class, 2.
    s.AddWork({QSize(400, 300)}, 1, (1 << 2) | (1 << 4));
    CKVWorkImageDlg5* d = s.Open();
    QCOMPARE(d->SizeGroups().at(0)->checkedId(), 0);
    d->CheckFirstPrintSize(0);
    QCOMPARE(d->SizeGroups().at(0)->checkedId(), 2);
    s.works[0]->boSize[2] = s.works[0]->boSize[4] = false;
    d->CheckFirstPrintSize(0);
    // With no flag left the check is removed altogether instead of staying on the previous class.
    QCOMPARE(d->SizeGroups().at(0)->checkedId(), -1);
}

void TestWorkDialog::loadScaledImage_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("read");
    // The limit of 400 applies to the longer side: 4000 x 3000 is divided by 10, and a portrait
    // picture is limited by its height. A picture already smaller is not enlarged.
    QTest::newRow("4000 x 3000") << QSize(4000, 3000) << QSize(400, 300);
    QTest::newRow("3000 x 4000") << QSize(3000, 4000) << QSize(300, 400);
    QTest::newRow("300 x 200 kept") << QSize(300, 200) << QSize(300, 200);
    // An invalid size marks the row whose file is no picture. The result is a null image, whose
    // size is 0 x 0 and not the -1 x -1 of a default QSize.
    QTest::newRow("unreadable") << QSize() << QSize(0, 0);
}

void TestWorkDialog::loadScaledImage()
{
    QFETCH(QSize, picture);
    QFETCH(QSize, read);
    QTemporaryDir dir;
    const QString strPath = dir.path() + "/p.jpg";
    if (picture.isValid())
        tessel::test::WriteBytes(strPath, tessel::test::EncodeJpeg(
                                              tessel::test::MakePicture(picture.width(), picture.height(), Qt::red)));
    else
        tessel::test::WriteBytes(strPath, "not a picture");
    const QImage image = CKVWorkImageDlg5::LoadScaledImage(strPath, 400);
    QCOMPARE(image.size(), read);
}

void TestWorkDialog::fitAndCaption()
{
    // The smaller scale wins: 180 / 400 = 0.45 against 200 / 300, which gives 180 x 135 with (200
    // - 135) / 2 = 32 above. In the next case the height decides, at 0.5, leaving 15 on the left.
    QCOMPARE(FitIntoArea(180, 200, 400, 300), QRect(0, 32, 180, 135));
    QCOMPARE(FitIntoArea(180, 200, 300, 400), QRect(15, 0, 150, 200));
    // A picture without width gives an empty rectangle, so there is no division by zero.
    QCOMPARE(FitIntoArea(180, 200, 0, 300), QRect());
    // The folder is dropped, and a long name is cut to its first 18 characters plus three dots,
    // losing its extension.
    QCOMPARE(CellCaptionName("/a/b/abcdefghijklmnopqrstuvwxy.jpg"), QString("abcdefghijklmnopqr..."));
    QCOMPARE(CellCaptionName("short.jpg"), QString("short.jpg"));
    // No checked class, -1, falls back to the 4x6 entry, so a work with an unknown size is still
    // framed in a defined colour.
    QCOMPARE(WorkSizeClass(-1).colour, QColor(45, 177, 249));
    QCOMPARE(QString(WorkSizeClass(-1).pszKey), QString("s4x6"));
    QCOMPARE(WorkSizeClass(1).colour, QColor(0, 255, 0));
    QCOMPARE(ClampIntoWidth(-58, 25, 1024), 0);
    QCOMPARE(ClampIntoWidth(1057, 25, 1024), 999);
}

void TestWorkDialog::fileCellPixels_data()
{
    QTest::addColumn<int>("sizeMask");
    QTest::addColumn<QColor>("frame");
    QTest::newRow("4x6") << 1 << QColor(45, 177, 249);
    QTest::newRow("5x7") << 2 << QColor(0, 255, 0);
    QTest::newRow("6x8") << 4 << QColor(10, 248, 236);
    QTest::newRow("none checked") << 0 << QColor(45, 177, 249);
}

void TestWorkDialog::fileCellPixels()
{
    QFETCH(int, sizeMask);
    QFETCH(QColor, frame);
    Station s;
    // Code 1 would open with 4x6 checked. The row without a size therefore uses code 5, which
    // leaves the group empty.
    s.AddWork({QSize(400, 300), QSize(400, 300)}, sizeMask ? 1 : 5, sizeMask, 1);
    s.works[0]->pItemList->LoadItemThumb(0);
    s.works[0]->pItemList->LoadItemThumb(1);
    // Only the second picture gets a record, so the first cell also shows that painting works
    // without one.
    s.MakeRecord(1)->bPass = true;
    CKVWorkImageDlg5* d = s.Open();
    if (sizeMask)
        d->CheckFirstPrintSize(0);
    const QImage cell = PaintCell(d, 0);
    // The veil above the picture, inside the picture box.
    QVERIFY2(Near(cell.pixelColor(110, 3), QColor(208, 208, 208), 14), qPrintable(cell.pixelColor(110, 3).name()));
    // The crop frame in the class's colour somewhere on a row near the
    // frame's top.
    bool bFrame = false;
    // Looks for any close match in a band instead of one fixed pixel, so the test does not hang on
    // the frame's exact position.
    for (int y = 0; y < 110 && !bFrame; ++y)
        for (int x = 20; x < 200 && !bFrame; ++x)
            bFrame = Near(cell.pixelColor(x, y), frame, 30);
    QVERIFY(bFrame);
    // The Pass mark centred on the picture area: its border at the left.
    const QImage passed = PaintCell(d, 1);
    // The mark is 140 x 60, centred in an area of 220 x 220, so its left edge is at x = 40 and its
    // top at y = 80. The sample at (42, 110) is two pixels inside the border at half height. Only
    // a clear lead of red over green is asked for, since the border may blend with the picture.
    const QColor edge = passed.pixelColor((260 - 40 - 140) / 2 + 2, (240 - 20 - 60) / 2 + 30);
    QVERIFY2(edge.red() > edge.green() + 60, qPrintable(edge.name()));
}

void TestWorkDialog::fileCellControls()
{
    Station s;
    // The mask 1 | 4 flags the classes 0 and 2, with two copies of each picture.
    s.AddWork({QSize(400, 300), QSize(400, 300), QSize(400, 300)}, 1, 1 | 4, 2);
    for (int i = 0; i < 3; ++i)
        s.works[0]->pItemList->LoadItemThumb(i);
    MINILAB_IMAGE_INFO* pRecord = s.MakeRecord(1);
    pRecord->iD = -10;
    auto* pY = static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(pRecord, IP_CHANNEL_LEVEL_3));
    pY->nVal = -5;
    pRecord->iPrintCount[0] = 0;
    CKVWorkImageDlg5* d = s.Open();
    // The controls are placed and filled by the painting of their cell, so they can be read only
    // afterwards.
    PaintCell(d, 0);
    PaintCell(d, 1);
    PaintCell(d, 2);
    const MINILAB_CELL_WIDGETS& c0 = d->CellWidgets().at(0);
    const MINILAB_CELL_WIDGETS& c1 = d->CellWidgets().at(1);
    // Sizes shown by the work's flags, counts from the copies.
    QVERIFY(!c0.pSizeRadio[0]->isHidden() && !c0.pSizeRadio[2]->isHidden() && c0.pSizeRadio[1]->isHidden());
    // The first picture has no record, so its count comes from the work's copies. The second has a
    // record with 0 copies, which must win over the work's 2.
    QCOMPARE(c0.pCountLabel[0]->text(), QString("2"));
    QVERIFY(!c0.pAddBtn[0]->isHidden());
    QCOMPARE(c0.pSizeRadio[0]->parentWidget(), d->ImagePool());
    QCOMPARE(c0.pSizeRadio[0]->pos(), QPoint(10 + 260 - 40 + 3, 20));
    // Y shown negated, D as it is; no copies of the checked class: Dec off.
    QCOMPARE(c1.pYMCDRadio[0]->text(), QString("5"));
    QCOMPARE(c1.pYMCDRadio[3]->text(), QString("-10"));
    QCOMPARE(c1.pCountLabel[0]->text(), QString("0"));
    QVERIFY(!c1.pDecBtn[0]->isEnabled());
    QVERIFY(c1.pAddBtn[0]->isEnabled());
    // A picture without record gets none from its paint.
    void* p = nullptr;
    s.works[0]->pItemList->GetItemData(2, &p);
    // Painting must only look: if it made records, merely turning pages would mark every picture
    // as edited.
    QVERIFY(!p);
    // A record stored at another picture box is brought to this one.
    pRecord->szDownScale = QSize(310, 310);
    CropRect(*pRecord, 0) = QRectF(0, 0, 310, 208);
    PaintCell(d, 1);
    QCOMPARE(pRecord->szDownScale, QSize(220, 220));
}

void TestWorkDialog::lockedThenUnlocked()
{
    Station s;
    // Seven pictures on pages of six: item 6 is the first of the second page and shares cell 0
    // with item 0.
    s.AddWork({QSize(400, 300), QSize(400, 300), QSize(400, 300), QSize(400, 300), QSize(400, 300),
               QSize(400, 300), QSize(400, 300)},
              1, 1, 1);
    for (int i = 0; i < 7; ++i)
        s.works[0]->pItemList->LoadItemThumb(i);
    auto* pLight = static_cast<tagKVLIGHT_ENH_PARAM*>(SetImageEffectBlock(s.MakeRecord(0), IP_LIGHT_ENHANCE));
    // A light enhancement with this mode locks the channel controls of the picture.
    pLight->Mode = 1;
    CKVWorkImageDlg5* d = s.Open();
    PaintCell(d, 0);
    const MINILAB_CELL_WIDGETS& cell = d->CellWidgets().at(0);
    QVERIFY(!cell.pYMCDRadio[0]->isEnabled() && !cell.pAddBtn[3]->isEnabled());
    // Item 6 is painted in the same cell on the next page.
    PaintCell(d, 6);
    // The widgets are shared between pages, so the lock set for item 0 has to be lifted again when
    // another item is painted in the cell.
    for (int k = 1; k < 5; ++k)
        QVERIFY(cell.pAddBtn[k]->isEnabled() && cell.pDecBtn[k]->isEnabled());
    for (QRadioButton* p : cell.pYMCDRadio)
        QVERIFY(p->isEnabled());
}

void TestWorkDialog::panoramaReadsOncePerPage()
{
    Station s;
    s.AddWork({QSize(1200, 200), QSize(1200, 200)}, 16, 1 << 6, 1);
    CKVWorkImageDlg5* d = s.Open();
    // Taken after Open(), so that reads made while the dialog is built do not count.
    const int iBefore = d->PictureFileReads();
    PaintCell(d, 0, 560, 540);
    PaintCell(d, 0, 560, 540);
    PaintCell(d, 0, 560, 540);
    QCOMPARE(d->PictureFileReads(), iBefore + 1);
    // The page has a single cell, so the next picture takes the place of the first and has to be
    // read from its own file.
    PaintCell(d, 1, 560, 540);
    QCOMPARE(d->PictureFileReads(), iBefore + 2);
}

void TestWorkDialog::cellsComposedWhenChanged()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(3, QSize(400, 300)), 1, 1, 1);
    for (int i = 0; i < 3; ++i)
        pWork->pItemList->LoadItemThumb(i);
    MINILAB_IMAGE_INFO* pRecord = s.MakeRecord(0);
    CKVWorkImageDlg5* d = s.Open();
    // The counts below are relative to this value, so compositions made by Open() do not matter.
    const int iStart = d->CellComposeCount();
    const QImage first = PaintCell(d, 0);
    QCOMPARE(d->CellComposeCount(), iStart + 1);
    // Painted again unchanged (the pool repaints the whole page for any
    // change): the kept composition, the same pixels.
    QCOMPARE(PaintCell(d, 0), first);
    // Another cell is composed in between. Cell 0 must still be kept afterwards, which one shared
    // slot for the last composition would not do.
    PaintCell(d, 1);
    QCOMPARE(PaintCell(d, 0), first);
    QCOMPARE(d->CellComposeCount(), iStart + 2);
    // A record changed behind the dialog's back is composed anew.
    auto* pBrightness = static_cast<tagKVTBMAP_PARAM*>(SetImageEffectBlock(pRecord, IP_BRIGHTNESS));
    // The record is written directly and the dialog is not told. Painting itself has to notice
    // that the record differs from the one the kept picture was made from.
    pBrightness->nVersion = 1;
    pBrightness->nMin = -100;
    pBrightness->nMax = 100;
    pBrightness->nVal = 60;
    const QImage contrast = PaintCell(d, 0);
    QCOMPARE(d->CellComposeCount(), iStart + 3);
    QVERIFY(contrast != first);
    CropRect(*pRecord, 0) = QRectF(10, 10, 120, 80);
    // The crop is stated for the current picture box, so the painting has no reason to convert it
    // and the rectangle is used as set.
    pRecord->szDownScale = QSize(d->ThumbWidth(), d->ThumbHeight());
    QVERIFY(PaintCell(d, 0) != contrast);
    QCOMPARE(d->CellComposeCount(), iStart + 4);
    // A step on one picture recomposes that cell alone when the pool
    // paints its page again.
    QWidget* pView = d->ImagePool()->viewport();
    // This paints the whole page of three pictures. Items 0 and 1 are already composed, so the
    // count rises by one, for item 2.
    pView->grab();
    const int iPage = d->CellComposeCount();
    QCOMPARE(iPage, iStart + 5);
    pView->grab();
    QCOMPARE(d->CellComposeCount(), iPage);
    // Changes item 1 through the dialog, so one new composition is expected and the other two
    // cells are kept.
    d->ChangeItemYMCD(1, 1, 2);
    pView->grab();
    QCOMPARE(d->CellComposeCount(), iPage + 1);
}

void TestWorkDialog::firstItemPicture()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({}, 1, 1);
    const QString strPath = s.dir.path() + "/big.jpg";
    // Orientation 6 is the Exif value for a picture to be turned a quarter, and the null image
    // leaves out the embedded thumbnail, so the picture itself has to be read.
    tessel::test::WriteBytes(strPath, tessel::test::MakeExifJpeg(tessel::test::MakePicture(6000, 4000, Qt::blue), 6,
                                                                 QImage()));
    pWork->pItemList->AddFile(strPath);
    tessel::test::WriteBytes(s.dir.path() + "/bad.jpg", "broken");
    CKVWorkImageDlg5* d = s.Open();
    // The test never loads a thumbnail, so the one found here was supplied by opening the dialog.
    const QPixmap thumb = pWork->pItemList->GetItemThumb(0);
    QVERIFY(!thumb.isNull());
    // The stored picture is bounded to twice the cell's picture box on its longer side, not kept
    // at 6000 x 4000.
    QVERIFY(std::max(thumb.width(), thumb.height()) <= 2 * d->ThumbWidth());
    QVariant rotate;
    pWork->pItemList->GetItemAttribute(0, ITEM_ATTRI_ROTATE, &rotate);
    // The file is wider than high, so once the item is turned a quarter the thumbnail must be
    // higher than wide.
    if (rotate.toInt() % 180 != 0)
        QVERIFY(thumb.height() > thumb.width());
    QVariant mark;
    pWork->pItemList->GetItemAttribute(0, ITEM_ATTRI_MARK, &mark);
    QVERIFY(mark.toBool());
}

void TestWorkDialog::firstItemPictureOverEmbeddedThumbnail_data()
{
    QTest::addColumn<int>("rotate");
    QTest::addColumn<bool>("closeAtOnce");
    QTest::newRow("upright") << 0 << false;
    QTest::newRow("turned a quarter") << 90 << false;
    QTest::newRow("dialog closed while reading") << 0 << true;
}

// Item 0 with only its embedded thumbnail (green) gets the picture itself
// (blue, turned like the item) in its place; the dialog paints before that
// and may go before it arrives.
void TestWorkDialog::firstItemPictureOverEmbeddedThumbnail()
{
    QFETCH(int, rotate);
    QFETCH(bool, closeAtOnce);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({}, 1, 1);
    const QString strPath = s.dir.path() + "/thumbed.jpg";
    QImage photo(3000, 2000, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QImage embedded(160, 107, QImage::Format_RGB32);
    embedded.fill(Qt::green);
    tessel::test::WriteBytes(strPath, tessel::test::MakeExifJpeg(photo, 1, embedded));
    pWork->pItemList->AddFile(strPath);
    // Set before Open(), because the dialog turns the picture it reads by the item's rotation.
    pWork->pItemList->SetItemAttribute(0, ITEM_ATTRI_ROTATE, rotate);
    CKVWorkImageDlg5* d = s.Open();
    QVariant mark;
    pWork->pItemList->GetItemAttribute(0, ITEM_ATTRI_MARK, &mark);
    // The mark is set as soon as the dialog is open and does not wait for the full picture.
    QVERIFY(mark.toBool());
    if (closeAtOnce) {
        // The picture may still be on its way. processEvents() delivers what is queued, which must
        // do no harm without the dialog and must leave the item with a thumbnail.
        s.dialog.reset();
        QCoreApplication::processEvents();
        QVERIFY(!pWork->pItemList->GetItemThumb(0).isNull());
        return;
    }
    d->show();
    auto centre = [&] {
        const QImage thumb = pWork->pItemList->GetItemThumbImage(0);
        // An invalid colour has 0 for blue, so a thumbnail not yet there fails the condition below
        // and is simply tried again.
        return thumb.isNull() ? QColor() : thumb.pixelColor(thumb.width() / 2, thumb.height() / 2);
    };
    // The embedded thumbnail is green and the photo blue, so the colour tells which one is stored.
    // The limits leave room for JPEG losses, and the wait ends as soon as both hold.
    QTRY_VERIFY_WITH_TIMEOUT(centre().blue() > 200 && centre().green() < 80, 20000);
    // Once the item has its own picture it is no longer open to replacement, so the work isn't
    // repeated.
    QVERIFY(!pWork->pItemList->IsItemThumbReplaceable(0));
    const QImage thumb = pWork->pItemList->GetItemThumbImage(0);
    QVERIFY(std::max(thumb.width(), thumb.height()) <= 2 * d->ThumbWidth());
    QCOMPARE(thumb.height() > thumb.width(), rotate % 180 != 0);
}

void TestWorkDialog::kioskCell_data()
{
    // The class whose crop frame the kiosk's record carries, with its copies. The work itself is
    // flagged for 4x6 in all rows, so the 8x10 row shows which of the two decides.
    QTest::addColumn<int>("frameClass"); // -1: no frame
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("pass");
    QTest::newRow("4x6 frame") << 0 << 2 << false;
    QTest::newRow("8x10 frame") << 4 << 1 << false;
    QTest::newRow("no copies") << 0 << 0 << false;
    QTest::newRow("pass") << 1 << 1 << true;
    QTest::newRow("no frame") << -1 << 1 << false;
}

void TestWorkDialog::kioskCell()
{
    QFETCH(int, frameClass);
    QFETCH(int, copies);
    QFETCH(bool, pass);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1, 1);
    // The name is what makes this a kiosk work. It must be set before the dialog is opened and the
    // cell painted.
    pWork->strKioskName = "Kiosk 1";
    pWork->pItemList->LoadItemThumb(0);
    MINILAB_IMAGE_INFO* pRecord = s.MakeRecord(0);
    pRecord->bPass = pass;
    if (frameClass >= 0) {
        // A crop rectangle that is not empty marks the class as framed. The row with -1 leaves all
        // of them empty.
        CropRect(*pRecord, frameClass) = QRectF(10, 5, 100, 50);
        pRecord->iPrintCount[frameClass] = copies;
    }
    CKVWorkImageDlg5* d = s.Open();
    const MINILAB_CELL_WIDGETS& cell = d->CellWidgets().at(0);
    const int iCheckedBefore = d->SizeGroups().at(0)->checkedId();
    PaintCell(d, 0);
    if (frameClass < 0) {
        // Without a frame the painting has no class to select: the earlier check stays and no
        // count buttons appear.
        QCOMPARE(d->SizeGroups().at(0)->checkedId(), iCheckedBefore);
        QVERIFY(cell.pAddBtn[0]->isHidden());
        return;
    }
    QCOMPARE(d->SizeGroups().at(0)->checkedId(), frameClass);
    QVERIFY(!cell.pSizeRadio[frameClass]->isHidden());
    QCOMPARE(cell.pCountLabel[frameClass]->text(), QString::number(copies));
    QVERIFY(!cell.pAddBtn[0]->isHidden());
    // A passed picture locks both buttons. With 0 copies and no pass only Dec is off, so a first
    // copy can still be added.
    QCOMPARE(cell.pAddBtn[0]->isEnabled(), !pass);
    QCOMPARE(cell.pDecBtn[0]->isEnabled(), !pass && copies > 0);
    // No scene file: the channel controls stay hidden.
    QVERIFY(cell.pYMCDRadio[0]->isHidden());
}

// This source has a main() of its own, so it is built as a separate program from the sub-dialog
// tests.
QTEST_MAIN(TestWorkDialog)
#include "tst_workdialog.moc"
