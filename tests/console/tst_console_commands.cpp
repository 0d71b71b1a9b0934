// The console's commands over a console record of the test's: the import
// command with its refusal, its request and copy-back and its key, quitting,
// the console's message box, the settings dialog with the print-job
// manager's file, the about dialog, and the hidden menus and drops. Every
// dialog and box is answered by a prompt script.

#include "CAboutDialog.h"
#include "CJobStatus.h"
#include "CLoadFileDialog.h"
#include "CLoadOXMDialog.h"
#include "KioskOrders.h"
#include "CMainCtrlDialog.h"
#include "CSettingDialog.h"
#include "ConsoleFixture.h"
#include "ConsoleSeams.h"
#include "KeyBindings.h"
#include "MessageSink.h"
#include "PrintJobManagerFiles.h"
#include "PrintJobManagerPresence.h"
#include "PromptLayer.h"
#include "SpecialFolders.h"
#include "TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QLockFile>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeView>
#include <QtMath>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <memory>

namespace {

// What a prompt script saw of one dialog or box.
struct Seen
{
    // The kiosk-order dialog is recorded as "kiosk". A class name appears only for a dialog that
    // none of the branches in Answer knows, so an unexpected one shows up by name in a failed
    // comparison of Kinds().
    QString strKind; // "box", "load", "setting", "chooser", "about" or the class name
    QString strTitle;
    // What this holds depends on the kind: a box's message less one trailing line break, the
    // folder shown in the settings dialog, or the version line of the about dialog. It stays empty
    // for the load, kiosk and chooser kinds and for an unknown dialog.
    QString strText;
    // Filled for message boxes only, in the order of QMessageBox::buttons(). The sizes below run
    // in step with it, entry for entry.
    QStringList lstButtons;
    QList<QSize> lstButtonSizes;
    // The corner of the dialog's client area at the moment the script is called, before any
    // handler has shown or moved it.
    QPoint pos;
};

// Answers every dialog: boxes by button position (answerBox: index of the
// button to press, -1 to close it otherwise), the others by the handler of
// their kind; records what it saw.
struct Prompts
{
    // Entries stand in the order in which the dialogs opened, also for nested ones: the settings
    // dialog comes before the chooser that its Browse button opens.
    QList<Seen> seen;
    // An index into the box's button list. The default of 0 presses the first button, so a test
    // sets it only when it wants another answer.
    int iBoxAnswer = 0;
    std::function<void(MINILAB_FILE_LOAD_INFO*, QDialog*)> onLoad;
    std::function<void(CLoadOXMDialog*)> onKiosk;
    std::function<void(CSettingDialog*)> onSetting;
    std::function<void(QFileDialog*)> onChooser;
    std::function<void(CAboutDialog*)> onAbout;
    // Declared last on purpose: the script is constructed after the handlers it calls and
    // destroyed before them. Its lambda holds this object's address, so a Prompts has to stay
    // where it was made for as long as dialogs can open.
    tessel::ScopedPromptScript script{[this](QDialog* pDialog) { Answer(pDialog); }};

    // Finds the dialog's kind by trying one type after another, stores what is visible, then runs
    // the handler. The entry goes into the list before the handler runs, because a handler may
    // open a further dialog and so re-enter this method; storing afterwards would put a chooser
    // ahead of the settings dialog it belongs to.
    void Answer(QDialog* pDialog)
    {
        Seen s;
        s.strTitle = pDialog->windowTitle();
        s.pos = pDialog->geometry().topLeft();
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            s.strKind = QStringLiteral("box");
            s.strText = pBox->text();
            // One line break at the end is dropped, so that the expected texts can be written
            // without it: "Text\n" is stored as "Text". A second one would stay and make the
            // comparison fail.
            if (s.strText.endsWith(QLatin1Char('\n')))
                s.strText.chop(1);
            // This order is what iBoxAnswer counts in. For the quit question position 0 is "OK"
            // and position 1 is "Cancel".
            const QList<QAbstractButton*> buttons = pBox->buttons();
            for (QAbstractButton* pButton : buttons) {
                s.lstButtons << pButton->text();
                s.lstButtonSizes << pButton->size();
            }
            // Recorded before the click, since the click ends the box.
            seen << s;
            // An index outside the list, such as -1, presses nothing and leaves the box without an
            // answer from a button. The "closed" rows rely on this.
            if (iBoxAnswer >= 0 && iBoxAnswer < buttons.size())
                buttons.at(iBoxAnswer)->click();
            return;
        }
        // A request that is not null marks the load-file dialog. The handler gets the pointer
        // itself and not a copy, so what it writes there is what the console finds when the dialog
        // ends; importCopyBack depends on that.
        if (MINILAB_FILE_LOAD_INFO* pRequest = LoadFileRequestOf(pDialog)) {
            s.strKind = QStringLiteral("load");
            seen << s;
            if (onLoad)
                onLoad(pRequest, pDialog);
            return;
        }
        if (auto* pKiosk = qobject_cast<CLoadOXMDialog*>(pDialog)) {
            s.strKind = QStringLiteral("kiosk");
            seen << s;
            if (onKiosk)
                onKiosk(pKiosk);
            return;
        }
        if (auto* pSetting = qobject_cast<CSettingDialog*>(pDialog)) {
            s.strKind = QStringLiteral("setting");
            // Read before the handler runs, so this is the folder the dialog opened with. A test
            // that wants the folder after Browse has to read the box again in its own handler, as
            // settingsBrowse does.
            s.strText = pSetting->findChild<QTextEdit*>(QStringLiteral("SharetextEdit"))->toPlainText();
            seen << s;
            if (onSetting)
                onSetting(pSetting);
            return;
        }
        if (auto* pChooser = qobject_cast<QFileDialog*>(pDialog)) {
            s.strKind = QStringLiteral("chooser");
            seen << s;
            if (onChooser)
                onChooser(pChooser);
            return;
        }
        if (auto* pAbout = qobject_cast<CAboutDialog*>(pDialog)) {
            s.strKind = QStringLiteral("about");
            // The version line is taken over with its trailing blank, which the expected lines of
            // the about tests therefore carry too.
            s.strText = pAbout->findChild<QLabel*>(QStringLiteral("ApVerLabel"))->text();
            seen << s;
            if (onAbout)
                onAbout(pAbout);
            return;
        }
        // No handler exists for a dialog that gets this far. Its class name in the list makes each
        // test that compares the complete Kinds() fail and say which dialog came up.
        s.strKind = QString::fromLatin1(pDialog->metaObject()->className());
        seen << s;
    }
    // Comparing the whole list checks the order and also that nothing more was opened: {"setting",
    // "box"} fails both when the box is missing and when a second one follows.
    QStringList Kinds() const
    {
        QStringList lst;
        for (const Seen& s : seen)
            lst << s.strKind;
        return lst;
    }
};

// A file that is missing or cannot be opened gives the same empty array as an empty file.
// settingsWrite uses this: when there was no manager's file, the bytes before and after a failed
// write are both empty.
QByteArray ReadAll(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Has the signature of Prompts::onSetting and can be assigned to it directly. The button box is
// found by its object name without a check for null, so renaming it in the dialog crashes the
// tests here.
void PressSettingOk(CSettingDialog* pDialog)
{
    pDialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
}

// click() returns only after the folder chooser has opened, been answered by onChooser and closed
// again. The caller can therefore read the new folder from the box straight away.
void PressBrowse(CSettingDialog* pDialog)
{
    pDialog->findChild<QPushButton*>(QStringLiteral("BrowseButton"))->click();
}

// A program file with the version block that the station's build embeds.
void WriteVersionedProgram(const QString& strPath, const QString& strVersion)
{
    // The literal is split after the escape because a hex escape takes every hex digit that
    // follows: in "\x7fELF" the E would be read as part of the number.
    QByteArray data("\x7f" "ELF padding ");
    // The marker is exactly 12 characters, and the zero byte after it is added by itself, since
    // the array made with an explicit length does not include the literal's own terminator in its
    // data.
    data += QByteArray("KELV-VERINFO", 12);
    data += '\0';
    // Writes a 16-bit value with the low byte first, whatever the machine's byte order: 0x0409
    // becomes the bytes 09 04.
    auto u16 = [&data](quint16 v) {
        data += char(v & 0xff);
        data += char(v >> 8);
    };
    u16(1);
    u16(0x0409);
    u16(0x04b0);
    // The count is in UTF-16 units, not bytes, and has to agree with the loop below. "1, 0, 12,
    // 13" is 12 units long, so 12 is written here and 24 bytes of text follow.
    u16(quint16(strVersion.size()));
    for (QChar c : strVersion)
        u16(c.unicode());
    data += QByteArray(16, '\0');
    WriteFile(strPath, data);
}

const QString kRefusal = QStringLiteral("No ready printer.\nPlease add ready printer!");
// The tests compare these messages as a whole, so a change of wording in the console needs the
// same change here.
const QString kInUse = QStringLiteral("Hot folder update failed, Kelv Quenda is currently in use, please close Kelv "
                                      "Quenda first then try again.");
const QString kSuccess = QStringLiteral("Hot folder successfully updated! Please make sure all users have access to "
                                        "this folder. Please remember to update corresponding folder location in "
                                        "Kelv Quenda as well.");
const QString kFailure = QStringLiteral("Hot folder update failed, the folder or the settings file of Kelv Quenda "
                                        "could not be written.");

} // namespace

// Nearly every test has the same course: fill a ConsoleFixture, let it make the console, set up
// Prompts, then press a button. The press runs the dialog to its end, so the checks can follow
// directly. Prompts must exist before the press, because a modal dialog that nobody answers would
// hold the test up. Qt Test runs the slots in the order of declaration and calls init() and
// cleanup() around each data row.
class TestConsoleCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void importRefused_data();
    void importRefused();
    void importPaperGroup_data();
    void importPaperGroup();
    void importCopyBack_data();
    void importCopyBack();
    void importRunsLoadFileDialog();
    void kioskRefused_data();
    void kioskRefused();
    void kioskPruning_data();
    void kioskPruning();
    void kioskHandOver_data();
    void kioskHandOver();
    void kioskPaperStatusNamesEachPrinter();
    void kioskButton_data();
    void kioskButton();
    void importKey_data();
    void importKey();

    void quit_data();
    void quit();
    void messageBox_data();
    void messageBox();

    void settingsRefusedWhileManagerRuns();
    void settingsWrite_data();
    void settingsWrite();
    void settingsBrowse_data();
    void settingsBrowse();
    void settingsTranslated();
    void settingsFolderChooserKeepsItsSize_data();
    void settingsFolderChooserKeepsItsSize();
    void settingsFolderBoxShowsWholePath_data();
    void settingsFolderBoxShowsWholePath();

    void aboutVersion_data();
    void aboutVersion();
    void aboutReadsEachPress();
    void dialogEdgesAreBackground();
    void aboutTexts();

    void hiddenMenus();
    void dropOnHiddenPrinterList();

private:
    // Made first in init() and released last in cleanup(), since the other two objects are created
    // and removed while it is in force.
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
    QString Root() const { return m_dir->path(); }
    // Asked anew at each call and not kept in a member, so that the answer belongs to the places
    // of the running test. ManagerFile() builds on it in the same way.
    QString Docs() const { return tessel::CommonDocumentsOrDataHome(); }
    QString ManagerFile() const { return PrintJobManagerSettingsFile(Docs()); }
};

// Runs before each data row and gives it new places, a new folder and a new message recorder, so
// that no row finds files left by another. The places come first because the next line already
// asks for the shared documents folder and creates it.
void TestConsoleCommands::init()
{
    m_places = std::make_unique<tessel::test::TemporaryPlaces>();
    QDir().mkpath(tessel::SharedDocumentsFolder());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
    // The working directory belongs to the whole process. Setting it here again gives each row the
    // same start, even if the row before it changed the directory.
    QDir::setCurrent(tessel::ProgramFolder());
}

// Releases in the reverse order of init(). It also runs after a failed init(), when some of the
// pointers may still be null; reset() does nothing on those.
void TestConsoleCommands::cleanup()
{
    m_messages.reset();
    m_dir.reset();
    m_places.reset();
}

void TestConsoleCommands::importRefused_data()
{
    // One printer is made for each entry, with the entry as its paper value. An empty list is thus
    // an empty printer table, while {0, 0} stands for two printers that are there but have paper
    // 0; both count as no ready printer.
    QTest::addColumn<QList<int>>("papers");
    QTest::addColumn<bool>("byKey");
    QTest::newRow("no printer, button") << QList<int>{} << false;
    QTest::newRow("no printer, F1") << QList<int>{} << true;
    QTest::newRow("no paper, button") << QList<int>{0, 0} << false;
    QTest::newRow("no paper, F1") << QList<int>{0, 0} << true;
}

void TestConsoleCommands::importRefused()
{
    QFETCH(QList<int>, papers);
    QFETCH(bool, byKey);
    ConsoleFixture f(Root());
    for (int i = 0; i < papers.size(); ++i)
        f.printers.insert(QStringLiteral("S%1").arg(i), Printer(QStringLiteral("P%1").arg(i), i, papers.at(i)));
    CMainCtrlDialog* pConsole = f.Make();
    // The spy is connected before the press. A count of 0 at the end shows that the refusal sends
    // no import on to the main window.
    QSignalSpy loads(pConsole, &CMainCtrlDialog::loadFiles);
    Prompts prompts;
    // click() has no effect on a disabled button. The button rows therefore also show that the
    // import button stays enabled without a ready printer and answers with the message.
    if (byKey)
        QTest::keyClick(pConsole, Qt::Key_F1);
    else
        pConsole->OpenFileButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"box"});
    QCOMPARE(prompts.seen.first().strTitle, QStringLiteral("Warning"));
    QCOMPARE(prompts.seen.first().strText, kRefusal);
    QCOMPARE(prompts.seen.first().lstButtons, QStringList{"Ok"});
    QCOMPARE(loads.count(), 0);
}

void TestConsoleCommands::importPaperGroup_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("group");
    // Indexed by the position in the paper size box, in step with the names below. Position 2
    // ("6x5") gives group 4 and position 3 ("6x6") group 8, so the group does not simply double
    // with the position; from position 5 on it is 8 throughout. Both arrays need 14 entries for
    // the loop.
    const int groups[] = {1, 2, 4, 8, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8};
    const char* const names[] = {"6x4", "5x7", "6x5", "6x6", "6x8",  "6x9",  "6x12",
                                 "6x18", "6x24", "6x26", "6x28", "6x30", "6x36", "6xN"};
    for (int i = 0; i < 14; ++i)
        QTest::newRow(names[i]) << i << groups[i];
    // An index of -1 leaves the combo box without a current entry. The request then carries group
    // 1, the same as for position 0.
    QTest::newRow("no current entry") << -1 << 1;
}

void TestConsoleCommands::importPaperGroup()
{
    QFETCH(int, position);
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 8));
    CMainCtrlDialog* pConsole = f.Make();
    pConsole->PrintPaperSizeComboBox->setCurrentIndex(position);
    // Starts with a value that no row expects, so a handler that never runs cannot pass by chance.
    int iGroup = 0;
    Prompts prompts;
    prompts.onLoad = [&iGroup](MINILAB_FILE_LOAD_INFO* pRequest, QDialog* pDialog) {
        iGroup = pRequest->iPaperGroup;
        // Ends the dialog as rejected: the group is all that is wanted, and the import should go
        // no further.
        pDialog->done(0);
    };
    pConsole->OpenFileButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"load"});
    QTEST(iGroup, "group");
}

// The import command runs the station's own load-file dialog over the
// console: its Ok hands the shown folder and one printer choice back.
void TestConsoleCommands::importRunsLoadFileDialog()
{
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 1));
    f.info.strOpenFilePath = Root();
    // A photo in the shown folder: Ok on a folder without one says so and
    // keeps the dialog open.
    QImage photo(64, 48, QImage::Format_RGB32);
    // A QImage made from a size has undefined pixels until it is filled.
    photo.fill(Qt::darkBlue);
    QVERIFY(photo.save(Root() + QStringLiteral("/photo.jpg")));
    CMainCtrlDialog* pConsole = f.Make();
    QSignalSpy loads(pConsole, &CMainCtrlDialog::loadFiles);
    QString strClass;
    QWidget* pParent = nullptr;
    Qt::WindowFlags flags;
    Prompts prompts;
    // Class, parent and flags are copied while the dialog exists, because it may be gone by the
    // time click() returns. A QVERIFY in here leaves only the lambda; the test function itself
    // goes on with the checks below.
    prompts.onLoad = [&](MINILAB_FILE_LOAD_INFO*, QDialog* pDialog) {
        strClass = QString::fromLatin1(pDialog->metaObject()->className());
        pParent = pDialog->parentWidget();
        flags = pDialog->windowFlags();
        auto* pLoad = qobject_cast<CLoadFileDialog*>(pDialog);
        QVERIFY(pLoad);
        pLoad->ok();
    };
    pConsole->OpenFileButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"load"});
    QCOMPARE(prompts.seen.first().strTitle, QStringLiteral("Load File"));
    QCOMPARE(strClass, QStringLiteral("CLoadFileDialog"));
    QCOMPARE(pParent, static_cast<QWidget*>(pConsole));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(loads.count(), 1);
    // What is handed over is the one shown folder, not the path of the photo in it. The path is
    // cleaned in the expectation because the dialog delivers it in that form.
    QCOMPARE(loads.at(0).at(0).toStringList(), QStringList{QDir::cleanPath(Root())});
    const auto lstChoice = loads.at(0).at(1).value<QList<MINILAB_SELECT_PRINTER_INFO>>();
    QCOMPARE(lstChoice.size(), 1);
    // The choice names the printer by this key and not by "S0", the key under which the test put
    // the printer in the table.
    QCOMPARE(lstChoice.first().strPrinterKey, QStringLiteral("5RT908172634409"));
}

void TestConsoleCommands::kioskRefused_data()
{
    // The two ways to have no ready printer: no entry in the table at all, or an entry whose paper
    // is 0. Both must end in the same warning and never reach the kiosk dialog.
    QTest::addColumn<bool>("withPrinter");
    QTest::newRow("empty table") << false;
    QTest::newRow("paper 0") << true;
}

void TestConsoleCommands::kioskRefused()
{
    QFETCH(bool, withPrinter);
    ConsoleFixture f(Root());
    if (withPrinter)
        f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 0));
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    pConsole->OXMButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"box"});
    QCOMPARE(prompts.seen.first().strText, QStringLiteral("No ready printer.\nPlease add ready printer!"));
    QCOMPARE(prompts.seen.first().strTitle, QStringLiteral("Warning"));
}

// Waiting orders whose incoming copy is not inside the incoming folder are
// taken off both lists before the dialog shows them.
void TestConsoleCommands::kioskPruning_data()
{
    QTest::addColumn<QStringList>("income"); // relative to the root; "@link" leads out through a link
    QTest::addColumn<int>("orders");         // entries of the order list
    QTest::addColumn<QList<int>>("kept");    // positions kept
    QTest::newRow("inside") << QStringList{"incoming/xml/a.xml", "incoming/xml/b.xml"} << 2 << QList<int>{0, 1};
    // "incoming2" begins with the letters of "incoming", so comparing the bare start of the path
    // would take the first order for an inside one. Only position 1 may stay.
    QTest::newRow("sibling Income2") << QStringList{"incoming2/xml/a.xml", "incoming/xml/b.xml"} << 2
                                     << QList<int>{1};
    // By its text the second path lies inside the incoming folder, but "out" is a link to the
    // folder "outside". The decision has to be made on the resolved path.
    QTest::newRow("link leading out") << QStringList{"incoming/xml/a.xml", "@link"} << 2 << QList<int>{0};
    // The incoming list is longer than the order list here. Removing position 1 must shorten the
    // incoming list without touching an order entry that does not exist.
    QTest::newRow("beyond the order list") << QStringList{"incoming/xml/a.xml", "elsewhere/b.xml"} << 1
                                           << QList<int>{0};
}

void TestConsoleCommands::kioskPruning()
{
    QFETCH(QStringList, income);
    QFETCH(int, orders);
    QFETCH(QList<int>, kept);
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 8));
    QDir().mkpath(Root() + QStringLiteral("/incoming/xml"));
    QDir().mkpath(Root() + QStringLiteral("/outside"));
    // The folders and the link are real, but none of the listed xml files is created. The pruning
    // is thus tested on where a path leads, not on whether the file exists.
    QFile::link(Root() + QStringLiteral("/outside"), Root() + QStringLiteral("/incoming/out"));
    QStringList lstIncome;
    QStringList lstOrders;
    for (int i = 0; i < income.size(); ++i) {
        lstIncome << (income.at(i) == QLatin1String("@link") ? Root() + QStringLiteral("/incoming/out/b.xml")
                                                             : Root() + QLatin1Char('/') + income.at(i));
        // Only the first entries get a partner in the order list. With orders = 1 the second
        // incoming path stands alone.
        if (i < orders)
            lstOrders << Root() + QStringLiteral("/printjob/xml/%1.xml").arg(i);
    }
    f.lstKioskFolders = lstIncome;
    f.lstKioskOrders = lstOrders;
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    QStringList lstSeenOrders;
    QStringList lstSeenIncome;
    // Copies the lists that the dialog's load info points to, so they can be compared after the
    // dialog has ended.
    prompts.onKiosk = [&](CLoadOXMDialog* pDialog) {
        lstSeenOrders = *pDialog->LoadInfo()->plstOrderFiles;
        lstSeenIncome = *pDialog->LoadInfo()->plstIncomeFiles;
    };
    pConsole->OXMButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"kiosk"});
    QStringList lstKeptIncome;
    QStringList lstKeptOrders;
    for (int i : kept) {
        lstKeptIncome << lstIncome.at(i);
        if (i < orders)
            lstKeptOrders << lstOrders.at(i);
    }
    // The dialog's view and the console's own lists are both checked: an order that is merely
    // hidden in the dialog but still waiting in the console would fail on the next lines.
    QCOMPARE(lstSeenIncome, lstKeptIncome);
    QCOMPARE(f.lstKioskFolders, lstKeptIncome);
    QCOMPARE(f.lstKioskOrders, lstKeptOrders);
    QCOMPARE(lstSeenOrders, lstKeptOrders);
}

void TestConsoleCommands::kioskHandOver_data()
{
    QTest::addColumn<QString>("way"); // "ok", "ok empty", "cancel", "close"
    QTest::addColumn<int>("loads");
    // The box is ticked in every row, so this column shows which exits keep the tick. Both Ok rows
    // and the close button leave the flag true; Cancel leaves it false. Closing the window is
    // therefore not the same as Cancel.
    QTest::addColumn<bool>("savePNG"); // the flag after the box was ticked in the dialog
    QTest::newRow("Ok on one order") << "ok" << 1 << true;
    QTest::newRow("Ok with nothing") << "ok empty" << 0 << true;
    QTest::newRow("Cancel") << "cancel" << 0 << false;
    QTest::newRow("close button") << "close" << 0 << true;
}

void TestConsoleCommands::kioskHandOver()
{
    QFETCH(QString, way);
    QFETCH(int, loads);
    QFETCH(bool, savePNG);
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 8));
    bool bSavePNG = false;
    // The console writes the tick through this pointer, so the test can read the result from its
    // own variable after the dialog has ended.
    f.info.pboSaveShareFolderJPG = &bSavePNG;
    tessel::test::KioskJob job;
    job.iPaperId = 4;
    const QString strOrder = tessel::test::MakeKioskUpload(f.info.strIncomeFolder, QStringLiteral("o1"), {job});
    // The same path goes into both lists, and it comes back as the key of the loadOXM hash.
    f.lstKioskOrders << strOrder;
    f.lstKioskFolders << strOrder;
    CMainCtrlDialog* pConsole = f.Make();
    QSignalSpy spy(pConsole, &CMainCtrlDialog::loadOXM);
    Prompts prompts;
    prompts.onKiosk = [&](CLoadOXMDialog* pDialog) {
        auto* pTable = pDialog->findChild<QTableWidget*>(QStringLiteral("OXMJobListWidget"));
        // The cell widget at row 0, column 0 belongs to the one job of the order; ticking its box
        // selects that job.
        auto* pCell = qobject_cast<CJobStatus*>(pTable->cellWidget(0, 0));
        // The search stops at the dialog's direct children. The select boxes of the job cells are
        // also QCheckBox objects but lie deeper, inside the table, and must not be found here.
        pDialog->findChild<QCheckBox*>(QString(), Qt::FindDirectChildrenOnly)->setChecked(true);
        if (way == QLatin1String("ok"))
            pCell->m_chkSelect.click();
        // Enabled by hand because click() does nothing on a disabled button. This way "ok empty"
        // tests what Ok does with nothing selected, whatever state the dialog had given the
        // button.
        if (way.startsWith(QLatin1String("ok")))
            pDialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->setEnabled(true);
        if (way.startsWith(QLatin1String("ok")))
            pDialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        else if (way == QLatin1String("cancel"))
            pDialog->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        else
            pDialog->reject();
    };
    pConsole->OXMButton->click();
    QCOMPARE(spy.count(), loads);
    // Once an order has been handed over it must be gone from both waiting lists, or the next
    // press would offer it again. The rows without a hand-over skip this block, since the spy
    // holds no entry to read.
    if (loads) {
        const auto hash = spy.first().at(0).value<QHash<QString, QList<MINILAB_SELECT_PRINTER_INFO>>>();
        QCOMPARE(hash.keys(), QStringList{strOrder});
        QCOMPARE(spy.first().at(1).toInt(), 0);
        QVERIFY(f.lstKioskOrders.isEmpty() && f.lstKioskFolders.isEmpty());
    }
    QCOMPARE(bSavePNG, savePNG);
}

// Two printers of one name (two stand-ins of one model) in the load-kiosk
// dialog's paper status: each entry shows its printer's serial number, so
// that the operator can tell them apart.
void TestConsoleCommands::kioskPaperStatusNamesEachPrinter()
{
    ConsoleFixture f(Root());
    // The name is the same on purpose; only the table key, which serves as the serial number, and
    // the slot differ.
    f.printers.insert(QStringLiteral("SN-1111"), Printer(QStringLiteral("Stand-in"), 0, 1));
    f.printers.insert(QStringLiteral("SN-2222"), Printer(QStringLiteral("Stand-in"), 1, 1));
    tessel::test::KioskJob job;
    const QString strOrder = tessel::test::MakeKioskUpload(f.info.strIncomeFolder, QStringLiteral("o1"), {job});
    f.lstKioskOrders << strOrder;
    f.lstKioskFolders << strOrder;
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    QStringList lstTexts;
    QStringList lstTips;
    QList<QImage> lstPictures;
    prompts.onKiosk = [&](CLoadOXMDialog* pDialog) {
        auto* pList = pDialog->findChild<QListWidget*>(QStringLiteral("PrinterListWidget"));
        QVERIFY(pList);
        for (int i = 0; i < pList->count(); ++i) {
            QListWidgetItem* pItem = pList->item(i);
            lstTexts << pItem->data(Qt::AccessibleTextRole).toString();
            lstTips << pItem->toolTip();
            // Each icon is drawn at the size the list uses, so the later comparison is between the
            // pictures the operator would see.
            lstPictures << pItem->icon().pixmap(pList->iconSize()).toImage();
        }
        pDialog->reject();
    };
    pConsole->OXMButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"kiosk"});
    // Checked before the entries are read by index; QCOMPARE leaves the function when it fails, so
    // at(i) is never called on a list that is too short.
    QCOMPARE(lstTexts.size(), 2);
    const QStringList serials{QStringLiteral("SN-1111"), QStringLiteral("SN-2222")};
    for (int i = 0; i < 2; ++i) {
        // Splitting at the line breaks demands a line that is exactly "S/N SN-1111" for the first
        // printer. For the tool tip it is enough that the number occurs somewhere.
        QVERIFY2(lstTexts.at(i).split('\n').contains("S/N " + serials.at(i)), qPrintable(lstTexts.at(i)));
        QVERIFY2(lstTips.at(i).contains(serials.at(i)), qPrintable(lstTips.at(i)));
    }
    // Drawn apart, not only told apart.
    QVERIFY(lstPictures.at(0) != lstPictures.at(1));
}

void TestConsoleCommands::kioskButton_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x1024") << QSize(1280, 1024);
    QTest::newRow("1680x1050") << QSize(1680, 1050);
}

// The kiosk-order button: in the title bar, clear of the title and the
// window buttons, blinking while orders wait.
void TestConsoleCommands::kioskButton()
{
    QFETCH(QSize, size);
    ConsoleFixture f(Root(), size);
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 8));
    CMainCtrlDialog* pConsole = f.Make();
    pConsole->show();
    QVERIFY(pConsole->OXMButton->isVisible());
    // The place is the same for both console sizes: x from 10 to 159 and y from 5 to 29, measured
    // from the console's corner. The title and the window buttons may move with the width but must
    // stay clear of it.
    QCOMPARE(pConsole->OXMButton->geometry(), QRect(10, 5, 150, 25));
    // The casts give the list one element type; a braced list of different widget pointers would
    // not compile.
    for (QWidget* pOther : {static_cast<QWidget*>(pConsole->TitleLabel), static_cast<QWidget*>(pConsole->QuitButton),
                            static_cast<QWidget*>(pConsole->MinimizeButton)})
        QVERIFY(!pOther->geometry().intersects(pConsole->OXMButton->geometry()));
    QCOMPARE(pConsole->OXMButton->text(), QStringLiteral("Kiosk Orders"));
    // The order arrives after the console was made, as it would while the station runs.
    // UpdateButtonStates makes the console look at the list again.
    f.lstKioskOrders << QStringLiteral("/x.xml");
    pConsole->UpdateButtonStates();
    // While the button blinks, isDown() is true only part of the time. The check is repeated for
    // up to 5 seconds until it meets the pressed phase.
    QTRY_VERIFY_WITH_TIMEOUT(pConsole->OXMButton->isDown(), 5000);
}

void TestConsoleCommands::importCopyBack_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("withFiles");
    QTest::addColumn<bool>("autoSelectAfter");
    QTest::addColumn<bool>("stored");       // folder and flags taken over, loadFiles emitted
    QTest::addColumn<bool>("choiceStored"); // the printer choice taken over
    // Taking over needs both an accepted dialog and at least one file. The printer choice has a
    // further condition: with auto-select on, the old choice is kept, while folder and flags are
    // still stored.
    QTest::newRow("accepted, auto-select off") << 1 << true << false << true << true;
    QTest::newRow("accepted, auto-select on") << 1 << true << true << true << false;
    QTest::newRow("accepted without files") << 1 << false << false << false << false;
    QTest::newRow("rejected") << 0 << true << false << false << false;
}

void TestConsoleCommands::importCopyBack()
{
    QFETCH(int, result);
    QFETCH(bool, withFiles);
    QFETCH(bool, autoSelectAfter);
    QFETCH(bool, stored);
    QFETCH(bool, choiceStored);
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 1));
    // Each start value differs from what the handler writes later ("/old" and "/new", 0 and 1,
    // "S9" and "S0"). A value that was wrongly taken over, or wrongly kept, can then be seen.
    f.info.strOpenFilePath = QStringLiteral("/old");
    f.info.boScanSubFolder = 0;
    f.info.boAutoSelectPrinter = 1;
    f.info.lstSelectPrinter = QStringList{"S9"};
    // The stored setting is a number and the request has a bool. The value 2 checks that anything
    // other than 0 arrives as true, not just 1.
    f.info.bUseTemplate = 2;
    CMainCtrlDialog* pConsole = f.Make();
    // Position 1 is "5x7", which belongs to paper group 2; the request below is checked for that
    // group.
    pConsole->PrintPaperSizeComboBox->setCurrentIndex(1);
    QSignalSpy loads(pConsole, &CMainCtrlDialog::loadFiles);
    const QStringList lstFiles{Root() + "/a.jpg", Root() + "/b.jpg"};
    MINILAB_FILE_LOAD_INFO entry;
    Prompts prompts;
    prompts.onLoad = [&](MINILAB_FILE_LOAD_INFO* pRequest, QDialog* pDialog) {
        // Copied before the handler changes the request, so entry holds exactly what the console
        // had filled in.
        entry = *pRequest;
        pRequest->strOpenFilePath = QStringLiteral("/new");
        pRequest->bScanSubFolder = true;
        pRequest->bAutoSelectPrinters = autoSelectAfter;
        pRequest->lstSelectedPrinters = QStringList{"S0"};
        // Without files the dialog is accepted with an empty list. That must count as no import:
        // no signal, and the old settings stay.
        if (withFiles)
            pRequest->lstFiles = lstFiles;
        MINILAB_SELECT_PRINTER_INFO choice;
        choice.strPrinterKey = QStringLiteral("5RT908172634409");
        choice.iPaperGroup = pRequest->iPaperGroup;
        choice.bPrinterFlag = true;
        pRequest->lstPrinters.append(choice);
        // A result of 1 is QDialog::Accepted, 0 is QDialog::Rejected.
        pDialog->done(result);
    };
    pConsole->OpenFileButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"load"});
    // The request as the dialog found it.
    QCOMPARE(entry.strOpenFilePath, QStringLiteral("/old"));
    QCOMPARE(entry.bScanSubFolder, false);
    QCOMPARE(entry.bAutoSelectPrinters, true);
    QCOMPARE(entry.bUseTemplate, true);
    QCOMPARE(entry.iPaperGroup, 2);
    QCOMPARE(entry.iPaperSizeValue, 2);
    QCOMPARE(entry.iPrintMode, 2);
    QCOMPARE(entry.lstSelectedPrinters, QStringList{"S9"});
    // Compares addresses: the request refers to the console's own printer table and not to a copy
    // of it.
    QCOMPARE(entry.phashPrinters, &f.printers);
    QVERIFY(entry.lstFiles.isEmpty() && entry.lstPrinters.isEmpty());
    // What the console took back.
    QCOMPARE(f.info.strOpenFilePath, stored ? QStringLiteral("/new") : QStringLiteral("/old"));
    QCOMPARE(f.info.boScanSubFolder, uint8_t(stored ? 1 : 0));
    // Row "auto-select off": the flag goes from 1 to 0 and the choice from S9 to S0. Row
    // "auto-select on": the flag is stored as 1 and the choice stays S9. In the rows that store
    // nothing the flag keeps its old 1.
    QCOMPARE(f.info.boAutoSelectPrinter, uint8_t(stored ? (autoSelectAfter ? 1 : 0) : 1));
    QCOMPARE(f.info.lstSelectPrinter, choiceStored ? QStringList{"S0"} : QStringList{"S9"});
    QCOMPARE(loads.count(), stored ? 1 : 0);
    if (stored) {
        QCOMPARE(loads.first().at(0).toStringList(), lstFiles);
        const auto lstPrinters = loads.first().at(1).value<QList<MINILAB_SELECT_PRINTER_INFO>>();
        QCOMPARE(lstPrinters.size(), 1);
        QCOMPARE(lstPrinters.first().strPrinterKey, QStringLiteral("5RT908172634409"));
        QCOMPARE(lstPrinters.first().iPaperGroup, 2);
        QCOMPARE(loads.first().at(2).toBool(), true);
    }
}

void TestConsoleCommands::importKey_data()
{
    // An entry is a Qt key code with the modifier bits added: 0x01000030 is Key_F1, and 0x0400004F
    // is ControlModifier (0x04000000) plus Key_O (0x4F). An entry of 0 means unset and is replaced
    // by F1 in the settings themselves, which entryAfter checks.
    QTest::addColumn<uint>("entry");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<uint>("entryAfter");
    const int none = int(Qt::NoModifier);
    QTest::newRow("unset entry is F1") << 0u << int(Qt::Key_F1) << none << true << true << 0x01000030u;
    QTest::newRow("Shift+F1 is not F1") << 0u << int(Qt::Key_F1) << int(Qt::ShiftModifier) << true << false
                                        << 0x01000030u;
    QTest::newRow("Ctrl+O entry, Ctrl+O") << 0x0400004Fu << int(Qt::Key_O) << int(Qt::ControlModifier) << true
                                          << true << 0x0400004Fu;
    QTest::newRow("Ctrl+O entry, O") << 0x0400004Fu << int(Qt::Key_O) << none << true << false << 0x0400004Fu;
    QTest::newRow("Ctrl+O entry, F1") << 0x0400004Fu << int(Qt::Key_F1) << none << true << false << 0x0400004Fu;
    // The key does not go through the button: it opens the dialog even while the button is
    // disabled.
    QTest::newRow("F1 with the button disabled") << 0u << int(Qt::Key_F1) << none << false << true << 0x01000030u;
    // A plain QDialog would press its default button on Return. On the console the key must open
    // nothing.
    QTest::newRow("Return on the console") << 0u << int(Qt::Key_Return) << none << true << false << 0x01000030u;
}

void TestConsoleCommands::importKey()
{
    QFETCH(uint, entry);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, buttonEnabled);
    QFETCH(bool, opens);
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 1));
    f.info.lKeyMap[0] = entry;
    CMainCtrlDialog* pConsole = f.Make();
    pConsole->OpenFileButton->setEnabled(buttonEnabled);
    Prompts prompts;
    prompts.onLoad = [](MINILAB_FILE_LOAD_INFO*, QDialog* pDialog) { pDialog->done(0); };
    // The event is built by hand, because isAccepted() can only be read on an event the test still
    // owns. Every row expects it accepted, also those that open nothing, so no key press is passed
    // on to a parent.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(pConsole, &press);
    QVERIFY(press.isAccepted());
    QCOMPARE(prompts.Kinds(), opens ? QStringList{"load"} : QStringList{});
    QTEST(uint(f.info.lKeyMap[0]), "entryAfter");
}

void TestConsoleCommands::quit_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("quits");
    // Only the first button quits. Closing the question without a button (-1) counts as Cancel.
    QTest::newRow("OK") << 0 << 1;
    QTest::newRow("Cancel") << 1 << 0;
    QTest::newRow("closed") << -1 << 0;
}

void TestConsoleCommands::quit()
{
    QFETCH(int, answer);
    ConsoleFixture f(Root());
    CMainCtrlDialog* pConsole = f.Make();
    QSignalSpy quits(pConsole, &CMainCtrlDialog::quitAp);
    Prompts prompts;
    prompts.iBoxAnswer = answer;
    pConsole->QuitButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"box"});
    QCOMPARE(prompts.seen.first().strTitle, QStringLiteral("Attention"));
    QCOMPARE(prompts.seen.first().strText, QStringLiteral("Confirm quitting?"));
    QCOMPARE(prompts.seen.first().lstButtons, (QStringList{"OK", "Cancel"}));
    QCOMPARE(prompts.seen.first().lstButtonSizes, (QList<QSize>{QSize(200, 40), QSize(200, 40)}));
    QTEST(int(quits.count()), "quits");
}

void TestConsoleCommands::messageBox_data()
{
    QTest::addColumn<QSize>("console");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    // ShowMessage tells three outcomes apart: 1 for Ok, 0 for Cancel and -1 when the box was
    // closed without either. A caller that only tests for not 0 would take a closed box for Ok.
    QTest::newRow("1280x1024, Ok") << QSize(1280, 1024) << false << 0 << 1;
    QTest::newRow("1280x1024, Cancel") << QSize(1280, 1024) << true << 1 << 0;
    QTest::newRow("1280x1024, closed") << QSize(1280, 1024) << true << -1 << -1;
    QTest::newRow("600x600, Ok") << QSize(600, 600) << true << 0 << 1;
}

void TestConsoleCommands::messageBox()
{
    QFETCH(QSize, console);
    QFETCH(bool, cancel);
    QFETCH(int, answer);
    ConsoleFixture f(Root(), console);
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    prompts.iBoxAnswer = answer;
    QTEST(pConsole->ShowMessage(QMessageBox::Warning, QStringLiteral("Title"), QStringLiteral("Text"), cancel),
          "result");
    QCOMPARE(prompts.Kinds(), QStringList{"box"});
    const Seen& box = prompts.seen.first();
    QCOMPARE(box.lstButtons, (cancel ? QStringList{"Ok", "Cancel"} : QStringList{"Ok"}));
    for (const QSize& size : box.lstButtonSizes)
        QCOMPARE(size, QSize(200, 40));
    // On the large console the box starts at 340 = 1280/2 - 300 and 212 = 1024/2 - 300. The same
    // sums for a console of 600 x 600 give 0, 0, and there the box must not be placed that way.
    if (console == QSize(1280, 1024))
        QCOMPARE(box.pos, QPoint(340, 212));
    else
        QVERIFY(box.pos != QPoint(0, 0)); // Qt's own placement
}

// The manager holds its lock: the warning, no dialog, nothing written.
void TestConsoleCommands::settingsRefusedWhileManagerRuns()
{
    ConsoleFixture f(Root());
    // QLockFile does not create missing folders, so the folder is made before the lock is tried.
    QDir().mkpath(Docs() + QStringLiteral("/Kelv/Quenda"));
    QLockFile lock(tessel::PrintJobManagerLockFile());
    // A waiting time of 0 makes the attempt return at once. The check after it confirms that the
    // console's own test for a running manager sees this lock; without that the rest of the test
    // would prove nothing.
    QVERIFY(lock.tryLock(0));
    QVERIFY(tessel::IsPrintJobManagerRunning());
    const QString strOld = f.info.strPrintJobFolder;
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    pConsole->SettingButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"box"});
    QCOMPARE(prompts.seen.first().strTitle, QStringLiteral("Warning"));
    QCOMPARE(prompts.seen.first().strText, kInUse);
    QCOMPARE(prompts.seen.first().lstButtons, QStringList{"Ok"});
    QVERIFY(!QFileInfo::exists(ManagerFile()));
    // The refusal comes before any work: neither the manager's file nor the print-job folder has
    // been created.
    QVERIFY(!QFileInfo::exists(strOld));
    QCOMPARE(f.info.strPrintJobFolder, strOld);
    lock.unlock();
    // With the lock released the manager counts as not running any more, so the answer follows the
    // lock.
    QVERIFY(!tessel::IsPrintJobManagerRunning());
}

void TestConsoleCommands::settingsWrite_data()
{
    QTest::addColumn<QByteArray>("file");    // the manager's file before; empty: none
    QTest::addColumn<bool>("blockFolder");   // the print-job folder lies below a plain file
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<QStringList>("kept");   // other elements that must stay
    // Holds an old print-job folder that must be replaced, next to a port and an Ftp user that
    // must survive. The writer has to change one element in place instead of writing the file
    // anew.
    const QByteArray other = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n <System>\n"
                             "  <PrintJobTempFolder>/elsewhere</PrintJobTempFolder>\n  <Port>21</Port>\n"
                             " </System>\n <Ftp><User>kiosk</User></Ftp>\n</Kelv>\n";
    const QByteArray noSystem = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n <Ftp><User>kiosk</User></Ftp>\n</Kelv>\n";
    QTest::newRow("no file") << QByteArray() << false << true << QStringList{};
    QTest::newRow("other elements") << other << false << true << QStringList{"<Port>21</Port>", "<User>kiosk</User>"};
    QTest::newRow("no System element") << noSystem << false << true << QStringList{"<User>kiosk</User>"};
    // This row and the next must leave the file alone for different reasons: here the XML is not
    // closed and cannot be parsed, there it is well formed but its root is not Kelv. Neither may
    // be replaced by a new file.
    QTest::newRow("malformed") << QByteArray("<Kelv><System>") << false << false << QStringList{};
    QTest::newRow("another root") << QByteArray("<?xml version=\"1.0\"?>\n<Other><System/></Other>\n") << false
                                  << false << QStringList{};
    QTest::newRow("folder cannot be made") << QByteArray() << true << false << QStringList{};
}

// Ok without browsing writes the shown folder: all or nothing.
void TestConsoleCommands::settingsWrite()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, blockFolder);
    QFETCH(bool, succeeds);
    QFETCH(QStringList, kept);
    // With false the console takes the manager as not running and opens the settings dialog
    // instead of the in-use warning. It has to be in place before the press.
    tessel::ScopedFakePrintJobManager manager(false);
    ConsoleFixture f(Root());
    if (!file.isEmpty())
        WriteFile(ManagerFile(), file);
    if (blockFolder) {
        // A plain file stands where a folder is needed. Creating "plain/jobs" then fails for any
        // user, without playing with access rights.
        WriteFile(Root() + QStringLiteral("/plain"));
        f.info.strPrintJobFolder = Root() + QStringLiteral("/plain/jobs");
    }
    // Kept as a copy, since the console may write to the info while the dialog runs.
    const QString strFolder = f.info.strPrintJobFolder;
    const QByteArray before = ReadAll(ManagerFile());
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    prompts.onSetting = PressSettingOk;
    pConsole->SettingButton->click();
    // The result box comes after the settings dialog in success and in failure; the operator is
    // told either way.
    QCOMPARE(prompts.Kinds(), (QStringList{"setting", "box"}));
    QCOMPARE(prompts.seen.first().strText, strFolder);
    const Seen& box = prompts.seen.last();
    QCOMPARE(box.strTitle, succeeds ? QStringLiteral("Attention") : QStringLiteral("Warning"));
    QCOMPARE(box.strText, succeeds ? kSuccess : kFailure);
    QCOMPARE(box.lstButtons, QStringList{"Ok"});
    // The console must not keep a pointer to the dialog once it has ended.
    QVERIFY(pConsole->m_pSettingDialog == nullptr);
    if (!succeeds) {
        // All or nothing: after a failure the file has the same bytes as before and the console
        // still holds the old folder. With no file before, both arrays are empty.
        QCOMPARE(ReadAll(ManagerFile()), before);
        QCOMPARE(f.info.strPrintJobFolder, strFolder);
        return;
    }
    // First read back with the manager file's own reader, then checked as raw bytes, so that a
    // mistake shared by writer and reader cannot hide a wrong root or a lost element.
    QCOMPARE(ReadPrintJobFolder(Docs()), strFolder);
    const QByteArray after = ReadAll(ManagerFile());
    QVERIFY(after.startsWith("<?xml"));
    QVERIFY(after.contains("<Kelv>") && after.contains("<System>"));
    for (const QString& strKept : kept)
        QVERIFY2(after.contains(strKept.toUtf8()), qPrintable(strKept));
    for (const char* pszSub : {"xml", "Restore", "clientdata/order", "clientdata/orderdata"})
        QVERIFY2(QFileInfo(strFolder + QLatin1Char('/') + QLatin1String(pszSub)).isDir(), pszSub);
    // "orderdata" belongs beside "order", not inside it. This catches sub-folders that are created
    // relative to the one before.
    QVERIFY(!QFileInfo::exists(strFolder + QStringLiteral("/clientdata/order/orderdata")));
    QCOMPARE(f.info.strPrintJobFolder, strFolder);
}

void TestConsoleCommands::settingsBrowse_data()
{
    QTest::addColumn<QString>("select");  // sub-folder selected in the chooser; empty: none
    QTest::addColumn<bool>("chooserOk");
    QTest::addColumn<bool>("settingOk");
    QTest::addColumn<QString>("expected"); // below the chooser's shown folder; "-": the old folder
    QTest::newRow("sub-folder selected, Ok") << "sub" << true << true << "/sub";
    // A name that reads as markup is shown as it is written.
    QTest::newRow("folder named like markup, Ok") << "<i>hot</i> &amp;" << true << true << "/<i>hot</i> &amp;";
    // With nothing selected the chooser returns the folder it is showing, so the expected path is
    // that folder itself with nothing added.
    QTest::newRow("nothing selected, Ok") << "" << true << true << "";
    QTest::newRow("chooser cancelled") << "sub" << false << true << "-";
    // The chosen folder appears in the box, but it is only taken over by the settings dialog's Ok.
    // After a cancel both the console and the manager's file still name the old folder.
    QTest::newRow("chosen, then settings cancelled") << "sub" << true << false << "-";
}

void TestConsoleCommands::settingsBrowse()
{
    QFETCH(QString, select);
    QFETCH(bool, chooserOk);
    QFETCH(bool, settingOk);
    QFETCH(QString, expected);
    tessel::ScopedFakePrintJobManager manager(false);
    ConsoleFixture f(Root());
    const QString strShown = Root() + QStringLiteral("/shown");
    QDir().mkpath(strShown + QStringLiteral("/sub"));
    // The name that looks like markup contains a slash, so it is in truth two levels, "<i>hot<"
    // and below it "i> &amp;". mkpath creates both.
    if (!select.isEmpty())
        QVERIFY(QDir().mkpath(strShown + QLatin1Char('/') + select));
    const QString strOld = f.info.strPrintJobFolder;
    QDir().mkpath(strOld);
    // The old folder is written to the file first. Without it the cancelled rows could not tell
    // "left alone" from "never written".
    QVERIFY(WritePrintJobFolder(Docs(), strOld));
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    QString strAfterBrowse;
    prompts.onSetting = [&](CSettingDialog* pDialog) {
        PressBrowse(pDialog);
        // Read between Browse and the dialog's end, because this is the only moment at which the
        // chosen folder can be shown without being stored.
        strAfterBrowse = pDialog->findChild<QTextEdit*>(QStringLiteral("SharetextEdit"))->toPlainText();
        if (settingOk)
            PressSettingOk(pDialog);
        else
            pDialog->reject();
    };
    prompts.onChooser = [&](QFileDialog* pChooser) {
        QVERIFY(pChooser->testOption(QFileDialog::DontUseNativeDialog));
        QVERIFY(pChooser->testOption(QFileDialog::ShowDirsOnly));
        QCOMPARE(pChooser->fileMode(), QFileDialog::Directory);
        // The chooser must start in the folder in use. That folder was created above, since a file
        // dialog cannot open in one that does not exist.
        QCOMPARE(QDir::cleanPath(pChooser->directory().absolutePath()), strOld);
        pChooser->setDirectory(strShown);
        if (!select.isEmpty())
            pChooser->selectFile(strShown + QLatin1Char('/') + select);
        // accept() is protected in QFileDialog but public in QDialog. The call through the base
        // class still reaches QFileDialog's version, because the method is virtual.
        if (chooserOk)
            static_cast<QDialog*>(pChooser)->accept(); // the chooser's own Choose
        else
            pChooser->reject();
    };
    pConsole->SettingButton->click();
    const QString strExpected = expected == QLatin1String("-") ? strOld : strShown + expected;
    // Only the first two entries are compared: the rows that end in Ok are followed by a result
    // box, the cancelled one is not.
    QCOMPARE(prompts.Kinds().mid(0, 2), (QStringList{"setting", "chooser"}));
    QCOMPARE(strAfterBrowse, chooserOk ? strShown + (select.isEmpty() ? QString() : "/" + select) : strOld);
    QCOMPARE(f.info.strPrintJobFolder, strExpected);
    QCOMPARE(ReadPrintJobFolder(Docs()), strExpected);
    // The next press shows the folder the console holds.
    prompts.seen.clear();
    // The handler is replaced, so that the second visit only looks at the folder and opens no
    // chooser.
    prompts.onSetting = [](CSettingDialog* pDialog) { pDialog->reject(); };
    pConsole->SettingButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"setting"});
    QCOMPARE(prompts.seen.first().strText, strExpected);
}

void TestConsoleCommands::settingsFolderChooserKeepsItsSize_data()
{
    // Another file dialog of the station's (the load-file dialog's file
    // view) leaves its columns in the user's file-dialog state, which every
    // file dialog restores.
    QTest::addColumn<bool>("narrowLeft");
    QTest::newRow("no file dialog before") << false;
    QTest::newRow("a file dialog left narrow columns") << true;
}

// Browse's folder chooser keeps one size (no resize handle, no grip), lies
// on the smallest station screen, and reads whole in its detail view: every
// header, every folder's name, type and date.
void TestConsoleCommands::settingsFolderChooserKeepsItsSize()
{
    QFETCH(bool, narrowLeft);
    // Qt keeps the state of its file dialogs in this file. Removing it lets the first row start
    // with no remembered columns, whatever ran before.
    QFile::remove(QDir::homePath() + QStringLiteral("/.config/QtProject.conf"));
    // The destructor of the dialog saves its state, so the narrow columns are on disk only when
    // this block ends. That has to happen before the console's chooser opens and reads them.
    if (narrowLeft) {
        QFileDialog other(nullptr);
        other.setOption(QFileDialog::DontUseNativeDialog);
        QHeaderView* pHeader = other.findChild<QTreeView*>(QStringLiteral("treeView"))->header();
        for (int iColumn = 0; iColumn < pHeader->count(); ++iColumn)
            pHeader->resizeSection(iColumn, 24);
        // Its places hidden, as the station's file view has them.
        other.findChild<QListView*>(QStringLiteral("sidebar"))->hide();
    }
    tessel::ScopedFakePrintJobManager manager(false);
    ConsoleFixture f(Root());
    // The print-job folder's parent, its folders changed late on a day of
    // two-digit month and day.
    const QString strParent = Root() + QStringLiteral("/jobs");
    const QStringList lstFolders{QStringLiteral("clientdata"), QStringLiteral("Restore"),
                                 QStringLiteral("Kiosk orders of December")};
    // A date with two digits in every place gives a long text, so a column that is wide enough for
    // it is wide enough for shorter dates too.
    const QDateTime changed(QDate(2026, 12, 28), QTime(22, 58, 59));
    for (const QString& strName : lstFolders) {
        const QByteArray path = QFile::encodeName(strParent + QLatin1Char('/') + strName);
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(path)));
        // Sets access and modification time, since a folder just created would show today's date.
        // The first path created also brings the parent folder into being.
        const struct timespec times[2] = {{changed.toSecsSinceEpoch(), 0}, {changed.toSecsSinceEpoch(), 0}};
        QCOMPARE(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    f.info.strPrintJobFolder = strParent;
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    // Faults are collected as text instead of being checked on the spot. A failed check in the
    // handler would only leave the lambda, and a list shows every narrow column in a single run.
    QStringList lstFaults;
    QSize shown, minimum, maximum;
    bool bGrip = false;
    prompts.onSetting = [](CSettingDialog* pDialog) {
        PressBrowse(pDialog);
        pDialog->reject();
    };
    prompts.onChooser = [&](QFileDialog* pChooser) {
        pChooser->setViewMode(QFileDialog::Detail); // the operator's detail button
        // Shown and waited for here, because column widths, row positions and grips have their
        // final values only in a window that is laid out.
        pChooser->show();
        QVERIFY(QTest::qWaitForWindowExposed(pChooser));
        // The size without the window frame. It may be 1004 x 708 at most: the smallest screen of
        // 1024 x 768 less 20 in width and 60 in height for the frame.
        shown = pChooser->size();
        minimum = pChooser->minimumSize();
        maximum = pChooser->maximumSize();
        bGrip = pChooser->isSizeGripEnabled();
        // The dialog's own setting does not cover a grip that some child brings along, so every
        // visible QSizeGrip counts as well.
        for (QSizeGrip* pGrip : pChooser->findChildren<QSizeGrip*>())
            bGrip = bGrip || pGrip->isVisible();
        auto* pTree = pChooser->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(pTree && pTree->isVisible());
        QAbstractItemModel* pModel = pTree->model();
        const QModelIndex root = pTree->rootIndex();
        // The three folders, listed by the model's own thread.
        QTRY_COMPARE(pModel->rowCount(root), lstFolders.size());
        QHeaderView* pHeader = pTree->header();
        // The space an item leaves at each side of its text: the style's margin plus one pixel. A
        // style margin of 2 gives 3 here, so 6 pixels are added to the width of a text below.
        const int iMargin = pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, pTree) + 1;
        const QString strDate = QLocale::system().toString(changed, QLocale::ShortFormat);
        // Starts with an empty list at each call and measures everything anew. It can therefore
        // serve as the condition to wait for and again as the final report.
        const auto faults = [&] {
            QStringList lst;
            for (int iColumn = 0; iColumn < pHeader->count(); ++iColumn) {
                // A hidden column has no width and would be reported for each of its cells.
                if (pHeader->isSectionHidden(iColumn))
                    continue;
                const QString strHeader = pModel->headerData(iColumn, Qt::Horizontal).toString();
                if (pHeader->sectionSize(iColumn) < pHeader->sectionSizeHint(iColumn))
                    lst << QStringLiteral("header \"%1\": %2 px shown, %3 px needed")
                               .arg(strHeader)
                               .arg(pHeader->sectionSize(iColumn))
                               .arg(pHeader->sectionSizeHint(iColumn));
                for (int r = 0; r < pModel->rowCount(root); ++r) {
                    const QModelIndex index = pModel->index(r, iColumn, root);
                    const QString strText = index.data().toString();
                    // The delegate elides a text only when its cell is
                    // narrower than what the cell needs.
                    const int iNeeded = pTree->sizeHintForIndex(index).width();
                    if (pTree->visualRect(index).width() < iNeeded)
                        lst << QStringLiteral("%1, \"%2\": %3 px shown, %4 px needed")
                                   .arg(strHeader, strText)
                                   .arg(pTree->visualRect(index).width())
                                   .arg(iNeeded);
                }
            }
            // The places beside the view: each name whole.
            auto* pPlaces = pChooser->findChild<QListView*>(QStringLiteral("sidebar"));
            // If the chooser has no list of places, the loop does not run at all and nothing is
            // reported for it.
            for (int r = 0; pPlaces && r < pPlaces->model()->rowCount(); ++r) {
                const QModelIndex index = pPlaces->model()->index(r, 0);
                const int iNeeded = pPlaces->sizeHintForIndex(index).width();
                if (pPlaces->viewport()->width() < iNeeded)
                    lst << QStringLiteral("place \"%1\": %2 px shown, %3 px needed")
                               .arg(index.data().toString())
                               .arg(pPlaces->viewport()->width())
                               .arg(iNeeded);
            }
            // Measured from the date text itself and not from the view's size hint. Should the
            // view show the date in some shorter form, the cell check above would pass, but this
            // one still asks for room for the full date.
            const int iDate = QFontMetrics(pTree->font()).horizontalAdvance(strDate) + 2 * iMargin;
            if (pHeader->sectionSize(3) < iDate)
                lst << QStringLiteral("the date \"%1\": %2 px shown, %3 px needed")
                           .arg(strDate)
                           .arg(pHeader->sectionSize(3))
                           .arg(iDate);
            return lst;
        };
        // The columns follow the listed rows once the view has laid them out.
        (void)QTest::qWaitFor([&] { return faults().isEmpty(); }, 2000);
        lstFaults = faults();
        pChooser->reject();
    };
    pConsole->SettingButton->click();
    QCOMPARE(prompts.Kinds(), (QStringList{"setting", "chooser"}));
    QCOMPARE(prompts.seen.at(1).strTitle, QStringLiteral("Find Directory"));
    if (bGrip)
        lstFaults << QStringLiteral("a size grip");
    // A window keeps one size only when its minimum and maximum are both equal to the size shown.
    if (minimum != shown || maximum != shown)
        lstFaults << QStringLiteral("%1 x %2, resizable from %3 x %4 to %5 x %6")
                         .arg(shown.width())
                         .arg(shown.height())
                         .arg(minimum.width())
                         .arg(minimum.height())
                         .arg(maximum.width())
                         .arg(maximum.height());
    // With its frame, the chooser lies on the smallest station screen.
    if (shown.width() > 1024 - 20 || shown.height() > 768 - 60)
        lstFaults << QStringLiteral("%1 x %2: larger than the smallest screen").arg(shown.width()).arg(shown.height());
    QVERIFY2(lstFaults.isEmpty(), qPrintable(lstFaults.join(QLatin1Char('\n'))));
}

void TestConsoleCommands::settingsFolderBoxShowsWholePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("whole"); // else the box scrolls (a path of more than four lines)
    // 38 characters long. The rows use 76, 152 and 456 characters of it; how many lines that makes
    // depends on the font, and the test measures the text instead of counting lines.
    const QString strPart = QStringLiteral("/a-rather-long-folder-name-of-the-shop");
    QTest::newRow("one line") << QStringLiteral("/jobs") << true;
    QTest::newRow("two lines") << strPart.repeated(2) << true;
    QTest::newRow("three lines") << strPart.repeated(4) << true;
    // 90 equal letters after the slash offer no place to break at a word, so the box has to break
    // inside the name to show it whole.
    QTest::newRow("one name without a break") << QStringLiteral("/") + QString(90, QLatin1Char('x')) << true;
    QTest::newRow("a path for a scroll bar") << strPart.repeated(12) << false;
}

// The print-job folder box, in whatever font the machine gives it, shows
// every line of the folder whole (up to four lines, then it scrolls), its
// Browse button beside it as tall, above the dialog's buttons; so it does
// after Browse changed the folder.
void TestConsoleCommands::settingsFolderBoxShowsWholePath()
{
    QFETCH(QString, folder);
    QFETCH(bool, whole);
    MINILAB_DIALOG_INFO info;
    info.strAppFolder = Root() + QStringLiteral("/app");
    info.strData = folder;
    // Opened directly and without a console: only the layout is tested, and the folder comes from
    // strData.
    CSettingDialog setting(&info, nullptr, Qt::WindowCloseButtonHint);
    setting.show();
    QVERIFY(QTest::qWaitForWindowExposed(&setting));
    auto* pBox = setting.findChild<QTextEdit*>(QStringLiteral("SharetextEdit"));
    auto* pBrowse = setting.findChild<QPushButton*>(QStringLiteral("BrowseButton"));
    auto* pButtons = setting.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(pBox && pBrowse && pButtons);
    // The height of the wrapped text, rounded up because the document measures in fractions of a
    // pixel. It is valid only now that the window is shown, as the wrapping depends on the box's
    // width.
    const int iText = qCeil(pBox->document()->size().height());
    const int iShown = pBox->viewport()->height();
    const int iLine = QFontMetrics(pBox->font()).lineSpacing();
    if (whole) {
        QVERIFY2(iText <= iShown, qPrintable(QStringLiteral("%1 px of text in %2 px").arg(iText).arg(iShown)));
        QVERIFY(!pBox->verticalScrollBar()->isVisible());
    } else {
        // A path too long for the box may scroll, but then at least four lines have to be visible
        // at once.
        QVERIFY(pBox->verticalScrollBar()->isVisible());
        QVERIFY2(iShown >= 4 * iLine, qPrintable(QStringLiteral("%1 px for lines of %2 px").arg(iShown).arg(iLine)));
    }
    // Holds for the short path too: "/jobs" needs one line, and the box still has room for two.
    QVERIFY(iShown >= 2 * iLine);
    QCOMPARE(pBrowse->geometry().top(), pBox->geometry().top());
    QCOMPARE(pBrowse->height(), pBox->height());
    QVERIFY(pBox->geometry().bottom() < pButtons->geometry().top());
    QCOMPARE(pBox->toPlainText(), folder);
}

// The texts come from the translation document's sections of the two
// dialogs.
void TestConsoleCommands::settingsTranslated()
{
    // In the document the content of a Key is the source text and its data attribute the
    // translation. "Browse" is translated differently in the two sections, so "Suchen" on the
    // button shows that the settings dialog looks in its own section and does not take the first
    // or last match in the file.
    const QString strApp = Root() + QStringLiteral("/app");
    WriteFile(strApp + QStringLiteral("/Translate/Zelvio_Minilab_eng.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
              " <Section Name=\"CSettingDlg\">\n"
              "  <Key data=\"Ordner\" font=\"Arial\" fontsize=\"12\">Please select print job folder</Key>\n"
              "  <Key data=\"Suchen\" font=\"Arial\" fontsize=\"12\">Browse</Key>\n"
              " </Section>\n"
              " <Section Name=\"CAboutDlg\">\n"
              "  <Key data=\"Hinweis\" font=\"Arial\" fontsize=\"12\">Instructions: </Key>\n"
              "  <Key data=\"Suchen nicht hier\" font=\"Arial\" fontsize=\"12\">Browse</Key>\n"
              " </Section>\n</Kelv>\n");
    MINILAB_DIALOG_INFO info;
    info.strAppFolder = strApp;
    info.strData = QStringLiteral("/jobs");
    {
        // A folder name that contains tags must come back from the box character by character. If
        // the text were set as HTML, the tags would vanish and a line break would appear.
        MINILAB_DIALOG_INFO marked = info;
        marked.strData = QStringLiteral("/jobs/<b>new</b><br>old");
        CSettingDialog shown(&marked, nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(shown.findChild<QTextEdit*>(QStringLiteral("SharetextEdit"))->toPlainText(), marked.strData);
    }
    CSettingDialog setting(&info, nullptr, Qt::WindowCloseButtonHint);
    QCOMPARE(setting.findChild<QLabel*>(QStringLiteral("Sharelabel"))->text(), QStringLiteral("Ordner"));
    QCOMPARE(setting.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Ordner"));
    QCOMPARE(setting.findChild<QPushButton*>(QStringLiteral("BrowseButton"))->text(), QStringLiteral("Suchen"));
    QCOMPARE(setting.findChild<QTextEdit*>(QStringLiteral("SharetextEdit"))->toPlainText(), QStringLiteral("/jobs"));
    CAboutDialog about(&info, nullptr, Qt::WindowCloseButtonHint);
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("label_3"))->text(), QStringLiteral("Hinweis"));
    // This text has no Key in the document and therefore stays as it is in the source, beside a
    // translated label in the same dialog.
    QCOMPARE(about.findChild<QLabel*>(QStringLiteral("label_4"))->text(), QStringLiteral("1. Select photo size"));
}

void TestConsoleCommands::aboutVersion_data()
{
    QTest::addColumn<QString>("folder"); // "built", "empty" or a fixture folder
    QTest::addColumn<int>("length");     // of the fixture folder's path; 0: as it comes
    QTest::addColumn<QString>("line");
    QTest::newRow("the built station") << "built" << 0 << "Kelv Tessel V5.0.0.0 ";
    // The folder does contain a program with the version 1,0,0,1; what is missing is the library.
    // The number must stay blank even so, which shows that the program alone is not enough.
    QTest::newRow("no library") << "empty" << 0 << "Kelv Tessel V ";
    // The commas of the version text become dots and the blanks after them stay: "1, 0, 12, 13"
    // turns into "1. 0. 12. 13".
    QTest::newRow("a program of the test's") << "fixture" << 0 << "Kelv Tessel V1. 0. 12. 13 ";
    // The limit lies between this row and the next: with a folder path of 248 characters the
    // version is read, with 249 it is left blank and the dialog opens all the same.
    QTest::newRow("the longest path that fits") << "fixture" << 248 << "Kelv Tessel V1. 0. 12. 13 ";
    QTest::newRow("a path one longer") << "fixture" << 249 << "Kelv Tessel V ";
    QTest::newRow("a folder path of 260") << "fixture" << 260 << "Kelv Tessel V ";
}

void TestConsoleCommands::aboutVersion()
{
    QFETCH(QString, folder);
    QFETCH(int, length);
    ConsoleFixture f(Root());
    const QString strLibrary = tessel::test::BuiltProgramFolder() + QStringLiteral("/VerProbe.so");
    QString strApp = tessel::test::BuiltProgramFolder();
    if (folder == QLatin1String("empty")) {
        strApp = Root() + QStringLiteral("/empty");
        QDir().mkpath(strApp);
        WriteVersionedProgram(strApp + QStringLiteral("/Tessel"), QStringLiteral("1,0,0,1"));
    } else if (folder != QLatin1String("built")) {
        strApp = Root() + QStringLiteral("/fixture");
        // Pads the path with one more folder made of the letter d. If the path has 40 characters
        // so far and 248 are wanted, a slash and 207 letters are added. The test's own folder has
        // to be shorter than the length wanted.
        if (length > 0)
            strApp += QLatin1Char('/') + QString(length - strApp.size() - 1, QLatin1Char('d'));
        QCOMPARE(QDir().mkpath(strApp), true);
        QVERIFY(QFile::copy(strLibrary, strApp + QStringLiteral("/VerProbe.so")));
        WriteVersionedProgram(strApp + QStringLiteral("/Tessel"), QStringLiteral("1, 0, 12, 13"));
    }
    // Confirms the padding, since the rows differ by a single character and a wrong sum would test
    // the wrong side of the limit.
    if (length > 0)
        QCOMPARE(strApp.size(), length);
    f.info.strAppFolder = strApp;
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    pConsole->AboutButton->click();
    QCOMPARE(prompts.Kinds(), QStringList{"about"});
    QTEST(prompts.seen.first().strText, "line");
    QCOMPARE(prompts.seen.first().strTitle, QStringLiteral("Setting"));
    QVERIFY(pConsole->m_pAboutDialog == nullptr);
}

void TestConsoleCommands::aboutReadsEachPress()
{
    ConsoleFixture f(Root());
    const QString strApp = Root() + QStringLiteral("/fixture");
    QDir().mkpath(strApp);
    QVERIFY(QFile::copy(tessel::test::BuiltProgramFolder() + QStringLiteral("/VerProbe.so"),
                        strApp + QStringLiteral("/VerProbe.so")));
    // The library stays the same for both presses; only the program file is replaced between them.
    // The second press must show 2.2 on the same console, so a version remembered from the first
    // press fails the test.
    WriteVersionedProgram(strApp + QStringLiteral("/Tessel"), QStringLiteral("2,1,0,0"));
    f.info.strAppFolder = strApp;
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    pConsole->AboutButton->click();
    WriteVersionedProgram(strApp + QStringLiteral("/Tessel"), QStringLiteral("2,2,0,0"));
    pConsole->AboutButton->click();
    QCOMPARE(prompts.Kinds(), (QStringList{"about", "about"}));
    QCOMPARE(prompts.seen.at(0).strText, QStringLiteral("Kelv Tessel V2.1.0.0 "));
    QCOMPARE(prompts.seen.at(1).strText, QStringLiteral("Kelv Tessel V2.2.0.0 "));
}

// The About and Setting dialogs as the console opens them: their bottom
// and right edges show their background alone, no line of a widget that
// reaches past them.
void TestConsoleCommands::dialogEdgesAreBackground()
{
    ConsoleFixture f(Root());
    CMainCtrlDialog* pConsole = f.Make();
    Prompts prompts;
    QStringList lstFaults;
    // Run inside the handlers, where the dialog is still open with the parent and flags the
    // console gave it. It only notes faults, so that each handler goes on to close its dialog.
    const auto check = [&lstFaults](QDialog* pDialog) {
        pDialog->show();
        if (!QTest::qWaitForWindowExposed(pDialog)) {
            lstFaults << pDialog->objectName() + QStringLiteral(": not shown");
            return;
        }
        // Converted to a format without transparency, so that each pixel has the same opaque form
        // as the background colour it is compared with.
        const QImage image = pDialog->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb background = pDialog->palette().color(QPalette::Window).rgb();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // The last three rows and columns. In a dialog of 800 x 600 those are y from 597
                // and x from 797 on.
                const bool bEdge = y >= image.height() - 3 || x >= image.width() - 3;
                if (bEdge && image.pixel(x, y) != background) {
                    lstFaults << QStringLiteral("%1: pixel %2,%3 is %4").arg(pDialog->objectName()).arg(x).arg(y)
                                     .arg(image.pixel(x, y), 8, 16);
                    // Stops at the first wrong pixel, as a stray line would otherwise be reported
                    // once for each of its pixels.
                    return;
                }
            }
    };
    prompts.onAbout = [&](CAboutDialog* pDialog) {
        check(pDialog);
        pDialog->reject();
    };
    prompts.onSetting = [&](CSettingDialog* pDialog) {
        check(pDialog);
        pDialog->reject();
    };
    pConsole->AboutButton->click();
    pConsole->SettingButton->click();
    QCOMPARE(prompts.Kinds(), (QStringList{"about", "setting"}));
    QVERIFY2(lstFaults.isEmpty(), qPrintable(lstFaults.join(QLatin1Char('\n'))));
}

void TestConsoleCommands::aboutTexts()
{
    MINILAB_DIALOG_INFO info;
    info.strAppFolder = Root(); // no translation document: the source texts
    CAboutDialog about(&info, nullptr, Qt::WindowCloseButtonHint);
    const QList<QPair<const char*, const char*>> texts{
        {"label_2", "www.kelv.example"},
        {"label_3", "Instructions: "},
        {"label_4", "1. Select photo size"},
        {"label_5", "2. Select default print copies per photo"},
        {"label_6", "3. Click \"Import Photos\" to import photos "},
        {"label_7", "4. Edit and adjust photos for print"},
        {"label_8", "5. Click \"Print\" to send your printing information to Kelv Quenda for printing"},
        {"label_9", "Tip: For Y723 printers, each time you stopped and started printing again, a fair amount of "
                    "paper will be wasted, it is recommended to stop printing less than 9 times per paper roll."}};
    for (const auto& text : texts)
        QCOMPARE(about.findChild<QLabel*>(QLatin1String(text.first))->text(), QString::fromUtf8(text.second));
    QCOMPARE(about.minimumSize(), QSize(800, 600));
    // The button box is there but holds no button, so no Ok or Close may be expected in this
    // dialog.
    QVERIFY(about.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->buttons().isEmpty());
}

void TestConsoleCommands::hiddenMenus()
{
    ConsoleFixture f(Root());
    CMainCtrlDialog* pConsole = f.Make();
    // Turns a menu into a list of its texts with "-" for a separator, so that one comparison
    // covers wording, order and grouping.
    auto entries = [](QMenu* pMenu) {
        QStringList lst;
        for (QAction* pAction : pMenu->actions())
            lst << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
        return lst;
    };
    QCOMPARE(entries(pConsole->m_pPrinterMenu), (QStringList{"Pause Printer", "Del Printer", "-", "Rename Printer"}));
    QCOMPARE(entries(pConsole->m_pAllPrinterMenu), (QStringList{"Pause All Printers", "Resume All Printers"}));
    QCOMPARE(entries(pConsole->m_pJobMenu), (QStringList{"Priority On", "Priority Off", "First Priority", "EditTask"}));
    // Under this policy Qt sends customContextMenuRequested on a right click, and the console has
    // to open its menu from that signal.
    QCOMPARE(pConsole->PrinterListWidget->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(pConsole->PrintJobsTableWidget->contextMenuPolicy(), Qt::CustomContextMenu);
    QVERIFY(pConsole->PrinterListWidget->isHidden());
    QVERIFY(pConsole->PrintJobsTableWidget->isHidden());
}

// The job table's own rows dropped on another printer of the printer list
// (its drop enabled, as the console builds it): the list takes the drop
// as a plain list does, and no job moves: nothing is asked of the main
// window and every job stays with the printer it was queued for.
void TestConsoleCommands::dropOnHiddenPrinterList()
{
    ConsoleFixture f(Root());
    f.printers.insert(QStringLiteral("S0"), Printer(QStringLiteral("P0"), 0, 1));
    f.printers.insert(QStringLiteral("S1"), Printer(QStringLiteral("P1"), 1, 1));
    CMainCtrlDialog* pConsole = f.Make();
    MINILAB_WORK_INFO* pWork = f.Work();
    // The job is queued for S0, while the drop below lands on S1. A drop that were taken as a
    // request to move the job would therefore really change something.
    MINILAB_JOB_INFO* pJob = f.Job(pWork, 0, false, QStringLiteral("S0"));
    pConsole->RefreshJobList(false);
    QSignalSpy moves(pConsole, &CMainCtrlDialog::moveJobs);
    CJobTableWidget* pTable = pConsole->PrintJobsTableWidget;
    CPrintersListWidget* pList = pConsole->PrinterListWidget;
    QCOMPARE(pList->dragDropMode(), QAbstractItemView::DragDrop);
    QVERIFY(pTable->rowCount() >= 1);
    // "All printers", then the printers in slot order.
    QCOMPARE(pList->count(), 3);
    // Row 0 is "All printers", row 1 the printer in slot 0 and row 2 the one in slot 1. The item's
    // user data holds the slot, which the next line confirms.
    QListWidgetItem* pTarget = pList->item(2);
    QCOMPARE(pTarget->data(Qt::UserRole).toInt(), 1);
    // A picture of the whole table as text. A cell without an item counts as empty, so the columns
    // keep their places in the joined row.
    auto tableRows = [pTable] {
        QStringList rows;
        for (int r = 0; r < pTable->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < pTable->columnCount(); ++c)
                cells << (pTable->item(r, c) ? pTable->item(r, c)->text() : QString());
            rows << cells.join('|');
        }
        return rows;
    };
    const QStringList rowsBefore = tableRows();
    QModelIndexList cells;
    // Only cells that have an item are dragged; the data is made by the table's own model, as in a
    // drag by hand.
    for (int c = 0; c < pTable->columnCount(); ++c)
        if (pTable->item(0, c))
            cells << pTable->model()->index(0, c);
    QVERIFY(!cells.isEmpty());
    // mimeData() leaves the object to the caller. The three events only borrow the pointer, so it
    // has to live until the last one has been sent.
    std::unique_ptr<QMimeData> mime(pTable->model()->mimeData(cells));
    QVERIFY(mime && mime->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")));
    // Onto the item of the other printer.
    pList->resize(800, 200);
    // The list is hidden and was given a size by hand just above, without which its items might
    // lie outside the visible area. The next check makes sure that the point really hits row 2.
    const QPoint at = pList->visualItemRect(pTarget).center();
    QCOMPARE(pList->indexAt(at).row(), 2);
    // Item views receive their drag events through the viewport, so the events go there and not to
    // the list itself.
    QWidget* pViewport = pList->viewport();
    // Enter, move and drop are sent in the order of a real drag. Both earlier ones must be
    // accepted, since otherwise a list that refuses drops altogether would pass the checks that
    // nothing moved.
    QDragEnterEvent enter(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(at, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(QPointF(at), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pViewport, &drop);
    QCOMPARE(moves.count(), 0);
    QCOMPARE(pJob->strPrinterSerial, QStringLiteral("S0"));
    // The job must still be the same object in the same place of its work, not a copy that was
    // taken out and put back.
    QCOMPARE(pWork->pJobs[0], pJob);
    QCOMPARE(tableRows(), rowsBefore);
    // The next refresh shows the same jobs and the two printers.
    pConsole->RefreshJobList(false);
    QCOMPARE(tableRows(), rowsBefore);
    // The list's printer entries stay as they were (a plain list keeps
    // what is dropped on it as entries of no printer).
    QList<int> printers;
    // Entries without user data are left out, because the plain drop may have added one. What
    // remains must be -1 for "All printers" and the slots 0 and 1, each once and in order.
    for (int i = 0; i < pList->count(); ++i)
        if (pList->item(i)->data(Qt::UserRole).isValid())
            printers << pList->item(i)->data(Qt::UserRole).toInt();
    QCOMPARE(printers, (QList<int>{-1, 0, 1}));
    QCOMPARE(moves.count(), 0);
}

// Creates the application and runs the test class. The moc include after it is needed because a
// class with Q_OBJECT is declared in this source file, and it has to come after the class.
QTEST_MAIN(TestConsoleCommands)
#include "tst_console_commands.moc"
