// The ID layout creator's dialog with the real scene and view plug-ins:
// the entry point as a host loads it, the form, the handler chains as an
// operator's changes run them, the preview's pixels, the view and texts.
// Every box is answered by the prompt-layer script, which records its text.

#include "CKVIDCtr5.h"
#include "CKvMonScene5.h"
#include "CKvMonView5.h"
#include "CreateDlg.h"
#include "IdLayoutRules.h"
#include "KVTool5.h"
#include "LayoutDlg.h"
#include "PromptLayer.h"
#include "TestSupport.h"
#include "TesselPlaces.h"
#include "ui_CreateDlg.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLibrary>
#include <QMessageBox>
#include <QPainter>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

// The dialog's working state, for the checks.
class CreateDlgProbe
{
public:
    // Holds a plain pointer and owns nothing, so the dialog has to outlive its probe. The tests
    // declare the probe after the dialog for that reason.
    explicit CreateDlgProbe(CreateDlg* pDlg) : d(pDlg) {}
    Ui_CreateDlg& ui() { return *d->m_pUi; }
// The parentheses around d->name make decltype(auto) return a reference instead of a copy. So a
// test can write a field as well (p.m_iID1AreaWidth() = 200), and the condition tables come
// through as real arrays that FillConditions accepts.
#define PROBE(name) \
    decltype(auto) name() { return (d->name); }
    PROBE(m_iUnit)
    PROBE(m_iID1Width)
    PROBE(m_iID1Height)
    PROBE(m_iID1MaxCount)
    PROBE(m_iID2MaxCount)
    PROBE(m_iID1AreaWidth)
    PROBE(m_iID1AreaHeight)
    PROBE(m_iID2AreaWidth)
    PROBE(m_iID2AreaHeight)
    PROBE(m_iLayoutPercent)
    PROBE(m_iGroupCount)
    PROBE(m_cLastID1Group)
    PROBE(m_cGroup)
    PROBE(m_iIDInterval)
    PROBE(m_iID1WhiteBorder)
    PROBE(m_strID1Condition)
    PROBE(m_strID2Condition)
    PROBE(m_pLayoutDlg)
    PROBE(m_pMonScene)
    PROBE(m_pMonView)
    PROBE(m_boPresetIDSize)
    PROBE(m_boInitOK)
    PROBE(m_strMsgOverScale)
    PROBE(m_strMsgInitialError)
    PROBE(m_strMsgSaveFailed)
    PROBE(m_strAbsNone)
    PROBE(m_strRelNone)
    PROBE(m_fShownIDWidth)
    PROBE(m_iID1Left)
    PROBE(m_iID1Top)
#undef PROBE
    void ShowIdSizeInView(float w, float h) { d->ShowIdSizeInView(w, h); }
    CreateDlg* d;
};

namespace {

// Answers every box (Ok, or the next queued answer) and records its text
// and title; the dialog itself is handed to onDialog.
class Boxes
{
public:
    // The handler keeps this object's address, so a Boxes must stay where it was made; the test
    // class holds it through a unique_ptr.
    Boxes()
        : m_scope([this](QDialog* p) { Handle(p); })
    {
    }
    QStringList texts;
    QStringList titles;
    // Used up from the front, one for each message box. With the queue empty a box gets its
    // default button.
    QStringList answers;
    // Called while the dialog runs, that is inside the ShowDlg call of the test, so it can type
    // and click as an operator would. It has to be set before ShowDlg.
    std::function<void(QDialog*)> onDialog;
    int dialogsRun = 0;

private:
    // Splits the two kinds of dialog: a message box is recorded and answered here and isn't
    // counted, any other dialog is counted and passed to onDialog. That's why refused set-ups show
    // a box text but leave dialogsRun at 0.
    void Handle(QDialog* p)
    {
        if (auto* box = qobject_cast<QMessageBox*>(p)) {
            texts << box->text();
            titles << box->windowTitle();
            // Taken even if the text matches no button, so a wrong answer isn't kept for the next
            // box.
            const QString a = answers.isEmpty() ? QString() : answers.takeFirst();
            QAbstractButton* b = nullptr;
            if (a == "Yes")
                b = box->button(QMessageBox::Yes);
            else if (a == "No")
                b = box->button(QMessageBox::No);
            // Reached without an answer, with one other than Yes or No, or when the box lacks the
            // wanted button. The default button comes first, then Ok; if the box has neither,
            // nothing is clicked.
            if (!b)
                b = box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton())
                                         : box->button(QMessageBox::Ok);
            if (b)
                b->click();
            return;
        }
        ++dialogsRun;
        if (onDialog)
            onDialog(p);
    }
    // Declared last, so it is built after the lists its handler writes to and destroyed before
    // them. Keep it at the end when adding members.
    tessel::ScopedPromptScript m_scope;
};

// The smallest record that the dialog accepts. The braces value-initialise the fields not set
// here, and the tests build on that: unit 0 is millimetres, layout type 0 splits the paper's
// width, and paper size 1 is the 4 x 6 sheet. Tests change single fields from here.
tagN480_IDCreator NewRecord()
{
    tagN480_IDCreator r{};
    r.bLanguage = 1;
    r.bPrinterType = 1;
    r.bPaperSize = 1;
    return r;
}

// Flattens the record into strings so that one QCOMPARE covers it and names the first index that
// differs. A field added to the record needs a place here too, or the "record unchanged" checks
// won't see it.
QStringList RecordFields(const tagN480_IDCreator& r)
{
    QStringList f;
    // The byte fields go through a number, otherwise they would be taken as characters.
    for (unsigned char b : {r.bLanguage, r.boUsePrintArea, r.bOrientation, r.bLayoutType, r.bOpenMode,
                            r.bPrinterType, r.bPaperSize, r.bUnit})
        f << QString::number(b);
    f << r.strWorkingFolder << r.strFolder << r.strIDFile << r.strFileName << r.strSizeMM << r.strSizeInch
      << r.strGroupLayout << r.strID1Width << r.strID1Height << r.strID2Width << r.strID2Height;
    return f;
}

// The item texts in index order, so a comparison checks their number and order too.
QStringList Items(QComboBox* c)
{
    QStringList s;
    for (int i = 0; i < c->count(); ++i)
        s << c->itemText(i);
    return s;
}

// Taking the table by reference to an array keeps both dimensions, which the range-for loops need;
// a plain pointer parameter would lose them.
void FillConditions(QString (&table)[CreateDlg::kGroupRows][CreateDlg::kConditionTexts], const QString& v)
{
    for (auto& row : table)
        for (QString& t : row)
            t = v;
}

// True only if every cell of every row equals v, so a single row that was cleared or left over is
// enough to fail a check.
bool AllConditions(QString (&table)[CreateDlg::kGroupRows][CreateDlg::kConditionTexts], const QString& v)
{
    for (auto& row : table)
        for (QString& t : row)
            if (t != v)
                return false;
    return true;
}

// A working folder with the program folder's plug-ins and its own
// "Translate" folder.
class WorkingFolder
{
public:
    // With bPlugins false the folder holds just "Translate", and a test links the plug-ins it
    // wants by hand. The links point into the built program folder, so nothing is copied.
    explicit WorkingFolder(bool bPlugins = true)
    {
        QDir().mkpath(m_dir.path() + "/Translate");
        if (bPlugins)
            for (const char* name : {"CKvMonScene5", "CKvMonView5"})
                Link(name);
    }
    void Link(const char* pszName)
    {
        const QString strFile = QString::fromLatin1(pszName) + ".so";
        QFile::link(tessel::test::BuiltProgramFolder() + "/" + strFile, m_dir.path() + "/" + strFile);
    }
    // QVERIFY returns only from this helper; the calling test would run on, though already marked
    // as failed. The file closes at the end of the function, so its bytes are on disk before a
    // dialog reads them.
    void Translation(const QString& strName, const QByteArray& body)
    {
        QFile f(m_dir.path() + "/Translate/" + strName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QString path() const { return m_dir.path(); }

private:
    // Removes the folder when destroyed. Declare a WorkingFolder before the dialog that uses it,
    // so that it goes last.
    QTemporaryDir m_dir;
};

// Wraps the keys in one "CreateDlg" section. What is passed as more lands after that section's
// end, which is how textLookupRules adds a second section of the same name.
QByteArray Section(const QByteArray& keys, const QByteArray& more = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n  <Section Name=\"CreateDlg\">\n" + keys +
           "  </Section>\n" + more + "</Kelv>\n";
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with init before and cleanup
// after each one, and for each row where a slot has a matching _data slot. Recorded boxes and
// messages therefore start empty for every test and every row.
class TestIdCreatorDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt's synchronous signals, which the handler chains rely on.
    void qtRunsSlotsInsideTheSetter();

    // Entry point and construction.
    void exportsOnlyTheFactory();
    void exitGivesFalseAndLeavesTheRecord();
    void twoCallsAreIndependent();
    void currentFolderUnchangedAndEmptyWorkingFolder();
    void presetsInInchesLockTheSizes();
    void presetOfBothSizesFitsInHalves();
    void refusedSetUps_data();
    void refusedSetUps();
    void missingPlugins_data();
    void missingPlugins();

    // Form.
    void formWidgets();
    void formSettingsAndTabChain();
    void formConnectsByNameLast();
    void dialogSlotsInOrderAndConnected();
    void applyIsTheDefaultButton();

    // Handler chains.
    void sizesCountAndGroup();
    void refusedKeystrokeAndOverScale();
    void changedSizeClearsItsConditions();
    void clearingTheWidthDisables();
    void minimumOnLeavingAField_data();
    void minimumOnLeavingAField();
    void focusMoveRunsLostFocusOnce();
    void unitChange();
    void bordersAndInterval();
    void sliders_data();
    void sliders();
    void otherSliderAndMendedUnitChange();
    void printAreaLocks();
    void hiddenWidgetsStayHidden();
    void skinShowsLabelsWholeAndTheFaceWidthBox();
    void heldBlockCountsAllPhotos();

    // Preview.
    void previewPixels();
    void previewLetters();
    void previewLetterPixels();
    void previewPlainDrawing_data();
    void previewPlainDrawing();
    void previewStops();
    void previewRepaintsWhatChanged();

    // View and language.
    void sizeInView();
    void languageChange();

    // Texts.
    void textsByLanguage_data();
    void textsByLanguage();
    void textLookupRules();

private:
    // The dialog gets a pointer to m_record, not to the argument, so the record lives as long as
    // the test object. A second Make in the same test overwrites it in place; the tests finish
    // checking the first dialog before making another.
    std::unique_ptr<CreateDlg> Make(const tagN480_IDCreator& r);
    tagN480_IDCreator m_record;
    std::unique_ptr<Boxes> m_boxes;
    std::unique_ptr<tessel::test::MessageRecorderScope> m_messages;
};

void TestIdCreatorDialog::init()
{
    m_messages = std::make_unique<tessel::test::MessageRecorderScope>();
    m_boxes = std::make_unique<Boxes>();
}

void TestIdCreatorDialog::cleanup()
{
    // Reverse order of init: the box script goes first, the message recorder after it.
    m_boxes.reset();
    m_messages.reset();
}

std::unique_ptr<CreateDlg> TestIdCreatorDialog::Make(const tagN480_IDCreator& r)
{
    m_record = r;
    return std::make_unique<CreateDlg>(&m_record, nullptr);
}

// Pins down the two Qt habits that the dialog's handlers build on: a setter runs its slots before
// it returns, and setting a value that is already there runs nothing. The second one ends the
// chain when a handler writes an accepted text back.
void TestIdCreatorDialog::qtRunsSlotsInsideTheSetter()
{
    QLineEdit edit;
    int iRuns = 0;
    QString strSeen;
    connect(&edit, &QLineEdit::textChanged, [&](const QString& s) {
        ++iRuns;
        strSeen = s;
    });
    edit.setText("35");
    QCOMPARE(iRuns, 1);
    QCOMPARE(strSeen, QString("35"));
    edit.setText("35");
    QCOMPARE(iRuns, 1);
    QComboBox combo;
    int iIndexRuns = 0;
    connect(&combo, &QComboBox::currentIndexChanged, [&](int) { ++iIndexRuns; });
    combo.addItem("a"); // the first item becomes current
    combo.addItem("b");
    QCOMPARE(iIndexRuns, 1);
    combo.setCurrentIndex(0);
    QCOMPARE(iIndexRuns, 1);
    // Clearing moves the current index from 0 to -1, and that counts as a change.
    combo.clear();
    QCOMPARE(iIndexRuns, 2);
    QSlider slider;
    int iValueRuns = 0;
    connect(&slider, &QSlider::valueChanged, [&](int) { ++iValueRuns; });
    slider.setValue(slider.value());
    QCOMPARE(iValueRuns, 0);
}

// Loads the library directly, without CKVTool5, because here the symbol table itself is checked.
void TestIdCreatorDialog::exportsOnlyTheFactory()
{
    QLibrary lib(tessel::test::BuiltProgramFolder() + "/CKVIDCtr5.so");
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    auto create = reinterpret_cast<CreateOneRZ7Class>(lib.resolve("CreateClassOnce"));
    QVERIFY(create);
    // A null argument must give null back and not crash.
    QCOMPARE(create(nullptr), nullptr);
    // The mangled names of ShowDlg and of the constructor. Neither may resolve: a host reaches the
    // class through CreateClassOnce and its virtual calls, so the library exposes nothing else of
    // it.
    QVERIFY(!lib.resolve("_ZN9CKVIDCtr57ShowDlgEP17tagN480_IDCreator"));
    QVERIFY(!lib.resolve("_ZN9CKVIDCtr5C1EPv"));
    lib.unload();
}

void TestIdCreatorDialog::exitGivesFalseAndLeavesTheRecord()
{
    CKVTool5 tool;
    // The host's name ends in .dll, while exportsOnlyTheFactory loads the library as CKVIDCtr5.so.
    // The test depends on CreateRZ7Class accepting the .dll name.
    CKVIDCtr5* p = static_cast<CKVIDCtr5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVIDCtr5.dll"));
    QVERIFY(p);
    tagN480_IDCreator r = NewRecord();
    r.strFileName = "before.kvs";
    // Taken before the call, since ShowDlg gets the record itself and could write to it.
    const QStringList before = RecordFields(r);
    m_boxes->onDialog = [](QDialog* d) {
        d->findChild<QLineEdit*>("ID1Width")->setText("35");
        d->findChild<QLineEdit*>("ID1Height")->setText("45");
        d->findChild<QPushButton*>("ExitBttn")->click();
    };
    QVERIFY(!p->ShowDlg(&r));
    QCOMPARE(m_boxes->dialogsRun, 1);
    QCOMPARE(RecordFields(r), before);
    // Leaving with sizes typed asks no question and shows no warning.
    QVERIFY(m_boxes->texts.isEmpty());
    tool.ReleaseRZ7Class(&p);
}

// The same object shows its dialog twice. The first run leaves typed sizes and the inch unit
// behind; the second has to start from zero again.
void TestIdCreatorDialog::twoCallsAreIndependent()
{
    CKVTool5 tool;
    CKVIDCtr5* p = static_cast<CKVIDCtr5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVIDCtr5.dll"));
    QVERIFY(p);
    tagN480_IDCreator r = NewRecord();
    QStringList seen;
    m_boxes->onDialog = [&seen](QDialog* d) {
        auto* w = d->findChild<QLineEdit*>("ID1Width");
        seen << w->text() << d->findChild<QLineEdit*>("ID1PaperNum")->text();
        w->setText("35");
        d->findChild<QLineEdit*>("ID1Height")->setText("45");
        d->findChild<QComboBox*>("UnitComboBox")->setCurrentIndex(1); // answered Yes: cleared, inches
    };
    QVERIFY(!p->ShowDlg(&r));
    QVERIFY(!p->ShowDlg(&r));
    // Width and count as each run found them, two texts for each of two runs. Anything carried
    // over would show in the second pair.
    QCOMPARE(seen, QStringList({"0", "0", "0", "0"}));
    // The second box is also a check of the unit: were the second dialog still in inches, setting
    // index 1 would change nothing and ask nothing.
    QCOMPARE(m_boxes->texts, QStringList({"All values will be cleaned!", "All values will be cleaned!"}));
    tool.ReleaseRZ7Class(&p);
}

void TestIdCreatorDialog::currentFolderUnchangedAndEmptyWorkingFolder()
{
    QTemporaryDir elsewhere;
    const QString strBefore = QDir::currentPath();
    // An empty folder becomes the current one, so plug-ins looked up relative to it can't be found
    // by accident.
    QVERIFY(QDir::setCurrent(elsewhere.path()));
    CKVTool5 tool;
    CKVIDCtr5* p = static_cast<CKVIDCtr5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVIDCtr5.dll"));
    QVERIFY(p);
    // Both an empty working folder and "./" have to lead to the program's own plug-ins, not to
    // those of the current folder.
    for (const QString& strFolder : {QString(), QString("./")}) {
        tagN480_IDCreator r = NewRecord();
        r.strWorkingFolder = strFolder;
        bool boViewShown = false;
        m_boxes->onDialog = [&boViewShown](QDialog* d) {
            d->findChild<QLineEdit*>("ID1Width")->setText("35");
            d->findChild<QLineEdit*>("ID1Height")->setText("45");
            auto* view = d->findChild<QGraphicsView*>();
            // A scene is in the view only after both plug-ins loaded and a full size was shown, so
            // this one flag covers the whole path.
            boViewShown = view && view->scene();
        };
        QVERIFY(!p->ShowDlg(&r));
        QVERIFY(boViewShown);
        QCOMPARE(QDir::currentPath(), elsewhere.path());
    }
    QCOMPARE(m_messages->count(), 0);
    tool.ReleaseRZ7Class(&p);
    // The old folder is set again before the temporary one is removed at the end of the function.
    QDir::setCurrent(strBefore);
}

void TestIdCreatorDialog::presetsInInchesLockTheSizes()
{
    tagN480_IDCreator r = NewRecord();
    r.bUnit = 1;
    r.strID1Width = "1.5";
    r.strID1Height = "2";
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    QVERIFY(m_boxes->texts.isEmpty());
    QCOMPARE(p.m_iUnit(), 1);
    QCOMPARE(p.ui().UnitComboBox->currentIndex(), 1);
    // Sizes are kept in tenths of a millimetre: 1.5 inch x 254 = 381.
    QCOMPARE(p.m_iID1Width(), 381);
    QCOMPARE(p.ui().ID1Size->text(), QString("1.5 x 2"));
    QVERIFY(p.m_boPresetIDSize());
    // The casts give the list one element type; without them the compiler can't deduce it from
    // line edits and combo boxes.
    for (QWidget* w : {static_cast<QWidget*>(p.ui().ID1Width), static_cast<QWidget*>(p.ui().ID1Height),
                       static_cast<QWidget*>(p.ui().ID2Width), static_cast<QWidget*>(p.ui().ID2Height),
                       static_cast<QWidget*>(p.ui().ID2ComboBox), static_cast<QWidget*>(p.ui().UnitComboBox)})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // "0" presets nothing, even with the second size set.
    tagN480_IDCreator none = NewRecord();
    none.strID1Width = "0";
    none.strID1Height = "45";
    none.strID2Width = "25";
    none.strID2Height = "30";
    auto d2 = Make(none);
    CreateDlgProbe p2(d2.get());
    QVERIFY(!p2.m_boPresetIDSize());
    QVERIFY(p2.ui().ID1Width->isEnabled());
    // The record's "45" isn't taken over either: with the first width at "0" the whole preset is
    // dropped, not just that one value.
    QCOMPARE(p2.ui().ID1Height->text(), QString("0"));
}

// Both sizes preset means the paper is split in the middle. In tenths of a millimetre the 4 x 6
// sheet is 1524 by 1016, so layout type 0 gives the first size 762 of the width, and type 1 gives
// it 508 of the height.
void TestIdCreatorDialog::presetOfBothSizesFitsInHalves()
{
    for (unsigned char bType : {0, 1}) {
        tagN480_IDCreator r = NewRecord();
        r.bLayoutType = bType;
        r.strID1Width = "35";
        r.strID1Height = "45";
        r.strID2Width = "25";
        r.strID2Height = "30";
        auto d = Make(r);
        CreateDlgProbe p(d.get());
        QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
        QCOMPARE(p.m_iLayoutPercent(), 50);
        QVERIFY(p.m_iID1MaxCount() > 0);
        QVERIFY(p.m_iID2MaxCount() > 0);
        QCOMPARE(p.ui().ID2Size->text(), QString("25 x 30"));
        if (bType == 0)
            QCOMPARE(p.m_iID1AreaWidth(), 762);
        else
            QCOMPARE(p.m_iID1AreaHeight(), 508);
    }
}

// Each row takes the accepted set-up (1, 1, 0, 0) and spoils exactly one value, so a failing row
// names the value that slipped through.
void TestIdCreatorDialog::refusedSetUps_data()
{
    QTest::addColumn<int>("printerType");
    QTest::addColumn<int>("paper");
    QTest::addColumn<int>("layoutType");
    QTest::addColumn<int>("openMode");
    QTest::newRow("printer type 2") << 2 << 1 << 0 << 0;
    QTest::newRow("paper 6") << 1 << 6 << 0 << 0;
    QTest::newRow("paper 0") << 1 << 0 << 0 << 0;
    QTest::newRow("layout type 5") << 1 << 1 << 5 << 0;
    QTest::newRow("open mode 7") << 1 << 1 << 0 << 7;
}

void TestIdCreatorDialog::refusedSetUps()
{
    QFETCH(int, printerType);
    QFETCH(int, paper);
    QFETCH(int, layoutType);
    QFETCH(int, openMode);
    CKVTool5 tool;
    CKVIDCtr5* p = static_cast<CKVIDCtr5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVIDCtr5.dll"));
    QVERIFY(p);
    tagN480_IDCreator r = NewRecord();
    r.bPrinterType = static_cast<unsigned char>(printerType);
    r.bPaperSize = static_cast<unsigned char>(paper);
    r.bLayoutType = static_cast<unsigned char>(layoutType);
    r.bOpenMode = static_cast<unsigned char>(openMode);
    // Valid sizes, so that the refusal can only come from the field the row changed.
    r.strID1Width = "35";
    r.strID1Height = "45";
    const QStringList before = RecordFields(r);
    QVERIFY(!p->ShowDlg(&r));
    QCOMPARE(m_boxes->texts, QStringList{"Initial info error!"});
    QCOMPARE(m_boxes->titles, QStringList{"Warning"});
    // The warning replaces the dialog: it is refused before it runs, and the record stays as it
    // was.
    QCOMPARE(m_boxes->dialogsRun, 0);
    QCOMPARE(RecordFields(r), before);
    tool.ReleaseRZ7Class(&p);
}

void TestIdCreatorDialog::missingPlugins_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::newRow("neither") << QStringList{};
    QTest::newRow("view only") << QStringList{"CKvMonView5"};
    QTest::newRow("scene only") << QStringList{"CKvMonScene5"};
}

void TestIdCreatorDialog::missingPlugins()
{
    QFETCH(QStringList, present);
    // No plug-ins to begin with; the row's list says which ones are linked in.
    WorkingFolder folder(false);
    for (const QString& s : present)
        folder.Link(qPrintable(s));
    CKVTool5 tool;
    CKVIDCtr5* p = static_cast<CKVIDCtr5*>(tool.CreateRZ7Class(tessel::ProgramFolder() + "/CKVIDCtr5.dll"));
    QVERIFY(p);
    tagN480_IDCreator r = NewRecord();
    r.strWorkingFolder = folder.path();
    r.strID1Width = "35";
    r.strID1Height = "45";
    QVERIFY(!p->ShowDlg(&r));
    QCOMPARE(m_boxes->dialogsRun, 0);
    QVERIFY(m_boxes->texts.isEmpty());
    // One message for each plug-in that isn't there: two for "neither", one for the other rows.
    // They go to the message recorder and not into a box, hence the empty texts above.
    QCOMPARE(m_messages->count(), 2 - present.size());
    QCOMPARE(m_messages->messages().first().strTitle, QString("Error"));
    tool.ReleaseRZ7Class(&p);
}

namespace {

// One expected child widget: name, class, rectangle and text as setupUi leaves them, before the
// dialog's own code moves, renames or hides anything.
struct FormRow
{
    const char* pszName;
    const char* pszClass;
    int x, y, w, h;
    const char* pszText;
};

// In order of creation, because formWidgets walks dialog.children() alongside this table. A widget
// added to the form or moved within it must be put in the same place here. Combo boxes and sliders
// carry "" as text, matching WidgetText.
const FormRow kForm[] = {
    {"label_ID1", "QLabel", 20, 40, 51, 21, "ID :"},
    {"label_Paper", "QLabel", 20, 10, 81, 16, "Paper Size :"},
    {"label_PaperSize", "QLabel", 90, 20, 61, 16, "4x6"},
    {"label_ID2", "QLabel", 20, 70, 51, 21, "ID - 2:"},
    {"label_ID1x", "QLabel", 120, 40, 16, 21, "x"},
    {"label_ID2x", "QLabel", 120, 70, 16, 16, "x"},
    {"ID1Width", "CKvFocusLineEdit", 60, 40, 51, 21, ""},
    {"ID2Width", "CKvFocusLineEdit", 60, 70, 51, 20, ""},
    {"ID1Height", "CKvFocusLineEdit", 140, 40, 51, 21, ""},
    {"ID2Height", "CKvFocusLineEdit", 140, 70, 51, 20, ""},
    {"label_Unit", "QLabel", 20, 100, 51, 21, "Unit :"},
    {"ExitBttn", "QPushButton", 470, 600, 75, 31, "Exit"},
    {"SaveBttn", "QPushButton", 570, 600, 75, 31, "Save File"},
    {"UnitComboBox", "QComboBox", 70, 100, 69, 22, ""},
    {"label_Interval", "QLabel", 220, 100, 121, 20, "Interval between IDs :"},
    {"IDInterval", "CKvFocusLineEdit", 330, 100, 51, 21, ""},
    {"label_ID1w", "QLabel", 220, 40, 111, 16, "White border of ID :"},
    {"label_ID2w", "QLabel", 220, 70, 111, 16, "White border of ID-2  :"},
    {"ID1WhiteBorder", "CKvFocusLineEdit", 330, 40, 51, 21, ""},
    {"ID2WhiteBorder", "CKvFocusLineEdit", 330, 70, 51, 21, ""},
    {"label_CuttingLine", "QLabel", 100, 270, 81, 16, "Cutting line :"},
    {"NeedCutLine_RadioBttn", "QRadioButton", 180, 257, 85, 20, "Necessary"},
    {"NotNeedCutLine_RadioBttn", "QRadioButton", 180, 280, 85, 17, "Unnecessary"},
    {"label_Alignment", "QLabel", 400, 10, 131, 21, "Alignment line :"},
    {"label_ID1Size", "QLabel", 250, 130, 47, 13, "ID :"},
    {"label_ID1PaperNum", "QLabel", 250, 150, 81, 16, "Paper Number :"},
    {"label_ID1Group", "QLabel", 250, 170, 47, 13, "Group :"},
    {"label_ID2PaperNum", "QLabel", 450, 170, 91, 16, "Paper Number :"},
    {"label_ID2Group", "QLabel", 450, 190, 71, 16, "Group :"},
    {"label_ID2Size", "QLabel", 450, 150, 61, 20, "ID - 2   : "},
    {"ID1Size", "CKvFocusLineEdit", 330, 130, 51, 20, ""},
    {"ID1PaperNum", "CKvFocusLineEdit", 330, 150, 51, 20, ""},
    {"ID1ComboBox", "QComboBox", 330, 170, 69, 22, ""},
    {"ID2ComboBox", "QComboBox", 550, 192, 69, 20, ""},
    {"ID2Size", "CKvFocusLineEdit", 550, 150, 51, 21, ""},
    {"ID2PaperNum", "CKvFocusLineEdit", 550, 170, 51, 20, ""},
    {"LayoutSlider", "QSlider", 280, 210, 291, 21, ""},
    {"SelectGroup", "CKvFocusLineEdit", 100, 160, 51, 20, ""},
    {"LeftSelectGroupBttn", "QPushButton", 10, 160, 75, 31, ""},
    {"RightSelectGroupBttn", "QPushButton", 160, 160, 75, 31, ""},
    {"verticalSlider", "QSlider", 260, 220, 21, 341, ""},
    {"RelativeComboBox", "QComboBox", 535, 105, 251, 22, ""},
    {"AbsoluteComboBox", "QComboBox", 535, 70, 251, 22, ""},
    {"RelativeMax", "CKvFocusLineEdit", 800, 105, 51, 21, ""},
    {"RelativeMin", "CKvFocusLineEdit", 870, 105, 51, 21, ""},
    {"AbsoluteMax", "CKvFocusLineEdit", 800, 70, 51, 21, ""},
    {"AbsoluteMin", "CKvFocusLineEdit", 870, 70, 51, 21, ""},
    {"label_Max", "QLabel", 810, 40, 41, 20, "Max"},
    {"label_Min", "QLabel", 880, 40, 41, 20, "Min"},
    {"FaceWidthCheckBox", "QCheckBox", 560, 140, 221, 20, "Ear to Ear(whole face)"},
    {"FaceWidthMax", "CKvFocusLineEdit", 800, 140, 51, 21, ""},
    {"FaceWidthMin", "CKvFocusLineEdit", 870, 140, 51, 21, ""},
    {"ApplyBttn", "QPushButton", 935, 105, 51, 23, "Apply"},
    {"label_percent", "QLabel", 852, 105, 21, 20, "%~ "},
    {"label_to", "QLabel", 855, 105, 21, 16, " ~ "},
    {"label_to_2", "QLabel", 855, 70, 20, 20, " ~"},
    {"label_to_3", "QLabel", 855, 140, 20, 20, " ~"},
    {"label_percent2", "QLabel", 925, 105, 21, 20, "%"},
    {"label_Condition1", "QLabel", 465, 70, 71, 20, "Absolute :"},
    {"label_Condition2", "QLabel", 465, 105, 71, 20, "Relative :"},
    {"label_Condition3", "QLabel", 465, 140, 91, 20, "The width of face :"},
};

// The order in which Tab visits the widgets, which isn't the order of kForm. Labels are left out,
// as they take no focus.
const char* const kTabChain[] = {
    "ID1Width",          "ID1Height",        "ID1WhiteBorder",     "ID2Width",      "ID2Height",
    "ID2WhiteBorder",    "IDInterval",       "UnitComboBox",       "NeedCutLine_RadioBttn",
    "NotNeedCutLine_RadioBttn", "AbsoluteComboBox", "AbsoluteMax", "AbsoluteMin", "RelativeComboBox",
    "RelativeMax",       "RelativeMin",      "FaceWidthCheckBox",  "FaceWidthMax",  "FaceWidthMin",
    "ApplyBttn",         "LeftSelectGroupBttn", "SelectGroup",     "RightSelectGroupBttn", "LayoutSlider",
    "ID1PaperNum",       "ExitBttn",         "ID2ComboBox",        "SaveBttn",      "ID1Size",
    "ID2Size",           "ID2PaperNum",      "ID1ComboBox",        "verticalSlider"};

// QAbstractButton covers push, radio and check buttons at once. Kinds without a single text, such
// as combo boxes and sliders, give an empty string.
QString WidgetText(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    return QString();
}

// A dialog with one by-name slot, to see when the form connects it.
class NamedSlotDialog : public QDialog
{
    Q_OBJECT
public:
    int iRuns = 0;
private slots:
    // The name is what matters: setupUi connects on_<object>_<signal> slots by name, and this one
    // fits the form's ID1Width line edit.
    void on_ID1Width_textChanged(const QString&) { ++iRuns; }
};

} // namespace

void TestIdCreatorDialog::formWidgets()
{
    // A bare QDialog, so the form is seen alone, with no handler of CreateDlg changing it.
    QDialog dialog;
    Ui_CreateDlg ui;
    ui.setupUi(&dialog);
    QCOMPARE(dialog.objectName(), QString("CreateDlg"));
    QCOMPARE(dialog.size(), QSize(1033, 693));
    QCOMPARE(dialog.windowTitle(), QString("Dialog"));
    QList<QWidget*> children;
    // children() also lists objects that aren't widgets; those are passed over, so that the count
    // and the indices agree with kForm.
    for (QObject* o : dialog.children())
        if (auto* w = qobject_cast<QWidget*>(o))
            children << w;
    QCOMPARE(children.size(), int(std::size(kForm)));
    for (int i = 0; i < children.size(); ++i) {
        const FormRow& row = kForm[i];
        QWidget* w = children[i];
        QCOMPARE(w->objectName(), QString(row.pszName));
        QCOMPARE(QString(w->metaObject()->className()), QString(row.pszClass));
        QCOMPARE(w->geometry(), QRect(row.x, row.y, row.w, row.h));
        QCOMPARE(WidgetText(w), QString::fromUtf8(row.pszText));
    }
    QVERIFY(ui.ExitBttn->font().bold());
    QCOMPARE(ui.ExitBttn->font().pointSize(), 10);
    QCOMPARE(ui.SaveBttn->font().family(), QString("Arial"));
    QVERIFY(!ui.ID1Size->font().bold());
    QCOMPARE(ui.ID1Width->alignment(), Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    QCOMPARE(ui.SelectGroup->alignment(), Qt::Alignment(Qt::AlignCenter));
    // A dialog with a name keeps it; a second translation keeps typed texts.
    QDialog named;
    named.setObjectName("Mine");
    Ui_CreateDlg ui2;
    ui2.setupUi(&named);
    QCOMPARE(named.objectName(), QString("Mine"));
    ui2.ID1Width->setText("35");
    ui2.label_ID1->setText("changed");
    // Translating again writes the labels anew but leaves line edits alone. A language change
    // while the dialog is open relies on this to keep the operator's sizes.
    ui2.retranslateUi(&named);
    QCOMPARE(ui2.ID1Width->text(), QString("35"));
    QCOMPARE(ui2.label_ID1->text(), QString("ID :"));
}

void TestIdCreatorDialog::formSettingsAndTabChain()
{
    QDialog dialog;
    Ui_CreateDlg ui;
    ui.setupUi(&dialog);
    QCOMPARE(ui.LayoutSlider->orientation(), Qt::Horizontal);
    QCOMPARE(ui.LayoutSlider->value(), 50);
    QCOMPARE(ui.LayoutSlider->maximum(), 100);
    QCOMPARE(ui.LayoutSlider->minimum(), 0);
    QCOMPARE(ui.LayoutSlider->pageStep(), 1);
    QCOMPARE(ui.verticalSlider->orientation(), Qt::Vertical);
    QCOMPARE(ui.verticalSlider->value(), 50);
    QCOMPARE(ui.verticalSlider->pageStep(), 1);
    // Puts the smallest value at the top, so moving the slider down gives the first size a larger
    // share, in step with the areas lying one above the other.
    QVERIFY(ui.verticalSlider->invertedAppearance());
    QVERIFY(!ui.verticalSlider->invertedControls());
    QVERIFY(ui.ApplyBttn->isDefault());
    QVERIFY(!ui.NeedCutLine_RadioBttn->isChecked() && !ui.NotNeedCutLine_RadioBttn->isChecked());
    // Compares neighbours pair by pair; the condition i + 1 < size keeps the second name inside
    // the array.
    for (size_t i = 0; i + 1 < std::size(kTabChain); ++i) {
        QWidget* a = dialog.findChild<QWidget*>(kTabChain[i]);
        QWidget* b = dialog.findChild<QWidget*>(kTabChain[i + 1]);
        QVERIFY(a && b);
        // Labels take no focus; Tab passes over them.
        QWidget* pNext = a->nextInFocusChain();
        while (pNext->focusPolicy() == Qt::NoFocus)
            pNext = pNext->nextInFocusChain();
        QCOMPARE(pNext->objectName(), b->objectName());
    }
}

void TestIdCreatorDialog::formConnectsByNameLast()
{
    NamedSlotDialog dialog;
    Ui_CreateDlg ui;
    ui.setupUi(&dialog);
    // Nothing that setupUi itself sets may reach a handler. The later setText then shows that the
    // connection does exist.
    QCOMPARE(dialog.iRuns, 0);
    ui.ID1Width->setText("1");
    QCOMPARE(dialog.iRuns, 1);
}

namespace {
// At file level because a Qt message handler is a plain function pointer and can't capture
// anything.
QStringList g_warnings;
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}
} // namespace

void TestIdCreatorDialog::dialogSlotsInOrderAndConnected()
{
    g_warnings.clear();
    // Installed around the construction only. Qt warns during connectSlotsByName when an on_...
    // slot finds no matching object or signal, and those warnings are collected here. Afterwards
    // the test framework's handler is back.
    QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    auto d = Make(NewRecord());
    qInstallMessageHandler(previous);
    for (const QString& w : g_warnings)
        QVERIFY2(!w.contains("connectSlotsByName"), qPrintable(w));
    // The slots in the order the dialog declares them. The order is part of the check, so a slot
    // that is added or moved has to be added or moved here too.
    const QStringList expected = {
        "on_FaceWidthMin_lostFocus()", "on_FaceWidthMax_lostFocus()", "on_RelativeMin_lostFocus()",
        "on_RelativeMax_lostFocus()", "on_AbsoluteMin_lostFocus()", "on_AbsoluteMax_lostFocus()",
        "on_SelectGroup_textEdited(QString)", "on_ApplyBttn_clicked()", "on_FaceWidthMin_textChanged(QString)",
        "on_FaceWidthMax_textChanged(QString)", "on_FaceWidthCheckBox_clicked(bool)",
        "on_AbsoluteMin_textChanged(QString)", "on_AbsoluteMax_textChanged(QString)",
        "on_AbsoluteComboBox_currentIndexChanged(int)", "on_RelativeMin_textChanged(QString)",
        "on_RelativeMax_textChanged(QString)", "on_RelativeComboBox_currentIndexChanged(int)",
        "on_RightSelectGroupBttn_clicked()", "on_LeftSelectGroupBttn_clicked()",
        "on_SelectGroup_textChanged(QString)", "on_ID2ComboBox_currentIndexChanged(int)",
        "on_ID1ComboBox_currentIndexChanged(int)", "on_verticalSlider_valueChanged(int)",
        "on_NotNeedCutLine_RadioBttn_clicked()", "on_NeedCutLine_RadioBttn_clicked()", "on_ID2Height_lostFocus()",
        "on_ID2Width_lostFocus()", "on_ID1Height_lostFocus()", "on_ID1Width_lostFocus()",
        "on_IDInterval_textChanged(QString)", "on_LayoutSlider_valueChanged(int)",
        "on_ID2PaperNum_textChanged(QString)", "on_ID2WhiteBorder_textChanged(QString)",
        "on_ID2Height_textChanged(QString)", "on_ID2Width_textChanged(QString)",
        "on_ID1WhiteBorder_textChanged(QString)", "on_ID1Height_textChanged(QString)",
        "on_ID1PaperNum_textChanged(QString)", "on_UnitComboBox_currentIndexChanged(int)",
        "on_ID1Width_textChanged(QString)", "on_SaveBttn_clicked()", "on_ExitBttn_clicked()"};
    const QMetaObject* mo = d->metaObject();
    QStringList slotNames;
    // methodOffset skips what QDialog and its bases bring along, leaving the methods CreateDlg
    // declares itself.
    for (int i = mo->methodOffset(); i < mo->methodCount(); ++i)
        if (mo->method(i).methodType() == QMetaMethod::Slot)
            slotNames << QString::fromLatin1(mo->method(i).methodSignature());
    QCOMPARE(slotNames, expected);
    // Each slot's signal is connected to it: the sender has a receiver there.
    struct Peek : QObject
    {
        using QObject::isSignalConnected;
    };
    for (const QString& s : expected) {
        // From "on_ID1Width_textChanged(QString)" this keeps "ID1Width_textChanged": 3 characters
        // off the front, and everything from the bracket on. The parameters are added to the
        // signal name again further down.
        const QString strName = s.mid(3, s.indexOf('(') - 3);
        // The last underscore, since object names can contain one: "NeedCutLine_RadioBttn_clicked"
        // has to split into NeedCutLine_RadioBttn and clicked.
        const int iUnderscore = strName.lastIndexOf('_');
        QObject* sender = d->findChild<QObject*>(strName.left(iUnderscore));
        QVERIFY2(sender, qPrintable(s));
        const QString strSignal = strName.mid(iUnderscore + 1) + s.mid(s.indexOf('('));
        const int iSignal = sender->metaObject()->indexOfSignal(QMetaObject::normalizedSignature(qPrintable(strSignal)));
        QVERIFY2(iSignal >= 0, qPrintable(strSignal));
        QVERIFY2(static_cast<Peek*>(sender)->isSignalConnected(sender->metaObject()->method(iSignal)), qPrintable(s));
    }
}

void TestIdCreatorDialog::applyIsTheDefaultButton()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    // Without a size Apply is disabled, and a disabled default button ignores Return.
    p.ui().ID1Width->setText("35");
    p.ui().ID1Height->setText("45");
    d->show();
    // The window must be active first, or setFocus gives the line edit no real keyboard focus.
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QSignalSpy clicked(p.ui().ApplyBttn, &QPushButton::clicked);
    p.ui().ID1Width->setFocus();
    QTest::keyClick(p.ui().ID1Width, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
}

void TestIdCreatorDialog::sizesCountAndGroup()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    p.ui().ID1Width->setText("35");
    p.ui().ID1Height->setText("45");
    p.ui().IDInterval->setText("2");
    QVERIFY(m_boxes->texts.isEmpty());
    // In millimetres on 152.4 x 101.6: four columns take 4 x 35 + 3 x 2 = 146, two rows take 2 x
    // 45 + 2 = 92, so 8 photos fit. A fifth column would need 183.
    QCOMPARE(p.ui().ID1PaperNum->text(), QString("8"));
    // Every way to write 8 as groups x photos in a group, with the number of groups rising.
    QCOMPARE(Items(p.ui().ID1ComboBox), QStringList({"1 x 8", "2 x 4", "4 x 2", "8 x 1"}));
    QCOMPARE(p.ui().ID1Size->text(), QString("35 x 45"));
    QCOMPARE(p.ui().SelectGroup->text(), QString("A"));
    QCOMPARE(p.m_iGroupCount(), 1);
    p.ui().ID1ComboBox->setCurrentIndex(1);
    // "2 x 4" means two groups, so the letters run from A to B while the selected group stays A.
    QCOMPARE(p.m_iGroupCount(), 2);
    QCOMPARE(p.m_cLastID1Group(), 'B');
    QCOMPARE(p.m_cGroup(), 'A');
    // An empty height: the size text ends after its separator.
    p.ui().ID1Height->setText("");
    QCOMPARE(p.ui().ID1Size->text(), QString("35 x "));
    QCOMPARE(p.ui().ID1PaperNum->text(), QString("0"));
}

void TestIdCreatorDialog::refusedKeystrokeAndOverScale()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    p.ui().ID1Width->setText("35");
    p.ui().ID1Height->setText("45");
    // Each of these is turned down without a box and the last accepted text comes back: a letter,
    // a leading zero, a second decimal in millimetres, a sign, a comma.
    for (const char* refused : {"35a", "035", "3.55", "-35", "35,5"}) {
        p.ui().ID1Width->setText(refused);
        QCOMPARE(p.ui().ID1Width->text(), QString("35"));
        QCOMPARE(p.m_iID1Width(), 350);
    }
    QVERIFY(m_boxes->texts.isEmpty());
    // Well-formed numbers that are too large do bring a box. The second one also exceeds a 32-bit
    // int, so it has to be recognised as too large and not wrap round to some small size.
    for (const char* tooLarge : {"400", "123456789012"}) {
        p.ui().ID1Width->setText(tooLarge);
        QCOMPARE(p.ui().ID1Width->text(), QString("35"));
        QCOMPARE(p.m_iID1Width(), 350);
        // The restored width leads to the old count as well: 4 columns x 2 rows.
        QCOMPARE(p.ui().ID1PaperNum->text(), QString("8"));
        QCOMPARE(p.m_iID1MaxCount(), 8);
    }
    QCOMPARE(m_boxes->texts, QStringList({"Over Scale", "Over Scale"}));
    // With a white border a size that fits alone may not.
    m_boxes->texts.clear();
    // Exactly the paper's width: one column, and two rows of 45 within 101.6.
    p.ui().ID1Width->setText("152.4");
    QCOMPARE(p.ui().ID1PaperNum->text(), QString("2"));
    // With the width already used up, even a tenth of a millimetre overruns it. The border is
    // refused and goes back to "0", not the width.
    p.ui().ID1WhiteBorder->setText("0.1");
    QCOMPARE(m_boxes->texts, QStringList{"Over Scale"});
    QCOMPARE(p.ui().ID1WhiteBorder->text(), QString("0"));
    QCOMPARE(p.m_iID1WhiteBorder(), 0);
}

void TestIdCreatorDialog::changedSizeClearsItsConditions()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    p.ui().ID1Width->setText("35");
    p.ui().ID1Height->setText("45");
    // "1" everywhere serves as a marker: a cleared cell turns to "0", so the tables show which
    // rows a change has touched.
    FillConditions(p.m_strID1Condition(), "1");
    FillConditions(p.m_strID2Condition(), "1");
    p.ui().ID1Width->setText("36");
    QVERIFY(AllConditions(p.m_strID1Condition(), "0"));
    QVERIFY(AllConditions(p.m_strID2Condition(), "1"));
    FillConditions(p.m_strID1Condition(), "1");
    // A refused keystroke comes back to the same text: nothing cleared.
    p.ui().ID1Width->setText("36a");
    QCOMPARE(p.ui().ID1Width->text(), QString("36"));
    QVERIFY(AllConditions(p.m_strID1Condition(), "1"));
    // The second size clears its own rows only.
    p.ui().LayoutSlider->setValue(50);
    p.ui().ID2Width->setText("25");
    QVERIFY(AllConditions(p.m_strID2Condition(), "0"));
    QVERIFY(AllConditions(p.m_strID1Condition(), "1"));
}

void TestIdCreatorDialog::clearingTheWidthDisables()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    Ui_CreateDlg& ui = p.ui();
    ui.ID1Width->setText("35");
    ui.ID1Height->setText("45");
    QVERIFY(ui.ApplyBttn->isEnabled());
    QVERIFY(ui.RelativeComboBox->isEnabled());
    QVERIFY(ui.FaceWidthCheckBox->isEnabled());
    // A second size is set up first, so that its fields have something to lose when the first
    // width goes.
    ui.LayoutSlider->setValue(50);
    ui.ID2Width->setText("25");
    ui.ID1Width->setText("");
    for (QWidget* w : {static_cast<QWidget*>(ui.ID1WhiteBorder), static_cast<QWidget*>(ui.ID2Width),
                       static_cast<QWidget*>(ui.ID2Height), static_cast<QWidget*>(ui.ID2WhiteBorder),
                       static_cast<QWidget*>(ui.RelativeComboBox), static_cast<QWidget*>(ui.AbsoluteComboBox),
                       static_cast<QWidget*>(ui.FaceWidthCheckBox), static_cast<QWidget*>(ui.FaceWidthMax),
                       static_cast<QWidget*>(ui.FaceWidthMin), static_cast<QWidget*>(ui.ApplyBttn)})
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // The second size is reset as well as disabled, since it can't stand without a first one.
    QCOMPARE(ui.ID2Width->text(), QString("0"));
    QCOMPARE(ui.ID1PaperNum->text(), QString("0"));
    QCOMPARE(ui.ID2PaperNum->text(), QString("0"));
    QVERIFY(ui.ID1ComboBox->isEnabled());
    // "0.0" counts as a size for the widgets.
    ui.ID1Width->setText("0.0");
    QVERIFY(ui.ApplyBttn->isEnabled());
}

void TestIdCreatorDialog::minimumOnLeavingAField_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("after");
    // The limit is 10 mm, or 0.4 inch. "0" and the empty text mean "no size" and pass without a
    // box, whereas "0.0" counts as a size that is too small and is raised like any other.
    const QString mm = "ID Layout requirement: above 10mm!";
    QTest::newRow("5 mm") << 0 << "5" << mm << "10";
    QTest::newRow("9.9 mm") << 0 << "9.9" << mm << "10";
    QTest::newRow("0.0 mm") << 0 << "0.0" << mm << "10";
    QTest::newRow("10 mm") << 0 << "10" << "" << "10";
    QTest::newRow("0") << 0 << "0" << "" << "0";
    QTest::newRow("empty") << 0 << "" << "" << "";
    QTest::newRow("0.39 inch") << 1 << "0.39" << "ID Layout requirement: above 0.4inch!" << "0.4";
    QTest::newRow("0.4 inch") << 1 << "0.4" << "" << "0.4";
}

void TestIdCreatorDialog::minimumOnLeavingAField()
{
    QFETCH(int, unit);
    QFETCH(QString, text);
    QFETCH(QString, box);
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    // No size is set yet, so changing the unit asks nothing and the list of boxes stays empty for
    // the check below. For unit 0 the index doesn't change at all.
    p.ui().UnitComboBox->setCurrentIndex(unit);
    p.ui().ID1Height->setText(unit == 0 ? "45" : "1.5");
    p.ui().ID1Width->setText(text);
    // Called by name through the meta-object: the slot runs without a visible window or a real
    // change of focus. focusMoveRunsLostFocusOnce covers the real way.
    QVERIFY(QMetaObject::invokeMethod(d.get(), "on_ID1Width_lostFocus"));
    QCOMPARE(m_boxes->texts, box.isEmpty() ? QStringList() : QStringList{box});
    QTEST(p.ui().ID1Width->text(), "after");
    if (!box.isEmpty())
        QCOMPARE(p.m_iID1Width(), unit == 0 ? 100 : 101);
}

void TestIdCreatorDialog::focusMoveRunsLostFocusOnce()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    d->show();
    QVERIFY(QTest::qWaitForWindowActive(d.get()));
    QSignalSpy lost(p.ui().ID1Width, SIGNAL(lostFocus()));
    p.ui().ID1Height->setText("45");
    // The field must really have the focus before Tab can take it away, so the test waits for it.
    p.ui().ID1Width->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(p.ui().ID1Width->hasFocus());
    p.ui().ID1Width->setText("5");
    QTest::keyClick(p.ui().ID1Width, Qt::Key_Tab);
    QTRY_VERIFY(p.ui().ID1Height->hasFocus());
    // The box and the corrected text both come from inside the lost-focus slot; neither may set
    // off a second round.
    QCOMPARE(lost.count(), 1);
    QCOMPARE(m_boxes->texts, QStringList{"ID Layout requirement: above 10mm!"});
    QCOMPARE(p.ui().ID1Width->text(), QString("10"));
}

void TestIdCreatorDialog::unitChange()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    Ui_CreateDlg& ui = p.ui();
    auto rulerUnit = [&p] {
        bool boShow = false;
        // 9 is no unit, so a GetRuler that wrote nothing couldn't pass for either one.
        unsigned char bSize = 0, bUnit = 9;
        p.m_pMonView()->GetRuler(&boShow, &bSize, &bUnit);
        return int(bUnit);
    };
    // All sizes "0": no question, the interval is cleared.
    ui.IDInterval->setText("2");
    // The ruler of the view has to follow the unit in both directions.
    ui.UnitComboBox->setCurrentIndex(1);
    QVERIFY(m_boxes->texts.isEmpty());
    QCOMPARE(p.m_iUnit(), 1);
    QCOMPARE(ui.IDInterval->text(), QString("0"));
    QCOMPARE(rulerUnit(), 1);
    ui.UnitComboBox->setCurrentIndex(0);
    QCOMPARE(rulerUnit(), 0);
    // With a size: No keeps everything, Yes clears.
    ui.ID1Width->setText("35");
    ui.ID1Height->setText("45");
    m_boxes->answers = {"No"};
    // Answering No puts the combo box back to index 0, which is itself an index change and runs
    // the slot again. The count of one box below shows that this doesn't ask a second time.
    ui.UnitComboBox->setCurrentIndex(1);
    QCOMPARE(m_boxes->texts, QStringList{"All values will be cleaned!"});
    QCOMPARE(ui.UnitComboBox->currentIndex(), 0);
    QCOMPARE(p.m_iUnit(), 0);
    QCOMPARE(ui.ID1Width->text(), QString("35"));
    QCOMPARE(rulerUnit(), 0);
    m_boxes->answers = {"Yes"};
    ui.UnitComboBox->setCurrentIndex(1);
    QCOMPARE(m_boxes->texts.size(), 2);
    QCOMPARE(p.m_iUnit(), 1);
    QCOMPARE(ui.ID1Width->text(), QString("0"));
    QCOMPARE(ui.ID1PaperNum->text(), QString("0"));
    QCOMPARE(rulerUnit(), 1);
    // An empty size text counts as set.
    ui.ID1Width->setText("");
    m_boxes->answers = {"No"};
    ui.UnitComboBox->setCurrentIndex(0);
    // Neither unit nor text is checked here: the third box alone shows that "" was asked about,
    // where "0" wouldn't be.
    QCOMPARE(m_boxes->texts.size(), 3);
}

void TestIdCreatorDialog::bordersAndInterval()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    Ui_CreateDlg& ui = p.ui();
    ui.ID1Width->setText("35");
    ui.ID1Height->setText("45");
    ui.ID1WhiteBorder->setText("1.5");
    QCOMPARE(p.m_iID1WhiteBorder(), 15);
    // Millimetres take one decimal, so the text falls back to the last accepted one without a box.
    ui.ID1WhiteBorder->setText("1.55");
    QCOMPARE(ui.ID1WhiteBorder->text(), QString("1.5"));
    ui.ID1WhiteBorder->setText("");
    QCOMPARE(p.m_iID1WhiteBorder(), 0);
    QVERIFY(m_boxes->texts.isEmpty());
    // A huge interval leaves one photo each way.
    ui.IDInterval->setText("2000");
    QVERIFY(m_boxes->texts.isEmpty());
    QCOMPARE(ui.ID1PaperNum->text(), QString("1"));
    QCOMPARE(Items(ui.ID1ComboBox), QStringList{"1 x 1"});
    // An interval the first size cannot take: one box only, the second size
    // is not checked (its area is made too small to show it would be).
    p.m_iID1AreaWidth() = 200;
    p.m_iID2AreaWidth() = 0;
    ui.IDInterval->setText("3");
    QCOMPARE(m_boxes->texts.size(), 2); // the refusal, and the refused restore
    QCOMPARE(ui.IDInterval->text(), QString("2000"));
    // Inches: two decimals.
    auto d2 = Make(NewRecord());
    CreateDlgProbe p2(d2.get());
    p2.ui().UnitComboBox->setCurrentIndex(1);
    p2.ui().IDInterval->setText("0.25");
    // 0.25 inch x 254 is 63.5, cut to 63.
    QCOMPARE(p2.m_iIDInterval(), 63);
}

void TestIdCreatorDialog::sliders_data()
{
    QTest::addColumn<int>("layoutType");
    QTest::addColumn<int>("orientation");
    // Entries run from first to last, and the order matters where a later value needs room that an
    // earlier one made.
    QTest::addColumn<QStringList>("setup"); // field=text, in order
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("sliderAfter");
    QTest::addColumn<int>("percentAfter");
    QTest::addColumn<int>("area1");
    QTest::addColumn<int>("area2");
    // A quarter of the height of 1016 is 254, and the second size gets the other 762.
    QTest::newRow("vertical 25") << 1 << 0 << QStringList{} << 25 << 0 << 25 << 25 << 254 << 762;
    // 40 percent of 1016 is 406, too little for one photo of 450, so the value brings one box and
    // the slider moves away from it.
    QTest::newRow("vertical 40, two rows") << 1 << 0 << QStringList{"ID1Width=35", "ID1Height=45", "IDInterval=2"}
                                           << 40 << 1 << 90 << 90 << 450 << 566;
    // Orientation 1 turns the sheet, so the width to split is 1016. 40 percent can't hold a photo
    // of 450. The area becomes that of two columns, 2 x 450 + 20 = 920, which is 90.6 percent,
    // shown as 91; 96 are left over.
    QTest::newRow("horizontal 40, two columns")
        << 0 << 1 << QStringList{"ID1Width=45", "ID1Height=35", "IDInterval=2"} << 40 << 1 << 91 << 91 << 920 << 96;
    // At 50 percent both sizes have 508 of height. 55 percent would leave the second one 457 for
    // photos of 500. It ends up with exactly 500 and the first size with 516, which is 50.8
    // percent, shown as 51.
    QTest::newRow("vertical, second size fails twice")
        << 1 << 0
        << QStringList{"ID1Width=35", "ID1Height=45", "verticalSlider=50", "ID2Width=35", "ID2Height=50"} << 55 << 2
        << 51 << 51 << 516 << 500;
    // Two columns of 762 fill the whole width of 1524. The stored percentage becomes 101, but the
    // slider stops at its maximum of 100, so the two columns of this table differ here.
    QTest::newRow("horizontal, whole paper gives 101")
        << 0 << 0 << QStringList{"ID1Width=76.2", "ID1Height=45"} << 49 << 1 << 100 << 101 << 1524 << 0;
    // 60 percent of 1524 is 914.4, cut to 914; the second size takes the rest, so the two always
    // add up to the paper.
    QTest::newRow("both fit") << 0 << 0 << QStringList{"ID1Width=35", "ID1Height=45"} << 60 << 0 << 60 << 60 << 914
                              << 610;
}

void TestIdCreatorDialog::sliders()
{
    QFETCH(int, layoutType);
    QFETCH(int, orientation);
    QFETCH(QStringList, setup);
    QFETCH(int, value);
    tagN480_IDCreator r = NewRecord();
    r.bLayoutType = static_cast<unsigned char>(layoutType);
    r.bOrientation = static_cast<unsigned char>(orientation);
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    for (const QString& s : setup) {
        const QString strName = s.section('=', 0, 0), strValue = s.section('=', 1);
        // The name decides the kind: if no slider is called that, the entry is a line edit.
        if (auto* slider = d->findChild<QSlider*>(strName))
            slider->setValue(strValue.toInt());
        else
            d->findChild<QLineEdit*>(strName)->setText(strValue);
    }
    // The set-up must go through without a box, otherwise the count below would include its
    // refusals.
    QVERIFY2(m_boxes->texts.isEmpty(), qPrintable(m_boxes->texts.join('|')));
    // Layout type 1 splits the height and listens to the vertical slider; type 0 splits the width
    // and listens to LayoutSlider.
    QSlider* slider = layoutType == 1 ? p.ui().verticalSlider : p.ui().LayoutSlider;
    slider->setValue(value);
    QTEST(int(m_boxes->texts.size()), "boxes");
    for (const QString& t : m_boxes->texts)
        QCOMPARE(t, QString("Over Scale"));
    QTEST(slider->value(), "sliderAfter");
    QTEST(p.m_iLayoutPercent(), "percentAfter");
    QTEST(layoutType == 1 ? p.m_iID1AreaHeight() : p.m_iID1AreaWidth(), "area1");
    QTEST(layoutType == 1 ? p.m_iID2AreaHeight() : p.m_iID2AreaWidth(), "area2");
}

void TestIdCreatorDialog::otherSliderAndMendedUnitChange()
{
    // Layout type 0: the vertical slider does nothing.
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    QCOMPARE(p.m_iID1AreaWidth(), 1524);
    p.ui().verticalSlider->setValue(30);
    QCOMPARE(p.m_iID1AreaWidth(), 1524);
    QCOMPARE(p.m_iID1AreaHeight(), 1016);
    QCOMPARE(p.m_iLayoutPercent(), 100);
    // Layout type 1: a new layout gives the first size the whole paper; a
    // change of unit keeps the full paper width and the split.
    tagN480_IDCreator r = NewRecord();
    r.bLayoutType = 1;
    auto d1 = Make(r);
    CreateDlgProbe p1(d1.get());
    QCOMPARE(p1.ui().verticalSlider->value(), 100);
    QCOMPARE(p1.m_iID1AreaHeight(), 1016);
    p1.ui().verticalSlider->setValue(30);
    // The slider of the other layout type: it must leave the width of 1524 alone.
    p1.ui().LayoutSlider->setValue(10);
    QCOMPARE(p1.m_iID1AreaWidth(), 1524);
    p1.ui().UnitComboBox->setCurrentIndex(1);
    QCOMPARE(p1.m_iID1AreaWidth(), 1524);
    QCOMPARE(p1.m_iID2AreaWidth(), 1524);
    // 30 percent of 1016 is 304.8, cut to 304.
    QCOMPARE(p1.m_iID1AreaHeight(), 304);
    QCOMPARE(p1.m_iLayoutPercent(), 30);
    QVERIFY(m_boxes->texts.isEmpty());
}

void TestIdCreatorDialog::printAreaLocks()
{
    tagN480_IDCreator r = NewRecord();
    r.boUsePrintArea = 1;
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    Ui_CreateDlg& ui = p.ui();
    // Locked from the start when the record asks for the print area.
    QWidget* const locked[] = {ui.IDInterval, ui.ID1WhiteBorder, ui.ID2WhiteBorder, ui.FaceWidthCheckBox,
                               ui.RelativeComboBox, ui.AbsoluteComboBox};
    for (QWidget* w : locked)
        QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
    // A full size normally enables these fields. Here it may release the first border and the
    // conditions, but the interval and the second border stay locked.
    ui.ID1Width->setText("35");
    ui.ID1Height->setText("45");
    QVERIFY(!ui.IDInterval->isEnabled());
    QVERIFY(!ui.ID2WhiteBorder->isEnabled());
    for (QWidget* w : {static_cast<QWidget*>(ui.ID1WhiteBorder), static_cast<QWidget*>(ui.FaceWidthCheckBox),
                       static_cast<QWidget*>(ui.RelativeComboBox), static_cast<QWidget*>(ui.AbsoluteComboBox)})
        QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
}

void TestIdCreatorDialog::hiddenWidgetsStayHidden()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    d->show();
    p.ui().ID1Width->setText("35");
    p.ui().ID1Height->setText("45");
    // Typing into the hidden second size and changing the unit run the handlers that enable and
    // refill widgets; none of them may bring a hidden one back.
    p.ui().ID2Width->setText("25");
    p.ui().ID2Height->setText("30");
    p.ui().UnitComboBox->setCurrentIndex(1);
    for (const char* name :
         {"label_CuttingLine", "NeedCutLine_RadioBttn", "NotNeedCutLine_RadioBttn", "label_ID2", "ID2Width",
          "label_ID2x", "ID2Height", "label_ID2w", "ID2WhiteBorder", "label_ID2Size", "ID2Size", "label_ID2PaperNum",
          "ID2PaperNum", "label_ID2Group", "ID2ComboBox", "LayoutSlider", "verticalSlider"})
        QVERIFY2(!d->findChild<QWidget*>(name)->isVisible(), name);
    // isHidden asks about the widget itself, whereas isVisible would also be false because of a
    // hidden parent.
    QVERIFY(p.ui().verticalSlider->isHidden());
    QVERIFY(p.m_pLayoutDlg()->isVisible());
    // Position and size come from the dialog's own code; the form's table has LayoutSlider
    // elsewhere and the dialog larger.
    QCOMPARE(p.m_pLayoutDlg()->geometry(), QRect(380, 250, 512, 342));
    QCOMPARE(p.ui().LayoutSlider->geometry(), QRect(380, 227, 510, 20));
    QCOMPARE(d->size(), QSize(1000, 650));
    QVERIFY(d->windowFlags() & Qt::FramelessWindowHint);
}

// With the skin: every label's text fits its rectangle, and no label lies
// under another visible widget; the face-width check box draws its box
// when unchecked.
void TestIdCreatorDialog::skinShowsLabelsWholeAndTheFaceWidthBox()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    QList<QWidget*> visible;
    // Direct children only, as their rectangles share the dialog's coordinates and can be compared
    // with each other.
    for (QWidget* w : d->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->isVisible())
            visible << w;
    // Collects every finding instead of stopping at the first, so one run names all labels that
    // are cut or covered.
    QStringList cut;
    for (QLabel* pLabel : d->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!pLabel->isVisible() || pLabel->text().isEmpty())
            continue;
        // Spaces around a text draw nothing.
        const int iText = pLabel->fontMetrics().horizontalAdvance(pLabel->text().trimmed());
        if (iText > pLabel->contentsRect().width())
            cut << QString("%1: %2 px of text in %3").arg(pLabel->text()).arg(iText).arg(pLabel->width());
        // Where the text is drawn, in the dialog.
        const QRect text = QStyle::alignedRect(pLabel->layoutDirection(), pLabel->alignment(),
                                               QSize(iText, pLabel->fontMetrics().height()), pLabel->contentsRect())
                               .translated(pLabel->pos());
        // Other labels are left out; what counts is a field or button on top of the text.
        for (QWidget* w : visible)
            if (w != pLabel && !qobject_cast<QLabel*>(w) && w->geometry().intersects(text))
                cut << QString("%1 lies under %2").arg(pLabel->text(), w->objectName());
    }
    QCheckBox* pBox = p.ui().FaceWidthCheckBox;
    QVERIFY(!pBox->isChecked());
    // The style needs the box's state and rectangle to say where the indicator lies.
    QStyleOptionButton option;
    option.initFrom(pBox);
    const QRect indicator = pBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, pBox);
    QVERIFY(indicator.width() >= 10 && indicator.height() >= 10);
    // Taken from the dialog, so that the panel shows where nothing is drawn.
    const QImage image = d->grab(pBox->geometry()).toImage();
    int iDrawn = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            // On a screen with scaling the grabbed image has more pixels than the widget has
            // units, so the position is converted: at a factor of 2, x = 5 reads pixel 10.
            const QColor c = image.pixelColor(x * image.width() / pBox->width(), y * image.height() / pBox->height());
            // The panel's colour has a lightness of about 50, so a pixel counts as drawn from
            // about 90 upwards or below about 10.
            if (qAbs(c.lightness() - QColor(0x26, 0x31, 0x3f).lightness()) > 40) // off the panel
                ++iDrawn;
        }
    // More than a quarter of the indicator has to stand out, so a few stray pixels aren't enough.
    if (iDrawn <= indicator.width() * indicator.height() / 4)
        cut << QString("the face-width box: %1 of %2 pixels drawn").arg(iDrawn).arg(indicator.width() * indicator.height());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(" | ")));
}

void TestIdCreatorDialog::heldBlockCountsAllPhotos()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    p.ui().ID1Width->setText("25");
    p.ui().ID1Height->setText("25");
    p.ui().IDInterval->setText("0.5");
    // In tenths of a millimetre, six columns would need 6 x 250 + 5 x 5 = 1525 of 1524, so there
    // are five. Four rows take 1015 of 1016. Both sit right at the limit, and 5 x 4 = 20.
    QCOMPARE(p.ui().ID1PaperNum->text(), QString("20"));
    QCOMPARE(p.m_iID1Top(), 1);
    // The combo box lists 1 x 20, 2 x 10, 4 x 5, 5 x 4, 10 x 2 and 20 x 1, so index 2 means four
    // groups. Each step picks an index other than the current one, or no handler would run.
    const struct { int index; int groups; } choices[] = {{2, 4}, {1, 2}, {3, 5}, {4, 10}};
    for (const auto& c : choices) {
        p.ui().ID1ComboBox->setCurrentIndex(c.index);
        QCOMPARE(p.m_iGroupCount(), c.groups);
        // '@' comes just before 'A', so 4 groups end at 'D' and 10 at 'J'.
        QCOMPARE(p.m_cLastID1Group(), char('@' + c.groups));
    }
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    // repaint() draws before it returns, so LastPaint is current on the next line.
    p.m_pLayoutDlg()->repaint();
    QCOMPARE(p.m_pLayoutDlg()->LastPaint().size(), 20);
}

namespace {

// Painting into an image runs the widget's paint at once and renews LastPaint, without a window on
// the screen. The tests change fields of LayoutDlg directly and call this to see the effect.
QImage Render(LayoutDlg& w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(QColor(10, 20, 30));
    w.render(&img);
    return img;
}

// One square photo of the first size at a known place, so that single pixels can be worked out by
// hand. The cut-mark flag isn't touched here; once a test has set it, it stays on for the next
// call.
void OnePhoto(LayoutDlg& w, int x, int y, int size, int border)
{
    w.resize(400, 300);
    w.m_iLayoutType = 0;
    w.m_iID1AreaWidth = 200;
    w.m_iID1AreaHeight = 300;
    w.m_iID2AreaWidth = 200;
    w.m_iID2AreaHeight = 300;
    w.m_iID1MaxCount = 1;
    w.m_iID1Rows = w.m_iID1Columns = 1;
    w.m_iID1GroupSize = 1;
    w.m_iID1Width = w.m_iID1Height = size;
    w.m_iID1WhiteBorder = border;
    w.m_iID1Left = x;
    w.m_iID1Top = y;
}

} // namespace

void TestIdCreatorDialog::previewPixels()
{
    LayoutDlg w;
    OnePhoto(w, 50, 60, 80, 6);
    QImage img = Render(w);
    // A corner far from the photo gives the background colour to compare with.
    const QColor background = img.pixel(2, 2);
    QCOMPARE(QColor(img.pixel(52, 62)), QColor(0, 0, 0));      // inside the photo
    QCOMPARE(QColor(img.pixel(50, 60)), QColor(255, 255, 255)); // its outline
    QCOMPARE(QColor(img.pixel(46, 56)), QColor(220, 220, 220)); // the white border
    QCOMPARE(QColor(img.pixel(40, 50)), background);    // outside the frame
    QVERIFY(QColor(img.pixel(44 - 5, 54)) != QColor(255, 0, 0)); // no cut marks yet
    // The frame's corners follow from 50, 60, 80 and 6: left 50 - 6 = 44, top 60 - 6 = 54, right
    // 50 + 80 + 6 = 136, bottom 60 + 80 + 6 = 146.
    w.m_boNeedCutLine = true;
    img = Render(w);
    // Marks reach 5 pixels to both sides of each frame corner.
    QCOMPARE(QColor(img.pixel(44 - 5, 54)), QColor(255, 0, 0));
    QCOMPARE(QColor(img.pixel(44, 54 - 5)), QColor(255, 0, 0));
    QCOMPARE(QColor(img.pixel(136 + 5, 146)), QColor(255, 0, 0));
    QCOMPARE(QColor(img.pixel(136, 146 + 5)), QColor(255, 0, 0));
    // The sixth pixel is already free of red, so a mark is no longer than 5.
    QVERIFY(QColor(img.pixel(44 - 6, 54)) != QColor(255, 0, 0));
    // No border: no grey frame, the marks on the photo's own corners.
    OnePhoto(w, 50, 60, 80, 0);
    img = Render(w);
    // Just left of the photo and 2 below its top edge, clear of both arms of the corner mark.
    QCOMPARE(QColor(img.pixel(49, 62)), background);
    QCOMPARE(QColor(img.pixel(50 - 5, 60)), QColor(255, 0, 0));
    // Under 22 pixels: nothing.
    OnePhoto(w, 50, 60, 21, 0);
    img = Render(w);
    QCOMPARE(QColor(img.pixel(55, 65)), background);
    QVERIFY(w.LastPaint().isEmpty());
    // The cutting-line slots add and remove the marks in the dialog's preview.
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    p.ui().ID1Width->setText("35");
    p.ui().ID1Height->setText("45");
    // The slots are called by name because the dialog keeps both radio buttons hidden.
    QVERIFY(QMetaObject::invokeMethod(d.get(), "on_NeedCutLine_RadioBttn_clicked"));
    QVERIFY(p.m_pLayoutDlg()->m_boNeedCutLine);
    QVERIFY(QMetaObject::invokeMethod(d.get(), "on_NotNeedCutLine_RadioBttn_clicked"));
    QVERIFY(!p.m_pLayoutDlg()->m_boNeedCutLine);
    // The dialog's scaled values: 35 x 45 mm is 117 x 150 preview pixels.
    QCOMPARE(p.m_pLayoutDlg()->m_iID1Width, 117);
    QCOMPARE(p.m_pLayoutDlg()->m_iID1Height, 150);
}

void TestIdCreatorDialog::previewLetters()
{
    // Joins the letters in the order of painting, the first size before the second.
    auto letters = [](LayoutDlg& w) {
        QString s;
        for (const auto& ph : w.LastPaint())
            s += QLatin1Char(ph.cLetter);
        return s;
    };
    LayoutDlg w;
    w.resize(600, 400);
    w.m_iID1AreaWidth = 300;
    w.m_iID1AreaHeight = 400;
    w.m_iID2AreaWidth = 300;
    w.m_iID2AreaHeight = 400;
    w.m_iID1Width = w.m_iID1Height = 40;
    w.m_iID1MaxCount = 5;
    w.m_iID1Rows = 5;
    w.m_iID1Columns = 1;
    w.m_iID1GroupSize = 2;
    w.m_iID2Width = w.m_iID2Height = 40;
    w.m_iID2Left = 310;
    w.m_iID2MaxCount = 2;
    w.m_iID2Rows = 2;
    w.m_iID2Columns = 1;
    w.m_iID2GroupSize = 1;
    Render(w);
    // Five photos of the first size with two to a letter give AABBC; the second size adds CD for
    // its two.
    QCOMPARE(letters(w), QString("AABBCCD"));
    // A group size of 0 must not end in a division by zero; all five photos share one letter.
    w.m_iID1GroupSize = 0;
    Render(w);
    QCOMPARE(letters(w).left(5), QString("AAAAA"));
    // The size under 22 pixels: no letters, the second size starts at 'A'.
    w.m_iID1Width = 21;
    Render(w);
    QCOMPARE(letters(w), QString("AB"));
    // The 27th letter is 'a'.
    w.m_iID1Width = w.m_iID1Height = 22;
    w.m_iID1MaxCount = 28;
    w.m_iID1Rows = 14;
    w.m_iID1Columns = 2;
    w.m_iID1GroupSize = 1;
    // 14 rows of 22 fill this height exactly, so the paint isn't cut short before the 28th photo.
    // 22 is also the smallest side that is still drawn.
    w.m_iID1AreaHeight = 14 * 22;
    w.m_iID2MaxCount = 0;
    Render(w);
    // Skips 25 letters and looks at photos 26 to 28.
    QCOMPARE(letters(w).mid(25), QString("Zab"));
    // Font sizes.
    const struct { int w, h, size; } fonts[] = {{33, 33, 20}, {66, 66, 40}, {66, 65, 20}, {32, 80, 10}};
    for (const auto& f : fonts) {
        OnePhoto(w, 10, 10, 0, 0);
        w.m_iID1Width = f.w;
        w.m_iID1Height = f.h;
        Render(w);
        QCOMPARE(w.LastPaint().size(), 1);
        QCOMPARE(w.LastPaint().first().iFontSize, f.size);
    }
}

// The letters are the text the painter would draw in each photo's box,
// pixel for pixel, on every paint and at every font size (kept labels must
// not drift from the text).
void TestIdCreatorDialog::previewLetterPixels()
{
    LayoutDlg w;
    w.resize(600, 400);
    w.m_iID1AreaWidth = 300;
    w.m_iID1AreaHeight = 400;
    w.m_iID2AreaWidth = 300;
    w.m_iID2AreaHeight = 400;
    w.m_iID1MaxCount = 6;
    w.m_iID1Rows = 3;
    w.m_iID1Columns = 2;
    w.m_iID1GroupSize = 2;
    w.m_iID2Left = 310;
    w.m_iID2MaxCount = 4;
    w.m_iID2Rows = 2;
    w.m_iID2Columns = 2;
    w.m_iID2GroupSize = 1;
    // Either side of the step at 65 pixels, for each size in turn, and both sizes just above it. A
    // label kept for one size must not turn up for the other.
    const struct { int one, two; } sizes[] = {{80, 60}, {66, 66}, {60, 80}};
    for (const auto& size : sizes) {
        w.m_iID1Width = w.m_iID1Height = size.one;
        w.m_iID2Width = w.m_iID2Height = size.two;
        // The second paint may use labels kept from the first one and has to give the same pixels.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage img = Render(w);
            QCOMPARE(w.LastPaint().size(), 10);
            // Starts as a copy of the real picture, so only the letter boxes, blackened and drawn
            // again below, can differ.
            QImage expected = img;
            QPainter painter(&expected);
            painter.setPen(QColor(255, 255, 255));
            for (const LayoutDlg::DrawnPhoto& ph : w.LastPaint()) {
                const int W = ph.iSize == 1 ? size.one : size.two;
                const bool bTall = W > 65;
                // 51 pixels wide around the middle. For a photo of 80 the box covers x + 15 to x +
                // 65 and y + 10 to y + 62; for 60, the low form covers y + 20 to y + 40.
                const QRect box(ph.x + W / 2 - 25, bTall ? ph.y + W / 2 - 30 : ph.y + W / 2 - 10, 51, bTall ? 53 : 21);
                // The box has to lie within the black inside; otherwise the fill below would wipe
                // out part of the outline and report a false difference.
                QVERIFY(QRect(ph.x + 1, ph.y + 1, W - 1, W - 1).contains(box));
                painter.fillRect(box, QColor(0, 0, 0));
                // resolve() takes what this font leaves open from the widget's font, as the
                // widget's own painter does.
                painter.setFont(QFont("Tahoma", ph.iFontSize, QFont::Bold, false).resolve(w.font()));
                painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, QString(QLatin1Char(ph.cLetter)));
            }
            painter.end();
            int iWorst = 0;
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) {
                    const QRgb a = img.pixel(x, y), b = expected.pixel(x, y);
                    iWorst = std::max({iWorst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                       std::abs(qBlue(a) - qBlue(b))});
                }
            // Each photo shows its letter: white pixels inside its black.
            int iLit = 0;
            const LayoutDlg::DrawnPhoto& first = w.LastPaint().first();
            for (int y = first.y + 1; y < first.y + size.one; ++y)
                for (int x = first.x + 1; x < first.x + size.one; ++x)
                    iLit += qGray(img.pixel(x, y)) > 128;
            QVERIFY2(iWorst <= 1, qPrintable(QString("sizes %1/%2, paint %3: a pixel off by %4")
                                                 .arg(size.one).arg(size.two).arg(pass).arg(iWorst)));
            QVERIFY(iLit > 0);
        }
    }
}

// The whole preview, pixel for pixel, against each photo drawn plainly as
// the widget is told to draw it (grey frame, outline, black inside, cut
// marks, the letter as text on a clear box) at the places the paint
// reports: photos that touch, frames and marks that reach into the
// neighbours, letter boxes wider than their photos, both sizes. The letters
// are drawn with the widget's font through a clear box as the widget draws
// them, so the fonts a machine has installed change both alike; they may be
// one level off, anything else is exact.
void TestIdCreatorDialog::previewPlainDrawing_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("border");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("cutLines");
    QTest::addColumn<int>("groupSize");
    // 22 is the smallest side that is drawn, and here the letter box of 51 is more than twice as
    // wide as the photo.
    QTest::newRow("small photos touching") << 22 << 0 << 0 << false << 3;
    QTest::newRow("small, marks into the neighbours") << 24 << 0 << 0 << true << 1;
    QTest::newRow("frames and marks") << 40 << 4 << 2 << true << 2;
    // 70 and the second size of 74 are above 65, so this row gets the high letter box and the
    // largest font.
    QTest::newRow("tall letters, frames touching") << 70 << 3 << 0 << true << 0;
    QTest::newRow("middle font, gaps") << 50 << 0 << 7 << false << 4;
}

void TestIdCreatorDialog::previewPlainDrawing()
{
    QFETCH(int, size);
    QFETCH(int, border);
    QFETCH(int, interval);
    QFETCH(bool, cutLines);
    QFETCH(int, groupSize);
    LayoutDlg w;
    w.resize(640, 420);
    // The distance from one photo to the next. For "frames and marks" it is 40 + 2 x 4 + 2 = 50,
    // which gives 330 / 50 = 6 columns and 420 / 50 = 8 rows.
    const int outer = size + 2 * border + interval;
    w.m_boNeedCutLine = cutLines;
    w.m_iIDInterval = interval;
    w.m_iID1AreaWidth = 330;
    w.m_iID1AreaHeight = 420;
    w.m_iID2AreaWidth = 310;
    w.m_iID2AreaHeight = 420;
    w.m_iID1Columns = 330 / outer;
    w.m_iID1Rows = 420 / outer;
    w.m_iID1MaxCount = w.m_iID1Columns * w.m_iID1Rows;
    w.m_iID1GroupSize = groupSize;
    w.m_iID1Width = size;
    // One pixel higher than wide, so that width and height taken for each other would show.
    w.m_iID1Height = size + 1;
    w.m_iID1WhiteBorder = border;
    w.m_iID1Left = w.m_iID1Top = border + 1;
    w.m_iID2Columns = 2;
    w.m_iID2Rows = 3;
    w.m_iID2MaxCount = 5;
    w.m_iID2GroupSize = 2;
    w.m_iID2Width = w.m_iID2Height = size + 4;
    w.m_iID2WhiteBorder = border;
    // The second size's frame starts exactly where the first area ends, at 330.
    w.m_iID2Left = 330 + border;
    w.m_iID2Top = border;
    for (int pass = 0; pass < 2; ++pass) {
        // On a background of our own, without the widget's.
        QImage img(w.size(), QImage::Format_RGB32);
        img.fill(QColor(10, 20, 30));
        w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        // The second size has at most five photos, so more than five means that the first size was
        // drawn too.
        QVERIFY(w.LastPaint().size() > 5);
        QImage expected(w.size(), QImage::Format_RGB32);
        expected.fill(QColor(10, 20, 30));
        QPainter painter(&expected);
        // In the reported order, because frames, marks and letter boxes reach over neighbours and
        // the later photo covers the earlier one.
        for (const LayoutDlg::DrawnPhoto& ph : w.LastPaint()) {
            const bool bOne = ph.iSize == 1;
            const int W = bOne ? w.m_iID1Width : w.m_iID2Width, H = bOne ? w.m_iID1Height : w.m_iID2Height;
            const int B = bOne ? w.m_iID1WhiteBorder : w.m_iID2WhiteBorder;
            const int x = ph.x, y = ph.y;
            if (B != 0)
                painter.fillRect(QRect(x - B, y - B, W + 2 * B, H + 2 * B), QColor(220, 220, 220));
            painter.setPen(QColor(255, 255, 255));
            // The outline covers W + 1 by H + 1 pixels, from x to x + W. The black inside
            // therefore starts at x + 1 and is W - 1 wide.
            painter.drawRect(QRect(x, y, W, H));
            painter.fillRect(QRect(x + 1, y + 1, W - 1, H - 1), QColor(0, 0, 0));
            if (cutLines) {
                painter.setPen(QColor(255, 0, 0));
                const int l = x - B, t = y - B, r = x + W + B, b = y + H + B;
                for (const QPoint c : {QPoint(l, t), QPoint(r, t), QPoint(l, b), QPoint(r, b)}) {
                    painter.drawLine(c.x() - 5, c.y(), c.x() + 5, c.y());
                    painter.drawLine(c.x(), c.y() - 5, c.x(), c.y() + 5);
                }
            }
            const bool bTall = W > 65 && H > 65;
            const QRect box(x + W / 2 - 25, bTall ? y + H / 2 - 30 : y + H / 2 - 10, 51, bTall ? 53 : 21);
            // The letter as the widget's own font draws it on a clear box
            // laid over the photo: which font the name resolves to, and
            // how its edges blend, are the machine's, the same for both.
            QImage letter(box.size(), QImage::Format_ARGB32_Premultiplied);
            // Font sizes are in points, so the letter's height depends on the resolution of what
            // it is drawn on. The image gets the widget's: 96 dots per inch / 0.0254 is about 3780
            // per metre.
            letter.setDotsPerMeterX(qRound(w.logicalDpiX() / 0.0254));
            letter.setDotsPerMeterY(qRound(w.logicalDpiY() / 0.0254));
            letter.fill(Qt::transparent);
            {
                // Its own block, so this painter has finished with the image before the image is
                // drawn.
                QPainter letterPainter(&letter);
                letterPainter.setPen(QColor(255, 255, 255));
                letterPainter.setFont(QFont("Tahoma", ph.iFontSize, QFont::Bold, false).resolve(w.font()));
                letterPainter.drawText(QRect(QPoint(0, 0), box.size()), Qt::AlignHCenter | Qt::AlignVCenter,
                                       QString(QLatin1Char(ph.cLetter)));
            }
            painter.drawImage(box.topLeft(), letter);
        }
        painter.end();
        int iWorst = 0;
        // Remembers the place of the largest difference, so that a failure tells where to look.
        QPoint worst;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb a = img.pixel(x, y), b = expected.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                if (d > iWorst) {
                    iWorst = d;
                    worst = QPoint(x, y);
                }
            }
        QVERIFY2(iWorst <= 1, qPrintable(QString("paint %1: pixel (%2, %3) off by %4")
                                             .arg(pass).arg(worst.x()).arg(worst.y()).arg(iWorst)));
    }
}

// The preview update paints at once when a value differs from what the
// preview shows, and leaves a preview that already shows every value alone.
void TestIdCreatorDialog::previewRepaintsWhatChanged()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    d->show();
    QVERIFY(QTest::qWaitForWindowExposed(d.get()));
    p.ui().ID1Width->setText("25");
    p.ui().ID1Height->setText("25");
    // Lets paints still pending from typing the sizes happen now, before counting begins.
    QCoreApplication::processEvents();
    struct PaintCount : QObject
    {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            n += e->type() == QEvent::Paint;
            // Returning false passes the event on; true would keep the preview from painting at
            // all.
            return false;
        }
    } paints;
    LayoutDlg* pPreview = p.m_pLayoutDlg();
    pPreview->installEventFilter(&paints);
    // A new value: painted before the call returns.
    QVERIFY(QMetaObject::invokeMethod(d.get(), "on_NeedCutLine_RadioBttn_clicked"));
    QCOMPARE(paints.n, 1);
    QVERIFY(pPreview->ShowsFields());
    // The same values again: nothing to paint.
    QVERIFY(QMetaObject::invokeMethod(d.get(), "on_NeedCutLine_RadioBttn_clicked"));
    QCOMPARE(paints.n, 1);
    QVERIFY(QMetaObject::invokeMethod(d.get(), "on_NotNeedCutLine_RadioBttn_clicked"));
    QCOMPARE(paints.n, 2);
    // A keystroke that changes the count: the preview holds the new photos at once.
    p.ui().ID1Height->setText("30");
    // Not an exact number, since one keystroke can update the preview more than once.
    QVERIFY(paints.n > 2);
    QCOMPARE(pPreview->LastPaint().size(), p.ui().ID1PaperNum->text().toInt());
    QVERIFY(pPreview->ShowsFields());
    // What it shows is what a fresh paint draws.
    const QVector<LayoutDlg::DrawnPhoto> shown = pPreview->LastPaint();
    pPreview->repaint();
    QCOMPARE(pPreview->LastPaint().size(), shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(pPreview->LastPaint()[i].x, shown[i].x);
        QCOMPARE(pPreview->LastPaint()[i].y, shown[i].y);
        QCOMPARE(pPreview->LastPaint()[i].cLetter, shown[i].cLetter);
    }
}

void TestIdCreatorDialog::previewStops()
{
    LayoutDlg w;
    w.resize(600, 400);
    // Row order (group size 3, 2 rows of 3), the second row past the bottom:
    // the whole paint ends, size 2 included.
    w.m_iID1AreaWidth = 300;
    w.m_iID1AreaHeight = 150;
    w.m_iID2AreaWidth = 300;
    w.m_iID2AreaHeight = 400;
    w.m_iID1Width = w.m_iID1Height = 100;
    w.m_iID1MaxCount = 6;
    w.m_iID1Rows = 2;
    w.m_iID1Columns = 3;
    w.m_iID1GroupSize = 3;
    w.m_iID2Width = w.m_iID2Height = 50;
    w.m_iID2Left = 310;
    w.m_iID2MaxCount = 1;
    w.m_iID2Rows = w.m_iID2Columns = w.m_iID2GroupSize = 1;
    Render(w);
    // The rows end at 100 and 200, and the area at 150, so only the first row of three is drawn.
    QCOMPARE(w.LastPaint().size(), 3);
    // Column order (group size 2): the third column past the right bound
    // ends size 1 only.
    w.m_iID1GroupSize = 2;
    w.m_iID1AreaWidth = 250;
    w.m_iID1AreaHeight = 200;
    Render(w);
    // The columns end at 100, 200 and 300 with the bound at 250: two columns of two photos, and
    // then the one photo of the second size.
    QCOMPARE(w.LastPaint().size(), 5);
    QCOMPARE(w.LastPaint().last().iSize, 2);
}

void TestIdCreatorDialog::sizeInView()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    auto size = [&p] {
        double w = 0, h = 0;
        // Starts with a value that no unit has, so a call that writes nothing is noticed.
        unsigned char bw = 9, bh = 9;
        p.m_pMonScene()->GetMontWidthHeight(&w, &h, &bw, &bh);
        return QString("%1 %2 %3 %4").arg(w).arg(h).arg(bw).arg(bh);
    };
    QVERIFY(!p.m_pMonView()->scene());
    p.ShowIdSizeInView(35, 45);
    // Millimetres go to the scene divided by ten, with unit 2; inches go as they are, with unit 1,
    // as checked further down.
    QCOMPARE(size(), QString("3.5 4.5 2 2"));
    QCOMPARE(p.m_pMonView()->scene(), static_cast<QGraphicsScene*>(p.m_pMonScene()));
    p.ShowIdSizeInView(0, 45);
    QVERIFY(!p.m_pMonView()->scene());
    // A width of 0 takes the scene out of the view, but the scene keeps the last full size.
    QCOMPARE(size(), QString("3.5 4.5 2 2"));
    p.ui().UnitComboBox->setCurrentIndex(1);
    p.ShowIdSizeInView(1.5f, 2);
    QCOMPARE(size(), QString("1.5 2 1 1"));
    // Typing a size shows it through the group display.
    auto d2 = Make(NewRecord());
    CreateDlgProbe p2(d2.get());
    p2.ui().ID1Width->setText("35");
    p2.ui().ID1Height->setText("45");
    QCOMPARE(p2.m_fShownIDWidth(), 35.0f);
    QVERIFY(p2.m_pMonView()->scene());
    double w = 0, h = 0;
    unsigned char bw = 0, bh = 0;
    p2.m_pMonScene()->GetMontWidthHeight(&w, &h, &bw, &bh);
    QCOMPARE(w, 3.5);
    QCOMPARE(h, 4.5);
}

void TestIdCreatorDialog::languageChange()
{
    auto d = Make(NewRecord());
    CreateDlgProbe p(d.get());
    p.ui().ID1Width->setText("35");
    p.ui().ID1Height->setText("45");
    // A marker: only a new translation of the form brings the old text back, so it tells whether
    // an event caused one.
    p.ui().label_ID1->setText("changed");
    const QString strPaper = p.ui().label_PaperSize->text();
    QEvent other(QEvent::FontChange);
    QApplication::sendEvent(d.get(), &other);
    QCOMPARE(p.ui().label_ID1->text(), QString("changed"));
    QEvent change(QEvent::LanguageChange);
    QApplication::sendEvent(d.get(), &change);
    QCOMPARE(p.ui().label_ID1->text(), QString("ID :"));
    QCOMPARE(p.ui().label_PaperSize->text(), QString("4x6")); // the form's own text again
    QCOMPARE(strPaper, QString("4 x 6"));
    // Sizes, count and messages survive the change; only the form's fixed texts are written again.
    QCOMPARE(p.ui().ID1Width->text(), QString("35"));
    QCOMPARE(p.ui().ID1PaperNum->text(), QString("8"));
    QCOMPARE(p.m_strMsgOverScale(), QString("Over Scale"));
}

void TestIdCreatorDialog::textsByLanguage_data()
{
    // Which file each language number reads. "Over Scale" in the last row is the built-in text,
    // used when there is no file to read.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("overScale");
    QTest::newRow("0 reads OXM.xml") << 0 << "plain";
    QTest::newRow("20 reads OXM.xml") << 20 << "plain";
    QTest::newRow("1 reads OXM_eng.xml") << 1 << "english";
    QTest::newRow("2 has no file") << 2 << "Over Scale";
}

void TestIdCreatorDialog::textsByLanguage()
{
    QFETCH(int, language);
    WorkingFolder folder;
    // In a key, the content is the English text that is looked up and "data" is its replacement.
    // The two files replace the same text differently, so the result tells which one was read.
    folder.Translation("OXM.xml", Section("    <Key data=\"plain\">Over Scale</Key>\n"));
    folder.Translation("OXM_eng.xml", Section("    <Key data=\"english\">Over Scale</Key>\n"));
    tagN480_IDCreator r = NewRecord();
    r.bLanguage = static_cast<unsigned char>(language);
    r.strWorkingFolder = folder.path();
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    QVERIFY(p.m_boInitOK());
    QTEST(p.m_strMsgOverScale(), "overScale");
    // Texts that the file doesn't list keep their English wording, and a missing file doesn't
    // spoil the set-up.
    QCOMPARE(p.m_strMsgInitialError(), QString("Initial info error!"));
    QCOMPARE(p.m_strMsgSaveFailed(), QString("The ID layout file could not be saved!"));
    QCOMPARE(p.ui().label_Unit->text(), QString("Unit :"));
    QCOMPARE(p.ui().AbsoluteComboBox->itemText(5), QString("Chin to the bottom edge"));
    QCOMPARE(p.ui().RelativeComboBox->itemText(6), QString("The ratio of face area"));
}

void TestIdCreatorDialog::textLookupRules()
{
    WorkingFolder folder;
    // Each key tries one rule. Two of them nearly match: "over scale" differs in case, "Initial
    // info error" lacks the exclamation mark, and both leave the built-in text in place. "Unit :"
    // carries font attributes and is still found.
    folder.Translation("OXM_eng.xml",
                       Section("    <Key data=\"Keine\">None</Key>\n"
                               "    <Key data=\"zu gross\">over scale</Key>\n"
                               "    <Key data=\"Fehler\">Initial info error</Key>\n"
                               "    <Key>All values will be cleaned!</Key>\n"
                               "    <Key data=\"MM\">mm</Key>\n"
                               "    <Key data=\"W\">Warning</Key>\n"
                               "    <Key data=\"Einheit :\" font=\"Arial\" fontsize=\"14\">Unit :</Key>\n",
                               "  <Section Name=\"CreateDlg\">\n    <Key data=\"X\">ID Layout requirement: above "
                               "10mm!</Key>\n  </Section>\n"));
    tagN480_IDCreator r = NewRecord();
    r.strWorkingFolder = folder.path();
    auto d = Make(r);
    CreateDlgProbe p(d.get());
    QCOMPARE(p.m_strAbsNone(), QString("Keine"));
    QCOMPARE(p.m_strRelNone(), QString("Keine"));
    QCOMPARE(p.ui().AbsoluteComboBox->itemText(0), QString("Keine"));
    QCOMPARE(p.ui().RelativeComboBox->itemText(0), QString("Keine"));
    QCOMPARE(p.m_strMsgOverScale(), QString("Over Scale"));
    QCOMPARE(p.m_strMsgInitialError(), QString("Initial info error!"));
    QCOMPARE(p.ui().label_Unit->text(), QString("Einheit :"));
    // The file does offer "MM" for this text, but the unit names aren't translated.
    QCOMPARE(p.ui().UnitComboBox->itemText(0), QString("mm"));
    // Only the first section counts.
    p.ui().ID1Height->setText("45");
    // Below the minimum, so leaving the field brings the box. It also corrects the width to 10,
    // and with a size set the change of unit below has a reason to ask.
    p.ui().ID1Width->setText("5");
    QVERIFY(QMetaObject::invokeMethod(d.get(), "on_ID1Width_lostFocus"));
    // An entry without "data" gives an empty text.
    p.ui().UnitComboBox->setCurrentIndex(1);
    QCOMPARE(m_boxes->texts, QStringList({"ID Layout requirement: above 10mm!", ""}));
    // The file lists "Warning" too, yet the titles keep the built-in word.
    QCOMPARE(m_boxes->titles, QStringList({"Warning", "Warning"}));
}

// Provides main with the QApplication that widgets need. The .moc include has to stay after it,
// below the classes, because the Q_OBJECT classes are defined in this .cpp file and the generated
// code needs their definitions.
QTEST_MAIN(TestIdCreatorDialog)
#include "tst_idcreator_dialog.moc"
