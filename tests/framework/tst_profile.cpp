/*
 * Pins down how CKVTool5 reads and writes XML profiles, mostly by comparing the bytes on disk. Two
 * ways of working are covered: calls that take a path and do the whole load, change and save at
 * once, and a sequence in which InitialWriteProfile fills a document, WriteProfile or
 * WriteProfile2 changes it, a last argument of true saves it, and EndWriteProfile closes the
 * sequence. The refusal tests check both the returned false and that the file kept its old text.
 * The tests share one temporary folder, so the file names keep them apart.
 */
#include "KVTool5.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a caller that
// must tell a missing file apart has to ask for its existence as well.
QByteArray ReadAll(const QString& strFile)
{
    QFile f(strFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when f goes out of scope, so the bytes are on disk before the caller goes on.
// A failed QVERIFY returns from this helper only; the calling test continues with the failure
// recorded.
void WriteAll(const QString& strFile, const QByteArray& data)
{
    QFile f(strFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// The exact text of a newly created profile, with an indent of 4. A later update by path writes an
// indent of 8, so this text only fits a file that was written once.
const QByteArray kNewFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<Kelv>\n"
                            "    <Section Name=\"SystemInfo\">\n"
                            "        <Key data=\"2048\">ProcessMaxDiskSpace</Key>\n"
                            "    </Section>\n"
                            "</Kelv>\n";

// Input for the lookup rules: two sections named A with different keys, a key without a data
// attribute, and two System elements of which only the second holds PrintJobTempFolder and the
// empty element.
const QByteArray kTwoSections = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Kelv>\n"
                                " <Section Name=\"A\"><Key data=\"1\">x</Key><Key>nodata</Key></Section>\n"
                                " <Section Name=\"A\"><Key data=\"2\">y</Key></Section>\n"
                                " <System><Other>o</Other></System>\n"
                                " <System><PrintJobTempFolder>/jobs</PrintJobTempFolder><Empty/></System>\n"
                                "</Kelv>\n";

} // namespace

class TestProfile : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files stay from one test to the next and from one data
    // row to the next. A test that needs a fresh file must use a new name or remove the old one.
    QTemporaryDir m_dir;
    QString Path(const char* name) const { return m_dir.path() + QLatin1Char('/') + QLatin1String(name); }

private slots:
    void readingMissingFileCreatesNothing();
    void writingMissingFileCreatesProfile();
    void updatesUseIndentEightAndKeepOneKey();
    void batchWritesLeaveWhatSingleWritesLeave_data();
    void batchWritesLeaveWhatSingleWritesLeave();
    void lookupRules();
    void foreignRootIsRefusedAndFileUntouched();
    void unparsableFileIsRefusedAndUntouched();
    void writeSequenceSavesOneDocument();
    void elementNamedWrites();
    void initialProfilesOnMissingFiles();
    void savedFormThatWouldNotParseIsNotWritten_data();
    void savedFormThatWouldNotParseIsNotWritten();
    void savesTouchOnlyWhatChanged_data();
    void savesTouchOnlyWhatChanged();
    void staleDocumentReplacesTheFileWhole();
};

void TestProfile::readingMissingFileCreatesNothing()
{
    CKVTool5 tool;
    // Starts with another text to show that a miss overwrites the caller's value with the default,
    // even though the call returns false.
    QString value = QStringLiteral("stale");
    QVERIFY(!tool.ReadProfile(QStringLiteral("S"), QStringLiteral("K"), value, QStringLiteral("dflt"),
                              Path("missing.xml")));
    QCOMPARE(value, QStringLiteral("dflt"));
    QVERIFY(!QFile::exists(Path("missing.xml")));
}

void TestProfile::writingMissingFileCreatesProfile()
{
    CKVTool5 tool;
    QVERIFY(tool.WriteProfile(QStringLiteral("SystemInfo"), QStringLiteral("ProcessMaxDiskSpace"),
                              QStringLiteral("2048"), Path("new.xml")));
    QCOMPARE(ReadAll(Path("new.xml")), kNewFile);
    QString value;
    QVERIFY(tool.ReadProfile(QStringLiteral("SystemInfo"), QStringLiteral("ProcessMaxDiskSpace"), value,
                             QString(), Path("new.xml")));
    QCOMPARE(value, QStringLiteral("2048"));
}

void TestProfile::updatesUseIndentEightAndKeepOneKey()
{
    CKVTool5 tool;
    const QString file = Path("twice.xml");
    // The first call creates the file with indent 4; the next two load it and write it back with
    // indent 8. The second call finds K in S and changes its data from 1 to 2 instead of adding a
    // key, while the third makes a K of its own in section T.
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"), file));
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"), file));
    QVERIFY(tool.WriteProfile(QStringLiteral("T"), QStringLiteral("K"), QStringLiteral("3"), file));
    QCOMPARE(ReadAll(file), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<Kelv>\n"
                                       "        <Section Name=\"S\">\n"
                                       "                <Key data=\"2\">K</Key>\n"
                                       "        </Section>\n"
                                       "        <Section Name=\"T\">\n"
                                       "                <Key data=\"3\">K</Key>\n"
                                       "        </Section>\n"
                                       "</Kelv>\n"));
}

void TestProfile::batchWritesLeaveWhatSingleWritesLeave_data()
{
    QTest::addColumn<QByteArray>("initial"); // empty: no file
    QTest::addColumn<QList<QStringList>>("entries");
    // S/K comes twice with another section between, so the later value 2 must win while the key
    // keeps its first place. The last value holds characters that XML must escape inside an
    // attribute.
    const QList<QStringList> several = {{"S", "K", "1"}, {"T", "K", "3"}, {"S", "K", "2"}, {"S", "L", "&<\"x"}};
    QTest::newRow("new file, one key") << QByteArray() << QList<QStringList>{{"S", "K", "1"}};
    QTest::newRow("new file, several keys") << QByteArray() << several;
    QTest::newRow("existing file") << kTwoSections << several;
    // With no entries the single-write loop never runs, so the batch call has to return true and
    // leave the bytes exactly as they were, without even re-indenting them.
    QTest::newRow("nothing to write") << kTwoSections << QList<QStringList>();
}

void TestProfile::batchWritesLeaveWhatSingleWritesLeave()
{
    QFETCH(QByteArray, initial);
    QFETCH(QList<QStringList>, entries);
    CKVTool5 tool;
    const QString single = Path("single.xml");
    const QString batch = Path("batch.xml");
    // Both files get the same starting text, so a difference at the end can only come from the way
    // the entries were written.
    if (!initial.isEmpty()) {
        WriteAll(single, initial);
        WriteAll(batch, initial);
    }
    for (const QStringList& e : entries)
        QVERIFY(tool.WriteProfile(e.at(0), e.at(1), e.at(2), single));
    QVERIFY(tool.WriteProfiles(entries, batch));
    QCOMPARE(ReadAll(batch), ReadAll(single));
    // Needed beside the comparison of contents, because ReadAll gives the same empty array for a
    // missing file and an empty one.
    QCOMPARE(QFileInfo::exists(batch), QFileInfo::exists(single));
    // A malformed entry writes nothing.
    const QByteArray before = ReadAll(batch);
    // The first entry is complete and the second lacks its value. The unchanged bytes show that
    // the good entry is not saved ahead of the bad one: a batch is written whole or not at all.
    QVERIFY(!tool.WriteProfiles({{"S", "K", "9"}, {"S", "K"}}, batch));
    QCOMPARE(ReadAll(batch), before);
}

void TestProfile::lookupRules()
{
    CKVTool5 tool;
    const QString file = Path("rules.xml");
    WriteAll(file, kTwoSections);
    QString value;
    // Only the first section of a name is searched.
    QVERIFY(tool.ReadProfile(QStringLiteral("A"), QStringLiteral("x"), value, QStringLiteral("d"), file));
    QCOMPARE(value, QStringLiteral("1"));
    // The key y exists, but only in the second section A, so the search ends in the first one and
    // the default is returned.
    QVERIFY(!tool.ReadProfile(QStringLiteral("A"), QStringLiteral("y"), value, QStringLiteral("d"), file));
    QCOMPARE(value, QStringLiteral("d"));
    // A key without its data attribute reads as empty.
    QVERIFY(tool.ReadProfile(QStringLiteral("A"), QStringLiteral("nodata"), value, QStringLiteral("d"), file));
    QCOMPARE(value, QString());
    // Names are case-sensitive.
    QVERIFY(!tool.ReadProfile(QStringLiteral("a"), QStringLiteral("x"), value, QStringLiteral("d"), file));

    QDomDocument doc;
    // From here on the lookups work on the loaded document and no longer name the file.
    QVERIFY(tool.InitialReadProfile(&doc, file));
    QVERIFY(tool.ReadProfile(QStringLiteral("A"), QStringLiteral("x"), value, QStringLiteral("d"), &doc));
    QCOMPARE(value, QStringLiteral("1"));
    // The element-named form looks in every section element of the name.
    QVERIFY(tool.ReadProfile2(QStringLiteral("System"), QStringLiteral("PrintJobTempFolder"), value,
                              QStringLiteral("d"), &doc));
    QCOMPARE(value, QStringLiteral("/jobs"));
    // An element that is present but empty counts as found: the call returns true with an empty
    // value, and the default d is used only when the element is missing.
    QVERIFY(tool.ReadProfile2(QStringLiteral("System"), QStringLiteral("Empty"), value, QStringLiteral("d"), &doc));
    QCOMPARE(value, QString());
    QVERIFY(!tool.ReadProfile2(QStringLiteral("System"), QStringLiteral("None"), value, QStringLiteral("d"), &doc));
    QCOMPARE(value, QStringLiteral("d"));
    QVERIFY(!tool.ReadProfile2(QStringLiteral("System"), QStringLiteral("x"), value, QStringLiteral("d"), nullptr));
}

void TestProfile::foreignRootIsRefusedAndFileUntouched()
{
    CKVTool5 tool;
    const QString file = Path("foreign.xml");
    const QByteArray original = "<?xml version=\"1.0\"?>\n<Other>\n <Section Name=\"S\"><Key data=\"1\">K</Key></Section>\n</Other>\n";
    WriteAll(file, original);
    QString value;
    QVERIFY(!tool.ReadProfile(QStringLiteral("S"), QStringLiteral("K"), value, QStringLiteral("d"), file));
    QVERIFY(!tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"), file));

    QDomDocument doc;
    QFile* pFile = nullptr;
    // Opening succeeds because the text is well-formed XML. The root name is checked by the reads
    // and writes that follow, and each of them has to refuse on its own.
    QVERIFY(tool.InitialWriteProfile(&doc, file, &pFile));
    QVERIFY(pFile);
    QVERIFY(!tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"), &doc, pFile, true));
    QVERIFY(!tool.WriteProfile2(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"), &doc, pFile, true));
    QVERIFY(!tool.ReadProfile2(QStringLiteral("S"), QStringLiteral("K"), value, QStringLiteral("d"), &doc));
    // Ending the sequence succeeds although both writes were refused, and it saves nothing by
    // itself.
    QVERIFY(tool.EndWriteProfile(pFile));
    QCOMPARE(ReadAll(file), original);
}

void TestProfile::unparsableFileIsRefusedAndUntouched()
{
    CKVTool5 tool;
    const QString file = Path("broken.xml");
    const QByteArray original = "<?xml version=\"1.0\"?>\n<Kelv><Section Name=\"S\">";
    WriteAll(file, original);
    QVERIFY(!tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("2"), file));
    QDomDocument doc;
    // A non-null start value, never dereferenced, so that the check below proves that the failing
    // call itself sets the pointer to null.
    QFile* pFile = reinterpret_cast<QFile*>(1);
    QVERIFY(!tool.InitialWriteProfile(&doc, file, &pFile));
    QVERIFY(!pFile);
    QCOMPARE(ReadAll(file), original);
    // A refused write must not leave a temporary file beside the profile either.
    QVERIFY(!QFile::exists(file + QStringLiteral(".tmp")));
}

void TestProfile::writeSequenceSavesOneDocument()
{
    CKVTool5 tool;
    const QString file = Path("sequence.xml");
    QDomDocument doc;
    QFile* pFile = nullptr;
    // The file does not exist yet, and the call still succeeds with a document that can take
    // sections.
    QVERIFY(tool.InitialWriteProfile(&doc, file, &pFile));
    // With false as last argument a write changes the document only. A is set to 1 and later to 3,
    // and the final call with true saves both keys at once; A stays ahead of B because its key is
    // changed in place.
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"), &doc, pFile, false));
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("2"), &doc, pFile, false));
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("3"), &doc, pFile, true));
    QVERIFY(tool.EndWriteProfile(pFile));
    QVERIFY(!tool.EndWriteProfile(nullptr));
    QCOMPARE(ReadAll(file), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<Kelv>\n"
                                       "    <Section Name=\"S\">\n"
                                       "        <Key data=\"3\">A</Key>\n"
                                       "        <Key data=\"2\">B</Key>\n"
                                       "    </Section>\n"
                                       "</Kelv>\n"));
    // Reopening and ending without a save leaves the file as it was.
    const QByteArray before = ReadAll(file);
    QDomDocument again;
    QVERIFY(tool.InitialWriteProfile(&again, file, &pFile));
    // The 9 goes into the document alone, and EndWriteProfile does not save it, so the file still
    // holds 3 for A.
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("9"), &again, pFile, false));
    QVERIFY(tool.EndWriteProfile(pFile));
    QCOMPARE(ReadAll(file), before);
}

void TestProfile::elementNamedWrites()
{
    CKVTool5 tool;
    const QString file = Path("machine.xml");
    QDomDocument doc;
    QFile* pFile = nullptr;
    QVERIFY(tool.InitialWriteProfile(&doc, file, &pFile));
    // Here the section and the key are element names and the value is the element's text. The
    // second write replaces /a by /b in the same element and adds no second one.
    QVERIFY(tool.WriteProfile2(QStringLiteral("System"), QStringLiteral("PrintJobTempFolder"),
                               QStringLiteral("/a"), &doc, pFile, false));
    QVERIFY(tool.WriteProfile2(QStringLiteral("System"), QStringLiteral("PrintJobTempFolder"),
                               QStringLiteral("/b"), &doc, pFile, false));
    QVERIFY(tool.WriteProfile2(QStringLiteral("System"), QStringLiteral("Store"), QStringLiteral("7"), &doc,
                               pFile, true));
    // Without a file pointer the write returns false, even though the document is valid.
    QVERIFY(!tool.WriteProfile2(QStringLiteral("System"), QStringLiteral("Store"), QStringLiteral("7"), &doc,
                                nullptr, true));
    QVERIFY(tool.EndWriteProfile(pFile));
    QCOMPARE(ReadAll(file), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<Kelv>\n"
                                       "    <System>\n"
                                       "        <PrintJobTempFolder>/b</PrintJobTempFolder>\n"
                                       "        <Store>7</Store>\n"
                                       "    </System>\n"
                                       "</Kelv>\n"));
}

void TestProfile::initialProfilesOnMissingFiles()
{
    CKVTool5 tool;
    QDomDocument doc;
    // Filled beforehand to show that a failed read empties the caller's document, so that old
    // entries cannot be taken for those of the missing file.
    QVERIFY(doc.setContent(QStringLiteral("<Kelv><x/></Kelv>")));
    QVERIFY(!tool.InitialReadProfile(&doc, Path("nothere.xml")));
    QVERIFY(doc.documentElement().isNull());
    QVERIFY(!tool.InitialReadProfile(nullptr, Path("nothere.xml")));

    // A file in a folder that does not exist cannot be created: reported.
    QFile* pFile = reinterpret_cast<QFile*>(1);
    QVERIFY(!tool.InitialWriteProfile(&doc, Path("no/such/folder/x.xml"), &pFile));
    QVERIFY(!pFile);
    // A null document is refused even though this path could be created.
    QVERIFY(!tool.InitialWriteProfile(nullptr, Path("x.xml"), &pFile));
    QVERIFY(!tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                               Path("no/such/folder/x.xml")));
}

// A write whose saved document would not parse again returns false and
// leaves the good file as it was: a value with a character XML cannot hold,
// an element name that cannot be written, a processing instruction whose
// data would end it early.
void TestProfile::savedFormThatWouldNotParseIsNotWritten_data()
{
    QTest::addColumn<int>("iCase");
    QTest::newRow("control character in a value") << 0;
    QTest::newRow("control character in an element text") << 1;
    QTest::newRow("element name with a blank") << 2;
    QTest::newRow("instruction data holding its end") << 3;
}

void TestProfile::savedFormThatWouldNotParseIsNotWritten()
{
    QFETCH(int, iCase);
    CKVTool5 tool;
    const QString file = Path("good.xml");
    // Written anew for each row, so every case starts from the same good text.
    WriteAll(file, kNewFile);
    // XML 1.0 does not allow the character U+0001, not even as a character reference, so no
    // escaping can save this value.
    const QString strControl(QChar(1));
    if (iCase == 0) {
        QVERIFY(!tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), strControl, file));
    } else {
        QDomDocument doc;
        QFile* pFile = nullptr;
        // The other cases need a document in hand, because the element-named write and the added
        // instruction have no form that takes a path.
        QVERIFY(tool.InitialWriteProfile(&doc, file, &pFile));
        if (iCase == 1)
            QVERIFY(!tool.WriteProfile2(QStringLiteral("S"), QStringLiteral("K"), strControl, &doc, pFile, true));
        else if (iCase == 2)
            QVERIFY(!tool.WriteProfile2(QStringLiteral("S S"), QStringLiteral("K"), QStringLiteral("1"), &doc, pFile, true));
        else {
            // Written out, the instruction would end at the first ?> and leave the text b?> loose
            // at document level, outside the root element.
            doc.appendChild(doc.createProcessingInstruction(QStringLiteral("note"), QStringLiteral("a ?> b")));
            QVERIFY(!tool.WriteProfile(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("1"), &doc, pFile, true));
        }
        // A refused save does not spoil the sequence; it can still be ended normally.
        QVERIFY(tool.EndWriteProfile(pFile));
    }
    QCOMPARE(ReadAll(file), kNewFile);
    QString value;
    QVERIFY(tool.ReadProfile(QStringLiteral("SystemInfo"), QStringLiteral("ProcessMaxDiskSpace"), value, QString(), file));
    QCOMPARE(value, QStringLiteral("2048"));
}

// How a save meets the file it replaces: a file that already holds the
// saved text is not written at all; a value changed in one character is
// written in place (the file keeps its inode); any other change, and a file
// that has a second name, gets a new file renamed over it (the second name
// keeps the old text). The file holds the saved text in every case.
void TestProfile::savesTouchOnlyWhatChanged_data()
{
    QTest::addColumn<QString>("strFrom");
    QTest::addColumn<QString>("strTo");
    QTest::addColumn<bool>("bSecondName");
    QTest::addColumn<int>("iExpect"); // 0 untouched, 1 in place, 2 replaced
    // The rows differ in how many bytes change. From 1 to 10 the length grows, so the rest of the
    // file would move; from 12 to 21 the length is equal, but two bytes differ, and that already
    // calls for a new file.
    QTest::newRow("same value") << "0" << "0" << false << 0;
    QTest::newRow("one character") << "0" << "1" << false << 1;
    QTest::newRow("longer value") << "1" << "10" << false << 2;
    QTest::newRow("two characters") << "12" << "21" << false << 2;
    QTest::newRow("one character, second name") << "0" << "1" << true << 2;
}

void TestProfile::savesTouchOnlyWhatChanged()
{
    QFETCH(QString, strFrom);
    QFETCH(QString, strTo);
    QFETCH(bool, bSecondName);
    QFETCH(int, iExpect);
    CKVTool5 tool;
    const QString file = Path("marks.xml");
    const QString second = Path("marks-second.xml");
    // The rows use the same two names, and link() fails when the second name already exists.
    QFile::remove(file);
    QFile::remove(second);
    // The update form (indent 8) with two sections.
    QVERIFY(tool.WriteProfile(QStringLiteral("JobInfo"), QStringLiteral("KioskName"), QStringLiteral("K1"), file));
    // This second write also brings the file to indent 8. After a single write it would still have
    // indent 4, and the measured save would change the whitespace as well as the value.
    QVERIFY(tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("SelectJob"), strFrom, file));
    const QByteArray before = ReadAll(file);
    QByteArray expected = before;
    // Only SelectJob is hit, because the other key holds K1. For the row from 0 to 1 this turns
    // data="0" into data="1" and leaves every other byte alone.
    expected.replace("data=\"" + strFrom.toUtf8() + "\"", "data=\"" + strTo.toUtf8() + "\"");
    if (bSecondName)
        QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(second).constData()), 0);
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Set back by an hour so that a later write shows even when times are compared in whole
        // seconds. The block closes the file before its state is taken.
        QVERIFY(f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    struct stat st0;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st0), 0);

    QVERIFY(tool.WriteProfile(QStringLiteral("BackupKiosk"), QStringLiteral("SelectJob"), strTo, file));

    QCOMPARE(ReadAll(file), expected);
    struct stat st1;
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st1), 0);
    // A renamed new file has another inode, since the old one still exists while the new one is
    // made. The inode must therefore stay the same for 0 and 1 and differ for 2.
    QCOMPARE(st1.st_ino == st0.st_ino, iExpect != 2);
    // Only an untouched file keeps the old time; writing in place and replacing both bring it up
    // to now.
    QCOMPARE(st1.st_mtim.tv_sec == st0.st_mtim.tv_sec, iExpect == 0);
    // Both names lead to one inode, so a byte written in place would have changed this text too.
    if (bSecondName)
        QCOMPARE(ReadAll(second), before);
}

// A document read before another writer changed the file replaces the file
// with its own whole text (the last save wins, as ever): its change is never
// written as one byte into the other writer's text.
void TestProfile::staleDocumentReplacesTheFileWhole()
{
    CKVTool5 tool;
    const QString file = Path("stale.xml");
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("0"), file));
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("x"), file));
    QDomDocument doc;
    QFile* pFile = nullptr;
    // From now on doc holds A=0 and B=x, whatever happens to the file.
    QVERIFY(tool.InitialWriteProfile(&doc, file, &pFile));
    // Outside: B changed in one character (and the form re-indented by the
    // document writer's indentation, so that the two texts line up).
    QDomDocument outside;
    QFile* pOutside = nullptr;
    QVERIFY(tool.InitialWriteProfile(&outside, file, &pOutside));
    // Saves A=0 and B=y with indent 4, the indent that doc will be saved with too.
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("B"), QStringLiteral("y"), &outside, pOutside, true));
    QVERIFY(tool.EndWriteProfile(pOutside));
    // The stale document sets A: its text differs from the file in A and B.
    QVERIFY(tool.WriteProfile(QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("1"), &doc, pFile, true));
    QVERIFY(tool.EndWriteProfile(pFile));
    QCOMPARE(ReadAll(file), doc.toByteArray(4));
}

// No widget is made here, so a core application is enough. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
