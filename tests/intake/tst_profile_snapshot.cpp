// The stream reading of a profile's text against the document reading of
// the same text: every lookup the same, for plain orders and for texts that
// test the edges of the document's form.

#include "ProfileSnapshot.h"

#include <QDomDocument>
#include <QSet>
#include <QTest>

using tessel::intake::ProfileSnapshot;

namespace {

ProfileSnapshot ThroughDocument(const QByteArray& bytes)
{
    QDomDocument doc;
    if (!doc.setContent(bytes))
        return ProfileSnapshot();
    return ProfileSnapshot(doc);
}

// A kiosk order as the kiosks write it.
QByteArray Order(int iPictures)
{
    QByteArray a = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Kelv>\n"
                   "    <Section Name=\"JobInfo\">\n"
                   "        <Key data=\"17\">Job_No</Key>\n"
                   "        <Key data=\"3\">Total_Pages</Key>\n"
                   "        <Key data=\"Kiosk A\">KioskName</Key>\n"
                   "        <Key data=\"O_17\">Data_Folder</Key>\n"
                   "    </Section>\n"
                   "    <Section Name=\"BackupKiosk\">\n"
                   "        <Key data=\"0\">DelJob</Key>\n"
                   "    </Section>\n";
    for (int i = 0; i < iPictures; ++i)
        a += "    <Section Name=\"Picture" + QByteArray::number(i) + "\">\n        <Key data=\"p" +
             QByteArray::number(i) + ".jpg\">File</Key>\n        <Key data=\"1\">Copies</Key>\n    </Section>\n";
    return a + "</Kelv>\n";
}

} // namespace

class TestProfileSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void sameLookupsAsTheDocument_data();
    void sameLookupsAsTheDocument();
};

void TestProfileSnapshot::sameLookupsAsTheDocument_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("bProfile");
    // Lookups the row must give: section, key, value ("\x01" for missing).
    QTest::addColumn<QStringList>("lookups");

    const QString kMissing = QStringLiteral("\x01");
    QTest::newRow("order") << Order(40) << true
                           << QStringList{"JobInfo", "Job_No", "17", "BackupKiosk", "DelJob", "0",
                                          "Picture39", "File", "p39.jpg", "Picture40", "File", kMissing};
    QTest::newRow("no declaration, one line")
        << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\">k</Key></Section></Kelv>") << true
        << QStringList{"A", "k", "1"};
    QTest::newRow("duplicate sections and keys")
        << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\">k</Key><Key data=\"2\">k</Key></Section>"
                      "<Section Name=\"A\"><Key data=\"3\">k</Key><Key data=\"4\">j</Key></Section></Kelv>")
        << true << QStringList{"A", "k", "1", "A", "j", kMissing};
    QTest::newRow("odd order, other elements, nested keys")
        << QByteArray("<Kelv><Other Name=\"A\"><Key data=\"x\">k</Key></Other>"
                      "<Section Name=\"B\"><Key data=\"2\">b</Key><Other><Key data=\"n\">c</Key></Other>"
                      "<Key data=\"3\">a<Inner>d</Inner>c</Key><Section Name=\"C\"/></Section>"
                      "<Section Name=\"A\"><Key>k</Key><Key data=\"\">e</Key></Section>"
                      "<Section><Key data=\"u\">k</Key></Section></Kelv>")
        << true
        << QStringList{"A", "k", "", "B", "b", "2", "B", "a", "3", "B", "c", "3", "B", "d", kMissing,
                       "C", "k", kMissing, "", "k", "u", "A", "e", ""};
    QTest::newRow("attributes in odd order and quoting")
        << QByteArray("<Kelv><Section x='1' Name='A' ><Key\n data = 'a&quot;b' other=\"\">k</Key></Section></Kelv>")
        << true << QStringList{"A", "k", "a\"b"};
    QTest::newRow("entities and character references")
        << QByteArray("<Kelv><Section Name=\"A&amp;B\"><Key data=\"&lt;1&gt;&#x41;\">k&amp;l&#233;</Key>"
                      "<Key data=\"a&#10;b\tc\">m</Key></Section></Kelv>")
        << true << QStringList{"A&B", QString::fromUtf8("k&l\xc3\xa9"), "<1>A", "A&B", "m", "a\nb c"};
    QTest::newRow("CDATA and split texts")
        << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\"><![CDATA[k<x>]]></Key>"
                      "<Key data=\"2\">a<![CDATA[b]]>c</Key><Key data=\"3\">d<!-- c -->e<?pi x?>f</Key></Section></Kelv>")
        << true
        << QStringList{"A", "k<x>", "1", "A", "a", "2", "A", "b", "2", "A", "c", "2", "A", "abc", kMissing,
                       "A", "d", "3", "A", "e", "3", "A", "f", "3"};
    QTest::newRow("blank texts")
        << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\">  </Key><Key data=\"2\"> k </Key>"
                      "<Key data=\"3\"><![CDATA[ ]]></Key><Key data=\"4\">&#160;</Key>"
                      "<Key data=\"5\">\n k\n</Key></Section></Kelv>")
        << true
        << QStringList{"A", "  ", kMissing, "A", " k ", "2", "A", " ", "3", "A", "\n k\n", "5"};
    QTest::newRow("comments and instructions around")
        << QByteArray("<?xml version=\"1.0\"?><!-- a --><?pi?><Kelv><!-- b --><Section Name=\"A\"><?x?>"
                      "<Key data=\"1\">k</Key></Section></Kelv><!-- c -->")
        << true << QStringList{"A", "k", "1"};
    QTest::newRow("prefixed names")
        << QByteArray("<Kelv xmlns:p=\"u\"><p:Section Name=\"A\"><Key data=\"1\">k</Key></p:Section>"
                      "<Section p:Name=\"B\" Name=\"C\"><p:Key data=\"1\">k</p:Key><Key p:data=\"9\">j</Key></Section></Kelv>")
        << true << QStringList{"A", "k", kMissing, "C", "k", kMissing, "C", "j", ""};
    QTest::newRow("undeclared prefix") << QByteArray("<Kelv><Section a:Name=\"A\"><x:Key>k</x:Key></Section></Kelv>")
                                       << true << QStringList{"", "k", kMissing};
    QTest::newRow("document type and entity")
        << QByteArray("<!DOCTYPE Kelv [<!ENTITY e \"ent\">]><Kelv><Section Name=\"A\"><Key data=\"1\">&e;</Key>"
                      "<Key data=\"&e;\">k</Key></Section></Kelv>")
        << true << QStringList{"A", "ent", "1", "A", "k", "ent"};
    QTest::newRow("undeclared entity")
        << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\">&nope;</Key></Section></Kelv>") << false
        << QStringList{"A", "k", kMissing};
    QTest::newRow("truncated") << Order(3).left(Order(3).size() - 30) << false << QStringList{"JobInfo", "Job_No", kMissing};
    QTest::newRow("not XML") << QByteArray("Job_No=17\n") << false << QStringList{"JobInfo", "Job_No", kMissing};
    QTest::newRow("empty") << QByteArray() << false << QStringList{"A", "k", kMissing};
    QTest::newRow("two roots")
        << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\">k</Key></Section></Kelv><Kelv/>") << false
        << QStringList{"A", "k", kMissing};
    QTest::newRow("text after the root") << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\">k</Key></Section></Kelv>x")
                                         << false << QStringList{"A", "k", kMissing};
    QTest::newRow("another root")
        << QByteArray("<Profile><Section Name=\"A\"><Key data=\"1\">k</Key></Section></Profile>") << false
        << QStringList{"A", "k", kMissing};
    QTest::newRow("root in a namespace")
        << QByteArray("<p:Kelv xmlns:p=\"u\"><Section Name=\"A\"><Key data=\"1\">k</Key></Section></p:Kelv>") << false
        << QStringList{"A", "k", kMissing};
    QTest::newRow("duplicate attribute")
        << QByteArray("<Kelv><Section Name=\"A\" Name=\"B\"><Key data=\"1\">k</Key></Section></Kelv>") << false
        << QStringList{"A", "k", kMissing};
    QTest::newRow("mismatched tags") << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\">k</Section></Kelv>")
                                     << false << QStringList{"A", "k", kMissing};
    QTest::newRow("latin-1 declared")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Kelv><Section Name=\"A\"><Key data=\"\xe9\">k</Key>"
                      "</Section></Kelv>")
        << true << QStringList{"A", "k", QString::fromUtf8("\xc3\xa9")};
    QTest::newRow("UTF-8 byte order mark")
        << QByteArray("\xef\xbb\xbf<Kelv><Section Name=\"A\"><Key data=\"1\">k</Key></Section></Kelv>") << true
        << QStringList{"A", "k", "1"};
    QTest::newRow("invalid UTF-8") << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"\xff\">k</Key></Section></Kelv>")
                                   << false << QStringList{"A", "k", kMissing};
    QTest::newRow("empty key and section elements")
        << QByteArray("<Kelv><Section Name=\"A\"><Key data=\"1\"/><Key data=\"2\"></Key><Key data=\"3\">k</Key></Section>"
                      "<Section Name=\"B\"/></Kelv>")
        << true << QStringList{"A", "k", "3", "A", "", kMissing, "B", "k", kMissing};
}

void TestProfileSnapshot::sameLookupsAsTheDocument()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, bProfile);
    QFETCH(QStringList, lookups);

    const ProfileSnapshot fromDoc = ThroughDocument(text);
    bool bWhole = false;
    const ProfileSnapshot fromText = ProfileSnapshot::FromText(text, &bWhole);
    // The whole table of keys, not only the rows below.
    QVERIFY(fromText == fromDoc);
    QCOMPARE(fromText.IsProfile(), fromDoc.IsProfile());
    QCOMPARE(fromDoc.IsProfile(), bProfile);
    const QString kMissing = QStringLiteral("\x01");
    QCOMPARE(lookups.size() % 3, 0);
    for (int i = 0; i < lookups.size(); i += 3) {
        const QString strSection = lookups[i], strKey = lookups[i + 1];
        QCOMPARE(fromText.Has(strSection, strKey), fromDoc.Has(strSection, strKey));
        QCOMPARE(fromText.Read(strSection, strKey, kMissing), fromDoc.Read(strSection, strKey, kMissing));
        QCOMPARE(fromDoc.Read(strSection, strKey, kMissing), lookups[i + 2]);
    }
    // Only texts the stream cannot settle alone take the document; plain
    // orders and the usual odd forms never do.
    static const QSet<QByteArray> kWhole{"blank texts",   "document type and entity", "undeclared entity",
                                         "truncated",     "not XML",                  "empty",
                                         "two roots",     "text after the root",      "duplicate attribute",
                                         "mismatched tags", "invalid UTF-8"};
    QCOMPARE(bWhole, kWhole.contains(QTest::currentDataTag()));
}

QTEST_APPLESS_MAIN(TestProfileSnapshot)
#include "tst_profile_snapshot.moc"
