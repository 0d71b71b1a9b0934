// The work dialog at work: the current item and its controls, works as
// tabs, pages and the header totals, the picture steps and what they save,
// the function buttons, Add/Dec and Hold setting, closing and sending a
// work, and the keyboard. On the real pool, scene and item list plug-ins,
// headless; every question is answered by script.

#include "CKVBIP5.h"
#include "CKVTBMap5.h"
#include "CKVWorkImageDlg5.h"
#include "CKvImgPool5.h"
#include "CKvListItem5.h"
#include "KeyBindings.h"
#include "KvEffectIds.h"
#include "KvsItemScene.h"
#include "PromptLayer.h"
#include "RecordsConnection.h"
#include "SavePicAgent.h"
#include "WorkDialogStation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDirIterator>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabBar>
#include <QtTest>

using namespace tessel::test::workdialog;

namespace {

bool Selected(MINILAB_WORK_INFO* pWork, int i)
{
    QVariant v;
    return pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_SELECT, &v) && v.toBool();
}

void Select(MINILAB_WORK_INFO* pWork, std::initializer_list<int> items)
{
    const int n = pWork->pItemList->GetItemCnt();
    for (int i = 0; i < n; ++i)
        pWork->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, false);
    for (int i : items)
        pWork->pItemList->SetItemAttribute(i, ITEM_ATTRI_SELECT, true);
}

QList<int> SelectedItems(MINILAB_WORK_INFO* pWork)
{
    QList<int> list;
    for (int i = 0; i < pWork->pItemList->GetItemCnt(); ++i)
        if (Selected(pWork, i))
            list.append(i);
    return list;
}

MINILAB_IMAGE_INFO* Record(MINILAB_WORK_INFO* pWork, int i)
{
    void* p = nullptr;
    pWork->pItemList->GetItemData(i, &p);
    return static_cast<MINILAB_IMAGE_INFO*>(p);
}

// The dialog painted as a repaint on screen paints it.
void Paint(CKVWorkImageDlg5* d)
{
    QImage page(d->size(), QImage::Format_ARGB32);
    d->render(&page);
}

void Click(CKVWorkImageDlg5* d, int index)
{
    QMetaObject::invokeMethod(d, "OnItemClick", Q_ARG(int, index), Q_ARG(int, 0));
}

// Answers the skinned questions with the first (OK) or second button and
// keeps their titles and texts.
struct Answer
{
    QStringList titles;
    QStringList texts;
    std::unique_ptr<tessel::ScopedPromptScript> script;
    explicit Answer(bool bOk)
    {
        script.reset(new tessel::ScopedPromptScript([this, bOk](QDialog* p) {
            auto* pBox = qobject_cast<QMessageBox*>(p);
            if (!pBox)
                return;
            titles << pBox->windowTitle();
            texts << pBox->text().trimmed();
            const QList<QAbstractButton*> buttons = pBox->buttons();
            for (QAbstractButton* b : buttons)
                if (b->text() == (bOk ? "OK" : "Cancel"))
                    b->click();
        }));
    }
    int prompts() const { return script->prompts(); }
};

// What the main window does with a work it is handed: takes it (state 2,
// out of the open works) or refuses it (no ready printer).
struct PrintReceiver : QObject
{
    QList<MINILAB_WORK_INFO*>* pWorks = nullptr;
    bool bAccept = true;
    QList<MINILAB_WORK_INFO*> taken;
    QList<bool> priorities;
    void Take(bool bPriority, MINILAB_WORK_INFO* pWork)
    {
        priorities << bPriority;
        if (!bAccept)
            return;
        pWork->iState = 2;
        pWorks->removeAll(pWork);
        taken << pWork;
    }
};

// The log ends with the work's reading on, and the other work's is not
// touched.
bool ReadsLast(const QStringList& log, const QString& strShown, const QString& strOther)
{
    if (log.isEmpty() || log.last() != strShown + " on" || log.join(',').contains(strOther)) {
        qWarning("reading log: %s", qPrintable(log.join(", ")));
        return false;
    }
    return true;
}

// The thumbnail reading of lists as it is switched on and off, in order.
class ReadingLog : public QObject
{
    Q_OBJECT
public:
    QStringList log;
    void Follow(CKvListItem5* pList, const QString& strName)
    {
        m_names.insert(pList, strName);
        connect(pList, SIGNAL(readThumbSwitched(bool)), this, SLOT(Switched(bool)));
    }
private slots:
    void Switched(bool bReading) { log << m_names.value(sender()) + (bReading ? " on" : " off"); }

private:
    QHash<QObject*, QString> m_names;
};

} // namespace

class TestWorkDialogSteps : public QObject
{
    Q_OBJECT
private slots:
    void currentItem_data();
    void currentItem();
    void sizeRadio_data();
    void sizeRadio();
    void clickSizeRadio();
    void moveSelectedItem();
    void tabsAndShow();
    void showHandOver_data();
    void showHandOver();
    void switchWorksAndPages();
    void thumbnailReading();
    void totals();
    void editModeTotals();
    void steps_data();
    void steps();
    void stepsNewRecord();
    void savedLog();
    void kioskSave();
    void functionButtonsAndCells();
    void holdSetting();
    void closeWork();
    void sendWork();
    void sendRefused();
    void sendLastWhileShown();
    void priorityQuestion();
    void keys_data();
    void keys();
    void selectionHelpers();
};

// ---- The current item ----

void TestWorkDialogSteps::currentItem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("hold");       // Hold setting enabled
    QTest::addColumn<bool>("zoomIn");     // Zoom In enabled
    QTest::addColumn<bool>("autoEnabled");
    QTest::addColumn<bool>("autoChecked");
    QTest::addColumn<bool>("function");   // the saturation button enabled
    QTest::newRow("loose single") << "loose" << true << true << true << false << true;
    QTest::newRow("two selected") << "two" << false << false << true << false << true;
    QTest::newRow("kiosk without scene file") << "kiosk" << true << false << false << false << false;
    QTest::newRow("kiosk with scene file") << "kiosk33" << true << true << true << false << true;
    QTest::newRow("pass") << "pass" << true << false << false << false << false;
    QTest::newRow("auto colour") << "auto" << true << true << true << true << false;
    QTest::newRow("no record") << "norecord" << true << true << true << false << true;
}

void TestWorkDialogSteps::currentItem()
{
    QFETCH(QString, kind);
    QFETCH(bool, hold);
    QFETCH(bool, zoomIn);
    QFETCH(bool, autoEnabled);
    QFETCH(bool, autoChecked);
    QFETCH(bool, function);
    Station s;
    s.info.functionButton[0].iIndex = 4; // Saturation +1
    s.info.functionButton[0].strText = "Saturation +1";
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(300, 400), QSize(400, 300)}, 1, 1);
    if (kind.startsWith("kiosk"))
        pWork->strKioskName = "Kiosk 1";
    if (kind == "kiosk33")
        pWork->pItemList->SetItemUserData(1, ITEM_UDATA_ORDER_FILE, "order/item1.kvs");
    if (kind != "norecord")
        s.MakeRecord(1);
    if (kind == "pass")
        s.MakeRecord(1)->bPass = true;
    if (kind == "auto")
        static_cast<KVLIGHT_ENH_PARAM*>(SetImageEffectBlock(s.MakeRecord(1), IP_LIGHT_ENHANCE))->Mode = 1;
    CKVWorkImageDlg5* d = s.Open();
    auto* pHold = W<QCheckBox>(d, "HoldSettingCheck");
    auto* pZoomIn = W<QPushButton>(d, "ZoomInButton");
    auto* pAuto = W<QCheckBox>(d, "AutoColorCheck");
    auto* pFunction = W<QPushButton>(d, "Function1Button");
    // -1 and an empty work change nothing.
    pZoomIn->setEnabled(false);
    pHold->setEnabled(false);
    Click(d, -1);
    QVERIFY(!pZoomIn->isEnabled() && !pHold->isEnabled());
    Select(pWork, kind == "two" ? std::initializer_list<int>{1, 2} : std::initializer_list<int>{1});
    Click(d, 1);
    QCOMPARE(pHold->isEnabled(), hold);
    QCOMPARE(pZoomIn->isEnabled(), zoomIn);
    QCOMPARE(pAuto->isEnabled(), autoEnabled);
    QCOMPARE(pAuto->isChecked(), autoChecked);
    QCOMPARE(pFunction->isEnabled(), function);
    if (kind == "two") {
        QVERIFY(!W<QPushButton>(d, "RotateLeftButton")->isEnabled());
        QVERIFY(!W<QPushButton>(d, "ZoomOutButton")->isEnabled());
    }
}

void TestWorkDialogSteps::sizeRadio_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("kiosk");
    QTest::addColumn<int>("radio"); // size class clicked in cell 3 (cell 0 for one cell)
    QTest::addColumn<int>("codeAfter");
    QTest::newRow("loose 5x7") << 1 << false << 1 << 1;
    QTest::newRow("kiosk 5x7") << 1 << true << 1 << 1;
    QTest::newRow("6xN in 4x6") << 1 << false << 6 << 7;
    QTest::newRow("6xN in 6x28") << 16 << false << 6 << 16;
    QTest::newRow("6xN in 6x6") << 14 << false << 6 << 14;
}

void TestWorkDialogSteps::sizeRadio()
{
    QFETCH(int, code);
    QFETCH(bool, kiosk);
    QFETCH(int, radio);
    QFETCH(int, codeAfter);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(6, QSize(400, 300)), code, 0x43);
    if (kiosk)
        pWork->strKioskName = "Kiosk 1";
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, {0, 1});
    const int cell = d->CellCount() > 3 ? 3 : 0;
    const int before = d->SizeGroups().at(0)->checkedId();
    d->CellWidgets().at(cell).pSizeRadio[radio]->click();
    QCOMPARE(pWork->iPaperCode, codeAfter);
    QCOMPARE(SelectedItems(pWork), QList<int>{cell});
    for (int c = 0; c < d->CellCount(); ++c) {
        const int expected = (!kiosk || c == cell) ? 7 * c + radio : (c == 0 ? before : 7 * c + before);
        QCOMPARE(d->SizeGroups().at(c)->checkedId(), expected);
    }
}

void TestWorkDialogSteps::clickSizeRadio()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(6, QSize(400, 300)), 1, 0x0F);
    CKVWorkImageDlg5* d = s.Open();
    QSignalSpy paints(d->ImagePool(), SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)));
    // None and two selected: nothing at all.
    Select(pWork, {});
    d->ClickSizeRadio(3, false);
    Select(pWork, {1, 2});
    d->ClickSizeRadio(3, false);
    QCOMPARE(d->SizeGroups().at(1)->checkedId(), 7);
    QCOMPARE(d->SizeGroups().at(2)->checkedId(), 14);
    // One selected: its cell's 6x8 radio is clicked (every loose cell follows).
    Select(pWork, {2});
    d->ClickSizeRadio(3, false);
    QCOMPARE(d->SizeGroups().at(2)->checkedId(), 14 + 2);
    QCOMPARE(d->SizeGroups().at(0)->checkedId(), 2);
    // Codes 0 and 7 click nothing.
    d->ClickSizeRadio(0, false);
    d->ClickSizeRadio(7, false);
    QCOMPARE(d->SizeGroups().at(2)->checkedId(), 14 + 2);
    // A hidden radio is skipped when only visible ones count.
    d->CellWidgets().at(2).pSizeRadio[1]->hide();
    d->ClickSizeRadio(2, true);
    QCOMPARE(d->SizeGroups().at(2)->checkedId(), 14 + 2);
}

void TestWorkDialogSteps::moveSelectedItem()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(8, QSize(400, 300)), 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    // Right from the last column wraps to the first of the same row.
    Select(pWork, {2});
    d->MoveSelectedItem(2);
    QCOMPARE(SelectedItems(pWork), QList<int>{0});
    d->MoveSelectedItem(1);
    QCOMPARE(SelectedItems(pWork), QList<int>{2});
    // Down from the bottom row stays; up goes a row up.
    Select(pWork, {4});
    d->MoveSelectedItem(4);
    QCOMPARE(SelectedItems(pWork), QList<int>{4});
    d->MoveSelectedItem(3);
    QCOMPARE(SelectedItems(pWork), QList<int>{1});
    // On the last page (items 6, 7) a move onto an empty cell does nothing.
    d->ImagePool()->Turn(6);
    Select(pWork, {7});
    d->MoveSelectedItem(4);
    QCOMPARE(SelectedItems(pWork), QList<int>{7});
    d->MoveSelectedItem(2);
    QCOMPARE(SelectedItems(pWork), QList<int>{7});
}

// ---- Works, pages, totals ----

void TestWorkDialogSteps::tabsAndShow()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    s.AddWork({QSize(400, 300)}, 1, 1)->strBarcode = "Order 77";
    s.AddWork({QSize(400, 300)}, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    QTabBar* pTabs = d->WorkTabBar();
    // With the index outside, a show only takes the keyboard.
    s.iCurrentWork = -1;
    pTabs->setTabText(0, "stale");
    QSignalSpy closes(d, SIGNAL(CloseWorkImageDialog()));
    d->show();
    QCOMPARE(pTabs->tabText(0), QString("stale"));
    QCOMPARE(closes.count(), 0);
    d->hide();
    // A valid index rebuilds the tabs and shows that work.
    s.iCurrentWork = 2;
    d->show();
    QCOMPARE(pTabs->count(), 3);
    QCOMPARE(pTabs->tabText(0), QString("Job-1"));
    QCOMPARE(pTabs->tabText(1), QString("Order 77"));
    QCOMPARE(pTabs->tabText(2), QString("Job-3"));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pTabs->tabData(i).toInt(), i);
    QCOMPARE(pTabs->currentIndex(), 2);
    QCOMPARE(d->ImagePool()->GetListItem(), s.works.at(2)->pItemList);
    QCOMPARE(closes.count(), 0);
}

void TestWorkDialogSteps::showHandOver_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<int>("checked"); // size class of cell 1 after the show
    QTest::addColumn<int>("codeAfter");
    QTest::newRow("code 3") << 3 << false << 2 << 0;
    QTest::newRow("code 2") << 2 << false << 1 << 0;
    QTest::newRow("code 5 stays") << 5 << false << 0 << 5;
    QTest::newRow("code 7 stays") << 7 << false << 0 << 7;
    QTest::newRow("restored from minimised") << 3 << true << 0 << 3;
}

void TestWorkDialogSteps::showHandOver()
{
    QFETCH(int, code);
    QFETCH(bool, minimized);
    QFETCH(int, checked);
    QFETCH(int, codeAfter);
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(3, QSize(400, 300)), 1, 0x0F);
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, {1});
    s.iEditCounter = code;
    if (minimized) {
        QWidget parent;
        d->setParent(&parent, Qt::SubWindow);
        auto restore = qScopeGuard([d] { d->setParent(nullptr); });
        s.iEditCounter = 0;
        parent.show();
        d->show();
        // Minimised with the main window, then restored.
        parent.setWindowState(Qt::WindowMinimized);
        d->hide();
        s.iEditCounter = code;
        d->show();
        QCOMPARE(d->SizeGroups().at(1)->checkedId() % 7, checked);
        QCOMPARE(s.iEditCounter, codeAfter);
        return;
    }
    d->show();
    QCOMPARE(d->SizeGroups().at(1)->checkedId() % 7, checked);
    QCOMPARE(s.iEditCounter, codeAfter);
}

void TestWorkDialogSteps::switchWorksAndPages()
{
    Station s;
    MINILAB_WORK_INFO* pOne = s.AddWork(QList<QSize>(2, QSize(400, 300)), 1, 1);
    MINILAB_WORK_INFO* pTwo = s.AddWork(QList<QSize>(8, QSize(400, 300)), 2, 0x03);
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    // The first selected item 7 of eight, six cells a page: page start 6.
    Select(pTwo, {7});
    s.iCurrentWork = 1;
    d->hide();
    d->show();
    QCOMPARE(pTwo->iPageStartItem, 6);
    QCOMPARE(d->ImagePool()->GetListItem(), pTwo->pItemList);
    QCOMPARE(d->ImagePool()->GetCurrentPageNo(), 2);
    QCOMPARE(W<QLabel>(d, "CurPageLabel")->text(), QString("2/2"));
    QVERIFY(W<QPushButton>(d, "LeftPageBtn")->isEnabled());
    // Second page of eight: the radios of all six cells follow the code (5x7).
    for (int c = 0; c < 6; ++c)
        QCOMPARE(d->SizeGroups().at(c)->checkedId(), 7 * c + 1);
    // Turning back: the first item of the page becomes the only selection.
    d->metaObject()->invokeMethod(d, "OnLeftPage");
    QCOMPARE(d->ImagePool()->GetCurrentPageNo(), 1);
    QCOMPARE(pTwo->iPageStartItem, 0);
    QCOMPARE(SelectedItems(pTwo), QList<int>{0});
    QCOMPARE(W<QLabel>(d, "CurPageLabel")->text(), QString("1/2"));
    // Switching by the tab bar: the work left stops reading, the work shown
    // is handed to the pool at its own page.
    d->WorkTabBar()->setCurrentIndex(0);
    QCOMPARE(s.iCurrentWork, 0);
    QCOMPARE(d->ImagePool()->GetListItem(), pOne->pItemList);
    QCOMPARE(W<QLabel>(d, "CurPageLabel")->text(), QString("1/1"));
    QVERIFY(!W<QPushButton>(d, "LeftPageBtn")->isEnabled());
    // One page: turning changes nothing, not even the label.
    W<QLabel>(d, "CurPageLabel")->setText("x");
    d->metaObject()->invokeMethod(d, "OnRightPage");
    QCOMPARE(W<QLabel>(d, "CurPageLabel")->text(), QString("x"));
}

// The thumbnail reading runs for the work shown: started when the dialog
// shows a work, stopped for the work a tab change leaves and while the
// picture goes to the editor, the console or the print queue, and started
// again when the dialog comes back.
void TestWorkDialogSteps::thumbnailReading()
{
    ReadingLog reading; // outlives the lists
    QStringList& log = reading.log;
    Station s;
    MINILAB_WORK_INFO* pOne = s.AddWork(QList<QSize>(2, QSize(400, 300)), 1, 1);
    MINILAB_WORK_INFO* pTwo = s.AddWork(QList<QSize>(3, QSize(400, 300)), 1, 1);
    reading.Follow(pOne->pItemList, "one");
    reading.Follow(pTwo->pItemList, "two");
    QSignalSpy spyTwo(pTwo->pItemList, SIGNAL(readThumbSwitched(bool)));
    CKVWorkImageDlg5* d = s.Open();
    // The constructor reads the first thumbnail with the reading stopped,
    // then starts it (the fixture's lists have no reading thread before).
    QCOMPARE(log, QStringList{"one on"});
    log.clear();
    d->show();
    QVERIFY(ReadsLast(log, "one", "two"));
    log.clear();
    // A tab change: the work left first, then the work shown.
    d->WorkTabBar()->setCurrentIndex(1);
    QCOMPARE(log, (QStringList{"one off", "two on"}));
    QCOMPARE(spyTwo.count(), 1);
    QCOMPARE(spyTwo.first().first().toBool(), true);
    log.clear();
    // The editor and the console: reading stops before the dialog hands
    // over, and starts again when the dialog is shown again.
    QSignalSpy next(d, SIGNAL(next(int)));
    Select(pTwo, {1});
    for (const char* pszSlot : {"OnChangeViewBtn", "OnMainMenuBtn"}) {
        d->metaObject()->invokeMethod(d, pszSlot);
        QCOMPARE(log, QStringList{"two off"});
        log.clear();
        d->hide();
        d->show();
        QVERIFY(ReadsLast(log, "two", "one"));
        log.clear();
    }
    QCOMPARE(next.count(), 1);
    // Sending: the work leaving stops reading; the work that stays is shown
    // and reads again.
    PrintReceiver receiver;
    receiver.pWorks = &s.works;
    connect(d, &CKVWorkImageDlg5::Print, &receiver, &PrintReceiver::Take);
    d->metaObject()->invokeMethod(d, "OnPrintBtn");
    QCOMPARE(receiver.taken, QList<MINILAB_WORK_INFO*>{pTwo});
    QCOMPARE(log, (QStringList{"two off", "one on"}));
    delete pTwo;
}

void TestWorkDialogSteps::totals()
{
    Station s;
    // Kiosk: frames decide, a Pass picture counts nothing.
    MINILAB_WORK_INFO* pKiosk = s.AddWork(QList<QSize>(3, QSize(400, 300)), 1, 0x05);
    pKiosk->strKioskName = "Kiosk 1";
    for (int i = 0; i < 3; ++i) {
        MINILAB_IMAGE_INFO* p = s.MakeRecord(i, 0);
        p->iPrintCount[0] = 2;
        p->iPrintCount[2] = 5; // 6x8 copies without a 6x8 frame
        CropRect(*p, 0) = QRectF(0, 0, 10, 10);
    }
    s.MakeRecord(2, 0)->bPass = true;
    // Loose two-up: seven 4x6 prints show 7, not 4.
    MINILAB_WORK_INFO* pTwoUp = s.AddWork(QList<QSize>(7, QSize(400, 300)), 1, 1, 1);
    pTwoUp->boTwoUp = true;
    // Nothing to print.
    s.AddWork(QList<QSize>(2, QSize(400, 300)), 1, 1, 0);
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    int counts[7] = {};
    QCOMPARE(d->CountWorkTotal(pKiosk, counts), 4);
    QCOMPARE(counts[0], 4);
    QCOMPARE(counts[2], 0);
    Paint(d);
    QCOMPARE(W<QLabel>(d, "4x6CountLabel")->text(), QString("4"));
    QCOMPARE(W<QLabel>(d, "TotalPrintLabel")->text(), QString("Total print: 4"));
    QVERIFY(W<QPushButton>(d, "PriorityPrintButton")->isEnabled());
    d->WorkTabBar()->setCurrentIndex(1);
    Paint(d);
    QCOMPARE(W<QLabel>(d, "4x6CountLabel")->text(), QString("7"));
    QVERIFY(pTwoUp->boTwoUp);
    d->WorkTabBar()->setCurrentIndex(2);
    Paint(d);
    QCOMPARE(W<QLabel>(d, "TotalPrintLabel")->text(), QString("Total print: 0"));
    QVERIFY(!W<QPushButton>(d, "PriorityPrintButton")->isEnabled());
    QVERIFY(!W<QPushButton>(d, "PagePrintButton")->isEnabled());
}

void TestWorkDialogSteps::editModeTotals()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(3, QSize(400, 300)), 2, 0x02);
    pWork->iRunMode = 1;
    pWork->strClientRecordFolder = s.dir.path() + "/client";
    QDir().mkpath(pWork->strClientRecordFolder);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "edit_rows");
        db.setDatabaseName(pWork->strClientRecordFolder + "/ClientRecord.sqlite");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE ImageTable (ImageId INTEGER, Copy INTEGER)"));
        QVERIFY(q.exec("INSERT INTO ImageTable VALUES (1, 2), (2, 0), (3, 5)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("edit_rows");
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    QCOMPARE(d->ShownEditModeCopies().copies.size(), 3);
    // No database is opened while painting: the copies were read once,
    // when the work was shown.
    const quint64 llOpensBefore = tessel::records::ScopedOpenCount();
    Paint(d);
    PaintCell(d, 0);
    PaintCell(d, 2);
    QCOMPARE(tessel::records::ScopedOpenCount() - llOpensBefore, quint64(0));
    QCOMPARE(W<QLabel>(d, "5x7CountLabel")->text(), QString("7"));
    QCOMPARE(W<QLabel>(d, "TotalPrintLabel")->text(), QString("Total print: 7"));
    PaintCell(d, 2);
    QCOMPARE(d->CellWidgets().at(2).pCountLabel[1]->text(), QString("5"));
}

// ---- Picture steps ----

void TestWorkDialogSteps::steps_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("check");
    QTest::addColumn<double>("value");
    QTest::newRow("sharpness at 100") << "sharp100" << 0 << 5 << "sharp" << 100.0;
    QTest::newRow("sharpness at 0") << "sharp0" << 1 << 5 << "sharp" << 0.0;
    QTest::newRow("first sharpness") << "" << 0 << 5 << "sharp" << 1.0;
    QTest::newRow("first gamma down") << "" << 17 << 5 << "gamma" << 0.99;
    QTest::newRow("gamma at top") << "gamma9.99" << 16 << 5 << "gamma" << 9.99;
    QTest::newRow("gamma at bottom") << "gamma0.01" << 19 << 5 << "gamma" << 0.01;
    QTest::newRow("first Y +1") << "" << 20 << 5 << "Y" << -1.0;
    QTest::newRow("C -unit") << "" << 31 << 5 << "C" << 5.0;
    QTest::newRow("brightness beyond 100") << "bright100" << 8 << 5 << "bright" << 100.0;
    QTest::newRow("brightness rule") << "b10d25" << 8 << 5 << "bright" << 9.0;
    QTest::newRow("unit 0") << "" << 10 << 0 << "bright" << 0.0;
    QTest::newRow("auto colour sharpness") << "auto" << 0 << 5 << "sharp" << 1.0;
    QTest::newRow("auto colour refuses") << "auto" << 4 << 5 << "saturation" << -1000.0;
    QTest::newRow("code above 31") << "" << 40 << 5 << "record" << 1.0;
    QTest::newRow("pass") << "pass" << 0 << 5 << "sharp" << -1000.0;
}

void TestWorkDialogSteps::steps()
{
    QFETCH(QString, setup);
    QFETCH(int, code);
    QFETCH(int, unit);
    QFETCH(QString, check);
    QFETCH(double, value);
    Station s;
    s.info.iQuickAdjustUnit = unit;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(2, QSize(400, 300)), 1, 1);
    pWork->pItemList->LoadItemThumb(1);
    if (!setup.isEmpty()) {
        MINILAB_IMAGE_INFO* p = s.MakeRecord(1);
        if (setup.startsWith("sharp"))
            static_cast<KVSHARPEN_PARAM*>(SetImageEffectBlock(p, IP_SHARPEN))->nVal = setup == "sharp100" ? 100 : 0;
        if (setup.startsWith("gamma"))
            *static_cast<float*>(SetImageEffectBlock(p, IP_GAMMA)) = setup == "gamma9.99" ? 9.99f : 0.01f;
        if (setup == "bright100")
            p->iBrightness = 100;
        if (setup == "b10d25") {
            p->iBrightness = 10;
            p->iD = 25;
        }
        if (setup == "auto")
            static_cast<KVLIGHT_ENH_PARAM*>(SetImageEffectBlock(p, IP_LIGHT_ENHANCE))->Mode = 1;
        if (setup == "pass")
            p->bPass = true;
    }
    CKVWorkImageDlg5* d = s.Open();
    d->AdjustItemByCode(1, code);
    MINILAB_IMAGE_INFO* p = Record(pWork, 1);
    QVERIFY(p);
    if (value == -1000.0) {
        // Refused: nothing created.
        QVERIFY(!p->pIPParam[check == "sharp" ? IP_SHARPEN : IP_SATURATION]);
        return;
    }
    if (check == "sharp") {
        QCOMPARE(double(static_cast<KVSHARPEN_PARAM*>(p->pIPParam[IP_SHARPEN])->nVal), value);
        if (setup.isEmpty())
            QCOMPARE(int(static_cast<KVSHARPEN_PARAM*>(p->pIPParam[IP_SHARPEN])->nMax), 100);
    } else if (check == "gamma") {
        QVERIFY(qAbs(double(*static_cast<float*>(p->pIPParam[IP_GAMMA])) - value) < 1e-5);
    } else if (check == "Y" || check == "C") {
        const int id = check == "Y" ? IP_CHANNEL_LEVEL_3 : IP_CHANNEL_LEVEL_1;
        auto* b = static_cast<KVTBMAP_PARAM*>(p->pIPParam[id]);
        QCOMPARE(double(b->nVal), value);
        QCOMPARE(int(b->nChannel), check == "Y" ? 2 : 0);
        QCOMPARE(int(b->nVersion), 0);
        QCOMPARE(d->CellWidgets().at(1).pYMCDRadio[check == "Y" ? 0 : 2]->text(), QString::number(-int(value)));
    } else if (check == "bright") {
        auto* b = static_cast<KVTBMAP_PARAM*>(p->pIPParam[IP_BRIGHTNESS]);
        QVERIFY(b);
        QCOMPARE(double(b->nVal), value);
        if (setup == "bright100") {
            QCOMPARE(p->iBrightness, 101);
            d->AdjustItemByCode(1, 9);
            QCOMPARE(int(b->nVal), 100);
            d->AdjustItemByCode(1, 9);
            QCOMPARE(int(b->nVal), 99);
        }
        if (setup == "b10d25") {
            // A D step from the same state: the same rule, 10 - 26 / 10.
            p->iBrightness = 10;
            p->iD = 25;
            d->ChangeItemYMCD(1, 1, 11 + 8);
            QCOMPARE(p->iD, 26);
            QCOMPARE(int(b->nVal), 8);
        }
    } else if (check == "record") {
        // No value, but the loose item got its record and was saved.
        QCOMPARE(p->pIPParam[IP_SHARPEN], nullptr);
        QVERIFY(p->rc4x6.width() > 0);
    }
}

void TestWorkDialogSteps::stepsNewRecord()
{
    Station s;
    // Item 0 landscape, item 1 portrait: each record gets its own layer.
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300), QSize(300, 400)}, 1, 0x03, 2);
    pWork->pItemList->LoadItemThumb(0);
    pWork->pItemList->LoadItemThumb(1);
    CKVWorkImageDlg5* d = s.Open();
    d->AdjustItemByCode(0, 0);
    // Item 1 gets a record with a frame; item 0's picture was composed just
    // before, yet item 1 stores its own (portrait) layer.
    d->AdjustItemByCode(1, 0);
    MINILAB_IMAGE_INFO* p0 = Record(pWork, 0);
    MINILAB_IMAGE_INFO* p1 = Record(pWork, 1);
    QVERIFY(p0 && p1);
    QCOMPARE(p1->szDownScale, QSize(d->ThumbWidth(), d->ThumbHeight()));
    QCOMPARE(p1->iPrintCount[0], 2);
    QVERIFY(p1->rc4x6.width() > 0 && p1->rc4x6.height() > 0);
    QVERIFY(p1->stImageRegion[0].dWidth > 0);
    QVERIFY(p1->stImageRegion[0].dHeight > p1->stImageRegion[0].dWidth);
    QVERIFY(p0->stImageRegion[0].dWidth > p0->stImageRegion[0].dHeight);
    // An own record without a position gets this picture's layer too.
    p1->stImageRegion[0] = MINILAB_IMAGE_REGION{0, 0, 0, 0, 0};
    d->AdjustItemByCode(0, 0);
    d->AdjustItemByCode(1, 0);
    QVERIFY(p1->stImageRegion[0].dHeight > p1->stImageRegion[0].dWidth);
    // Copies: a Dec at 0 stays 0, matte when the finish says so, and no
    // size checked changes nothing.
    Select(pWork, {1});
    d->ChangeItemCopies(-5, true, -1);
    QCOMPARE(p1->iPrintCount[0], 0);
    W<QPushButton>(d, "PaperFinishButton")->setChecked(true);
    d->ChangeItemCopies(1, true, -1);
    QCOMPARE(p1->iMattePrintCount[0], 1);
    QCOMPARE(p1->iPrintCount[0], 0);
    d->SizeGroups().at(1)->setExclusive(false);
    d->CellWidgets().at(1).pSizeRadio[0]->setChecked(false);
    d->ChangeItemCopies(1, true, -1);
    QCOMPARE(p1->iMattePrintCount[0], 1);
    // A 6xN cell: the frame of the strip's own proportions.
    Station t;
    MINILAB_WORK_INFO* pStrip = t.AddWork({QSize(900, 300)}, 18, 0x40, 1);
    pStrip->pItemList->LoadItemThumb(0);
    CKVWorkImageDlg5* e = t.Open();
    e->AdjustItemByCode(0, 4);
    MINILAB_IMAGE_INFO* pS = Record(pStrip, 0);
    QVERIFY(pS && pS->rc6xN.height() > 0);
    // 6x18: 1844 x 5532, so the frame is three times as wide as high.
    QVERIFY(qAbs(pS->rc6xN.width() / pS->rc6xN.height() - 3.0) < 0.05);
}

void TestWorkDialogSteps::savedLog()
{
    // The agent outlives the dialog, which writes its last saves as it goes.
    CSavePicAgent agent;
    Station s;
    agent.SetFolder(s.dir.path() + "/SavePic");
    QVERIFY(QDir().mkpath(agent.Folder()));
    agent.LoadHistory();
    s.info.pSavePicAgent = &agent;
    s.info.iQuickAdjustUnit = 5;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(2, QSize(400, 300)), 1, 1, 1);
    pWork->pItemList->LoadItemThumb(0);
    CKVWorkImageDlg5* d = s.Open();
    CKVTool5 tool;
    QString strFile;
    auto read = [&](const QString& strKey) {
        if (strFile.isEmpty()) {
            QDirIterator it(agent.Folder(), {"savePicLog.xml"}, QDir::Files, QDirIterator::Subdirectories);
            if (it.hasNext())
                strFile = it.next();
        }
        QString strSection, v;
        tool.ReadProfile("Key", "Path", strSection, QString(), strFile);
        if (!strSection.isEmpty())
            tool.ReadProfile(strSection, strKey, v, QString(), strFile);
        return v;
    };
    // The log is what a restart reads: each step is in it as soon as the
    // step returns, while the order's own files wait for the run to end.
    d->AdjustItemByCode(0, 10); // Brightness +5
    QCOMPARE(read("iBrightness"), QString("5"));
    d->ChangeItemYMCD(1, 0, 8); // D +1
    QCOMPARE(read("iD"), QString("1"));
    Select(pWork, {0});
    d->ChangeItemCopies(2, true, -1);
    QVERIFY2(read("PrintCount").startsWith("3,"), qPrintable(read("PrintCount")));
    QVERIFY(!read("rc4x6").isEmpty());
    QVERIFY(!read("rc4x6").startsWith("0,0,0,0"));
    QCOMPARE(read("iBrightness"), QString("5"));
    // The order's files: once for the run of steps, a moment after the last.
    QCOMPARE(d->StoredWriteCount(), 0);
    QTRY_COMPARE(d->StoredWriteCount(), 1);
}

void TestWorkDialogSteps::kioskSave()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(2, QSize(400, 300)), 1, 1, 1);
    pWork->strKioskName = "Kiosk 1";
    pWork->pItemList->LoadItemThumb(0);
    CKVWorkImageDlg5* d = s.Open();
    // A kiosk picture without a record of its own gets none, nothing is
    // written.
    pWork->pItemList->SetItemUserData(0, ITEM_UDATA_ORDER_FILE, "item0.kvs");
    d->AdjustItemByCode(0, 0);
    QCOMPARE(Record(pWork, 0), nullptr);
    Select(pWork, {0});
    d->ChangeItemCopies(1, true, -1);
    QCOMPARE(Record(pWork, 0), nullptr);
    // Without a scene file nothing changes even on an own record.
    MINILAB_IMAGE_INFO* p1 = s.MakeRecord(1);
    d->AdjustItemByCode(1, 0);
    QCOMPARE(p1->pIPParam[IP_SHARPEN], nullptr);
    d->ChangeItemYMCD(1, 1, 11 + 2);
    QCOMPARE(p1->pIPParam[IP_CHANNEL_LEVEL_3], nullptr);
}

// ---- Function buttons, cells, Hold setting ----

void TestWorkDialogSteps::functionButtonsAndCells()
{
    Station s;
    s.info.functionButton[2].iIndex = 0;
    s.info.functionButton[2].strText = "Sharpness +1";
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(6, QSize(400, 300)), 1, 0x03, 2);
    for (int i = 0; i < 6; ++i)
        pWork->pItemList->LoadItemThumb(i);
    s.MakeRecord(3)->bPass = true;
    CKVWorkImageDlg5* d = s.Open();
    QPushButton* pF3 = d->FunctionButton(2);
    QVERIFY(pF3->autoRepeat());
    // Three selected, one of them Pass: the two others change.
    Select(pWork, {1, 3, 4});
    QSignalSpy draws(d->ImagePool(), SIGNAL(customDraw(P_CUSTOM_ITEM_DRAW_INFO)));
    pF3->click();
    QVERIFY(Record(pWork, 1) && Record(pWork, 1)->pIPParam[IP_SHARPEN]);
    QVERIFY(Record(pWork, 4) && Record(pWork, 4)->pIPParam[IP_SHARPEN]);
    QCOMPARE(Record(pWork, 3)->pIPParam[IP_SHARPEN], nullptr);
    QCOMPARE(Record(pWork, 0), nullptr);
    // Dec of cell 2 (id 23) with others selected: cell 2 alone, one copy less.
    d->AddDecGroup()->button(23)->click();
    QCOMPARE(SelectedItems(pWork), QList<int>{2});
    QCOMPARE(Record(pWork, 2)->iPrintCount[0], 1);
    d->AddDecGroup()->button(23)->click();
    d->AddDecGroup()->button(23)->click();
    QCOMPARE(Record(pWork, 2)->iPrintCount[0], 0);
    // Y Add checks Y and raises it; the D buttons change iD and brightness.
    d->CellWidgets().at(2).pYMCDRadio[2]->setChecked(true);
    d->AddDecGroup()->button(22 + 2)->click();
    QVERIFY(d->CellWidgets().at(2).pYMCDRadio[0]->isChecked());
    QCOMPARE(int(static_cast<KVTBMAP_PARAM*>(Record(pWork, 2)->pIPParam[IP_CHANNEL_LEVEL_3])->nVal), -1);
    d->AddDecGroup()->button(22 + 9)->click();
    QCOMPARE(Record(pWork, 2)->iD, -1);
    QVERIFY(Record(pWork, 2)->pIPParam[IP_BRIGHTNESS]);
    QVERIFY(d->CellWidgets().at(2).pYMCDRadio[3]->isChecked());
    // Edit of a 5x7 cell writes 2 and hands the item over.
    d->CellWidgets().at(5).pSizeRadio[1]->click();
    QSignalSpy next(d, SIGNAL(next(int)));
    d->AddDecGroup()->button(55 + 10)->click();
    QCOMPARE(next.count(), 1);
    QCOMPARE(next.at(0).at(0).toInt(), 5);
    QCOMPARE(s.iEditCounter, 2);
}

void TestWorkDialogSteps::holdSetting()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(3, QSize(400, 300)), 1, 1);
    s.MakeRecord(0)->iBrightness = 7;
    s.MakeRecord(1)->iBrightness = 9;
    CKVWorkImageDlg5* d = s.Open();
    auto* pHold = W<QCheckBox>(d, "HoldSettingCheck");
    auto* pApply = W<QPushButton>(d, "ApplySettingButton");
    // Two selected: unchecked again, nothing held.
    Select(pWork, {0, 1});
    pHold->click();
    QVERIFY(!pHold->isChecked());
    QCOMPARE(pWork->pHoldParam, nullptr);
    QVERIFY(!pApply->isEnabled());
    // One selected: held.
    Select(pWork, {0});
    pHold->click();
    QVERIFY(pHold->isChecked());
    MINILAB_IMAGE_INFO* pHeld = pWork->pHoldParam;
    QVERIFY(pHeld);
    QCOMPARE(pHeld->iBrightness, 7);
    QCOMPARE(pWork->iHoldImageIndex, 0);
    QVERIFY(pApply->isEnabled());
    QCOMPARE(pHold->text(), QString("Hold setting(1)"));
    // Renewed on another item: the same record, new values.
    Select(pWork, {1});
    pHold->setChecked(false);
    pHold->click();
    QCOMPARE(pWork->pHoldParam, pHeld);
    QCOMPARE(pHeld->iBrightness, 9);
    QCOMPARE(pWork->iHoldImageIndex, 1);
    // Released.
    pHold->click();
    QVERIFY(!pHold->isChecked());
    QCOMPARE(pWork->pHoldParam, nullptr);
    QCOMPARE(pWork->iHoldImageIndex, -1);
    QVERIFY(!pApply->isEnabled());
    QCOMPARE(pHold->text(), QString("Hold setting"));
}

// ---- Leaving, closing and sending ----

void TestWorkDialogSteps::closeWork()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    QSignalSpy closes(d, SIGNAL(CloseWorkImageDialog()));
    {
        Answer no(false);
        d->metaObject()->invokeMethod(d, "OnCloseCurWorkBtn");
        QCOMPARE(no.prompts(), 1);
        QCOMPARE(no.titles, QStringList{"Attention"});
        QCOMPARE(no.texts, QStringList{"Cancel current print job?"});
    }
    QCOMPARE(s.works.size(), 1);
    {
        Answer yes(true);
        d->metaObject()->invokeMethod(d, "OnCloseCurWorkBtn");
    }
    QCOMPARE(s.works.size(), 0);
    QCOMPARE(s.iCurrentWork, 0);
    QCOMPARE(closes.count(), 1);
    QCOMPARE(d->ImagePool()->GetListItem(), nullptr);
    QCOMPARE(d->WorkTabBar()->count(), 0);
    // Main Menu without a work still asks to be closed.
    d->metaObject()->invokeMethod(d, "OnMainMenuBtn");
    QCOMPARE(closes.count(), 2);
    Paint(d);
}

void TestWorkDialogSteps::sendWork()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    MINILAB_WORK_INFO* pSecond = s.AddWork({QSize(400, 300)}, 1, 1);
    s.AddWork({QSize(400, 300)}, 1, 1)->strBarcode = "";
    s.iCurrentWork = 1;
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    PrintReceiver receiver;
    receiver.pWorks = &s.works;
    connect(d, &CKVWorkImageDlg5::Print, &receiver, &PrintReceiver::Take);
    QSignalSpy closes(d, SIGNAL(CloseWorkImageDialog()));
    d->metaObject()->invokeMethod(d, "OnPrintBtn");
    QCOMPARE(receiver.taken, QList<MINILAB_WORK_INFO*>{pSecond});
    QCOMPARE(receiver.priorities, QList<bool>{false});
    QCOMPARE(s.works.size(), 2);
    QCOMPARE(d->WorkTabBar()->count(), 2);
    QCOMPARE(d->WorkTabBar()->tabText(0), QString("Job-1"));
    QCOMPARE(d->WorkTabBar()->tabText(1), QString("Job-2"));
    QCOMPARE(d->WorkTabBar()->tabData(1).toInt(), 1);
    QCOMPARE(s.iCurrentWork, 1);
    QCOMPARE(d->ImagePool()->GetListItem(), s.works.at(1)->pItemList);
    QCOMPARE(closes.count(), 0);
    delete pSecond;
}

void TestWorkDialogSteps::sendRefused()
{
    Station s;
    s.AddWork({QSize(400, 300)}, 1, 1);
    MINILAB_WORK_INFO* pSecond = s.AddWork({QSize(400, 300)}, 1, 1);
    s.iCurrentWork = 1;
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    PrintReceiver receiver;
    receiver.pWorks = &s.works;
    receiver.bAccept = false;
    connect(d, &CKVWorkImageDlg5::Print, &receiver, &PrintReceiver::Take);
    QSignalSpy closes(d, SIGNAL(CloseWorkImageDialog()));
    d->metaObject()->invokeMethod(d, "OnPrintBtn");
    QCOMPARE(receiver.priorities.size(), 1);
    QCOMPARE(s.works.size(), 2);
    QCOMPARE(s.works.at(1), pSecond);
    QCOMPARE(d->WorkTabBar()->count(), 2);
    QCOMPARE(s.iCurrentWork, 1);
    QCOMPARE(d->ImagePool()->GetListItem(), pSecond->pItemList);
    QCOMPARE(closes.count(), 0);
    // A work with nothing to print is not handed over at all, whatever the
    // button showed at the last paint (Ctrl+P before the first paint).
    Station t;
    t.AddWork({QSize(400, 300)}, 1, 1, 0);
    CKVWorkImageDlg5* e = t.Open();
    PrintReceiver none;
    none.pWorks = &t.works;
    connect(e, &CKVWorkImageDlg5::Print, &none, &PrintReceiver::Take);
    Answer yes(true);
    QTest::keyClick(e, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(yes.prompts(), 1);
    QCOMPARE(none.priorities.size(), 0);
    QCOMPARE(t.works.size(), 1);
}

void TestWorkDialogSteps::sendLastWhileShown()
{
    Station s;
    MINILAB_WORK_INFO* pOnly = s.AddWork(QList<QSize>(3, QSize(400, 300)), 1, 1);
    for (int i = 0; i < 3; ++i)
        pOnly->pItemList->LoadItemThumb(i);
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    Paint(d);
    PrintReceiver receiver;
    receiver.pWorks = &s.works;
    connect(d, &CKVWorkImageDlg5::Print, &receiver, [&](bool b, MINILAB_WORK_INFO* p) {
        // While the main window has it, the pool shows nothing of it.
        QCOMPARE(d->ImagePool()->GetListItem(), nullptr);
        receiver.Take(b, p);
    });
    QSignalSpy closes(d, SIGNAL(CloseWorkImageDialog()));
    d->metaObject()->invokeMethod(d, "OnPrintBtn");
    QCOMPARE(receiver.taken.size(), 1);
    QCOMPARE(closes.count(), 1);
    QCOMPARE(s.iCurrentWork, 0);
    QCOMPARE(d->ImagePool()->GetListItem(), nullptr);
    // The work is gone before the dialog paints again.
    delete pOnly;
    Paint(d);
    QImage page(d->size(), QImage::Format_ARGB32);
    d->render(&page);
}

void TestWorkDialogSteps::priorityQuestion()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork({QSize(400, 300)}, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    PrintReceiver receiver;
    receiver.pWorks = &s.works;
    connect(d, &CKVWorkImageDlg5::Print, &receiver, &PrintReceiver::Take);
    {
        Answer no(false);
        d->metaObject()->invokeMethod(d, "OnPriorityPrintBtn");
        QCOMPARE(no.texts, QStringList{"Are you sure you want to send this print job?"});
    }
    QCOMPARE(receiver.priorities.size(), 0);
    {
        Answer yes(true);
        d->metaObject()->invokeMethod(d, "OnPriorityPrintBtn");
    }
    QCOMPARE(receiver.priorities, QList<bool>{true});
    delete pWork;
}

// ---- Keyboard ----

void TestWorkDialogSteps::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("expect");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << 0 << "" << "nothing";
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << "" << "copies+1";
    QTest::newRow("main plus") << int(Qt::Key_Plus) << 0 << "" << "nothing";
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << "" << "nothing";
    QTest::newRow("F10 one selected D checked") << int(Qt::Key_F10) << 0 << "D" << "d+4";
    QTest::newRow("F10 two selected") << int(Qt::Key_F10) << 0 << "two" << "nothing";
    QTest::newRow("quick key wins") << int(Qt::Key_P) << int(Qt::ControlModifier) << "quick" << "sharp";
    QTest::newRow("quick key off") << int(Qt::Key_P) << int(Qt::ControlModifier) << "quickoff" << "question";
    QTest::newRow("no function") << int(Qt::Key_P) << int(Qt::ControlModifier) << "nofunction" << "question";
    QTest::newRow("shared key turns page") << int(Qt::Key_Q) << int(Qt::ControlModifier) << "shared" << "page2";
    QTest::newRow("Page Down") << int(Qt::Key_PageDown) << 0 << "" << "page2";
    QTest::newRow("empty entry Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << "" << "addpic";
    QTest::newRow("Right from cell 2") << int(Qt::Key_Right) << 0 << "cell2" << "nothing";
    QTest::newRow("Down from cell 4") << int(Qt::Key_Down) << 0 << "cell4" << "nothing";
    QTest::newRow("Right from cell 1") << int(Qt::Key_Right) << 0 << "cell1" << "cell2";
    QTest::newRow("Ctrl+E after the selection changed") << int(Qt::Key_E) << int(Qt::ControlModifier) << "edit"
                                                        << "next4";
}

void TestWorkDialogSteps::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, setup);
    QFETCH(QString, expect);
    Station s;
    if (setup.startsWith("quick") || setup == "nofunction") {
        MINILAB_FUNCTION_BUTTON_INFO& b = s.info.functionButton[6];
        b.iIndex = setup == "nofunction" ? -1 : 0;
        b.strText = "Sharpness +1";
        b.uiKeyMap = uint32_t(Qt::ControlModifier) | uint32_t(Qt::Key_P);
        b.boQuickKey = setup != "quickoff";
    }
    if (setup == "shared") {
        s.info.lKeyMap[1] = uint32_t(Qt::ControlModifier) | uint32_t(Qt::Key_Q);
        s.info.lKeyMap[7] = uint32_t(Qt::ControlModifier) | uint32_t(Qt::Key_Q);
    }
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(8, QSize(400, 300)), 1, 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    d->show();
    int sel = 0;
    if (setup == "cell2")
        sel = 2;
    if (setup == "cell4")
        sel = 4;
    if (setup == "cell1")
        sel = 1;
    Select(pWork, setup == "two" ? std::initializer_list<int>{0, 1} : std::initializer_list<int>{sel});
    if (setup == "D")
        d->CellWidgets().at(0).pYMCDRadio[3]->setChecked(true);
    if (setup == "edit") {
        // The pool's last count saw item 0; the selection is item 4 now.
        d->ImagePool()->GetSelItemCnt();
        Select(pWork, {4});
    }
    QSignalSpy next(d, SIGNAL(next(int)));
    Answer no(false);
    QTest::keyClick(d, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(d->isVisible());
    MINILAB_IMAGE_INFO* p = Record(pWork, 0);
    if (expect == "nothing") {
        QCOMPARE(no.prompts(), 0);
        QVERIFY(!p || (p->iPrintCount[0] == 1 && p->iD == 0));
        QCOMPARE(d->ImagePool()->GetCurrentPageNo(), 1);
        QCOMPARE(SelectedItems(pWork).size(), setup == "two" ? 2 : 1);
        if (setup.startsWith("cell"))
            QCOMPARE(SelectedItems(pWork), QList<int>{sel});
    } else if (expect == "copies+1") {
        QVERIFY(p);
        QCOMPARE(p->iPrintCount[0], 2);
    } else if (expect == "d+4") {
        QVERIFY(p);
        QCOMPARE(p->iD, 4);
    } else if (expect == "sharp") {
        QCOMPARE(no.prompts(), 0);
        QVERIFY(p && p->pIPParam[IP_SHARPEN]);
    } else if (expect == "question") {
        QCOMPARE(no.prompts(), 1);
        QVERIFY(!p || !p->pIPParam[IP_SHARPEN]);
    } else if (expect == "page2") {
        QCOMPARE(d->ImagePool()->GetCurrentPageNo(), 2);
        QCOMPARE(SelectedItems(pWork), QList<int>{6});
    } else if (expect == "addpic") {
        QCOMPARE(s.info.lKeyMap[1], DefaultKeyBinding(1));
    } else if (expect == "cell2") {
        QCOMPARE(SelectedItems(pWork), QList<int>{2});
    } else if (expect == "next4") {
        QCOMPARE(next.count(), 1);
        QCOMPARE(next.at(0).at(0).toInt(), 4);
        QCOMPARE(s.iEditCounter, 1);
    }
}

void TestWorkDialogSteps::selectionHelpers()
{
    Station s;
    MINILAB_WORK_INFO* pWork = s.AddWork(QList<QSize>(6, QSize(400, 300)), 1, 1);
    CKVWorkImageDlg5* d = s.Open();
    Select(pWork, {0, 4, 5});
    d->SelectCellByAddDecButton(25);
    QCOMPARE(SelectedItems(pWork), QList<int>{2});
    // Up from cell 4 selects cell 1; left from 3 and right from 2 stay.
    Select(pWork, {4});
    d->MoveCellSelection(1);
    QCOMPARE(SelectedItems(pWork), QList<int>{1});
    Select(pWork, {3});
    d->MoveCellSelection(3);
    QCOMPARE(SelectedItems(pWork), QList<int>{3});
    // Channel keys: two selected nothing; a kiosk picture without its scene
    // file nothing.
    Select(pWork, {1, 2});
    d->ClickYMCDOfSelected(2);
    QVERIFY(d->CellWidgets().at(1).pYMCDRadio[0]->isChecked());
    Select(pWork, {1});
    d->ClickYMCDOfSelected(2);
    QVERIFY(d->CellWidgets().at(1).pYMCDRadio[1]->isChecked());
    pWork->strKioskName = "Kiosk 1";
    d->ClickYMCDOfSelected(3);
    QVERIFY(d->CellWidgets().at(1).pYMCDRadio[1]->isChecked());
    pWork->pItemList->SetItemUserData(1, ITEM_UDATA_ORDER_FILE, "x.kvs");
    d->ClickYMCDOfSelected(3);
    QVERIFY(d->CellWidgets().at(1).pYMCDRadio[2]->isChecked());
    // A double click hands the item over with its cell's size.
    QSignalSpy next(d, SIGNAL(next(int)));
    QMetaObject::invokeMethod(d, "OnItemDoubleClick", Q_ARG(QGraphicsSceneMouseEvent*, nullptr), Q_ARG(int, 3));
    QCOMPARE(next.count(), 1);
    QCOMPARE(s.iEditCounter, 1);
}

QTEST_MAIN(TestWorkDialogSteps)
#include "tst_workdialog_steps.moc"
