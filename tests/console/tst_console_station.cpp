// The console inside the constructed station: printer numbers, the main
// window's deferred switching between its dialogs, bringing a sent work
// back, and the edit mode's rendered pages.

#include "C837MiniLab.h"
#include "CKvListItem5.h"
#include "CJobStatus.h"
#include "CKvMonScene5.h"
#include "CImageProcessDialog5.h"
#include "CKVWorkImageDlg5.h"
#include "CLoadOXMDialog.h"
#include "KioskOrders.h"
#include "CMainCtrlDialog.h"
#include "ConsoleSeams.h"
#include "KVTool5.h"
#include "MinilabWork.h"
#include "PhotoFiles.h"
#include "PrinterTable.h"
#include "PromptLayer.h"
#include "TestSupport.h"
#include "StationStart.h"
#include "TesselPlaces.h"
#include "WorkPrintCounts.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <QWriteLocker>

#include <memory>

namespace {

bool RunSql(const QString& strFile, const QStringList& lstStatements)
{
    bool bOk = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_console"));
        db.setDatabaseName(strFile);
        bOk = db.open();
        for (const QString& strSql : lstStatements) {
            QSqlQuery query(db);
            bOk = bOk && query.exec(strSql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("tst_console"));
    return bOk;
}

// Enabled printers in this row order.
void WritePrinters(const QStringList& lstSerials)
{
    const QString d = tessel::UserDataFolder();
    QDir().mkpath(d);
    const QString strPrinters = d + QStringLiteral("/Printer.sqlite");
    QFile::remove(strPrinters);
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Printer_Default.sqlite"), strPrinters));
    QFile::setPermissions(strPrinters, QFile::ReadOwner | QFile::WriteOwner);
    QStringList lstSql{QStringLiteral("DELETE FROM Printer")};
    for (int i = 0; i < lstSerials.size(); ++i)
        lstSql << QStringLiteral("INSERT INTO Printer (PrinterName, Enable, SerialNum_40, P4x6) "
                                 "VALUES ('Printer %1', 1, '%2', 1)")
                      .arg(i + 1)
                      .arg(lstSerials.at(i));
    QVERIFY(RunSql(strPrinters, lstSql));
}

// Enabled printers with their paper, in this row order.
void WritePrintersWithPaper(const QList<QPair<QString, QStringList>>& lstPrinters)
{
    const QString d = tessel::UserDataFolder();
    QString strError;
    QVERIFY2(tessel::EnsurePrinterTable(d, &strError), qPrintable(strError));
    QList<tessel::PrinterEntry> lstEntries;
    for (const auto& printer : lstPrinters) {
        tessel::PrinterEntry entry;
        entry.strSerial = printer.first;
        entry.lstPapers = printer.second;
        lstEntries << entry;
    }
    QCOMPARE(tessel::PrinterTable(tessel::PrinterTableFile(d)).replace(lstEntries, &strError),
             tessel::PrinterTable::Result::Ok);
}

bool MakeSceneFile(const QString& strPath, QColor colour = Qt::darkCyan)
{
    CKVTool5 tool;
    auto* pScene = static_cast<CKvMonScene5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKvMonScene5")));
    if (!pScene)
        return false;
    pScene->InitialMont(300, 0, 60, 40, 0, 0);
    QImage photo(60, 40, QImage::Format_RGB32);
    photo.fill(colour);
    pScene->CreateImageFromQImage(nullptr, &photo, 4, 0, 0, 0, 0x3F, QString(), 0);
    const int r = pScene->SaveFile(strPath, false, 0, true, false, 0);
    tool.ReleaseRZ7Class(&pScene);
    return r == 1;
}

// Counts the times a widget is hidden and shown.
class VisibilityCounter : public QObject
{
public:
    int iHidden = 0;
    int iShown = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            ++iHidden;
        else if (e->type() == QEvent::Show)
            ++iShown;
        return false;
    }
};

// The main window with access to its lists of works.
class StationProbe : public C837MiniLab
{
public:
    explicit StationProbe(int iRunMode = 0, const QString& strRunText = QString())
        : C837MiniLab(iRunMode, 0, strRunText)
    {
    }
    QList<MINILAB_WORK_INFO*>& EditWorks() { return m_lstEditWorks; }
    QList<MINILAB_WORK_INFO*>& PrintWorks() { return m_lstPrintWorks; }
    int CurrentWork() const { return m_iCurrentWork; }
    MINILAB_PRINTER_INFO& PrinterOf(const QString& strSerial) { return m_setting.m_hashPrinters[strSerial]; }
    // Ends the slot's print thread, so that jobs the test made can be freed
    // without a pass or the slot still pointing at one.
    void StopPrinting(int iSlot)
    {
        StopPrintThread(iSlot, true);
        QWriteLocker state(&m_printerSlot[iSlot].stateLock);
        m_printerSlot[iSlot].pCurrentJob = nullptr;
    }
    QString SaveEditFolder() const { return m_strSaveEditFolder; }
    bool DialogTimerActive() const { return m_dialogTimer.isActive(); }
};

} // namespace

class TestConsoleStation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printersNumberedBySlot();
    void dialogRequestsCoalesce_data();
    void dialogRequestsCoalesce();
    void editTaskWithdrawsJobs();
    void editTaskEdges();
    void functionButtonStepText_data();
    void functionButtonStepText();
    void quickAdjustNamesTranslated_data();
    void quickAdjustNamesTranslated();
    void editModeRendersPages_data();
    void editModeRendersPages();
    void importMakesOneWork();
    void workDialogOverTwoWorks();
    void kioskOrderMakesOneWork();
    void quitFromConsole_data();
    void quitFromConsole();
    void sendKeepsSizesWithoutPaperOpen_data();
    void sendKeepsSizesWithoutPaperOpen();
    void editModeLoadsUnitsByNumber_data();
    void editModeLoadsUnitsByNumber();

private:
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
};

void TestConsoleStation::init()
{
    m_places = std::make_unique<tessel::test::TemporaryPlaces>();
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
}

void TestConsoleStation::cleanup()
{
    m_messages.reset();
    m_places.reset();
}

void TestConsoleStation::printersNumberedBySlot()
{
    // Serials that a hash would not keep in row order; the fifth gets no slot.
    const QStringList lstSerials{"S-E", "S-A", "S-D", "S-B", "S-C"};
    WritePrinters(lstSerials);
    StationProbe window;
    CMainCtrlDialog* pConsole = window.MainCtrlDialog();
    QVERIFY(pConsole);
    QVERIFY(!pConsole->isHidden());
    const auto& printers = window.Setting().m_hashPrinters;
    QCOMPARE(printers.size(), 5);
    CPrintersListWidget* pList = pConsole->PrinterListWidget;
    QCOMPARE(pList->count(), 5); // the all-printers entry and four bound printers
    for (int i = 0; i < 4; ++i) {
        const MINILAB_PRINTER_INFO& info = printers.value(lstSerials.at(i));
        QCOMPARE(info.iSlotIndex, i);
        QCOMPARE(info.iPrinterIndex, i);
        QCOMPARE(info.ulPrinterStatus, 0x80u);
        QCOMPARE(pList->item(i + 1)->data(Qt::UserRole).toInt(), i);
        QCOMPARE(pList->item(i + 1)->data(Qt::UserRole + 1).toString(), lstSerials.at(i));
        QCOMPARE(window.PrinterSlot(i).iPrinterIndex, i);
    }
    QCOMPARE(printers.value(QStringLiteral("S-C")).iPrinterIndex, -1);
    QCOMPARE(pConsole->geometry(), QRect(QPoint(0, 0), tessel::PrimaryScreenGeometry().size()));
    // Kiosk uploads without a root of their own land where the station
    // watches for new orders.
    QCOMPARE(window.ConsoleInfo().strIncomeFolder, window.Setting().m_strIncomeImgFolder);
    QCOMPARE(window.ConsoleInfo().pPrintWorkList->size(), 0);
}

void TestConsoleStation::dialogRequestsCoalesce_data()
{
    QTest::addColumn<QString>("requests"); // c: closeWorkImageDialog, s: showCWorkImageDialog
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("hidden");
    QTest::newRow("back to the console, then to the work dialog") << "cs" << false << 1;
    QTest::newRow("to the work dialog, then back") << "sc" << true << 0;
    QTest::newRow("to the work dialog three times") << "sss" << false << 1;
    QTest::newRow("back to the console twice") << "cc" << true << 0;
}

void TestConsoleStation::dialogRequestsCoalesce()
{
    QFETCH(QString, requests);
    StationProbe window;
    window.show();
    CMainCtrlDialog* pConsole = window.MainCtrlDialog();
    QVERIFY(pConsole && pConsole->isVisible());
    VisibilityCounter counter;
    pConsole->installEventFilter(&counter);
    for (QChar c : requests) {
        if (c == QLatin1Char('c'))
            window.closeWorkImageDialog();
        else
            window.showCWorkImageDialog();
    }
    // Nothing switches inside the request itself.
    QVERIFY(pConsole->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
    QTEST(pConsole->isVisible(), "visible");
    QTEST(counter.iHidden, "hidden");
    QCOMPARE(counter.iShown, 0);
    // The work dialog exists exactly while it is the screen: one sub-window
    // of the screen's size; going back to the console deletes it.
    const QList<CKVWorkImageDlg5*> workDialogs = window.findChildren<CKVWorkImageDlg5*>();
    QCOMPARE(workDialogs.size(), pConsole->isVisible() ? 0 : 1);
    if (!workDialogs.isEmpty()) {
        QVERIFY(workDialogs[0]->isVisible());
        QVERIFY(workDialogs[0]->windowFlags().testFlag(Qt::SubWindow));
        QCOMPARE(workDialogs[0]->geometry(), QRect(QPoint(0, 0), tessel::PrimaryScreenGeometry().size()));
    }
    // The handler without a request changes nothing.
    const bool bVisible = pConsole->isVisible();
    window.showImageDlg();
    QCOMPARE(pConsole->isVisible(), bVisible);
    pConsole->removeEventFilter(&counter);
}

void TestConsoleStation::editTaskWithdrawsJobs()
{
    WritePrinters({QStringLiteral("S-A")});
    StationProbe window;
    MINILAB_PRINTER_INFO& printer = window.PrinterOf(QStringLiteral("S-A"));
    QCOMPARE(printer.iSlotIndex, 0);
    // The queue: priorities 1 to 5 and one ordinary job; the work's job is
    // the one at 3.
    QList<MINILAB_JOB_INFO*> lstQueue;
    for (int p : {1, 2, 3, 4, 5, 10}) {
        auto* pJob = new MINILAB_JOB_INFO;
        pJob->iPriority = p;
        pJob->pPrinter = &printer;
        lstQueue << pJob;
    }
    {
        // The slot's print thread reads the queue under this lock.
        QWriteLocker queue(&window.PrinterSlot(0).queueLock);
        printer.property.lstJobs = lstQueue;
        printer.iPriorityCounter = 5;
    }
    auto* pWork = new MINILAB_WORK_INFO;
    pWork->iState = 2;
    pWork->boSize[0] = true;
    pWork->pJobs[0] = lstQueue.at(2);
    window.PrintWorks().append(pWork);
    window.EditWorks().append(new MINILAB_WORK_INFO);

    window.editTask(pWork);
    QList<int> lstPriorities;
    for (MINILAB_JOB_INFO* pJob : qAsConst(printer.property.lstJobs))
        lstPriorities << pJob->iPriority;
    QCOMPARE(lstPriorities, (QList<int>{1, 2, 3, 4, 10}));
    QCOMPARE(printer.iPriorityCounter, 4);
    QVERIFY(lstQueue.at(2)->boWithdrawn);
    QVERIFY(window.PrintWorks().isEmpty());
    QCOMPARE(window.EditWorks().size(), 2);
    QCOMPARE(window.EditWorks().last(), pWork);
    QCOMPARE(window.CurrentWork(), 1);
    QVERIFY(window.MainCtrlDialog()->isHidden());
    // Bringing it back again keeps one entry.
    window.editTask(pWork);
    QCOMPARE(window.EditWorks().count(pWork), 1);

    pWork->pJobs[0] = nullptr;
    window.StopPrinting(0);
    printer.property.lstJobs.clear();
    qDeleteAll(lstQueue);
}

void TestConsoleStation::editTaskEdges()
{
    StationProbe window;
    window.editTask(nullptr);
    QVERIFY(window.EditWorks().isEmpty());
    QVERIFY(!window.MainCtrlDialog()->isHidden());
    // A work that is not in the sent list still opens.
    auto* pWork = new MINILAB_WORK_INFO;
    window.editTask(pWork);
    QCOMPARE(window.EditWorks(), QList<MINILAB_WORK_INFO*>{pWork});
    QCOMPARE(window.CurrentWork(), 0);
}

void TestConsoleStation::functionButtonStepText_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("shown");
    QTest::newRow("contrast, unit 0") << 14 << "Contrast +" << 0 << "Contrast +0";
    QTest::newRow("brightness, unit 5") << 10 << "Brightness +" << 5 << "Brightness +5";
    QTest::newRow("gamma, unit 5") << 19 << "Gamma -" << 5 << "Gamma -0.05";
    QTest::newRow("cyan, unit 12") << 31 << "C -" << 12 << "C -12";
    QTest::newRow("text changed by the operator") << 10 << "Lighter" << 5 << "Lighter";
    QTest::newRow("fixed step") << 8 << "Brightness +1" << 5 << "Brightness +1";
    QTest::newRow("unassigned") << -1 << "F1" << 5 << "F1";
}

void TestConsoleStation::functionButtonStepText()
{
    QFETCH(int, index);
    QFETCH(QString, text);
    QFETCH(int, unit);
    MINILAB_FUNCTION_BUTTON_INFO button;
    button.iIndex = index;
    button.strText = text;
    QStringList lstNames;
    for (const QString& strName : C837MiniLab::QuickAdjustActions())
        lstNames << C837MiniLab::TranslateQuickAdjustName(1, tessel::ProgramFolder(), strName);
    QTEST(FunctionButtonStepText(button, lstNames, unit), "shown");
}

void TestConsoleStation::quickAdjustNamesTranslated_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption"); // as the key map wrote it, with its step then
    QTest::addColumn<QString>("shown");   // with the step 3 when the work dialog opens
    QTest::newRow("contrast, translated") << 14 << "Kontrast +5" << "Kontrast +3";
    QTest::newRow("gamma, translated") << 19 << "Gamma kleiner -0.05" << "Gamma kleiner -0.03";
    QTest::newRow("untranslated name") << 10 << "Brightness +5" << "Brightness +3";
    QTest::newRow("English caption of a translated name") << 14 << "Contrast +5" << "Contrast +5";
}

// The names come from the key map's function section of the translation
// document, so a caption the key map wrote begins with the name the main
// window holds and takes the current step.
void TestConsoleStation::quickAdjustNamesTranslated()
{
    QFETCH(int, index);
    QFETCH(QString, caption);
    const QString strApp = m_places->root() + QStringLiteral("/app");
    QVERIFY(QDir().mkpath(strApp + QStringLiteral("/Translate")));
    QFile file(strApp + QStringLiteral("/Translate/Zelvio_Minilab_ger.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
               "  <Section Name=\"CMainCtrlDialog\">\n"
               "    <Key data=\"Falsch +\" font=\"Arial\" fontsize=\"12\">Contrast +</Key>\n"
               "  </Section>\n"
               "  <Section Name=\"CKeyMapDialog_Function\">\n"
               "    <Key data=\"Kontrast +\" font=\"Arial\" fontsize=\"12\">Contrast +</Key>\n"
               "    <Key data=\"Kontrast +%1\" font=\"Arial\" fontsize=\"12\">Contrast +%1</Key>\n"
               "    <Key data=\"Gamma kleiner -\" font=\"Arial\" fontsize=\"12\">Gamma -</Key>\n"
               "    <Key data=\"Keine\" font=\"Arial\" fontsize=\"12\">None</Key>\n"
               "  </Section>\n</Kelv>\n");
    file.close();
    const QStringList lstActions = C837MiniLab::QuickAdjustActions();
    QCOMPARE(lstActions.size(), 33);
    QCOMPARE(lstActions.first(), QStringLiteral("Sharpness +1"));
    QStringList lstNames;
    for (const QString& strName : lstActions)
        lstNames << C837MiniLab::TranslateQuickAdjustName(2, strApp, strName);
    QCOMPARE(lstNames.at(14), QStringLiteral("Kontrast +"));
    QCOMPARE(lstNames.at(32), QStringLiteral("Keine"));
    QCOMPARE(lstNames.at(0), QStringLiteral("Sharpness +1"));
    // Another language has no document: every name stays as it is.
    QCOMPARE(C837MiniLab::TranslateQuickAdjustName(3, strApp, QStringLiteral("Contrast +")), QStringLiteral("Contrast +"));
    MINILAB_FUNCTION_BUTTON_INFO button;
    button.iIndex = index;
    button.strText = caption;
    QTEST(FunctionButtonStepText(button, lstNames, 3), "shown");
}

void TestConsoleStation::editModeRendersPages_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("pictures");
    // Each picture is named by its unit's number.
    QTest::newRow("two pages") << 2 << QStringList{"1.jpg", "2.jpg"};
}

void TestConsoleStation::editModeRendersPages()
{
    QFETCH(int, pages);
    const QString strOrder = m_places->root() + QStringLiteral("/order");
    QDir().mkpath(strOrder);
    // The first page is "1.kvs"; the second "2.kvs.bak"; the others by number.
    for (int i = 1; i <= pages; ++i) {
        const QString strName = i == 2 ? QStringLiteral("2.kvs.bak") : QStringLiteral("%1.kvs").arg(i);
        QVERIFY(MakeSceneFile(strOrder + QLatin1Char('/') + strName));
    }
    QVERIFY(MakeSceneFile(strOrder + QStringLiteral("/OrderPage.kvs")));
    QVERIFY(MakeSceneFile(strOrder + QStringLiteral("/3x.KVS")));
    QFile plain(strOrder + QStringLiteral("/noext"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    StationProbe window(1, strOrder);
    CMainCtrlDialog* pConsole = window.MainCtrlDialog();
    QVERIFY(pConsole);
    QVERIFY(pConsole->isHidden());
    const QString strSaveEdit = window.SaveEditFolder();
    QCOMPARE(window.ConsoleInfo().strEditFolder, strSaveEdit);
    QStringList lstPictures = QDir(strSaveEdit).entryList(QDir::Files, QDir::Name);
    QTEST(lstPictures, "pictures");
    QVERIFY(!QImage(strSaveEdit + QLatin1Char('/') + lstPictures.first()).isNull());
    QSignalSpy spy(pConsole, &CMainCtrlDialog::loadFiles_Edit_Mode);
    pConsole->StartEditMode();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{strSaveEdit});
}

// The import command in the station: two photos chosen, one open work.
void TestConsoleStation::importMakesOneWork()
{
    WritePrinters({QStringLiteral("S-A")});
    StationProbe window;
    CMainCtrlDialog* pConsole = window.MainCtrlDialog();
    QVERIFY(pConsole);
    QStringList lstPhotos;
    for (const char* pszName : {"one.jpg", "two.jpg"}) {
        const QString strPath = m_places->root() + QLatin1Char('/') + QLatin1String(pszName);
        QVERIFY(tessel::test::WriteBytes(strPath,
                                         tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen))));
        lstPhotos << strPath;
    }
    int iLoads = 0;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        MINILAB_FILE_LOAD_INFO* pRequest = LoadFileRequestOf(pDialog);
        if (!pRequest)
            return;
        ++iLoads;
        pRequest->strOpenFilePath = m_places->root();
        pRequest->lstFiles = lstPhotos;
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = QStringLiteral("5RT908172634409");
        choice.iPaperGroup = pRequest->iPaperGroup;
        choice.bPrinterFlag = true;
        pRequest->lstPrinters.append(choice);
        pDialog->done(1);
    });
    pConsole->OpenFileButton->click();
    QCOMPARE(iLoads, 1);
    QCOMPARE(window.EditWorks().size(), 1);
    QVERIFY(window.EditWorks().first()->pItemList);
    QCOMPARE(window.EditWorks().first()->pItemList->GetItemCnt(), 2);
    QCOMPARE(window.ConsoleInfo().strOpenFilePath, m_places->root());
}

// The work dialog over two loaded works: one dialog over the whole screen,
// its four hand-overs reaching the main window; shown again instead of a
// second being made; deleted on the way back to the console.
void TestConsoleStation::workDialogOverTwoWorks()
{
    WritePrinters({QStringLiteral("S-A")});
    StationProbe window;
    window.show();
    CMainCtrlDialog* pConsole = window.MainCtrlDialog();
    QVERIFY(pConsole);
    QStringList lstPhotos;
    for (const char* pszName : {"one.jpg", "two.jpg", "three.jpg", "four.jpg", "five.jpg"}) {
        const QString strPath = m_places->root() + QLatin1Char('/') + QLatin1String(pszName);
        QVERIFY(tessel::test::WriteBytes(strPath,
                                         tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen))));
        lstPhotos << strPath;
    }
    // Two open works of two pictures each.
    for (int w = 0; w < 2; ++w) {
        auto* pWork = new MINILAB_WORK_INFO;
        CKVTool5 tool;
        pWork->pItemList = static_cast<CKvListItem5*>(
            tool.CreateRZ7Class(tessel::ProgramFolder() + QStringLiteral("/CKVListItem5")));
        QVERIFY(pWork->pItemList);
        pWork->pItemList->Initial(m_places->root(), tessel::ProgramFolder() + QStringLiteral("/CKvImgRW5"));
        for (int i = 0; i < 2; ++i)
            pWork->pItemList->AddFile(lstPhotos.at(2 * w + i));
        pWork->iPaperCode = 1;
        pWork->boSize[0] = true;
        pWork->iCopies[0] = 1;
        window.EditWorks().append(pWork);
    }
    QCOMPARE(window.EditWorks().size(), 2);
    window.closeWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
    window.showCWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
    QList<CKVWorkImageDlg5*> dialogs = window.findChildren<CKVWorkImageDlg5*>();
    QCOMPARE(dialogs.size(), 1);
    CKVWorkImageDlg5* d = dialogs.first();
    QVERIFY(d->isVisible());
    QCOMPARE(d->WorkTabBar()->count(), 2);
    QCOMPARE(d->ImagePool()->GetListItem(), window.EditWorks().at(window.CurrentWork())->pItemList);
    // Shown again: the same dialog.
    window.showCWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
    QCOMPARE(window.findChildren<CKVWorkImageDlg5*>().size(), 1);
    // AddPic reaches loadFiles: the picture joins the work.
    MINILAB_WORK_INFO* pFirst = window.EditWorks().at(0);
    emit d->AddPic(QStringList{lstPhotos.at(4)}, false, 0, QString());
    QTRY_COMPARE_WITH_TIMEOUT(pFirst->pItemList->GetItemCnt(), 3, 5000);
    // Print reaches priorityPrint: the bound printer takes the work, which
    // moves to the sent works.
    emit d->Print(false, pFirst);
    QCOMPARE(window.EditWorks().size(), 1);
    QCOMPARE(window.PrintWorks().size(), 1);
    QCOMPARE(int(pFirst->iState), 2);
    // next reaches nextWorkImageDialog: the work dialog goes only when the
    // edit dialog came.
    emit d->next(0);
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
    const QList<CImageProcessDialog5*> edits = window.findChildren<CImageProcessDialog5*>();
    QCOMPARE(edits.size(), 1);
    QVERIFY(edits.first()->isVisible());
    QVERIFY(!d->isVisible());
    // CloseWorkImageDialog reaches closeWorkImageDialog: back to the console,
    // the work dialog deleted, the works kept.
    window.showCWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
    d = window.findChildren<CKVWorkImageDlg5*>().value(0);
    QVERIFY(d);
    emit d->CloseWorkImageDialog();
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(pConsole->isVisible(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(window.findChildren<CKVWorkImageDlg5*>().size(), 0, 5000);
    QCOMPARE(window.EditWorks().size(), 1);
}

// A kiosk order that arrived: the button blinks; ticked and handed over in
// the dialog, it becomes one work and leaves both waiting lists.
void TestConsoleStation::kioskOrderMakesOneWork()
{
    WritePrinters({QStringLiteral("S-A")});
    StationProbe window;
    CMainCtrlDialog* pConsole = window.MainCtrlDialog();
    QVERIFY(pConsole);
    const MINILAB_CONSOLE_INFO& info = window.ConsoleInfo();
    QVERIFY(!info.strIncomeFolder.isEmpty() && !info.strPrintJobFolder.isEmpty());
    tessel::test::KioskJob job;
    job.iPaperId = 1;
    job.iQuantity = 2;
    job.pictures = {tessel::test::KioskPicture{QStringLiteral("a.jpg"), 1, QString(), true},
                    tessel::test::KioskPicture{QStringLiteral("b.jpg"), 1, QString(), true}};
    // The upload arrives in the incoming folder; the station's copy thread
    // queues it.
    tessel::test::MakeKioskUpload(info.strIncomeFolder, QStringLiteral("k1"), {job});
    int iDialogs = 0;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        auto* pKiosk = qobject_cast<CLoadOXMDialog*>(pDialog);
        if (!pKiosk)
            return;
        ++iDialogs;
        auto* pTable = pKiosk->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
        qobject_cast<CJobStatus*>(pTable->cellWidget(0, 0))->m_chkSelect.click();
        pKiosk->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    QTRY_COMPARE_WITH_TIMEOUT(info.pKioskOrderList->size(), 1, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pConsole->OXMButton->isDown(), 5000);
    pConsole->OXMButton->click();
    QCOMPARE(iDialogs, 1);
    QTRY_COMPARE_WITH_TIMEOUT(window.EditWorks().size(), 1, 10000);
    MINILAB_WORK_INFO* pWork = window.EditWorks().first();
    QVERIFY(pWork->pItemList);
    QCOMPARE(pWork->pItemList->GetItemCnt(), 2);
    QCOMPARE(pWork->lstPrinters.size(), 1);
    QCOMPARE(pWork->lstPrinters.first().strPrinterKey, QStringLiteral("S-A"));
    QCOMPARE(pWork->lstPrinters.first().iPaperGroup, 1);
    QCOMPARE(pWork->lstPrinters.first().bPrinterFlag, false);
    QVERIFY(info.pKioskOrderList->isEmpty());
    QVERIFY(info.pKioskFolderList->isEmpty());
}

void TestConsoleStation::sendKeepsSizesWithoutPaperOpen_data()
{
    // The work's sizes; what goes to which printer; what stays open; what
    // the operator is told.
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("open");
    QTest::addColumn<QStringList>("told");
    const QString strNo57 = QStringLiteral("Warning: No printer has 5x7 paper");
    QTest::newRow("5x7 beside 4x6") << QStringList{"4x6", "5x7"} << QStringList{"4x6 STANDIN-1"}
                                    << QStringList{"5x7"} << QStringList{strNo57};
    QTest::newRow("5x7 alone") << QStringList{"5x7"} << QStringList() << QStringList{"5x7"} << QStringList{strNo57};
    QTest::newRow("5x7 and 8x10 beside 6x9")
        << QStringList{"5x7", "6x9", "8x10"} << QStringList{"6x9 STANDIN-2"} << QStringList{"5x7", "8x10"}
        << QStringList{QStringLiteral("Warning: No printer has 5x7 paper\nNo printer has 8x10 paper")};
    // Each size goes to a printer with its paper, whichever was chosen.
    QTest::newRow("every size has paper") << QStringList{"4x6", "6x9"}
                                          << QStringList{"4x6 STANDIN-1", "6x9 STANDIN-2"} << QStringList()
                                          << QStringList();
}

// Send in the work dialog, for a work loaded for the first printer's 4x6
// paper and given more sizes: a size that no printer has paper for is not
// sent and is told; its prints stay open in the work dialog (all of the
// work's pictures, with only those sizes), while the other sizes print.
void TestConsoleStation::sendKeepsSizesWithoutPaperOpen()
{
    QFETCH(QStringList, sizes);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, open);
    QFETCH(QStringList, told);
    WritePrintersWithPaper({{QStringLiteral("STANDIN-1"), {QStringLiteral("4x6"), QStringLiteral("6x8")}},
                            {QStringLiteral("STANDIN-2"), {QStringLiteral("6x8"), QStringLiteral("6x9")}}});
    StationProbe window;
    window.show();
    QStringList lstTold;
    // What the work dialog's cells showed behind each box the station told:
    // the pictures of the work left open there (none: blank cells).
    QList<int> lstCellsBehind;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        auto* pBox = qobject_cast<QMessageBox*>(pDialog);
        if (!pBox || pBox->buttons().isEmpty())
            return;
        // Send's own question is answered; what the station tells is kept.
        if (pBox->windowTitle() != QLatin1String("Attention")) {
            lstTold << pBox->windowTitle() + QStringLiteral(": ") + pBox->text().trimmed();
            CKVWorkImageDlg5* pBehind = window.findChild<CKVWorkImageDlg5*>();
            CKvListItem5* pShown = pBehind && pBehind->isVisible() && pBehind->ImagePool()
                                       ? pBehind->ImagePool()->GetListItem()
                                       : nullptr;
            lstCellsBehind << (pShown ? pShown->GetItemCnt() : 0);
        }
        pBox->buttons().first()->click();
    });
    QStringList lstPhotos;
    for (int i = 0; i < 3; ++i) {
        const QString strPath = m_places->root() + QStringLiteral("/photo%1.jpg").arg(i);
        QVERIFY(tessel::test::WriteBytes(strPath,
                                         tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen))));
        lstPhotos << strPath;
    }
    MINILAB_SELECT_PRINTER_INFO choice;
    choice.strPrinterKey = QStringLiteral("STANDIN-1");
    choice.iPaperGroup = 1;
    window.loadFiles(lstPhotos, {choice}, false);
    QCOMPARE(window.EditWorks().size(), 1);
    MINILAB_WORK_INFO* pWork = window.EditWorks().first();
    // The sizes as Add Size leaves them: one copy of every picture each.
    auto classOf = [](const QString& strSize) {
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            if (strSize == QLatin1String(SizeClassName(k)))
                return k;
        return -1;
    };
    for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
        pWork->boSize[k] = false;
        pWork->iCopies[k] = 0;
    }
    for (const QString& strSize : sizes) {
        const int k = classOf(strSize);
        QVERIFY(k >= 0);
        pWork->boSize[k] = true;
        pWork->iCopies[k] = 1;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive() && window.findChild<CKVWorkImageDlg5*>(), 5000);
    CKVWorkImageDlg5* d = window.findChild<CKVWorkImageDlg5*>();
    QVERIFY(d && d->isVisible());
    QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("PriorityPrintButton")), Qt::LeftButton);

    // What went to the printers, read before any event lets a job end.
    QStringList lstSent;
    for (MINILAB_WORK_INFO* pSent : window.PrintWorks())
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k)
            if (MINILAB_JOB_INFO* pJob = pSent->pJobs[k]) {
                lstSent << QString::fromLatin1(SizeClassName(k)) + QLatin1Char(' ') + pJob->strPrinterSerial;
                QCOMPARE(pJob->iCount, int(lstPhotos.size()));
            }
    QCOMPARE(lstSent, sent);
    QCOMPARE(window.PrintWorks().size(), sent.isEmpty() ? 0 : 1);
    // Told once the work dialog shows what stays open again: its cells
    // are drawn behind the box.
    if (!told.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(!lstTold.isEmpty(), 5000);
    QCoreApplication::processEvents();
    QCOMPARE(lstTold, told);
    QCOMPARE(lstCellsBehind, QList<int>(told.size(), int(lstPhotos.size())));
    // What stayed open: every picture, with only the sizes without paper.
    QStringList lstOpen;
    QCOMPARE(window.EditWorks().size(), open.isEmpty() ? 0 : 1);
    if (!open.isEmpty()) {
        MINILAB_WORK_INFO* pOpen = window.EditWorks().first();
        QCOMPARE(pOpen->iState.load(), 1);
        QCOMPARE(pOpen->pItemList->GetItemCnt(), int(lstPhotos.size()));
        int c[MINILAB_SIZE_CLASSES] = {};
        CountWorkPrints(pOpen, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], false);
        for (int k = 0; k < MINILAB_SIZE_CLASSES; ++k) {
            if (c[k] != 0)
                lstOpen << QString::fromLatin1(SizeClassName(k));
            QCOMPARE(c[k], c[k] != 0 ? int(lstPhotos.size()) : 0);
        }
        // The work dialog shows it.
        QTRY_VERIFY_WITH_TIMEOUT(!window.DialogTimerActive(), 5000);
        CKVWorkImageDlg5* pShown = window.findChild<CKVWorkImageDlg5*>();
        QVERIFY(pShown && pShown->isVisible());
        QCOMPARE(pShown->ImagePool()->GetListItem(), pOpen->pItemList);
    }
    QCOMPARE(lstOpen, open);
    // The sent sizes print to their end.
    QTRY_VERIFY_WITH_TIMEOUT(window.QueuedJobCount() == 0 && window.PrintWorks().isEmpty(), 60000);
}

void TestConsoleStation::quitFromConsole_data()
{
    QTest::addColumn<bool>("sentWork");
    QTest::newRow("nothing sent") << false;
    QTest::newRow("a sent work") << true;
}

// "OK" on the console's question ends the main window's run, unless print
// job files are still being made.
void TestConsoleStation::quitFromConsole()
{
    QFETCH(bool, sentWork);
    WritePrinters({QStringLiteral("S-A")});
    StationProbe window;
    window.setResult(QDialog::Rejected);
    auto* pWork = sentWork ? new MINILAB_WORK_INFO : nullptr;
    if (pWork) {
        pWork->iState = 2;
        window.PrintWorks().append(pWork);
    }
    QStringList lstSeen;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            lstSeen << pBox->windowTitle() + QLatin1Char('|') + pBox->text().trimmed();
            pBox->buttons().first()->click();
        }
    });
    window.MainCtrlDialog()->QuitButton->click();
    QStringList lstExpected{QStringLiteral("Attention|Confirm quitting?")};
    if (sentWork)
        lstExpected << QStringLiteral("Attention|Print job files are being \n created, please do not close Kelv Tessel");
    QCOMPARE(lstSeen, lstExpected);
    QCOMPARE(window.result(), sentWork ? int(QDialog::Rejected) : int(QDialog::Accepted));
    if (pWork) {
        window.PrintWorks().removeAll(pWork);
        delete pWork;
    }
}

void TestConsoleStation::editModeLoadsUnitsByNumber_data()
{
    QTest::addColumn<QStringList>("otherPages");
    QTest::newRow("twelve photo units") << QStringList{};
    QTest::newRow("with index sheets and a template page")
        << QStringList{"OrderPage1.kvs", "OrderPage2.kvs", "Template1.kvs"};
}

// An order folder as production leaves it: photo unit k saved as "k.kvs"
// with ImageTable row ImageId k + 1 and its copies, then the other pages.
// The edit-mode work holds the photos alone, picture k being ImageId k + 1
// with that row's copies.
void TestConsoleStation::editModeLoadsUnitsByNumber()
{
    QFETCH(QStringList, otherPages);
    constexpr int kUnits = 12;
    auto grey = [](int k) { return 10 + 20 * k; };
    auto copies = [](int k) { return (k * 5) % kUnits + 1; };
    const QString strOrder = m_places->root() + QStringLiteral("/order");
    QDir().mkpath(strOrder);
    const QString strDb = strOrder + QStringLiteral("/ClientRecord.sqlite");
    QVERIFY(QFile::copy(tessel::ProgramFolder() + QStringLiteral("/Default/ClientRecord_Default.sqlite"), strDb));
    QFile::setPermissions(strDb, QFile::ReadOwner | QFile::WriteOwner);
    QStringList lstSql{QStringLiteral("INSERT INTO ServiceTable (ServiceId, PaperId, Matte) VALUES (1, 1, 0)")};
    for (int k = 0; k < kUnits; ++k) {
        const QString strName = QStringLiteral("%1.kvs").arg(k);
        QVERIFY(MakeSceneFile(strOrder + QLatin1Char('/') + strName, QColor(grey(k), grey(k), grey(k))));
        lstSql << QStringLiteral("INSERT INTO ImageTable (ImageId, ServiceId, ImagePath, Copy) VALUES (%1, 1, '%2', %3)")
                      .arg(k + 1)
                      .arg(strName)
                      .arg(copies(k));
    }
    for (int i = 0; i < otherPages.size(); ++i) {
        QVERIFY(MakeSceneFile(strOrder + QLatin1Char('/') + otherPages.at(i), Qt::white));
        lstSql << QStringLiteral("INSERT INTO ImageTable (ImageId, ServiceId, ImagePath, Copy) VALUES (%1, 1, '%2', 1)")
                      .arg(kUnits + 1 + i)
                      .arg(otherPages.at(i));
    }
    QVERIFY(RunSql(strDb, lstSql));

    // The station in edit mode renders the units and loads them as its work.
    StationProbe window(1, strOrder);
    QCOMPARE(window.EditWorks().size(), 1);
    MINILAB_WORK_INFO* pWork = window.EditWorks().first();
    QVERIFY(pWork->pItemList);
    QCOMPARE(pWork->pItemList->GetItemCnt(), kUnits);
    for (int k = 0; k < kUnits; ++k) {
        QVariant path;
        QVERIFY(pWork->pItemList->GetItemAttribute(k, ITEM_ATTRI_PATH, &path));
        const QImage picture(path.toString());
        QVERIFY2(!picture.isNull(), qPrintable(path.toString()));
        const int iGrey = qGray(picture.pixel(picture.width() / 2, picture.height() / 2));
        QVERIFY2(qAbs(iGrey - grey(k)) <= 6, qPrintable(QStringLiteral("picture %1 has grey %2").arg(k).arg(iGrey)));
        MINILAB_IMAGE_INFO defaults;
        MINILAB_IMAGE_INFO* pInfo = &defaults;
        QVERIFY(!GetItemImageInfo(&pInfo, pWork, k));
        QCOMPARE(defaults.iPrintCount[0], copies(k));
    }
}

QTEST_MAIN(TestConsoleStation)
#include "tst_console_station.moc"
