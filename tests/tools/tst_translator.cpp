// The translation editor on translation files made here: loading, the cells'
// rules, the font chooser, import, save, zoom and its layout settings.

#include "RZ7Translator.h"
#include "TestSupport.h"

#include <QAction>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFontComboBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

namespace {

// The tests rely on this layout. The four keys with text become rows 0 Hello, 1 Plain, 2 Bye and 3
// Yes; the third key of Dialog1 has no text and gets no row. Plain has an empty font and size, Bye
// names a font that is not installed, and only Dialog1 has a picture.
const char* const kReference = R"(<?xml version="1.0" encoding="UTF-8"?>
<Kelv>
    <Format version="1" Ap="App1"/>
    <Section Name="Dialog1" Bg="dialog1.png">
        <Key data="Bonjour" font="DejaVu Sans" fontsize="14">Hello</Key>
        <Key data="" font="" fontsize="">Plain</Key>
        <Key data="x" font="dejavu sans" fontsize="12"/>
    </Section>
    <Section Name="Dialog2">
        <Key data="Au revoir" font="NoSuchFont" fontsize="16">Bye</Key>
        <Key data="Oui" font="DejaVu Sans" fontsize="12">Yes</Key>
    </Section>
</Kelv>
)";

// Makes the parent folders first, so tests can name deep paths. A failed QVERIFY leaves just this
// helper: the failure is recorded, but the calling test runs on.
void Write(const QString& strPath, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile f(strPath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The marker keeps a cell without an item apart from a cell whose text is empty, which several
// tests expect.
QString Text(QTableWidget* t, int r, int c)
{
    return t->item(r, c) ? t->item(r, c)->text() : QStringLiteral("<none>");
}

// Stands in for a mouse press on a cell by calling the window's slot by name. The result is not
// looked at, so if the slot is renamed the call does nothing but print a warning, and the tests
// that press cells then fail at later checks.
void Press(RZ7Translator& w, int r, int c)
{
    QMetaObject::invokeMethod(&w, "OnTableWidgetcellPressed", Q_ARG(int, r), Q_ARG(int, c));
}

// A file that cannot be opened gives an empty document, so the checks on its root element fail
// without a crash.
QDomDocument Parse(const QString& strPath)
{
    QDomDocument doc;
    QFile f(strPath);
    if (f.open(QIODevice::ReadOnly))
        doc.setContent(&f);
    return doc;
}

} // namespace

// Each test function and data row gets new folders with the reference file and picture from init.
// Windows are built inside the tests, since the constructor is what loads the translation.
class TestTranslator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadsSectionsAndRowsInFileOrder();
    void loadFailures_data();
    void loadFailures();
    void fontSizeCells_data();
    void fontSizeCells();
    void fontChooser();
    void sectionFilterAndPicture();
    void zoom();
    void import();
    void saveAndImportAgain();
    void layoutSettingsRoundTrip();
    void languageSuffix_data();
    void languageSuffix();

private:
    QString program() const { return m_places->programFolder(); }
    std::unique_ptr<tessel::test::TemporaryPlaces> m_places;
    // Collects the messages the window would show, so that tests can compare their texts and no
    // dialog waits for a click.
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
};

// Has to finish before a window is built, because the window reads the Default folder while it is
// constructed.
void TestTranslator::init()
{
    m_places = std::make_unique<tessel::test::TemporaryPlaces>(true);
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
    // A file of another type in the same folder, which the search for the translation has to pass
    // over.
    Write(program() + QStringLiteral("/Translate/Default/readme.txt"), "not a translation");
    // The extension is in capitals on purpose of the check: the search has to find the file
    // whatever the case of ".xml".
    Write(program() + QStringLiteral("/Translate/Default/Reference.XML"), kReference);
    // The size of 200 by 100 is compared again in sectionFilterAndPicture.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(program() + QStringLiteral("/Translate/Default/dialog1.png")));
}

// Takes things down in the reverse order of init, so the recorder is gone before the folders are.
void TestTranslator::cleanup()
{
    m_messages.reset();
    m_places.reset();
}

// Covers a load that succeeds: title, section list, rows, cell flags and colours, and the built-in
// labels.
void TestTranslator::loadsSectionsAndRowsInFileOrder()
{
    RZ7Translator w;
    QVERIFY(m_messages->texts().isEmpty());
    // The exit timer exists only after a failed load, so its absence here shows that the window
    // means to stay open.
    QVERIFY(!w.exitTimer());
    QCOMPARE(w.windowTitle(), QStringLiteral("App1 Translator"));
    QCOMPARE(w.application(), QStringLiteral("App1"));

    QStringList sections;
    for (int i = 0; i < w.sectionList()->count(); ++i)
        sections << w.sectionList()->item(i)->text();
    // "All" is an entry of the editor's own ahead of the sections, so a section's list row is its
    // place in the file plus one.
    QCOMPARE(sections, QStringList({"All", "Dialog1", "Dialog2"}));

    // A Key without text fills no row; the rest keep file order.
    QTableWidget* t = w.table();
    // The file has five Key elements; the one without text is left out, and the rows after it move
    // up.
    QCOMPARE(t->rowCount(), 4);
    QCOMPARE(Text(t, 0, 0), QStringLiteral("Hello"));
    QCOMPARE(Text(t, 1, 0), QStringLiteral("Plain"));
    QCOMPARE(Text(t, 2, 0), QStringLiteral("Bye"));
    QCOMPARE(Text(t, 3, 0), QStringLiteral("Yes"));
    QCOMPARE(Text(t, 2, 1), QStringLiteral("Au revoir"));
    QCOMPARE(Text(t, 2, 4), QStringLiteral("Dialog2"));

    // Cell rules: the original is only enabled, the dialog never reacts; an
    // empty font or size is a dark grey cell without flags.
    QCOMPARE(t->item(0, 0)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    QCOMPARE(t->item(0, 0)->background().color(), QColor(200, 200, 200));
    QVERIFY(t->item(0, 1)->flags() & Qt::ItemIsEditable);
    QCOMPARE(t->item(0, 2)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    QVERIFY(t->item(0, 3)->flags() & Qt::ItemIsEditable);
    QCOMPARE(t->item(0, 4)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QCOMPARE(t->item(0, 4)->background().color(), QColor(160, 160, 160));
    // Row 1 is Plain, whose font and fontsize are empty in the reference file. Such a cell cannot
    // be edited by the user.
    QCOMPARE(t->item(1, 2)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QCOMPARE(t->item(1, 2)->background().color(), QColor(100, 100, 100));
    QCOMPARE(t->item(1, 3)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QCOMPARE(t->item(1, 3)->background().color(), QColor(100, 100, 100));

    // Without a skin folder the built-in texts fill the label formats.
    QStringList labels;
    // The tab between text and shortcut picks out the actions whose label was built from a format;
    // the menu titles have none and are checked separately.
    for (QAction* a : w.findChildren<QAction*>())
        if (!a->text().isEmpty() && a->text().contains(QLatin1Char('\t')))
            labels << a->text();
    QVERIFY(labels.contains(QStringLiteral("&Import \t Ctrl+I")));
    QVERIFY(labels.contains(QStringLiteral("Zoom &In \t Ctrl++")));
    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    QCOMPARE(menus, QStringList({"&File", "&Image"}));

    QStringList headers;
    for (int c = 0; c < 5; ++c)
        headers << t->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"Original", "Translate", "Font", "Font Size", "Dialog"}));
}

// Each row pairs a file with the one message it should cause. An empty message means that the
// window closes without a word.
void TestTranslator::loadFailures_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no XML file in the folder
    QTest::addColumn<QString>("message");
    QTest::newRow("no xml file") << QByteArray() << QStringLiteral("Can't Find xml File");
    QTest::newRow("not xml") << QByteArray("<Kelv><Format") << QStringLiteral("Wrong Format");
    QTest::newRow("other root") << QByteArray("<Other><Format version=\"1\" Ap=\"A\"/></Other>")
                                << QStringLiteral("Wrong Format");
    QTest::newRow("no application") << QByteArray("<Kelv><Format version=\"1\"/></Kelv>")
                                    << QStringLiteral("Wrong Format");
    QTest::newRow("version 2") << QByteArray("<Kelv><Format version=\"2\" Ap=\"A\"/></Kelv>")
                               << QStringLiteral("Can't Support this version");
    // Root, version and application are all accepted here, but there is no key and so no row to
    // edit. That still ends the window, just without a message.
    QTest::newRow("no key") << QByteArray("<Kelv><Format version=\"1\" Ap=\"A\"/><Section Name=\"S\"/></Kelv>")
                            << QString();
}

void TestTranslator::loadFailures()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    // With the reference file gone, bad.xml is the only XML file the window can find, or there is
    // none in the first row.
    QVERIFY(QFile::remove(program() + QStringLiteral("/Translate/Default/Reference.XML")));
    if (!file.isEmpty())
        Write(program() + QStringLiteral("/Translate/Default/bad.xml"), file);

    RZ7Translator w;
    // Comparing the whole list also catches a second message for the same failure.
    QCOMPARE(m_messages->texts(), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty())
        QCOMPARE(m_messages->messages().first().strTitle, QStringLiteral("Warning"));
    // The window closes itself shortly after it starts.
    QVERIFY(w.exitTimer());
    QVERIFY(w.exitTimer()->isActive());
    QVERIFY(w.exitTimer()->isSingleShot());
    // The window has to be shown first; one that was never shown is not visible anyway, and the
    // wait below would pass at once.
    w.show();
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 5000);
}

void TestTranslator::fontSizeCells_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("leading zero") << "012" << "12";
    QTest::newRow("letters") << "abc" << "";
    QTest::newRow("zero") << "0" << "";
    QTest::newRow("negative") << "-3" << "";
    QTest::newRow("plain") << "18" << "18";
}

void TestTranslator::fontSizeCells()
{
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    RZ7Translator w;
    // Setting the text makes the table report a changed cell, and the window's rule corrects it
    // during this call. That is why the next line can compare without waiting: "012" is already
    // "12".
    w.table()->item(0, 3)->setText(typed);
    QCOMPARE(Text(w.table(), 0, 3), kept);
}

// Follows the chooser through its states: hidden, placed on a cell, changed from the list, typed
// into, and hidden again.
void TestTranslator::fontChooser()
{
    RZ7Translator w;
    // A child widget counts as visible only when its window is shown, so without this the
    // visibility checks below could not pass.
    w.show();
    QTableWidget* t = w.table();
    QFontComboBox* chooser = w.fontChooser();
    QVERIFY(!chooser->isVisible());

    // A known family is found whatever its case; placing the chooser writes
    // nothing into the table.
    t->item(0, 2)->setText(QStringLiteral("dejavu sans"));
    Press(w, 0, 2);
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->currentText(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(Text(t, 0, 2), QStringLiteral("dejavu sans"));
    // visualRect is relative to the table's viewport, while the chooser's position is relative to
    // the whole table. The row header's width and the column header's height make up the
    // difference.
    const QRect cell = t->visualRect(t->model()->index(0, 2));
    QCOMPARE(chooser->geometry().topLeft(),
             cell.topLeft() + QPoint(t->verticalHeader()->width(), t->horizontalHeader()->height()));

    // Choosing another family writes it at once.
    const int other = chooser->findText(QStringLiteral("DejaVu Sans"), Qt::MatchFixedString) == 0 ? 1 : 0;
    // With a single installed family there is no other one to choose, so this part is skipped.
    if (chooser->count() > 1) {
        // The index differs from the current one: it is 1 when DejaVu Sans is first in the list
        // and 0 otherwise. Setting the same index again would send no change.
        chooser->setCurrentIndex(other);
        QCOMPARE(Text(t, 0, 2), chooser->itemText(other));
    }

    // An unknown family shows as the edit text; a typed name reaches the
    // cell at the next press.
    Press(w, 2, 2);
    // The name is kept as typed text, so opening the chooser on a missing font does not replace it
    // with an installed one.
    QCOMPARE(chooser->currentText(), QStringLiteral("NoSuchFont"));
    chooser->setEditText(QStringLiteral("Typed Family"));
    QCOMPARE(Text(t, 2, 2), QStringLiteral("NoSuchFont"));
    // The press goes to a cell in another column. It has to store the pending name in the old
    // cell, row 2, before it hides the chooser.
    Press(w, 3, 1);
    QCOMPARE(Text(t, 2, 2), QStringLiteral("Typed Family"));
    QVERIFY(!chooser->isVisible());
}

void TestTranslator::sectionFilterAndPicture()
{
    RZ7Translator w;
    QListWidget* list = w.sectionList();
    // Row 2 of the list is Dialog2, because row 0 is "All". Table rows 2 and 3 belong to it, rows
    // 0 and 1 to Dialog1.
    list->setCurrentRow(2); // Dialog2: no picture
    QVERIFY(!w.table()->isRowHidden(2));
    QVERIFY(w.table()->isRowHidden(0));
    QVERIFY(!w.pictureItem()->isVisible());

    // Coming from a section without a picture shows that the picture item is made visible again
    // and loaded, not merely left as it was.
    list->setCurrentRow(1); // Dialog1 with its picture
    QVERIFY(!w.table()->isRowHidden(0));
    QVERIFY(w.table()->isRowHidden(3));
    QVERIFY(w.pictureItem()->isVisible());
    QCOMPARE(w.pictureItem()->pixmap().size(), QSize(200, 100));

    list->setCurrentRow(0); // All
    // Going back to "All" has to undo the hiding for each row, whichever section was chosen
    // before.
    for (int r = 0; r < w.table()->rowCount(); ++r)
        QVERIFY(!w.table()->isRowHidden(r));
    QVERIFY(!w.pictureItem()->isVisible());
}

void TestTranslator::zoom()
{
    RZ7Translator w;
    // The fitted scale depends on the size of the view, so the window gets a fixed size and is
    // shown before the section is selected.
    w.resize(1000, 700);
    w.show();
    w.sectionList()->setCurrentRow(1);
    // m11 is the horizontal scale. The later checks use the ratio to this value, as the fitted
    // scale itself depends on the layout.
    const double fitted = w.pictureView()->transform().m11();
    QVERIFY(fitted > 0);
    for (int i = 0; i < 3; ++i)
        QMetaObject::invokeMethod(&w, "OnZoomIn");
    // Each step in multiplies by 1.1, so three give 1.1 x 1.1 x 1.1 = 1.331. The small tolerance
    // allows for floating-point rounding.
    QVERIFY(qAbs(w.pictureView()->transform().m11() / fitted - 1.331) < 1e-6);
    QMetaObject::invokeMethod(&w, "OnZoomOut");
    // A step out multiplies by 0.9 and so does not exactly undo a step in: 1.331 x 0.9 = 1.1979,
    // not 1.21.
    QVERIFY(qAbs(w.pictureView()->transform().m11() / fitted - 1.331 * 0.9) < 1e-6);
    QMetaObject::invokeMethod(&w, "OnZoomFit");
    QVERIFY(qAbs(w.pictureView()->transform().m11() - fitted) < 1e-6);

    // Fitting an empty picture leaves the view unscaled and usable.
    RZ7Translator empty;
    // No section is selected in this window, so there is no picture. The fit has to end at 1.0
    // whatever the zoom step before it did.
    QMetaObject::invokeMethod(&empty, "OnZoomIn");
    QMetaObject::invokeMethod(&empty, "OnZoomFit");
    QCOMPARE(empty.pictureView()->transform().m11(), 1.0);
}

void TestTranslator::import()
{
    RZ7Translator w;
    QTableWidget* t = w.table();
    // Opens the chooser first, so that the refused import below can be seen to close it.
    Press(w, 0, 2);

    // Another application's file is refused: the table stays, no cell is current.
    const QString strOther = m_places->root() + QStringLiteral("/other.xml");
    // Section and text match the reference, so only the application name App2 can be the reason
    // for the refusal.
    Write(strOther, "<Kelv><Format version=\"1\" Ap=\"App2\"/><Section Name=\"Dialog1\">"
                    "<Key data=\"Changed\" font=\"\" fontsize=\"\">Hello</Key></Section></Kelv>");
    w.ImportTranslateFile(strOther);
    QCOMPARE(m_messages->texts(), QStringList{"Wrong Format"});
    QCOMPARE(Text(t, 0, 1), QStringLiteral("Bonjour"));
    QVERIFY(!w.fontChooser()->isVisible());

    // The recorder adds up messages; without clearing it the next compare would also see the
    // earlier refusal.
    m_messages->clear();
    w.ImportTranslateFile(m_places->root() + QStringLiteral("/missing.xml"));
    QCOMPARE(m_messages->texts(), QStringList{"Can't Read File"});

    // The same application: values arrive, also in disabled cells; a missing
    // attribute empties its cell; unknown keys are skipped.
    m_messages->clear();
    const QString strSame = m_places->root() + QStringLiteral("/same.xml");
    // Keys are matched by section and text together. Hello and Plain are found in Dialog1,
    // "Unknown" has no row, and Bye stands here under Dialog9, so the row of Dialog2 must keep its
    // "Au revoir".
    Write(strSame, "<Kelv><Format version=\"1\" Ap=\"App1\"/>"
                   "<Section Name=\"Dialog1\"><Key data=\"Salut\">Hello</Key>"
                   "<Key data=\"Simple\" font=\"DejaVu Serif\" fontsize=\"11\">Plain</Key>"
                   "<Key data=\"?\">Unknown</Key></Section>"
                   "<Section Name=\"Dialog9\"><Key data=\"no\">Bye</Key></Section></Kelv>");
    w.ImportTranslateFile(strSame);
    QVERIFY(m_messages->texts().isEmpty());
    QCOMPARE(Text(t, 0, 1), QStringLiteral("Salut"));
    // The key for Hello has no font attribute, so the imported value is empty and replaces the old
    // "DejaVu Sans".
    QCOMPARE(Text(t, 0, 2), QString());
    QCOMPARE(Text(t, 1, 2), QStringLiteral("DejaVu Serif"));
    // The import fills the cell but leaves its flags alone, so the user still cannot edit it.
    QCOMPARE(t->item(1, 2)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QCOMPARE(Text(t, 1, 3), QStringLiteral("11"));
    QCOMPARE(Text(t, 2, 1), QStringLiteral("Au revoir"));
}

void TestTranslator::saveAndImportAgain()
{
    const QString strSaved = m_places->root() + QStringLiteral("/saved.xml");
    {
        RZ7Translator w;
        QTableWidget* t = w.table();
        t->item(0, 1)->setText(QStringLiteral("Salut"));
        // A second row with the same section and text: the later one wins.
        t->setRowCount(5);
        // Copies the texts of row 3, the key Yes of Dialog2, into a new row 4. The table takes
        // ownership of the items.
        for (int c = 0; c < 5; ++c)
            t->setItem(4, c, new QTableWidgetItem(t->item(3, c)->text()));
        t->item(4, 1)->setText(QStringLiteral("Ja"));
        w.SaveTranslateFile(strSaved);
    }
    const QDomDocument doc = Parse(strSaved);
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("Kelv"));
    QCOMPARE(root.firstChildElement().tagName(), QStringLiteral("Format"));
    QCOMPARE(root.firstChildElement().attribute("version"), QStringLiteral("1"));
    QCOMPARE(root.firstChildElement().attribute("Ap"), QStringLiteral("App1"));
    QStringList sections;
    for (QDomElement s = root.firstChildElement("Section"); !s.isNull(); s = s.nextSiblingElement("Section")) {
        sections << s.attribute("Name");
        // The picture name belongs to the reference file and is not written to a saved
        // translation.
        QVERIFY(!s.hasAttribute("Bg"));
    }
    QCOMPARE(sections, QStringList({"Dialog1", "Dialog2"}));
    const QDomElement d2 = root.firstChildElement("Section").nextSiblingElement("Section");
    QStringList keys;
    for (QDomElement k = d2.firstChildElement("Key"); !k.isNull(); k = k.nextSiblingElement("Key"))
        keys << k.text() + QLatin1Char('=') + k.attribute("data") + QLatin1Char('/') + k.attribute("font") + QLatin1Char('/')
                    + k.attribute("fontsize");
    // Rows 3 and 4 become one key that stands at the place of the first and carries the data of
    // the second: "Ja" instead of "Oui".
    QCOMPARE(keys, QStringList({"Bye=Au revoir/NoSuchFont/16", "Yes=Ja/DejaVu Sans/12"}));

    // The saved file imports into the same reference file.
    RZ7Translator again;
    // A fresh window starts from the reference values, so the texts checked below can only have
    // come from the saved file.
    again.ImportTranslateFile(strSaved);
    QVERIFY(m_messages->texts().isEmpty());
    QCOMPARE(Text(again.table(), 0, 1), QStringLiteral("Salut"));
    QCOMPARE(Text(again.table(), 3, 1), QStringLiteral("Ja"));

    // A file that cannot be written is left alone and nothing is shown.
    again.SaveTranslateFile(m_places->root() + QStringLiteral("/no/such/folder/x.xml"));
    QVERIFY(!QFile::exists(m_places->root() + QStringLiteral("/no/such/folder/x.xml")));
    QVERIFY(m_messages->texts().isEmpty());
}

// The window writes its column widths when it is destroyed and reads them when it is built, so
// each run here is a block of its own.
void TestTranslator::layoutSettingsRoundTrip()
{
    const QString strSettings = program() + QStringLiteral("/Translator.xml");
    QVERIFY(!QFile::exists(strSettings));
    const int W = QGuiApplication::primaryScreen()->geometry().width();
    {
        RZ7Translator w;
        // Without a settings file the first column gets half of what is left after a fifth of the
        // screen and 290 pixels. On a screen 1920 wide that is (1920 - 384 - 290) / 2 = 623.
        QCOMPARE(w.table()->columnWidth(0), (W - W / 5 - 290) / 2);
        QCOMPARE(w.table()->columnWidth(2), 100);
        QCOMPARE(w.table()->columnWidth(3), 60);
        w.table()->setColumnWidth(0, 333);
        w.table()->setColumnWidth(4, 77);
    }
    QDomDocument doc = Parse(strSettings);
    QCOMPARE(doc.documentElement().tagName(), QStringLiteral("Kelv"));
    QStringList keys;
    // Takes each entry's Name attribute, or its tag name if it has none; only the number of
    // entries is compared.
    for (QDomElement s = doc.documentElement().firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
        for (QDomElement k = s.firstChildElement(); !k.isNull(); k = k.nextSiblingElement())
            keys << k.attribute(QStringLiteral("Name"), k.tagName());
    QCOMPARE(keys.size(), 7);
    {
        RZ7Translator w;
        QCOMPARE(w.table()->columnWidth(0), 333);
        QCOMPARE(w.table()->columnWidth(4), 77);
    }
    // Two runs leave one well-formed document with one Setting section.
    doc = Parse(strSettings);
    QVERIFY(!doc.isNull());
    // A second run that added its section instead of replacing the old one would give 2 here.
    int iSections = 0;
    for (QDomElement s = doc.documentElement().firstChildElement(); !s.isNull(); s = s.nextSiblingElement())
        ++iSections;
    QCOMPARE(iSections, 1);
}

// Chinese is told apart by territory, China or Taiwan. Swedish and Greek stand for languages
// without a suffix of their own, which fall back to "_eng".
void TestTranslator::languageSuffix_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan) << "_jap";
    QTest::newRow("Chinese, China") << QLocale(QLocale::Chinese, QLocale::China) << "_sch";
    QTest::newRow("Chinese, Taiwan") << QLocale(QLocale::Chinese, QLocale::Taiwan) << "_tch";
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "_ger";
    QTest::newRow("Persian") << QLocale(QLocale::Persian, QLocale::Iran) << "_per";
    QTest::newRow("Swedish") << QLocale(QLocale::Swedish, QLocale::Sweden) << "_eng";
    QTest::newRow("Greek") << QLocale(QLocale::Greek, QLocale::Greece) << "_eng";
}

void TestTranslator::languageSuffix()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, suffix);
    // The function is called on the class with the locale passed in, so the test needs no window
    // and does not depend on the machine's own language.
    QCOMPARE(RZ7Translator::GetLanguageSuffix(locale), suffix);
}

QTEST_MAIN(TestTranslator)
#include "tst_translator.moc"
