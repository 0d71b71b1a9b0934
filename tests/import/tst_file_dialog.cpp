// The station's file dialog: its construction over Qt's widget dialog, the
// thumbnail page, navigation between the tree and the file view, the keys,
// reading the choice, and the cell painters.

#include "CDrawThumbThread.h"
#include "DrawnRecorder.h"
#include "FakeShellNamespace.h"
#include "CKvFileDialog.h"
#include "CKvListView.h"
#include "CKvShellFileDialog.h"
#include "CKvShellTree5.h"
#include "ChosenPictures.h"
#include "PhotoFiles.h"
#include "ShellNamespace.h"
#include "SpecialFolders.h"
#include "WindowMessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QAbstractProxyModel>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using tessel::test::EncodeJpeg;
using tessel::test::MakeExifJpeg;
using tessel::test::MakePicture;
using tessel::test::WriteBytes;

namespace {

// Item data roles read from the thumbnail page's model; they must equal the numbers the dialog
// stores under. The path is compared with a picture's own path in drawItem, the drawn flag tells
// whether the picture is in, and the kind is 2 for the rows allDrawn waits for and 1 for a volume.
const int kPathRole = Qt::UserRole + 3;
const int kDrawnRole = Qt::UserRole + 4;
const int kKindRole = Qt::UserRole + 6;
const QString kFilter = QStringLiteral(
    "All Image Files (*.jpg *.jpeg *.bmp *.png *.tif *.gif);;JPG Files (*.jpg *.jpeg);;BMP Files (*.bmp);;PNG "
    "Files (*.png);;TIF Files (*.tif);;GIF Files(*.gif)");

// The shell dialog as the load-file dialog lays it out.
struct Picker
{
    // Must stay declared before fd: members are initialised in the order of their declaration, and
    // fd is fetched from this dialog.
    CKvShellFileDialog dialog{nullptr, Qt::WindowFlags()};
    CKvFileDialog* fd = dialog.GetFileDialog();

    // Sets the sizes but does not show the dialog. Tests that need keys, exposure or visible
    // widgets call show themselves, and the others run on the hidden dialog.
    Picker()
    {
        dialog.setFixedSize(720, 530);
        fd->setGeometry(210, 10, 510, 400);
        dialog.SetShellTreeGeometry(10, 20, 200, 375);
        fd->setFileMode(QFileDialog::ExistingFiles);
        fd->setNameFilter(kFilter);
        fd->SetThumbnailSize(120, 120);
    }
    // Looks a widget up by object name below the file dialog. The result is null if the name is
    // missing or belongs to another type, and most callers use it unchecked, so a renamed widget
    // ends the test with a crash.
    template <typename T>
    T* child(const char* name) const
    {
        return fd->findChild<T*>(QLatin1String(name));
    }
    QStandardItemModel* model() const
    {
        return qobject_cast<QStandardItemModel*>(fd->ThumbnailListView()->model());
    }
    QStringList names() const
    {
        QStringList list;
        for (int r = 0; r < model()->rowCount(); ++r)
            list.append(model()->item(r)->text());
        return list;
    }
    // Gives -1 for a name that is not listed, which the tests for hidden files use as their
    // answer. The match is exact and respects case.
    int row(const QString& name) const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->item(r)->text() == name)
                return r;
        return -1;
    }
    // The three switches click the real buttons, so the slots wired to them run as they do for the
    // operator. Setting the view mode directly would pass those slots by.
    void thumbnails() const { child<QToolButton>("ThumbnailModeBtn")->click(); }
    void list() const { child<QToolButton>("listModeButton")->click(); }
    void detail() const { child<QToolButton>("detailModeButton")->click(); }
    // Only rows of kind 2 must have their picture; folders and volumes are passed over. A page
    // without such rows, the empty page included, counts as drawn at once.
    bool allDrawn() const
    {
        for (int r = 0; r < model()->rowCount(); ++r)
            if (model()->item(r)->data(kKindRole).toInt() == 2 && !model()->item(r)->data(kDrawnRole).toBool())
                return false;
        return true;
    }
    // Replaces the selection: it is cleared first and each row is then added. The rows count from
    // zero in the order the page shows them.
    void pick(const QList<int>& rows) const
    {
        QItemSelectionModel* pSelection = fd->ThumbnailListView()->selectionModel();
        pSelection->clearSelection();
        for (int r : rows)
            pSelection->select(model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The list view works on a proxy model, so each index is mapped back to the file system model
    // before its path is asked for. Sorting by character code makes the result independent of the
    // order of picking and puts "IMG_0001.JPG" before "a.jpg".
    QStringList listViewSelection() const
    {
        auto* pList = child<QListView>("listView");
        auto* pOrder = qobject_cast<QAbstractProxyModel*>(pList->model());
        QStringList paths;
        for (const QModelIndex& index : pList->selectionModel()->selectedRows())
            paths.append(fd->FileSystemModel()->filePath(pOrder->mapToSource(index)));
        paths.sort();
        return paths;
    }
    // Null unless exactly one item is selected, so a test that reads the path of the result also
    // proves that no second folder stayed marked.
    QTreeWidgetItem* treeSelection() const
    {
        const QList<QTreeWidgetItem*> items = dialog.GetShellTree()->selectedItems();
        return items.size() == 1 ? items.first() : nullptr;
    }
};

// The conversion to RGB32 drops transparency, so pixels can be compared directly with qRgb values,
// whose alpha is 255.
QImage IconPicture(const QIcon& icon, QIcon::Mode mode, QSize size = QSize(120, 120))
{
    return icon.pixmap(size, mode, QIcon::Off).toImage().convertToFormat(QImage::Format_RGB32);
}

// Compares each channel on its own within the tolerance, since JPEG coding and scaling move the
// colours a little.
bool Near(QRgb c, QColor expected, int tolerance = 40)
{
    return qAbs(qRed(c) - expected.red()) <= tolerance && qAbs(qGreen(c) - expected.green()) <= tolerance &&
           qAbs(qBlue(c) - expected.blue()) <= tolerance;
}

} // namespace

// The folders on disk and the shell namespace are shared by the tests, while each test builds its
// own Picker. A test that works with a namespace of its own has to put the shared one back at its
// end, because the tree and the computer level read whichever is installed.
class TestFileDialog : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // m_card is the root of the second volume and m_photos the DCIM folder on it. m_folders holds
    // two folders and no file, m_empty holds nothing, and m_many holds 500 pictures.
    QString m_desk, m_card, m_photos, m_empty, m_folders, m_many;
    QScopedPointer<tessel::LocalShellNamespace> m_pNamespace;

    // Makes the parent folders as well, so a folder such as m_many comes into being with its first
    // file. A failed write ends the program, as QVERIFY cannot be used in a function that returns
    // a value.
    QString Put(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!WriteBytes(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_desk = m_dir.filePath("desk");
        m_card = m_dir.filePath("card");
        m_photos = m_card + QStringLiteral("/DCIM");
        m_empty = m_dir.filePath("empty");
        m_folders = m_dir.filePath("folders");
        m_many = m_dir.filePath("many");
        QDir().mkpath(m_desk + QStringLiteral("/Orders"));
        QDir().mkpath(m_empty);
        QDir().mkpath(m_folders + QStringLiteral("/one"));
        QDir().mkpath(m_folders + QStringLiteral("/two"));
        // Gives a chain of three folders, DCIM, sub and deeper, for the back and forward test. The
        // last one stays empty.
        QDir().mkpath(m_photos + QStringLiteral("/sub/deeper"));
        // Red here and blue for the next picture, so that a picture put into the wrong row is seen
        // by its colour.
        Put(m_photos + QStringLiteral("/a.jpg"), EncodeJpeg(MakePicture(400, 300, QColor(220, 40, 40))));
        Put(m_photos + QStringLiteral("/IMG_0001.JPG"), EncodeJpeg(MakePicture(300, 400, QColor(40, 40, 220))));
        Put(m_photos + QStringLiteral("/b.txt"), "notes");
        Put(m_photos + QStringLiteral("/.hidden.jpg"), EncodeJpeg(MakePicture(64, 48, QColor(40, 220, 40))));
        Put(m_photos + QStringLiteral("/sub/c.png"), EncodeJpeg(MakePicture(64, 48, QColor(40, 220, 40))));
        const QByteArray tiny = EncodeJpeg(MakePicture(32, 24, QColor(120, 120, 120)), 60);
        // The four-digit numbers keep the names in counting order, so row r of the page holds
        // number r + 1. The tests that pick by row rely on it.
        for (int i = 1; i <= 500; ++i)
            Put(m_many + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), tiny);
        // Set before the first dialog is built, so that the tree's root shows the test's own
        // desktop with its "Orders" folder and not that of the user running the test.
        qputenv("TESSEL_DESKTOP", QFile::encodeName(m_desk));
        // A local copy, because a lambda cannot capture a member by value under its own name. Both
        // functions below keep the path for as long as the namespace lives.
        const QString card = m_card;
        m_pNamespace.reset(new tessel::LocalShellNamespace(
            [card] {
                return QList<tessel::MountedVolume>{
                    {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), QString(), true},
                    {card, QStringLiteral("/dev/sdb1"), QStringLiteral("vfat"), QStringLiteral("KELV_CARD"), true}};
            },
            [card](const QString& mount) { return mount == card; }));
        tessel::InstallShellNamespace(m_pNamespace.data());
    }

    // Takes the namespace out before m_pNamespace deletes it together with the test object.
    void cleanupTestCase() { tessel::InstallShellNamespace(nullptr); }

    // ---- Construction ---------------------------------------------------------------

    void construction()
    {
        Picker p;
        for (const char* name : {"buttonBox", "fileNameLabel", "fileNameEdit", "sidebar", "newFolderButton",
                                 "lookInLabel"}) {
            QWidget* pWidget = p.fd->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(pWidget, name);
            // isHidden is true only for a widget that was hidden itself. In this dialog, which is
            // never shown, a test for "not visible" would pass for every widget and prove nothing.
            QVERIFY2(pWidget->isHidden(), name);
        }
        QVERIFY(!p.child<QTreeView>("treeView")->dragEnabled());
        QVERIFY(!p.child<QListView>("listView")->dragEnabled());
        QCOMPARE(p.child<QLabel>("MylookInLabel")->text(), QStringLiteral("Look in:"));

        // The look-in row, left to right.
        auto* pRow = p.fd->findChild<QHBoxLayout*>(QStringLiteral("hboxLayout"));
        QVERIFY(pRow);
        QStringList row;
        // Spacers and nested layouts in the row have no widget and are skipped. The new folder
        // button keeps its place in the row although it is hidden.
        for (int i = 0; i < pRow->count(); ++i)
            if (QWidget* pWidget = pRow->itemAt(i)->widget())
                row.append(pWidget->objectName());
        QCOMPARE(row, (QStringList{"MylookInLabel", "lookInCombo", "backButton", "forwardButton", "toParentButton",
                                   "newFolderButton", "listModeButton", "detailModeButton", "ThumbnailModeBtn"}));
        auto* pThumb = p.child<QToolButton>("ThumbnailModeBtn");
        QCOMPARE(pThumb->size(), QSize(20, 20));
        QCOMPARE(pThumb->toolTip(), QStringLiteral("Thumbnail View"));

        // Three stacked pages, the thumbnail page third, hidden, not current.
        auto* pStack = p.child<QStackedWidget>("stackedWidget");
        QCOMPARE(pStack->count(), 3);
        QCOMPARE(pStack->widget(2), p.fd->ThumbnailListView());
        QVERIFY(pStack->currentWidget() != p.fd->ThumbnailListView());
        QVERIFY(p.fd->ThumbnailListView()->isHidden());
        QCOMPARE(p.fd->ThumbnailListView()->objectName(), QStringLiteral("ThumbnailListView"));
        QCOMPARE(p.model()->rowCount(), 0);
        // The drawing thread does not exist until the thumbnail page has been opened for the first
        // time, so code that runs earlier has to expect null.
        QVERIFY(!p.fd->DrawThumbThread());

        // The default cells: 80 x 80 icons in 100 x 100.
        CKvShellFileDialog plain(nullptr, Qt::WindowFlags());
        // This dialog never had SetThumbnailSize called. The cell is the icon plus 20 pixels each
        // way: 80 gives 100 here, and the 120 set by Picker gives 140.
        QCOMPARE(plain.GetFileDialog()->ThumbnailListView()->iconSize(), QSize(80, 80));
        QCOMPARE(plain.GetFileDialog()->ThumbnailListView()->gridSize(), QSize(100, 100));
        QCOMPARE(p.fd->ThumbnailListView()->gridSize(), QSize(140, 140));
        auto* pBox = p.fd->findChild<QCheckBox*>();
        QVERIFY(pBox);
        QCOMPARE(pBox->text(), QStringLiteral("ScanSubFolder"));
        QVERIFY(!pBox->isChecked() && !p.fd->IsMemberButtonChecked());
        // The setter, the getter and the check box have to agree, so the box is looked at beside
        // the getter.
        p.fd->SetMemberButtonChecked(true);
        QVERIFY(pBox->isChecked() && p.fd->IsMemberButtonChecked());

        // The tree.
        QCOMPARE(plain.GetShellTree()->objectName(), QStringLiteral("ShellTreeWidget"));
        QTreeWidgetItem* pRoot = plain.GetShellTree()->topLevelItem(0);
        QVERIFY(pRoot && pRoot->isExpanded());
        QCOMPARE(pRoot->child(0)->text(0), QStringLiteral("Computer"));
    }

    void activatingAFileClosesNothing()
    {
        Picker p;
        p.dialog.show();
        p.fd->EnterDirectory(m_photos);
        // Two spies, because there are two dialogs one inside the other: the file dialog could
        // finish on its own and leave the outer one open. Qt's file dialog accepts when a file is
        // activated, and this is what must not happen here.
        QSignalSpy accepted(&p.dialog, &QDialog::accepted);
        QSignalSpy finished(p.fd, &QDialog::finished);
        auto* pList = p.child<QListView>("listView");
        const QModelIndex file = p.fd->ViewIndex(m_photos + QStringLiteral("/a.jpg"));
        QVERIFY(file.isValid());
        emit pList->activated(file);
        emit p.child<QTreeView>("treeView")->activated(file);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(finished.count(), 0);
        QVERIFY(p.fd->isVisible());
        QVERIFY(p.dialog.isVisible());
    }

    void listAndDetailButtonsRunOnlyThisDialogsSlots()
    {
        Picker p;
        p.fd->EnterDirectory(m_photos);
        p.thumbnails();
        QVERIFY(p.fd->IsThumbnailPageShowing());
        QVERIFY(p.child<QToolButton>("ThumbnailModeBtn")->isDown());
        // The pick is made on the page alone. It can reach the list view only through the slot
        // behind the detail button, which the comparison after the switch checks.
        p.pick({p.row("a.jpg")});
        p.detail();
        QVERIFY(!p.fd->IsThumbnailPageShowing());
        QCOMPARE(p.fd->viewMode(), QFileDialog::Detail);
        QVERIFY(!p.child<QToolButton>("ThumbnailModeBtn")->isDown());
        // Only this dialog's slot copies the page's picks.
        QCOMPARE(p.listViewSelection(), QStringList{m_photos + QStringLiteral("/a.jpg")});
        p.list();
        QCOMPARE(p.fd->viewMode(), QFileDialog::List);
        // Leaving the page ends the drawing: the thread object remains and is no longer running.
        QVERIFY(!p.fd->DrawThumbThread()->isRunning());
    }

    // ---- The thumbnail page ---------------------------------------------------------

    void listings_data()
    {
        // The last column tells whether the folder should start the drawing thread. Listings of
        // folders or volumes alone must not start it, as they have no picture to draw.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("draws");
        QTest::newRow("empty folder") << m_empty << kFilter << QStringList() << false;
        QTest::newRow("folders only") << m_folders << kFilter << QStringList{"one", "two"} << false;
        QTest::newRow("folders first, then matching files")
            << m_photos << QStringLiteral("Pictures (*.jpg *.png)") << QStringList{"sub", "a.jpg", "IMG_0001.JPG"}
            << true;
        // Three ways to name the computer level, an empty path and two display names. All of them
        // must list the same volumes.
        QTest::newRow("computer level: empty") << QString() << kFilter << QStringList{"File System", "KELV_CARD"}
                                               << false;
        QTest::newRow("computer level: My Computer")
            << QStringLiteral("My Computer") << kFilter << QStringList{"File System", "KELV_CARD"} << false;
        QTest::newRow("computer level: Computer")
            << QStringLiteral("Computer") << kFilter << QStringList{"File System", "KELV_CARD"} << false;
    }

    void listings()
    {
        QFETCH(QString, folder);
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        QFETCH(bool, draws);
        Picker p;
        p.fd->setNameFilter(filter);
        // An empty folder first: it makes the drawing thread and starts nothing.
        p.fd->EnterDirectory(m_empty);
        p.thumbnails();
        QVERIFY(p.fd->DrawThumbThread());
        QVERIFY(!p.fd->DrawThumbThread()->isRunning());
        // The recorder has to be attached before the folder is entered, and it can be only now,
        // because the thread was made by opening the page.
        DrawnRecorder drawn(p.fd->DrawThumbThread());
        p.fd->EnterDirectory(folder);
        QCOMPARE(p.names(), names);
        if (draws) {
            // Waits for the flags on the rows and not for the thread to end: the pictures reach
            // the rows while the test's event loop runs, and this macro keeps it running.
            QTRY_VERIFY_WITH_TIMEOUT(p.allDrawn(), 20000);
        } else {
            QVERIFY(!p.fd->DrawThumbThread()->isRunning());
            QCOMPARE(drawn.count(), 0);
        }
        for (int r = 0; r < p.model()->rowCount(); ++r) {
            QStandardItem* pItem = p.model()->item(r);
            // Each row carries its own number, counted over folders and files together.
            QCOMPARE(pItem->data(Qt::UserRole + 5).toInt(), r);
            // The exact set of flags, so a cell can be picked but neither edited in place nor
            // dragged.
            QCOMPARE(pItem->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            QVERIFY(!pItem->text().isEmpty());
        }
        // At this level the current path is empty, whichever of the three names was used. The card
        // in row 1 carries its mount folder as its path and is of kind 1.
        if (p.fd->IsComputerLevel(folder)) {
            QCOMPARE(p.fd->CurrentDirectoryPath(), QString());
            QCOMPARE(p.model()->item(1)->data(kPathRole).toString(), m_card);
            QCOMPARE(p.model()->item(1)->data(kKindRole).toInt(), 1);
        }
    }

    void hiddenFilesThroughBothSwitches()
    {
        Picker p;
        p.fd->EnterDirectory(m_photos);
        p.thumbnails();
        QVERIFY(p.row(".hidden.jpg") < 0);
        // The slot is called by name through the meta-object. invokeMethod returns false if there
        // is no such slot, so a renamed one fails here and is not passed over.
        QVERIFY(QMetaObject::invokeMethod(p.fd, "showHiddenFilesAction", Q_ARG(bool, true)));
        QVERIFY(p.row(".hidden.jpg") >= 0);
        QVERIFY(p.fd->filter() & QDir::Hidden);
        QVERIFY(QMetaObject::invokeMethod(p.fd, "showHiddenFilesAction", Q_ARG(bool, false)));
        QVERIFY(p.row(".hidden.jpg") < 0);

        // The dialog's own switch, while another page shows.
        p.list();
        // The page was last listed without hidden files. Switching here while the list shows must
        // make that listing stale, or the return to the page would show it unchanged.
        auto* pAction = p.fd->findChild<QAction*>(QStringLiteral("qt_show_hidden_action"));
        QVERIFY(pAction);
        pAction->trigger();
        QVERIFY(pAction->isChecked());
        p.thumbnails();
        QVERIFY(p.row(".hidden.jpg") >= 0);
    }

    // The folder tree lists hidden folders only while the operator asks for
    // hidden files, through either switch; the folders read so far follow at
    // once, each hidden folder at its place.
    void hiddenFoldersInTheTreeOnlyWhenAsked()
    {
        {
            // Declared before the Picker so that it outlives it: at the end of the block the
            // dialog and its tree go first and the namespace they read goes last.
            tessel::test::FakeShellNamespace ns(m_desk);
            const QString home = m_dir.filePath("home");
            // The fourth value marks an entry as hidden. ".cache" stands between two visible
            // folders, so a tree that merely appended it at the end would fail the comparison.
            ns.m_children[QString()] = {{QStringLiteral("Computer"), QLatin1String(tessel::kShellComputerToken), true},
                                        {QStringLiteral("Home"), home, true},
                                        {QStringLiteral(".cache"), m_desk + QStringLiteral("/.cache"), false, true},
                                        {QStringLiteral("Orders"), m_desk + QStringLiteral("/Orders"), false}};
            ns.m_children[home] = {{QStringLiteral(".config"), home + QStringLiteral("/.config"), false, true},
                                   {QStringLiteral("Photos"), home + QStringLiteral("/Photos"), false}};
            Picker p;
            CKvShellTree5* pTree = p.dialog.GetShellTree();
            QTreeWidgetItem* pRoot = pTree->topLevelItem(0);
            QVERIFY(pRoot);
            auto children = [](QTreeWidgetItem* pItem) {
                QStringList names;
                for (int i = 0; i < pItem->childCount(); ++i)
                    names << pItem->child(i)->text(0);
                return names;
            };
            QCOMPARE(children(pRoot), (QStringList{"Computer", "Home", "Orders"}));
            QTreeWidgetItem* pHome = pRoot->child(1);
            // Expanding makes the tree read the children of "Home". The switches below must then
            // refresh this second level too, not just the top one.
            pTree->expandItem(pHome);
            QCOMPARE(children(pHome), QStringList{"Photos"});

            // The base dialog's switch, on the list page.
            p.list();
            auto* pAction = p.fd->findChild<QAction*>(QStringLiteral("qt_show_hidden_action"));
            QVERIFY(pAction);
            pAction->trigger();
            QCOMPARE(children(pRoot), (QStringList{"Computer", "Home", ".cache", "Orders"}));
            QCOMPARE(children(pHome), (QStringList{".config", "Photos"}));
            // The action toggles, so a second trigger hides the folders again. Both levels must
            // return to exactly what they were.
            pAction->trigger();
            QCOMPARE(children(pRoot), (QStringList{"Computer", "Home", "Orders"}));
            QCOMPARE(children(pHome), QStringList{"Photos"});

            // The thumbnail page's switch.
            p.thumbnails();
            QVERIFY(QMetaObject::invokeMethod(p.fd, "showHiddenFilesAction", Q_ARG(bool, true)));
            QCOMPARE(children(pRoot), (QStringList{"Computer", "Home", ".cache", "Orders"}));
            QVERIFY(QMetaObject::invokeMethod(p.fd, "showHiddenFilesAction", Q_ARG(bool, false)));
            QCOMPARE(children(pRoot), (QStringList{"Computer", "Home", "Orders"}));
            QCOMPARE(children(pHome), QStringList{"Photos"});
        }
        // The fake namespace ended with its block, so the shared one is installed again for the
        // tests that follow.
        tessel::InstallShellNamespace(m_pNamespace.data());
    }

    void drawnPicturesAndEachRowsOwnIcon()
    {
        Picker p;
        p.thumbnails();
        p.fd->EnterDirectory(m_photos);
        QTRY_VERIFY_WITH_TIMEOUT(p.allDrawn(), 20000);
        const int a = p.row("a.jpg"), img = p.row("IMG_0001.JPG"), sub = p.row("sub");
        // The copy shares its cacheKey with the icon in the row until the row is given another
        // one. Equal keys later on therefore mean that the icon was not touched.
        const QIcon iconA = p.model()->item(a)->icon();
        const QIcon iconImg = p.model()->item(img)->icon();
        // Each row shows its own picture: red for a.jpg, blue for IMG_0001.
        QVERIFY(Near(IconPicture(iconA, QIcon::Normal).pixel(60, 60), QColor(220, 40, 40), 80));
        QVERIFY(Near(IconPicture(iconImg, QIcon::Normal).pixel(60, 60), QColor(40, 40, 220), 80));
        // The 400 x 300 photo becomes 120 x 90 and is centred in the cell, covering rows 15 to
        // 104. Row 5 lies above it and shows the grey background.
        QVERIFY(Near(IconPicture(iconA, QIcon::Normal).pixel(60, 5), QColor(190, 190, 190), 2));

        // drawItem changes nothing for a folder row, a drawn row, an index at
        // the row count, or a picture whose path is not the row's.
        const qint64 subKey = p.model()->item(sub)->icon().cacheKey();
        // One index for each case to be ignored. The last two lie just outside the model on either
        // side and must not be used to fetch an item.
        for (int index : {sub, a, p.model()->rowCount(), -1})
            QVERIFY(QMetaObject::invokeMethod(p.fd, "drawItem", Q_ARG(int, index)));
        QCOMPARE(p.model()->item(sub)->icon().cacheKey(), subKey);
        QCOMPARE(p.model()->item(a)->icon().cacheKey(), iconA.cacheKey());
        QStandardItem* pA = p.model()->item(a);
        // With the drawn flag cleared, the foreign path is the one thing left to refuse the
        // picture. This is the guard against a late picture from a former listing landing in a row
        // of the new one.
        pA->setData(false, kDrawnRole);
        pA->setData(m_dir.filePath("elsewhere/a.jpg"), kPathRole);
        QVERIFY(QMetaObject::invokeMethod(p.fd, "drawItem", Q_ARG(int, a)));
        QVERIFY(!pA->data(kDrawnRole).toBool());
        QCOMPARE(pA->icon().cacheKey(), iconA.cacheKey());
        // With its own path back the picture is put in again.
        pA->setData(m_photos + QStringLiteral("/a.jpg"), kPathRole);
        QVERIFY(QMetaObject::invokeMethod(p.fd, "drawItem", Q_ARG(int, a)));
        // The flag was cleared above, so finding it set proves that the picture was accepted this
        // time.
        QVERIFY(pA->data(kDrawnRole).toBool());
        QVERIFY(Near(IconPicture(pA->icon(), QIcon::Normal).pixel(60, 60), QColor(220, 40, 40), 80));
        // The other rows kept their icons.
        QCOMPARE(p.model()->item(img)->icon().cacheKey(), iconImg.cacheKey());
    }

    void picksCarryOverAndTheListingIsKept()
    {
        Picker p;
        p.dialog.show();
        p.fd->EnterDirectory(m_photos);
        p.thumbnails();
        QTRY_VERIFY_WITH_TIMEOUT(p.allDrawn(), 20000);
        const int sub = p.row("sub"), a = p.row("a.jpg"), img = p.row("IMG_0001.JPG");
        // A folder is picked along with the two pictures, since folders are carried over to the
        // list view too.
        p.pick({sub, a, img});
        p.list();
        QCOMPARE(p.listViewSelection(), (QStringList{m_photos + QStringLiteral("/IMG_0001.JPG"),
                                                     m_photos + QStringLiteral("/a.jpg"),
                                                     m_photos + QStringLiteral("/sub")}));
        // Back without navigating: the drawn pictures stay, nothing is listed.
        QStandardItem* pBefore = p.model()->item(a);
        p.thumbnails();
        // The same item object means that the model was not filled anew, as a new listing would
        // have made new items.
        QCOMPARE(p.model()->item(a), pBefore);
        QVERIFY(p.model()->item(a)->data(kDrawnRole).toBool());
        // Navigating in list mode: the new folder is listed on return.
        p.list();
        p.fd->EnterDirectory(m_folders);
        // Entering another folder empties the page at once but does not list it while it is out of
        // sight, so no picture is drawn that nobody sees.
        QCOMPARE(p.model()->rowCount(), 0);
        p.thumbnails();
        QCOMPARE(p.names(), (QStringList{"one", "two"}));
    }

    // A switch of the view carries over the selection of the view the
    // operator used last, and a click on the view showing keeps its picks.
    void aSwitchCarriesTheLastViewsSelection()
    {
        Picker p;
        p.dialog.show();
        p.fd->EnterDirectory(m_photos);
        p.thumbnails();
        QTRY_VERIFY_WITH_TIMEOUT(p.allDrawn(), 20000);
        const QString a = m_photos + QStringLiteral("/a.jpg"), img = m_photos + QStringLiteral("/IMG_0001.JPG");
        p.pick({p.row("a.jpg")});
        p.list();
        QCOMPARE(p.listViewSelection(), QStringList{a});
        auto* pList = p.child<QListView>("listView");
        // Replaces the carried-over a.jpg by the other picture in the list view. The page behind
        // it still has its older pick.
        pList->selectionModel()->select(p.fd->ViewIndex(img),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        p.detail();
        QCOMPARE(p.listViewSelection(), QStringList{img});
        QCOMPARE(p.dialog.selectedFiles(), QStringList{img});
        p.thumbnails();
        // The page had a.jpg picked when it was left. The newer choice from the list has to
        // replace that pick, not join it.
        QCOMPARE(p.fd->ThumbnailSelection(), QStringList{img});
        p.pick({p.row("a.jpg")});
        // The page is already showing, so this click changes no view. Copying from the list view
        // here would bring back its older IMG_0001.JPG and lose the pick made just before.
        p.thumbnails();
        QCOMPARE(p.fd->ThumbnailSelection(), QStringList{a});
        QCOMPARE(p.dialog.selectedFiles(), QStringList{a});
    }

    // A card put in while the thumbnail page shows the computer level is
    // listed there at once; a page showing a folder keeps its listing.
    void aNewVolumeIsListedAtTheComputerLevel()
    {
        {
            tessel::test::FakeShellNamespace ns(m_desk);
            ns.setVolumes({{QStringLiteral("File System"), QStringLiteral("/"), false}});
            Picker p;
            p.thumbnails();
            p.fd->EnterDirectory(QString());
            QCOMPARE(p.names(), QStringList{"File System"});
            // No navigation follows this call: the page has to notice the change of volumes by
            // itself and list them again.
            ns.setVolumes({{QStringLiteral("File System"), QStringLiteral("/"), false},
                           {QStringLiteral("KELV_CARD"), m_card, true}});
            QCOMPARE(p.names(), (QStringList{"File System", "KELV_CARD"}));
            QCOMPARE(p.model()->item(1)->data(kPathRole).toString(), m_card);
            p.fd->EnterDirectory(m_folders);
            // The card is taken away while a folder shows. The page must not fall back to the list
            // of volumes, nor list its folder as one.
            ns.setVolumes({{QStringLiteral("File System"), QStringLiteral("/"), false}});
            QCOMPARE(p.names(), (QStringList{"one", "two"}));
        }
        tessel::InstallShellNamespace(m_pNamespace.data());
    }

    void doubleClicksOnCells()
    {
        Picker p;
        p.fd->EnterDirectory(m_photos);
        p.thumbnails();
        QSignalSpy entered(p.fd, &CKvFileDialog::myDirectoryEntered);
        const QModelIndex picture = p.model()->index(p.row("a.jpg"), 0);
        // The slot behind a double click, called with a picture's index. It must neither navigate
        // nor emit myDirectoryEntered.
        QVERIFY(QMetaObject::invokeMethod(p.fd, "enterFolderThmbLV", Q_ARG(QModelIndex, picture)));
        QCOMPARE(entered.count(), 0);
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos);
        const QModelIndex folder = p.model()->index(p.row("sub"), 0);
        QVERIFY(QMetaObject::invokeMethod(p.fd, "enterFolderThmbLV", Q_ARG(QModelIndex, folder)));
        QCOMPARE(entered.count(), 1);
        // The signal carries the full path of the entered folder, and the tree uses the same path
        // to follow.
        QCOMPARE(entered.at(0).at(0).toString(), m_photos + QStringLiteral("/sub"));
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos + QStringLiteral("/sub"));
        QCOMPARE(p.names(), (QStringList{"deeper", "c.png"}));
        // The tree followed.
        QVERIFY(p.treeSelection());
        QCOMPARE(p.treeSelection()->text(1), m_photos + QStringLiteral("/sub"));
    }

    void backAndForwardListAgain()
    {
        Picker p;
        p.dialog.show();
        p.thumbnails();
        QSignalSpy steps(p.fd, &CKvFileDialog::backForward);
        // Two folders entered by the dialog's own navigation.
        auto* pList = p.child<QListView>("listView");
        // Goes through the base dialog's own functions, with an activation in the list view for
        // each further step, so the history that the back button walks is filled as in normal use.
        p.fd->setDirectory(m_photos);
        emit pList->activated(p.fd->ViewIndex(m_photos + QStringLiteral("/sub")));
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos + QStringLiteral("/sub"));
        emit pList->activated(p.fd->ViewIndex(m_photos + QStringLiteral("/sub/deeper")));
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos + QStringLiteral("/sub/deeper"));
        // This folder has no entries, so an empty page is right for it. The step back then has to
        // fill the page with the two entries of "sub".
        QCOMPARE(p.model()->rowCount(), 0);
        QCOMPARE(p.treeSelection()->text(1), m_photos + QStringLiteral("/sub/deeper"));

        p.child<QToolButton>("backButton")->click();
        // One signal for each click, counted after the back and again after the forward button.
        // The page and the tree follow with it.
        QCOMPARE(steps.count(), 1);
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos + QStringLiteral("/sub"));
        QCOMPARE(p.names(), (QStringList{"deeper", "c.png"}));
        QCOMPARE(p.treeSelection()->text(1), m_photos + QStringLiteral("/sub"));
        p.child<QToolButton>("forwardButton")->click();
        QCOMPARE(steps.count(), 2);
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos + QStringLiteral("/sub/deeper"));
        QCOMPARE(p.treeSelection()->text(1), m_photos + QStringLiteral("/sub/deeper"));
    }

    // ---- Navigation and the choice -----------------------------------------------------

    void treeClicks()
    {
        Picker p;
        CKvShellTree5* pTree = p.dialog.GetShellTree();
        QTreeWidgetItem* pRoot = pTree->topLevelItem(0);
        QVERIFY(QMetaObject::invokeMethod(&p.dialog, "OnShellTreeItemClick", Q_ARG(QTreeWidgetItem*, pRoot),
                                          Q_ARG(int, 0)));
        // The root of the tree stands for the desktop folder, a real folder, so it can be copied.
        // "Computer" below has no path of its own and cannot be.
        QCOMPARE(p.fd->CurrentDirectoryPath(), tessel::DesktopFolder());
        QVERIFY(p.dialog.IsTreeItemCopyable());
        p.thumbnails();
        QTreeWidgetItem* pComputer = pRoot->child(0);
        QVERIFY(QMetaObject::invokeMethod(&p.dialog, "OnShellTreeItemClick", Q_ARG(QTreeWidgetItem*, pComputer),
                                          Q_ARG(int, 0)));
        QCOMPARE(p.fd->CurrentDirectoryPath(), QString());
        QCOMPARE(p.names(), (QStringList{"File System", "KELV_CARD"}));
        QVERIFY(!p.dialog.IsTreeItemCopyable());
    }

    void escapeRejects_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("stationFilter");
        for (const char* where : {"ShellTreeWidget", "listView", "treeView"}) {
            // Three widgets that can hold the focus, each with and without the station's
            // application-wide filter: six rows in all.
            QTest::newRow(where) << QString::fromLatin1(where) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, station filter").arg(where)))
                << QString::fromLatin1(where) << true;
        }
    }

    void escapeRejects()
    {
        QFETCH(QString, where);
        QFETCH(bool, stationFilter);
        // A stand-alone window for the filter to act on, separate from the dialog under test.
        QWidget console;
        tessel::EscapeFilter filter(&console);
        if (stationFilter)
            qApp->installEventFilter(&filter);
        Picker p;
        p.fd->EnterDirectory(m_photos);
        // The tree view belongs to the detail page and would not be on screen in list mode, so the
        // page is switched before the key is sent to it.
        if (where == QLatin1String("treeView"))
            p.detail();
        p.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.dialog));
        QSignalSpy rejected(&p.dialog, &QDialog::rejected);
        QWidget* pTarget = p.dialog.findChild<QWidget*>(where);
        QVERIFY(pTarget);
        QTest::keyClick(pTarget, Qt::Key_Escape);
        // Exactly one rejection: the key can pass the station filter, the inner and the outer
        // dialog, and must not be acted on twice.
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(p.dialog.result(), int(QDialog::Rejected));
        // The file dialog is a QDialog too and would hide itself if Escape reached it. isVisibleTo
        // leaves out that the outer dialog is closed by now, so it tells whether the inner one was
        // hidden on its own.
        QVERIFY(p.fd->isVisibleTo(&p.dialog));
        qApp->removeEventFilter(&filter);
    }

    void returnInTheTree()
    {
        Picker p;
        p.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.dialog));
        p.dialog.directoryPath(m_photos);
        CKvShellTree5* pTree = p.dialog.GetShellTree();
        // directoryPath marked the folder in the tree. With the mark removed, Return has no item
        // to go to and must leave the folder as it is.
        pTree->clearSelection();
        QTest::keyClick(pTree, Qt::Key_Return);
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos);
        // Items are found by their path, not by the text shown. The result is null if the folder
        // is not among the children of the root.
        QTreeWidgetItem* pOrders = pTree->FindChildItem(pTree->topLevelItem(0), m_desk + QStringLiteral("/Orders"));
        QVERIFY(pOrders);
        pOrders->setSelected(true);
        QTest::keyClick(pTree, Qt::Key_Return);
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_desk + QStringLiteral("/Orders"));
        // Return in a dialog can press its default button. Here it must navigate and leave the
        // dialog open.
        QVERIFY(p.dialog.isVisible());
    }

    void selectedFilesRightAfterALargeListing()
    {
        Picker p;
        p.thumbnails();
        p.dialog.directoryPath(m_many);
        // Compared without waiting: the page lists the folder itself, before the dialog's own
        // model, which reads folders on another thread, has to be ready.
        QCOMPARE(p.model()->rowCount(), 500);
        p.pick({3, 7});
        // Rows count from zero, so 3 and 7 are the files numbered 4 and 8.
        QCOMPARE(p.dialog.selectedFiles(), (QStringList{m_many + QStringLiteral("/IMG_0004.JPG"),
                                                        m_many + QStringLiteral("/IMG_0008.JPG")}));
        // Once the dialog's model has listed the folder the list view holds them too.
        QTRY_COMPARE_WITH_TIMEOUT(p.listViewSelection(), (QStringList{m_many + QStringLiteral("/IMG_0004.JPG"),
                                                                      m_many + QStringLiteral("/IMG_0008.JPG")}),
                                  20000);
        // In list mode the dialog's own selection counts.
        p.list();
        QCOMPARE(p.dialog.selectedFiles().size(), 2);
    }

    // ---- One order ---------------------------------------------------------------------

    void oneOrderInEveryView_data()
    {
        QTest::addColumn<QStringList>("entries"); // as written; a folder ends in "/"
        QTest::addColumn<QStringList>("order");   // as every view lists them
        // Upper and lower case count as equal, so "Beach" comes after "altai" and the two DSC
        // names follow their numbers, not their case.
        QTest::newRow("camera and phone names")
            << QStringList{"DSC_0002.JPG", "altai.jpg", "IMG_0001.jpg", "Beach.png", "dsc_0001.jpg"}
            << QStringList{"altai.jpg", "Beach.png", "dsc_0001.jpg", "DSC_0002.JPG", "IMG_0001.jpg"};
        // Digits are compared as numbers. A plain comparison of text would put "img10" before
        // "IMG2", since "1" is less than "2".
        QTest::newRow("numbers by their value") << QStringList{"img10.jpg", "IMG2.jpg", "img1.jpg"}
                                                << QStringList{"img1.jpg", "IMG2.jpg", "img10.jpg"};
        // Names equal but for case still need a fixed order, or the views could differ: the
        // capital letter comes first.
        QTest::newRow("names apart by case alone") << QStringList{"b.jpg", "a.jpg", "B.jpg"}
                                                   << QStringList{"a.jpg", "B.jpg", "b.jpg"};
        // The four names part at their fourth character, and the order is that of the character
        // codes: space 32, hyphen 45, digit one 49, underscore 95.
        QTest::newRow("marks between name and number")
            << QStringList{"IMG_1.jpg", "IMG1.jpg", "IMG-1.jpg", "IMG 1.jpg"}
            << QStringList{"IMG 1.jpg", "IMG-1.jpg", "IMG1.jpg", "IMG_1.jpg"};
        QTest::newRow("folders first") << QStringList{"zoo/", "apple.jpg", "Albums/", "Zebra.jpg"}
                                       << QStringList{"Albums", "zoo", "apple.jpg", "Zebra.jpg"};
    }

    // A folder lists in one order on the thumbnail page, in the list and the
    // detail view and (its folders) in the tree; the choice comes back in
    // that order however its entries were picked, and a chosen folder gives
    // a work its pictures in that order too.
    void oneOrderInEveryView()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, order);
        // Each data row gets a folder named after its tag, so the entries of one row never show up
        // in another.
        const QString folder = m_dir.filePath(QStringLiteral("order/") + QString::fromLatin1(QTest::currentDataTag()));
        const QByteArray photo = EncodeJpeg(MakePicture(32, 24, QColor(120, 120, 120)), 60);
        QStringList folders;
        for (const QString& entry : entries) {
            if (entry.endsWith(QLatin1Char('/'))) {
                QVERIFY(QDir().mkpath(folder + QLatin1Char('/') + entry));
                // The slash marks a folder in the table and is cut off here, as the views show the
                // bare name.
                folders << entry.chopped(1);
            } else {
                Put(folder + QLatin1Char('/') + entry, photo);
            }
        }
        // The expected order is cut three ways: full paths for the choice, folder names for the
        // tree, and file names for the walk through the folder.
        QStringList paths, files, treeFolders;
        for (const QString& name : order) {
            paths << folder + QLatin1Char('/') + name;
            (folders.contains(name) ? treeFolders : files) << name;
        }
        auto listed = [](QAbstractItemView* pView) {
            QStringList names;
            // Rows are counted below the view's root index, the folder being shown. The model's
            // top level is the root of the file system and would give other names.
            const QModelIndex root = pView->rootIndex();
            for (int r = 0; r < pView->model()->rowCount(root); ++r)
                names << pView->model()->index(r, 0, root).data().toString();
            return names;
        };

        Picker p;
        p.dialog.show();
        p.dialog.directoryPath(folder);
        // The thumbnail page, all picked.
        p.thumbnails();
        QCOMPARE(p.names(), order);
        QList<int> all;
        for (int r = 0; r < order.size(); ++r)
            all << r;
        p.pick(all);
        QCOMPARE(p.dialog.selectedFiles(), paths);
        // The list and the detail view.
        p.list();
        auto* pList = p.child<QListView>("listView");
        // The dialog's model reads the folder on a thread of its own, so the list view may need a
        // moment. The detail view afterwards is compared at once.
        QTRY_COMPARE_WITH_TIMEOUT(listed(pList), order, 20000);
        p.detail();
        QCOMPARE(listed(p.child<QTreeView>("treeView")), order);
        // Picked one by one from the last to the first.
        p.list();
        QItemSelectionModel* pSelection = pList->selectionModel();
        pSelection->clearSelection();
        // The selection model keeps its entries as they were picked, so picking backwards proves
        // that selectedFiles sorts them and does not hand them on in that order.
        for (int r = order.size() - 1; r >= 0; --r)
            pSelection->select(pList->model()->index(r, 0, pList->rootIndex()),
                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(p.dialog.selectedFiles(), paths);
        // The tree's sub-folders of the folder.
        QTreeWidgetItem* pItem = p.treeSelection();
        QVERIFY(pItem);
        QCOMPARE(pItem->text(1), folder);
        p.dialog.GetShellTree()->expandItem(pItem);
        // expandItem emits nothing for an item that is already expanded, so the slot is also
        // called directly. If both ran, the comparison below shows that no child is listed twice.
        p.dialog.GetShellTree()->OnItemExpanded(pItem);
        QStringList treeNames;
        for (int i = 0; i < pItem->childCount(); ++i)
            treeNames << pItem->child(i)->text(0);
        QCOMPARE(treeNames, treeFolders);
        // The pictures the folder gives a work when it is chosen.
        QStringList walked;
        // The walk hands over full paths, which are cut to names for the comparison. With folders
        // in the row, none of them may arrive here, only files.
        QVERIFY(tessel::WalkChosenFolder(folder, false, [&](const QString& strPath) {
            walked << QFileInfo(strPath).fileName();
            return true;
        }));
        QCOMPARE(walked, files);
    }

    void directoryPath()
    {
        Picker p;
        p.thumbnails();
        p.dialog.directoryPath(m_photos + QStringLiteral("/sub"));
        QCOMPARE(p.fd->CurrentDirectoryPath(), m_photos + QStringLiteral("/sub"));
        QVERIFY(p.treeSelection());
        QCOMPARE(p.treeSelection()->text(1), m_photos + QStringLiteral("/sub"));
        // The card of last time was pulled: the volumes show.
        p.dialog.directoryPath(m_dir.filePath("pulled/DCIM"));
        // The folder does not exist, and neither does its parent. The dialog then goes to the
        // computer level, where the path is empty, and does not stay in the folder shown before.
        QCOMPARE(p.fd->CurrentDirectoryPath(), QString());
        QCOMPARE(p.names(), (QStringList{"File System", "KELV_CARD"}));
    }

    // ---- Painters and accessors --------------------------------------------------------

    void painters()
    {
        const QColor green(0, 200, 0);
        QImage red(100, 80, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        QIcon icon;
        CKvFileDialog::PaintThumbIcon(icon, red, green, QSize(120, 120), QIcon::Normal, false);
        QImage n = IconPicture(icon, QIcon::Normal);
        // 100 x 80 is centred on 120 x 120: it starts at x = 10 and y = 20 and ends at 109 and 99.
        // The four samples are the first and last pixels inside and their neighbours outside.
        QCOMPARE(n.pixel(10, 20), qRgb(255, 0, 0));
        QCOMPARE(n.pixel(109, 99), qRgb(255, 0, 0));
        QCOMPARE(n.pixel(9, 20), green.rgb());
        QCOMPARE(n.pixel(110, 100), green.rgb());
        QCOMPARE(n.pixel(0, 0), green.rgb()); // no frame

        // Wider than the canvas: from x 0, the last column clipped.
        QImage wide(121, 80, QImage::Format_RGB32);
        wide.fill(QColor(255, 0, 0));
        QIcon clipped;
        CKvFileDialog::PaintThumbIcon(clipped, QPixmap::fromImage(wide), green, QSize(120, 120), QIcon::Normal, false);
        QImage c = IconPicture(clipped, QIcon::Normal);
        // (120 - 121) / 2 is 0 in whole numbers, so the picture begins at the left edge and loses
        // its column 120. Row 20 is its first row, as (120 - 80) / 2 = 20.
        QCOMPARE(c.pixel(0, 20), qRgb(255, 0, 0));
        QCOMPARE(c.pixel(119, 20), qRgb(255, 0, 0));

        // Frames: grey 1 pixel for Normal, blue 3 pixels otherwise.
        QIcon framed;
        // An empty pixmap leaves just background and frame. The second call adds a picture for
        // another mode to the same icon and keeps the first.
        CKvFileDialog::PaintThumbIcon(framed, QPixmap(), Qt::white, QSize(120, 120), QIcon::Normal, true);
        CKvFileDialog::PaintThumbIcon(framed, QPixmap(), Qt::white, QSize(120, 120), QIcon::Selected, true);
        const QImage fn = IconPicture(framed, QIcon::Normal);
        // The outline of QRect(0, 0, w - 1, h - 1): a stroked rectangle
        // covers its right and bottom edge lines too.
        QCOMPARE(fn.pixel(0, 60), qRgb(172, 172, 172));
        QCOMPARE(fn.pixel(60, 0), qRgb(172, 172, 172));
        QCOMPARE(fn.pixel(119, 60), qRgb(172, 172, 172));
        QCOMPARE(fn.pixel(1, 60), qRgb(255, 255, 255));
        QCOMPARE(fn.pixel(118, 60), qRgb(255, 255, 255));
        const QImage fs = IconPicture(framed, QIcon::Selected);
        for (int x : {0, 1, 2})
            QCOMPARE(fs.pixel(x, 60), qRgb(0, 0, 207));
        QCOMPARE(fs.pixel(4, 60), qRgb(255, 255, 255));
        // The blue frame is three pixels wide on the right as well, where it covers columns 117 to
        // 119.
        QCOMPARE(fs.pixel(117, 60), qRgb(0, 0, 207));

        // The selected picture: frame and tint, beside the Normal picture.
        QImage white(120, 120, QImage::Format_RGB32);
        white.fill(Qt::white);
        QIcon both;
        CKvFileDialog::PaintThumbIcon(both, white, Qt::black, QSize(120, 120), QIcon::Normal, false);
        CKvFileDialog::PaintSelectedThumbIcon(both, QPixmap::fromImage(white), Qt::black, QSize(120, 120));
        // The normal picture is painted first and the selected one added to the same icon, so this
        // checks that the second step left the first alone.
        QCOMPARE(IconPicture(both, QIcon::Normal).pixel(60, 60), qRgb(255, 255, 255));
        const QImage s = IconPicture(both, QIcon::Selected);
        QCOMPARE(s.pixel(1, 60), qRgb(0, 0, 207));
        int tinted = 0;
        for (int y = 40; y < 50; ++y)
            for (int x = 40; x < 50; ++x)
                tinted += s.pixel(x, y) == qRgb(0, 78, 152);
        // The block holds 10 x 10 = 100 pixels well inside the frame. Exactly half carry the tint
        // and the others let the picture show through.
        QCOMPARE(tinted, 50);
    }

    void syncAndAccessors()
    {
        Picker p;
        p.fd->EnterDirectory(m_photos);
        p.thumbnails();
        // Something has to be picked first, or an empty selection after the two synchronisations
        // would prove nothing.
        p.pick({0, 1});
        p.fd->selectFile(QString());
        p.fd->SyncFileDialogSelection();
        QVERIFY(p.fd->ThumbnailSelection().isEmpty());
        // A path from another folder has no row on this page, so the synchronisation leaves
        // nothing selected.
        p.fd->selectFile(m_folders + QStringLiteral("/one"));
        p.fd->SyncFileDialogSelection();
        QVERIFY(p.fd->ThumbnailSelection().isEmpty());

        // A dialog without its tree.
        struct NoTree : CKvShellFileDialog
        {
            NoTree() : CKvShellFileDialog(nullptr, Qt::WindowFlags())
            {
                // The pointer is cleared after the delete, so that the dialog's own functions see
                // that the tree is gone and do not use the deleted object.
                delete m_pShellTree;
                m_pShellTree = nullptr;
            }
        } bare;
        QVERIFY(!bare.GetShellTree());
        QVERIFY(!bare.IsTreeItemCopyable());
        bare.SetShellTreeGeometry(1, 2, 3, 4);
        bare.directoryPath(m_photos);
        // Without the tree the call still moves the file dialog; the step that marks the folder in
        // the tree is left out.
        QCOMPARE(bare.GetFileDialog()->CurrentDirectoryPath(), m_photos);
        bare.SetFileDialogVisible(false);
        QVERIFY(bare.GetFileDialog()->isHidden());
        p.dialog.SetShellTreeGeometry(10, 20, 200, 375);
        QCOMPARE(p.dialog.GetShellTree()->geometry(), QRect(10, 20, 200, 375));
    }

    void destroyingWhileDrawing()
    {
        auto* pPicker = new Picker();
        pPicker->thumbnails();
        pPicker->fd->EnterDirectory(m_many);
        // The second condition covers a run that was already over by the time it was asked about.
        // Otherwise the thread still has pictures of the 500 to draw when the dialog is deleted.
        QVERIFY(pPicker->fd->DrawThumbThread()->isRunning() || pPicker->allDrawn());
        // There is nothing to compare afterwards: the test passes if the destructors end the
        // drawing thread and return without a crash or a hang.
        delete pPicker;
    }
};

QTEST_MAIN(TestFileDialog)
#include "tst_file_dialog.moc"
