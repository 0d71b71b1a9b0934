// The version-information library against version blocks made here and the
// block the build gives a program.

#include "TestSupport.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>

extern "C" {
// The uint32_t is read and written: it goes in as the capacity of the buffer in char16_t units,
// terminator included, and comes back as a length on some failures.
typedef bool (*GetVersion)(const char16_t*, char16_t*, uint32_t*);
}

namespace {

// One entry of the block. Block writes the two numbers, then the count of UTF-16 units, then the
// units without a terminator.
struct Translation
{
    quint16 language;
    quint16 codePage;
    QString text;
};

// The low byte goes first whatever the host's byte order: 0x04b0 becomes b0 04.
void Put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

// Some bytes of "program", the marked block, and more bytes after it.
QByteArray Block(const QList<Translation>& translations, int iCount = -1)
{
    // The literal is split because \x7fE would be read as one longer hex escape. 31 is 1 + 30
    // bytes, without the literal's own zero.
    QByteArray b("\x7f" "ELF some code before the block", 31);
    b.append("KELV-VERINFO", 12);
    b.append('\0');
    // A negative iCount writes the real count; any other value can claim entries that do not
    // follow.
    Put16(b, quint16(iCount < 0 ? translations.size() : iCount));
    for (const Translation& t : translations) {
        Put16(b, t.language);
        Put16(b, t.codePage);
        Put16(b, quint16(t.text.size()));
        for (QChar c : t.text)
            Put16(b, c.unicode());
    }
    b.append("and data after it");
    return b;
}

} // namespace

class TestVerProbe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void results_data();
    void results();
    void builtProgramCarriesItsVersion();

private:
    QLibrary m_lib;
    GetVersion m_fn = nullptr;
    QTemporaryDir m_dir;
};

// A check that fails here keeps the other tests from running, so they may call m_fn without
// testing it.
void TestVerProbe::initTestCase()
{
    m_lib.setFileName(tessel::test::BuiltProgramFolder() + QStringLiteral("/VerProbe.so"));
    QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
    m_fn = reinterpret_cast<GetVersion>(m_lib.resolve("GetApplicationVersion"));
    QVERIFY(m_fn);
    QVERIFY(m_dir.isValid());
}

void TestVerProbe::results_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no such file
    QTest::addColumn<uint>("capacity");
    QTest::addColumn<bool>("result");
    QTest::addColumn<uint>("length");
    QTest::addColumn<QString>("version");

    const Translation us{0x0409, 0x04b0, QStringLiteral("1, 0, 0, 1")};
    QTest::newRow("no file") << QByteArray() << 256u << false << 256u << QString();
    QTest::newRow("no block") << QByteArray("just some bytes, no version here") << 256u << false << 256u << QString();
    QTest::newRow("no translation") << Block({}) << 256u << false << 256u << QString();
    QTest::newRow("text of the first translation, blanks kept") << Block({us}) << 256u << true << 256u
                                                                << QStringLiteral("1, 0, 0, 1");
    // The text has 10 characters, so 10 units leave no room for the terminator and 11 are just
    // enough.
    QTest::newRow("capacity n fails and tells n") << Block({us}) << 10u << false << 10u << QString();
    QTest::newRow("capacity n+1 fits") << Block({us}) << 11u << true << 11u << QStringLiteral("1, 0, 0, 1");
    QTest::newRow("capacity 1") << Block({us}) << 1u << false << 10u << QString();
    // An empty first text fails with length 0, unlike a file without a block, which leaves the 256
    // as it was.
    QTest::newRow("only the second translation has a text")
        << Block({{0x0409, 0x04b0, QString()}, {0x0407, 0x04b0, QStringLiteral("2,0,0,0")}}) << 256u << false << 0u
        << QString();
    QByteArray cut = Block({us});
    // Takes off the 17 trailing bytes and 6 more, so the entry still claims 10 units but holds 7.
    cut.chop(int(sizeof("and data after it") - 1) + 6);
    QTest::newRow("block cut short") << cut << 256u << false << 256u << QString();
    // Read as an entry, the trailing text would give the length bytes "da", 0x6164 or 24932 units,
    // far past the end.
    QTest::newRow("count without entries") << Block({}, 3) << 256u << false << 256u << QString();
}

void TestVerProbe::results()
{
    QFETCH(QByteArray, file);
    QFETCH(uint, capacity);
    QFETCH(bool, result);
    QFETCH(uint, length);
    QFETCH(QString, version);

    QString strPath = m_dir.filePath(QStringLiteral("missing.bin"));
    if (!file.isEmpty()) {
        strPath = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
        // The file object ends with this block, which flushes and closes the file before the
        // library reads it.
        QFile f(strPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    char16_t buffer[256];
    // A non-zero filler shows both a write on failure and a missing terminator on success.
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    uint32_t iLength = capacity;
    QCOMPARE(m_fn(reinterpret_cast<const char16_t*>(strPath.utf16()), buffer, &iLength), result);
    QCOMPARE(uint(iLength), length);
    if (result)
        QCOMPARE(QString::fromUtf16(buffer), version);
    else
        QCOMPARE(buffer[0], u'#'); // the caller's buffer is untouched on failure
}

void TestVerProbe::builtProgramCarriesItsVersion()
{
    char16_t buffer[256] = {};
    uint32_t iLength = 256;
    const QString strProgram = tessel::test::BuiltProgramFolder() + QStringLiteral("/Translator");
    QVERIFY(m_fn(reinterpret_cast<const char16_t*>(strProgram.utf16()), buffer, &iLength));
    QCOMPARE(QString::fromUtf16(buffer), QStringLiteral("5,0,0,0"));

    // The library itself carries no block, so it is never taken for a program.
    const QString strLibrary = m_lib.fileName();
    // The call before may have changed the count, so the capacity is set anew.
    iLength = 256;
    QVERIFY(!m_fn(reinterpret_cast<const char16_t*>(strLibrary.utf16()), buffer, &iLength));
    QCOMPARE(uint(iLength), 256u);
}

QTEST_GUILESS_MAIN(TestVerProbe)
#include "tst_verprobe.moc"
