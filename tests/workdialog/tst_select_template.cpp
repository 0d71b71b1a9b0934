// The template chooser: frame and ID-photo lists from the settings database,
// the chosen path, the recently used strip, the preview, the skins, and the
// chooser's own database connection.

#include "CSelectTemplateDialog.h"
#include "PromptLayer.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A settings database made from the station's default, emptied of templates,
// and a program folder and user folder for template files.
struct Fixture
{
    // Removed with its contents when the fixture goes. The database copy and both template folders
    // lie below it, so a test leaves nothing behind and shares no template files with the next
    // one.
    QTemporaryDir dir;
    // The request record the dialog is given by address. The dialog writes its answer back into
    // it, so the record has to outlive the dialog; the tests declare the fixture first and the
    // dialog after it.
    MINILAB_SELECT_TEMPLATE_INFO info;

    // bType 2 asks for the frame lists and 1 for the ID-photo lists. uMask has one bit per paper
    // size; the default 0x3f sets the lowest six.
    explicit Fixture(unsigned char bType, quint32 uMask = 0x3f)
    {
        info.bTemplateType = bType;
        info.dwPaperSize = uMask;
        info.strAppFolder = dir.path() + "/app";
        info.strUserFolder = dir.path() + "/user";
        info.strDbFile = dir.path() + "/Setting.sqlite";
        QFile::copy(tessel::ProgramFolder() + "/Setting_Default.sqlite", info.strDbFile);
        // QFile::copy carries the source's permissions over to the copy. If the default database
        // is installed read-only, the DELETE and INSERT statements below would fail without this.
        QFile(info.strDbFile).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Exec("DELETE FROM eFrame");
        Exec("DELETE FROM IdPhoto");
    }

    // Opens a connection of its own for one statement and drops it again, so nothing of the
    // fixture holds the file while a dialog uses it. The inner block ends the query and the
    // database handle before removeDatabase, which otherwise warns that the connection is still in
    // use.
    void Exec(const QString& sql)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
            db.setDatabaseName(info.strDbFile);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + " " + sql));
        }
        QSqlDatabase::removeDatabase("fixture");
    }

    // Adds one row to the frame table. The names go between quotes in the SQL text as they are, so
    // a name with a single quote in it would break the statement.
    void Frame(int iPaperId, const QString& group, const QString& folder, const QString& file, int iUserDefine)
    {
        // arg() fills the lowest numbered marker left: the paper id takes %1, the three strings
        // together take %2 to %4 in one pass, and iUserDefine takes %5. The order of the calls
        // therefore has to follow the numbers.
        Exec(QString("INSERT INTO eFrame (PaperId, GroupName, GroupFolderName, FileName, UserDefine) "
                     "VALUES (%1, '%2', '%3', '%4', %5)")
                 .arg(iPaperId).arg(group, folder, file).arg(iUserDefine));
    }

    // Adds one ID-photo row. A test picks UserDefine to decide whether the row is listed: idLists
    // expects 0 and 1 to show and 999 to stay hidden.
    void Id(int iPaperId, const QString& area, const QString& region, const QString& regionName,
            const QString& name, const QString& app, const QString& mm, const QString& group, const QString& file,
            int iUserDefine)
    {
        // Qt reads two-digit markers, so %10 is the tenth value and not %1 followed by a zero. The
        // id fills %1, the eight strings fill %2 to %9, and iUserDefine is left for %10.
        Exec(QString("INSERT INTO IdPhoto (PaperId, Area, Region, RegionName, Name, ApplicationName, mm, GroupName, "
                     "FileName, UserDefine) VALUES (%1, '%2', '%3', '%4', '%5', '%6', '%7', '%8', '%9', %10)")
                 .arg(iPaperId)
                 .arg(area, region, regionName, name, app, mm, group, file)
                 .arg(iUserDefine));
    }

    // A picture file (PNG) of the given size in one colour.
    static QString Picture(const QString& path, int w, int h, QColor colour = Qt::red)
    {
        // QImage::save creates no folders, so the template folder has to exist first. Tests that
        // write another file beside a picture rely on this call having made the folder.
        QDir().mkpath(QFileInfo(path).path());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        image.save(path, "PNG");
        return path;
    }

    // Builds the path text and touches no file. With "P4x6", "SeasonDir", "u1.png" and boUser true
    // it gives <dir>/user/Template/Frame/P4x6/SeasonDir/u1.png; with boUser false the part after
    // <dir> starts with /app.
    QString FramePath(const QString& paper, const QString& folder, const QString& file, bool boUser = false) const
    {
        return (boUser ? info.strUserFolder : info.strAppFolder) + "/Template/Frame/" + paper + "/" + folder + "/" +
               file;
    }
    // The paper is fixed to P4x6, so a test on another paper spells its path out. region is the
    // short code such as "US", and name is the row's Name column such as "35x53mm", not the
    // application's name.
    QString IdPath(const QString& region, const QString& name, const QString& file) const
    {
        return info.strAppFolder + "/Template/ID/P4x6/" + region + "/" + name + "/" + file;
    }
};

// Gives null when the dialog has no child of that name and type. widgetsPerType uses this to check
// that a box is absent; the other helpers here expect the widget to exist.
template <class T>
T* Child(QDialog& d, const char* name)
{
    return d.findChild<T*>(QString::fromLatin1(name));
}

// A null box gives an empty list, just like a box without entries, so a test that cares whether
// the box exists has to ask Child for it.
QStringList Texts(QComboBox* p)
{
    QStringList out;
    for (int i = 0; p && i < p->count(); ++i)
        out << p->itemText(i);
    return out;
}

// Reads column 0, which holds the shown name. Each table row needs an item there, since the text
// is read without a null check.
QStringList Rows(QDialog& d)
{
    QStringList out;
    auto* pTable = Child<QTableWidget>(d, "TemplateTableWidget");
    for (int r = 0; r < pTable->rowCount(); ++r)
        out << pTable->item(r, 0)->text();
    return out;
}

bool OkEnabled(QDialog& d) { return Child<QPushButton>(d, "OkButton")->isEnabled(); }

// A click on a table row, as the operator's.
void ClickRow(QDialog& d, int row)
{
    auto* pTable = Child<QTableWidget>(d, "TemplateTableWidget");
    QTableWidgetItem* pItem = pTable->item(row, 0);
    // Setting the current item emits no itemClicked, so the signal is emitted by hand afterwards.
    // With this order a slot finds the row already current, as after a real click, and the dialog
    // need not be visible. The row must exist.
    pTable->setCurrentItem(pItem);
    emit pTable->itemClicked(pItem);
}

// Works like ClickRow, for the strip of recent templates: row counts the entries shown there,
// which can be fewer than those in lstRecently.
void ClickRecent(QDialog& d, int row)
{
    auto* pList = Child<QListWidget>(d, "RecentlyListWidget");
    pList->setCurrentRow(row);
    emit pList->itemClicked(pList->item(row));
}

// Calls the slot by name, so it need not be public. The dialog lives in the test's thread, so the
// call is direct and its effects can be checked on the next line. An unknown slot name fails the
// QVERIFY.
void Invoke(QDialog& d, const char* slot) { QVERIFY(QMetaObject::invokeMethod(&d, slot)); }

// The strip keeps the full path of an entry in its Qt::UserRole data, and this reads those paths
// in shown order.
QStringList RecentPaths(QDialog& d)
{
    QStringList out;
    auto* pList = Child<QListWidget>(d, "RecentlyListWidget");
    for (int i = 0; i < pList->count(); ++i)
        out << pList->item(i)->data(Qt::UserRole).toString();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Each test that opens a dialog builds its own
// Fixture, so database and record start fresh for each data row; the current folder is the one
// setting shared by the whole process.
class TestSelectTemplate : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. If it fails, Qt Test skips the rest.
    void initTestCase()
    {
        // Skins are read from the current folder, the program folder.
        QVERIFY(QDir::setCurrent(tessel::ProgramFolder()));
    }

    // ---- Frame mode -------------------------------------------------------------

    void framePapers_data()
    {
        QTest::addColumn<quint32>("mask");
        QTest::addColumn<QStringList>("papers");
        // 0x11 is binary 010001, bits 0 and 4, and is expected to leave two papers.
        QTest::newRow("mask 0x11") << quint32(0x11) << QStringList{"4x6", "8x10"};
        QTest::newRow("every size") << quint32(0x3f) << QStringList{"4x6", "6x8", "8x10"};
        QTest::newRow("mask 0") << quint32(0) << QStringList{};
    }
    void framePapers()
    {
        QFETCH(quint32, mask);
        QFETCH(QStringList, papers);
        Fixture fx(2, mask);
        // The ids go in from high to low while the expected list starts with 4x6, the paper of id
        // 1, so the shown order cannot be the order of insertion. Four ids give three papers even
        // with the full mask.
        for (int id : {12, 5, 3, 1})
            fx.Frame(id, "Season", "Season", QString("f%1.png").arg(id), 0);
        CSelectTemplateDialog d(&fx.info);
        QCOMPARE(Texts(Child<QComboBox>(d, "PhotoSizeComboBox")), papers);
        // With no paper there is nothing to select by, so the topic box and the table have to be
        // empty as well, although the database holds four frames.
        if (papers.isEmpty()) {
            QVERIFY(Texts(Child<QComboBox>(d, "TopicNameComboBox")).isEmpty());
            QVERIFY(Rows(d).isEmpty());
        }
        QVERIFY(!OkEnabled(d));
    }

    void frameRowsAndPaths()
    {
        Fixture fx(2);
        // One row for each kind of UserDefine. The rows with 0, 1 and 2 are listed, and those with
        // 99 and 999 are left out.
        for (int ud : {0, 1, 2, 99, 999})
            fx.Frame(1, "Season", "SeasonDir", QString("u%1.png").arg(ud), ud);
        CSelectTemplateDialog d(&fx.info);
        QCOMPARE(Texts(Child<QComboBox>(d, "TopicNameComboBox")), QStringList{"Season"});
        // The box shows GroupName and carries GroupFolderName as its data. The two differ here so
        // that a path built from the shown text would be noticed.
        QCOMPARE(Child<QComboBox>(d, "TopicNameComboBox")->currentData().toString(), QString("SeasonDir"));
        QCOMPARE(Rows(d), (QStringList{"u0.png", "u1.png", "u2.png"}));
        auto* pTable = Child<QTableWidget>(d, "TemplateTableWidget");
        // An exact comparison: with these two flags alone a cell can be selected but not edited,
        // dragged or checked.
        QCOMPARE(pTable->item(0, 0)->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // UserDefine 0 leads to the program's template folder and 1 to the user's. For 2 the
        // user's folder is used with an empty group folder, which leaves two slashes in a row; the
        // path is compared as text, so the double slash is part of the expected result.
        const QStringList expected{fx.FramePath("P4x6", "SeasonDir", "u0.png"),
                                   fx.FramePath("P4x6", "SeasonDir", "u1.png", true),
                                   fx.info.strUserFolder + "/Template/Frame/P4x6//u2.png"};
        for (int row = 0; row < 3; ++row) {
            // Pressing OK changes the path, the recent list and the paper mask, so each row works
            // on a copy. Otherwise the second pass would start with the first one's recent entry
            // and a mask of 0.
            MINILAB_SELECT_TEMPLATE_INFO info = fx.info;
            CSelectTemplateDialog chooser(&info);
            ClickRow(chooser, row);
            QVERIFY(OkEnabled(chooser)); // the frame rule needs no file
            Invoke(chooser, "ok");
            QCOMPARE(chooser.result(), 1);
            QCOMPARE(info.strTemplatePath, expected[row]);
            QCOMPARE(info.lstRecently, QStringList{expected[row]});
            // The mask was 0x3f before. OK replaces it by the bit of the chosen picture's paper,
            // or by 0 when there is no file; recentList makes the file and gets 0x01.
            QCOMPARE(info.dwPaperSize, quint32(0)); // no file there
        }
    }

    void preview_data()
    {
        QTest::addColumn<QSize>("picture");
        // One picture has to be shrunk and the other enlarged, and their shapes differ, so between
        // them they cover scaling in both directions.
        QTest::newRow("larger than the label") << QSize(1000, 500);
        QTest::newRow("smaller than the label") << QSize(20, 40);
    }
    void preview()
    {
        QFETCH(QSize, picture);
        Fixture fx(2);
        fx.Frame(1, "Season", "Season", "a.png", 0);
        Fixture::Picture(fx.FramePath("P4x6", "Season", "a.png"), picture.width(), picture.height(), Qt::blue);
        CSelectTemplateDialog d(&fx.info);
        ClickRow(d, 0);
        auto* pLabel = Child<QLabel>(d, "ShowTemplateLabel");
        const QImage shown = pLabel->pixmap().toImage();
        // The picture is drawn onto a canvas of the label's full size, which is why the margins
        // can be examined below.
        QCOMPARE(shown.size(), pLabel->size());
        // Works out where the picture should lie. In a label of 200 x 200, for example, 1000 x 500
        // becomes 200 x 100 at (0, 50), and 20 x 40 becomes 100 x 200 at (50, 0).
        const QSize fit = picture.scaled(shown.size(), Qt::KeepAspectRatio);
        const QRect drawn(QPoint((shown.width() - fit.width()) / 2, (shown.height() - fit.height()) / 2), fit);
        QCOMPARE(QColor(shown.pixel(drawn.center())), QColor(Qt::blue));
        QCOMPARE(QColor(shown.pixel(drawn.topLeft() + QPoint(1, 1))), QColor(Qt::blue));
        QCOMPARE(QColor(shown.pixel(drawn.bottomRight() - QPoint(1, 1))), QColor(Qt::blue));
        // Takes a point two pixels outside the picture, on the side that has a margin: to the left
        // when the picture is narrower than the label, above it otherwise. The picture's shape
        // must differ from the label's for such a margin to exist.
        const QPoint outside = fit.width() < shown.width() ? QPoint(drawn.left() - 2, drawn.center().y())
                                                           : QPoint(drawn.center().x(), drawn.top() - 2);
        QCOMPARE(QColor(shown.pixel(outside)), QColor(Qt::gray));
        QVERIFY(OkEnabled(d));
    }

    // The recent list after OK: the initial list, the choice (a table row or
    // recent entry i) and the list afterwards.
    void recentList_data()
    {
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("recent");   // -1: the table row "new.png"
        QTest::addColumn<bool>("present"); // "new.png" already in the list
        QTest::addColumn<int>("count");
        QTest::newRow("three and a new one") << 3 << -1 << false << 3;
        QTest::newRow("one already there") << 3 << -1 << true << 3;
        // The list is not cut down to three. Five entries lose the oldest and gain the new one, 5
        // - 1 + 1 = 5, while two entries lose none and become three.
        QTest::newRow("five and a new one") << 5 << -1 << false << 5;
        QTest::newRow("two and a new one") << 2 << -1 << false << 3;
        QTest::newRow("a recent entry chosen") << 3 << 1 << false << 3;
    }
    void recentList()
    {
        QFETCH(int, initial);
        QFETCH(int, recent);
        QFETCH(bool, present);
        QFETCH(int, count);
        Fixture fx(2);
        fx.Frame(1, "Season", "Season", "new.png", 0);
        const QString chosen = Fixture::Picture(fx.FramePath("P4x6", "Season", "new.png"), 40, 60);
        QStringList before;
        // The entries have to be real picture files, because the strip leaves out a path whose
        // file is gone and the comparison with before would fail.
        for (int i = 0; i < initial; ++i)
            before << Fixture::Picture(fx.FramePath("P4x6", "Old", QString("r%1.png").arg(i)), 40, 60);
        // Puts the new picture in the second place, so the test can tell that choosing it again
        // leaves the order alone instead of moving it to the end.
        if (present)
            before[1] = chosen;
        // Has to be set before the dialog is built, as the strip is already filled when the
        // constructor returns.
        fx.info.lstRecently = before;
        CSelectTemplateDialog d(&fx.info);
        QCOMPARE(RecentPaths(d), before);
        ClickRow(d, 0);
        // The table row was clicked first, so this also checks that the later click decides: OK
        // has to return the recent entry and not new.png.
        if (recent >= 0)
            ClickRecent(d, recent);
        Invoke(d, "ok");
        QCOMPARE(d.result(), 1);
        QStringList after = before;
        if (recent >= 0) {
            QCOMPARE(fx.info.strTemplatePath, before[recent]);
        } else {
            QCOMPARE(fx.info.strTemplatePath, chosen);
            if (!present) {
                // From r0, r1, r2 the first goes and the choice is added, giving r1, r2, new.png.
                // The oldest entry is at the front and the newest at the end.
                if (after.size() > 2)
                    after.removeFirst();
                after << chosen;
            }
        }
        QCOMPARE(fx.info.lstRecently, after);
        QCOMPARE(fx.info.lstRecently.size(), count);
        QCOMPARE(fx.info.dwPaperSize, quint32(0x01));
    }

    void recentShown()
    {
        // With mask 0x01 the P5x7 picture is on a paper that was not asked for. Of the four recent
        // paths one has no file, one is on that other paper, and one reaches kept.png through
        // "..", so a single entry is expected.
        Fixture fx(2, 0x01);
        const QString kept = Fixture::Picture(fx.FramePath("P4x6", "S", "kept.png"), 140, 70, Qt::green);
        const QString gone = Fixture::Picture(fx.FramePath("P4x6", "S", "gone.png"), 10, 10);
        const QString other = Fixture::Picture(fx.FramePath("P5x7", "S", "other.png"), 10, 10);
        const QString dots = fx.info.strAppFolder + "/Template/Frame/P4x6/S/../S/kept.png";
        QFile::remove(gone);
        fx.info.lstRecently = QStringList{gone, kept, other, dots};
        CSelectTemplateDialog d(&fx.info);
        QCOMPARE(RecentPaths(d), QStringList{kept});
        Invoke(d, "cancel");
        // Leaving entries out concerns the strip alone. After Cancel the record still holds the
        // four paths in their old order.
        QCOMPARE(fx.info.lstRecently, (QStringList{gone, kept, other, dots}));

        // The icon: 140 x 70 drawn 70 x 35 at y 17 on transparent pixels; the
        // selected state tinted blue.
        const QIcon icon = Child<QListWidget>(d, "RecentlyListWidget")->item(0)->icon();
        const QImage normal = icon.pixmap(QSize(70, 70), QIcon::Normal, QIcon::Off).toImage();
        QCOMPARE(normal.size(), QSize(70, 70));
        QCOMPARE(qAlpha(normal.pixel(35, 16)), 0);
        // 35 rows starting at y 17 end at 17 + 35 - 1 = 51, so rows 16 and 52 are the first ones
        // outside the picture, above and below.
        QCOMPARE(QColor(normal.pixel(35, 17)), QColor(Qt::green));
        QCOMPARE(QColor(normal.pixel(35, 51)), QColor(Qt::green));
        QCOMPARE(qAlpha(normal.pixel(35, 52)), 0);
        const QImage selected = icon.pixmap(QSize(70, 70), QIcon::Selected, QIcon::Off).toImage();
        QVERIFY(qBlue(selected.pixel(35, 35)) > 0 && qGreen(selected.pixel(35, 35)) < 255);
        // This point lies in the margin, where the normal icon is fully transparent. An alpha of
        // 30 shows that the tint covers the whole square and not just the picture.
        QCOMPARE(qAlpha(selected.pixel(35, 5)), 30);
    }

    // ---- Closing, launcher --------------------------------------------------------

    void closing_data()
    {
        QTest::addColumn<int>("how"); // 0 Cancel, 1 Escape, 2 close button
        QTest::addColumn<quint32>("paper");
        // Cancel clears the paper mask to 0, while Escape and the close button leave the caller's
        // 0x3f as it was. The three ways share the return value 0 and the untouched path.
        QTest::newRow("Cancel") << 0 << quint32(0);
        QTest::newRow("Escape") << 1 << quint32(0x3f);
        QTest::newRow("close button") << 2 << quint32(0x3f);
    }
    void closing()
    {
        QFETCH(int, how);
        QFETCH(quint32, paper);
        Fixture fx(2);
        fx.Frame(1, "Season", "Season", "a.png", 0);
        // A marker value that no template path equals, to show that closing without OK writes no
        // path.
        fx.info.strTemplatePath = "keep";
        // Has to be in place before the launcher is called, because that call returns only once
        // the dialog is closed. The script receives the dialog and closes it in the way under
        // test.
        tessel::ScopedPromptScript script([how](QDialog* p) {
            if (how == 0)
                Child<QPushButton>(*p, "CancelButton")->click();
            else if (how == 1)
                QTest::keyClick(p, Qt::Key_Escape);
            else
                p->close();
        });
        QCOMPARE(RunSelectTemplateDialog(&fx.info, nullptr, Qt::WindowFlags()), 0);
        QCOMPARE(script.prompts(), 1);
        QCOMPARE(fx.info.dwPaperSize, paper);
        QCOMPARE(fx.info.strTemplatePath, QString("keep"));
        // The launcher's dialog is gone by now, and its named connection has to be gone with it.
        QVERIFY(!QSqlDatabase::contains(CSelectTemplateDialog::ConnectionName()));
    }

    void launcherWithoutRecord()
    {
        // The script does nothing, since no dialog may appear: without a record the launcher
        // returns -1 at once, which a caller can tell from 0 for cancelled and 1 for accepted.
        tessel::ScopedPromptScript script([](QDialog*) {});
        QCOMPARE(RunSelectTemplateDialog(nullptr, nullptr, Qt::WindowFlags()), -1);
        QCOMPARE(script.prompts(), 0);
    }

    void launcherAccepts()
    {
        Fixture fx(2);
        fx.Frame(1, "Season", "Season", "a.png", 0);
        const QString path = Fixture::Picture(fx.FramePath("P4x6", "Season", "a.png"), 30, 20);
        tessel::ScopedPromptScript script([](QDialog* p) {
            // The row comes first because OK is disabled until something is chosen, and click() on
            // a disabled button does nothing; the dialog would then stay open.
            ClickRow(*p, 0);
            Child<QPushButton>(*p, "OkButton")->click();
        });
        QCOMPARE(RunSelectTemplateDialog(&fx.info, nullptr, Qt::WindowFlags()), 1);
        QCOMPARE(fx.info.strTemplatePath, path);
        QCOMPARE(fx.info.dwPaperSize, quint32(0x01));
    }

    // ---- Widgets and skins ---------------------------------------------------------

    void widgetsPerType()
    {
        Fixture frame(2), id(1);
        // Only the frame dialog is pointed at the program folder. The ID dialog keeps the empty
        // temporary folder, which is how the two window titles at the end come to differ.
        frame.info.strAppFolder = tessel::ProgramFolder(); // its English translations
        frame.info.bLanguage = 1;
        CSelectTemplateDialog f(&frame.info), i(&id.info);
        QVERIFY(Child<QComboBox>(f, "TopicNameComboBox"));
        QVERIFY(!Child<QComboBox>(f, "RegionNameComboBox") && !Child<QComboBox>(f, "ApplicationComboBox"));
        QVERIFY(!Child<QComboBox>(i, "TopicNameComboBox"));
        QVERIFY(Child<QComboBox>(i, "RegionNameComboBox") && Child<QComboBox>(i, "ApplicationComboBox"));
        QCOMPARE(f.size(), QSize(560, 600));
        // The station's skin places every widget inside the dialog, none at
        // the corner; the preview has the skin's size.
        for (QWidget* w : f.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY2(QRect(0, 0, 560, 600).contains(w->geometry()), qPrintable(w->objectName()));
            // A widget that was given no position stays at (0, 0), so this catches one the skin
            // does not place. The loop takes direct children, whose coordinates are relative to
            // the dialog itself.
            QVERIFY2(w->pos() != QPoint(0, 0), qPrintable(w->objectName()));
        }
        auto* pPreview = Child<QLabel>(f, "ShowTemplateLabel");
        QCOMPARE(pPreview->pixmap().size(), pPreview->size());
        QCOMPARE(f.windowTitle(), QString("Choose a Template")); // "DialogTitle"
        QCOMPARE(i.windowTitle(), QString("Template"));          // no translation file there
    }

    void skinFiles_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("sheet");
        // The sheet is the common file, a line break, and the language's file. 0, 1, 18 and 99
        // lead to the English file and 2 to the German one.
        QTest::newRow("0") << 0 << "C\nENG";
        QTest::newRow("1") << 1 << "C\nENG";
        QTest::newRow("18") << 18 << "C\nENG";
        QTest::newRow("99") << 99 << "C\nENG";
        QTest::newRow("2") << 2 << "C\nGER";
        QTest::newRow("17 (a NUL byte)") << 17 << "C\nTU";
    }
    void skinFiles()
    {
        QFETCH(int, language);
        QFETCH(QString, sheet);
        QTemporaryDir skins;
        const QString folder = skins.path() + "/Skins/CSelectTemplateDialog/";
        QDir().mkpath(folder);
        auto write = [&](const char* name, const QByteArray& text) {
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write("common.qss", "C");
        write("skin_eng.qss", "ENG");
        write("skin_ger.qss", "GER");
        // The length is given because QByteArray would otherwise stop at the NUL. The file really
        // holds five bytes, and the expected sheet shows that the text is taken up to the NUL,
        // "TU".
        write("skin_tur.qss", QByteArray("TU\0RK", 5));
        const QString saved = QDir::currentPath();
        // The dialog looks for Skins below the current folder, so the change has to come before it
        // is built.
        QVERIFY(QDir::setCurrent(skins.path()));
        Fixture fx(2);
        fx.info.bLanguage = uchar(language);
        {
            CSelectTemplateDialog d(&fx.info);
            QCOMPARE(d.styleSheet(), sheet);
        }
        // The current folder belongs to the whole process, and later tests need the program
        // folder's skins again.
        QVERIFY(QDir::setCurrent(saved));
    }

    // ---- ID mode ----------------------------------------------------------------

    void idLists()
    {
        Fixture fx(1);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "1x4", "a.kvs", 0);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "2x4", "b.kvs", 1);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "hidden", "c.kvs", 999);
        // Canada has nothing but a hidden row. It still appears in the application box, and
        // choosing it gives an empty table.
        fx.Id(1, "America", "CA", "Canada", "50x70mm", "Visa", "50x70mm", "only999", "d.kvs", 999);
        // Asia's one row has UserDefine 99, and unlike 999 above this keeps it out of the lists
        // altogether: its area is not offered.
        fx.Id(1, "Asia", "JP", "Japan", "30x40mm", "Visa", "30x40mm", "x", "e.kvs", 99);
        fx.Id(5, "Europe", "DE", "Germany", "35x45mm", "Passport", "35x45mm", "x", "f.kvs", 0);
        fx.Id(12, "Europe", "DE", "Germany", "35x45mm", "Passport", "35x45mm", "x", "g.kvs", 0);
        CSelectTemplateDialog d(&fx.info);
        // No frames at all: the ID papers come from the ID templates.
        QCOMPARE(Texts(Child<QComboBox>(d, "PhotoSizeComboBox")), (QStringList{"4x6", "8x10"}));
        // The box shows the Area column, "America", and not the region names. Those appear in the
        // application box, joined with the application as "USA-Passport".
        QCOMPARE(Texts(Child<QComboBox>(d, "RegionNameComboBox")), QStringList{"America"});
        QCOMPARE(Texts(Child<QComboBox>(d, "ApplicationComboBox")), (QStringList{"USA-Passport", "Canada-Visa"}));
        // A row's text is the application, the size and the group name joined by spaces.
        QCOMPARE(Rows(d), (QStringList{"Passport 35x53mm 1x4", "Passport 35x53mm 2x4"}));
        Child<QComboBox>(d, "ApplicationComboBox")->setCurrentIndex(1);
        QVERIFY(Rows(d).isEmpty());
        // A new paper refills the boxes below it in turn, area, then application, then table, and
        // leaves no row selected, so OK stays disabled.
        Child<QComboBox>(d, "PhotoSizeComboBox")->setCurrentIndex(1);
        QCOMPARE(Texts(Child<QComboBox>(d, "RegionNameComboBox")), QStringList{"Europe"});
        QCOMPARE(Rows(d), QStringList{"Passport 35x45mm x"});
        QVERIFY(Child<QTableWidget>(d, "TemplateTableWidget")->selectedItems().isEmpty());
        QVERIFY(!OkEnabled(d));
    }

    void idWithoutPaperBits()
    {
        // 0x40 is bit 6, just above the six bits of 0x3f. The mask is not zero, yet it names no
        // listed paper, and the lists have to stay empty.
        Fixture fx(1, 0x40);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "1x4", "a.kvs", 0);
        CSelectTemplateDialog d(&fx.info);
        QVERIFY(Texts(Child<QComboBox>(d, "PhotoSizeComboBox")).isEmpty());
        QVERIFY(Texts(Child<QComboBox>(d, "RegionNameComboBox")).isEmpty());
        QVERIFY(Rows(d).isEmpty());
        QVERIFY(!OkEnabled(d));
    }

    void idSameShownNames()
    {
        // Both rows appear as "USA-Passport" in the application box and differ only in size, group
        // and file. Looking an entry up by its text would find the first one both times, so the
        // second pass shows that the entry itself is used.
        Fixture fx(1);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "one", "a.png", 0);
        fx.Id(1, "America", "US", "USA", "40x50mm", "Passport", "40x50mm", "two", "b.png", 0);
        Fixture::Picture(fx.IdPath("US", "35x53mm", "a.png"), 20, 30);
        Fixture::Picture(fx.IdPath("US", "40x50mm", "b.png"), 20, 30);
        auto* pApps = static_cast<QComboBox*>(nullptr);
        const QStringList rows[] = {{"Passport 35x53mm one"}, {"Passport 40x50mm two"}};
        const QString paths[] = {fx.IdPath("US", "35x53mm", "a.png"), fx.IdPath("US", "40x50mm", "b.png")};
        for (int app = 0; app < 2; ++app) {
            MINILAB_SELECT_TEMPLATE_INFO info = fx.info;
            CSelectTemplateDialog d(&info);
            pApps = Child<QComboBox>(d, "ApplicationComboBox");
            QCOMPARE(Texts(pApps), (QStringList{"USA-Passport", "USA-Passport"}));
            pApps->setCurrentIndex(app);
            QCOMPARE(Rows(d), rows[app]);
            ClickRow(d, 0);
            QVERIFY(OkEnabled(d));
            Invoke(d, "ok");
            QCOMPARE(info.strTemplatePath, paths[app]);
            QCOMPARE(info.dwPaperSize, quint32(0x01));
        }
    }

    void idOkNeedsAPicture()
    {
        Fixture fx(1);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "1x4", "a.png", 0);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "2x4", "missing.png", 0);
        fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "3x4", "broken.png", 0);
        Fixture::Picture(fx.IdPath("US", "35x53mm", "a.png"), 20, 30);
        // Can be opened for writing because Picture has just made the folder; QFile::open creates
        // the file but no folders.
        QFile broken(fx.IdPath("US", "35x53mm", "broken.png"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        CSelectTemplateDialog d(&fx.info);
        // Unlike a frame, an ID template needs a picture that can be read. The usable row is
        // clicked first, so the next clicks also have to switch OK off again.
        const bool usable[] = {true, false, false};
        for (int row = 0; row < 3; ++row) {
            ClickRow(d, row);
            QCOMPARE(OkEnabled(d), usable[row]);
        }
        // The unreadable file was clicked last. Grey in the middle means that the red picture of
        // the first row was cleared away.
        const QImage shown = Child<QLabel>(d, "ShowTemplateLabel")->pixmap().toImage();
        QCOMPARE(QColor(shown.pixel(shown.rect().center())), QColor(Qt::gray));
    }

    void recentLabel_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("application");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("label");
        // The area and the application as the lists name them, whole.
        QTest::newRow("12 characters") << "Twelve chars" << "Passport" << true << "4x6\nTwelve chars\nPassport";
        QTest::newRow("13 characters") << "Thirteen char" << "Thirteen apps" << true << "4x6\nThirteen char\nThirteen apps";
        QTest::newRow("the shipped names") << "North America" << "Passport and visa" << true
                                           << "4x6\nNorth America\nPassport and visa";
        // With no database row for the path, the area and application lines are empty but their
        // line breaks stay. The picture itself still exists, so the entry can be chosen and
        // accepted.
        QTest::newRow("row deleted") << "America" << "Passport" << false << "4x6\n\n";
    }
    void recentLabel()
    {
        QFETCH(QString, area);
        QFETCH(QString, application);
        QFETCH(bool, row);
        QFETCH(QString, label);
        Fixture fx(1);
        if (row)
            fx.Id(1, area, "US", "USA", "35x53mm", application, "35x53mm", "1x4", "a.png", 0);
        // Keeps one template in the database when the tested row is left out. Its region "XX" is
        // not in the recent path, so it cannot supply the label.
        fx.Id(1, "Other", "XX", "Other", "10x10mm", "Other", "10x10mm", "1x1", "z.png", 0);
        fx.info.lstRecently = {Fixture::Picture(fx.IdPath("US", "35x53mm", "a.png"), 20, 30)};
        CSelectTemplateDialog d(&fx.info);
        QVERIFY(!OkEnabled(d));
        ClickRecent(d, 0);
        QCOMPARE(Child<QLabel>(d, "TemplatePaperSizeLabel")->text(), label);
        QVERIFY(OkEnabled(d));
        Invoke(d, "ok");
        QCOMPARE(fx.info.strTemplatePath, fx.info.lstRecently.first());
    }

    // A name wider than the label ends in an ellipsis at the label's edge;
    // the tool tip holds it whole.
    void recentLabelTooWide()
    {
        const QString strArea = "Region of a name that is far wider than the label shows";
        Fixture fx(1);
        fx.Id(1, strArea, "US", "USA", "35x53mm", "Passport", "35x53mm", "1x4", "a.png", 0);
        fx.info.lstRecently = {Fixture::Picture(fx.IdPath("US", "35x53mm", "a.png"), 20, 30)};
        CSelectTemplateDialog d(&fx.info);
        // The text is shortened by measured width, so the dialog is shown first and the label is
        // measured as it appears on the screen.
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ClickRecent(d, 0);
        auto* pLabel = Child<QLabel>(d, "TemplatePaperSizeLabel");
        const QStringList lines = pLabel->text().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("4x6"));
        // chopped(1) takes the ellipsis off, and what remains has to be the unchanged beginning of
        // the name.
        QVERIFY2(lines[1].endsWith(QChar(0x2026)) && strArea.startsWith(lines[1].chopped(1)), qPrintable(lines[1]));
        // More than 12 characters must remain, so a cut at a fixed count of 12 would fail even
        // though it fits the width.
        QVERIFY(lines[1].size() > 12);
        QVERIFY(pLabel->fontMetrics().horizontalAdvance(lines[1]) <= pLabel->contentsRect().width());
        QCOMPARE(lines[2], QStringLiteral("Passport"));
        QCOMPARE(pLabel->toolTip(), "4x6\n" + strArea + "\nPassport");
    }

    void preselect_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("shortPath");
        QTest::newRow("frame") << 2 << false;
        QTest::newRow("frame, 6 parts") << 2 << true;
        QTest::newRow("ID") << 1 << false;
        QTest::newRow("ID, 7 parts") << 1 << true;
    }
    void preselect()
    {
        QFETCH(int, type);
        QFETCH(bool, shortPath);
        // The braces matter: with parentheses, Fixture fx(uchar(type)) would declare a function
        // taking a uchar named type instead of making an object.
        Fixture fx{uchar(type)};
        QString path;
        if (type == 2) {
            fx.Frame(1, "Season", "Season", "a.png", 0);
            // A different group comes first on the wanted paper, and y.png stands before z.png.
            // Paper, group and row therefore each have to be found from the path; taking the first
            // entry would be wrong for all three.
            fx.Frame(12, "Big", "Big", "x.png", 0);
            fx.Frame(12, "Kids", "KidsDir", "y.png", 0);
            fx.Frame(12, "Kids", "KidsDir", "z.png", 0);
            path = Fixture::Picture(fx.FramePath("P8x10", "KidsDir", "z.png"), 20, 20);
        } else {
            fx.Id(1, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "1x4", "a.png", 0);
            fx.Id(12, "America", "US", "USA", "35x53mm", "Passport", "35x53mm", "1x4", "a.png", 0);
            fx.Id(12, "Europe", "DE", "Germany", "35x45mm", "Passport", "35x45mm", "1x2", "b.png", 0);
            fx.Id(12, "Europe", "DE", "Germany", "35x45mm", "Passport", "35x45mm", "1x4", "c.png", 0);
            path = fx.info.strAppFolder + "/Template/ID/P8x10/DE/35x45mm/c.png";
            Fixture::Picture(path, 20, 20);
        }
        // Keeps the last parts of the path. For the frame, six parts give
        // app/Template/Frame/P8x10/KidsDir/z.png, and for the ID template seven give
        // app/Template/ID/P8x10/DE/35x45mm/c.png.
        fx.info.strTemplatePath = shortPath ? path.section('/', -(type == 2 ? 6 : 7)) : path;
        CSelectTemplateDialog d(&fx.info);
        auto* pTable = Child<QTableWidget>(d, "TemplateTableWidget");
        if (shortPath) {
            // A path that is too short selects nothing: the lists open on their first paper, and
            // no row is marked although the file's name is in the database.
            QCOMPARE(Child<QComboBox>(d, "PhotoSizeComboBox")->currentText(), QString("4x6"));
            QVERIFY(pTable->selectedItems().isEmpty());
            QVERIFY(!OkEnabled(d));
            return;
        }
        QCOMPARE(Child<QComboBox>(d, "PhotoSizeComboBox")->currentText(), QString("8x10"));
        QCOMPARE(pTable->selectedItems().size(), 1);
        QCOMPARE(pTable->selectedItems().first()->row(), 1);
        QVERIFY(OkEnabled(d));
        const QImage shown = Child<QLabel>(d, "ShowTemplateLabel")->pixmap().toImage();
        // Red is the default colour of Picture, so the preselected template has been drawn without
        // a click.
        QCOMPARE(QColor(shown.pixel(shown.rect().center())), QColor(Qt::red));
        // Any list change leaves no row selected and OK disabled.
        Child<QComboBox>(d, "PhotoSizeComboBox")->setCurrentIndex(0);
        QVERIFY(pTable->selectedItems().isEmpty());
        QVERIFY(!OkEnabled(d));
    }

    // ---- Safety -------------------------------------------------------------------

    void ownConnection()
    {
        Fixture fx(2);
        fx.Frame(1, "Season", "Season", "a.png", 0);
        QTemporaryDir other;
        const QString otherFile = other.path() + "/other.sqlite";
        {
            // Without a name this opens Qt's default connection, standing in for one that the rest
            // of a program uses. The dialog must neither replace nor close it.
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
            db.setDatabaseName(otherFile);
            QVERIFY(db.open());
            {
                CSelectTemplateDialog d(&fx.info);
                QCOMPARE(Rows(d), QStringList{"a.png"});
            }
            // The false keeps Qt from reopening a closed connection, which would hide that the
            // dialog had closed it.
            QSqlDatabase after = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            QVERIFY(after.isOpen());
            QCOMPARE(after.databaseName(), otherFile);
            QVERIFY(QSqlQuery(after).exec("CREATE TABLE t (a INTEGER)"));
            after.close();
        }
        // Comes after the block, once both handles to the connection are gone.
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        QVERIFY(!QSqlDatabase::contains(CSelectTemplateDialog::ConnectionName()));
    }

    void databaseFails()
    {
        Fixture fx(2);
        // SQLite creates a missing file but not a missing folder, so opening fails. The last check
        // makes sure that no database was left there.
        fx.info.strDbFile = fx.dir.path() + "/no/such/Setting.sqlite";
        fx.info.lstRecently = {"x"};
        tessel::test::MessageRecorderScope messages;
        // Tells apart a script that did not run, -1, from a disabled button, 0.
        int okEnabled = -1;
        tessel::ScopedPromptScript script([&](QDialog* p) {
            auto* pOk = Child<QPushButton>(*p, "OkButton");
            okEnabled = pOk->isEnabled();
            // Calls the slot directly, past the disabled button, to check that ok itself refuses
            // while nothing is chosen.
            QMetaObject::invokeMethod(p, "ok");
            QVERIFY(p->isVisible() || p->result() != 1);
            Child<QPushButton>(*p, "CancelButton")->click();
        });
        QCOMPARE(RunSelectTemplateDialog(&fx.info, nullptr, Qt::WindowFlags()), 0);
        QCOMPARE(messages.texts(), QStringList{"Open database fail!!"});
        QCOMPARE(okEnabled, 0);
        QCOMPARE(fx.info.dwPaperSize, quint32(0));
        QCOMPARE(fx.info.lstRecently, QStringList{"x"});
        QVERIFY(fx.info.strTemplatePath.isEmpty());
        QVERIFY(!QFile::exists(fx.info.strDbFile));
    }

    void namesLeavingTheFolder_data()
    {
        // The folder and file names come from the database. The cases put a separator or ".." into
        // one of them, so the joined path would leave the group's own folder or go deeper.
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        QTest::newRow("file ../x") << "Season" << "../x.png";
        QTest::newRow("file a/b") << "Season" << "a/b.png";
        QTest::newRow("group ../x") << "../x" << "a.png";
        QTest::newRow("group a/b") << "a/b" << "a.png";
        QTest::newRow("group ..") << ".." << "a.png";
    }
    void namesLeavingTheFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        Fixture fx(2);
        fx.Frame(1, "Season", folder, file, 0);
        Fixture::Picture(fx.info.strAppFolder + "/Template/Frame/P4x6/" + folder + "/" + file, 20, 20);
        CSelectTemplateDialog d(&fx.info);
        QCOMPARE(Rows(d).size(), 1);
        ClickRow(d, 0);
        // A frame needs no file to enable OK, as frameRowsAndPaths shows, so here it is the name
        // that keeps the button off. The row is still listed, and calling ok directly does not
        // accept it either.
        QVERIFY(!OkEnabled(d));
        Invoke(d, "ok");
        QCOMPARE(d.result(), 0);
        QVERIFY(fx.info.lstRecently.isEmpty());
        const QImage shown = Child<QLabel>(d, "ShowTemplateLabel")->pixmap().toImage();
        QCOMPARE(QColor(shown.pixel(shown.rect().center())), QColor(Qt::gray));
    }

    void pluginFromProgramFolder()
    {
        Fixture fx(2);
        // A library named like the picture reader in the request's folder.
        QDir().mkpath(fx.info.strAppFolder);
        // Covers the file names under which Linux and Windows would look for the library, with and
        // without prefix and suffix. Loading one of these would fail, as they hold plain text.
        for (const char* name : {"CKvImgRW5.so", "libCKvImgRW5.so", "CKvImgRW5.dll", "CKvImgRW5"}) {
            QFile f(fx.info.strAppFolder + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a library");
        }
        fx.info.lstRecently = {Fixture::Picture(fx.FramePath("P4x6", "S", "r.png"), 20, 20)};
        tessel::test::MessageRecorderScope messages;
        CSelectTemplateDialog d(&fx.info);
        QCOMPARE(RecentPaths(d), fx.info.lstRecently); // the program folder's reader drew it
        // No message was raised either, so the reader was found without first stumbling over the
        // files in the request's folder.
        QCOMPARE(messages.count(), 0);
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSelectTemplate)
#include "tst_select_template.moc"
