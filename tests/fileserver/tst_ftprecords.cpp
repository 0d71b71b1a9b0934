// The records the file server hands to the FTP library, byte by byte.

#include "FtpServerControl.h"
#include "KVFtpServer.h"

#include <QtTest>

#include <algorithm>
#include <cstring>

namespace {

// Checks the account, server and limits records that FtpServerControl fills from a console
// setting, by raw byte offset instead of by field name, so that a moved or resized field shows up.
// ConsoleSetting gives a setting that is accepted; one test hands it over with CopySetting, calls
// BuildRecords and reads the bytes back, the other first replaces one text to reach a field's
// limit. CopySetting has to come before BuildRecords, which works on the copied setting.
template <class T>
T At(const void* p, size_t offset)
{
    T v;
    std::memcpy(&v, static_cast<const char*>(p) + offset, sizeof v);
    return v;
}

// strnlen stops at the first zero or at the field's size, so a field without a terminator comes
// back at full length instead of running into the next one.
QByteArray Text(const void* p, size_t offset, size_t size)
{
    const char* s = static_cast<const char*>(p) + offset;
    return QByteArray(s, int(::strnlen(s, size)));
}

// Text cannot see what lies behind the first zero; this finds bytes left over there and in the
// gaps between fields.
bool AllZero(const void* p, size_t offset, size_t size)
{
    const auto* s = static_cast<const unsigned char*>(p) + offset;
    return std::all_of(s, s + size, [](unsigned char c) { return c == 0; });
}

// The five options hold five different values, so a swapped pair shows in the record.
// listenAddress is left as the type makes it.
tagKvServerBackendSetting ConsoleSetting()
{
    tagKvServerBackendSetting s;
    s.option0 = 1;
    s.option1 = 2;
    s.option2 = 3;
    s.option3 = 4;
    s.option4 = 5;
    s.rootFolder = QStringLiteral("/srv/Kelv/Eingang \u00e4"); // UTF-8 in the field
    s.user = QStringLiteral("Kelv");
    s.password = QStringLiteral("9617");
    s.value1 = 10;
    s.ftpPort = 2121;
    s.value2 = 5;
    return s;
}

} // namespace

class TestFtpRecords : public QObject
{
    Q_OBJECT

private slots:
    void recordsAsLaidOut();
    void textsThatDoNotFitAreRefused_data();
    void textsThatDoNotFitAreRefused();
};

void TestFtpRecords::recordsAsLaidOut()
{
    FtpServerControl control;
    const tagKvServerBackendSetting s = ConsoleSetting();
    // The handle needs 45 bits, so cutting it to 32 on the way to its 8-byte field would be
    // noticed.
    HWND hWnd = reinterpret_cast<HWND>(uintptr_t(0x123456789abcULL));
    control.CopySetting(hWnd, s);
    tagKV_FTP_SERVER server;
    tagKV_FTP_ACCOUNT account;
    tagKV_FTP_LIMITS limits;
    QVERIFY(control.BuildRecords(&server, &account, &limits));

    // 1468 is the last offset checked plus its length, 1064 + 404. The texts lie at 24, 284 (24 +
    // 260) and 544 (284 + 260).
    QCOMPARE(At<uint32_t>(&account, 0), 1468u);
    QCOMPARE(At<uint32_t>(&account, 4), 1u);
    // Options in the order 2, 4, 3, 1, 0.
    QCOMPARE(At<uint8_t>(&account, 8), uint8_t(3));
    QCOMPARE(At<uint8_t>(&account, 9), uint8_t(5));
    QCOMPARE(At<uint8_t>(&account, 10), uint8_t(4));
    QCOMPARE(At<uint8_t>(&account, 11), uint8_t(2));
    QCOMPARE(At<uint8_t>(&account, 12), uint8_t(1));
    QVERIFY(AllZero(&account, 13, 11));
    QCOMPARE(Text(&account, 24, 260), QByteArray("Kelv"));
    QVERIFY(AllZero(&account, 28, 256));
    QCOMPARE(Text(&account, 284, 260), QByteArray("9617"));
    QCOMPARE(Text(&account, 544, 520), s.rootFolder.toUtf8());
    QVERIFY(AllZero(&account, 1064, 404));

    QCOMPARE(At<uint32_t>(&server, 0), 960u);
    QCOMPARE(At<uint32_t>(&server, 4), 1u);
    QCOMPARE(At<uint64_t>(&server, 8), uint64_t(0x123456789abcULL));
    QCOMPARE(At<int32_t>(&server, 16), 2121);
    QCOMPARE(At<int32_t>(&server, 20), 10);
    QCOMPARE(At<int32_t>(&server, 24), 5);
    QCOMPARE(At<int32_t>(&server, 28), 1);
    QVERIFY(AllZero(&server, 32, 400)); // no listen address: every address
    QCOMPARE(Text(&server, 432, 260), QByteArray("Welcome!!!"));
    QCOMPARE(Text(&server, 692, 260), QByteArray("Goodbye!!!"));
    // The server record holds the account record's address, not a copy, so the account must live
    // as long as the server record is read.
    QCOMPARE(At<uint64_t>(&server, 952), uint64_t(reinterpret_cast<uintptr_t>(&account)));

    const int32_t expected[6] = {24, 1, 5, 5, 0, 0};
    QCOMPARE(std::memcmp(&limits, expected, sizeof expected), 0);
}

void TestFtpRecords::textsThatDoNotFitAreRefused_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    // The terminator takes one byte: 259 + 1 fills the 260-byte field, while 260 leaves no room
    // for it.
    QTest::newRow("user of 259 bytes") << "user" << QString(259, QLatin1Char('u')) << true;
    QTest::newRow("user of 260 bytes") << "user" << QString(260, QLatin1Char('u')) << false;
    // The limit counts UTF-8 bytes, not characters: 129 characters of two bytes make 258, and 130
    // make 260.
    QTest::newRow("password of 258 bytes in 2-byte characters") << "password" << QString(129, QChar(0xE9)) << true;
    QTest::newRow("password of 260 bytes in 2-byte characters") << "password" << QString(130, QChar(0xE9)) << false;
    QTest::newRow("root folder of 519 bytes") << "root" << QLatin1Char('/') + QString(518, QLatin1Char('r')) << true;
    QTest::newRow("root folder of 520 bytes") << "root" << QLatin1Char('/') + QString(519, QLatin1Char('r')) << false;
    // Copied as it is, this text would end at the zero and name the folder /srv/in instead.
    QTest::newRow("root folder with a zero inside") << "root" << QStringLiteral("/srv/in") + QChar(0) + QStringLiteral("x") << false;
    QTest::newRow("listen address of 64 bytes") << "listen" << QString(64, QLatin1Char('1')) << false;
}

void TestFtpRecords::textsThatDoNotFitAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    tagKvServerBackendSetting s = ConsoleSetting();
    if (field == QLatin1String("user"))
        s.user = text;
    else if (field == QLatin1String("password"))
        s.password = text;
    else if (field == QLatin1String("root"))
        s.rootFolder = text;
    else
        s.listenAddress = text;
    FtpServerControl control;
    control.CopySetting(nullptr, s);
    // Guard bytes after each record catch a copy past its end.
    struct
    {
        tagKV_FTP_SERVER server;
        char guard1[16];
    } a;
    struct
    {
        tagKV_FTP_ACCOUNT account;
        char guard2[16];
    } b;
    tagKV_FTP_LIMITS limits;
    // The fill is not zero, so a stray terminator or zero padding past the record is caught as
    // well.
    std::memset(a.guard1, 0x5A, sizeof a.guard1);
    std::memset(b.guard2, 0x5A, sizeof b.guard2);
    QCOMPARE(control.BuildRecords(&a.server, &b.account, &limits), fits);
    QVERIFY(std::all_of(a.guard1, a.guard1 + 16, [](char c) { return c == 0x5A; }));
    QVERIFY(std::all_of(b.guard2, b.guard2 + 16, [](char c) { return c == 0x5A; }));
    if (fits && field == QLatin1String("user"))
        QCOMPARE(Text(&b.account, 24, 260), text.toUtf8());
    if (fits && field == QLatin1String("root"))
        QCOMPARE(Text(&b.account, 544, 520), text.toUtf8());
}

QTEST_GUILESS_MAIN(TestFtpRecords)
#include "tst_ftprecords.moc"
