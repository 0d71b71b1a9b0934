// CKVClrMa5 as a printing host uses it: loaded by file name, created through
// CreateClassOnce, called through its virtual operations; the routing of
// every call by printer model.
#include "CKVClrMa5.h"
#include "ClrMaTestImages.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <vector>

using clrmatest::Rgb;
using Triple = std::array<int, 3>;

namespace {

std::vector<Triple> Convert(CKVClrMa5* p, const std::vector<Rgb>& px, uint8_t dataMode = 0)
{
    std::vector<uint8_t> src = clrmatest::BgrRow(px);
    std::vector<uint8_t> dst(src.size() * 2 + 8, 0xEE);
    p->CMConvert(src.data(), dst.data(), uint32_t(src.size()), uint32_t(px.size()), 1, dataMode);
    std::vector<Triple> out;
    for (size_t i = 0; i < px.size(); ++i)
        out.push_back({dst[3 * i], dst[3 * i + 1], dst[3 * i + 2]});
    return out;
}

// Which mapper answered, told by its output on one colour:
//   old (user mode 0) - pass-through ink; kv - mapped colour; table - the
//   test table's values; none - destination untouched.
const Rgb kProbe = {200, 150, 100};
const Triple kPassThrough = {155, 105, 55};
const Triple kUntouched = {0xEE, 0xEE, 0xEE};

} // namespace

class TstClrMaLibrary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void factoryAndExports();
    void freshObject();
    void routing_data();
    void routing();
    void colourModeSelectsMapper();
    void errorsReachTheHost();
    void bitmapDescriptors();
    void typeModeAndFading();

private:
    CKVClrMa5* Create();
    QLibrary m_lib;
    void* (*m_factory)(void*) = nullptr;
    std::vector<CKVClrMa5*> m_objects;
    QTemporaryDir m_dir;
    QByteArray m_folder;
};

void TstClrMaLibrary::initTestCase()
{
    m_lib.setFileName(QDir(qEnvironmentVariable("TESSEL_PROGRAM_DIR")).filePath("CKVClrMa5.so"));
    QVERIFY2(m_lib.load(), qPrintable(m_lib.errorString()));
    m_factory = reinterpret_cast<void* (*)(void*)>(m_lib.resolve("CreateClassOnce"));
    QVERIFY(m_factory);
    m_folder = m_dir.path().toLocal8Bit();
    // A table whose every node holds (17, 34, 51): its output tells the
    // table mapper apart from the algorithmic ones.
    const QByteArray table = clrmatest::MakeTable([](int, int, int, uint8_t* cmy) {
        cmy[0] = 17;
        cmy[1] = 34;
        cmy[2] = 51;
    });
    for (const char* name : {"/CMPPsf.bin", "/CMPPda.bin", "/CMPLpc.bin", "/CMPPpc.bin", "/CMPPcb.bin", "/CMPPra.bin"})
        QVERIFY(clrmatest::WriteFile(m_dir.path() + name, table));
}

void TstClrMaLibrary::cleanupTestCase()
{
    for (CKVClrMa5* p : m_objects)
        if (p->ReleaseClass())
            delete p;
    m_objects.clear();
    m_lib.unload();
}

CKVClrMa5* TstClrMaLibrary::Create()
{
    CKVClrMa5* p = static_cast<CKVClrMa5*>(m_factory(&m_lib));
    m_objects.push_back(p);
    return p;
}

void TstClrMaLibrary::factoryAndExports()
{
    QVERIFY(!m_factory(nullptr));
    CKVClrMa5* p = Create();
    QVERIFY(p);
    // The class is exported by name beside the factory.
    QVERIFY(m_lib.resolve("_ZTV9CKVClrMa5"));
    QVERIFY(m_lib.resolve("_ZN9CKVClrMa5C1EPv"));
    QVERIFY(m_lib.resolve("_ZN9CKVClrMa59CMConvertEPhS0_jjjh"));
    // Reference counting of the base: one holder more, then two releases.
    QVERIFY(p->QueryClassOnce());
    QVERIFY(!p->ReleaseClass());
    m_objects.pop_back();
    QCOMPARE(p->ReleaseClass(), static_cast<void*>(&m_lib));
    delete p;
}

void TstClrMaLibrary::freshObject()
{
    CKVClrMa5* p = Create();
    QCOMPARE(p->GetLastErrorCode(), 0);
    QCOMPARE(Convert(p, {kProbe}), (std::vector<Triple>{kPassThrough}));
    QCOMPARE(Convert(p, {kProbe}, 2), (std::vector<Triple>{{100, 150, 200}}));
    // Model 1: the folder goes nowhere and the version query has no table.
    QVERIFY(p->CMSetTablePath(nullptr));
    QCOMPARE(p->GetMaxCTVersion(1), -1);
}

void TstClrMaLibrary::routing_data()
{
    QTest::addColumn<uint>("model");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<int>("colorMode");
    QTest::addColumn<Triple>("probe");
    QTest::addColumn<int>("maxVersion");
    // algorithmic mapper, 2002-09 and 2003-02 (values of the algorithm tests)
    QTest::newRow("kv 4") << 4u << 5 << 1 << Triple{161, 119, 58} << -1;
    QTest::newRow("kv 3 mode 0") << 3u << 5 << 0 << Triple{156, 116, 54} << -1;
    // table mapper: the nodes' values, complemented, yellow first
    QTest::newRow("table 24") << 24u << 5 << 1 << Triple{204, 221, 238} << 1;
    QTest::newRow("table 3 mode 1") << 3u << 5 << 1 << Triple{204, 221, 238} << -1;
    QTest::newRow("table 28") << 28u << 1 << 1 << Triple{204, 221, 238} << 1;
    // a table model without its file converts in pass-through
    QTest::newRow("table 35 no file") << 35u << 1 << 1 << kPassThrough << 0;
    // older mapper: model 22 asks the table mapper for versions
    QTest::newRow("old 22") << 22u << 0 << 1 << kPassThrough << 0;
    QTest::newRow("old 5") << 5u << 0 << 1 << kPassThrough << -1;
    QTest::newRow("old 110") << 110u << 0 << 1 << kPassThrough << -1;
    QTest::newRow("old 0") << 0u << 0 << 1 << kPassThrough << -1;
    QTest::newRow("none 18") << 18u << 5 << 1 << kUntouched << -1;
}

void TstClrMaLibrary::routing()
{
    QFETCH(uint, model);
    QFETCH(int, userMode);
    QFETCH(int, colorMode);
    QFETCH(Triple, probe);
    QFETCH(int, maxVersion);
    CKVClrMa5* p = Create();
    QVERIFY(p->CMSetModelTypeMode(model, 0, uint8_t(userMode)));
    QVERIFY(p->CMSetTablePath(m_folder.data()));
    p->CMSetColorMode(colorMode);
    QVERIFY(p->CMSetFadingLength(0, 0));
    const std::vector<Triple> got = Convert(p, {kProbe});
    QVERIFY2(got[0] == probe, qPrintable(QString("%1 %2 %3").arg(got[0][0]).arg(got[0][1]).arg(got[0][2])));
    QCOMPARE(p->GetMaxCTVersion(uint16_t(colorMode)), maxVersion);
}

void TstClrMaLibrary::colourModeSelectsMapper()
{
    CKVClrMa5* p = Create();
    const Triple table = {204, 221, 238};
    // Model 9: the algorithmic mapper up to colour mode 2, the table above.
    p->CMSetModelTypeMode(9, 0, 5);
    p->CMSetTablePath(m_folder.data());
    QVERIFY(p->CMSetColorMode(2));
    QVERIFY(Convert(p, {kProbe})[0] != table);
    QVERIFY(p->CMSetColorMode(3)); // row 9's colour mode 3 reads the "P" table
    QCOMPARE(Convert(p, {kProbe})[0], table);
    // A version in the high half counts as above 2: colour mode 1 with
    // version 1 goes to the table mapper, which has no table for row 9's
    // remapped mode 0 and passes through.
    QVERIFY(p->CMSetColorMode(1 | 1 << 16));
    QCOMPARE(Convert(p, {kProbe})[0], kPassThrough);
    // Version 1 of "Portrait" is missing: version 0 is loaded, 20000.
    QVERIFY(!p->CMSetColorMode(3 | 1 << 16));
    QCOMPARE(p->GetLastErrorCode(), 20000);
    QCOMPARE(Convert(p, {kProbe})[0], table);

    // Models 3 and 10 with colour mode 0: the algorithmic mapper converts,
    // although only the table mapper was given the colour mode.
    p->CMSetModelTypeMode(3, 0, 5);
    QVERIFY(p->CMSetColorMode(0));
    QCOMPARE(Convert(p, {kProbe})[0], (Triple{156, 116, 54}));

    // Model 18: nothing is set up or written.
    p->CMSetModelTypeMode(18, 0, 5);
    QVERIFY(p->CMSetColorMode(7));
    QCOMPARE(Convert(p, {kProbe})[0], kUntouched);
}

void TstClrMaLibrary::errorsReachTheHost()
{
    CKVClrMa5* p = Create();
    p->CMSetModelTypeMode(100, 0, 1);
    p->CMSetTablePath(m_folder.data());
    QVERIFY(!p->CMSetColorMode(6)); // no such table
    QCOMPARE(p->GetLastErrorCode(), 2);
    QVERIFY(p->CMSetColorMode(7)); // success keeps the last failure
    QCOMPARE(p->GetLastErrorCode(), 2);
    // A conversion failure is reported only through the code.
    uint8_t buf[12] = {};
    QVERIFY(p->CMConvert(buf, nullptr, 12, 4, 1, 0));
    QCOMPARE(p->GetLastErrorCode(), 13);
    // The algorithmic mappers report a null buffer the same way.
    CKVClrMa5* k = Create();
    k->CMSetModelTypeMode(4, 0, 5);
    QVERIFY(k->CMConvert(nullptr, buf, 12, 4, 1, 0));
    QCOMPARE(k->GetLastErrorCode(), 13);
    QCOMPARE(int(buf[0]), 0);
}

void TstClrMaLibrary::bitmapDescriptors()
{
    CKVClrMa5* p = Create();
    std::vector<uint8_t> src = clrmatest::BgrRow({kProbe, kProbe});
    std::vector<uint8_t> dst(64, 0xEE);
    tagKVBITMAP s = {0, 2, 1, int32_t(src.size()), 1, 24, src.data()};
    // A destination of another size: only its bits are used.
    tagKVBITMAP d = {7, 100, 100, 400, 3, 8, dst.data()};
    QVERIFY(p->CMBmpConvert(reinterpret_cast<int32_t*>(&s), reinterpret_cast<int32_t*>(&d), 0));
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 3; ++k)
            QCOMPARE(int(dst[size_t(3 * i + k)]), kPassThrough[k]);
    QCOMPARE(int(dst[6]), 0xEE); // width 2: nothing past it
    QVERIFY(p->CMBmpConvert(nullptr, reinterpret_cast<int32_t*>(&d), 0));
    QCOMPARE(p->GetLastErrorCode(), 13);
}

void TstClrMaLibrary::typeModeAndFading()
{
    CKVClrMa5* p = Create();
    // CMSetTypeMode(31, 2): model 31, media 0, user mode 2; colour mode 0 on
    // a PT row with a user mode reads the "I" table.
    QVERIFY(p->CMSetTypeMode(31, 2));
    p->CMSetTablePath(m_folder.data());
    QVERIFY(!p->CMSetColorMode(0));
    QCOMPARE(p->GetLastErrorCode(), 2);
    QVERIFY(clrmatest::WriteFile(m_dir.path() + "/CMPIsi.bin", clrmatest::MakeTable([](int, int, int, uint8_t* c) {
        c[0] = c[1] = c[2] = 0;
    })));
    QVERIFY(p->CMSetColorMode(0));
    QCOMPARE(Convert(p, {kProbe})[0], (Triple{255, 255, 255}));

    // Fading reaches the card printer's table mapper: a dense first row of
    // a 28 image is faded to 128 / 255 of its level.
    p->CMSetModelTypeMode(28, 0, 1);
    p->CMSetTablePath(m_folder.data());
    QVERIFY(p->CMSetColorMode(1));
    QVERIFY(p->CMSetFadingLength(1, 0));
    std::vector<uint8_t> src(24 * 4, 255);
    std::vector<uint8_t> dst(24 * 4, 0);
    p->CMConvert(src.data(), dst.data(), 24, 8, 4, 0);
    // the table's (17, 34, 51) ink is 238, 221, 204: peak 238, row 0 scaled by 128/238
    QCOMPARE(int(dst[0]), 110); // yellow 204 * 128/238
    QCOMPARE(int(dst[24]), 204);
}

QTEST_GUILESS_MAIN(TstClrMaLibrary)
#include "tst_clrma_library.moc"
