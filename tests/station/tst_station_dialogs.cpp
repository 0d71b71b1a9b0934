// The station's shared dialogs: translation lookups, the idle-timeout base
// dialog, the restore-job and warning dialogs, the skinned message box
// (answered by script) and the printer list entry.

#include "CAboutDialog.h"
#include "CAddSizeDlg.h"
#include "CKvTimeoutDialog5.h"
#include "CMainCtrlDialog.h"
#include "CSettingDialog.h"
#include "KVTool5.h"
#include "TestSupport.h"
#include "CRestoreJobDialog.h"
#include "CWarningDialog.h"
#include "CWarningDialogForm.h"
#include "MinilabPrinter.h"
#include "MinilabWork.h"
#include "MyDialog.h"
#include "PrinterStatusEntry.h"
#include "PromptLayer.h"
#include "SkinFiles.h"
#include "SkinnedMessageBox.h"
#include "TranslateLookups.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDomDocument>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSizeGrip>
#include <QSignalSpy>
#include <QTableWidget>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// Writes the bytes as the file's whole content: missing parent folders are made first, and
// Truncate drops the old content, so a shorter rewrite leaves no tail behind. The file is closed
// when the function returns, so a lookup straight after it reads the new content. QVERIFY returns
// from this helper alone; a failure marks the test as failed while the caller runs on.
void WriteFile(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A translation document with the given sections: {section, {source, translation}}.
QByteArray TranslationDocument(const QList<QPair<QString, QList<QPair<QString, QString>>>>& sections)
{
    // The source text is the element's content and the translation its data attribute: {"A", "Ae"}
    // becomes <Key data="Ae" font="Arial" fontsize="12">A</Key>. Both are escaped, so quotes,
    // ampersands and angle brackets in a text keep the document well formed.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n";
    for (const auto& section : sections) {
        out += "<Section Name=\"" + section.first.toUtf8() + "\">\n";
        for (const auto& entry : section.second)
            out += "<Key data=\"" + entry.second.toHtmlEscaped().toUtf8() + "\" font=\"Arial\" fontsize=\"12\">"
                   + entry.first.toHtmlEscaped().toUtf8() + "</Key>\n";
        out += "</Section>\n";
    }
    return out + "</Kelv>\n";
}

// A program folder of its own, also the current folder (skins are read
// relative to it), with a German translation document.
class ProgramFolderScope
{
public:
    // The old current folder is read before setCurrent() replaces it. A test must make this scope
    // ahead of any dialog or lookup that reads skins or translations, since those find the files
    // through the current folder or through folder().
    ProgramFolderScope() : m_strOld(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        // The WarningDialog section is there to be ignored: it translates "Warning:" as "Falsch",
        // while the CWarningDialog section says "Achtung:", so warningDialog() can tell which of
        // the two names was used for the lookup.
        WriteFile(path(QStringLiteral("Translate/Zelvio_Minilab_ger.xml")),
                  TranslationDocument({{QStringLiteral("Ctx"),
                                        {{QStringLiteral("Title"), QStringLiteral("Titel")},
                                         {QStringLiteral("A"), QStringLiteral("Ae")},
                                         {QStringLiteral("B"), QStringLiteral("Be")},
                                         {QStringLiteral("OK"), QStringLiteral("Gut")}}},
                                       {QStringLiteral("CMainCtrlDialog"),
                                        {{QStringLiteral("Error: "), QStringLiteral("Fehler: ")},
                                         {QStringLiteral("Printer"), QStringLiteral("Drucker")},
                                         {QStringLiteral("No ribbon type"), QStringLiteral("Kein Band")}}},
                                       {QStringLiteral("CPrintErrorDialog"),
                                        {{QStringLiteral("Printing system encountered buffer under run."),
                                          QStringLiteral("Pufferleerlauf.")}}},
                                       {QStringLiteral("CWarningDialog"),
                                        {{QStringLiteral("Warning:"), QStringLiteral("Achtung:")},
                                         {QStringLiteral("Warning"), QStringLiteral("Warnung")}}},
                                       {QStringLiteral("WarningDialog"),
                                        {{QStringLiteral("Warning:"), QStringLiteral("Falsch")}}}}));
        // The document without a language suffix, which language 0 reads. Its one entry gives "A"
        // a text that the German document does not have, so a lookup in the wrong file shows up in
        // the result.
        WriteFile(path(QStringLiteral("Translate/Zelvio_Minilab.xml")),
                  TranslationDocument({{QStringLiteral("Ctx"), {{QStringLiteral("A"), QStringLiteral("NoSuffix")}}}}));
    }
    // The destructor's body runs before the members are destroyed, so the process has left the
    // temporary folder by the time QTemporaryDir removes it.
    ~ProgramFolderScope() { QDir::setCurrent(m_strOld); }
    QString folder() const { return m_dir.path(); }
    QString path(const QString& strRel) const { return m_dir.path() + QLatin1Char('/') + strRel; }

private:
    QTemporaryDir m_dir;
    QString m_strOld;
};

// The language number whose document carries the suffix _ger, the one ProgramFolderScope writes in
// full.
constexpr unsigned char kGerman = 2;

// A widget that accepts the events counted as activity. Qt hands an ignored mouse or key event on
// to the parent widget; accepting it ends that, so the dialog can learn of it only through an
// event filter on this widget.
class AcceptingWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent* e) override
    {
        // Asks the dialog class's own predicate, so the events taken here stay in step with what
        // the dialog counts as activity. Other events go to QWidget as usual.
        if (CKvTimeoutDialog5::IsActivityEvent(e)) {
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

// Gives the dialog's idle timer, or null while none has been made. The search stops at direct
// children, so a timer inside a child widget is not mistaken for it; a second timer directly under
// the dialog would make the result ambiguous.
QTimer* IdleTimer(CKvTimeoutDialog5& dlg) { return dlg.findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly); }

void SendMouse(QObject* pTarget, QEvent::Type type)
{
    // A move with the button held (a drag): moves without a button reach only
    // widgets that track the mouse.
    QMouseEvent e(type, QPointF(5, 5), QPointF(5, 5), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so the event may live on the
    // stack, and its effect can be checked as soon as this function returns.
    QCoreApplication::sendEvent(pTarget, &e);
}


// Reads one pixel of an entry's picture in the given icon mode. The size asked for is the 170x100
// that printerEntry() paints with, so pt counts in the coordinates of the painted picture; an
// entry painted at another size needs its own way of reading, as in printerEntryElision().
QRgb PixelOf(const QListWidgetItem& item, QIcon::Mode mode, const QPoint& pt)
{
    const QIcon icon = item.data(Qt::DecorationRole).value<QIcon>();
    return icon.pixmap(QSize(170, 100), mode).toImage().pixel(pt);
}

// The warning, setting and about dialogs, the setting dialog's folder
// chooser, the work dialog's add-size dialog and its photo picker as the
// station makes them, over a program folder of
// their own (the picker loads its scene plug-in from the built one).
struct FixedForm
{
    // The dialogs get the addresses of these structures. They are declared before pDialog and so
    // destroyed after it, which keeps them valid for the dialog's whole life. For the same reason
    // a FixedForm should stay where it was built and not be moved.
    MINILAB_WARNING_INFO warning;
    MINILAB_DIALOG_INFO info;
    QHash<QString, MINILAB_PRINTER_INFO> printers;
    MINILAB_WORK_INFO work;
    MINILAB_PHOTO_PICK_INFO pick;
    std::unique_ptr<QDialog> pDialog;

    // Builds the dialog that a row of AddFixedFormRows() names. The add-size and picker names are
    // matched by their beginning, because each has a second variant; a name that matches no branch
    // gives the about dialog, so a misspelt row would be measured against the wrong form.
    FixedForm(const QString& strDialog, const QString& strProgram)
    {
        warning.strAppDir = strProgram;
        warning.strFileList = QStringLiteral("/media/card/DCIM/IMG_0001.JPG\n");
        info.strAppFolder = strProgram;
        info.strData = strProgram + QStringLiteral("/jobs");
        if (strDialog.startsWith(QLatin1String("addsize"))) {
            // Printers of 4x6, 6x8 and 6x9 paper, or four printers of six
            // sizes (a column of six rows makes the dialog taller).
            const QList<int> bits = strDialog == QLatin1String("addsize") ? QList<int>{1, 4, 8}
                                                                          : QList<int>{8, 2, 16, 32};
            // Each printer gets its own key, K001, K002 and so on, and one paper bit. The first
            // variant makes three printers from the bits 1, 4 and 8, the other four from 8, 2, 16
            // and 32.
            for (int i = 0; i < bits.size(); ++i) {
                MINILAB_PRINTER_INFO printer;
                printer.iSlotIndex = i;
                printer.iPrinterIndex = i;
                printer.iPaperBit = bits[i];
                printer.strName = QStringLiteral("Printer %1").arg(i + 1);
                printers.insert(QStringLiteral("K00%1").arg(i + 1), printer);
            }
            pDialog = std::make_unique<CAddSizeDlg>(&work, &printers, strProgram, 1, nullptr, Qt::WindowFlags());
        } else if (strDialog.startsWith(QLatin1String("picker"))) {
            // Only the plain "picker" row goes without a template. "picker template" sets the
            // flag, and its form is 90 pixels taller, 540 instead of 450.
            pick.iHasTemplate = strDialog == QLatin1String("picker") ? 0 : 1;
            pick.strWorkingFolder = tessel::test::BuiltProgramFolder();
            pick.strDataFolder = strProgram;
            pick.strFolder = strProgram;
            pDialog = std::make_unique<MyDialog>(&pick, nullptr, Qt::WindowFlags());
        } else if (strDialog == QLatin1String("warning")) {
            pDialog = std::make_unique<CWarningDialog>(&warning, nullptr, Qt::WindowCloseButtonHint);
            // The object's name differs from the class name on purpose: CWarningDialog's texts are
            // kept under the class name in the translation document.
            pDialog->setObjectName(QStringLiteral("WarningDialog"));
        } else if (strDialog == QLatin1String("setting")) {
            pDialog = std::make_unique<CSettingDialog>(&info, nullptr, Qt::WindowCloseButtonHint);
        } else if (strDialog == QLatin1String("chooser")) {
            // The factory hands over ownership of the chooser, so pDialog deletes it like the
            // dialogs built in the other branches.
            pDialog = CSettingDialog::MakeFolderChooser(nullptr, strProgram);
        } else {
            pDialog = std::make_unique<CAboutDialog>(&info, nullptr, Qt::WindowCloseButtonHint);
        }
    }
};

// The rows shared by formsKeepTheirSize() and formEdgesUnderWindowManager(). It adds columns and
// rows to the current test's table, so it may be called only from a _data slot. The sizes are
// those of the dialog itself, without the window manager's frame.
void AddFixedFormRows()
{
    QTest::addColumn<QString>("strDialog");
    QTest::addColumn<QSize>("size");
    QTest::newRow("warning") << QStringLiteral("warning") << QSize(575, 370);
    QTest::newRow("setting") << QStringLiteral("setting") << QSize(800, 600);
    QTest::newRow("setting's folder chooser") << QStringLiteral("chooser") << QSize(760, 480);
    QTest::newRow("about") << QStringLiteral("about") << QSize(800, 600);
    QTest::newRow("add size") << QStringLiteral("addsize") << QSize(800, 280);
    // Six rows of sizes need 55 pixels more height than the three-printer form above, 335 instead
    // of 280; the width stays at 800.
    QTest::newRow("add size, six rows") << QStringLiteral("addsize six") << QSize(800, 335);
    QTest::newRow("photo picker") << QStringLiteral("picker") << QSize(700, 450);
    // The template's preview and the buttons end at 530: the form ends
    // 10 pixels below them.
    QTest::newRow("photo picker with template") << QStringLiteral("picker template") << QSize(700, 540);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// first, to fill the table for the test of the same name. There is no init or cleanup slot:
// folders, dialogs and scripts are locals of the tests and end with them.
class TestStationDialogs : public QObject
{
    Q_OBJECT

private slots:
    void messageTexts_data();
    void messageTexts();
    void labelValueAndDialogs();
    void cachedStatusTexts();
    void translationDocumentKept();

    void idleTimerArming();
    void activityRestartsCountdown_data();
    void activityRestartsCountdown();
    void timeoutFiresOnce();
    void escapeNeverCloses();
    void overlayReplaced();

    void restoreSkin_data();
    void restoreSkin();
    void restoreRowsAndResults();
    void restoreClosesWhenEmpty();
    void restoreIsAWindowOfItsOwn();

    void warningDialog();
    void formsKeepTheirSize_data();
    void formsKeepTheirSize();
    void formEdgesUnderWindowManager_data();
    void formEdgesUnderWindowManager();

    void messageBox_data();
    void messageBox();
    void messageBoxPlacementAndPlainText();

    void statusTable();
    void shippedEnglishTexts();
    void printerEntry_data();
    void printerEntry();
    void printerEntryElision();
};

void TestStationDialogs::messageTexts_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("button1");
    QTest::addColumn<QString>("button2");
    QTest::addColumn<QString>("expectedText");
    QTest::addColumn<QString>("expected1");
    QTest::addColumn<QString>("expected2");
    // "A\n\nB" is three lines, "A", an empty one and "B". Each is looked up by itself and gets a
    // line break after it: "Ae\n", "\n" and "Be\n" join to "Ae\n\nBe\n".
    QTest::newRow("lines looked up one by one") << int(kGerman) << "A\n\nB" << "OK" << "" << "Ae\n\nBe\n" << "Gut" << "";
    // An empty text still counts as one line, so the result is a single line break. An empty
    // button stays empty, and "Cancel", which has no entry in the section, stays as it is.
    QTest::newRow("empty text") << int(kGerman) << "" << "" << "Cancel" << "\n" << "" << "Cancel";
    QTest::newRow("no entries") << int(kGerman) << "C" << "Yes" << "No" << "C\n" << "Yes" << "No";
    QTest::newRow("language without suffix") << 0 << "A" << "" << "" << "NoSuffix\n" << "" << "";
    // No document exists for language 5. The texts come back untranslated, but the line break
    // after each line is added all the same.
    QTest::newRow("missing document") << 5 << "A" << "OK" << "" << "A\n" << "OK" << "";
}

void TestStationDialogs::messageTexts()
{
    QFETCH(int, language);
    QFETCH(QString, text);
    QFETCH(QString, button1);
    QFETCH(QString, button2);
    ProgramFolderScope program;
    QString strTitle = QStringLiteral("Title");
    // The title, text and button strings are passed as variables and changed in place; the fetched
    // columns serve as both input and result, which QTEST then compares with the expected columns.
    TranslateMessageTexts(uchar(language), program.folder(), QStringLiteral("Ctx"), strTitle, text, button1, button2);
    QTEST(text, "expectedText");
    QTEST(button1, "expected1");
    QTEST(button2, "expected2");
    // Only the German document has an entry for "Title". Language 0 finds its document and the
    // section, but no such entry, and language 5 finds no document; both leave the title alone.
    QCOMPARE(strTitle, language == kGerman ? QStringLiteral("Titel") : QStringLiteral("Title"));
}

void TestStationDialogs::cachedStatusTexts()
{
    ProgramFolderScope program;
    const QString strSection = QStringLiteral("CMainCtrlDialog");
    QCOMPARE(CachedStatusTranslation(kGerman, program.folder(), strSection, QStringLiteral("Printer")),
             QStringLiteral("Drucker"));
    // Each language and folder reads its own document; a missing entry,
    // section or document gives the text itself.
    QCOMPARE(CachedStatusTranslation(0, program.folder(), QStringLiteral("Ctx"), QStringLiteral("A")),
             QStringLiteral("NoSuffix"));
    QCOMPARE(CachedStatusTranslation(kGerman, program.folder(), strSection, QStringLiteral("Unknown")),
             QStringLiteral("Unknown"));
    QCOMPARE(CachedStatusTranslation(kGerman, program.folder(), QStringLiteral("NoSuch"), QStringLiteral("Printer")),
             QStringLiteral("Printer"));
    QTemporaryDir empty;
    QCOMPARE(CachedStatusTranslation(kGerman, empty.path(), strSection, QStringLiteral("Printer")),
             QStringLiteral("Printer"));
    // A document changed meanwhile is read again: a new size, then the
    // same size with a new time.
    const QString strFile = program.path(QStringLiteral("Translate/Zelvio_Minilab_ger.xml"));
    // This leaves the document with one section and one entry, so it is much shorter than before
    // and its size alone tells that it changed.
    WriteFile(strFile, TranslationDocument({{strSection, {{QStringLiteral("Printer"), QStringLiteral("Printer 1")}}}}));
    QCOMPARE(CachedStatusTranslation(kGerman, program.folder(), strSection, QStringLiteral("Printer")),
             QStringLiteral("Printer 1"));
    const QDateTime written = QFileInfo(strFile).lastModified();
    // "Printer 1" and "Printer 2" are equally long, so the file's size stays the same and only its
    // time can show the change.
    WriteFile(strFile, TranslationDocument({{strSection, {{QStringLiteral("Printer"), QStringLiteral("Printer 2")}}}}));
    QFile file(strFile);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Two writes in quick succession may get the same time stamp, so the time is moved 5 seconds
    // past the earlier one. Setting a file's time needs the file open; ReadWrite without Truncate
    // keeps the content just written.
    QVERIFY(file.setFileTime(written.addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(CachedStatusTranslation(kGerman, program.folder(), strSection, QStringLiteral("Printer")),
             QStringLiteral("Printer 2"));
    // An empty entry gives the text itself.
    WriteFile(strFile, TranslationDocument({{strSection, {{QStringLiteral("Printer"), QString()}}}}));
    QCOMPARE(CachedStatusTranslation(kGerman, program.folder(), strSection, QStringLiteral("Printer")),
             QStringLiteral("Printer"));
}

// The document a dialog loads is the file's as it is now, also the same
// size and time with another text, and a caller's changes to its copy reach
// no other caller.
void TestStationDialogs::translationDocumentKept()
{
    ProgramFolderScope program;
    const QString strSection = QStringLiteral("CMainCtrlDialog");
    const QString strFile = program.path(QStringLiteral("Translate/Zelvio_Minilab_ger.xml"));
    // Loads into a new document on each call, as a dialog does, and then looks up one entry.
    // "(none)" stands for a load that failed, which keeps it apart from a lookup that falls back
    // to the source text "Printer".
    const auto lookup = [&] {
        QDomDocument doc;
        return LoadTranslationDocument(kGerman, program.folder(), &doc)
                   ? LookupTranslation(&doc, strSection, QStringLiteral("Printer"))
                   : QStringLiteral("(none)");
    };
    QCOMPARE(lookup(), QStringLiteral("Drucker"));
    WriteFile(strFile, TranslationDocument({{strSection, {{QStringLiteral("Printer"), QStringLiteral("Printer 1")}}}}));
    QCOMPARE(lookup(), QStringLiteral("Printer 1"));
    const QDateTime written = QFileInfo(strFile).lastModified();
    WriteFile(strFile, TranslationDocument({{strSection, {{QStringLiteral("Printer"), QStringLiteral("Printer 2")}}}}));
    QFile file(strFile);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // Unlike in cachedStatusTexts(), the time is set back to exactly that of the earlier file.
    // With equal length as well, neither size nor time tells the two apart, so the new text is
    // found only if the content itself is read or compared.
    QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    file.close();
    QCOMPARE(lookup(), QStringLiteral("Printer 2"));
    {
        // Copies of a QDomDocument share one tree. If the loader handed out a tree it keeps,
        // removing the section here would take the entry away from later callers too; the lookup
        // after this block shows that it does not.
        QDomDocument doc;
        QVERIFY(LoadTranslationDocument(kGerman, program.folder(), &doc));
        doc.documentElement().removeChild(doc.documentElement().firstChild());
        doc.documentElement().appendChild(doc.createElement(QStringLiteral("Changed")));
    }
    QCOMPARE(lookup(), QStringLiteral("Printer 2"));
    // The XML breaks off inside a tag, so it cannot be parsed, and the load reports failure just
    // as it does for the removed file below. No earlier good version is served in its place.
    WriteFile(strFile, "<Kelv><Section Name=");
    QCOMPARE(lookup(), QStringLiteral("(none)"));
    QVERIFY(QFile::remove(strFile));
    QCOMPARE(lookup(), QStringLiteral("(none)"));
}

void TestStationDialogs::labelValueAndDialogs()
{
    ProgramFolderScope program;
    // Label and value come from their own sections and join without a space.
    QCOMPARE(TranslateLabelValue(kGerman, program.folder(), QStringLiteral("Error Code:"), QStringLiteral("7000a")),
             QStringLiteral("Error Code:7000a"));
    // The label is found in the CMainCtrlDialog section and the value in CPrintErrorDialog. The
    // space in the result belongs to the label's own entry, "Fehler: "; "Error Code:" above has no
    // entry and no trailing space, so its value follows directly.
    QCOMPARE(TranslateLabelValue(kGerman, program.folder(), QStringLiteral("Error: "),
                                 QStringLiteral("Printing system encountered buffer under run.")),
             QStringLiteral("Fehler: Pufferleerlauf."));

    // A null dialog is the one case here that returns false. A missing document, as with language
    // 9 below, still returns true.
    QVERIFY(!TranslateDialog(nullptr, kGerman, program.folder(), QStringLiteral("Ctx")));
    QDialog dlg;
    QLabel* pLabel = new QLabel(QStringLiteral("A"), &dlg);
    QVERIFY(TranslateDialog(&dlg, kGerman, program.folder(), QStringLiteral("Ctx")));
    QCOMPARE(pLabel->text(), QStringLiteral("Ae"));
    // A missing document still counts as done and leaves the texts.
    pLabel->setText(QStringLiteral("B"));
    QVERIFY(TranslateDialog(&dlg, 9, program.folder(), QStringLiteral("Ctx")));
    QCOMPARE(pLabel->text(), QStringLiteral("B"));
    // A document changed since the last dialog is what the next one reads,
    // even at the same size and within the same moment; a removed one
    // leaves the texts.
    pLabel->setText(QStringLiteral("A"));
    QVERIFY(TranslateDialog(&dlg, kGerman, program.folder(), QStringLiteral("Ctx")));
    QCOMPARE(pLabel->text(), QStringLiteral("Ae"));
    const QString strFile = program.path(QStringLiteral("Translate/Zelvio_Minilab_ger.xml"));
    const QDateTime written = QFileInfo(strFile).lastModified();
    {
        // Rewrites the file in place: "Ae" and "Ax" are equally long, so going back to the start
        // and writing over the old bytes leaves the size unchanged, with no truncation needed. The
        // quotes in the search limit the change to the attribute value.
        QFile file(strFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        QVERIFY(bytes.contains("\"Ae\""));
        bytes.replace("\"Ae\"", "\"Ax\"");
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
        // The bytes have to reach the file before its time is set. Left in the buffer, they would
        // be written on closing, and that write would give the file a new modification time.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    // The label's present text is the key for the lookup. After the earlier translation it reads
    // "Ae", which is no source text, so it has to be set back to "A" before translating again.
    pLabel->setText(QStringLiteral("A"));
    QVERIFY(TranslateDialog(&dlg, kGerman, program.folder(), QStringLiteral("Ctx")));
    QCOMPARE(pLabel->text(), QStringLiteral("Ax"));
    QString strTitle = QStringLiteral("Title");
    QString strText = QStringLiteral("A");
    QString strButton1;
    QString strButton2;
    // The message texts come from the same changed file, so TranslateMessageTexts() has to see
    // "Ax" as well. The empty buttons stay empty, and the title's entry was not touched.
    TranslateMessageTexts(kGerman, program.folder(), QStringLiteral("Ctx"), strTitle, strText, strButton1, strButton2);
    QCOMPARE(strText, QStringLiteral("Ax\n"));
    QCOMPARE(strTitle, QStringLiteral("Titel"));
    QVERIFY(QFile::remove(strFile));
    pLabel->setText(QStringLiteral("A"));
    QVERIFY(TranslateDialog(&dlg, kGerman, program.folder(), QStringLiteral("Ctx")));
    QCOMPARE(pLabel->text(), QStringLiteral("A"));
}

// Follows the idle timer through its states. It is made by the first SetTimeout() with a positive
// value; before that, RestartTimeout() and SetTimeout(0) do nothing. Afterwards the same timer
// object is used throughout, so pTimer stays valid for the whole test.
void TestStationDialogs::idleTimerArming()
{
    CKvTimeoutDialog5 dlg;
    dlg.RestartTimeout(); // before any arming: nothing
    QVERIFY(!IdleTimer(dlg));
    dlg.SetTimeout(0);
    QVERIFY(!IdleTimer(dlg));
    QCOMPARE(dlg.GetTimeout(), 0);

    dlg.SetTimeout(60000);
    QTimer* pTimer = IdleTimer(dlg);
    QVERIFY(pTimer && pTimer->isActive());
    QCOMPARE(pTimer->interval(), 60000);
    // Zero is not a way to switch the countdown off: it is ignored, and both the running timer and
    // the 60000 ms stay. StopTimeout() is what stops it.
    dlg.SetTimeout(0); // keeps the old countdown
    QVERIFY(pTimer->isActive());
    QCOMPARE(dlg.GetTimeout(), 60000);
    QCOMPARE(pTimer->interval(), 60000);

    dlg.StopTimeout();
    QVERIFY(!pTimer->isActive());
    // Stopping keeps the interval, so RestartTimeout() needs no value and counts down from 60000
    // ms again.
    dlg.RestartTimeout(); // re-arms a stopped timer
    QVERIFY(pTimer->isActive());
    dlg.SetTimeout(30000); // a new interval begins anew
    QCOMPARE(pTimer->interval(), 30000);
    QCOMPARE(IdleTimer(dlg), pTimer);
}

// Activity means a mouse move, press or release, or a key press. It is noticed on the dialog
// itself and on the direct children that exist when SetTimeout() arms the timer; the last two rows
// mark that limit with a deeper widget and one added later.
void TestStationDialogs::activityRestartsCountdown_data()
{
    QTest::addColumn<QString>("target"); // dialog, child, grandchild, late
    QTest::addColumn<int>("eventType");
    QTest::addColumn<bool>("restarts");
    QTest::newRow("move on dialog") << "dialog" << int(QEvent::MouseMove) << true;
    QTest::newRow("press on child") << "child" << int(QEvent::MouseButtonPress) << true;
    QTest::newRow("release on child") << "child" << int(QEvent::MouseButtonRelease) << true;
    QTest::newRow("key on child") << "child" << int(QEvent::KeyPress) << true;
    // In ordinary use a double click comes with presses and releases around it, and those restart
    // the countdown. Sent by itself, the double-click event does not.
    QTest::newRow("double click alone") << "dialog" << int(QEvent::MouseButtonDblClick) << false;
    QTest::newRow("wheel") << "dialog" << int(QEvent::Wheel) << false;
    QTest::newRow("grandchild not filtered") << "grandchild" << int(QEvent::MouseMove) << false;
    QTest::newRow("child made after arming") << "late" << int(QEvent::MouseMove) << false;
}

void TestStationDialogs::activityRestartsCountdown()
{
    QFETCH(QString, target);
    QFETCH(int, eventType);
    QFETCH(bool, restarts);
    CKvTimeoutDialog5 dlg;
    QWidget* pChild = new QWidget(&dlg);
    // Widgets that take their events, so nothing propagates to the dialog.
    QWidget* pGrandchild = new AcceptingWidget(pChild);
    // The order matters here: the child and grandchild exist before the timer is armed and pLate
    // is made after it, which is the only difference the "late" row tests.
    dlg.SetTimeout(60000);
    QWidget* pLate = new AcceptingWidget(&dlg);
    QTimer* pTimer = IdleTimer(dlg);
    pTimer->setTimerType(Qt::PreciseTimer); // a coarse countdown may restart a little short
    dlg.RestartTimeout();
    // Wait until the countdown has visibly run down from its interval.
    QTRY_VERIFY_WITH_TIMEOUT(pTimer->remainingTime() < pTimer->interval() - 20, 5000);
    // At this point less than 59980 of the 60000 ms remain. A restart puts the value back near
    // 60000, above iBefore, while without one it can only have fallen further; the 20 ms gap makes
    // the two cases distinguishable.
    const int iBefore = pTimer->remainingTime();

    QObject* pTarget = target == QLatin1String("child")        ? static_cast<QObject*>(pChild)
                       : target == QLatin1String("grandchild") ? pGrandchild
                       : target == QLatin1String("late")       ? pLate
                                                               : &dlg;
    const auto type = QEvent::Type(eventType);
    // Qt casts an event to the class that its type implies, so each type needs an event object of
    // the matching class. A key press sent as a mouse event would be read wrongly by its receiver.
    if (type == QEvent::KeyPress) {
        QKeyEvent e(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(pTarget, &e);
    } else if (type == QEvent::Wheel) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pTarget, &e);
    } else {
        SendMouse(pTarget, type);
    }
    if (restarts)
        QVERIFY(pTimer->remainingTime() > iBefore);
    else
        QVERIFY(pTimer->remainingTime() <= iBefore);
}

// Covers the end of a countdown: the signal carries the dialog's own address as void*, the timer
// stops after firing, and from then on only an explicit RestartTimeout() starts it again. An
// expired dialog is thus not brought back by a late mouse move.
void TestStationDialogs::timeoutFiresOnce()
{
    CKvTimeoutDialog5 dlg;
    QSignalSpy spy(&dlg, &CKvTimeoutDialog5::TimeOutSignal);
    dlg.SetTimeout(20);
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.first().first().value<void*>(), static_cast<void*>(&dlg));
    QTimer* pTimer = IdleTimer(dlg);
    QVERIFY(!pTimer->isActive());
    SendMouse(&dlg, QEvent::MouseMove); // activity does not re-arm
    QVERIFY(!pTimer->isActive());
    dlg.RestartTimeout();
    // wait() returns true only for a signal that arrives during the call, so this proves a second
    // firing. The restart reused the 20 ms interval, and the count of 2 shows that none came in
    // between.
    QVERIFY(spy.wait(5000));
    QCOMPARE(spy.size(), 2);
}

// A plain QDialog rejects itself on Escape. Both effects are checked, the window staying visible
// and no rejected signal, first with no timer and then with one armed, since arming must not bring
// the default behaviour back.
void TestStationDialogs::escapeNeverCloses()
{
    CKvTimeoutDialog5 dlg;
    QPushButton* pButton = new QPushButton(&dlg);
    QSignalSpy rejected(&dlg, &QDialog::rejected);
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(pButton, Qt::Key_Escape); // a child that leaves the key
    QVERIFY(dlg.isVisible());
    QCOMPARE(rejected.size(), 0);
    dlg.SetTimeout(60000);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(dlg.isVisible());
}

void TestStationDialogs::overlayReplaced()
{
    QTemporaryDir dir;
    // The length is given because the bytes hold a zero, at which the plain constructor would
    // stop: 38 characters of style sheet, the zero and 4 more make 43. The overlay must use only
    // the part before the zero.
    WriteFile(dir.filePath(QStringLiteral("mask.qss")), QByteArray("QDialog#MaskDlg { background: black; }\0junk", 43));
    CKvTimeoutDialog5 dlg;
    dlg.setGeometry(100, 100, 400, 300);
    dlg.ShowMaskDialog(dir.filePath(QStringLiteral("mask.qss")), 0.5);
    // QPointer turns null when its object is deleted. The check after the second ShowMaskDialog()
    // therefore shows that the old overlay is already gone when the call returns, and the child
    // count shows that only the new one is left.
    QPointer<QDialog> first = dlg.MaskDialog();
    QVERIFY(first);
    QCOMPARE(first->objectName(), QStringLiteral("MaskDlg"));
    QCOMPARE(first->styleSheet(), QStringLiteral("QDialog#MaskDlg { background: black; }"));
    QCOMPARE(first->geometry(), dlg.geometry());
    // A style sheet that cannot be read does not prevent the overlay: a new one replaces the old
    // and simply has no style.
    dlg.ShowMaskDialog(QStringLiteral("/nonexistent.qss"), 0.3);
    QVERIFY(!first);
    QCOMPARE(dlg.findChildren<QDialog*>(QStringLiteral("MaskDlg")).size(), 1);
    QVERIFY(dlg.MaskDialog()->styleSheet().isEmpty());
    dlg.CloseMaskDialog();
    QVERIFY(!dlg.MaskDialog());
    QVERIFY(dlg.findChildren<QDialog*>(QStringLiteral("MaskDlg")).isEmpty());
}

// The sheet is the common file, a line break and the language's file. A missing file adds nothing,
// but the line break remains, so with both missing the result is "\n". Languages 0, 1 and 18 share
// the English skin.
void TestStationDialogs::restoreSkin_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("common");
    QTest::addColumn<QString>("expected");
    QTest::newRow("0 reads eng") << 0 << true << "C\nENG";
    QTest::newRow("1 reads eng") << 1 << true << "C\nENG";
    QTest::newRow("18 reads eng") << 18 << true << "C\nENG";
    QTest::newRow("17 reads tur") << 17 << true << "C\nTUR";
    QTest::newRow("no common file") << 17 << false << "\nTUR";
    QTest::newRow("no files") << 3 << false << "\n";
}

void TestStationDialogs::restoreSkin()
{
    QFETCH(int, language);
    QFETCH(bool, common);
    ProgramFolderScope program;
    if (common)
        WriteFile(program.path(QStringLiteral("Skins/CRestoreJobDialog/common.qss")), QByteArray("C\0rest", 6));
    // Both language files are written for each row. Row "no files" still finds none, because
    // language 3 reads neither of them.
    WriteFile(program.path(QStringLiteral("Skins/CRestoreJobDialog/skin_eng.qss")), "ENG");
    WriteFile(program.path(QStringLiteral("Skins/CRestoreJobDialog/skin_tur.qss")), "TUR");
    const unsigned char bLanguage = uchar(language);
    // The dialog takes the language by address, so the variable is declared first and outlives it.
    // The skins have to be in place by now as well, because the style sheet is checked right after
    // construction.
    CRestoreJobDialog dlg(&bLanguage);
    QTEST(dlg.styleSheet(), "expected");
}

// Fills the dialog, checks rows and progress, and then leaves it by each of its three ways out.
// Each way gets a new dialog, since finishing ends the old one.
void TestStationDialogs::restoreRowsAndResults()
{
    const unsigned char bLanguage = 1;
    for (const char* pszButton : {"OkButton", "CancelButton", "Escape"}) {
        CRestoreJobDialog dlg(&bLanguage);
        QCOMPARE(dlg.size(), QSize(500, 400));
        dlg.SetJobCount(3);
        dlg.SetJobRow(0);
        dlg.SetJobRow(1);
        dlg.SetJobRow(1); // again: one item with the same text
        dlg.SetJobRow(2);
        QCOMPARE(dlg.JobTable()->rowCount(), 3);
        for (int i = 0; i < 3; ++i) {
            // Rows count from 0 and the names from 1: row 0 reads "Job1". The tab in front and the
            // four spaces behind are part of the text.
            QCOMPARE(dlg.JobTable()->item(i, 0)->text(), QStringLiteral("\tOXM Job%1    ").arg(i + 1));
            QCOMPARE(dlg.JobTable()->item(i, 0)->flags(), Qt::ItemIsEnabled);
        }
        // SetJobRow() ran four times, once for a row that was already filled, yet the progress
        // stands at 3 of 3: a repeated row is not counted twice.
        QCOMPARE(dlg.ProgressBar()->value(), 3);
        QCOMPARE(dlg.ProgressBar()->maximum(), 3);
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.show();
        // The start-up check passes: still open well after its first tick.
        QTimer later;
        // A dialog without jobs closes by itself soon after it is shown, as
        // restoreClosesWhenEmpty() checks. Waiting 60 ms in a running event loop gives that check
        // time to act; with three jobs set it must leave the dialog open.
        later.setSingleShot(true);
        QSignalSpy ticked(&later, &QTimer::timeout);
        later.start(60);
        QVERIFY(ticked.wait(5000));
        QVERIFY(finished.isEmpty());
        if (qstrcmp(pszButton, "Escape") == 0)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.findChild<QPushButton*>(QString::fromLatin1(pszButton))->click();
        QCOMPARE(finished.size(), 1);
        // OkButton finishes with 1, the accepted result; CancelButton and Escape both finish with
        // 0.
        QCOMPARE(finished.first().first().toInt(), qstrcmp(pszButton, "OkButton") == 0 ? 1 : 0);
    }
}

void TestStationDialogs::restoreClosesWhenEmpty()
{
    const unsigned char bLanguage = 1;
    CRestoreJobDialog dlg(&bLanguage);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.show();
    // SetJobCount() was never called, so there is nothing to restore. The dialog ends itself from
    // the event loop, which wait() runs, and reports 0, the same result as cancelling.
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.first().first().toInt(), 0);
    QVERIFY(!dlg.isVisible());
}

void TestStationDialogs::restoreIsAWindowOfItsOwn()
{
    // Over the main window, as the station shows it after a crash: a window
    // of its own with a title bar and no buttons in it, centred on the
    // screen, which holds the window below while it runs.
    const unsigned char bLanguage = 1;
    QWidget main;
    main.setGeometry(0, 0, 1280, 1024);
    main.show();
    CRestoreJobDialog dlg(&bLanguage, &main);
    QVERIFY(dlg.isWindow());
    QCOMPARE(dlg.windowType(), Qt::Dialog);
    // The mask picks out the title bar's flags, so other window flags cannot disturb the
    // comparison. CustomizeWindowHint turns off the default title bar buttons, and of the others
    // only the title hint may be set.
    QCOMPARE(dlg.windowFlags() & (Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                  Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint),
             Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Centred in 1280x1024, the size given to the main window: (1280 - 500) / 2 = 390 and (1024 -
    // 400) / 2 = 312.
    QCOMPARE(dlg.geometry(), QRect(390, 312, 500, 400));
    // At least one job is needed here; an empty dialog would close by itself with 0 before the
    // click could count.
    dlg.SetJobCount(1);
    dlg.SetJobRow(0);
    // exec() blocks until the dialog is finished, so the click is queued beforehand and runs once
    // exec()'s own event loop is turning. Only then is the dialog the active modal widget.
    QTimer::singleShot(0, &dlg, [&] {
        QVERIFY(QApplication::activeModalWidget() == &dlg);
        dlg.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    QCOMPARE(dlg.exec(), 1);
}

void TestStationDialogs::warningDialog()
{
    ProgramFolderScope program;
    MINILAB_WARNING_INFO info;
    info.bLanguage = kGerman;
    info.strAppDir = program.folder();
    // The names are deliberately out of alphabetical order: the list must appear as given, with
    // its line breaks and unsorted.
    info.strFileList = QStringLiteral("/p/b.jpg\n/p/a.jpg\n");
    for (const char* pszAnswer : {"ok", "cancel", "escape", "close"}) {
        CWarningDialog dlg(&info, nullptr, Qt::WindowCloseButtonHint);
        dlg.setObjectName(QStringLiteral("WarningDialog"));
        Ui_CWarningDialog* ui = dlg.Form();
        QCOMPARE(dlg.size(), QSize(575, 370));
        QCOMPARE(ui->FileNametextEdit->toPlainText(), QStringLiteral("/p/b.jpg\n/p/a.jpg\n"));
        QVERIFY(ui->FileNametextEdit->isReadOnly());
        QCOMPARE(ui->label->text(), QStringLiteral("Achtung:")); // section of the class, not the object
        // The station's title for a warning, translated with the texts.
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Warnung"));
        QSignalSpy finished(&dlg, &QDialog::finished);
        dlg.show();
        const QByteArray answer(pszAnswer);
        if (answer == "ok")
            ui->buttonBox->button(QDialogButtonBox::Ok)->click();
        else if (answer == "cancel")
            ui->buttonBox->button(QDialogButtonBox::Cancel)->click();
        else if (answer == "escape")
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        QCOMPARE(finished.size(), 1);
        // Only the OK button gives 1. Cancel, Escape and closing the window all count as a refusal
        // and give 0, and finished is emitted exactly once in each case.
        QCOMPARE(finished.first().first().toInt(), answer == "ok" ? 1 : 0);
    }
    // A language change restores the built-in texts and keeps the list.
    CWarningDialog dlg(&info);
    // The label read "Achtung:" after construction. The event puts the form's own English texts
    // back without consulting the translation document, and the file list, which is data and not a
    // form text, must survive that.
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&dlg, &change);
    QCOMPARE(dlg.Form()->label->text(), QStringLiteral("Warning:"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Warning"));
    QCOMPARE(dlg.Form()->FileNametextEdit->toPlainText(), info.strFileList);
    // The dialog's bottom edge is its background alone: no widget reaches
    // past it or draws a line along it.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Converting to RGB32 makes each pixel opaque, so it compares directly with QColor's rgb()
    // value, which also has full alpha. For the 370 pixel high form the loop looks at rows 367 to
    // 369.
    const QImage image = dlg.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb background = dlg.palette().color(QPalette::Window).rgb();
    for (int y = image.height() - 3; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QVERIFY2(image.pixel(x, y) == background,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3, not the background %4")
                                    .arg(x).arg(y).arg(image.pixel(x, y), 8, 16).arg(background, 8, 16)));
}

void TestStationDialogs::formsKeepTheirSize_data() { AddFixedFormRows(); }

// The forms place their widgets for one size: the window tells the window
// manager it cannot be resized, so no resize handle or grip is drawn along
// its edge and no stretched form shows empty ground; no widget reaches past
// the form.
void TestStationDialogs::formsKeepTheirSize()
{
    QFETCH(QString, strDialog);
    QFETCH(QSize, size);
    ProgramFolderScope program;
    FixedForm form(strDialog, program.folder());
    QDialog* pDialog = form.pDialog.get();
    // Shown before the checks, because a dialog has no windowHandle() until its native window
    // exists, and because children count as visible only once the dialog itself is.
    pDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    QCOMPARE(pDialog->size(), size);
    QCOMPARE(pDialog->minimumSize(), size);
    QCOMPARE(pDialog->maximumSize(), size);
    QVERIFY(pDialog->windowHandle());
    // The limits are checked a second time on the QWindow, since that is where the window manager
    // gets its size hints from; the widget's own minimum and maximum would not prove that they
    // were passed on.
    QCOMPARE(pDialog->windowHandle()->minimumSize(), size);
    QCOMPARE(pDialog->windowHandle()->maximumSize(), size);
    QVERIFY(!pDialog->isSizeGripEnabled());
    for (QSizeGrip* pGrip : pDialog->findChildren<QSizeGrip*>())
        QVERIFY2(!pGrip->isVisible(), qPrintable(pGrip->objectName()));
    // Every widget that draws lies inside the form (a button box draws
    // nothing of its own: its buttons count).
    for (QWidget* pChild : pDialog->findChildren<QWidget*>()) {
        if (!pChild->isVisible() || qobject_cast<QDialogButtonBox*>(pChild))
            continue;
        // A child's position is relative to its own parent, so mapTo() converts it to the dialog's
        // coordinates. Without that, a widget nested in a group or page would be compared with the
        // wrong rectangle.
        const QRect placed(pChild->mapTo(pDialog, QPoint(0, 0)), pChild->size());
        QVERIFY2(pDialog->rect().contains(placed),
                 qPrintable(QStringLiteral("%1 (%2) at %3,%4 %5x%6")
                                .arg(pChild->objectName(), QString::fromLatin1(pChild->metaObject()->className()))
                                .arg(placed.x())
                                .arg(placed.y())
                                .arg(placed.width())
                                .arg(placed.height())));
    }
}

void TestStationDialogs::formEdgesUnderWindowManager_data() { AddFixedFormRows(); }

// On a display with a window manager (scripts/check-dialog-edges.sh runs
// this under a virtual display with one): the frame it draws around each
// dialog is its border alone, as thick at the bottom as at the sides (a
// resizable window gets a handle with grips along its bottom edge), and the
// framed dialog lies on the screen.
void TestStationDialogs::formEdgesUnderWindowManager()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display with a window manager (scripts/check-dialog-edges.sh)");
    QFETCH(QString, strDialog);
    QFETCH(QSize, size);
    ProgramFolderScope program;
    FixedForm form(strDialog, program.folder());
    QDialog* pDialog = form.pDialog.get();
    pDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog));
    // The frame is known once the window manager has framed the window.
    QWindow* pWindow = pDialog->windowHandle();
    QVERIFY(pWindow);
    // Framing happens asynchronously, after the window is exposed, so the margins may still be
    // zero here. A top margin above zero, the title bar, is taken as the sign that the frame is in
    // place.
    const bool bFramed = QTest::qWaitFor([&] { return pWindow->frameMargins().top() > 0; }, 10000);
    if (!bFramed) {
        // A run that promises a window manager sets this variable, so a missing frame then fails
        // the test. Without the variable it is skipped, as on a bare display.
        if (qEnvironmentVariableIsSet("TESSEL_EXPECT_WINDOW_MANAGER"))
            QFAIL("no window manager framed the dialog");
        QSKIP("no window manager runs on this display");
    }
    const QMargins frame = pWindow->frameMargins();
    // Compares with the thicker side, so uneven side borders do no harm. With sides of 1 pixel, a
    // bottom of 1 passes and a bottom of 6, as a resize handle would give, fails.
    QVERIFY2(frame.bottom() <= std::max(frame.left(), frame.right()),
             qPrintable(QStringLiteral("the frame is %1 px at the bottom, %2 and %3 px at the sides")
                            .arg(frame.bottom())
                            .arg(frame.left())
                            .arg(frame.right())));
    QCOMPARE(pDialog->size(), size);
    // Placed by the window manager, the framed dialog lies on the screen.
    QVERIFY(pDialog->screen());
    const QRect screen = pDialog->screen()->geometry();
    // Placement may also arrive late, so the position is read again until it fits or 5 seconds
    // have passed. frameGeometry() includes the title bar and borders, so those must lie on the
    // screen too.
    QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(pWindow->frameGeometry()),
                              qPrintable(QStringLiteral("framed at %1,%2 %3x%4")
                                             .arg(pWindow->frameGeometry().x())
                                             .arg(pWindow->frameGeometry().y())
                                             .arg(pWindow->frameGeometry().width())
                                             .arg(pWindow->frameGeometry().height())),
                              5000);
}

// A button's size is used only if width and height are both positive; otherwise the whole size
// becomes 65x25, so 0x40 and 80x0 do not keep their good half. The answer is 1 for the first
// button, 0 for the second and -1 for none. An invalid expected size means that the button is not
// made.
void TestStationDialogs::messageBox_data()
{
    QTest::addColumn<QString>("button1");
    QTest::addColumn<QSize>("size1");
    QTest::addColumn<QString>("button2");
    QTest::addColumn<QSize>("size2");
    QTest::addColumn<int>("press"); // 1 first, 2 second, 0 none
    QTest::addColumn<int>("answer");
    QTest::addColumn<QSize>("expected1");
    QTest::addColumn<QSize>("expected2");
    QTest::newRow("first of two") << "OK" << QSize(200, 40) << "Cancel" << QSize(-1, -1) << 1 << 1
                                  << QSize(200, 40) << QSize(65, 25);
    QTest::newRow("second of two") << "OK" << QSize(0, 40) << "Cancel" << QSize(90, 30) << 2 << 0
                                   << QSize(65, 25) << QSize(90, 30);
    // The second button answers 0 even when it is the only one: the answer follows the button's
    // place in the request, not its position in the box.
    QTest::newRow("only the second") << "" << QSize() << "Cancel" << QSize(80, 0) << 2 << 0 << QSize()
                                     << QSize(65, 25);
    QTest::newRow("left unanswered") << "OK" << QSize(-5, -5) << "Cancel" << QSize() << 0 << -1 << QSize(65, 25)
                                     << QSize(65, 25);
    QTest::newRow("no buttons") << "" << QSize() << "" << QSize() << 0 << -1 << QSize() << QSize();
}

void TestStationDialogs::messageBox()
{
    QFETCH(QString, button1);
    QFETCH(QSize, size1);
    QFETCH(QString, button2);
    QFETCH(QSize, size2);
    QFETCH(int, press);
    QFETCH(QSize, expected1);
    QFETCH(QSize, expected2);
    ProgramFolderScope program;
    WriteFile(program.path(QStringLiteral("Skins/MessageBox/common.qss")), "QMessageBox { color: #102030; }");
    MINILAB_MESSAGE_BOX_INFO request;
    request.language = kGerman;
    request.icon = QMessageBox::Question;
    request.programFolder = program.folder();
    request.context = QStringLiteral("Ctx");
    request.title = QStringLiteral("Title");
    request.text = QStringLiteral("A\nB");
    request.button1 = button1;
    request.button1Width = size1.width();
    request.button1Height = size1.height();
    request.button2 = button2;
    request.button2Width = size2.width();
    request.button2Height = size2.height();

    QList<QSize> sizes;
    QString strText, strTitle, strSheet;
    // The script has to be in place before the box is shown, because ShowSkinnedMessageBox()
    // returns only after the box has been dealt with. What the checks need is copied out while the
    // box exists and compared after the call.
    tessel::ScopedPromptScript script([&](QDialog* pDialog) {
        auto* pBox = qobject_cast<QMessageBox*>(pDialog);
        QVERIFY(pBox);
        strText = pBox->text();
        strTitle = pBox->windowTitle();
        strSheet = pBox->styleSheet();
        QList<QPushButton*> ours;
        // Only the request's own buttons have ActionRole. A QMessageBox shown without any button
        // adds an OK button of its own with another role, and the filter keeps that one out of the
        // sizes in the "no buttons" row.
        for (QAbstractButton* pButton : pBox->buttons())
            if (pBox->buttonRole(pButton) == QMessageBox::ActionRole)
                ours.append(qobject_cast<QPushButton*>(pButton));
        for (QPushButton* pButton : ours)
            sizes.append(pButton->size());
        // The buttons stand in request order: the second is the last one.
        if (press == 1)
            ours.first()->click();
        else if (press == 2)
            ours.last()->click();
    });
    QTEST(ShowSkinnedMessageBox(&request), "answer");
    QCOMPARE(script.prompts(), 1);
    QCOMPARE(strTitle, QStringLiteral("Titel"));
    QCOMPARE(strText, QStringLiteral("Ae\nBe\n"));
    // The sheet is exactly the common file, with no line break added, unlike the two-part sheet of
    // CRestoreJobDialog.
    QCOMPARE(strSheet, QStringLiteral("QMessageBox { color: #102030; }"));
    QList<QSize> expected;
    // Drops the invalid sizes, so the expected list holds only the buttons that should exist, in
    // request order; for "only the second" that is the single size 65x25.
    for (const QSize& s : {expected1, expected2})
        if (s.isValid())
            expected.append(s);
    QCOMPARE(sizes, expected);
}

void TestStationDialogs::messageBoxPlacementAndPlainText()
{
    ProgramFolderScope program;
    // A null request is answered like a box left without an answer.
    QCOMPARE(ShowSkinnedMessageBox(nullptr), -1);
    struct Case
    {
        int x, y, w, h;
        bool bPlaced;
    };
    // The request's position counts when x and y are not both zero and the width and height are
    // given: 0,10 is used although x is 0, while 0,0 and a width of 0 leave the placement to the
    // box. 20x20 is smaller than the box needs but still counts.
    for (const Case& c : {Case{0, 10, 500, 500, true}, Case{0, 0, 500, 500, false}, Case{30, 40, 0, 500, false},
                          Case{30, 40, 20, 20, true}}) {
        MINILAB_MESSAGE_BOX_INFO request;
        request.programFolder = program.folder();
        request.text = QStringLiteral("A");
        // The plain text takes precedence over the text "A" and is neither translated nor given a
        // line break at its end.
        request.plainText = QStringLiteral("Shown as it stands");
        request.button1 = QStringLiteral("OK");
        request.x = c.x;
        request.y = c.y;
        request.width = c.w;
        request.height = c.h;
        QRect geometry;
        QString strText;
        // Looks at the box without clicking anything, so each call returns -1 even though an OK
        // button is there.
        tessel::ScopedPromptScript script([&](QDialog* pDialog) {
            geometry = pDialog->geometry();
            strText = static_cast<QMessageBox*>(pDialog)->text();
        });
        QCOMPARE(ShowSkinnedMessageBox(&request), -1);
        QCOMPARE(strText, QStringLiteral("Shown as it stands"));
        // The box keeps its own size (it fixes it to its contents when shown);
        // the placement decides where it stands.
        if (c.bPlaced)
            QCOMPARE(geometry.topLeft(), QPoint(c.x, c.y));
        else
            QVERIFY(geometry.topLeft() != QPoint(c.x, c.y));
    }
}

void TestStationDialogs::statusTable()
{
    // The count is part of the test, so adding or removing a status text means changing this
    // number too.
    QCOMPARE(PrinterStatusTextCount, 165);
    QSet<uint32_t> codes;
    for (int i = 0; i < PrinterStatusTextCount; ++i)
        codes.insert(PrinterStatusTexts[i].uiCode);
    // A set drops duplicates, so equal counts prove that each code occurs once. Otherwise
    // FindPrinterStatusText() could return only one of two texts for the same code.
    QCOMPARE(codes.size(), PrinterStatusTextCount);
    QCOMPARE(QString::fromLatin1(PrinterStatusTexts[0].pszText), QStringLiteral("Write pointer is invalid."));
    QCOMPARE(QString::fromLatin1(FindPrinterStatusText(0x80)), QStringLiteral("Printer is off-line!!"));
    QCOMPARE(QString::fromLatin1(FindPrinterStatusText(0x10008000)), QStringLiteral("Paper out or paper low."));
    // The backslash and the space at the end belong to the text. It serves as the key for
    // translation lookups, so trimming it would lose the match.
    QCOMPARE(QString::fromLatin1(FindPrinterStatusText(0xF0000025)), QStringLiteral("waiting to relink Usb....\\ "));
    // An unknown code gives null and not an empty text; for this same code the printer entry shows
    // "Error Code:7000a" in its tool tip.
    QVERIFY(!FindPrinterStatusText(0x7000A));
}

void TestStationDialogs::shippedEnglishTexts()
{
    // The English document beside the program holds the source texts as they
    // stand, spaces and quotes included.
    const QString strProgram = tessel::test::BuiltProgramFolder();
    QDomDocument doc;
    QVERIFY(LoadTranslationDocument(1, strProgram, &doc));
    CKVTool5 tool;
    int iFound = 0;
    for (int i = 0; i < PrinterStatusTextCount; ++i) {
        const QString strText = QString::fromLatin1(PrinterStatusTexts[i].pszText);
        QString strOut;
        // A status text need not have an entry, so false only means that it is passed over. Where
        // an entry exists, it must equal the source text character by character.
        if (tool.GetTranslateData(&doc, QStringLiteral("CPrintErrorDialog"), strText, &strOut, nullptr, nullptr,
                                  QStringLiteral("Arial"), 12)) {
            QCOMPARE(strOut, strText);
            ++iFound;
        }
    }
    // Without this, a document with none of the status texts, or a wrong section name, would pass
    // the loop without a single comparison.
    QVERIFY(iFound > 0);
    MINILAB_WARNING_INFO info;
    info.strAppDir = strProgram;
    CWarningDialog dlg(&info);
    // The same form set up without any translation, for its built-in texts. The dialog's labels
    // have gone through the shipped document, so a difference shows an entry that does not match
    // the form.
    Ui_CWarningDialog built;
    QDialog plain;
    built.setupUi(&plain);
    QCOMPARE(dlg.Form()->label_3->text(), built.label_3->text());
    QCOMPARE(dlg.Form()->label_2->text(), built.label_2->text());
}

void TestStationDialogs::printerEntry_data()
{
    QTest::addColumn<uint>("status");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("ribbon");
    QTest::addColumn<QRgb>("mark"); // colour at the centre of the status square
    QTest::addColumn<QString>("toolTip");
    // printerEntry() fills printerG.PNG with this same grey, so the two values have to change
    // together.
    const QRgb grey = qRgb(128, 128, 128); // the off-line picture
    QTest::newRow("ready") << 0u << false << 8 << qRgb(0, 210, 0) << "Drucker: Printer A";
    QTest::newRow("off-line") << 0x80u << false << 1 << grey << "Drucker: Printer A";
    QTest::newRow("known error") << 0x300FEu << false << 2 << qRgb(210, 0, 0)
                                 << "Drucker: Printer A\n\nFehler: Pufferleerlauf.";
    QTest::newRow("unknown code") << 0x7000Au << false << 32 << qRgb(210, 0, 0)
                                  << "Drucker: Printer A\n\nError Code:7000a";
    // The square's colour and the tool tip are decided separately: this status is green like a
    // ready printer, yet its code is still named in the tip. Off-line is the reverse, with a
    // changed mark and no error line.
    QTest::newRow("counted ready, with code line") << 0x80000u << false << 4 << qRgb(0, 210, 0)
                                                   << "Drucker: Printer A\n\nError Code:80000";
    // A paused printer that is otherwise ready shows yellow instead of green; the tool tip does
    // not mention the pause. Across the rows the ribbon column takes each single bit from 1 to 64
    // once.
    QTest::newRow("paused") << 0u << true << 16 << qRgb(240, 240, 100) << "Drucker: Printer A";
    QTest::newRow("panorama ribbon") << 0u << false << 64 << qRgb(0, 210, 0) << "Drucker: Printer A";
}

void TestStationDialogs::printerEntry()
{
    QFETCH(uint, status);
    QFETCH(bool, paused);
    QFETCH(int, ribbon);
    QFETCH(QRgb, mark);
    ProgramFolderScope program;
    // The normal picture is blue, a colour that no row expects at the tested point. If the status
    // square were missing or misplaced, the blue would show through and the comparison would fail.
    QImage normal(40, 40, QImage::Format_ARGB32);
    normal.fill(qRgb(0, 0, 255));
    QVERIFY(normal.save(program.path(QStringLiteral("printerN.PNG")), "PNG"));
    normal.fill(qRgb(128, 128, 128));
    QVERIFY(normal.save(program.path(QStringLiteral("printerG.PNG")), "PNG"));

    MINILAB_PRINTER_INFO printer;
    printer.strName = QStringLiteral("Printer A");
    printer.ulPrinterStatus = status;
    printer.boPaused = paused;
    printer.iPaperBit = ribbon;
    printer.ulRibbonCount = 57;
    const char16_t szSerial[] = u"SN-0042";
    // std::end() of the literal lies behind its terminating zero, so eight elements are copied,
    // seven characters and the zero that ends the serial number in the array.
    std::copy(std::begin(szSerial), std::end(szSerial), printer.kvPrinterInfo5.szSerial);

    // Without an item there is nowhere to put the picture; the call must simply return.
    PaintPrinterStatus(nullptr, &printer, QSize(170, 100), QSize(65, 100), program.folder(), kGerman, false);
    QListWidgetItem item;
    PaintPrinterStatus(&item, &printer, QSize(170, 100), QSize(65, 100), program.folder(), kGerman, false);
    QTEST(item.toolTip(), "toolTip");
    // The entry keeps the serial number and the paper bit under these two roles, so code that has
    // only the list item can tell which printer and which paper it stands for.
    QCOMPARE(item.data(Qt::UserRole + 1).toString(), QStringLiteral("SN-0042"));
    QCOMPARE(item.data(Qt::UserRole + 2).toInt(), ribbon);
    // The console's sizes: the status square at (28, 30), the icon at (5, 20).
    QCOMPARE(PixelOf(item, QIcon::Normal, QPoint(38, 40)), mark);
    QCOMPARE(qAlpha(PixelOf(item, QIcon::Normal, QPoint(165, 5))), 0); // transparent ground
    // The selected picture carries the orange frame, the normal one none.
    QCOMPARE(PixelOf(item, QIcon::Selected, QPoint(85, 1)), qRgb(247, 148, 28));
    QCOMPARE(qAlpha(PixelOf(item, QIcon::Normal, QPoint(85, 2))), 0);
}

void TestStationDialogs::printerEntryElision()
{
    ProgramFolderScope program;
    MINILAB_PRINTER_INFO printer;
    printer.strName = QStringLiteral("A printer name far too long for the entry picture");
    printer.iPaperBit = 0;
    QListWidgetItem item;
    // Language 1 has no document in this program folder, so the label stays "Printer: ". No
    // printer pictures were written either, and the entry must be painted without them. The last
    // argument asks for the highlighted look.
    PaintPrinterStatus(&item, &printer, QSize(120, 100), QSize(55, 100), program.folder(), 1, true);
    // The name shows whole in the tool tip; the ribbon line fits.
    QCOMPARE(item.toolTip(), QStringLiteral("Printer: ") + printer.strName);
    // The dotted outline of a highlighted entry.
    const QImage picture = item.data(Qt::DecorationRole).value<QIcon>().pixmap(QSize(120, 100)).toImage();
    // Counts the pixels of the top row that are not transparent, 119 at the most. More than 20
    // rules out a missing line and fewer than 119 a solid one, so only a broken line passes,
    // whatever its exact pattern.
    int iOutline = 0;
    for (int x = 0; x < 119; ++x)
        iOutline += qAlpha(picture.pixel(x, 0)) > 0 ? 1 : 0;
    QVERIFY(iOutline > 20 && iOutline < 119);
}

QTEST_MAIN(TestStationDialogs)
#include "tst_station_dialogs.moc"
