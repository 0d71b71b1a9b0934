// The "Load File" dialog in the constructed station: the console's import
// command through the damaged-photo warning. "OK" there loads the whole
// photos; "Cancel" brings the same dialog back, on its folder and in its
// view, so the operator chooses again. The folder and the view of an Ok
// are in the settings file at once: a station that ends without its clean
// end (a crash, a power cut) opens the next dialog there.

#include "C837MiniLab.h"

#include "CKvFileDialog.h"
#include "CKvListView.h"
#include "CKvListItem5.h"
#include "CLoadFileDialog.h"
#include "CMainCtrlDialog.h"
#include "CWarningDialog.h"
#include "CWarningDialogForm.h"
#include "ChosenPictures.h"
#include "FileSizeLimit.h"
#include "HostilePictures.h"
#include "KVTool5.h"
#include "KvPictureBudget.h"
#include "PhonePhotos.h"
#include "PhotoFiles.h"
#include "PromptLayer.h"
#include "RoadDriver.h"
#include "ShellNamespace.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// The serial under which initTestCase registers the printer and by which the tests address it in
// pausePrinter; the calls must keep using the same text to reach the same printer.
const QString kSerial = QStringLiteral("SN-LOAD");

// Gives the tests a station they can construct without a command line and look into: the timer and
// the list of open works are reached through the base class's members, which a subclass can touch
// and a test cannot.
class StationProbe : public C837MiniLab
{
public:
    StationProbe() : C837MiniLab(0, 0, QString())
    {
        // The boxes these tests count are the load's own: on a headless
        // screen smaller than the station asks for (the offscreen platform's
        // own size, when QT_QPA_PLATFORM names no screen file), the
        // resolution check would add its warning box to them.
        m_resolutionTimer.stop();
    }
    // Returns the live list by reference, so a size taken before the import and one taken after it
    // show what the command added.
    QList<MINILAB_WORK_INFO*>& EditWorks() { return m_lstEditWorks; }
};

// File names of a work's pictures without their folder, in item order: a path ending in
// "card1/DCIM/a.jpg" gives "a.jpg". A null work or a work with no item list gives an empty list,
// so a comparison fails in the test rather than crashing it.
QStringList ItemNames(const MINILAB_WORK_INFO* pWork)
{
    QStringList names;
    for (int i = 0; pWork && pWork->pItemList && i < pWork->pItemList->GetItemCnt(); ++i) {
        QVariant path;
        // The variant is new for each item, so an item that fills in no path shows up as an empty
        // name and not as a repeat of the one before.
        pWork->pItemList->GetItemAttribute(i, ITEM_ATTRI_PATH, &path);
        names << QFileInfo(path.toString()).fileName();
    }
    return names;
}

// Switches the view by clicking the dialog's own tool button, so the change takes the same way as
// the operator's. The buttons are found by object name and the result is used unchecked: renaming
// one in the form breaks the tests here.
void ShowView(CKvFileDialog* pFile, const QString& strView)
{
    // Any word other than "thumbnails" and "list" falls through to the detail button, so a
    // misspelt view does not fail at this point.
    const char* pszButton = strView == QLatin1String("thumbnails") ? "ThumbnailModeBtn"
                            : strView == QLatin1String("list")     ? "listModeButton"
                                                                   : "detailModeButton";
    pFile->findChild<QToolButton*>(QLatin1String(pszButton))->click();
}

// The view the dialog shows: "thumbnails", "list" or "detail".
QString ShownView(CKvFileDialog* pFile)
{
    // The page has to be asked about first: QFileDialog's viewMode knows just Detail and List, and
    // would report one of those two while the thumbnails are showing.
    if (pFile->IsThumbnailPageShowing())
        return QStringLiteral("thumbnails");
    return pFile->viewMode() == QFileDialog::Detail ? QStringLiteral("detail") : QStringLiteral("list");
}

// Makes the selection exactly the rows whose text is in names. Rows are selected in page order,
// whatever the order of names, and a name with no row is passed over silently. The dialog must
// already be on the right folder, since the rows come from the page's model as it is now.
void PickOnThePage(CKvFileDialog* pFile, const QStringList& names)
{
    // The cast is needed for item(), which the plain model interface lacks.
    auto* pModel = qobject_cast<QStandardItemModel*>(pFile->ThumbnailListView()->model());
    QItemSelectionModel* pSelection = pFile->ThumbnailListView()->selectionModel();
    pSelection->clearSelection();
    // Select without Clear adds each row to those before it; with ClearAndSelect just the last
    // match would stay picked. The clearing is done once, above the loop.
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (names.contains(pModel->item(r)->text()))
            pSelection->select(pModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// The file the load-file check finds cut under it while it reads it (a
// card pulled out): armed by the check itself as it begins the picture, so
// that no other look at the file meets the cut.
QString g_strPulledCard;
// Allows one cut per arming. The exchange reads and clears the flag in one step, so of several
// reads, on whatever threads, one gets the cut: a file of 8000 bytes becomes 4000, and a later
// read does not make it 2000.
std::atomic_bool g_bPullArmed{false};
// Runs as the picture-read hook, so the file shrinks between the check's start and its reading of
// the bytes.
void PullCardOnRead(const QString& strPath)
{
    // The path is compared first on purpose: the exchange is skipped for other files, so reading
    // one of them does not use up the arming meant for the pulled card.
    if (strPath == g_strPulledCard && g_bPullArmed.exchange(false))
        QFile::resize(strPath, QFileInfo(strPath).size() / 2);
}

} // namespace

// Each test puts photos on a card folder of its own, builds a station, installs a script that
// answers the dialogs, and then clicks the console's open button. The click returns when the whole
// command is over, so the checks after it read what the script recorded. Tests with a _data
// partner run once per row.
class TestLoadFileStation : public QObject
{
    Q_OBJECT

private:
    // Home, job folder and all the card folders live here and are shared by all rows, so each row
    // needs a card folder name of its own. The directory is removed when the test object goes.
    QTemporaryDir m_dir;
    // Owned here but installed as a raw pointer, so it has to be uninstalled before this member is
    // destroyed.
    std::unique_ptr<tessel::LocalShellNamespace> m_pNamespace;

private slots:
    // Qt Test runs this once before the tests, and a failed check here stops them all. The home,
    // the job folder and the printer must be prepared before the first station is constructed.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        tessel::road::RoadOptions options;
        options.strHome = m_dir.filePath(QStringLiteral("home"));
        options.strPrintJobFolder = m_dir.filePath(QStringLiteral("jobs"));
        options.printers.append({kSerial, {QStringLiteral("4x6")}});
        QString strError;
        QVERIFY2(tessel::road::PrepareRoadPlaces(options, &strError), qPrintable(strError));
        // The volume list is fixed to a single root volume, so the result does not depend on what
        // the machine running the tests has mounted.
        m_pNamespace = std::make_unique<tessel::LocalShellNamespace>(
            [] {
                return QList<tessel::MountedVolume>{
                    {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), QString(), true}};
            },
            [](const QString&) { return false; });
        tessel::InstallShellNamespace(m_pNamespace.get());
    }

    // Takes back the pointer while the namespace still exists; the unique_ptr deletes it later,
    // with the test object.
    void cleanupTestCase() { tessel::InstallShellNamespace(nullptr); }

    // A run count of 2 goes with a cancelled warning, which brings the dialog back, and 1 with an
    // accepted one. Where the warning is accepted, bChooseAgain is not looked at, since there is
    // no second round.
    void theWarningsAnswers_data()
    {
        QTest::addColumn<QString>("strView");     // the view the operator chose in
        QTest::addColumn<bool>("bPickOnPage");    // the photos picked, else the folder chosen
        QTest::addColumn<bool>("bWarningOk");     // the warning's answer
        QTest::addColumn<bool>("bChooseAgain");   // the dialog come back: the whole photos picked, else Cancel
        QTest::addColumn<int>("iDialogRuns");
        QTest::addColumn<QStringList>("work");    // the open work's pictures; empty: none
        QTest::newRow("thumbnails: Cancel, then the whole photos")
            << "thumbnails" << true << false << true << 2 << QStringList{"a.jpg", "c.jpg"};
        // Cancelling both the warning and the returned dialog must leave no work at all, not an
        // empty one.
        QTest::newRow("list: Cancel, then Cancel") << "list" << false << false << false << 2 << QStringList();
        QTest::newRow("detail: Cancel, then the whole photos")
            << "detail" << false << false << true << 2 << QStringList{"a.jpg", "c.jpg"};
        QTest::newRow("detail: OK loads the whole photos")
            << "detail" << false << true << false << 1 << QStringList{"a.jpg", "c.jpg"};
    }

    void theWarningsAnswers()
    {
        QFETCH(QString, strView);
        QFETCH(bool, bPickOnPage);
        QFETCH(bool, bWarningOk);
        QFETCH(bool, bChooseAgain);
        QFETCH(int, iDialogRuns);
        QFETCH(QStringList, work);
        // The slot runs again for each row, and the static counter gives each its own folder:
        // card1, card2 and so on. A folder remembered from an earlier row then cannot pass for
        // this row's choice.
        static int iCard = 0;
        const QString strCard = m_dir.filePath(QStringLiteral("card%1/DCIM").arg(++iCard));
        QVERIFY(QDir().mkpath(strCard));
        const QByteArray photo = tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen));
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/a.jpg"), photo));
        // The first half of a good JPEG: the header is there and the picture data breaks off,
        // which makes b.jpg the one damaged photo among three.
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/b.jpg"), photo.left(photo.size() / 2)));
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/c.jpg"), photo));

        StationProbe station;
        station.pausePrinter(kSerial, 0, 1, 0);
        CMainCtrlDialog* pConsole = station.MainCtrlDialog();
        QVERIFY(pConsole);
        // Works are counted against this number, so the test holds whatever the station starts
        // with.
        const int iWorks = station.EditWorks().size();
        // The operator's AutoSelectPrinters choice outlasts a second round.
        station.ConsoleInfo().boAutoSelectPrinter = 1;

        int iRuns = 0;
        int iWarnings = 0;
        // A QPointer turns null when its dialog is deleted. That serves two checks: a new dialog
        // that happened to get the old address would not pass as the same one, and after the
        // command it proves the dialog is gone.
        QPointer<CLoadFileDialog> pFirst;
        QString strAgainFolder, strAgainView;
        QStringList lstAgainPicks;
        bool bSameDialog = false;
        // The handler is called for each dialog the command opens and tells them apart by type. It
        // writes to the locals above by reference, so they are declared before the script and
        // outlive it.
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            if (auto* pLoad = qobject_cast<CLoadFileDialog*>(pDialog)) {
                CKvFileDialog* pFile = pLoad->GetFileDialog();
                if (++iRuns == 1) {
                    pFirst = pLoad;
                    // The folder comes first, because the picks below need the page's rows for
                    // this card.
                    pLoad->directoryPath(strCard);
                    // Picking works on the thumbnail page alone, so a row that picks photos shows
                    // that page whatever its view column says.
                    ShowView(pFile, bPickOnPage ? QStringLiteral("thumbnails") : strView);
                    // Without a pick, OK takes the shown folder, and with it all three photos, so
                    // b.jpg meets the check either way.
                    if (bPickOnPage)
                        PickOnThePage(pFile, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
                    pLoad->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
                    return;
                }
                bSameDialog = pLoad == pFirst;
                // Everything about the returned dialog is read before the script touches it; after
                // the ShowView below, the view seen would be the test's own.
                strAgainFolder = pFile->CurrentDirectoryPath();
                strAgainView = ShownView(pFile);
                lstAgainPicks = pLoad->selectedFiles();
                if (!bChooseAgain) {
                    // Ends the command with nothing loaded; iRuns stays at 2.
                    pLoad->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
                    return;
                }
                // The second round leaves out b.jpg, so it raises no further warning and iWarnings
                // stays at 1 for these rows too.
                ShowView(pFile, QStringLiteral("thumbnails"));
                PickOnThePage(pFile, {QStringLiteral("a.jpg"), QStringLiteral("c.jpg")});
                pLoad->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
                return;
            }
            if (auto* pWarning = qobject_cast<CWarningDialog*>(pDialog)) {
                ++iWarnings;
                // The whole text is compared, one path per line with a line break after each, so a
                // warning that also named a.jpg or c.jpg would fail here.
                QCOMPARE(pWarning->Form()->FileNametextEdit->toPlainText(), strCard + QStringLiteral("/b.jpg\n"));
                pWarning->Form()->buttonBox->button(bWarningOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                    ->click();
            }
        });
        // Runs the whole command, dialogs included; the handler above is called from within this
        // click.
        pConsole->OpenFileButton->click();
        QCOMPARE(iWarnings, 1);
        QCOMPARE(iRuns, iDialogRuns);
        if (iDialogRuns > 1) {
            // The same dialog, on the folder and in the view it was left in.
            QVERIFY(bSameDialog);
            QCOMPARE(strAgainFolder, strCard);
            QCOMPARE(strAgainView, strView);
            if (bPickOnPage)
                QCOMPARE(lstAgainPicks, (QStringList{strCard + QStringLiteral("/a.jpg"), strCard + QStringLiteral("/b.jpg"),
                                                     strCard + QStringLiteral("/c.jpg")}));
        }
        // The dialog lived inside the command.
        QVERIFY(!pFirst);
        // An empty list in the row stands for no new work, so the number of works is checked and
        // there is no last work to look into.
        if (work.isEmpty()) {
            QCOMPARE(station.EditWorks().size(), iWorks);
        } else {
            QCOMPARE(station.EditWorks().size(), iWorks + 1);
            QCOMPARE(ItemNames(station.EditWorks().last()), work);
        }
        // Holds for the row that cancels twice as well: the folder was kept at the first OK,
        // before the warning was answered, and the later Cancel does not take it back.
        QCOMPARE(station.ConsoleInfo().strOpenFilePath, strCard);
        QCOMPARE(station.ConsoleInfo().boAutoSelectPrinter, 1);
    }

    // The "every one" row also deletes b.jpg, so a photo that was cut short and then removed has
    // to be reported as gone and not as damaged. In the last two rows nothing whole is left, so no
    // work may open.
    void chosenPhotoGoneAtOk_data()
    {
        QTest::addColumn<QStringList>("gone");    // of the picked a.jpg, b.jpg (cut short), c.jpg
        QTest::addColumn<QStringList>("work");    // the open work's pictures after the warning's OK
        QTest::newRow("one of three") << QStringList{"c.jpg"} << QStringList{"a.jpg"};
        QTest::newRow("two whole ones") << QStringList{"a.jpg", "c.jpg"} << QStringList();
        QTest::newRow("every one") << QStringList{"a.jpg", "b.jpg", "c.jpg"} << QStringList();
    }

    // Photos picked in the dialog and deleted (a card's photo removed on the
    // camera, a file moved) before Ok is pressed: the warning names each as
    // gone, beside the damaged one, in the order picked; OK loads the rest.
    void chosenPhotoGoneAtOk()
    {
        QFETCH(QStringList, gone);
        QFETCH(QStringList, work);
        static int iCard = 0;
        const QString strCard = m_dir.filePath(QStringLiteral("gone%1/DCIM").arg(++iCard));
        QVERIFY(QDir().mkpath(strCard));
        const QByteArray photo = tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen));
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/a.jpg"), photo));
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/b.jpg"), photo.left(photo.size() / 2)));
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/c.jpg"), photo));
        // Built in two steps: first a line for each of the three photos, with the reason added to
        // the gone ones, then the lines of whole photos still present are taken out. With c.jpg
        // gone, the a.jpg line is dropped and what stays is b.jpg's bare path followed by c.jpg
        // with " - it is gone".
        QString strExpected;
        for (const QString& strName : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")})
            strExpected += strCard + QLatin1Char('/') + strName +
                           (gone.contains(strName) ? QStringLiteral(" - it is gone") : QString()) + QLatin1Char('\n');
        // The line break in the pattern matters: a gone photo's line has its reason between the
        // name and the break, so it does not match and stays. b.jpg is not removed, as it is named
        // in every row.
        strExpected.remove(strCard + QStringLiteral("/a.jpg\n"));
        strExpected.remove(strCard + QStringLiteral("/c.jpg\n"));

        StationProbe station;
        station.pausePrinter(kSerial, 0, 1, 0);
        CMainCtrlDialog* pConsole = station.MainCtrlDialog();
        QVERIFY(pConsole);
        const int iWorks = station.EditWorks().size();
        QStringList lstWarnings;
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            if (auto* pLoad = qobject_cast<CLoadFileDialog*>(pDialog)) {
                pLoad->directoryPath(strCard);
                ShowView(pLoad->GetFileDialog(), QStringLiteral("thumbnails"));
                // Picked while the files still exist, and deleted just afterwards; the other way
                // round there might be no row to pick.
                PickOnThePage(pLoad->GetFileDialog(),
                              {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
                for (const QString& strName : gone)
                    QFile::remove(strCard + QLatin1Char('/') + strName);
                pLoad->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            } else if (auto* pWarning = qobject_cast<CWarningDialog*>(pDialog)) {
                lstWarnings << pWarning->Form()->FileNametextEdit->toPlainText();
                pWarning->Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
            }
        });
        pConsole->OpenFileButton->click();
        // Comparing the whole list checks the count along with the text: one warning has to name
        // both kinds of photo together.
        QCOMPARE(lstWarnings, QStringList{strExpected});
        if (work.isEmpty()) {
            QCOMPARE(station.EditWorks().size(), iWorks);
        } else {
            QCOMPARE(station.EditWorks().size(), iWorks + 1);
            QCOMPARE(ItemNames(station.EditWorks().last()), work);
        }
    }

    // One row for each view the dialog can show, since each has its own value in the settings
    // file.
    void folderAndViewOutlastACrash_data()
    {
        QTest::addColumn<QString>("strView");
        QTest::newRow("thumbnails") << "thumbnails";
        QTest::newRow("list") << "list";
        QTest::newRow("detail") << "detail";
    }

    // Works in four steps: a first station makes the choice and the settings file is copied at
    // once; the station then ends normally; the copy is put back over what that end wrote; a
    // second station opens the dialog and must show the chosen folder and view.
    void folderAndViewOutlastACrash()
    {
        QFETCH(QString, strView);
        const QString strCard = m_dir.filePath(QStringLiteral("crash-%1/DCIM").arg(strView));
        QVERIFY(QDir().mkpath(strCard));
        const QByteArray photo = tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen));
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/a.jpg"), photo));
        // The view of another choice before: the Ok's view is the one kept.
        const QString strOther = strView == QLatin1String("detail") ? QStringLiteral("list") : QStringLiteral("detail");
        // Declared outside the block because they are needed after the first station has been
        // destroyed.
        QString strFile;
        QByteArray onDisk;
        {
            // The block bounds the station's life. Its destructor has to run before the copy is
            // put back, or it could write over it.
            StationProbe station;
            station.pausePrinter(kSerial, 0, 1, 0);
            CMainCtrlDialog* pConsole = station.MainCtrlDialog();
            QVERIFY(pConsole);
            strFile = station.StationSettingsFile();
            int iRuns = 0;
            tessel::ScopedPromptScript script([&](QDialog* pDialog) {
                auto* pLoad = qobject_cast<CLoadFileDialog*>(pDialog);
                // Other dialogs get no answer from this script and are not counted.
                if (!pLoad)
                    return;
                ++iRuns;
                CKvFileDialog* pFile = pLoad->GetFileDialog();
                // A different view is shown first, so storing the first view, or not following the
                // last change, gives the wrong value further down.
                ShowView(pFile, strOther);
                pLoad->directoryPath(strCard);
                ShowView(pFile, strView);
                // Nothing picked: the shown folder is taken.
                pLoad->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            });
            pConsole->OpenFileButton->click();
            QCOMPARE(iRuns, 1);
            QCOMPARE(station.ConsoleInfo().strOpenFilePath, strCard);
            // The file as a crash right now would leave it.
            QFile file(strFile);
            // Read while the station is still alive; after the closing brace the file could hold
            // what the normal end wrote, and the test would prove nothing about a crash.
            QVERIFY(file.open(QIODevice::ReadOnly));
            onDisk = file.readAll();
        }
        CKVTool5 tool;
        {
            // The clean end has written the file again; the crash left it as
            // it was after the Ok.
            QFile file(strFile);
            // Truncating matters when the later file is longer than the copy: without it the old
            // tail would remain after the restored bytes.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(file.write(onDisk), qint64(onDisk.size()));
        }
        QString strStored;
        tool.ReadProfile(QStringLiteral("Setting"), QStringLiteral("OpenFilePath"), strStored, QString(), strFile);
        QCOMPARE(strStored, strCard);
        QString strStoredView;
        tool.ReadProfile(QStringLiteral("Setting"), QStringLiteral("OpenFileView"), strStoredView, QString(), strFile);
        // The file's words for the views: list 0, detail 1, thumbnails 2.
        QCOMPARE(strStoredView, strView == QLatin1String("list")     ? QStringLiteral("0")
                                : strView == QLatin1String("detail") ? QStringLiteral("1")
                                                                     : QStringLiteral("2"));
        {
            // Another file dialog (Browse's folder chooser) leaves its own
            // view in the user's file-dialog state meanwhile.
            QFileDialog other(nullptr);
            // Qt's own dialog is asked for, because that one keeps its view in the user's
            // settings, and it does so when destroyed. The block therefore ends before the next
            // station is built.
            other.setOption(QFileDialog::DontUseNativeDialog);
            // strOther is list or detail, never thumbnails, and differs from strView. If the load
            // dialog took its view from that shared state, the last comparison would fail.
            other.setViewMode(strOther == QLatin1String("list") ? QFileDialog::List : QFileDialog::Detail);
        }

        // Constructed after the copy is back in place, so its settings come from the file as the
        // crash left it.
        StationProbe next;
        next.pausePrinter(kSerial, 0, 1, 0);
        CMainCtrlDialog* pConsole = next.MainCtrlDialog();
        QVERIFY(pConsole);
        QString strShownFolder, strShownView;
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            auto* pLoad = qobject_cast<CLoadFileDialog*>(pDialog);
            if (!pLoad)
                return;
            // The script changes neither folder nor view here, so what it reads is what the dialog
            // opened with.
            strShownFolder = pLoad->GetFileDialog()->CurrentDirectoryPath();
            strShownView = ShownView(pLoad->GetFileDialog());
            pLoad->findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
        });
        pConsole->OpenFileButton->click();
        QCOMPARE(strShownFolder, strCard);
        QCOMPARE(strShownView, strView);
    }

    // Photos as phones, cameras and scanners write them, chosen in the
    // load-file dialog: each whole one goes into the work and prints (its
    // unit is written into its order folder); each that cannot be taken is
    // named in the warning, a damaged one by its path alone, one too large
    // for the station with its size and one that cannot be read as such,
    // never as damaged.
    void phonePhotosThroughTheLoad_data()
    {
        using namespace phonephotos;
        // strNamed decides what a row expects: "-" means the photo loads and prints, an empty
        // string means the warning gives the bare path, and any other text must follow the path
        // after " - ".
        QTest::addColumn<QString>("strName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bPulled");    // the card is pulled out while the check reads it
        QTest::addColumn<QString>("strNamed"); // how the warning names it after its path; "-": it prints
        // 1 << 20 is 1048576 bytes, the 1 MB in the row names.
        const QByteArray video = PhoneVideo(1 << 20);
        const QString prints = QStringLiteral("-");
        JpegKind progressiveKind;
        progressiveKind.boProgressive = true;
        const QByteArray baseline = EncodePhotoJpeg(640, 480, JpegKind());
        const QByteArray progressive = EncodePhotoJpeg(640, 480, progressiveKind);
        const QList<QPair<const char*, QByteArray>> photos = {{"baseline", baseline}, {"progressive", progressive}};
        // The same nine cases run for a baseline and a progressive JPEG, 18 rows in all. Five
        // carry extra bytes with the picture intact and must print; three have picture data
        // missing; in the last the file is whole until it is read.
        for (const auto& [kindName, jpeg] : photos) {
            const QByteArray k(kindName);
            QTest::newRow(k + " motion photo, a video of 1 MB") << "photo.jpg" << MotionPhoto(jpeg, video) << false
                                                                << prints;
            QTest::newRow(k + " with a phone's trailer") << "photo.jpg" << PhoneTrailer(jpeg, video) << false << prints;
            QTest::newRow(k + " with 64 KB of maker data after its end")
                << "photo.jpg" << jpeg + NoiseBytes(64 << 10) << false << prints;
            QTest::newRow(k + " with 8 bytes of padding before its end")
                << "photo.jpg" << PaddedBeforeEnd(jpeg, 8) << false << prints;
            QTest::newRow(k + " with 2 bytes between header segments")
                << "photo.jpg" << PaddedBetweenSegments(jpeg, 2) << false << prints;
            QTest::newRow(k + " cut at half") << "photo.jpg" << tessel::test::CutShort(jpeg, 50) << false << QString();
            QTest::newRow(k + " cut at 90% of its picture data") << "photo.jpg" << PictureDataCut(jpeg, 90) << false
                                                                 << QString();
            // The video makes the file long again after the cut, so neither its length nor what it
            // ends with tells that picture data is missing.
            QTest::newRow(k + " cut at half, a video after the cut")
                << "photo.jpg" << tessel::test::CutShort(jpeg, 50) + video << false << QString();
            // The bytes on disk are good when chosen, so the expected reason is that the file
            // cannot be read, not the bare path of a damaged photo.
            QTest::newRow(k + ", the card pulled out while it is checked") << "photo.jpg" << jpeg << true
                                                                           << "cannot be read";
        }
        // 108 million pixels, encoded once and kept for the two rows that use it, which share the
        // bytes without copying them.
        static const QByteArray large = EncodePhotoJpeg(12000, 9000, JpegKind());
        QTest::newRow("12000 x 9000 baseline") << "large.jpg" << large << false << prints;
        QTest::newRow("12000 x 9000 baseline cut at 90% of its picture data")
            << "large.jpg" << PictureDataCut(large, 90) << false << QString();
        // (A progressive 12000 x 9000 is read alone where the machine has
        // the memory; 20000 x 15000 passes even that.)
        QTest::newRow("progressive claiming 20000 x 15000")
            << "large.jpg" << picturetest::JpegClaiming(EncodePhotoJpeg(16, 16, progressiveKind), 20000, 15000) << false
            << "too large: 20000 x 15000 pixels, larger than the station takes";
        const QImage scan = tessel::test::MakePicture(300, 200, Qt::darkCyan);
        const QByteArray lzw = EncodeTiff(scan, QImage::Format_RGB888, true);
        QTest::newRow("LZW TIFF") << "scan.tif" << lzw << false << prints;
        // The counterpart of the cut JPEGs: a TIFF that breaks off has to be named by its path
        // alone as well.
        QTest::newRow("LZW TIFF cut at half") << "scan.tif" << tessel::test::CutShort(lzw, 50) << false << QString();
        QTest::newRow("8-bit RGB TIFF") << "scan.tif" << EncodeTiff(scan, QImage::Format_RGB888, false) << false
                                        << prints;
        // Format_RGBX64 holds 16 bits for each channel, which is what gives the encoder 16-bit
        // samples to write.
        QTest::newRow("16-bit RGB TIFF") << "scan.tif" << EncodeTiff(scan, QImage::Format_RGBX64, false) << false
                                         << prints;
        QTest::newRow("8-bit grey TIFF") << "scan.tif" << EncodeTiff(scan, QImage::Format_Grayscale8, false) << false
                                         << prints;
        QTest::newRow("16-bit grey LZW TIFF") << "scan.tif" << EncodeTiff(scan, QImage::Format_Grayscale16, true)
                                              << false << prints;
    }

    void phonePhotosThroughTheLoad()
    {
        QFETCH(QString, strName);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bPulled);
        QFETCH(QString, strNamed);
        // An encoder that failed would hand over no bytes, and the row might then look like an
        // unreadable photo; it stops here instead.
        QVERIFY(!bytes.isEmpty());
        const bool bPrints = strNamed == QLatin1String("-");
        static int iCard = 0;
        const QString strCard = m_dir.filePath(QStringLiteral("phone%1/DCIM").arg(++iCard));
        QVERIFY(QDir().mkpath(strCard));
        const QString strPath = strCard + QLatin1Char('/') + strName;
        QVERIFY(tessel::test::WriteBytes(strPath, bytes));
        // Set before the hooks are installed, and the flag is cleared, so nothing from the row
        // before can cut this file.
        g_strPulledCard = strPath;
        g_bPullArmed = false;
        kvimaging::SetPictureReadHook(PullCardOnRead);
        // Captures bPulled by value, as the hook is kept beyond this statement. It arms the cut
        // when the check starts on the photo, and the read hook carries it out at the next read of
        // the same path. With bPulled false the flag stays clear and the read hook does nothing.
        tessel::SetChosenPictureCheckHook([bPulled](const QString& strChecked) {
            if (bPulled && strChecked == g_strPulledCard)
                g_bPullArmed = true;
        });
        // A failed check returns from the middle of the test, and the guard still removes both
        // hooks on that way out. Being declared before the station, it is destroyed after it, so
        // the hooks stay in place for the station's whole life.
        const auto unhook = qScopeGuard([] {
            tessel::SetChosenPictureCheckHook({});
            kvimaging::SetPictureReadHook(nullptr);
        });

        // Unlike the other tests, this one does not call pausePrinter: a row that prints waits for
        // the job to come out.
        StationProbe station;
        CMainCtrlDialog* pConsole = station.MainCtrlDialog();
        QVERIFY(pConsole);
        // One 4x6 print of each photo, no template, no index sheet.
        pConsole->PrintPaperSizeComboBox->setCurrentIndex(pConsole->PrintPaperSizeComboBox->findData(1));
        pConsole->PrintPaperCountComboBox->setCurrentIndex(0);
        pConsole->NoIndexSplitePrintRButton->setChecked(true);
        pConsole->NoTemplateRButton->setChecked(true);
        const int iWorks = station.EditWorks().size();
        const QString strJobs = station.Setting().m_strPrintJobTempFolder;
        const QDir orders(strJobs + QStringLiteral("/clientdata/orderdata"));
        // The job folder is shared by all rows, so the order folders already there are noted and
        // later taken away from the list.
        const QStringList lstFoldersBefore = orders.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QStringList lstWarnings;
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            if (auto* pLoad = qobject_cast<CLoadFileDialog*>(pDialog)) {
                pLoad->directoryPath(strCard);
                ShowView(pLoad->GetFileDialog(), QStringLiteral("thumbnails"));
                PickOnThePage(pLoad->GetFileDialog(), {strName});
                pLoad->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            } else if (auto* pWarning = qobject_cast<CWarningDialog*>(pDialog)) {
                lstWarnings << pWarning->Form()->FileNametextEdit->toPlainText();
                pWarning->Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
            }
        });
        pConsole->OpenFileButton->click();
        // A refused photo was the only one picked, so there must be one warning and no new work,
        // even though the warning is answered with OK.
        if (!bPrints) {
            QCOMPARE(lstWarnings.size(), 1);
            // The bare path is compared exactly, while a line with a reason is compared by its
            // beginning, so the message may go on after "cannot be read" or the size.
            const QString strLine = lstWarnings.first();
            if (strNamed.isEmpty())
                QCOMPARE(strLine, strPath + QLatin1Char('\n'));
            else
                QVERIFY2(strLine.startsWith(strPath + QStringLiteral(" - ") + strNamed), qPrintable(strLine));
            QVERIFY2(!strLine.contains(QStringLiteral("damaged")), qPrintable(strLine));
            QCOMPARE(station.EditWorks().size(), iWorks);
            return;
        }
        QVERIFY2(lstWarnings.isEmpty(), qPrintable(lstWarnings.join(QLatin1Char('|'))));
        QCOMPARE(station.EditWorks().size(), iWorks + 1);
        MINILAB_WORK_INFO* pWork = station.EditWorks().last();
        QCOMPARE(ItemNames(pWork), QStringList{strName});
        // Sends the work to print, which takes it out of the open works. From here on pWork is
        // used just as a value to look up and is not followed.
        station.priorityPrint(false, pWork);
        QVERIFY(!station.EditWorks().contains(pWork));
        // Keeps the event loop running for up to 60 seconds. Both conditions are needed: the queue
        // and the list of printing works have to be empty before the folders below are looked at.
        QTRY_VERIFY_WITH_TIMEOUT(station.QueuedJobCount() == 0 && station.PrintWorks().isEmpty(), 60000);
        QStringList lstFolders = orders.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& strBefore : lstFoldersBefore)
            lstFolders.removeAll(strBefore);
        // One work must give one new order folder; a second would mean the photo was printed in
        // more than one order.
        QCOMPARE(lstFolders.size(), 1);
        // The order's first unit is numbered 0. Its size is checked too, since a file that was
        // created and not filled would pass a test for existence alone.
        const QFileInfo unit(orders.filePath(lstFolders.first() + QStringLiteral("/0.kvs")));
        QVERIFY2(unit.isFile() && unit.size() > 0, qPrintable(unit.filePath()));
        // The finish mark carries the order folder's name, so it is looked up for this very order.
        QVERIFY(QFileInfo::exists(strJobs + QStringLiteral("/clientdata/order/") + lstFolders.first() +
                                  QStringLiteral(".finish")));
    }

    // The disk takes only part of the new settings file: the operator is
    // told, the file stays as it was, and the photos load.
    void failedSaveAtOkIsTold()
    {
        const QString strCard = m_dir.filePath(QStringLiteral("full-disk/DCIM"));
        QVERIFY(QDir().mkpath(strCard));
        QVERIFY(tessel::test::WriteBytes(strCard + QStringLiteral("/a.jpg"),
                                         tessel::test::EncodeJpeg(tessel::test::MakePicture(120, 80, Qt::darkGreen))));
        StationProbe station;
        station.pausePrinter(kSerial, 0, 1, 0);
        CMainCtrlDialog* pConsole = station.MainCtrlDialog();
        QVERIFY(pConsole);
        const int iWorks = station.EditWorks().size();
        // One QFile object is used twice: closed after this first read and opened again at the
        // end, which puts it back at the start of the file.
        QFile file(station.StationSettingsFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // With an empty file the limit below would be 0 and the comparison at the end would say
        // little.
        QVERIFY(!before.isEmpty());
        // Held outside the script because the limit is set while one dialog is answered and lifted
        // while another is.
        std::unique_ptr<tessel::test::FileSizeLimit> pLimit;
        QStringList lstTold;
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            if (auto* pLoad = qobject_cast<CLoadFileDialog*>(pDialog)) {
                pLoad->directoryPath(strCard);
                ShowView(pLoad->GetFileDialog(), QStringLiteral("thumbnails"));
                // Half the present size lets a new settings file begin but not finish: 3000 bytes
                // give a limit of 1500. It is set last before OK because such a limit holds for
                // the whole process and would hit other writes as well.
                pLimit = std::make_unique<tessel::test::FileSizeLimit>(rlim_t(before.size() / 2));
                QVERIFY(pLimit->isSet());
                pLoad->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            } else if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
                // Lifted before the box is answered, so whatever the command writes after it,
                // while loading the photos, is not limited.
                pLimit.reset();
                lstTold << pBox->text();
                pBox->buttons().first()->click();
            }
        });
        pConsole->OpenFileButton->click();
        // If no box came, the limit would still be in force here; it is dropped before the checks.
        pLimit.reset();
        QCOMPARE(lstTold.size(), 1);
        QVERIFY2(lstTold.first().contains(QStringLiteral("settings cannot be saved")), qPrintable(lstTold.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compared byte for byte, so a half-written file shows up as well as a changed one.
        QCOMPARE(file.readAll(), before);
        QCOMPARE(station.EditWorks().size(), iWorks + 1);
        // The choice still counts in the running station, although the file on disk keeps the
        // earlier settings.
        QCOMPARE(station.ConsoleInfo().strOpenFilePath, strCard);
    }
};

// Supplies main with an application object and runs the private slots. The moc file has to be
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLoadFileStation)

#include "tst_load_file_station.moc"
