// The folder tree of the file dialogs: the layer over this machine's folders
// and mount table, and the tree widget over a scripted namespace.

#include "CKvShellTree5.h"
#include "FakeShellNamespace.h"
#include "ShellNamespace.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using tessel::LocalShellNamespace;
using tessel::MountedVolume;
using tessel::ShellNode;
using tessel::ShellVolume;
using tessel::test::FakeShellNamespace;

namespace {

const QString kComputer = QLatin1String(tessel::kShellComputerToken);
const QString kNetwork = QLatin1String(tessel::kShellNetworkToken);
const QString kLibrary = QLatin1String(tessel::kShellLibraryToken);

// Keeps the listing's order, so one QCOMPARE on the result checks which nodes came back and how
// they were sorted.
QStringList Names(const QList<ShellNode>& nodes)
{
    QStringList names;
    for (const ShellNode& node : nodes)
        names.append(node.displayName);
    return names;
}

QStringList Names(const QList<ShellVolume>& volumes)
{
    QStringList names;
    for (const ShellVolume& volume : volumes)
        names.append(volume.displayName);
    return names;
}

// Creates missing parents too. A failed QVERIFY returns from this helper only: the test is marked
// as failed, but the caller runs on.
void MakeFolder(const QString& path) { QVERIFY(QDir().mkpath(path)); }

// The parent folder must exist already, since opening a file for writing creates no folders. The
// QFile destructor closes the file.
void MakeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A null item yields an empty list, so a missing tree item shows up as a text mismatch instead of
// a crash. Column 0 is the display name, column 1 the parsing name.
QStringList ChildTexts(QTreeWidgetItem* pItem, int column = 0)
{
    QStringList texts;
    for (int i = 0; pItem && i < pItem->childCount(); ++i)
        texts.append(pItem->child(i)->text(column));
    return texts;
}

} // namespace

// The layer tests run LocalShellNamespace over a temporary folder and a made-up mount table; the
// tree tests run CKvShellTree5 over a FakeShellNamespace. The fake is not passed to the tree, but
// it is constructed first in each test and so outlives it, as locals are destroyed in reverse
// order.
class TestShellNamespace : public QObject
{
    Q_OBJECT

private:
    // Holds the card and the desktop folder for the whole run; its destructor removes them from
    // disk.
    QTemporaryDir m_dir;
    // The folder that plays a mounted card. It is set once in initTestCase, and MakeLocal compares
    // mount points with this exact string.
    QString m_card;
    // Read through a lambda whenever the namespace asks for mounts, so a change here reaches a
    // namespace that already exists.
    QList<MountedVolume> m_table;

    // The caller owns the result. Both lambdas capture this, so the namespace must not outlive the
    // test object. The second one answers true for the card alone; STICK is still expected to be
    // removable, so the layer must judge that by more than this answer.
    LocalShellNamespace* MakeLocal()
    {
        return new LocalShellNamespace([this] { return m_table; },
                                       [this](const QString& mount) { return mount == m_card; });
    }

private slots:
    // Qt Test runs this once before the other slots, which rely on the folders, the environment
    // variable and the table set up here.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString root = m_dir.path();
        m_card = root + QStringLiteral("/card");
        MakeFolder(m_card + QStringLiteral("/DCIM/100KELV"));
        MakeFile(m_card + QStringLiteral("/DCIM/100KELV/IMG_0001.JPG"));
        MakeFolder(root + QStringLiteral("/desk/Photos"));
        MakeFolder(root + QStringLiteral("/desk/orders"));
        // Has to be set before a LocalShellNamespace is asked for its root: rootChildrenAndTokens
        // expects rootPath() to be this folder.
        qputenv("TESSEL_DESKTOP", QFile::encodeName(root + QStringLiteral("/desk")));
        // Each row is mount point, device, file system, label and ready flag. Of the eleven rows
        // five are to be listed: "/", /home, the card, STICK and /mnt/nas. The row order differs
        // from the expected display order, so sorting is tested too.
        m_table = {
            {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), QString(), true},
            {QStringLiteral("/proc"), QStringLiteral("proc"), QStringLiteral("proc"), QString(), true},
            {QStringLiteral("/sys"), QStringLiteral("sysfs"), QStringLiteral("sysfs"), QString(), true},
            {QStringLiteral("/run/user/1000"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), QString(), true},
            {QStringLiteral("/boot"), QStringLiteral("/dev/sda3"), QStringLiteral("ext4"), QString(), true},
            {QStringLiteral("/home"), QStringLiteral("/dev/sda2"), QStringLiteral("ext4"), QString(), true},
            {m_card, QStringLiteral("/dev/sdb1"), QStringLiteral("vfat"), QStringLiteral("KELV_CARD"), true},
            {m_card + QStringLiteral("/DCIM/bound"), QStringLiteral("/dev/sdb1"), QStringLiteral("vfat"),
             QStringLiteral("KELV_CARD"), true},
            {QStringLiteral("/run/media/op/STICK"), QStringLiteral("/dev/sdc1"), QStringLiteral("exfat"),
             QStringLiteral("STICK"), true},
            {QStringLiteral("/mnt/nas"), QStringLiteral("nas:/share"), QStringLiteral("nfs4"), QString(), true},
            {QStringLiteral("/mnt/gone"), QStringLiteral("/dev/sdd1"), QStringLiteral("vfat"), QStringLiteral("GONE"),
             false},
        };
    }

    // ---- The layer ----------------------------------------------------------------

    void rootChildrenAndTokens()
    {
        QScopedPointer<LocalShellNamespace> ns(MakeLocal());
        QCOMPARE(ns->rootDisplayName(), QStringLiteral("Desktop"));
        QCOMPARE(ns->rootPath(), m_dir.path() + QStringLiteral("/desk"));
        // An empty parsing name asks for the children of the root.
        const QList<ShellNode> nodes = ns->children(QString());
        // The three fixed entries come first, then the desktop's folders without regard to case:
        // "orders" precedes "Photos", while a plain character comparison would put the capital P
        // first.
        QCOMPARE(Names(nodes), (QStringList{"Computer", "Home", "Network", "orders", "Photos"}));
        QCOMPARE(nodes[0].parsingName, kComputer);
        QCOMPARE(nodes[1].parsingName, QDir::homePath());
        QCOMPARE(nodes[2].parsingName, kNetwork);
        QVERIFY(!nodes[2].hasSubfolders);
        QVERIFY(ns->children(kNetwork).isEmpty());
        QCOMPARE(nodes[4].parsingName, m_dir.path() + QStringLiteral("/desk/Photos"));
    }

    void computerListsTheMountedVolumes()
    {
        QScopedPointer<LocalShellNamespace> ns(MakeLocal());
        // "/" first, removable ones by name, then the rest; pseudo file
        // systems, system mount points, a volume not ready and the second
        // mount of the card left out.
        QCOMPARE(Names(ns->volumes()), (QStringList{"File System", "KELV_CARD", "STICK", "home", "nas"}));
        const QList<ShellNode> nodes = ns->children(kComputer);
        QCOMPARE(Names(nodes), Names(ns->volumes()));
        QCOMPARE(nodes[1].parsingName, m_card);
        // True because the card is a real folder holding DCIM.
        QVERIFY(nodes[1].hasSubfolders);
        QVERIFY(ns->volumes()[1].removable);
        QVERIFY(ns->volumes()[2].removable);
        QVERIFY(!ns->volumes()[3].removable);
    }

    void volumeNames_data()
    {
        QTest::addColumn<QList<MountedVolume>>("table");
        QTest::addColumn<QStringList>("names");
        // "/" is shown as "File System" even though its label is "root". The other volume has no
        // label, so /data/photos becomes "photos".
        QTest::newRow("no label: last component") << QList<MountedVolume>{
            {"/", "/dev/sda1", "ext4", "root", true}, {"/data/photos", "/dev/sda4", "xfs", "", true}}
                                                  << QStringList{"File System", "photos"};
        // Both labels are "CARD", so each name gets its mount point in brackets; otherwise the
        // user could not tell which card to open.
        QTest::newRow("equal names told apart") << QList<MountedVolume>{
            {"/media/a/CARD", "/dev/sdb1", "vfat", "CARD", true}, {"/media/b/CARD", "/dev/sdc1", "vfat", "CARD", true}}
                                                << QStringList{"CARD (/media/a/CARD)", "CARD (/media/b/CARD)"};
        // Two mounts of /dev/sde1 give a single entry, named by the last path component because
        // the label is empty.
        QTest::newRow("a device at its shortest mount point") << QList<MountedVolume>{
            {"/srv/long/path/x", "/dev/sde1", "ext4", "", true}, {"/srv/x", "/dev/sde1", "ext4", "", true}}
                                                              << QStringList{"x"};
        // Digits compare as numbers and case is ignored, so 2 comes before 10. Character by
        // character, "CARD10" would come first.
        QTest::newRow("numeric order") << QList<MountedVolume>{
            {"/media/u/CARD10", "/dev/sdb1", "vfat", "", true}, {"/media/u/card2", "/dev/sdc1", "vfat", "", true}}
                                       << QStringList{"card2", "CARD10"};
    }

    void volumeNames()
    {
        QFETCH(QList<MountedVolume>, table);
        QFETCH(QStringList, names);
        QCOMPARE(Names(tessel::ShowVolumes(table, {})), names);
    }

    void foldersOnlyCollatedWithSubfolderFlags()
    {
        QTemporaryDir dir;
        const QString p = dir.path();
        MakeFolder(p + QStringLiteral("/B10/inner"));
        MakeFolder(p + QStringLiteral("/b2"));
        MakeFolder(p + QStringLiteral("/a"));
        MakeFolder(p + QStringLiteral("/.hidden"));
        // A file alone must not give b2 the subfolder flag, and zz.txt must not be listed at all.
        MakeFile(p + QStringLiteral("/b2/only-a-file.jpg"));
        MakeFile(p + QStringLiteral("/zz.txt"));
        // The first argument is the target, the second the new link. A link to a folder is listed
        // as a folder under its own name and path, not those of its target.
        QVERIFY(QFile::link(p + QStringLiteral("/a"), p + QStringLiteral("/link")));
        QScopedPointer<LocalShellNamespace> ns(MakeLocal());
        const QList<ShellNode> nodes = ns->children(p);
        QStringList names = Names(nodes);
        QVERIFY(names.contains(QStringLiteral(".hidden")));
        // Taken out before the comparison, so the test does not fix where a hidden folder sorts.
        names.removeAll(QStringLiteral(".hidden"));
        QCOMPARE(names, (QStringList{"a", "b2", "B10", "link"}));
        for (const ShellNode& node : nodes) {
            QCOMPARE(node.parsingName, p + QLatin1Char('/') + node.displayName);
            // Only B10 has a folder inside it.
            QCOMPARE(node.hasSubfolders, node.displayName == QLatin1String("B10"));
            // Marked, so that the tree shows it only when asked to.
            QCOMPARE(node.hidden, node.displayName == QLatin1String(".hidden"));
        }
        // Stable: the same listing twice.
        QCOMPARE(Names(ns->children(p)), Names(nodes));
        // A folder that does not exist gives an empty list, just as an empty one does.
        QVERIFY(ns->children(p + QStringLiteral("/missing")).isEmpty());
    }

    void parse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("chain");
        const QString c = QDir(m_dir.path()).filePath(QStringLiteral("card"));
        // The chain starts at Computer, goes to the volume holding the path and then down one
        // folder at a time. "/" contains the card as well, but the card's own mount wins, and the
        // folders above the card do not appear.
        QTest::newRow("nested folder on the card")
            << c + QStringLiteral("/DCIM/100KELV")
            << QStringList{kComputer, c, c + QStringLiteral("/DCIM"), c + QStringLiteral("/DCIM/100KELV")};
        QTest::newRow("a file ends the chain")
            << c + QStringLiteral("/DCIM/100KELV/IMG_0001.JPG")
            << QStringList{kComputer, c, c + QStringLiteral("/DCIM"), c + QStringLiteral("/DCIM/100KELV"),
                           c + QStringLiteral("/DCIM/100KELV/IMG_0001.JPG")};
        // The trailing slash is dropped, so the last entry equals the volume's parsing name.
        QTest::newRow("the card itself") << c + QStringLiteral("/") << QStringList{kComputer, c};
        QTest::newRow("the root") << QStringLiteral("/") << QStringList{kComputer, QStringLiteral("/")};
        // One missing component empties the whole chain; the part that does exist is not returned.
        QTest::newRow("missing") << c + QStringLiteral("/DCIM/none") << QStringList();
        QTest::newRow("relative") << QStringLiteral("card/DCIM") << QStringList();
        QTest::newRow("empty") << QString() << QStringList();
    }

    void parse()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, chain);
        QScopedPointer<LocalShellNamespace> ns(MakeLocal());
        QCOMPARE(ns->parse(path), chain);
    }

    // Only an existing folder qualifies: the tokens, a missing path and a file are all refused.
    void canCopy()
    {
        QScopedPointer<LocalShellNamespace> ns(MakeLocal());
        QVERIFY(!ns->canCopy(kComputer));
        QVERIFY(!ns->canCopy(kNetwork));
        QVERIFY(!ns->canCopy(kLibrary));
        QVERIFY(ns->canCopy(m_card));
        QVERIFY(!ns->canCopy(m_card + QStringLiteral("/missing")));
        QVERIFY(!ns->canCopy(m_card + QStringLiteral("/DCIM/100KELV/IMG_0001.JPG")));
    }

    void aMountChangeIsSignalled()
    {
        QScopedPointer<LocalShellNamespace> ns(MakeLocal());
        QSignalSpy spy(ns.data(), &tessel::IShellNamespace::volumesChanged);
        // With the table unchanged there must be no signal, so repeated checks do not make
        // listeners reread for nothing.
        ns->checkVolumes();
        QCOMPARE(spy.count(), 0);
        const QList<MountedVolume> saved = m_table;
        m_table.append({QStringLiteral("/media/op/NEW"), QStringLiteral("/dev/sdf1"), QStringLiteral("vfat"),
                        QStringLiteral("NEW"), true});
        ns->checkVolumes();
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the extra volume in the table for later tests.
        m_table = saved;
        QCOMPARE(spy.count(), 1);
    }

    // ---- The tree over a scripted namespace -----------------------------------------

    void treeDataContract()
    {
        FakeShellNamespace ns(QStringLiteral("/desk"));
        // Each entry is display name, parsing name and has-subfolders flag; the empty key scripts
        // the children of the root.
        ns.m_children[QString()] = {{"Computer", kComputer, true}, {"Home", "/home/op", true}, {"Network", kNetwork, false},
                                    {"Photos", "/desk/Photos", false}};
        CKvShellTree5 tree(nullptr);
        QVERIFY(tree.header()->isHidden());
        QVERIFY(tree.hasAutoScroll());
        QVERIFY(!tree.m_boFileFolder);
        tree.InitRoot();
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem* pRoot = tree.topLevelItem(0);
        QCOMPARE(pRoot->text(0), QStringLiteral("Desktop"));
        // The root item's path column comes from the home folder, not from the "/desk" given to
        // the fake. SelectPath("/desk") is still expected to find this item, so the root cannot be
        // matched by this text.
        QCOMPARE(pRoot->text(1), QDir::homePath() + QStringLiteral("/Desktop"));
        // True on the root, whose children InitRoot has listed, and false on the children, which
        // have not been opened yet.
        QCOMPARE(pRoot->data(1, Qt::UserRole), QVariant(true));
        QVERIFY(pRoot->isExpanded());
        QCOMPARE(ChildTexts(pRoot), (QStringList{"Computer", "Home", "Network", "Photos"}));
        QCOMPARE(ChildTexts(pRoot, 1), (QStringList{kComputer, "/home/op", kNetwork, "/desk/Photos"}));
        for (int i = 0; i < pRoot->childCount(); ++i) {
            QCOMPARE(pRoot->child(i)->data(1, Qt::UserRole), QVariant(false));
            QVERIFY(pRoot->child(i)->icon(0).isNull());
        }
        // The child indicator follows has-subfolders.
        QCOMPARE(pRoot->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QCOMPARE(pRoot->child(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicatorWhenChildless);
        QCOMPARE(tree.header()->sectionResizeMode(0), QHeaderView::ResizeToContents);
        QVERIFY(!tree.header()->stretchLastSection());
        // The parsing name sits in column 1 of each item although the view has one column, so it
        // is stored but not shown.
        QCOMPARE(tree.columnCount(), 1);
    }

    void aFolderIsReadOnce()
    {
        FakeShellNamespace ns(QStringLiteral("/desk"));
        ns.m_children[QString()] = {{"Photos", "/desk/Photos", true}};
        ns.m_children["/desk/Photos"] = {{"2026", "/desk/Photos/2026", false}};
        CKvShellTree5 tree(nullptr);
        tree.InitRoot();
        QTreeWidgetItem* pPhotos = tree.topLevelItem(0)->child(0);
        tree.expandItem(pPhotos);
        tree.collapseItem(pPhotos);
        tree.expandItem(pPhotos);
        // The fake counts listings per path: two expansions, one read.
        QCOMPARE(ns.m_reads.value("/desk/Photos"), 1);
        QCOMPARE(ChildTexts(pPhotos), QStringList{"2026"});
        // A folder that listed nothing is tried again.
        QTreeWidgetItem* pYear = pPhotos->child(0);
        // The fake has no children scripted for this path, so each of the two expansions lists it
        // afresh.
        tree.expandItem(pYear);
        tree.collapseItem(pYear);
        tree.expandItem(pYear);
        QCOMPARE(ns.m_reads.value("/desk/Photos/2026"), 2);
    }

    void selectPath()
    {
        FakeShellNamespace ns(QStringLiteral("/desk"));
        ns.m_children[QString()] = {{"Computer", kComputer, true}, {"Photos", "/desk/Photos", false}};
        ns.m_children[kComputer] = {{"File System", "/", true}};
        ns.m_children["/"] = {{"srv", "/srv", true}};
        ns.m_children["/srv"] = {{"in", "/srv/in", true}};
        ns.m_children["/srv/in"] = {{"day", "/srv/in/day", false}};
        // What parse() returns for the path. Each entry equals the parsing name of a node scripted
        // above, which lets the tree descend level by level; the desktop root is not part of the
        // chain.
        ns.m_parse["/srv/in/day"] = {kComputer, "/", "/srv", "/srv/in", "/srv/in/day"};
        // The chain is complete, but no child of /srv/in carries the file's name, so the last step
        // finds no item.
        ns.m_parse["/srv/in/a.jpg"] = {kComputer, "/", "/srv", "/srv/in", "/srv/in/a.jpg"};
        ns.m_copyable.insert("/srv/in/day");
        CKvShellTree5 tree(nullptr);
        tree.InitRoot();
        QTreeWidgetItem* pRoot = tree.topLevelItem(0);
        QTreeWidgetItem* pPhotos = pRoot->child(1);

        // The desktop's own path selects the root and keeps the rest.
        pPhotos->setSelected(true);
        tree.SelectPath(QStringLiteral("/desk"));
        QVERIFY(pRoot->isSelected());
        QVERIFY(pPhotos->isSelected());

        // A path below folders never expanded opens every level.
        tree.SelectPath(QStringLiteral("/srv/in/day"));
        // Unlike the step for the root, this one replaces the selection: the root and Photos were
        // both selected before.
        QCOMPARE(tree.selectedItems().size(), 1);
        QTreeWidgetItem* pDay = tree.selectedItems().first();
        QCOMPARE(pDay->text(1), QStringLiteral("/srv/in/day"));
        // Climbs through /srv/in, /srv, "/" and Computer up to the desktop root.
        for (QTreeWidgetItem* p = pDay->parent(); p; p = p->parent())
            QVERIFY(p->isExpanded());
        QVERIFY(tree.m_boFileFolder);

        // A file and a missing path select nothing.
        tree.SelectPath(QStringLiteral("/srv/in/a.jpg"));
        QVERIFY(tree.selectedItems().isEmpty());
        QVERIFY(!tree.m_boFileFolder);
        // Selected again to show the difference: a path without a chain leaves the selection
        // alone, whereas the file above cleared it.
        pPhotos->setSelected(true);
        tree.SelectPath(QStringLiteral("/nowhere"));
        tree.SelectPath(QString());
        QCOMPARE(tree.selectedItems(), QList<QTreeWidgetItem*>{pPhotos});
    }

    void checkFileFolder_data()
    {
        QTest::addColumn<QString>("parsing");
        QTest::addColumn<bool>("copyable");
        QTest::newRow("computer") << kComputer << false;
        QTest::newRow("network") << kNetwork << false;
        QTest::newRow("library") << kLibrary << false;
        QTest::newRow("folder") << QStringLiteral("/desk/Photos") << true;
        // Not in m_copyable below, so here the refusal comes from the namespace and not from the
        // token check.
        QTest::newRow("unreadable") << QStringLiteral("/desk/locked") << false;
    }

    void checkFileFolder()
    {
        QFETCH(QString, parsing);
        QFETCH(bool, copyable);
        FakeShellNamespace ns(QStringLiteral("/desk"));
        ns.m_children[QString()] = {{"x", parsing, false}};
        // Even a namespace that would answer true for a token is not asked.
        ns.m_copyable = {kComputer, kNetwork, kLibrary, QStringLiteral("/desk/Photos")};
        CKvShellTree5 tree(nullptr);
        tree.InitRoot();
        // Starts from the opposite value, so the later comparison proves that CheckFileFolder
        // wrote the member and did not just return a result.
        tree.m_boFileFolder = !copyable;
        QCOMPARE(tree.CheckFileFolder(tree.topLevelItem(0)->child(0)), copyable);
        QCOMPARE(tree.m_boFileFolder, copyable);
        // An item with no parsing name, outside any tree, must be refused.
        QTreeWidgetItem plain;
        QVERIFY(!tree.CheckFileFolder(&plain));
    }

    void aMountChangeRereadsComputerOnly()
    {
        FakeShellNamespace ns(QStringLiteral("/desk"));
        ns.m_children[QString()] = {{"Computer", kComputer, true}, {"Photos", "/desk/Photos", true}};
        ns.m_children["/desk/Photos"] = {{"old", "/desk/Photos/old", false}};
        // Set before the tree exists, so this is the starting state; the fake serves the volumes
        // as Computer's children.
        ns.setVolumes({{"File System", "/", false}, {"OLD_CARD", "/media/op/OLD_CARD", true}});
        CKvShellTree5 tree(nullptr);
        tree.InitRoot();
        QTreeWidgetItem* pComputer = tree.topLevelItem(0)->child(0);
        QTreeWidgetItem* pPhotos = tree.topLevelItem(0)->child(1);
        // Both folders must have been read before the change, or a later first read would hide
        // whether Photos was reread.
        tree.expandItem(pComputer);
        tree.expandItem(pPhotos);
        QCOMPARE(ChildTexts(pComputer), (QStringList{"File System", "OLD_CARD"}));
        QTreeWidgetItem* pRootVolume = pComputer->child(0);
        // Changed without any signal. "new" would turn up in the tree only if Photos were listed
        // again.
        ns.m_children["/desk/Photos"].append({"new", "/desk/Photos/new", false});

        ns.setVolumes({{"File System", "/", false}, {"KELV_CARD", "/media/op/KELV_CARD", true}});
        QCOMPARE(ChildTexts(pComputer), (QStringList{"File System", "KELV_CARD"}));
        // Compares pointers: the item of a volume that stayed must be kept, not rebuilt, because a
        // new item would lose its expansion and its children.
        QCOMPARE(pComputer->child(0), pRootVolume);
        QCOMPARE(ChildTexts(pPhotos), QStringList{"old"});
        QCOMPARE(ns.m_reads.value("/desk/Photos"), 1);
    }

    void destroyingTheTreeFreesEverything()
    {
        FakeShellNamespace ns(QStringLiteral("/desk"));
        ns.m_children[QString()] = {{"Photos", "/desk/Photos", true}};
        ns.m_children["/desk/Photos"] = {{"a", "/desk/Photos/a", false}, {"b", "/desk/Photos/b", false}};
        // On the heap without a parent, so the test decides when it dies, while the namespace is
        // still alive.
        auto* pTree = new CKvShellTree5(nullptr);
        pTree->InitRoot();
        // Opens Photos so that items exist below the first level when the tree is deleted.
        pTree->expandItem(pTree->topLevelItem(0)->child(0));
        delete pTree; // the address checker's build reports any record left behind
    }
};

// With Qt Widgets in use this creates the QApplication that the tree widget needs. The moc include
// follows because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestShellNamespace)
#include "tst_shell_namespace.moc"
