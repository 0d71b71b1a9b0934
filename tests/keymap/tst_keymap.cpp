// The key-map windows over records and tables of the test's: key texts,
// the shortcut editor's presses and refusals, the tree's delegate, the
// key-map dialog with its function-button rows, the function property
// dialog and the console's key-map command. Every box and dialog is
// answered by a prompt script; the shared tables are emptied between cases.

#include "CFunctionPropertyDialog.h"
#include "CKeyDelegate.h"
#include "CKeyEdit.h"
#include "CKeyMapDialog.h"
#include "CMainCtrlDialog.h"
#include "KeyBindings.h"
#include "KeyMapShared.h"
#include "PromptLayer.h"
#include "QuickAdjustActions.h"
#include "TesselPlaces.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// These five values are Qt's modifier bits as they sit above the key in a stored code, so a
// shortcut is one number: Alt+F is 0x08000000 | 0x46 = 0x08000046, which Dump prints as 8000046.
constexpr uint32_t kCtrl = 0x04000000;
constexpr uint32_t kAlt = 0x08000000;
constexpr uint32_t kShift = 0x02000000;
constexpr uint32_t kMeta = 0x10000000;
// The keypad bit is part of the stored code but leaves no trace in the text: keypad 5 is stored as
// 0x20000035 and shown as "5". Tests that care about the difference have to compare codes, not
// texts.
constexpr uint32_t kKeypad = 0x20000000;

// One shortcut filed in a table before the editor gets its presses. Entries are added in list
// order, and that order matters when two of them hold the same key, because the one added last
// decides whether a press is refused.
struct Entry
{
    int iGroup;
    uint32_t uiKey;
    int iShareClass;
    const char* pszName;
};

// Turns one group's table into a single line that can be compared with a literal. An entry reads
// hexadecimal key, share class, name, so F12 of class 0 named F2 gives 100003b:0:F2. An empty
// table gives an empty string.
QString Dump(int iGroup)
{
    QStringList lst;
    const auto& entries = ShortcutTableOfGroup(iGroup)->entries();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        lst << QStringLiteral("%1:%2:%3").arg(it.key(), 0, 16).arg(it.value().iShareClass).arg(it.value().strActionName);
    // Sorting removes the dependence on the container's iteration order. It sorts text, not
    // numbers, so the expected strings in the cases have to be written in text order.
    lst.sort();
    return lst.join(QLatin1Char(' '));
}

// The boxes a script saw: title and text.
struct Boxes
{
    // One string per message box in the form title|text, in the order the boxes came up.
    QStringList lst;
    // Filled in step with lst, so the same position in both lists belongs to the same box.
    QList<QWidget*> parents;
};

// The returned script keeps the raw pointer, so the Boxes object has to outlive it. The callers
// declare Boxes before the ScopedPromptScript, which makes the script go first when the scope
// ends.
tessel::PromptScript RecordBoxes(Boxes* pBoxes)
{
    // Dialogs that are not message boxes pass through unrecorded. The text is trimmed, so the
    // expected strings carry no leading or trailing blanks.
    return [pBoxes](QDialog* pDialog) {
        if (auto* pBox = qobject_cast<QMessageBox*>(pDialog)) {
            pBoxes->lst << pBox->windowTitle() + QLatin1Char('|') + pBox->text().trimmed();
            pBoxes->parents << pBox->parentWidget();
        }
    };
}

// A translation document of the test's: section -> (source, translation)
// pairs; an entry's text is the source, its "data" the translation.
void WriteTranslation(const QString& strFolder, const QList<QPair<QString, QList<QPair<QString, QString>>>>& sections)
{
    QDir().mkpath(strFolder + QStringLiteral("/Translate"));
    // The name and the Translate subfolder are fixed, because the code under test gets only the
    // application folder and finds the document below it. Truncate lets a second call replace the
    // document of an earlier one.
    QFile file(strFolder + QStringLiteral("/Translate/Zelvio_Minilab_eng.xml"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n";
    for (const auto& section : sections) {
        xml += "<Section Name=\"" + section.first.toUtf8() + "\">\n";
        // Source and translation are escaped, since a quotation mark or an ampersand in either
        // would otherwise break the XML. The section name goes in as it is and has to be plain
        // text.
        for (const auto& entry : section.second)
            xml += "<Key data=\"" + entry.second.toHtmlEscaped().toUtf8() + "\" font=\"Arial\" fontsize=\"12\">"
                   + entry.first.toHtmlEscaped().toUtf8() + "</Key>\n";
        xml += "</Section>\n";
    }
    xml += "</Kelv>\n";
    // The local QFile closes when the function returns, which flushes the document. A dialog built
    // right after the call can therefore read it whole.
    file.write(xml);
}

// Finds the tree item of an action by counting the children through the groups in order, so
// iAction is the same index as in lKeyMap. With groups of 1, 20 and 30 children, action 0 is the
// only child of the first group, action 21 the first child of the third, and action 43 its child
// number 22 counted from 0. Beyond the last child the result is null, and callers use it
// unchecked.
QTreeWidgetItem* ActionItem(QTreeWidget* pTree, int iAction)
{
    int k = 0;
    for (int g = 0; g < pTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* pGroup = pTree->topLevelItem(g);
        for (int c = 0; c < pGroup->childCount(); ++c, ++k) {
            if (k == iAction)
                return pGroup->child(c);
        }
    }
    return nullptr;
}

// Builds a stored function button. iIndex is a position among the 32 quick-adjust actions, 0 to
// 31; -1 is what the dialog gives a row without an action. A key of 0 means no shortcut.
MINILAB_FUNCTION_BUTTON_INFO Button(int iIndex, const QString& strText, uint32_t uiKey = 0, bool bQuick = true)
{
    MINILAB_FUNCTION_BUTTON_INFO b;
    b.iIndex = iIndex;
    b.strText = strText;
    b.uiKeyMap = uiKey;
    b.boQuickKey = bQuick;
    return b;
}

// The record with fresh buttons, no translation document.
std::unique_ptr<KEYMAP_SETTING_INFO> Record(const QString& strFolder = QString(), int iUnit = 0)
{
    // The key codes stay as a new record has them; the dialog shows the default bindings for such
    // a record, which dialogDefaultsAndOk relies on. iUnit is the step shown in the action
    // captions, so 3 gives "C +3" and, in hundredths, 5 gives "Gamma +0.05".
    auto p = std::make_unique<KEYMAP_SETTING_INFO>();
    p->bLanguage = 1;
    p->strAppFolder = strFolder;
    p->iQuickAdjustUnit = iUnit;
    return p;
}

} // namespace

// The cases share process-wide state: the shortcut tables, the language and folder globals, the
// key names and the prompt script. Qt Test calls init and cleanup around each data row, not just
// around each function, so one row can't see what another filed. The _data functions run before
// init and must not depend on it.
class TestKeyMap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyToText_data();
    void keyToText();
    void keyNamesFilledOnce();
    void editorPresses_data();
    void editorPresses();
    void conflictTextTranslated();
    void editorTakesWindowShortcutKeys();

    void delegateEditorOverCell();
    void delegateKeysEndingTheEdit_data();
    void delegateKeysEndingTheEdit();
    void delegateCommits();

    void dialogDefaultsAndOk();
    void dialogSharedKeyAndDefault_data();
    void dialogSharedKeyAndDefault();
    void dialogTreeAndTitle();

    void functionRows_data();
    void functionRows();
    void functionChoiceAcrossRows();
    void functionTextsTranslated();
    void captionsWhole_data();
    void captionsWhole();
    void propertyDialog();
    void propertyDialogCancelPutsTableBack();
    void propertyFromRow();

    void consoleCommand_data();
    void consoleCommand();

private:
    // Remade for each row, so a translation document written by one case is gone before the next
    // one looks for it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestKeyMap::init()
{
    // The tables are global and a dialog files its keys in them as it is built. Entries left over
    // would turn up as conflicts or as extra text in Dump.
    ClearShortcutTables();
    KeyMapLanguage = 1;
    // A dialog copies its record's folder into this global, and the editor's messages are
    // translated from there. Clearing it makes cases without a document see the English source
    // texts.
    KeyMapAppPath.clear();
    // keyToText and the editor cases use the names without building a dialog first, so the names
    // have to be filled here.
    CKeyEdit::InitKeyNames();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestKeyMap::cleanup()
{
    // Scripts capture locals of the finished case by pointer or reference. Cleanup also runs after
    // a failed check, so an empty script is put in place before anything else can open a box.
    tessel::SetPromptScript(tessel::PromptScript());
    ClearShortcutTables();
    m_dir.reset();
}

void TestKeyMap::keyToText_data()
{
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    // A string of one character with value 0, which is not equal to an empty string. KeyToText
    // gives it for a code without a key part, also behind a modifier prefix.
    const QString nul(QChar(0));
    // The order of the presses leaves no trace in the code.
    QTest::newRow("ctrl alt shift delete") << uint(kCtrl | kAlt | kShift | Qt::Key_Delete)
                                           << "Ctrl + Alt + Shift + delete";
    // The code is 0x04000000 for Ctrl plus 0x01000013 for Qt::Key_Up. Special keys lie from
    // 0x01000000 upwards, so their bit has to survive when the modifiers are taken off; without it
    // only 0x13, a control code, would remain.
    QTest::newRow("ctrl up") << uint(0x05000013) << "Ctrl + up";
    QTest::newRow("ctrl n") << uint(kCtrl | Qt::Key_N) << "Ctrl + N";
    QTest::newRow("alt d") << uint(kAlt | Qt::Key_D) << "Alt + D";
    QTest::newRow("keypad plus") << uint(0x2000002B) << "+";
    QTest::newRow("main plus") << uint(0x2B) << "+";
    QTest::newRow("keypad minus") << uint(0x2000002D) << "-";
    // Meta gets no prefix in the text, unlike Ctrl, Alt and Shift. Pressed alone it is a key of
    // its own and does have a name, as the "bare meta" row shows.
    QTest::newRow("meta f5") << uint(kMeta | Qt::Key_F5) << "F5";
    QTest::newRow("space") << uint(Qt::Key_Space) << "space";
    QTest::newRow("shift space") << uint(kShift | Qt::Key_Space) << "Shift + space";
    QTest::newRow("f35") << uint(Qt::Key_F35) << "F35";
    QTest::newRow("page up") << uint(Qt::Key_PageUp) << "page up";
    QTest::newRow("back space") << uint(Qt::Key_Backspace) << "back space";
    // The two highest bits belong neither to a modifier named here nor to the key and must not
    // change the text.
    QTest::newRow("top bits dropped") << uint(0xC0000000 | Qt::Key_Escape) << "esc";
    // Special keys without a name of ours: the toolkit's name, never the
    // character of their low bits ("$", a quotation mark, control codes).
    QTest::newRow("caps lock") << uint(Qt::Key_CapsLock) << "CapsLock";
    // Qt::Key_Meta is 0x01000022, whose low byte is the quotation mark. Falling back to the
    // character would show that mark instead of "Meta".
    QTest::newRow("bare meta") << uint(kMeta | Qt::Key_Meta) << "Meta";
    QTest::newRow("ctrl return") << uint(kCtrl | Qt::Key_Return) << "Ctrl + Return";
    QTest::newRow("pause") << uint(Qt::Key_Pause) << "Pause";
    QTest::newRow("code 0") << 0u << nul;
    QTest::newRow("bare ctrl bit") << kCtrl << (QStringLiteral("Ctrl + ") + nul);
}

void TestKeyMap::keyToText()
{
    QFETCH(uint, code);
    QFETCH(QString, text);
    // The column is unsigned because 0xC1000000 doesn't fit a positive int. The cast keeps the bit
    // pattern, which is what KeyToText works on.
    QCOMPARE(CKeyEdit::KeyToText(static_cast<int>(code)), text);
}

void TestKeyMap::keyNamesFilledOnce()
{
    // init has filled the names already. The call is repeated so that the copy below is certain to
    // be of a filled table, and the next call then has to leave both the count and the contents
    // alone.
    CKeyEdit::InitKeyNames();
    const QHash<int, QString> before = CKeyEdit::m_KeyNames;
    CKeyEdit::InitKeyNames();
    QCOMPARE(CKeyEdit::m_KeyNames.size(), 49);
    QCOMPARE(CKeyEdit::m_KeyNames, before);
}

namespace {

// One key click. The modifiers may include KeypadModifier, which tells a keypad digit, accepted as
// a shortcut, from a main-row digit, which is refused.
struct Press
{
    int iKey;
    Qt::KeyboardModifiers modifiers;
};

// A row sets up the tables and one editor, sends presses and states the outcome. It is kept as a
// struct and found by index, so the test function sees exactly the list that named the rows.
struct EditorCase
{
    const char* pszName;
    int iGroup;
    int iShareClass;
    const char* pszAction;
    // Written straight into the editor as its current key. It is not filed in a table; a row that
    // needs it filed lists it among the entries as well.
    uint32_t uiStart;
    QList<Entry> entries;
    // Sent to the same editor one after the other with no commit between them, so a later press
    // starts from the code the earlier one left.
    QList<Press> presses;
    uint32_t uiCode;     // afterwards
    const char* pszText; // afterwards; null: unchanged
    const char* pszBox;  // the last box's text; null: none
    // Group 2 is compared with a dump taken before the presses, and pszTable is not looked at. Any
    // other group than 0 is compared with pszTable.
    int iCheckGroup;     // a table to compare afterwards (0: none)
    const char* pszTable;
};

const char kNumberBox[] = "Warning|Can't only press number key or .";

// The rows fix which presses are taken. A bare digit or period is refused even when it is the
// current code, while Ctrl+1 and keypad 5 pass. Return and keypad Enter are ignored without a box
// unless Ctrl is held. Pressing the current code again does nothing, even if another action holds
// it.
const QList<EditorCase>& EditorCases()
{
    // A key in use can be shared within a group by actions of the same class other than 0: class 1
    // takes Up from class 1, but classes 0 and 2 are refused. An action may also return to its own
    // filed key. Groups 1 and 3 exclude each other's keys even at equal class, whereas group 2
    // ignores what groups 1, 3 and 4 hold.
    static const QList<EditorCase> cases = {
        {"digit refused", 4, 0, "Finish", 0, {}, {{Qt::Key_1, {}}}, 0, nullptr, kNumberBox, 0, ""},
        {"period refused", 2, 0, "Open File", 0, {}, {{Qt::Key_Period, {}}}, 0, nullptr, kNumberBox, 0, ""},
        {"digit refused when current", 4, 0, "Finish", 0x31, {}, {{Qt::Key_1, {}}}, 0x31, nullptr, kNumberBox, 0, ""},
        {"digit refused in group 0", 0, 0, "x", 0, {}, {{Qt::Key_7, {}}}, 0, nullptr, kNumberBox, 0, ""},
        {"ctrl 1 accepted", 4, 0, "Finish", 0, {}, {{Qt::Key_1, Qt::ControlModifier}}, kCtrl | 0x31, "Ctrl + 1",
         nullptr, 0, ""},
        {"keypad 5 accepted", 3, 0, "Y", 0, {}, {{Qt::Key_5, Qt::KeypadModifier}}, kKeypad | 0x35, "5", nullptr, 0,
         ""},
        {"return ignored", 3, 0, "Y", 0, {}, {{Qt::Key_Return, {}}}, 0, nullptr, nullptr, 0, ""},
        {"keypad enter ignored", 3, 0, "Y", 0, {}, {{Qt::Key_Enter, Qt::KeypadModifier}}, 0, nullptr, nullptr, 0, ""},
        {"ctrl return accepted", 3, 0, "Y", 0, {}, {{Qt::Key_Return, Qt::ControlModifier}}, kCtrl | Qt::Key_Return,
         "Ctrl + Return", nullptr, 0, ""},
        {"current code ignored", 4, 0, "Finish", kAlt | Qt::Key_F, {{4, kAlt | Qt::Key_F, 0, "Other"}},
         {{Qt::Key_F, Qt::AltModifier}}, kAlt | Qt::Key_F, nullptr, nullptr, 0, ""},
        {"same share class takes the key", 4, 1, "Red Eye Up", 0x05000013, {{4, Qt::Key_Up, 1, "Move Photo Up"}},
         {{Qt::Key_Up, {}}}, Qt::Key_Up, "up", nullptr, 4, "1000013:1:Move Photo Up"},
        {"class 0 refused", 4, 0, "Finish", 0, {{4, Qt::Key_Up, 1, "Move Photo Up"}}, {{Qt::Key_Up, {}}}, 0, nullptr,
         "Warning|\"Move Photo Up\" Shortcut already exist!", 0, ""},
        {"class 2 refused", 4, 2, "Red Eye Down", 0, {{4, Qt::Key_Up, 1, "Move Photo Up"}}, {{Qt::Key_Up, {}}}, 0,
         nullptr, "Warning|\"Move Photo Up\" Shortcut already exist!", 0, ""},
        {"last added decides", 4, 1, "Red Eye Up", 0,
         {{4, Qt::Key_Up, 1, "Move Photo Up"}, {4, Qt::Key_Up, 0, "Latest"}}, {{Qt::Key_Up, {}}}, 0, nullptr,
         "Warning|\"Latest\" Shortcut already exist!", 0, ""},
        {"group 3 refused on a quick key", 3, 1, "Y", 0, {{1, Qt::Key_F11, 1, "Sharpness +1"}},
         {{Qt::Key_F11, {}}}, 0, nullptr, "Warning|\"Sharpness +1\" Shortcut already exist!", 0, ""},
        {"group 1 refused on a group 3 key", 1, 1, "", 0, {{3, Qt::Key_F5, 1, "Y"}}, {{Qt::Key_F5, {}}}, 0, nullptr,
         "Warning|\"Y\" Shortcut already exist!", 0, ""},
        {"groups 2 and 4 independent", 2, 0, "Open File", Qt::Key_F1,
         {{4, Qt::Key_F5, 0, "Y"}, {3, Qt::Key_F5, 0, "Y"}, {1, Qt::Key_F5, 1, "q"}}, {{Qt::Key_F5, {}}},
         Qt::Key_F5, "F5", nullptr, 2, ""},
        {"modifiers alone nothing", 4, 0, "Finish", 0,
         {}, {{Qt::Key_Shift, {}}, {Qt::Key_Control, {}}, {Qt::Key_Alt, {}}}, 0, nullptr, nullptr, 0, ""},
        {"ctrl held then f5", 4, 0, "Finish", 0, {}, {{Qt::Key_F5, Qt::ControlModifier}}, kCtrl | Qt::Key_F5,
         "Ctrl + F5", nullptr, 0, ""},
        {"bare meta accepted", 4, 0, "Finish", 0, {}, {{Qt::Key_Meta, {}}}, kMeta | Qt::Key_Meta, "Meta", nullptr, 0, ""},
        {"group 1 refiles", 1, 0, "F2", Qt::Key_F2, {{1, Qt::Key_F2, 1, "Sharpness +1"}, {1, Qt::Key_F3, 1, "Other"}},
         {{Qt::Key_F12, {}}}, Qt::Key_F12, "F12", nullptr, 1, "1000032:1:Other 100003b:0:F2"},
        {"second press replaces the first", 1, 0, "F2", Qt::Key_F2, {{1, Qt::Key_F2, 1, "Sharpness +1"}},
         {{Qt::Key_F11, {}}, {Qt::Key_F12, {}}}, Qt::Key_F12, "F12", nullptr, 1, "100003b:0:F2"},
        {"own key back", 4, 0, "Finish", kAlt | Qt::Key_F, {{4, kAlt | Qt::Key_F, 0, "Finish"}},
         {{Qt::Key_X, Qt::AltModifier}, {Qt::Key_F, Qt::AltModifier}}, kAlt | Qt::Key_F, "Alt + F", nullptr, 4,
         "8000046:0:Finish"},
        {"refusal keeps everything", 1, 0, "F2", Qt::Key_F2, {{1, Qt::Key_F2, 1, "Mine"}, {3, Qt::Key_F5, 0, "Y"}},
         {{Qt::Key_F5, {}}}, Qt::Key_F2, nullptr, "Warning|\"Y\" Shortcut already exist!", 1, "1000031:1:Mine"},
    };
    return cases;
}

} // namespace

void TestKeyMap::editorPresses_data()
{
    QTest::addColumn<int>("row");
    // The data column carries just the position in the list, and the case's name becomes the row's
    // name. The list is static, so the position means the same case when the test function looks
    // it up.
    for (int i = 0; i < EditorCases().size(); ++i)
        QTest::newRow(EditorCases().at(i).pszName) << i;
}

void TestKeyMap::editorPresses()
{
    QFETCH(int, row);
    const EditorCase& c = EditorCases().at(row);
    // Added in list order. For "last added decides", Up is first filed for class 1 and then for
    // class 0; an editor of class 1 is refused because the later entry is the one compared.
    for (const Entry& e : c.entries)
        ShortcutTableOfGroup(e.iGroup)->add(e.uiKey, SHORTCUT_OWNER_INFO{e.iShareClass, QString::fromLatin1(e.pszName)});
    QWidget window;
    // The editor is a stack object with a stack parent. Declared after the window it is destroyed
    // first and leaves the parent's child list, so the window doesn't delete it a second time.
    CKeyEdit edit(c.iGroup, &window);
    edit.m_iShareClass = c.iShareClass;
    edit.m_strActionName = QString::fromLatin1(c.pszAction);
    edit.m_uiKeyCode = c.uiStart;
    // A marker no key text can equal. It shows that a refused or ignored press left the text
    // alone, even where the code wouldn't tell.
    edit.setText(QStringLiteral("before"));
    const QString strTable2 = Dump(2);
    Boxes boxes;
    tessel::ScopedPromptScript script(RecordBoxes(&boxes));
    // keyClick sends the press of a held Ctrl, Alt or Shift before the key itself, so Ctrl+F5
    // reaches the editor as two presses. The first must not be taken as a shortcut or as a
    // conflict.
    for (const Press& press : c.presses)
        QTest::keyClick(&edit, static_cast<Qt::Key>(press.iKey), press.modifiers);
    QCOMPARE(edit.m_uiKeyCode, c.uiCode);
    QCOMPARE(edit.text(), c.pszText ? QString::fromLatin1(c.pszText) : QStringLiteral("before"));
    if (c.pszBox) {
        // value() with position -1 gives an empty string for an empty list, so a box that didn't
        // come up fails the comparison instead of running into an assertion. It also guards the
        // next line, since a failed QCOMPARE returns.
        QCOMPARE(boxes.lst.value(boxes.lst.size() - 1), QString::fromUtf8(c.pszBox));
        QCOMPARE(boxes.parents.last(), &edit);
    } else {
        QCOMPARE(boxes.lst, QStringList());
    }
    // Group 1 is refiled with each accepted press. In "group 1 refiles" the old key F2 is
    // 0x01000031: the entry under it goes, whatever its name, F3 stays as 1000032, and F12 comes
    // in as 100003b with the editor's class and name. For group 4 the expected dumps equal the
    // starting entries.
    if (c.iCheckGroup == 2)
        QCOMPARE(Dump(2), strTable2); // groups 2 to 4 change only at commit
    else if (c.iCheckGroup)
        QCOMPARE(Dump(c.iCheckGroup), QString::fromLatin1(c.pszTable));
}

void TestKeyMap::conflictTextTranslated()
{
    const QString strFolder = m_dir->path();
    WriteTranslation(strFolder, {{QStringLiteral("CKeyMapDialog"),
                                  {{QStringLiteral("Open File"), QStringLiteral("Datei öffnen")},
                                   {QStringLiteral("Shortcut already exist!"), QStringLiteral("Taste belegt!")},
                                   {QStringLiteral("Warning"), QStringLiteral("Achtung")}}}});
    // Filed under the source name. The box has to translate the name for display, while the table
    // keeps the untranslated one.
    ShortcutTableOfGroup(2)->add(Qt::Key_F4, SHORTCUT_OWNER_INFO{0, QStringLiteral("Open File")});
    for (const bool bTranslated : {false, true}) {
        // The document exists during both passes, so the folder global alone decides the language.
        // The change takes effect on the next box without the key names being filled again.
        KeyMapAppPath = bTranslated ? strFolder : QString();
        CKeyEdit edit(2, nullptr);
        edit.m_strActionName = QStringLiteral("Other");
        Boxes boxes;
        tessel::ScopedPromptScript script(RecordBoxes(&boxes));
        QTest::keyClick(&edit, Qt::Key_F4);
        QCOMPARE(boxes.lst, QStringList{bTranslated ? QStringLiteral("Achtung|\"Datei öffnen\" Taste belegt!")
                                                    : QStringLiteral("Warning|\"Open File\" Shortcut already exist!")});
    }
}

void TestKeyMap::editorTakesWindowShortcutKeys()
{
    QWidget window;
    window.resize(300, 100);
    auto* pEdit = new CKeyEdit(3, &window);
    pEdit->setGeometry(0, 0, 150, 30);
    auto* pPlain = new QLineEdit(&window);
    pPlain->setGeometry(0, 40, 150, 30);
    // A QShortcut belongs to its window by default and fires only while that window is active.
    // That is why the window has to be shown and waited for before the first key is sent.
    QShortcut shortcut(QKeySequence(Qt::CTRL | Qt::Key_N), &window);
    QSignalSpy fired(&shortcut, &QShortcut::activated);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The window's shortcut takes the key from an ordinary field...
    pPlain->setFocus();
    // Focus may arrive through the event loop, so the test waits for it. Qt offers a shortcut key
    // to the focus widget before it matches shortcuts, which makes the focus decide the outcome
    // here.
    QTRY_VERIFY(pPlain->hasFocus());
    QTest::keyClick(pPlain, Qt::Key_N, Qt::ControlModifier);
    // The control for the second half: it proves that the shortcut works at all. Without it, an
    // unchanged count later on could just mean a dead shortcut.
    QCOMPARE(fired.count(), 1);
    // ...but never from the shortcut editor.
    pEdit->setFocus();
    QTRY_VERIFY(pEdit->hasFocus());
    QTest::keyClick(pEdit, Qt::Key_N, Qt::ControlModifier);
    // Still 1: the editor got the key as input, and the code and text below show that it was used
    // as the new shortcut.
    QCOMPARE(fired.count(), 1);
    QCOMPARE(pEdit->m_uiKeyCode, kCtrl | Qt::Key_N);
    QCOMPARE(pEdit->text(), QStringLiteral("Ctrl + N"));
}

void TestKeyMap::delegateEditorOverCell()
{
    auto record = Record();
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    // The tree needs to be laid out before item rectangles and column positions mean anything, so
    // the dialog is shown before the geometry is compared.
    dialog.show();
    auto* pTree = dialog.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
    QVERIFY(pTree);
    QTreeWidgetItem* pItem = ActionItem(pTree, 43); // Move Photo Up
    pTree->editItem(pItem, 1);
    CKeyEdit* pEdit = pTree->findChild<CKeyEdit*>();
    QVERIFY(pEdit);
    // The editor has to carry what the item holds: the key group of its tree group, the
    // untranslated action name, the share class and the code. The conflict check on a press works
    // from these fields.
    QCOMPARE(pEdit->m_iKeyGroup, 4);
    QCOMPARE(pEdit->m_strActionName, QStringLiteral("Move Photo Up"));
    QCOMPARE(pEdit->m_iShareClass, 1);
    QCOMPARE(pEdit->m_uiKeyCode, uint32_t(Qt::Key_Up));
    QCOMPARE(pEdit->text(), QStringLiteral("up"));
    // Intersecting the item's rectangle with the editor's gives the editor's rectangle back only
    // if the editor lies wholly inside the item. The item's rectangle spans both columns, so the
    // four checks below pin the editor to the ShortCut column.
    QCOMPARE(pEdit->geometry(), pTree->visualItemRect(pItem).adjusted(0, 0, 0, 0).intersected(pEdit->geometry()));
    QCOMPARE(pEdit->geometry().top(), pTree->visualItemRect(pItem).top());
    QCOMPARE(pEdit->geometry().height(), pTree->visualItemRect(pItem).height());
    QCOMPARE(pEdit->geometry().left(), pTree->columnViewportPosition(1));
    QCOMPARE(pEdit->geometry().width(), pTree->columnWidth(1));
    pTree->closePersistentEditor(pItem, 1);
    // The Action column and the group items open no editor.
    CKeyDelegate delegate;
    QStyleOptionViewItem option;
    // An own empty parent makes a refused editor visible: the result has to be null, and no stray
    // widget may be left among the parent's children.
    QWidget parent;
    QVERIFY(!delegate.createEditor(&parent, option, pTree->model()->index(0, 0)));
    const QModelIndex action0 = pTree->model()->index(0, 0, pTree->model()->index(0, 0));
    QVERIFY(!delegate.createEditor(&parent, option, action0));
    QCOMPARE(parent.findChildren<QWidget*>().size(), 0);
}

void TestKeyMap::delegateKeysEndingTheEdit_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("tab") << int(Qt::Key_Tab) << 0;
    // Shift+Tab arrives from a keyboard as Backtab with Shift held, so the row sends both.
    QTest::newRow("backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
    QTest::newRow("escape") << int(Qt::Key_Escape) << 0;
}

void TestKeyMap::delegateKeysEndingTheEdit()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto record = Record();
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    dialog.show();
    auto* pTree = dialog.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
    QTreeWidgetItem* pItem = ActionItem(pTree, 2); // Search Picture, Ctrl+F
    // Action 2 lies in the second tree group, whose key group is 3. The dump is taken after the
    // dialog has filed its keys, so it includes this action's Ctrl+F.
    const QString strTables = Dump(3);
    pTree->setCurrentItem(pItem, 1);
    pTree->editItem(pItem, 1);
    // The view deletes an editor once the edit ends. The QPointer turns null then, where a plain
    // pointer would dangle in the wait below.
    QPointer<CKeyEdit> pEdit = pTree->findChild<CKeyEdit*>();
    QVERIFY(pEdit);
    Boxes boxes;
    tessel::ScopedPromptScript script(RecordBoxes(&boxes));
    QTest::keyClick(pEdit.data(), static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    // Closing hides the editor first and may delete it later, so either state counts as ended. In
    // the tree these keys end the edit and must not become the shortcut; in the property dialog
    // Escape is taken as a key.
    QTRY_VERIFY(!pEdit || !pEdit->isVisible());
    QCOMPARE(pItem->text(1), QStringLiteral("Ctrl + F"));
    QCOMPARE(pItem->data(1, Qt::UserRole).toUInt(), kCtrl | Qt::Key_F);
    QCOMPARE(Dump(3), strTables);
    QCOMPARE(boxes.lst, QStringList());
}

void TestKeyMap::delegateCommits()
{
    auto record = Record();
    // Set before the dialog is built, since its constructor files the record's keys. Two actions
    // on one key give two entries under that key, not one replacing the other.
    record->lKeyMap[1] = kCtrl | Qt::Key_K; // Add Picture and Search Picture share Ctrl+K
    record->lKeyMap[2] = kCtrl | Qt::Key_K;
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    dialog.show();
    auto* pTree = dialog.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
    QTreeWidgetItem* pItem = ActionItem(pTree, 1);
    QCOMPARE(ShortcutTableOfGroup(3)->find(kCtrl | Qt::Key_K).size(), 2);

    // A press and Return: only this action's entry moves.
    pTree->setCurrentItem(pItem, 1);
    pTree->editItem(pItem, 1);
    QPointer<CKeyEdit> pEdit = pTree->findChild<CKeyEdit*>();
    QVERIFY(pEdit);
    // The press changes the editor only; table 3 is rewritten when Return commits. The commit may
    // come through the event queue, hence the waiting comparison that follows.
    QTest::keyClick(pEdit.data(), Qt::Key_J, Qt::ControlModifier);
    QTest::keyClick(pEdit.data(), Qt::Key_Return);
    QTRY_COMPARE(pItem->data(1, Qt::UserRole).toUInt(), kCtrl | Qt::Key_J);
    QCOMPARE(pItem->text(1), QStringLiteral("Ctrl + J"));
    // A commit has to remove the old entry by key and name together. Removing by key alone would
    // also take away Search Picture, which still uses Ctrl+K.
    const QList<SHORTCUT_OWNER_INFO> left = ShortcutTableOfGroup(3)->find(kCtrl | Qt::Key_K);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().strActionName, QStringLiteral("Search Picture"));
    QCOMPARE(ShortcutTableOfGroup(3)->find(kCtrl | Qt::Key_J).size(), 1);
    QTRY_VERIFY(!pEdit);

    // A commit without a press files the same key again.
    const QString strBefore = Dump(3);
    // The steps of an edit called by hand, without the view: create, fill from the item, write
    // back. The current index still points at the ShortCut cell of Add Picture, whose key is now
    // Ctrl+J.
    CKeyDelegate delegate;
    QWidget parent;
    const QModelIndex index = pTree->currentIndex();
    QStyleOptionViewItem option;
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, option, index));
    delegate.setEditorData(editor.get(), index);
    delegate.setModelData(editor.get(), pTree->model(), index);
    // Writing back removes the old entry and adds the new one. With the same key both ways the
    // table must end with one entry, neither lost nor doubled.
    QCOMPARE(Dump(3), strBefore);
    QCOMPARE(pItem->text(1), QStringLiteral("Ctrl + J"));

    // An item of another key group changes neither the item nor a table.
    pItem->setData(1, Qt::UserRole + 1, 7);
    std::unique_ptr<QWidget> other(delegate.createEditor(&parent, option, index));
    auto* pOther = static_cast<CKeyEdit*>(other.get());
    pOther->m_uiKeyCode = Qt::Key_F12;
    pOther->setText(QStringLiteral("F12"));
    delegate.setModelData(other.get(), pTree->model(), index);
    QCOMPARE(pItem->text(1), QStringLiteral("Ctrl + J"));
    QCOMPARE(pItem->data(1, Qt::UserRole).toUInt(), kCtrl | Qt::Key_J);
    QCOMPARE(Dump(3), strBefore);
}

void TestKeyMap::dialogDefaultsAndOk()
{
    auto record = Record();
    // Values that can be recognised later. The tree shows actions 0 to 50, and Ok must write these
    // alone, leaving slots from 51 on as they were.
    for (int i = 51; i < MINILAB_KEYMAP_SIZE; ++i)
        record->lKeyMap[i] = 1000u + i;
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    auto* pTree = dialog.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
    for (int i = 0; i < KEY_BINDING_COUNT; ++i) {
        QTreeWidgetItem* pItem = ActionItem(pTree, i);
        // The item's code and its text are checked separately: Ok and the delegate use the code,
        // the operator sees the text.
        QCOMPARE(pItem->data(1, Qt::UserRole).toUInt(), DefaultKeyBinding(i));
        QCOMPARE(pItem->text(1), CKeyEdit::KeyToText(int(DefaultKeyBinding(i))));
    }
    QCOMPARE(ActionItem(pTree, 17)->text(1), QStringLiteral("+"));
    QCOMPARE(ActionItem(pTree, 38)->text(1), QStringLiteral("-"));
    QCOMPARE(ActionItem(pTree, 1)->text(1), QStringLiteral("Ctrl + N"));
    QCOMPARE(ActionItem(pTree, 7)->text(1), QStringLiteral("page up"));
    // Shared classes hold one key together.
    QCOMPARE(ShortcutTableOfGroup(4)->find(Qt::Key_Up).size(), 1);
    dialog.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    QCOMPARE(dialog.result(), 1);
    for (int i = 0; i < KEY_BINDING_COUNT; ++i)
        QCOMPARE(record->lKeyMap[i], DefaultKeyBinding(i));
    for (int i = 51; i < MINILAB_KEYMAP_SIZE; ++i)
        QCOMPARE(record->lKeyMap[i], 1000u + i);
}

void TestKeyMap::dialogSharedKeyAndDefault_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("default then cancel") << false;
    QTest::newRow("default then ok") << true;
}

void TestKeyMap::dialogSharedKeyAndDefault()
{
    QFETCH(bool, ok);
    auto record = Record();
    // Starts from the defaults and then changes only slots 0, 21 and 22. The later check of cancel
    // against ok therefore rests on these three; in the other slots both outcomes look the same.
    for (int i = 0; i < KEY_BINDING_COUNT; ++i)
        record->lKeyMap[i] = DefaultKeyBinding(i);
    record->lKeyMap[0] = kAlt | Qt::Key_O;  // the "Main Dialog" group too
    record->lKeyMap[21] = kAlt | Qt::Key_K; // two edit-dialog actions on one key
    record->lKeyMap[22] = kAlt | Qt::Key_K;
    record->functionButton[0] = Button(2, QStringLiteral("Sharpness +0"), Qt::Key_F11, false);
    // A full copy, because the dialog gets a pointer to the record and writes into it on Ok.
    const auto before = *record;
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    auto* pTree = dialog.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
    QCOMPARE(ActionItem(pTree, 21)->text(1), QStringLiteral("Alt + K"));
    QCOMPARE(ActionItem(pTree, 22)->text(1), QStringLiteral("Alt + K"));
    QCOMPARE(ShortcutTableOfGroup(4)->find(kAlt | Qt::Key_K).size(), 2);
    const QString strGroupOne = Dump(1);
    // Default changes the items and the tables of groups 2 to 4 at once, but not the record and
    // not group 1, where the function buttons' keys are filed.
    dialog.findChild<QPushButton*>(QStringLiteral("DefaultButton"))->click();
    for (int i = 0; i < KEY_BINDING_COUNT; ++i)
        QCOMPARE(ActionItem(pTree, i)->data(1, Qt::UserRole).toUInt(), DefaultKeyBinding(i));
    QCOMPARE(ActionItem(pTree, 0)->text(1), QStringLiteral("F1"));
    // The replaced keys have to leave the tables as well. If they stayed, a later press of Alt+K
    // would be refused for a key that no action shows.
    QVERIFY(!ShortcutTableOfGroup(4)->contains(kAlt | Qt::Key_K));
    QVERIFY(!ShortcutTableOfGroup(2)->contains(kAlt | Qt::Key_O));
    // One entry, so the default key was not added on top of an F1 already filed.
    QCOMPARE(ShortcutTableOfGroup(2)->find(Qt::Key_F1).size(), 1);
    QCOMPARE(Dump(1), strGroupOne);
    for (int i = 0; i < MINILAB_KEYMAP_SIZE; ++i)
        QCOMPARE(record->lKeyMap[i], before.lKeyMap[i]); // nothing written yet
    dialog.findChild<QPushButton*>(ok ? QStringLiteral("OkButton") : QStringLiteral("CancelButton"))->click();
    QCOMPARE(dialog.result(), ok ? 1 : 0);
    for (int i = 0; i < KEY_BINDING_COUNT; ++i)
        QCOMPARE(record->lKeyMap[i], ok ? DefaultKeyBinding(i) : before.lKeyMap[i]);
    // The function button keeps its action, key and cleared quick-key switch after Cancel and
    // after Ok: the Default button resets the tree's keys only.
    const MINILAB_FUNCTION_BUTTON_INFO& b = record->functionButton[0];
    QCOMPARE(b.iIndex, 2);
    QCOMPARE(b.uiKeyMap, uint32_t(Qt::Key_F11));
    QCOMPARE(b.boQuickKey, false);
}

void TestKeyMap::dialogTreeAndTitle()
{
    const QString strFolder = m_dir->path();
    // The first pass finds the folder without a document and shows the source texts. The second
    // writes one and builds a new dialog, as the captions are set during construction.
    for (const bool bTranslated : {false, true}) {
        if (bTranslated)
            WriteTranslation(strFolder, {{QStringLiteral("CKeyMapDialog"),
                                          {{QStringLiteral("DialogTitle"), QStringLiteral("Tastenbelegung")},
                                           {QStringLiteral("Main Dialog"), QStringLiteral("Hauptfenster")}}}});
        auto record = Record(strFolder);
        CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
        QCOMPARE(dialog.windowTitle(), bTranslated ? QStringLiteral("Tastenbelegung") : QStringLiteral("Key mapping"));
        QCOMPARE(dialog.size(), QSize(560, 650));
        QCOMPARE(KeyMapAppPath, strFolder);
        auto* pTree = dialog.findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
        QCOMPARE(pTree->headerItem()->text(0), QStringLiteral("Action"));
        QCOMPARE(pTree->headerItem()->text(1), QStringLiteral("ShortCut"));
        QCOMPARE(pTree->columnWidth(0), 200);
        QCOMPARE(pTree->topLevelItemCount(), 3);
        // These add up to 51, the number of slots in lKeyMap that the tree covers.
        const int counts[] = {1, 20, 30};
        const char* names[] = {"Main Dialog", "Photo preview Mode", "Photo Editing Mode"};
        for (int g = 0; g < 3; ++g) {
            QTreeWidgetItem* pGroup = pTree->topLevelItem(g);
            QCOMPARE(pGroup->childCount(), counts[g]);
            // The group item carries the number of its shortcut table: 2, 3 and 4 for the three
            // groups. Number 1 is left to the function buttons, which are not in the tree.
            QCOMPARE(pGroup->data(0, Qt::UserRole).toInt(), g + 2);
            QVERIFY(pGroup->isExpanded());
            QVERIFY(!(pGroup->flags() & Qt::ItemIsEditable));
            // The document translates one group name only. The other two show that a text without
            // a translation falls back to its source.
            QCOMPARE(pGroup->text(0), bTranslated && g == 0 ? QStringLiteral("Hauptfenster")
                                                            : QString::fromLatin1(names[g]));
        }
        // Action 3 is also called "Main Dialog": its label is a caption, its
        // role data stays the source.
        QTreeWidgetItem* pItem = ActionItem(pTree, 3);
        QCOMPARE(pItem->text(0), bTranslated ? QStringLiteral("Hauptfenster") : QStringLiteral("Main Dialog"));
        // The ShortCut cell keeps its data in user roles: the key code in UserRole, then the key
        // group, the source name and the share class in the three that follow. The delegate files
        // and removes entries by that name, so a translated name here would no longer match the
        // table.
        QCOMPARE(pItem->data(1, Qt::UserRole + 1).toInt(), 3);
        QCOMPARE(pItem->data(1, Qt::UserRole + 2).toString(), QStringLiteral("Main Dialog"));
        QCOMPARE(pItem->data(1, Qt::UserRole + 3).toInt(), 0);
        QVERIFY(pItem->flags() & Qt::ItemIsEditable);
        // Action 43 is of class 1 and action 44 of class 2, so these neighbours may not hold the
        // same key.
        QCOMPARE(ActionItem(pTree, 44)->data(1, Qt::UserRole + 3).toInt(), 2);
        QCOMPARE(qobject_cast<CKeyDelegate*>(pTree->itemDelegate()) != nullptr, true);
    }
}

namespace {

// Describes stored function buttons and what one row makes of them. The working record is the
// dialog's own copy; it can differ from the stored button, because stale texts are renewed and
// invalid or duplicate actions dropped.
struct RowCase
{
    const char* pszName;
    int iUnit;
    QList<MINILAB_FUNCTION_BUTTON_INFO> buttons; // rows 1.. (the rest fresh)
    int iRow;                                    // the row to look at (0-based)
    const char* pszCombo;                        // its current text; "" for none
    const char* pszLabel;
    int iIndex; // the working record afterwards
    const char* pszText;
    uint32_t uiKey;
    // Set is enabled exactly for the rows that end up with an action; without one there is no
    // button to name or give a key.
    bool bSetEnabled;
};

// A stored text is renewed only if it is the action's own caption with another step: at unit 3, "C
// +4" becomes "C +3" while "Warm" stays. At unit 1 positions 0 and 2 both read "Sharpness +1", and
// the record moves to the later one, 2. If two rows hold one action, the larger row keeps it; the
// smaller drops to index -1 and key 0 but keeps its text. Positions 32 and 40 lie past the last
// action, 31, and give a fresh row.
const QList<RowCase>& RowCases()
{
    static const QList<RowCase> cases = {
        {"fresh", 0, {}, 0, "None", "Function 1", -1, "Function 1", 0, false},
        {"fresh row 9", 0, {}, 8, "None", "Function 9", -1, "Function 9", 0, false},
        {"stale step renewed", 3, {Button(30, "C +4", Qt::Key_F11)}, 0, "C +3", "C +3", 30, "C +3", Qt::Key_F11, true},
        {"own name kept", 3, {Button(30, "Warm", Qt::Key_F11)}, 0, "C +3", "Warm", 30, "Warm", Qt::Key_F11, true},
        {"unit 0 texts", 0, {Button(19, "Gamma -0.05")}, 0, "Gamma -0", "Gamma -0", 19, "Gamma -0", 0, true},
        {"gamma hundredths", 5, {Button(18, "Gamma +1")}, 0, "Gamma +0.05", "Gamma +0.05", 18, "Gamma +0.05", 0, true},
        {"unit 1 later position", 1, {Button(0, "Sharpness +1")}, 0, "Sharpness +1", "Sharpness +1", 2,
         "Sharpness +1", 0, true},
        {"two records one action: larger keeps", 0,
         {Button(4, "Saturation +1", Qt::Key_F11), Button(4, "Mine", Qt::Key_F12)}, 1, "Saturation +1", "Mine", 4,
         "Mine", Qt::Key_F12, true},
        {"two records one action: smaller loses", 0,
         {Button(4, "Saturation +1", Qt::Key_F11), Button(4, "Mine", Qt::Key_F12)}, 0, "None", "Saturation +1", -1,
         "Saturation +1", 0, false},
        {"index out of range", 0, {Button(40, "Odd", Qt::Key_F11)}, 0, "None", "Function 1", -1, "Function 1", 0,
         false},
        {"stored none position", 0, {Button(32, "None")}, 0, "None", "Function 1", -1, "Function 1", 0, false},
    };
    return cases;
}

} // namespace

void TestKeyMap::functionRows_data()
{
    QTest::addColumn<int>("row");
    for (int i = 0; i < RowCases().size(); ++i)
        QTest::newRow(RowCases().at(i).pszName) << i;
}

void TestKeyMap::functionRows()
{
    QFETCH(int, row);
    const RowCase& c = RowCases().at(row);
    auto record = Record(QString(), c.iUnit);
    for (int i = 0; i < c.buttons.size(); ++i)
        record->functionButton[i] = c.buttons.at(i);
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    // Widget names count from 1 and records from 0, so row 8 is looked up as Function9ComboBox.
    const QString n = QString::number(c.iRow + 1);
    auto* pCombo = dialog.findChild<QComboBox*>(QStringLiteral("Function%1ComboBox").arg(n));
    auto* pLabel = dialog.findChild<QLabel*>(QStringLiteral("Function%1Label").arg(n));
    auto* pSet = dialog.findChild<QPushButton*>(QStringLiteral("Set%1Button").arg(n));
    QVERIFY(pCombo && pLabel && pSet);
    QCOMPARE(pCombo->currentText(), QString::fromLatin1(c.pszCombo));
    // None stays the last item however many actions other rows have taken, so code can find it by
    // count() - 1.
    QCOMPARE(pCombo->itemText(pCombo->count() - 1), QStringLiteral("None"));
    QCOMPARE(pLabel->text(), QString::fromLatin1(c.pszLabel));
    QCOMPARE(pSet->text(), QStringLiteral("Set"));
    QCOMPARE(pSet->isEnabled(), c.bSetEnabled);
    const MINILAB_FUNCTION_BUTTON_INFO& b = dialog.functionButton(c.iRow);
    QCOMPARE(b.iIndex, c.iIndex);
    QCOMPARE(b.strText, QString::fromLatin1(c.pszText));
    QCOMPARE(b.uiKeyMap, c.uiKey);
    // Stored keys are filed in the group-1 table, whatever their switch.
    for (const MINILAB_FUNCTION_BUTTON_INFO& stored : c.buttons) {
        // Runs over the stored buttons, not the working ones. The row that loses its action has a
        // working key of 0, yet its stored F11 still has to be in the table. Positions outside 0
        // to 31 are left out, as those buttons are dropped.
        if (stored.iIndex >= 0 && stored.iIndex < 32)
            QVERIFY(ShortcutTableOfGroup(1)->contains(stored.uiKeyMap));
    }
}

// With the station's English texts and style sheet, the rows show every
// action's caption whole at the longest steps, and an operator's name of
// twenty characters; only a longer name is cut, and then given whole as the
// tool tip. The combo boxes show their texts whole too.
void TestKeyMap::captionsWhole_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("cut");
    QTest::newRow("step 10") << 10 << "Warm skin tones, mid" << false;
    // W is among the widest letters, so twenty of them come close to the widest name that still
    // has to fit uncut.
    QTest::newRow("step 99") << 99 << "WWWWWWWWWWWWWWWWWWWW" << false;
    QTest::newRow("step 100") << 100 << "Brightness -100 shop" << false;
    QTest::newRow("name past twenty") << 100 << "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW" << true;
}

void TestKeyMap::captionsWhole()
{
    QFETCH(int, unit);
    QFETCH(QString, name);
    QFETCH(bool, cut);
    const QString strApp = tessel::test::BuiltProgramFolder();
    KeyMapAppPath = strApp;
    QDir::setCurrent(strApp); // the style sheet's pictures
    // Every action once, nine at a time, and the name on the last row.
    for (int first = 0; first < 32; first += 8) {
        // The four passes start at actions 0, 8, 16 and 24. Rows 1 to 8 take eight actions each,
        // which covers all 32 captions.
        auto record = Record(strApp, unit);
        for (int i = 0; i < 8 && first + i < 32; ++i)
            record->functionButton[i] = Button(first + i, QString::fromLatin1(QuickAdjustAction(first + i).pszName));
        // Row 9 needs an action no other row of this pass holds; otherwise the smaller row would
        // lose it and show a different caption. The first action of the next pass serves, and in
        // the last pass, where 24 + 8 is past the end, action 0 does.
        record->functionButton[8] = Button(first + 8 < 32 ? first + 8 : 0, name);
        // init runs once per data row, but this loop builds four dialogs. Each files its keys
        // anew, so the tables are emptied in between.
        ClearShortcutTables();
        CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
        for (int i = 0; i < 9; ++i) {
            const MINILAB_FUNCTION_BUTTON_INFO& b = dialog.functionButton(i);
            auto* pLabel = dialog.findChild<QLabel*>(QStringLiteral("Function%1Label").arg(i + 1));
            QVERIFY(pLabel);
            const QFontMetrics fm(pLabel->font());
            // Measured against the contents rectangle, the space left for the text after margins
            // and frame set by the style sheet.
            QVERIFY2(fm.horizontalAdvance(pLabel->text()) <= pLabel->contentsRect().width(),
                     qPrintable(pLabel->text()));
            if (i == 8 && cut) {
                QVERIFY(pLabel->text() != b.strText);
                QVERIFY(pLabel->text().endsWith(QChar(0x2026)));
                QCOMPARE(pLabel->toolTip(), b.strText);
            } else {
                // Compared with the working record instead of the name put in, because the dialog
                // renews action captions with the current step.
                QVERIFY2(pLabel->text() == b.strText, qPrintable(pLabel->text() + " / " + b.strText));
                QVERIFY(pLabel->toolTip().isEmpty());
            }
            // Inside the dialog, clear of the row's combo box.
            auto* pCombo = dialog.findChild<QComboBox*>(QStringLiteral("Function%1ComboBox").arg(i + 1));
            QVERIFY(dialog.rect().contains(pLabel->geometry()));
            QVERIFY(!pLabel->geometry().intersects(pCombo->geometry()));
            QStyleOptionComboBox option;
            option.initFrom(pCombo);
            // The style gives the part of the combo box left for text, without the arrow button.
            // Each item is measured against it, not just the current one, since any of them can be
            // chosen.
            const QRect field =
                pCombo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, pCombo);
            for (int k = 0; k < pCombo->count(); ++k)
                QVERIFY2(QFontMetrics(pCombo->font()).horizontalAdvance(pCombo->itemText(k)) <= field.width(),
                         qPrintable(pCombo->itemText(k)));
        }
    }
}

void TestKeyMap::functionChoiceAcrossRows()
{
    auto record = Record(QString(), 1);
    record->functionButton[1] = Button(8, QStringLiteral("Brightness +1"), Qt::Key_F11);
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    // Takes the row number from 1, like the widget names. The counter next to it tells how often a
    // text is on offer, which matters where two actions have the same caption.
    auto combo = [&](int n) { return dialog.findChild<QComboBox*>(QStringLiteral("Function%1ComboBox").arg(n)); };
    auto count = [](QComboBox* p, const QString& s) {
        int k = 0;
        for (int i = 0; i < p->count(); ++i)
            k += p->itemText(i) == s;
        return k;
    };
    // With N = 1 the stepped items equal the fixed ones: a row offers
    // "Sharpness +1" twice until another row holds it, then once.
    QCOMPARE(combo(1)->count(), 32);
    QCOMPARE(count(combo(1), QStringLiteral("Brightness +1")), 1);
    QCOMPARE(count(combo(3), QStringLiteral("Sharpness +1")), 2);
    // Row 1 chooses: the others lose one of the two items; its record takes
    // the later position, text, label, no key, quick key on; Set enabled.
    combo(1)->setCurrentIndex(combo(1)->findText(QStringLiteral("Sharpness +1")));
    QCOMPARE(count(combo(3), QStringLiteral("Sharpness +1")), 1);
    QCOMPARE(dialog.functionButton(0).iIndex, 2);
    QCOMPARE(dialog.functionButton(0).strText, QStringLiteral("Sharpness +1"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Function1Label"))->text(), QStringLiteral("Sharpness +1"));
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("Set1Button"))->isEnabled());
    for (int n = 1; n <= 9; ++n)
        QCOMPARE(combo(n)->itemText(combo(n)->count() - 1), QStringLiteral("None"));
    // Row 2 gets a new action: its old quick key leaves the group-1 table.
    QVERIFY(ShortcutTableOfGroup(1)->contains(Qt::Key_F11));
    // A new action starts without a key. The old F11 has to leave group 1 at the same time, or it
    // would stay taken by an action the row no longer has. The old action goes back on offer in
    // the other rows.
    combo(2)->setCurrentIndex(combo(2)->findText(QStringLiteral("C -1")));
    QVERIFY(!ShortcutTableOfGroup(1)->contains(Qt::Key_F11));
    QCOMPARE(dialog.functionButton(1).uiKeyMap, 0u);
    QVERIFY(dialog.functionButton(1).boQuickKey);
    QVERIFY(combo(5)->findText(QStringLiteral("Brightness +1")) >= 0);
    QCOMPARE(count(combo(5), QStringLiteral("C -1")), 1);
    // "None" gives the action back and disables Set.
    combo(1)->setCurrentIndex(combo(1)->count() - 1);
    QCOMPARE(dialog.functionButton(0).iIndex, -1);
    QCOMPARE(dialog.functionButton(0).strText, QStringLiteral("Function 1"));
    QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("Set1Button"))->isEnabled());
    QCOMPARE(count(combo(3), QStringLiteral("Sharpness +1")), 2);
    // Ok hands all nine working records over.
    dialog.ok();
    // Until Ok the changes live in the dialog's working records. Rows that were not touched are
    // handed over too, with their default caption as text.
    QCOMPARE(record->functionButton[0].iIndex, -1);
    QCOMPARE(record->functionButton[1].iIndex, 31); // the later of the two equal texts
    QCOMPARE(record->functionButton[1].strText, QStringLiteral("C -1"));
    QCOMPARE(record->functionButton[8].strText, QStringLiteral("Function 9"));
}

void TestKeyMap::functionTextsTranslated()
{
    // A document that translates the actions in both sections: the closing
    // translation of the dialog must leave the rows recognising them.
    const QString strFolder = m_dir->path();
    QList<QPair<QString, QString>> function;
    // The two sections are chained on purpose: the action section turns "Sharpness +2" into
    // "F:Sharpness +2", and the dialog section would turn that into "K:Sharpness +2". A row
    // showing K: would mean that the closing translation had gone over the captions a second time.
    QList<QPair<QString, QString>> keymap{{QStringLiteral("Function"), QStringLiteral("Taste")},
                                          {QStringLiteral("Set"), QStringLiteral("Ändern")}};
    const QStringList names{"Sharpness", "Saturation", "Brightness", "Contrast"};
    for (const QString& s : names) {
        // The entries without a number translate the caption up to its step. The stored
        // "F:Sharpness +5" is recognised by the translated start "F:Sharpness +" and renewed for
        // unit 2 as "F:Sharpness +2".
        for (const QString& step : {QStringLiteral(" +1"), QStringLiteral(" -1"), QStringLiteral(" +2"),
                                    QStringLiteral(" -2"), QStringLiteral(" +"), QStringLiteral(" -")}) {
            function << qMakePair(s + step, QStringLiteral("F:") + s + step);
            keymap << qMakePair(QStringLiteral("F:") + s + step, QStringLiteral("K:") + s + step);
        }
    }
    WriteTranslation(strFolder, {{QStringLiteral("CKeyMapDialog"), keymap},
                                 {QStringLiteral("CKeyMapDialog_Function"), function}});
    auto record = Record(strFolder, 2);
    record->functionButton[3] = Button(2, QStringLiteral("F:Sharpness +5"));
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    auto* pCombo = dialog.findChild<QComboBox*>(QStringLiteral("Function1ComboBox"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Function1Label"))->text(), QStringLiteral("Taste 1"));
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("Set1Button"))->text(), QStringLiteral("Ändern"));
    // The stored text made with another step renewed through the prefix.
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("Function4Label"))->text(), QStringLiteral("F:Sharpness +2"));
    QCOMPARE(pCombo->itemText(0), QStringLiteral("F:Sharpness +1"));
    // Each item is chosen in turn, and the row has to recognise it again by its text. Only None
    // may give -1; a translated caption that isn't matched would show up here as -1 too.
    for (int i = 0; i < pCombo->count(); ++i) {
        pCombo->setCurrentIndex(i);
        const QString strText = pCombo->itemText(i);
        const int iIndex = dialog.functionButton(0).iIndex;
        QVERIFY2(strText == QLatin1String("None") ? iIndex == -1 : iIndex >= 0, qPrintable(strText));
        QCOMPARE(dialog.functionButton(0).strText, strText == QLatin1String("None") ? QStringLiteral("Taste 1")
                                                                                     : strText);
    }
}

void TestKeyMap::propertyDialog()
{
    // Key 0: an empty field; quick key off: box clear, field disabled.
    MINILAB_FUNCTION_BUTTON_INFO button = Button(2, QStringLiteral("Sharp"), 0, false);
    // A key of group 3, filed so that pressing it further down causes a refusal: groups 1 and 3
    // may not share keys.
    ShortcutTableOfGroup(3)->add(Qt::Key_F5, SHORTCUT_OWNER_INFO{0, QStringLiteral("Y")});
    // The context points at the caller's button, and Ok writes the name, key and switch into it.
    // The button has to outlive the dialog.
    FunctionPropertyContext context{1, QString(), &button};
    CFunctionPropertyDialog dialog(&context, nullptr, Qt::WindowCloseButtonHint);
    QCOMPARE(dialog.size(), QSize(400, 100));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Function Set"));
    auto* pName = dialog.findChild<QLineEdit*>(QStringLiteral("ButtonTextLineEdit"));
    auto* pBox = dialog.findChild<QCheckBox*>(QStringLiteral("QuickKeyCheckbox"));
    auto* pKey = dialog.findChild<CKeyEdit*>(QStringLiteral("SecondKeyLineEdit"));
    QVERIFY(pName && pBox && pKey);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("ButtonNameLabel"))->text(), QStringLiteral("Button Name"));
    QCOMPARE(pName->text(), QStringLiteral("Sharp"));
    // Key 0 is shown as an empty field, although KeyToText(0) would give a string holding a zero
    // character.
    QCOMPARE(pKey->text(), QString());
    QCOMPARE(pKey->m_iKeyGroup, 1);
    QVERIFY(!pBox->isChecked());
    QVERIFY(!pKey->isEnabled());
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Ticking enables the field, selects its text and gives it the focus.
    QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(6, pBox->height() / 2));
    QVERIFY(pBox->isChecked());
    QVERIFY(pKey->isEnabled());
    QTRY_VERIFY(pKey->hasFocus());
    // Escape becomes the key; Return and keypad Enter do nothing; a group-3
    // key is refused.
    Boxes boxes;
    tessel::ScopedPromptScript script(RecordBoxes(&boxes));
    // In a plain dialog Escape cancels and Return presses the default button. The key field must
    // keep both from the dialog: Escape becomes the shortcut, Return is dropped.
    QTest::keyClick(pKey, Qt::Key_Escape);
    QCOMPARE(pKey->text(), QStringLiteral("esc"));
    QVERIFY(dialog.isVisible());
    QTest::keyClick(pKey, Qt::Key_Return);
    QTest::keyClick(pKey, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(dialog.isVisible());
    QCOMPARE(pKey->m_uiKeyCode, uint32_t(Qt::Key_Escape));
    QTest::keyClick(pKey, Qt::Key_F5);
    QCOMPARE(boxes.lst, QStringList{QStringLiteral("Warning|\"Y\" Shortcut already exist!")});
    QTest::keyClick(pKey, Qt::Key_F11);
    // Filed at once, before Ok, and only one time. The refused F5 before it must not have left an
    // entry.
    QCOMPARE(ShortcutTableOfGroup(1)->find(Qt::Key_F11).size(), 1);
    // Clearing the box keeps the key; Ok with an empty name and the quick
    // key off still stores and files it as exactly {1, name}.
    QTest::mouseClick(pBox, Qt::LeftButton, {}, QPoint(6, pBox->height() / 2));
    QVERIFY(!pKey->isEnabled());
    pName->clear();
    dialog.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    QCOMPARE(dialog.result(), 1);
    QCOMPARE(button.strText, QString());
    QCOMPARE(button.uiKeyMap, uint32_t(Qt::Key_F11));
    QVERIFY(!button.boQuickKey);
    QCOMPARE(button.iIndex, 2);
    // This is the whole table: F11 is 0x0100003a, class 1, with the empty name at the end. Escape,
    // filed on the way, is gone, and Ok has filed the key under the button's name.
    QCOMPARE(Dump(1), QStringLiteral("100003a:1:"));
}

void TestKeyMap::propertyDialogCancelPutsTableBack()
{
    MINILAB_FUNCTION_BUTTON_INFO button = Button(2, QStringLiteral("Sharp"), Qt::Key_F11, true);
    ShortcutTableOfGroup(1)->add(Qt::Key_F11, SHORTCUT_OWNER_INFO{1, QStringLiteral("Sharp")});
    ShortcutTableOfGroup(1)->add(Qt::Key_F12, SHORTCUT_OWNER_INFO{1, QStringLiteral("Other")});
    const QString strBefore = Dump(1);
    // The close button and reject() must both undo the edit. The second pass starts from what the
    // first left, so an incomplete restore would also show up there.
    for (const bool bClose : {false, true}) {
        FunctionPropertyContext context{1, QString(), &button};
        CFunctionPropertyDialog dialog(&context, nullptr, Qt::WindowCloseButtonHint);
        auto* pKey = dialog.findChild<CKeyEdit*>(QStringLiteral("SecondKeyLineEdit"));
        QCOMPARE(pKey->text(), QStringLiteral("F11"));
        // While editing, the field uses the key's text as its action name, not the button's name.
        // That is why the entry in the dump below is called F11.
        QCOMPARE(pKey->m_strActionName, QStringLiteral("F11"));
        dialog.show();
        QTest::keyClick(pKey, Qt::Key_F10);
        // F10 is 0x01000039. The press removed the F11 entry of class 1 and filed F10 with class
        // 0, so cancelling has to restore the class and the name as well as the key.
        QCOMPARE(Dump(1), QStringLiteral("1000039:0:F11 100003b:1:Other")); // refiled at once
        if (bClose)
            dialog.close();
        else
            dialog.reject();
        QCOMPARE(Dump(1), strBefore);
        QCOMPARE(button.uiKeyMap, uint32_t(Qt::Key_F11));
        QCOMPARE(button.strText, QStringLiteral("Sharp"));
    }
}

void TestKeyMap::propertyFromRow()
{
    auto record = Record();
    record->functionButton[0] = Button(4, QStringLiteral("Saturation +1"), Qt::Key_F11);
    CKeyMapDialog dialog(record.get(), nullptr, Qt::WindowCloseButtonHint);
    auto* pLabel = dialog.findChild<QLabel*>(QStringLiteral("Function1Label"));
    // The second pass goes on from the first: the label already reads Vivid and the key is
    // Alt+F12. Pressing the current key again changes nothing, so the empty name is the only new
    // input.
    for (const char* pszName : {"Vivid", ""}) {
        int iSeen = 0;
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            auto* pProperty = qobject_cast<CFunctionPropertyDialog*>(pDialog);
            if (!pProperty)
                return;
            ++iSeen;
            QVERIFY(pProperty->parentWidget() == &dialog);
            QVERIFY(pProperty->windowFlags() & Qt::WindowCloseButtonHint);
            auto* pKey = pProperty->findChild<CKeyEdit*>(QStringLiteral("SecondKeyLineEdit"));
            QTest::keyClick(pKey, Qt::Key_F12, Qt::AltModifier);
            pProperty->findChild<QLineEdit*>(QStringLiteral("ButtonTextLineEdit"))->setText(QString::fromLatin1(pszName));
            pProperty->ok();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("Set1Button"))->click();
        // The script must have run exactly once. A failed check inside it returns only from the
        // script, and if no property dialog came up, nothing in it would be checked at all.
        QCOMPARE(iSeen, 1);
        // An empty name leaves the label as it was.
        QCOMPARE(pLabel->text(), QStringLiteral("Vivid"));
        // The record takes the empty name even though the label keeps the old one, so label and
        // record differ after the second pass.
        QCOMPARE(dialog.functionButton(0).strText, QString::fromLatin1(pszName));
        QCOMPARE(dialog.functionButton(0).uiKeyMap, kAlt | Qt::Key_F12);
    }
}

void TestKeyMap::consoleCommand_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("accepted") << 1;
    QTest::newRow("rejected") << 0;
}

void TestKeyMap::consoleCommand()
{
    QFETCH(int, result);
    QWidget parent;
    MINILAB_CONSOLE_INFO info;
    MINILAB_FUNCTION_BUTTON_INFO buttons[MINILAB_FUNCTION_BUTTONS];
    // Each button gets its own action, its own name and its own key: button 3 has action 3, "B3"
    // and 0x01000043. A mix-up between rows on the way back would show.
    for (int i = 0; i < MINILAB_FUNCTION_BUTTONS; ++i)
        buttons[i] = Button(i, QStringLiteral("B%1").arg(i), 0x01000040u + i);
    info.strAppFolder = tessel::ProgramFolder();
    info.pFunctionButtons = buttons;
    info.iQuickAdjustUnit = 7;
    // Slots 0 to 50 hold 0, which the dialog shows as the default bindings. The slots after them
    // get values that have to come back unchanged whether the dialog is accepted or not.
    for (int i = 0; i < MINILAB_KEYMAP_SIZE; ++i)
        info.lKeyMap[i] = i < 51 ? 0u : 5000u + i;
    // The console gets pointers to these objects, so they are declared before it and outlive it.
    QList<MINILAB_WORK_INFO*> lstEdit, lstPrint;
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    QStringList lstOrders, lstFolders;
    info.pEditWorkList = &lstEdit;
    info.pPrintWorkList = &lstPrint;
    info.pPrinterTable = &printers;
    info.pKioskOrderList = &lstOrders;
    info.pKioskFolderList = &lstFolders;
    CMainCtrlDialog console(&info, &parent, Qt::CustomizeWindowHint);
    int iSeen = 0;
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        auto* pKeyMap = qobject_cast<CKeyMapDialog*>(pDialog);
        if (!pKeyMap)
            return;
        ++iSeen;
        QVERIFY(pKeyMap->parentWidget() == &console);
        // The dialog is built from the console's buttons. "B3" is not a caption of action 3, so it
        // counts as the operator's own name and is kept.
        QCOMPARE(pKeyMap->functionButton(3).strText, QStringLiteral("B3"));
        // The dialog plays the operator: a new first key, changed buttons,
        // and keys beyond 50 edited behind its back.
        auto* pTree = pKeyMap->findChild<QTreeWidget*>(QStringLiteral("KeyTreeWidget"));
        // The code is written into the item directly, with no editor and no table involved. Ok is
        // thus shown to collect the keys from the items.
        ActionItem(pTree, 0)->setData(1, Qt::UserRole, uint(kCtrl | Qt::Key_O));
        // Rows 1 to 8 hold actions 0 to 7, so row 9 offers only 8 to 31 and None. Its current item
        // 0 is action 8 and item 1 is action 9, "Brightness -1", which is what the accepted case
        // expects.
        pKeyMap->findChild<QComboBox*>(QStringLiteral("Function9ComboBox"))->setCurrentIndex(1);
        if (result == 1)
            pKeyMap->ok();
        else
            pKeyMap->cancel();
    });
    console.findChild<QPushButton*>(QStringLiteral("KeyMapButton"))->click();
    QCOMPARE(iSeen, 1);
    QCOMPARE(info.iQuickAdjustUnit, 7);
    if (result == 1) {
        QCOMPARE(info.lKeyMap[0], kCtrl | Qt::Key_O);
        // The slots went in as 0 and come back as default codes: accepting the dialog stores what
        // the tree showed, even for actions nobody edited.
        for (int i = 1; i < 51; ++i)
            QCOMPARE(info.lKeyMap[i], DefaultKeyBinding(i));
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(buttons[i].iIndex, i);
            QCOMPARE(buttons[i].strText, QStringLiteral("B%1").arg(i));
        }
        QCOMPARE(buttons[8].iIndex, 9);
        QCOMPARE(buttons[8].strText, QStringLiteral("Brightness -1"));
        QCOMPARE(buttons[3].uiKeyMap, 0x01000043u);
    } else {
        // After a rejection the zeros remain; the defaults the tree displayed are not stored, and
        // button 9 keeps its old action and name.
        for (int i = 0; i < 51; ++i)
            QCOMPARE(info.lKeyMap[i], 0u);
        QCOMPARE(buttons[8].strText, QStringLiteral("B8"));
        QCOMPARE(buttons[8].iIndex, 8);
    }
    for (int i = 51; i < MINILAB_KEYMAP_SIZE; ++i)
        QCOMPARE(info.lKeyMap[i], 5000u + i);
}

QTEST_MAIN(TestKeyMap)
#include "tst_keymap.moc"
