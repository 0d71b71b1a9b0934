// The colour-table mapper: table file names, loading with its fall-back and
// checks, the version query, interpolation, conversion paths, tone curves,
// gray and second plane sets, and the edge fading of the card printers.
//
// Tables are made by the tests (ClrMaTestImages.h). Expected bytes of the
// skin-tone path were computed with a separate Python script from the HSL and
// skin-tone formulas; the other values come from hand calculation, as noted.
#include "CMapColorProfile.h"
#include "ClrMaTestImages.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <memory>
#include <vector>

using clrmatest::Rgb;
using Triple = std::array<int, 3>;
// The data-driven tests pass these vectors through addColumn and QFETCH, which hold them in a
// QVariant, so both types must be known to Qt's meta-type system.
Q_DECLARE_METATYPE(std::vector<Rgb>)
Q_DECLARE_METATYPE(std::vector<Triple>)

namespace {

// Node (r, g, b) holds the levels of its grid indices: cyan from red,
// magenta from green, yellow from blue. Interpolation then gives each input
// level back below 248.
QByteArray LevelTable(int shift = 0)
{
    return clrmatest::MakeTable([shift](int r, int g, int b, uint8_t* cmy) {
        // Grid index 32 would give 256, so it is clipped to 255. That leaves a gap of 7 instead of
        // 8 above 248, where levels no longer come back exactly. A non-zero shift flips bits so
        // that tables can be told apart: with shift 3, 8 becomes 11 and 255 becomes 252.
        auto lv = [shift](int k) { return uint8_t(qMin(8 * k, 255) ^ shift); };
        cmy[0] = lv(r);
        cmy[1] = lv(g);
        cmy[2] = lv(b);
    });
}

// Converts the pixels as one row and returns the three destination slots of each pixel in stored
// order, which is yellow, magenta, cyan unless data mode bit 16 turns it round. It reads slots 3i
// to 3i + 2, so it suits interleaved output and not the planar bit 1. The result of Convert is
// dropped; callers that care about failure call Convert themselves.
std::vector<Triple> ConvertRow(CMapColorProfile& m, const std::vector<Rgb>& px, uint8_t dataMode)
{
    std::vector<uint8_t> src = clrmatest::BgrRow(px);
    // Twice the source size leaves room for media that write a second image behind the first. The
    // 0xEE fill makes bytes that were not written recognisable.
    std::vector<uint8_t> dst(src.size() * 2 + 8, 0xEE);
    m.Convert(src.data(), dst.data(), uint32_t(src.size()), uint32_t(px.size()), 1, dataMode);
    std::vector<Triple> out;
    for (size_t i = 0; i < px.size(); ++i)
        out.push_back({dst[3 * i], dst[3 * i + 1], dst[3 * i + 2]});
    return out;
}

// Turns a result into text for QVERIFY2, so that a failing skin-tone row shows the bytes it got.
QByteArray Show(const std::vector<Triple>& v)
{
    QByteArray s;
    for (const Triple& t : v)
        s += "(" + QByteArray::number(t[0]) + "," + QByteArray::number(t[1]) + "," + QByteArray::number(t[2]) + ")";
    return s;
}

} // namespace

// Most tests follow one order: Mapper gives a configured object, the table files are written into
// m_folder, SetColorMode loads one of them, and Convert or the public fields are checked. Tests
// that need no folder use a local CMapColorProfile instead.
class TstClrMaTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileNames_data();
    void fileNames();
    void loadsAndChecks();
    void fallsBackToOlderVersions();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void versionQuery();
    void folderAndFading();
    void interpolation();
    void passThroughLayouts_data();
    void passThroughLayouts();
    void photoRowsWithoutTable();
    void tablePath();
    void skinTonePath_data();
    void skinTonePath();
    void nullBuffers();
    void curves();
    void curveFileAndShadowLift();
    void gray_data();
    void gray();
    void secondPlane();
    void fading();
    void fadingThroughConvert();

private:
    QTemporaryDir m_dir;
    // Changes before each test function and data row, while m_dir lives as long as the test object
    // and removes its contents at the end.
    QString m_folder;
    CMapColorProfile* Mapper(uint32_t model, uint8_t media, uint8_t userMode);
    // Owns the one mapper handed out by Mapper. The next call to Mapper destroys the former
    // object, so earlier pointers must not be used after it.
    std::unique_ptr<CMapColorProfile> m_mapper;
};

// Qt Test calls this before each test function and before each of its data rows. Many cases depend
// on a file being absent, so a table left by another row must not be visible.
void TstClrMaTable::init()
{
    // The data tag is null in functions without a data table, so it is tested before it is made
    // into a string.
    m_folder = m_dir.path() + "/t" + QString::number(QDateTime::currentMSecsSinceEpoch()) + QTest::currentTestFunction() +
               (QTest::currentDataTag() ? QString(QTest::currentDataTag()).replace(' ', '_') : QString());
    QVERIFY(QDir().mkpath(m_folder));
}

// Sets the model first and the folder second, but loads nothing: a test can still write its files
// afterwards, as long as it does so before SetColorMode. A fresh object also means error code 0
// and no table left from an earlier case.
CMapColorProfile* TstClrMaTable::Mapper(uint32_t model, uint8_t media, uint8_t userMode)
{
    m_mapper = std::make_unique<CMapColorProfile>();
    m_mapper->SetModelTypeMode(model, media, userMode);
    m_mapper->CMSetTablePath(m_folder.toLocal8Bit().constData());
    return m_mapper.get();
}

// The rows fix how a version becomes a character in the name: 0 adds none, 1 to 9 add the digit,
// 10 adds "0", and 11 to 36 add "a" to "z". So version 12 gives "b", and 37 is held at "z". The
// character stands in front of the model code.
void TstClrMaTable::fileNames_data()
{
    QTest::addColumn<uint>("model");
    QTest::addColumn<int>("media");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<uint>("mode"); // version in the high half
    QTest::addColumn<QString>("name"); // empty: no table for the combination
    QTest::newRow("100 v0") << 100u << 0 << 1 << 7u << "/CMPPra.bin";
    QTest::newRow("100 v12") << 100u << 0 << 1 << (7u | 12u << 16) << "/CMPPbra.bin";
    QTest::newRow("28 quality v3") << 28u << 65 << 0 << (242u | 3u << 16) << "/CCQZe3cb.bin";
    QTest::newRow("v10") << 24u << 1 << 0 << (6u | 10u << 16) << "/CMSCL0sf.bin";
    QTest::newRow("v36") << 24u << 5 << 0 << (1u | 36u << 16) << "/RCMPPzsf.bin";
    QTest::newRow("v37") << 24u << 80 << 0 << (33u | 37u << 16) << "/CDPSOzsf.bin";
    // Model 35 has neither a model code nor an extension, so the version character, if there is
    // one, ends the name.
    QTest::newRow("35 no model code") << 35u << 0 << 0 << 6u << "/CMPCL";
    QTest::newRow("35 v2") << 35u << 0 << 0 << (6u | 2u << 16) << "/CMPCL2";
    // On model 9 the colour mode picks the letter: 4 gives "L" and 3 gives "P", while mode 7 below
    // has no table at all.
    QTest::newRow("9 landscape") << 9u << 0 << 1 << 4u << "/CMPLpc.bin";
    QTest::newRow("9 portrait") << 9u << 0 << 1 << 3u << "/CMPPpc.bin";
    QTest::newRow("9 other mode") << 9u << 0 << 1 << 7u << "";
    QTest::newRow("3 no user mode") << 3u << 0 << 0 << 1u << "";
    // User mode 0 leaves model 3 without a table in colour mode 1. With user mode 1 the same
    // colour mode reads "/CMPPda.bin", as the skin-tone test shows.
    QTest::newRow("100 mode 0 um0") << 100u << 0 << 0 << 0u << "";
    QTest::newRow("100 mode 0 um1") << 100u << 0 << 1 << 0u << "/CMPIra.bin";
    QTest::newRow("16 mode 0") << 16u << 0 << 1 << 0u << "";
    // 0x84 is media 4 with the top bit set. Colour mode 258 does not fit in a byte, so this row
    // also shows that the mode is not cut to eight bits.
    QTest::newRow("mug media 4") << 22u << 0x84 << 1 << 258u << "/CMP2bse.bin";
    // Mode 300 still yields a name with the letter "P" here, unlike mode 7 on model 9, which
    // yields none.
    QTest::newRow("unknown mode") << 109u << 2 << 1 << 300u << "/CMPPrj.bin";
}

// The table is stored under the expected name and no other, so a loaded table proves that the
// mapper built that name. Rows with an empty name write no file and must still succeed, with IfNon
// set and no error code.
void TstClrMaTable::fileNames()
{
    QFETCH(uint, model);
    QFETCH(int, media);
    QFETCH(int, userMode);
    QFETCH(uint, mode);
    QFETCH(QString, name);
    CMapColorProfile* m = Mapper(model, uint8_t(media), uint8_t(userMode));
    QByteArray table = LevelTable();
    if (!name.isEmpty())
        QVERIFY(clrmatest::WriteFile(m_folder + name, table));
    const bool ok = m->SetColorMode(mode);
    QCOMPARE(m->IfNon, name.isEmpty());
    if (name.isEmpty()) {
        QVERIFY(ok); // no table needed: success
        QVERIFY(!m->m_pTable);
        QCOMPARE(m->m_ErrorCode, 0u);
    } else {
        QCOMPARE(QString::fromLatin1(m->pFileName), name);
        QVERIFY(m->m_pTable);
        // Version 37 loads the "z" file but is not the version asked for, so the call returns
        // false with code 20000 although m_pTable is set.
        QCOMPARE(ok, (mode >> 16) <= 36);
        QCOMPARE(m->m_ErrorCode, (mode >> 16) <= 36 ? 0u : 20000u);
    }
    // Among the rows without a table, model 100 alone takes the PT path; models 9, 3 and 16 stay
    // on the ordinary pass-through.
    QCOMPARE(m->m_bPT_Mode, name.isEmpty() && (model == 100));
}

void TstClrMaTable::loadsAndChecks()
{
    CMapColorProfile* m = Mapper(100, 0, 1);
    const QByteArray table = LevelTable();
    QVERIFY(clrmatest::WriteFile(m_folder + "/CMPPra.bin", table));
    QVERIFY(m->SetColorMode(7));
    QVERIFY(m->m_pTable);
    QVERIFY(!m->IfNon);
    QVERIFY(!m->m_bPT_Mode);
    // A table file is 107,813 bytes: 33 x 33 x 33 nodes of 3 bytes make 107,811, and 2 more bytes
    // follow them.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m->m_pTable), 107813), table);
    // A file longer than a table whose first 107,813 bytes check out loads.
    QVERIFY(clrmatest::WriteFile(m_folder + "/CMPPra.bin", table + QByteArray(87, '\x5A')));
    QVERIFY(m->SetColorMode(7));
    QVERIFY(m->m_pTable);

    // The check itself: sum modulo 256 against the key's complement.
    const uint8_t bytes[3] = {200, 100, 0}; // 300 % 256 = 44 = ~211
    QVERIFY(m->CheckSum(bytes, 3, 211));
    // The complement of 212 is 43, not 44, so the check fails. CheckSum sets code 13 itself, the
    // same code that a damaged file gives in refusesBadFiles.
    QVERIFY(!m->CheckSum(bytes, 3, 212));
    QCOMPARE(m->m_ErrorCode, 13u);
}

void TstClrMaTable::fallsBackToOlderVersions()
{
    CMapColorProfile* m = Mapper(100, 0, 1);
    // Versions 0 to 3 present, each with its own contents.
    const char* names[] = {"/CMPPra.bin", "/CMPP1ra.bin", "/CMPP2ra.bin", "/CMPP3ra.bin"};
    // Each version is XORed with its own number, so the loaded bytes show which file was taken.
    for (int v = 0; v < 4; ++v)
        QVERIFY(clrmatest::WriteFile(m_folder + names[v], LevelTable(v)));
    // Versions 5 and 4 are missing, so the search stops at 3. False does not mean that there is no
    // table here: one is loaded and usable, ColorTableVersion keeps the 5 that was asked for, and
    // pFileName names the file really opened.
    QVERIFY(!m->SetColorMode(7u | 5u << 16));
    QCOMPARE(m->m_ErrorCode, 20000u);
    QCOMPARE(int(m->ColorTableVersion), 5);
    QVERIFY(m->m_pTable);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m->m_pTable), 107813), LevelTable(3));
    QCOMPARE(QString::fromLatin1(m->pFileName), QString("/CMPP3ra.bin"));

    // Above 36: tried as "z" first, then downwards.
    QVERIFY(!m->SetColorMode(7u | 40u << 16));
    QCOMPARE(m->m_ErrorCode, 20000u);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m->m_pTable), 107813), LevelTable(3));
    QVERIFY(clrmatest::WriteFile(m_folder + "/CMPPzra.bin", LevelTable(36)));
    QVERIFY(!m->SetColorMode(7u | 37u << 16));
    // The "z" file is found at the first try, yet the call still reports 20000, because version 36
    // stands in for 37.
    QCOMPARE(m->m_ErrorCode, 20000u);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(m->m_pTable), 107813), LevelTable(36));

    // A version asked for that exists: true, even after earlier failures,
    // and the code of the last failure stays.
    QVERIFY(m->SetColorMode(7u | 2u << 16));
    // Since success does not clear the code, a caller has to judge a call by its return value and
    // read the code only after false.
    QCOMPARE(m->m_ErrorCode, 20000u);

    // Nothing at all: error 2, no table; the PT row switches to its own path.
    QVERIFY(!m->SetColorMode(6));
    QCOMPARE(m->m_ErrorCode, 2u);
    QVERIFY(!m->m_pTable);
    QVERIFY(m->IfNon);
    QVERIFY(m->m_bPT_Mode);
    // This call destroys the mapper behind m, which must not be used from here on.
    CMapColorProfile* t = Mapper(24, 0, 1);
    QVERIFY(!t->SetColorMode(6u | 3u << 16));
    // Versions 3 down to 0 are all missing, so the code is 2 and not 20000. The latter is kept for
    // the case where an older table was found.
    QCOMPARE(t->m_ErrorCode, 2u);
    QVERIFY(t->IfNon);
    QVERIFY(!t->m_bPT_Mode);
}

// Byte 107,810 is the last byte of the nodes and 107,812 the last of the file. Adding 1 to a
// single byte changes the sum or the value it is held against, so one altered byte anywhere in
// these places must be refused.
void TstClrMaTable::refusesBadFiles_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("changeAt"); // -1: none
    QTest::newRow("one byte short") << 107812 << -1;
    QTest::newRow("empty") << 0 << -1;
    QTest::newRow("first node changed") << 107813 << 0;
    QTest::newRow("last node changed") << 107813 << 107810;
    QTest::newRow("last byte changed") << 107813 << 107812;
}

void TstClrMaTable::refusesBadFiles()
{
    QFETCH(int, length);
    QFETCH(int, changeAt);
    QByteArray table = LevelTable();
    if (changeAt >= 0)
        table[changeAt] = char(uint8_t(table[changeAt]) + 1);
    // Cutting comes after the change, so the position always refers to a full table. Length 0
    // leaves a file that exists but is empty.
    table.truncate(length);
    CMapColorProfile* m = Mapper(24, 0, 1);
    QVERIFY(clrmatest::WriteFile(m_folder + "/CMPPsf.bin", table));
    QVERIFY(!m->SetColorMode(1));
    // A file that opens but fails its checks gives 13; a file that is not there gives 2.
    QCOMPARE(m->m_ErrorCode, 13u);
    QVERIFY(!m->m_pTable);
    QVERIFY(m->IfNon);
}

// The query counts upwards and returns the first version whose file is missing: 0 if the base file
// is absent, 3 if versions 0, 1, 2 and 5 exist, and -1 once 0 to 36 are all present. The files
// hold a single "x", so presence is enough and no contents are checked.
void TstClrMaTable::versionQuery()
{
    CMapColorProfile* m = Mapper(100, 0, 1);
    QCOMPARE(m->GetMaxCTVersion(7), 0); // base missing
    for (const char* n : {"/CMPPra.bin", "/CMPP1ra.bin", "/CMPP2ra.bin", "/CMPP5ra.bin"})
        QVERIFY(clrmatest::WriteFile(m_folder + n, QByteArray("x")));
    QCOMPARE(m->GetMaxCTVersion(7), 3); // the gap at 3 counts, not version 5
    for (int v = 1; v <= 36; ++v) {
        // Adding 86 maps 11 to 97, which is "a", and 36 to 122, which is "z". Version 10 needs its
        // own branch because it is written "0".
        const char c = v <= 9 ? char('0' + v) : (v == 10 ? '0' : char(v + 86));
        QVERIFY(clrmatest::WriteFile(m_folder + "/CMPP" + QChar(c) + "ra.bin", QByteArray("x")));
    }
    QCOMPARE(m->GetMaxCTVersion(7), -1);
    // The query loads nothing.
    QVERIFY(!m->m_pTable);
    CMapColorProfile* card = Mapper(16, 0, 1);
    QCOMPARE(card->GetMaxCTVersion(0), 0); // colour mode 0 has no table
}

void TstClrMaTable::folderAndFading()
{
    CMapColorProfile* m = Mapper(24, 0, 1);
    const QByteArray folder = m_folder.toLocal8Bit();
    // A null folder sets code 3 and leaves the former path in place, as the next two lines check.
    m->CMSetTablePath(nullptr);
    QCOMPARE(m->m_ErrorCode, 3u);
    QCOMPARE(QByteArray(m->pPath), folder);
    // A folder that does not fit is refused the same way, never copied in part.
    const QByteArray tooLong(600, 'a');
    // Without this reset the 3 left by the null folder would let the next check pass even if the
    // long folder set no code.
    m->m_ErrorCode = 0;
    m->CMSetTablePath(tooLong.constData());
    QCOMPARE(m->m_ErrorCode, 3u);
    QCOMPARE(QByteArray(m->pPath), folder);
    // A folder that fits but leaves no room for the file name: no table opens.
    const QByteArray nearly = "/" + QByteArray(505, 'b');
    m->CMSetTablePath(nearly.constData());
    QCOMPARE(QByteArray(m->pPath), nearly);
    QVERIFY(!m->SetColorMode(1));
    // The full file name cannot be formed, and the caller sees the same code as for a missing
    // file.
    QCOMPARE(m->m_ErrorCode, 2u);

    struct Case { int top, btn, effTop, effBot, sTop, sBot; int eTop, eBtn, eEffTop, eEffBot; };
    // Negative lengths become 0, and an effective length is held within its band. In the first
    // case a top of -5 becomes 0, which pulls the effective 20 down to 0 as well. In the second,
    // 50 is cut to the top band's 30, while 20 fits within the bottom 40 and stays.
    const Case cases[] = {{-5, 10, 20, -1, 100, 200, 0, 10, 0, 0}, {30, 40, 50, 20, 128, 128, 30, 40, 30, 20}};
    for (const Case& c : cases) {
        m->SetFadingLength(c.top, c.btn, c.effTop, c.effBot, uint8_t(c.sTop), uint8_t(c.sBot));
        QCOMPARE(m->m_FadingTop, c.eTop);
        QCOMPARE(m->m_FadingBtn, c.eBtn);
        QCOMPARE(m->m_Fading_EffPxTop, c.eEffTop);
        QCOMPARE(m->m_Fading_EffPxBot, c.eEffBot);
        QCOMPARE(int(m->m_Fading_StartValTop), c.sTop);
        QCOMPARE(int(m->m_Fading_StartValBot), c.sBot);
    }
}

void TstClrMaTable::interpolation()
{
    CMapColorProfile m;
    // The first index is the weight and the second the node value, so an entry is their product: 8
    // x 255 = 2040. Weight 0 must give 0 for all values.
    QCOMPARE(int(m.pTB_256_8[8][255]), 2040);
    for (int v = 0; v < 256; ++v)
        QCOMPARE(int(m.pTB_256_8[0][v]), 0);
    QCOMPARE(m.pTB1089[32], 32u * 1089u);
    QCOMPARE(m.pTB33[32], 32u * 33u);

    // A table of scattered node values.
    std::vector<uint8_t> t(107811);
    // 251 is prime, so no value repeats within 251 entries in a row. Neighbouring nodes therefore
    // differ, and a wrong node or channel changes the result.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = uint8_t((i * 7919 + 13) % 251);
    // Red is the fastest index, green steps by 33 nodes and blue by 1089, with three ink bytes to
    // a node. Node (1, 2, 3) starts at 3 x (3267 + 66 + 1) = 10002.
    auto node = [&](int r, int g, int b, int k) { return int(t[3 * (1089 * b + 33 * g + r) + k]); };
    auto interp = [&](int r, int g, int b) {
        uint8_t src[3] = {uint8_t(r), uint8_t(g), uint8_t(b)}, dst[3];
        m.Interp33To256(dst, src, t.data());
        return Triple{dst[0], dst[1], dst[2]};
    };
    // A level splits into a grid index, level / 8, and a fraction, level % 8. From the base node
    // the axes are stepped in order of falling fraction, and the four nodes passed are weighted by
    // the differences. Fractions 5, 3, 1 give 8 - 5 = 3, 5 - 3 = 2, 3 - 1 = 2 and 1. The weights
    // sum to 8, hence the shift by 3.
    for (int k = 0; k < 3; ++k) {
        QCOMPARE(interp(0, 0, 0)[k], node(0, 0, 0, k));
        QCOMPARE(interp(8, 16, 24)[k], node(1, 2, 3, k));
        // Level 255 has index 31 and fraction 7 but must give the last node exactly, or full white
        // would never reach its own table entry. Level 254 below is still blended, with weights 2
        // and 6.
        QCOMPARE(interp(255, 255, 255)[k], node(32, 32, 32, k));
        QCOMPARE(interp(254, 0, 0)[k], (2 * node(31, 0, 0, k) + 6 * node(32, 0, 0, k)) >> 3);
        // fractions 3, 5, 1: order 1, 0, 2; weights 3, 2, 2, 1
        QCOMPARE(interp(3, 5, 1)[k],
                 (3 * node(0, 0, 0, k) + 2 * node(0, 1, 0, k) + 2 * node(1, 1, 0, k) + 1 * node(1, 1, 1, k)) >> 3);
        // fractions 6, 2, 6: ties keep the axis order, 0 then 2
        QCOMPARE(interp(14, 2, 6)[k],
                 (2 * node(1, 0, 0, k) + 0 * node(2, 0, 0, k) + 4 * node(2, 0, 1, k) + 2 * node(2, 1, 1, k)) >> 3);
    }
    // Equal fractions of 4 between node values 10 and 11: the half is
    // dropped; the 17-point form rounds it up.
    std::vector<uint8_t> two(107811, 10);
    // Only node (1, 1, 1) holds 11. At level 4 on all axes the sum is 4 x 10 + 4 x 11 = 84, and 84
    // >> 3 = 10.
    for (int k = 0; k < 3; ++k)
        two[3 * (1089 + 33 + 1) + k] = 11;
    uint8_t src[3] = {4, 4, 4}, dst[3];
    m.Interp33To256(dst, src, two.data());
    QCOMPARE(int(dst[0]), 10);
    // 17 x 17 x 17 nodes of 3 bytes make 14,739. The grid step is 16 here, so level 8 is the
    // midpoint: 8 x 10 + 8 x 11 = 168, which is 10.5 sixteenths-weighted and comes out as 11.
    std::vector<uint8_t> t17(14739, 10);
    for (int k = 0; k < 3; ++k)
        t17[3 * (289 + 17 + 1) + k] = 11;
    uint8_t src17[3] = {8, 8, 8};
    m.Interp17To256(dst, src17, t17.data());
    QCOMPARE(int(dst[0]), 11);
    uint8_t top[3] = {255, 255, 255};
    // The last node, (16, 16, 16), gets a value found nowhere else, to show that level 255 reaches
    // it exactly on this grid too.
    t17[3 * (289 * 16 + 17 * 16 + 16)] = 77;
    m.Interp17To256(dst, top, t17.data());
    QCOMPARE(int(dst[0]), 77);
}

void TstClrMaTable::passThroughLayouts_data()
{
    // The data mode is a set of bits: 1 writes separate planes, 2 leaves out the complement, 4
    // reads XRGB, 8 reads RGB, 16 puts cyan first, and 32 reads BGRX. With none set the source is
    // BGR and slot 0 is yellow, 255 - 10 = 245.
    QTest::addColumn<int>("dataMode");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rowStride");   // of the destination
    QTest::addColumn<int>("planeStride"); // 0: interleaved
    QTest::addColumn<Triple>("first");    // destination slots 0, 1, 2 of pixel 0
    // pixel 0 of every source: red 30, green 20, blue 10
    QTest::newRow("0") << 0 << 5 << 16 << 0 << Triple{245, 235, 225};
    QTest::newRow("light") << 2 << 4 << 12 << 0 << Triple{10, 20, 30};
    QTest::newRow("cyan first") << 16 << 5 << 16 << 0 << Triple{225, 235, 245};
    QTest::newRow("planar 5") << 1 << 5 << 8 << 8 << Triple{245, 235, 225};
    QTest::newRow("rgb source") << 8 << 3 << 12 << 0 << Triple{245, 235, 225};
    QTest::newRow("xrgb source") << 4 << 3 << 12 << 0 << Triple{245, 235, 225};
    // 36 sets both 32 and 4, and the source is then read as BGRX.
    QTest::newRow("bgrx wins") << 36 << 3 << 12 << 0 << Triple{245, 235, 225};
}

void TstClrMaTable::passThroughLayouts()
{
    QFETCH(int, dataMode);
    QFETCH(int, width);
    QFETCH(int, rowStride);
    QFETCH(int, planeStride);
    QFETCH(Triple, first);
    const int jmp = (dataMode & (4 | 32)) ? 4 : 3;
    // Rows are padded to a multiple of four bytes: five pixels of three bytes take 15 and become
    // 16.
    const int srcStride = (width * jmp + 3) / 4 * 4;
    const int h = 2;
    std::vector<uint8_t> src(size_t(srcStride * h), 0);
    auto put = [&](int row, int i, int r, int g, int b) {
        uint8_t* p = &src[size_t(row * srcStride + i * jmp)];
        // Bit 32 is tested before bit 4, so that mode 36 builds a BGRX source. The filler byte 99
        // would show up as ink 156 if it were taken for a colour.
        if (dataMode & 32) {
            p[0] = uint8_t(b); p[1] = uint8_t(g); p[2] = uint8_t(r); p[3] = 99;
        } else if (dataMode & 4) {
            p[0] = 99; p[1] = uint8_t(r); p[2] = uint8_t(g); p[3] = uint8_t(b);
        } else if (dataMode & 8) {
            p[0] = uint8_t(r); p[1] = uint8_t(g); p[2] = uint8_t(b);
        } else {
            p[0] = uint8_t(b); p[1] = uint8_t(g); p[2] = uint8_t(r);
        }
    };
    put(0, 0, 30, 20, 10);
    // The second row starts with the same colour, so a wrong row step in the source or the
    // destination shows up.
    put(1, 0, 30, 20, 10);
    CMapColorProfile m; // fresh: no table, pass-through
    const size_t dstSize = size_t(planeStride ? 3 * planeStride * h : rowStride * h);
    std::vector<uint8_t> dst(dstSize + 8, 0xEE);
    QVERIFY(m.Convert(src.data(), dst.data(), uint32_t(srcStride), uint32_t(width), uint32_t(h), uint8_t(dataMode)));
    QVERIFY(m.IfNon);
    for (int row = 0; row < h; ++row) {
        for (int k = 0; k < 3; ++k) {
            // In planar output each plane holds all its rows before the next plane begins. Plane
            // 2, row 1 of the planar case is at 2 x 8 x 2 + 8 = 40.
            const size_t at = planeStride ? size_t(k * planeStride * h + row * planeStride) : size_t(row * rowStride + k);
            QCOMPARE(int(dst[at]), first[k]);
        }
    }
    for (size_t i = dstSize; i < dst.size(); ++i)
        QCOMPARE(int(dst[i]), 0xEE);
}

void TstClrMaTable::photoRowsWithoutTable()
{
    struct Case { uint32_t model; int white, black, mid; };
    // R227 curve (row 31) ends at 199: white 255 - 199 = 56, black 255;
    // entry 128 is 111 -> 144. ForPT (row 100) entry 128 is 135 -> 120. Rows
    // 36 and 37 print the plain complement.
    const Case cases[] = {{31, 56, 255, 144}, {100, 0, 255, 120}, {36, 0, 255, 127}, {37, 0, 255, 127}};
    for (const Case& c : cases) {
        CMapColorProfile* m = Mapper(c.model, 0, 1);
        // The false result is expected and not checked: the failed load is what puts these rows on
        // the PT path, where the curve is applied first and the complement taken after it.
        m->SetColorMode(6); // no file: no table, PT path
        QVERIFY(m->m_bPT_Mode);
        const std::vector<Triple> got = ConvertRow(*m, {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}}, 0);
        QCOMPARE(got, (std::vector<Triple>{{c.white, c.white, c.white}, {c.black, c.black, c.black}, {c.mid, c.mid, c.mid}}));
    }
}

void TstClrMaTable::tablePath()
{
    CMapColorProfile* m = Mapper(24, 0, 1);
    QVERIFY(clrmatest::WriteFile(m_folder + "/CMPPsf.bin", LevelTable()));
    QVERIFY(m->SetColorMode(1));
    // The level table gives levels back below 248; 250 lies between 248 and
    // 255: (6 x 248 + 2 x 255) >> 3 = 249; 254 -> 253.
    const std::vector<Triple> got = ConvertRow(*m, {{30, 20, 10}, {250, 254, 255}, {30, 20, 10}}, 2);
    // Data mode 2 returns the table values without the complement, yellow first, so (250, 254,
    // 255) comes back as 255, 253, 249. The first colour returns after another one and must give
    // the same result again.
    QCOMPARE(got, (std::vector<Triple>{{10, 20, 30}, {255, 253, 249}, {10, 20, 30}}));
    QCOMPARE(ConvertRow(*m, {{30, 20, 10}}, 16), (std::vector<Triple>{{225, 235, 245}}));

    // Row 107 lifts the shadows of a dark image before the lookup: 0 -> 16.
    CMapColorProfile* dark = Mapper(107, 0, 1);
    QVERIFY(clrmatest::WriteFile(m_folder + "/CMPPrh.bin", LevelTable()));
    QVERIFY(dark->SetColorMode(1));
    // Two of three pixels are black, about 67 %, which is over the 40 % limit, so the lift applies
    // to the whole image and 20 becomes 35 as well.
    QCOMPARE(ConvertRow(*dark, {{0, 0, 0}, {0, 0, 0}, {20, 20, 20}}, 2),
             (std::vector<Triple>{{16, 16, 16}, {16, 16, 16}, {35, 35, 35}}));
    // One black pixel in three is about 33 %, under both limits, so the levels stay as they are.
    QCOMPARE(ConvertRow(*dark, {{0, 0, 0}, {200, 200, 200}, {200, 200, 200}}, 2),
             (std::vector<Triple>{{0, 0, 0}, {200, 200, 200}, {200, 200, 200}}));
}

// The "3 um5" row is the baseline, the plain complement: (200, 150, 100) gives 155, 105, 55. The
// "10 um10" row differs from it only by the rounding of hue and lightness. For (255, 0, 2) the hue
// becomes 0, so the blue of 2 is lost and yellow rises from 253 to 255.
void TstClrMaTable::skinTonePath_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("userMode");
    QTest::addColumn<std::vector<Triple>>("ink"); // yellow, magenta, cyan
    // The pixels: (200, 150, 100) at hue 30, (230, 180, 160), gray 128, white,
    // (10, 20, 30), (255, 0, 2) at hue 359.53 (taken as 0), (90, 60, 40).
    QTest::newRow("3 um1") << 3 << 1
                           << std::vector<Triple>{{134, 81, 48}, {83, 61, 22}, {112, 112, 112}, {0, 0, 0},
                                                  {208, 224, 239}, {224, 224, 0}, {206, 175, 144}};
    QTest::newRow("9 um9") << 9 << 9
                           << std::vector<Triple>{{177, 134, 63}, {113, 96, 30}, {144, 144, 144}, {0, 0, 0},
                                                  {237, 243, 249}, {255, 255, 33}, {225, 214, 188}};
    // Neutral variants still round hue and lightness.
    QTest::newRow("10 um10") << 10 << 10
                             << std::vector<Triple>{{154, 105, 55}, {97, 77, 25}, {127, 127, 127}, {0, 0, 0},
                                                    {224, 235, 245}, {255, 255, 0}, {216, 196, 167}};
    // User mode 5 takes the plain table path.
    QTest::newRow("3 um5") << 3 << 5
                           << std::vector<Triple>{{155, 105, 55}, {95, 75, 25}, {127, 127, 127}, {0, 0, 0},
                                                  {225, 235, 245}, {253, 255, 0}, {215, 195, 165}};
}

void TstClrMaTable::skinTonePath()
{
    QFETCH(int, model);
    QFETCH(int, userMode);
    QFETCH(std::vector<Triple>, ink);
    CMapColorProfile* m = Mapper(uint32_t(model), 0, uint8_t(userMode));
    const char* name = model == 3 ? "/CMPPda.bin" : (model == 9 ? "/CMPPpc.bin" : "/CMPPdb.bin");
    QVERIFY(clrmatest::WriteFile(m_folder + name, LevelTable()));
    QVERIFY(m->SetColorMode(model == 9 ? 3 : 1)); // row 9: 3 becomes 1
    // The order must match the ink lists of the data rows, which are compared by position.
    const std::vector<Rgb> px = {{200, 150, 100}, {230, 180, 160}, {128, 128, 128}, {255, 255, 255},
                                 {10, 20, 30},    {255, 0, 2},     {90, 60, 40}};
    const std::vector<Triple> got = ConvertRow(*m, px, 0);
    QVERIFY2(got == ink, Show(got).constData());
    // Repeats and alternations: every pixel is the lookup of its own colour.
    const std::vector<Triple> again = ConvertRow(*m, {px[4], px[4], px[0], px[4]}, 0);
    QCOMPARE(again, (std::vector<Triple>{ink[4], ink[4], ink[0], ink[4]}));
}

void TstClrMaTable::nullBuffers()
{
    CMapColorProfile m;
    uint8_t buf[12] = {};
    QVERIFY(!m.Convert(buf, nullptr, 12, 4, 1, 0));
    QCOMPARE(m.m_ErrorCode, 13u);
    // Cleared so that the second 13 can only come from the second call.
    m.m_ErrorCode = 0;
    QVERIFY(!m.Convert(nullptr, buf, 12, 4, 1, 0));
    QCOMPARE(m.m_ErrorCode, 13u);
    QCOMPARE(int(buf[0]), 0);
}

void TstClrMaTable::curves()
{
    // All generators share this signature, so one loop can put them through the same checks.
    typedef bool (CMapColorProfile::*Gen)(uint8_t*, uint8_t*, uint8_t*);
    struct Curve { const char* name; Gen gen; int e[10]; };
    const int at[10] = {0, 1, 32, 64, 128, 192, 248, 252, 254, 255};
    const Curve curves[] = {
        {"RGBCurve", &CMapColorProfile::RGBCurve, {7, 14, 63, 92, 138, 176, 225, 239, 249, 254}},
        {"ForPT", &CMapColorProfile::RGBCurve_ForPT, {0, 8, 58, 88, 135, 174, 225, 240, 249, 255}},
        {"Brisa", &CMapColorProfile::RGBCurve_Brisa, {1, 3, 47, 81, 132, 173, 215, 222, 229, 254}},
        {"Test", &CMapColorProfile::RGBCurve_Test, {1, 3, 53, 92, 145, 176, 213, 221, 230, 254}},
        {"R227", &CMapColorProfile::RGBCurve_R227, {0, 2, 47, 74, 111, 142, 178, 190, 196, 199}},
        {"R837", &CMapColorProfile::RGBCurve_R837, {76, 79, 128, 149, 181, 208, 233, 245, 251, 255}},
        {"Invert", &CMapColorProfile::RGBCurve_Invert, {0, 1, 32, 64, 128, 192, 248, 252, 254, 255}},
    };
    CMapColorProfile m;
    for (const Curve& c : curves) {
        uint8_t r[256], g[256], b[256];
        QVERIFY((m.*c.gen)(r, g, b));
        for (int i = 0; i < 10; ++i) {
            QVERIFY2(int(r[at[i]]) == c.e[i], qPrintable(QString("%1[%2] = %3").arg(c.name).arg(at[i]).arg(r[at[i]])));
            // Each of these generators fills the three channels with the same curve, so the
            // expected list is needed only once.
            QCOMPARE(g[at[i]], r[at[i]]);
            QCOMPARE(b[at[i]], r[at[i]]);
        }
        // A null curve: error 8, the others untouched.
        uint8_t keepR[256], keepB[256];
        std::memset(keepR, 0xAB, 256);
        std::memset(keepB, 0xAB, 256);
        m.m_ErrorCode = 0;
        // Red and blue are valid and only green is null. Red must stay at 0xAB too, so the
        // pointers have to be checked before the first write.
        QVERIFY(!(m.*c.gen)(keepR, nullptr, keepB));
        QCOMPARE(m.m_ErrorCode, 8u);
        QCOMPARE(int(keepR[100]), 0xAB);
        QCOMPARE(int(keepB[0]), 0xAB);
    }
    uint8_t r[256], g[256], b[256], br[256];
    m.RGBCurve_R227(r, g, b);
    const int ramp[] = {181, 184, 187, 190, 193, 196};
    // From 248, where the curve is 178, it climbs by 3 an entry: 181 at 249 up to 199 at 255.
    for (int i = 0; i < 6; ++i)
        QCOMPARE(int(r[249 + i]), ramp[i]);
    // Classic lies above Brisa in the lower entries and meets it from 197.
    m.RGBCurve_Brisa(br, g, b);
    // Red of Brisa was kept in its own array, because this call overwrites r, g and b.
    m.RGBCurve_Classic(r, g, b);
    QCOMPARE(int(r[16]), 30);
    QCOMPARE(int(br[16]), 25);
    QCOMPARE(int(r[32]), 53);
    for (int i = 197; i < 256; ++i)
        QCOMPARE(r[i], br[i]);
}

void TstClrMaTable::curveFileAndShadowLift()
{
    CMapColorProfile m;
    uint8_t r[256], g[256], b[256];
    const QString file = tessel::DiagnosticsFolder() + "/RGB_Curve.raw";
    // The path lies outside the test's own folder, so a file from elsewhere could be there. It is
    // removed first so that the missing-file case, which succeeds with an unchanged curve, is
    // really tested.
    QFile::remove(file);
    QVERIFY(m.RGBCurve_Table(r, g, b));
    QCOMPARE(int(r[200]), 200);
    QVERIFY(QDir().mkpath(tessel::DiagnosticsFolder()));
    struct Case { QByteArray bytes; int e0, e255; };
    QByteArray ramp(768, '\0');
    for (int i = 0; i < 768; ++i)
        ramp[i] = char(i % 256);
    // A file needs 3 x 256 = 768 bytes. 700 bytes count as too short and give the identity, 0 to
    // 255. Values from a full file are held between 7 and 254, so a file of zeros gives 7 and one
    // of 0xFF gives 254.
    const Case cases[] = {{QByteArray(700, '\xFF'), 0, 255}, {QByteArray(768, '\xFF'), 254, 254},
                          {QByteArray(768, '\0'), 7, 7},      {ramp, 7, 254}};
    for (const Case& c : cases) {
        QVERIFY(clrmatest::WriteFile(file, c.bytes));
        QVERIFY(m.RGBCurve_Table(r, g, b));
        QCOMPARE(int(r[0]), c.e0);
        QCOMPARE(int(b[255]), c.e255);
    }
    // A file left behind would change what RGBCurve_Table returns to later users of that folder.
    QVERIFY(QFile::remove(file));

    // Shadow lift: dark when more than 40 % of a channel is at most 20 (or
    // more than 55 % at most 40). 10 pixels: 4 black keep the identity.
    auto lift = [&](int black, int darkRed) {
        std::vector<Rgb> px;
        for (int i = 0; i < 10; ++i)
            px.push_back(i < black ? Rgb{0, 0, 0} : (i < black + darkRed ? Rgb{20, 255, 255} : Rgb{255, 255, 255}));
        std::vector<uint8_t> src = clrmatest::BgrRow(px);
        // The arguments after the size are the bytes per pixel, 3, and the places of red, green
        // and blue within a pixel, 2, 1 and 0, as the row is in BGR order.
        m.ModifyRGBCurve(src.data(), uint32_t(src.size()), 10, 1, 3, 2, 1, 0, r, g, b);
        return int(g[0]);
    };
    // Four of ten is exactly 40 %, and the limit must be exceeded, so nothing is lifted; five of
    // ten is enough.
    QCOMPARE(lift(4, 0), 0);
    QCOMPARE(lift(5, 0), 16);
    QCOMPARE(lift(0, 5), 16); // red alone decides, and lifts all three
    // These lines read the curves left by the last call of lift and must follow it directly. The
    // lift shrinks with the level: 16 at 0, 15 at 20, 13 at 40, 8 at 128 and none at 255.
    QCOMPARE(int(r[20]), 35);
    QCOMPARE(int(r[40]), 53);
    QCOMPARE(int(r[128]), 136);
    QCOMPARE(int(r[255]), 255);
    QVERIFY(m.ModifyRGBCurve(nullptr, 0, 0, 0, 3, 2, 1, 0, r, g, b)); // empty image: identity
    QCOMPARE(int(r[0]), 0);
}

// Without a table the ink is 255 minus the weighted gray. With one, a tone curve may act on the
// gray first: on model 16, 39 becomes 20 and prints as 235, while model 35 leaves 39 alone and
// prints 216.
void TstClrMaTable::gray_data()
{
    QTest::addColumn<uint>("model");
    QTest::addColumn<int>("media");
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<std::vector<Rgb>>("pixels");
    QTest::addColumn<std::vector<int>>("ink");
    // no table: red is (765 + 5) / 10 = 77 -> 178; blue 5 -> (5 + 5) / 10 = 1
    QTest::newRow("no table") << 24u << 2 << false
                              << std::vector<Rgb>{{255, 0, 0}, {0, 0, 5}, {255, 255, 255}, {0, 0, 0}}
                              << std::vector<int>{178, 254, 0, 255};
    // table, row 16: tone 39 -> 20, 128 -> 116, 66 -> 49, 120 -> 108, 174 -> 167, 228 -> 226
    QTest::newRow("table 16") << 16u << 2 << true
                              << std::vector<Rgb>{{39, 39, 39}, {128, 128, 128}, {66, 66, 66}, {120, 120, 120},
                                                  {174, 174, 174}, {228, 228, 228}}
                              << std::vector<int>{235, 139, 206, 147, 88, 29};
    QTest::newRow("table 35 identity") << 35u << 2 << true << std::vector<Rgb>{{39, 39, 39}, {128, 128, 128}}
                                       << std::vector<int>{216, 127};
    // Media 3 with the top bit set goes through the gray path and its tone curve, just like media
    // 2. Plain media 3 on the same model is covered in secondPlane, where level 55 prints as ink
    // 200 with no tone curve.
    QTest::newRow("mug on 16") << 16u << 0x83 << true << std::vector<Rgb>{{39, 39, 39}} << std::vector<int>{235};
}

void TstClrMaTable::gray()
{
    QFETCH(uint, model);
    QFETCH(int, media);
    QFETCH(bool, withTable);
    QFETCH(std::vector<Rgb>, pixels);
    QFETCH(std::vector<int>, ink);
    CMapColorProfile* m = Mapper(model, uint8_t(media), 1);
    if (withTable)
        QVERIFY(clrmatest::WriteFile(m_folder + (model == 16 ? "/CMPPca.bin" : "/CMPP"), LevelTable()));
    // Without the file the load fails and returns false, but the conversion below must still
    // produce gray.
    QCOMPARE(m->SetColorMode(1), withTable);
    m->SetFadingLength(1, 1, 1, 1, 0, 0); // never applied to gray media
    const std::vector<Triple> got = ConvertRow(*m, pixels, 0);
    for (size_t i = 0; i < pixels.size(); ++i)
        QCOMPARE(got[i], (Triple{ink[i], ink[i], ink[i]}));
}

void TstClrMaTable::secondPlane()
{
    auto planar = [](CMapColorProfile& m, Triple first, bool color, bool inv) {
        uint8_t buf[24] = {};
        buf[0] = uint8_t(first[0]);
        // The two forms lay out the six planes of 4 bytes differently. In colour the first three
        // lie at 0, 4 and 8 and the second set follows at 12, 16 and 20. In the gray pass each
        // second plane lies right behind its first, so the sources are at 0, 8 and 16 and the
        // results at 4, 12 and 20.
        buf[color ? 4 : 8] = uint8_t(first[1]);
        buf[color ? 8 : 16] = uint8_t(first[2]);
        m.DoSecondPlane(buf, 1, 1, 4, false, inv, color);
        return color ? Triple{buf[12], buf[16], buf[20]} : Triple{buf[4], buf[12], buf[20]};
    };
    CMapColorProfile m;
    m.SetModelTypeMode(24, 4, 1);
    QCOMPARE(planar(m, {200, 200, 200}, true, false), (Triple{152, 159, 166}));
    QCOMPARE(planar(m, {100, 100, 100}, true, false), (Triple{0, 0, 0}));
    // gray pass: 200 -> 175, 95 -> 0, 249 -> 255; light-high 55 (ink 200) -> 80
    QCOMPARE(planar(m, {200, 95, 249}, false, false), (Triple{175, 0, 255}));
    QCOMPARE(planar(m, {55, 55, 55}, false, true), (Triple{80, 80, 80}));
    m.SetModelTypeMode(35, 4, 1);
    QCOMPARE(planar(m, {160, 160, 160}, true, false), (Triple{70, 70, 70}));
    m.SetModelTypeMode(35, 0x84, 1);
    // With the weights 9, 1 and 1 out of 11, 255 gives 208.6 and 23.2, rounded to 209 and 23.
    QCOMPARE(planar(m, {255, 0, 0}, true, false), (Triple{209, 23, 23})); // mug: the 9:1:1 mix
    QCOMPARE(planar(m, {200, 95, 249}, false, false), (Triple{200, 95, 249})); // mug gray: a copy

    // Through the conversion: media 3 on row 16 writes a second image behind
    // the first (interleaved, 3-byte source) and nothing beyond it.
    CMapColorProfile* g = Mapper(16, 3, 1);
    QVERIFY(clrmatest::WriteFile(m_folder + "/CMPPca.bin", LevelTable()));
    QVERIFY(g->SetColorMode(1));
    const std::vector<Rgb> px = {{55, 55, 55}, {200, 200, 200}, {0, 0, 0}};
    std::vector<uint8_t> src = clrmatest::BgrRow(px);
    // The second image starts one full source size after the first, so the buffer holds two images
    // and 8 guard bytes.
    std::vector<uint8_t> dst(src.size() * 2 + 8, 0xEE);
    g->Convert(src.data(), dst.data(), uint32_t(src.size()), 3, 1, 0);
    // ink 200 -> 175; ink 55 -> 0; ink 255 -> 255
    const int first[] = {200, 55, 255};
    const int second[] = {175, 0, 255};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(int(dst[size_t(3 * i + k)]), first[i]);
            QCOMPARE(int(dst[src.size() + size_t(3 * i + k)]), second[i]);
        }
    for (size_t i = 2 * src.size(); i < dst.size(); ++i)
        QCOMPARE(int(dst[i]), 0xEE);
}

void TstClrMaTable::fading()
{
    // W = 10, H = 20, interleaved rows of 32 bytes: 5 % of 32 is 2, 20 % is 6.
    const uint32_t W = 10, H = 20, stride = 32;
    // In each row 10 samples are 255, the next dense ones are 200 and the rest are 20, while the 2
    // padding bytes stay 0. With dense = 20, column 0 is a peak sample and column 15 a 200 sample,
    // which the checks below rely on.
    auto image = [&](int dense) {
        std::vector<uint8_t> img(stride * H, 0);
        for (uint32_t r = 0; r < H; ++r)
            for (int i = 0; i < 30; ++i)
                img[r * stride + i] = uint8_t(i < 10 ? 255 : (i < 10 + dense ? 200 : 20));
        return img;
    };
    CMapColorProfile m;
    {
        // Top 10, ramp 4, start 128, peak 255: rows 0 to 6 at 128/255 (200 ->
        // 100), rows 7 to 9 at 159.75, 191.5, 223.25 (125, 150, 175).
        std::vector<uint8_t> img = image(20);
        // The band is 10 rows, but only its inner 4 form the ramp, in steps of (255 - 128) / 4 =
        // 31.75; the rows nearer the edge stay at the start value.
        m.DoFadingImage(img.data(), W, H, stride, true, 10, 0, 4, 0, 128, 128);
        const int expect[] = {100, 100, 100, 100, 100, 100, 100, 125, 150, 175, 200, 200};
        for (int r = 0; r < 12; ++r)
            QCOMPARE(int(img[size_t(r) * stride + 15]), expect[r]);
        QCOMPARE(int(img[0]), 128); // 255 * 128/255
        QCOMPARE(int(img[30]), 0);  // row padding untouched
    }
    {
        // Bottom 5 with the ramp over the whole band: row 19 takes 128/255.
        std::vector<uint8_t> img = image(20);
        // The bottom band mirrors the top: the edge row 19 is the weakest and the level rises
        // inwards by 127 / 5 = 25.4 a row. Row 14 is the first outside the band.
        m.DoFadingImage(img.data(), W, H, stride, true, 0, 5, 0, 5, 128, 128);
        QCOMPARE(int(img[19 * stride + 15]), 100);
        QCOMPARE(int(img[15 * stride + 15]), 180); // 200 x (128 + 4 x 127/5) / 255
        QCOMPARE(int(img[14 * stride + 15]), 200);
        QCOMPARE(int(img[0 * stride + 15]), 200);
    }
    {
        // Not dense: only 5 of the 30 samples are at 128 or more (6 needed).
        std::vector<uint8_t> img(stride * H, 0);
        // The limit of 6 is 20 % of the 32-byte stride rounded down, not a share of the 30
        // samples.
        for (uint32_t r = 0; r < H; ++r)
            for (int i = 0; i < 5; ++i)
                img[r * stride + i] = 255;
        const std::vector<uint8_t> before = img;
        m.DoFadingImage(img.data(), W, H, stride, true, 10, 10, 0, 0, 128, 128);
        QCOMPARE(img, before);
    }
    {
        // Start value above the peak: unchanged. Bands longer than the image
        // are clipped to it.
        std::vector<uint8_t> img(stride * H, 240);
        const std::vector<uint8_t> before = img;
        // A start value of 250 over a peak of 240 would strengthen the ink instead of fading it,
        // so the band is left alone.
        m.DoFadingImage(img.data(), W, H, stride, true, 5, 5, 0, 0, 250, 250);
        QCOMPARE(img, before);
        // The scale is relative to the peak, not to 255: 240 x 120 / 240 = 120. With a ramp length
        // of 0 all rows of the band get this same factor.
        m.DoFadingImage(img.data(), W, H, stride, true, 50, 0, 0, 0, 120, 120);
        QCOMPARE(int(img[19 * stride]), 120);
    }
    {
        // Planar: the density of a row counts all three planes. Only planes 1
        // and 2 carry dense samples (20 of 30 at 200).
        const uint32_t S = 12, P = S * H;
        std::vector<uint8_t> img(3 * P, 10);
        for (uint32_t r = 0; r < H; ++r)
            for (uint32_t i = 0; i < W; ++i)
                img[P + r * S + i] = img[2 * P + r * S + i] = 200;
        // The peak of 200 is taken over the three planes together, so the faint plane 0 is scaled
        // by the same 100 / 200 and the colour balance holds.
        m.DoFadingImage(img.data(), W, H, 30, false, 2, 0, 0, 0, 100, 100);
        QCOMPARE(int(img[P]), 100);      // 200 * 100 / 200
        QCOMPARE(int(img[0]), 5);        // 10 * 0.5
        QCOMPARE(int(img[P + 2 * S]), 200); // row 2 outside the band
    }
}

void TstClrMaTable::fadingThroughConvert()
{
    // Card row 16 without a table: black rows print full ink, so the bands
    // are dense with peak 255.
    const uint32_t W = 8, H = 12, stride = 24;
    std::vector<uint8_t> src(stride * H, 0);
    for (const uint32_t model : {16u, 24u}) {
        CMapColorProfile* m = Mapper(model, 0, 1);
        // Here the ramp is as long as the band at both edges, so the fading starts at row 0 and at
        // the last row with no flat part.
        m->SetFadingLength(3, 2, 3, 2, 128, 128);
        std::vector<uint8_t> dst(stride * H, 0xEE);
        QVERIFY(m->Convert(src.data(), dst.data(), stride, W, H, 0));
        if (model == 16) {
            // ramp from the edge: 128, 128 + 127/3, 128 + 2 x 127/3 of 255
            QCOMPARE(int(dst[0]), 128);
            QCOMPARE(int(dst[1 * stride]), 170);
            QCOMPARE(int(dst[2 * stride]), 213);
            QCOMPARE(int(dst[3 * stride]), 255);
            QCOMPARE(int(dst[11 * stride]), 128);
            // The bottom band has 2 rows, so its step is 127 / 2 = 63.5, and 191.5 is rounded up
            // to 192.
            QCOMPARE(int(dst[10 * stride]), 192);
        } else {
            QCOMPARE(int(dst[0]), 255); // other rows are never faded
        }
    }
}

// The tests need no window system, so the program runs with a QCoreApplication.
QTEST_GUILESS_MAIN(TstClrMaTable)
#include "tst_clrma_table.moc"
