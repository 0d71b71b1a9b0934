// The "Load File" dialog: construction, what Ok and Cancel hand back, the
// printer slots, and the focus keys.

#include "CDrawThumbThread.h"
#include "CKvFileDialog.h"
#include "CKvListView.h"
#include "CKvShellTree5.h"
#include "CLoadFileDialog.h"
#include "CMainCtrlDialog.h"
#include "ImportDialogStyle.h"
#include "PhotoFiles.h"
#include "PrinterTables.h"
#include "PromptLayer.h"
#include "ShellNamespace.h"
#include "TesselPlaces.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>

using tessel::test::EncodeJpeg;
using tessel::test::MakePicture;
using tessel::test::MakePrinterTable;
using tessel::test::WriteBytes;

namespace {

// The dialog's filters are joined and compared with this text exactly, so order and spacing count.
// The adjacent literals join in the middle of the PNG entry, giving "PNG Files (*.png)".
const QString kFilter = QStringLiteral(
    "All Image Files (*.jpg *.jpeg *.bmp *.png *.tif *.gif);;JPG Files (*.jpg *.jpeg);;BMP Files (*.bmp);;PNG "
    "Files (*.png);;TIF Files (*.tif);;GIF Files(*.gif)");

using Script = std::function<void(CLoadFileDialog*)>;

// The cast gives null if the thumbnail view ever runs on another model class, and Pick uses the
// result unchecked. A change of model therefore has to be followed here.
QStandardItemModel* ThumbModel(CLoadFileDialog* pDialog)
{
    return qobject_cast<QStandardItemModel*>(pDialog->GetFileDialog()->ThumbnailListView()->model());
}

// Goes through the mode button, as a user would, so the dialog itself switches pages. A script
// calls this before Pick, which selects in the thumbnail view.
void ShowThumbnails(CLoadFileDialog* pDialog)
{
    pDialog->GetFileDialog()->findChild<QToolButton*>(QStringLiteral("ThumbnailModeBtn"))->click();
}

// Adds the rows whose text is in names to the selection and clears nothing selected earlier. Rows
// are visited in model order, so the order of names has no effect, and a name without a row is
// silently passed over.
void Pick(CLoadFileDialog* pDialog, const QStringList& names)
{
    QStandardItemModel* pModel = ThumbModel(pDialog);
    QItemSelectionModel* pSelection = pDialog->GetFileDialog()->ThumbnailListView()->selectionModel();
    for (int r = 0; r < pModel->rowCount(); ++r)
        if (names.contains(pModel->item(r)->text()))
            pSelection->select(pModel->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Searches the whole tree below pRoot, not just direct children. The result is null when the name
// is absent or the object is not a T; a base class will do for T, which is how a
// CPrintersListWidget is found as a QListWidget.
template <typename T>
T* Named(QObject* pRoot, const char* name)
{
    return pRoot->findChild<T*>(QLatin1String(name));
}

// Reads the list from top to bottom, so the result checks order as well as content. The printer
// key sits in the role Qt::UserRole + 1, which redraws() also overwrites to make an entry point at
// a missing printer.
QStringList ListedKeys(CLoadFileDialog* pDialog)
{
    auto* pList = Named<QListWidget>(pDialog, "PrinterListWidget");
    QStringList keys;
    for (int r = 0; r < pList->count(); ++r)
        keys.append(pList->item(r)->data(Qt::UserRole + 1).toString());
    return keys;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, on one object. initTestCase
// builds the picture folders, the printer table and the fake mounts once; each test then takes a
// fresh request from Request() and builds its own dialogs. The requests share m_printers by
// address, so a test that changes a printer has to put it back, and the current folder has to stay
// the program folder between tests.
class TestLoadFile : public QObject
{
    Q_OBJECT

private:
    // The folder and everything in it are deleted with the test object, so no test has to remove
    // its pictures.
    QTemporaryDir m_dir;
    QString m_photos;
    // Each request points at this table rather than at a copy, so a status written here is what an
    // open dialog reads at its next redraw.
    QHash<QString, MINILAB_PRINTER_INFO> m_printers;
    // Owned here, while the installed namespace is only a raw pointer to it. cleanupTestCase has
    // to uninstall it before this member is destroyed.
    QScopedPointer<tessel::LocalShellNamespace> m_pNamespace;

    // Builds the request a caller would pass in, opened at the photo folder. It comes back by
    // value, so a test can change its fields without touching the next test's request; only the
    // printer table behind the pointer is shared.
    MINILAB_FILE_LOAD_INFO Request() const
    {
        MINILAB_FILE_LOAD_INFO info;
        info.bLanguage = 1;
        info.iPaperGroup = 1;
        info.strAppFolder = tessel::ProgramFolder();
        info.strOpenFilePath = m_photos;
        // The method is const, so the member's address is const as well and needs the cast. The
        // test object itself is not const, which makes later writes through the pointer well
        // defined.
        info.phashPrinters = const_cast<QHash<QString, MINILAB_PRINTER_INFO>*>(&m_printers);
        return info;
    }

private slots:
    // Runs before the first test and before the data functions, which is why okAndCancel_data can
    // already build paths from m_dir. If a check fails here, Qt Test skips the tests.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The skins are read from the current folder, which the main window
        // makes the program folder.
        QVERIFY(QDir::setCurrent(tessel::ProgramFolder()));
        m_photos = m_dir.filePath("card/DCIM");
        QDir().mkpath(m_photos + QStringLiteral("/sub"));
        QVERIFY(WriteBytes(m_photos + QStringLiteral("/a.jpg"), EncodeJpeg(MakePicture(200, 150, Qt::red))));
        QVERIFY(WriteBytes(m_photos + QStringLiteral("/b.jpg"), EncodeJpeg(MakePicture(200, 150, Qt::blue))));
        // A file that is not a picture lies beside the two photos, so the folder the tests open in
        // is a mixed one.
        QVERIFY(WriteBytes(m_photos + QStringLiteral("/notes.txt"), "x"));
        // Folders of the nothing-to-load cases.
        for (const char* pFolder : {"card/notes", "card/empty", "card/nested/day1", "card/damaged"})
            QVERIFY(QDir().mkpath(m_dir.filePath(pFolder)));
        QVERIFY(WriteBytes(m_dir.filePath("card/notes/notes.txt"), "x"));
        QVERIFY(WriteBytes(m_dir.filePath("card/nested/day1/c.jpg"), EncodeJpeg(MakePicture(200, 150, Qt::green))));
        // The file keeps its .jpg name but its data is cut short. The matching row expects Ok to
        // accept the folder anyway.
        QVERIFY(WriteBytes(m_dir.filePath("card/damaged/cut.jpg"),
                           tessel::test::CutShort(EncodeJpeg(MakePicture(200, 150, Qt::gray)), 50)));
        // The second number gives the place in the list: listedPrinters expects K69, K68, K46 for
        // 0, 1, 2. A QHash keeps no order of its own, so the order can't come from the table.
        // KUNBOUND has -1 and appears in none of the expected lists.
        m_printers = MakePrinterTable({{"K69", 0, 8}, {"K68", 1, 4}, {"K46", 2, 1}, {"KUNBOUND", -1, 1}});
        const QString card = m_dir.filePath("card");
        // The callbacks replace the machine's real mounts, so the shell tree shows the same
        // volumes wherever the tests run. The folder is captured by value because the namespace
        // calls the lambda long after this function has returned.
        m_pNamespace.reset(new tessel::LocalShellNamespace(
            [card] {
                return QList<tessel::MountedVolume>{
                    {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), QString(), true},
                    {card, QStringLiteral("/dev/sdb1"), QStringLiteral("vfat"), QStringLiteral("KELV_CARD"), true}};
            },
            [](const QString&) { return true; }));
        tessel::InstallShellNamespace(m_pNamespace.data());
    }

    // Runs after the last test, while m_pNamespace still lives, so the installed pointer is
    // cleared before its object goes.
    void cleanupTestCase() { tessel::InstallShellNamespace(nullptr); }

    void construction()
    {
        MINILAB_FILE_LOAD_INFO info = Request();
        info.bScanSubFolder = true;
        CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(dialog.size(), QSize(720, 530));
        // Equal minimum and maximum sizes mean that the user can't resize the dialog, which the
        // fixed geometries below rely on.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Load File"));
        // The dialog works on the caller's own structure, not on a copy. That is how the other
        // tests can read the results from info afterwards.
        QCOMPARE(dialog.LoadInfo(), &info);
        for (const char* name : {"PrinterListWidget", "AutoSelectPrinterCheckBox", "PaperStatusLabel", "PaperSizeLabel"}) {
            QWidget* pWidget = Named<QWidget>(&dialog, name);
            // isHidden() rather than !isVisible(): the dialog is not shown yet, so every child is
            // invisible, but only a child that was hidden explicitly reports isHidden().
            QVERIFY2(pWidget && pWidget->isHidden(), name);
        }
        auto* pOk = Named<QPushButton>(&dialog, "OkButton");
        auto* pCancel = Named<QPushButton>(&dialog, "CancelButton");
        QCOMPARE(pOk->text(), QStringLiteral("Ok"));
        QCOMPARE(pCancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(pOk->geometry(), QRect(500, 475, 100, 40));
        QCOMPARE(pCancel->geometry(), QRect(610, 475, 100, 40));
        CKvFileDialog* pFile = dialog.GetFileDialog();
        QCOMPARE(pFile->geometry(), QRect(210, 10, 510, 400));
        QCOMPARE(dialog.GetShellTree()->geometry(), QRect(10, 20, 200, 375));
        // Nothing overlaps the file view or the tree.
        QVERIFY(!pOk->geometry().intersects(pFile->geometry()));
        // With the numbers above, the tree ends at 20 + 375 = 395 and the file view at 10 + 400 =
        // 410, while the buttons start at 475.
        QVERIFY(!pOk->geometry().intersects(dialog.GetShellTree()->geometry()));
        QCOMPARE(pFile->nameFilters().join(QStringLiteral(";;")), kFilter);
        QCOMPARE(pFile->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(pFile->ThumbnailListView()->iconSize(), QSize(120, 120));
        QVERIFY(pFile->IsMemberButtonChecked());
        QCOMPARE(pFile->CurrentDirectoryPath(), m_photos);
        QVERIFY(dialog.styleSheet().contains(QStringLiteral("OkButton")));
        dialog.show();
        // focusWidget() is null until a window of the application is active, so the focus check
        // has to wait for this. The cast below only gives QCOMPARE two operands of the same type.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog.GetShellTree()));
    }

    // The group goes into iPaperGroup of the request, and the keys are the entries expected from
    // top to bottom. Group 0 lists the same printers as group 1, and a group that no printer
    // serves gives an empty list rather than a fallback.
    void listedPrinters_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("4x6: every bound printer, slot order") << 1 << QStringList{"K69", "K68", "K46"};
        QTest::newRow("6x9: the 6x9 printer") << 8 << QStringList{"K69"};
        QTest::newRow("any") << 0 << QStringList{"K69", "K68", "K46"};
        QTest::newRow("8x10: none") << 16 << QStringList();
    }

    void listedPrinters()
    {
        QFETCH(int, group);
        QFETCH(QStringList, keys);
        MINILAB_FILE_LOAD_INFO info = Request();
        info.iPaperGroup = group;
        CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        // This has to come before the loop: QCOMPARE leaves the function on a mismatch, so in the
        // loop the list has as many rows as keys and keys.at(r) stays in range.
        QCOMPARE(ListedKeys(&dialog), keys);
        auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
        for (int r = 0; r < pList->count(); ++r) {
            QCOMPARE(pList->item(r)->data(Qt::UserRole + 2).toInt(), m_printers.value(keys.at(r)).iPaperBit);
            // The role Qt::UserRole + 4 holds the entry's row in this list, not the number given
            // in the printer table. With group 8, K69 is alone and has 0.
            QCOMPARE(pList->item(r)->data(Qt::UserRole + 4).toInt(), r);
        }
    }

    // Each row carries a script that plays the user, along with the request fields to set before
    // and the values expected back. Rows with result 0 leave files and folder empty, because
    // okAndCancel then compares with the entry values instead.
    void okAndCancel_data()
    {
        QTest::addColumn<bool>("autoSelect");
        QTest::addColumn<QStringList>("storedPrinters");
        QTest::addColumn<Script>("script");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("printersBack");
        QTest::addColumn<bool>("scanBack");

        const QString p = m_dir.filePath("card/DCIM");
        // Copied into the scripts that use it. They run from okAndCancel, when this function's
        // locals are gone, so capturing it by reference would leave them with a dead object.
        auto clickOk = [](CLoadFileDialog* d) { Named<QPushButton>(d, "OkButton")->click(); };
        QTest::newRow("two photos picked on the thumbnail page")
            << false << QStringList()
            << Script([clickOk](CLoadFileDialog* d) {
                   ShowThumbnails(d);
                   Pick(d, {"a.jpg", "b.jpg"});
                   clickOk(d);
               })
            << 1 << QStringList{p + "/a.jpg", p + "/b.jpg"} << p << QStringList() << false;
        // With no photo selected, the folder itself is handed back as the one entry of the file
        // list, not the pictures in it.
        QTest::newRow("nothing picked: the folder")
            << false << QStringList() << Script(clickOk) << 1 << QStringList{p} << p << QStringList() << false;
        QTest::newRow("cancel") << false << QStringList()
                                << Script([](CLoadFileDialog* d) { Named<QPushButton>(d, "CancelButton")->click(); })
                                << 0 << QStringList() << QString() << QStringList() << false;
        // The key goes to the tree and not to the dialog, so the row also shows that the tree lets
        // Escape through.
        QTest::newRow("escape") << false << QStringList()
                                << Script([](CLoadFileDialog* d) { QTest::keyClick(d->GetShellTree(), Qt::Key_Escape); })
                                << 0 << QStringList() << QString() << QStringList() << false;
        QTest::newRow("close button") << false << QStringList() << Script([](CLoadFileDialog* d) { d->close(); })
                                      << 0 << QStringList() << QString() << QStringList() << false;
        QTest::newRow("auto-select on") << true << QStringList{"K68"} << Script(clickOk) << 1 << QStringList{p} << p
                                        << QStringList{"K68"} << false;
        // The stored keys come back filtered and in list order: from K46, GONE, K69, the unknown
        // GONE drops out and K69 moves ahead of K46.
        QTest::newRow("stored printers: the listed ones come back")
            << false << QStringList{"K46", "GONE", "K69"} << Script(clickOk) << 1 << QStringList{p} << p
            << QStringList{"K69", "K46"} << false;
        QTest::newRow("sub-folder box toggled")
            << false << QStringList()
            << Script([clickOk](CLoadFileDialog* d) {
                   // The box starts unchecked, as in the request, so one click turns it on and
                   // scanBack is true.
                   d->GetFileDialog()->ScanSubFolderCheckBox()->click();
                   clickOk(d);
               })
            << 1 << QStringList{p} << p << QStringList() << true;
    }

    // Runs the dialog modally with the row's script and then compares the request with a copy
    // taken before. Leaving by Cancel, Escape or the close button must give 0 and change no
    // compared field; Ok must give 1 and fill in the results.
    void okAndCancel()
    {
        QFETCH(bool, autoSelect);
        QFETCH(QStringList, storedPrinters);
        QFETCH(Script, script);
        QFETCH(int, result);
        QFETCH(QStringList, files);
        QFETCH(QString, folder);
        QFETCH(QStringList, printersBack);
        QFETCH(bool, scanBack);

        MINILAB_FILE_LOAD_INFO info = Request();
        info.bAutoSelectPrinters = autoSelect;
        info.lstSelectedPrinters = storedPrinters;
        const MINILAB_FILE_LOAD_INFO before = info;
        // Neither 0 nor 1, so a result that was never assigned can't pass for a real one.
        int iResult = -1;
        {
            // Installed before RunModalDialog, which returns only once the dialog has ended; the
            // script is what ends it. The scripts use their pointer unchecked, so rows added here
            // must not bring up any other kind of dialog, for which the cast gives null.
            tessel::ScopedPromptScript prompts([script](QDialog* pDialog) {
                script(qobject_cast<CLoadFileDialog*>(pDialog));
            });
            CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
            if (autoSelect)
                QCOMPARE(Named<QListWidget>(&dialog, "PrinterListWidget")->selectionMode(),
                         QAbstractItemView::NoSelection);
            iResult = tessel::RunModalDialog(&dialog);
            // Exactly one prompt: the load dialog itself, with no message box on top.
            QCOMPARE(prompts.prompts(), 1);
        }
        QCOMPARE(iResult, result);
        if (result == 0) {
            QCOMPARE(info.strOpenFilePath, before.strOpenFilePath);
            QCOMPARE(info.lstFiles, before.lstFiles);
            QCOMPARE(info.lstSelectedPrinters, before.lstSelectedPrinters);
            QCOMPARE(info.bScanSubFolder, before.bScanSubFolder);
            QCOMPARE(info.bAutoSelectPrinters, before.bAutoSelectPrinters);
            // The printer list is filled only on Ok, so its being empty shows that the dialog was
            // left without accepting.
            QVERIFY(info.lstPrinters.isEmpty());
            return;
        }
        QCOMPARE(info.lstFiles, files);
        // At the computer level the folder of last time stays.
        QCOMPARE(info.strOpenFilePath, folder.isEmpty() ? before.strOpenFilePath : folder);
        QCOMPARE(info.lstSelectedPrinters, printersBack);
        QCOMPARE(info.bAutoSelectPrinters, autoSelect);
        QCOMPARE(info.bScanSubFolder, scanBack);
        QVERIFY(info.lstExtraFiles.isEmpty());
        // On Ok there is one printer entry with the same key in all rows, whichever printers were
        // selected. The selection travels separately, in lstSelectedPrinters, and the entry takes
        // its paper group from the request.
        QCOMPARE(info.lstPrinters.size(), 1);
        QCOMPARE(info.lstPrinters[0].strPrinterKey, QStringLiteral("5RT908172634409"));
        QCOMPARE(info.lstPrinters[0].iPaperGroup, info.iPaperGroup);
        QCOMPARE(info.lstPrinters[0].iPrintLayout, 0);
        QVERIFY(info.lstPrinters[0].bPrinterFlag);
    }

    // Ok on a choice without a picture to load: the station's message box
    // says so, the dialog stays open and the request keeps its entry values
    // (the test then cancels). A choice the main window will load, or whose
    // damaged picture its warning will name, ends the dialog.
    void okWithNothingToLoad_data()
    {
        QTest::addColumn<QString>("folder"); // opened in, below the fixture; empty: the computer level
        QTest::addColumn<bool>("scan");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a folder without pictures") << "card/notes" << false << false;
        QTest::newRow("an empty folder") << "card/empty" << true << false;
        // This row and the next differ only in the scan flag: the one picture lies in
        // card/nested/day1, so it counts only when sub-folders are scanned.
        QTest::newRow("pictures only in a sub-folder, not scanned") << "card/nested" << false << false;
        QTest::newRow("pictures only in a sub-folder, scanned") << "card/nested" << true << true;
        QTest::newRow("a damaged photo, for the warning") << "card/damaged" << false << true;
        QTest::newRow("nothing picked at the computer level") << "" << false << false;
    }

    // One script serves both dialogs, first the load dialog and then the message box that a
    // refused Ok brings up. Hence 2 prompts when nothing can be loaded and 1 when the dialog
    // accepts.
    void okWithNothingToLoad()
    {
        QFETCH(QString, folder);
        QFETCH(bool, scan);
        QFETCH(bool, loads);
        MINILAB_FILE_LOAD_INFO info = Request();
        // For the computer level the request keeps the photo folder, and the script moves the file
        // view up once the dialog is open.
        if (!folder.isEmpty())
            info.strOpenFilePath = m_dir.filePath(folder);
        info.bScanSubFolder = scan;
        const MINILAB_FILE_LOAD_INFO before = info;
        QStringList boxes;
        bool stillOpen = false;
        int iResult = -1;
        {
            tessel::ScopedPromptScript prompts([&](QDialog* pDialog) {
                if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
                    boxes << pBox->windowTitle() + QStringLiteral(": ") + pBox->text().trimmed();
                    // The button is found by its role, so the test does not depend on its caption.
                    // The first match is clicked and the script ends there.
                    for (QAbstractButton* pButton : pBox->buttons())
                        if (pBox->buttonRole(pButton) == QMessageBox::ActionRole)
                            return pButton->click();
                    return;
                }
                auto* d = qobject_cast<CLoadFileDialog*>(pDialog);
                // Inside a lambda QVERIFY records the failure but leaves only the lambda, so the
                // test function itself goes on.
                QVERIFY(d);
                if (folder.isEmpty())
                    d->GetFileDialog()->EnterDirectory(QString());
                Named<QPushButton>(d, "OkButton")->click();
                // Has to be read before Cancel is clicked, since Cancel closes the dialog and
                // would hide whether Ok had left it open.
                stillOpen = d->isVisible();
                if (stillOpen)
                    Named<QPushButton>(d, "CancelButton")->click();
            });
            CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
            iResult = tessel::RunModalDialog(&dialog);
            QCOMPARE(prompts.prompts(), loads ? 1 : 2);
        }
        if (loads) {
            QCOMPARE(iResult, 1);
            QVERIFY(boxes.isEmpty());
            // The chosen folder is handed back, not the pictures found: for the scanned row this
            // is card/nested and not day1/c.jpg.
            QCOMPARE(info.lstFiles, QStringList{m_dir.filePath(folder)});
            QCOMPARE(info.bScanSubFolder, scan);
            return;
        }
        QVERIFY(stillOpen);
        QCOMPARE(boxes, QStringList{QStringLiteral("Warning: No picture to load in the chosen files or folder.")});
        QCOMPARE(iResult, 0);
        QCOMPARE(info.strOpenFilePath, before.strOpenFilePath);
        QCOMPARE(info.lstFiles, before.lstFiles);
        QCOMPARE(info.bScanSubFolder, before.bScanSubFolder);
        QVERIFY(info.lstPrinters.isEmpty());
    }

    // Calls the slots directly on dialogs that are never shown. One prompt script spans the whole
    // function, so its count is a running total: each comparison shows whether the calls since the
    // last one raised a box.
    void printerSlots()
    {
        // Auto-select on: a click warns once and changes no selection.
        MINILAB_FILE_LOAD_INFO info = Request();
        info.bAutoSelectPrinters = true;
        QString boxText, boxTitle;
        tessel::ScopedPromptScript prompts([&](QDialog* pDialog) {
            if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
                boxText = pBox->text();
                boxTitle = pBox->windowTitle();
            }
        });
        CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
        dialog.printerItemClicked(pList->item(0));
        QCOMPARE(prompts.prompts(), 1);
        QVERIFY(boxText.contains(QStringLiteral("Please uncheck \"AutoSelectPrinters\"")));
        QCOMPARE(boxTitle, QStringLiteral("Warning"));
        QVERIFY(pList->selectedItems().isEmpty());
        // A null item is ignored, even with auto-select on: the count stays at 1.
        dialog.printerItemClicked(nullptr);
        QCOMPARE(prompts.prompts(), 1);
        // The selection slot runs once, then its flag stays cleared.
        pList->setCurrentRow(1, QItemSelectionModel::NoUpdate);
        dialog.itemSelectionChanged();
        QCOMPARE(prompts.prompts(), 2);
        dialog.itemSelectionChanged();
        QCOMPARE(prompts.prompts(), 2);

        // Auto-select off: nothing breaks without a selector.
        MINILAB_FILE_LOAD_INFO off = Request();
        CLoadFileDialog plain(&off, nullptr, Qt::WindowCloseButtonHint);
        auto* pPlainList = Named<QListWidget>(&plain, "PrinterListWidget");
        pPlainList->item(0)->setSelected(true);
        plain.printerItemClicked(pPlainList->item(0));
        plain.buttonClicked(nullptr);
        plain.autoSelectPrinters(true);
        // The slot sets the list's mode from its argument alone: true blocks selection and false
        // allows several entries at once.
        QCOMPARE(pPlainList->selectionMode(), QAbstractItemView::NoSelection);
        plain.autoSelectPrinters(false);
        QCOMPARE(pPlainList->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Still 2, so none of the calls on the second dialog raised a message box.
        QCOMPARE(prompts.prompts(), 2);
    }

    void redraws()
    {
        MINILAB_FILE_LOAD_INFO info = Request();
        CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        auto* pList = Named<QListWidget>(&dialog, "PrinterListWidget");
        QListWidgetItem* pFirst = pList->item(0);
        QListWidgetItem* pSecond = pList->item(1);
        // An icon's cache key changes when its image is replaced, so comparing keys tells a redraw
        // without comparing pixels.
        const qint64 plain = pFirst->icon().cacheKey();
        dialog.currentItemChanged(pFirst, pSecond);
        QVERIFY(pFirst->icon().cacheKey() != plain);
        QCOMPARE(pFirst->data(Qt::UserRole + 1).toString(), QStringLiteral("K69"));
        QCOMPARE(pSecond->data(Qt::UserRole + 1).toString(), QStringLiteral("K68"));
        // An entry whose key left the table is drawn from the empty record.
        pSecond->setData(Qt::UserRole + 1, QStringLiteral("GONE"));
        // The previous item may be null, as Qt passes it when nothing was current before.
        dialog.currentItemChanged(pSecond, nullptr);
        QCOMPARE(pSecond->data(Qt::UserRole + 1).toString(), QStringLiteral("GONE"));
        QCOMPARE(pSecond->data(Qt::UserRole + 2).toInt(), 0);

        // A status change redraws the first entry of that key.
        const QString tip = pFirst->toolTip();
        m_printers["K69"].ulPrinterStatus = 0x13;
        dialog.changePrinterStatus(QStringLiteral("K69"));
        // Put back before the check below, because a failing QVERIFY leaves the function at once
        // and later tests would find the changed status in the shared table.
        m_printers["K69"].ulPrinterStatus = 0;
        QVERIFY(pFirst->toolTip() != tip);
        // Taken after the K69 redraw, so the next comparison covers only the call with a key that
        // isn't in the list, which must leave this entry alone.
        const qint64 now = pFirst->icon().cacheKey();
        dialog.changePrinterStatus(QStringLiteral("NOPE"));
        QCOMPARE(pFirst->icon().cacheKey(), now);
    }

    void consoleParent()
    {
        // A console parent's status changes reach the dialog; another
        // console's do not.
        QWidget top;
        QList<MINILAB_WORK_INFO*> edit, print;
        QStringList orders, folders;
        MINILAB_CONSOLE_INFO console;
        console.strAppFolder = tessel::ProgramFolder();
        console.strHomeFolder = QDir::homePath();
        console.pEditWorkList = &edit;
        console.pPrintWorkList = &print;
        console.pPrinterTable = &m_printers;
        console.pKioskOrderList = &orders;
        console.pKioskFolderList = &folders;
        // Everything here lives on the stack, so the order of declaration matters: children are
        // destroyed before their parents and detach themselves. Declared the other way round, a
        // parent would try to delete a stack object.
        CMainCtrlDialog parent(&console, &top, Qt::CustomizeWindowHint);
        CMainCtrlDialog other(&console, &top, Qt::CustomizeWindowHint);
        MINILAB_FILE_LOAD_INFO info = Request();
        CLoadFileDialog dialog(&info, &parent, Qt::WindowCloseButtonHint);
        auto* pList = qobject_cast<CPrintersListWidget*>(Named<QListWidget>(&dialog, "PrinterListWidget"));
        QVERIFY(pList);
        QCOMPARE(pList->Owner(), &parent);
        const QString tip = pList->item(0)->toolTip();
        m_printers["K69"].ulPrinterStatus = 0x13;
        // The table already holds the new status here, and both consoles share it, yet the tooltip
        // stays. The redraw thus hangs on the signal of the dialog's own parent, not on the data
        // alone.
        emit other.changePrinterStatus(QStringLiteral("K69"));
        QCOMPARE(pList->item(0)->toolTip(), tip);
        emit parent.changePrinterStatus(QStringLiteral("K69"));
        m_printers["K69"].ulPrinterStatus = 0;
        QVERIFY(pList->item(0)->toolTip() != tip);

        CLoadFileDialog plain(&info, &top, Qt::WindowCloseButtonHint);
        // A parent that is not a console leaves the list without an owner.
        QVERIFY(!qobject_cast<CPrintersListWidget*>(Named<QListWidget>(&plain, "PrinterListWidget"))->Owner());
    }

    // A null byte array means that the file is not written at all. The two parts are joined by a
    // newline even when one or both are missing, so no files give "\n".
    void styleLoader_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QByteArray>("common");
        QTest::addColumn<QByteArray>("english");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("language 1") << 1 << QByteArray("A{}") << QByteArray("B{}") << QStringLiteral("A{}\nB{}");
        QTest::newRow("language 18") << 18 << QByteArray("A{}") << QByteArray("B{}") << QStringLiteral("A{}\nB{}");
        QTest::newRow("neither file") << 1 << QByteArray() << QByteArray() << QStringLiteral("\n");
        // The length 7 is needed because the constructor would otherwise stop at the NUL and keep
        // 3 bytes. The loaded sheet ends there: "A{}" and the joining newline, without "C{}".
        QTest::newRow("a NUL byte cuts the file") << 1 << QByteArray("A{}\0C{}", 7) << QByteArray() << QStringLiteral("A{}\n");
    }

    void styleLoader()
    {
        QFETCH(int, language);
        QFETCH(QByteArray, common);
        QFETCH(QByteArray, english);
        QFETCH(QString, sheet);
        // The skins of the current folder, wherever it is.
        QTemporaryDir elsewhere;
        const QString saved = QDir::currentPath();
        // The paths below are relative, so both the files written here and the loader's lookup
        // depend on this change of folder.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        QDir().mkpath(QStringLiteral("Skins/CLoadFileDialog"));
        // isNull() and not isEmpty(): a row could still ask for a file that exists but has no
        // content.
        if (!common.isNull())
            QVERIFY(WriteBytes(QStringLiteral("Skins/CLoadFileDialog/common.qss"), common));
        if (!english.isNull())
            QVERIFY(WriteBytes(QStringLiteral("Skins/CLoadFileDialog/skin_eng.qss"), english));
        QWidget widget;
        LoadImportDialogStyle(&widget, QStringLiteral("CLoadFileDialog"), uchar(language), elsewhere.path());
        // Restored before the comparison, which leaves the function on failure: the dialogs of
        // later tests read their skins from the current folder, and elsewhere is deleted on
        // return.
        QDir::setCurrent(saved);
        QCOMPARE(widget.styleSheet(), sheet);
    }

    // The title comes from a table below the request's program folder. The section is named after
    // the class, the element's text is the key and its data attribute is the text shown. A folder
    // without the table gives the built-in title.
    void translatedTitle()
    {
        QTemporaryDir program;
        QDir(program.path()).mkpath(QStringLiteral("Translate"));
        QVERIFY(WriteBytes(program.filePath(QStringLiteral("Translate/Zelvio_Minilab_eng.xml")),
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv><Section Name=\"CLoadFileDialog\">"
                           "<Key data=\"Dateien laden\" font=\"Arial\" fontsize=\"12\">DialogTitle</Key>"
                           "</Section></Kelv>\n"));
        MINILAB_FILE_LOAD_INFO info = Request();
        info.strAppFolder = program.path();
        CLoadFileDialog translated(&info, nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(translated.windowTitle(), QStringLiteral("Dateien laden"));
        QTemporaryDir bare;
        info.strAppFolder = bare.path();
        CLoadFileDialog untranslated(&info, nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(untranslated.windowTitle(), QStringLiteral("Load File"));
    }

    // "scan" and "view" are short names that focus() resolves itself; the rest are object names.
    // Plain Tab moves by single widgets, while Ctrl+Tab jumps by areas, so Ok and Cancel both lead
    // to the tree. The hidden printer list is skipped in either case.
    void focus_data()
    {
        QTest::addColumn<QString>("watched");
        QTest::addColumn<QString>("focusFirst");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("expected");
        const int none = int(Qt::NoModifier), shift = int(Qt::ShiftModifier), ctrl = int(Qt::ControlModifier);
        QTest::newRow("Tab, sub-folder box: the list is hidden") << "scan" << "scan" << int(Qt::Key_Tab) << none << "CancelButton";
        QTest::newRow("Tab, Cancel") << "CancelButton" << "CancelButton" << int(Qt::Key_Tab) << none << "ShellTreeWidget";
        QTest::newRow("Tab, tree") << "ShellTreeWidget" << "ShellTreeWidget" << int(Qt::Key_Tab) << none << "view";
        // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, so the row has to send that
        // pair and not Key_Tab.
        QTest::newRow("Shift+Tab, look-in box") << "lookInCombo" << "lookInCombo" << int(Qt::Key_Backtab) << shift
                                                << "ShellTreeWidget";
        QTest::newRow("Shift+Tab, Cancel") << "CancelButton" << "CancelButton" << int(Qt::Key_Backtab) << shift
                                           << "OkButton";
        QTest::newRow("Shift+Tab, tree") << "ShellTreeWidget" << "ShellTreeWidget" << int(Qt::Key_Backtab) << shift
                                         << "CancelButton";
        QTest::newRow("Ctrl+Tab from the tree") << "ShellTreeWidget" << "ShellTreeWidget" << int(Qt::Key_Tab) << ctrl
                                                << "view";
        QTest::newRow("Ctrl+Tab from Ok") << "OkButton" << "OkButton" << int(Qt::Key_Tab) << ctrl << "ShellTreeWidget";
        QTest::newRow("Ctrl+Tab from Cancel") << "CancelButton" << "CancelButton" << int(Qt::Key_Tab) << ctrl
                                              << "ShellTreeWidget";
        QTest::newRow("Ctrl+Tab from the file view: the list is hidden")
            << "view" << "view" << int(Qt::Key_Tab) << ctrl << "CancelButton";
    }

    void focus()
    {
        QFETCH(QString, watched);
        QFETCH(QString, focusFirst);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, expected);
        MINILAB_FILE_LOAD_INFO info = Request();
        CLoadFileDialog dialog(&info, nullptr, Qt::WindowCloseButtonHint);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // Two of the widgets are reached through the file dialog instead of by object name. "view"
        // is whichever view is current at the time, so it is looked up once the dialog is shown.
        auto widget = [&](const QString& name) -> QWidget* {
            if (name == QLatin1String("scan"))
                return dialog.GetFileDialog()->ScanSubFolderCheckBox();
            if (name == QLatin1String("view"))
                return dialog.GetFileDialog()->CurrentView();
            return dialog.findChild<QWidget*>(name);
        };
        QWidget* pWatched = widget(watched);
        QWidget* pExpected = widget(expected);
        QVERIFY(pWatched && pExpected);
        // The start widget gets the focus before the key is sent. As each row expects a different
        // widget, a key that does nothing fails the comparison.
        widget(focusFirst)->setFocus();
        QTest::keyClick(pWatched, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::focusWidget(), pExpected);
    }
};

// Provides main() with an application object, which the widgets need. The class is declared in a
// .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestLoadFile)
#include "tst_load_file.moc"
