/*
 * Checks how CKVTool5 picks a translation file by language number and applies its entries to
 * widgets. initTestCase loads the German file once into a document that the lookup, widget and
 * tree tests share. An entry is found by section and by the text a widget shows at that moment;
 * its text then replaces the shown one, and its font and scaled size are applied as well. Since
 * the translated text takes the place of the key, visiting an item twice can matter, and the last
 * test guards against that.
 */
#include "KVTool5.h"
#include "translate_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

class TestTranslate : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Loaded once and then only looked up in, so the order of the tests does not matter to it.
    QDomDocument m_doc;

private slots:
    void initTestCase();
    void suffixes_data();
    void suffixes();
    void fileNameCarriesSuffix();
    void lookup();
    void widgetsAndFonts();
    void treeItemsTranslateEveryColumnAndChildOnce();
};

void TestTranslate::initTestCase()
{
    QVERIFY(WriteTranslationFile(m_dir.path() + QStringLiteral("/Zelvio_Minilab_ger.xml")));
    // Language 2 adds _ger to the name, which has to match the file written just above. If this
    // fails, Qt Test runs none of the other tests.
    QVERIFY(CKVTool5().InitialTranslateDate(2, m_dir.path(), QStringLiteral("Zelvio_Minilab"), &m_doc));
}

void TestTranslate::suffixes_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "_eng";
    QTest::newRow("2") << 2 << "_ger";
    QTest::newRow("11") << 11 << "_sch";
    QTest::newRow("19") << 19 << "_ind";
    // The numbers 22 and 23 mark the upper end of the normal range, and 99 is a single value of
    // its own with no suffix on either side of it.
    QTest::newRow("22") << 22 << "_gre";
    QTest::newRow("23") << 23 << "";
    QTest::newRow("98") << 98 << "";
    QTest::newRow("99") << 99 << "_us1";
    QTest::newRow("100") << 100 << "";
    QTest::newRow("200") << 200 << "";
}

void TestTranslate::suffixes()
{
    QFETCH(int, id);
    QFETCH(QString, suffix);
    QCOMPARE(CKVTool5().GetMultiApendString(static_cast<unsigned char>(id)), suffix);
}

void TestTranslate::fileNameCarriesSuffix()
{
    CKVTool5 tool;
    QVERIFY(WriteTranslationFile(m_dir.path() + QStringLiteral("/T.xml")));
    QVERIFY(WriteTranslationFile(m_dir.path() + QStringLiteral("/T_us1.xml")));
    // The first three numbers have no suffix and open T.xml, while 99 opens T_us1.xml.
    for (int id : {0, 23, 200, 99}) {
        QDomDocument doc;
        QVERIFY2(tool.InitialTranslateDate(static_cast<unsigned char>(id), m_dir.path(), QStringLiteral("T"), &doc),
                 qPrintable(QString::number(id)));
    }
    QDomDocument doc;
    // Language 1 asks for T_eng.xml, which does not exist. The call fails and does not fall back
    // to T.xml, although that file is there.
    QVERIFY(!tool.InitialTranslateDate(1, m_dir.path(), QStringLiteral("T"), &doc));
    QVERIFY(!tool.InitialTranslateDate(1, m_dir.path(), QStringLiteral("T"), nullptr));
}

void TestTranslate::lookup()
{
    CKVTool5 tool;
    QString text, font;
    int size = -1;
    QVERIFY(tool.GetTranslateData(&m_doc, QStringLiteral("CDlg"), QStringLiteral("Open"), &text, &font, &size,
                                  QStringLiteral("Arial"), 12));
    QCOMPARE(text, QStringLiteral("Oeffnen"));
    QCOMPARE(font, QStringLiteral("Sans"));
    QCOMPARE(size, 13);
    // Absent attributes overwrite the presets.
    QVERIFY(tool.GetTranslateData(&m_doc, QStringLiteral("CDlg"), QStringLiteral("Bare"), &text, &font, &size,
                                  QStringLiteral("Arial"), 12));
    QCOMPARE(font, QString());
    QCOMPARE(size, 0);
    // Misses keep the presets.
    QVERIFY(!tool.GetTranslateData(&m_doc, QStringLiteral("CDlg"), QStringLiteral("None"), &text, &font, &size,
                                   QStringLiteral("Arial"), 12));
    // On a miss the text is the key itself, so a caller can show the result without looking at the
    // return value.
    QCOMPARE(text, QStringLiteral("None"));
    QCOMPARE(font, QStringLiteral("Arial"));
    QCOMPARE(size, 12);
    // The font and size pointers may be null, but the text pointer may not: the last call fails
    // although its section and key exist.
    QVERIFY(!tool.GetTranslateData(&m_doc, QStringLiteral("Nope"), QStringLiteral("Open"), &text, nullptr, nullptr,
                                   QString(), 0));
    QVERIFY(!tool.GetTranslateData(&m_doc, QStringLiteral("CDlg"), QStringLiteral("Open"), nullptr, nullptr, nullptr,
                                   QString(), 0));
}

void TestTranslate::widgetsAndFonts()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Title"));
    auto* label = new QLabel(QStringLiteral("Open"), &window);
    auto* button = new QPushButton(QStringLiteral("Two"), &window);
    button->setToolTip(QStringLiteral("Tip"));
    auto* emptyTip = new QPushButton(QStringLiteral("Nothing"), &window);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Unknown"), QStringLiteral("Two")});
    auto* tabs = new QTabWidget(&window);
    // The tab widget takes over the pages and is itself a child of window, which deletes all of
    // them at the end of the test.
    tabs->addTab(new QWidget, QStringLiteral("A"));
    tabs->addTab(new QWidget, QStringLiteral("B"));
    tabs->addTab(new QWidget, QStringLiteral("C"));
    auto* bare = new QLabel(QStringLiteral("Bare"), &window);

    CKVTool5 tool;
    QVERIFY(tool.TranslateAllItems(&m_doc, &window, QStringLiteral("CDlg"), QStringLiteral("Arial"), 12, 1.5f));

    QCOMPARE(window.windowTitle(), QStringLiteral("Titel"));
    QCOMPARE(window.font().pixelSize(), 22); // 15 x 1.5
    QCOMPARE(label->text(), QStringLiteral("Oeffnen"));
    QCOMPARE(label->font().family(), QStringLiteral("Sans"));
    QCOMPARE(label->font().pixelSize(), 19); // 13 x 1.5, truncated
    QCOMPARE(button->text(), QStringLiteral("Zwei"));
    QCOMPARE(button->toolTip(), QStringLiteral("Tipp"));
    QCOMPARE(button->font().family(), QStringLiteral("F1")); // the tool tip's font is not applied
    // A button without a tool tip must not gain one from the translation of its text.
    QCOMPARE(emptyTip->toolTip(), QString());
    QCOMPARE(combo->itemText(0), QStringLiteral("Unknown"));
    QCOMPARE(combo->itemText(1), QStringLiteral("Zwei"));
    // The combo box has one font for all its entries, and translating entries leaves that font
    // unset.
    QVERIFY(!combo->testAttribute(Qt::WA_SetFont));
    QCOMPARE(tabs->tabText(0), QStringLiteral("TabA"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("TabC"));
    // The tabs share one font as well, but here the translation does set it, and the size is
    // scaled like the others.
    QCOMPARE(tabs->font().family(), QStringLiteral("FC"));
    QCOMPARE(tabs->font().pixelSize(), 24);
    QCOMPARE(bare->text(), QStringLiteral("Nofont"));

    // A second pass finds nothing more to change.
    QVERIFY(tool.TranslateAllItems(&m_doc, &window, QStringLiteral("CDlg"), QStringLiteral("Arial"), 12));
    QCOMPARE(label->text(), QStringLiteral("Oeffnen"));
    // Another section translates with its own entries only.
    QLabel other(QStringLiteral("Open"));
    tool.TranslateItem(&m_doc, &other, QStringLiteral("COther"), QStringLiteral("Arial"), 12, 1.0f);
    // The same key Open has another text in this section, so a lookup that ignored the section
    // name would show up here.
    QCOMPARE(other.text(), QStringLiteral("Wrong"));
    QVERIFY(!tool.TranslateAllItems(nullptr, &window, QStringLiteral("CDlg"), QString(), 12));
}

void TestTranslate::treeItemsTranslateEveryColumnAndChildOnce()
{
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.setHeaderLabels({QStringLiteral("Col"), QStringLiteral("Open")});
    auto* top = new QTreeWidgetItem(&tree, {QStringLiteral("Open"), QStringLiteral("Two")});
    auto* child = new QTreeWidgetItem(top, {QStringLiteral("Child"), QStringLiteral("Two")});
    // A grandchild whose own text is itself a key: a second walk over the
    // subtree would translate it twice over ("A" -> "TabA" stays, but a
    // repeated walk must not be needed to reach it).
    auto* grand = new QTreeWidgetItem(child, {QStringLiteral("A")});
    // Has no text of its own, so there is nothing to translate in it; its child must still be
    // reached.
    auto* emptyParent = new QTreeWidgetItem(&tree);
    auto* underEmpty = new QTreeWidgetItem(emptyParent, {QStringLiteral("Child")});

    CKVTool5 tool;
    QVERIFY(tool.TranslateAllItems(&m_doc, &tree, QStringLiteral("CDlg"), QStringLiteral("Arial"), 12, 1.0f));
    QCOMPARE(tree.headerItem()->text(0), QStringLiteral("Spalte"));
    QCOMPARE(tree.headerItem()->text(1), QStringLiteral("Oeffnen"));
    QCOMPARE(top->text(0), QStringLiteral("Oeffnen"));
    QCOMPARE(top->text(1), QStringLiteral("Zwei"));
    // Each column carries its own font, taken from the entry that its text matched.
    QCOMPARE(top->font(1).family(), QStringLiteral("F1"));
    QCOMPARE(child->text(0), QStringLiteral("Kind"));
    QCOMPARE(child->text(1), QStringLiteral("Zwei"));
    QCOMPARE(grand->text(0), QStringLiteral("TabA"));
    QCOMPARE(underEmpty->text(0), QStringLiteral("Kind"));

    // Each child is visited once: a key whose translation is itself a key
    // would change twice under a per-column walk.
    QDomDocument chain;
    // The entries form a chain in which a becomes b and b becomes c.
    QVERIFY(chain.setContent(QStringLiteral("<Kelv><Section Name=\"S\"><Key data=\"b\">a</Key>"
                                            "<Key data=\"c\">b</Key></Section></Kelv>")));
    // Three columns, so walking the children once per column would visit the leaf three times and
    // take it from a through b to c. One visit stops at b.
    QTreeWidgetItem parent(QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
    auto* leaf = new QTreeWidgetItem(&parent, {QStringLiteral("a")});
    tool.TranslateTreeWidgetItem(&parent, QStringLiteral("S"), &chain, 1.0f);
    QCOMPARE(leaf->text(0), QStringLiteral("b"));
}

// Widgets need a full application object, unlike the profile tests, which run without a GUI.
QTEST_MAIN(TestTranslate)
#include "tst_translate.moc"
