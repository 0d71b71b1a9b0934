// The heat-table library on files made here from their layouts: the basic,
// controller, container and 428EM readers, hostile files, the energy
// adjustment of the card printers, the logs and the library's export.

#include "CHeatTable.h"
#include "HeatTableFiles.h"
#include "TestSupport.h"
#include "TesselPlaces.h"

#include <QDir>
#include <QLibrary>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace heatfiles;

namespace {

// A plane table of 33025 values: row 0 has values above 1 up to column
// 'end' (exclusive) and 0 from there; value (n, k) is 1000 + n + k before
// the end column.
Values PlaneTable(int end)
{
    // The 33025 values are 256 rows of 129 columns plus one. The rows fill indices 0 to 33023, so
    // index 33024 belongs to no row.
    Values v(33025, 0);
    for (int n = 0; n < 256; ++n)
        for (int k = 0; k < 129; ++k)
            v[129 * n + k] = k < end ? uint16_t(1000 + n + k) : 0;
    // This value differs from the 0 it was filled with, so a reader that drops or alters the last
    // two bytes shows up when whole tables are compared. Stored low byte first, it puts 0x34 at
    // byte 66048 and 0x12 at byte 66049.
    v[33024] = 0x1234;
    return v;
}

// Rows are stored one after the other: row 200, column 5 is index 129 * 200 + 5 = 25805. The
// function does not check its arguments; column 129 would read column 0 of the next row.
uint16_t Cell(const Values& v, int row, int col) { return v[129 * row + col]; }

// A card energy file: the same entry for every level and group except the
// groups given.
QByteArray EnergyFile(uint8_t shift, uint8_t A, uint8_t B, uint8_t C, uint8_t D, int wrongByteAt = -1)
{
    // The result is 4 header bytes (20 levels, 4 groups, a 16-bit 1), 4 * 20 entries of 5 bytes,
    // then the key and check bytes: 4 + 400 + 2 = 406 bytes. A to D are given in hundredths, so 80
    // is read back as the multiplier 0.8.
    QByteArray b;
    Put8(b, 20);
    Put8(b, 4);
    Put16(b, 1);
    // The entries are kept apart from the header because the check byte is computed over them
    // alone. A later change to a header byte therefore leaves the check byte matching.
    QByteArray entries;
    for (int g = 0; g < 4; ++g)
        for (int l = 0; l < 20; ++l) {
            Put8(entries, shift);
            Put8(entries, A);
            Put8(entries, B);
            Put8(entries, C);
            Put8(entries, D);
        }
    const uint8_t key = 0x51;
    const uint8_t check =
        CHeatTable::ComputeCheckByte(reinterpret_cast<const uint8_t*>(entries.constData()), uint32_t(entries.size()), key);
    // The byte is changed after the check byte was computed, so the two no longer agree. The index
    // counts from the first entry, not from the start of the file: 17 is field 2 (B) of entry 3.
    if (wrongByteAt >= 0)
        entries[wrongByteAt] = char(entries[wrongByteAt] + 1);
    b += entries;
    Put8(b, key);
    Put8(b, check);
    return b;
}

QByteArray ReadAll(const QString& path)
{
    // A file that cannot be opened gives the same empty array as an empty file. Tests that care
    // about the difference ask QFile::exists instead.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs the private slots as test functions in the order declared here, and a slot ending
// in _data supplies the rows for the test of the same name. The tests share no engine: each makes
// its own, and the files they write go into a folder that is replaced between tests.
class TestThermTab : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test treats this name specially and calls it before each test function, and again for
    // each data row.
    void init();
    void basicReaders_data();
    void basicReaders();
    void repeatFirstRow();
    void commonVoltageDrop();
    void hostileBasicFiles_data();
    void hostileBasicFiles();
    void energyLevels();
    void energyMode1();
    void energyMode2();
    void cardEnergyFiles();
    void selection_data();
    void selection();
    void controllerBlock();
    void containerBlocks();
    void versions();
    void hostileControllerFiles();
    void heatData428EM_data();
    void heatData428EM();
    void planes428EM();
    void logsAndDumps();
    void auxiliary();
    void libraryExport();

private:
    QString Path(const QString& name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // The readers take a plain char*, hence the encoded, writable copy. The array is a temporary
    // that lives until the end of the full expression, so P(...).data() may be passed straight
    // into a call but its pointer must not be kept in a variable.
    QByteArray P(const QString& name) const { return QFile::encodeName(Path(name)); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestThermTab::init()
{
    // Assigning a new folder destroys the previous QTemporaryDir, which removes that folder with
    // its files. A table left by one row thus cannot satisfy a read in the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestThermTab::basicReaders_data()
{
    QTest::addColumn<bool>("indexed");
    QTest::addColumn<int>("plane");
    QTest::addColumn<int>("matte");
    QTest::addColumn<uint>("capacity");
    QTest::addColumn<bool>("result");
    QTest::addColumn<uint>("count");
    QTest::addColumn<int>("firstValue"); // the record's id * 100 when read

    // Both layouts must give identical results, so the same seven cases run against each. The
    // records hold three values, which makes a capacity of 2 one short.
    for (bool indexed : {false, true}) {
        const QByteArray layout = indexed ? "indexed: " : "sequential: ";
        QTest::newRow(layout + "M plane") << indexed << 0x02 << 0 << 64u << true << 3u << 200;
        QTest::newRow(layout + "C plane") << indexed << 0x01 << 0 << 64u << true << 3u << 300;
        // Matte chooses between two records for the same plane code: 0 leads to record 7 and 1 to
        // record 9.
        QTest::newRow(layout + "MO, matte 0") << indexed << 0xC0 << 0 << 64u << true << 3u << 700;
        QTest::newRow(layout + "SMO, matte 1") << indexed << 0xC0 << 1 << 64u << true << 3u << 900;
        QTest::newRow(layout + "R missing") << indexed << 0x10 << 0 << 64u << false << 0u << -1;
        QTest::newRow(layout + "one value short") << indexed << 0x02 << 0 << 2u << false << 0u << -1;
        // For a plane code the reader does not know, the expected count is the capacity passed in,
        // not 0 as in the other failures.
        QTest::newRow(layout + "no such plane") << indexed << 0x03 << 0 << 64u << false << 64u << -1;
    }
}

void TestThermTab::basicReaders()
{
    QFETCH(bool, indexed);
    QFETCH(int, plane);
    QFETCH(int, matte);
    QFETCH(uint, capacity);
    QFETCH(bool, result);
    QFETCH(uint, count);
    QFETCH(int, firstValue);
    QList<Record> records;
    // The first value tells which record was read: 700 can only come from record 7. The ids are
    // not contiguous, so taking an id for a position would be noticed.
    for (uint8_t id : {1, 2, 3, 7, 9})
        records << Record(id, Values{uint16_t(id * 100), uint16_t(id), uint16_t(id)});
    QVERIFY(Write(Path("basic.bin"), indexed ? BasicIndexed(records) : BasicSequential(records)));

    CHeatTable engine;
    uint16_t out[64] = {};
    // 999 matches none of the expected counts, so a reader that leaves the count untouched fails
    // the comparison below.
    uint32_t n = 999;
    QCOMPARE(engine.GetHeatData(P("basic.bin").data(), out, capacity, &n, uint8_t(plane), uint8_t(matte), false),
             result);
    QCOMPARE(uint(n), count);
    // The failing rows carry -1 as a filler, and the buffer's content is not checked for them.
    if (result)
        QCOMPARE(int(out[0]), firstValue);
}

void TestThermTab::repeatFirstRow()
{
    // An end column of 129 leaves no zero cells, so every row differs from row 0. Both records
    // hold the same table; what changes between the two reads is the plane code alone.
    const Values table = PlaneTable(129);
    QVERIFY(Write(Path("plane.bin"), BasicIndexed({Record(1, table), Record(5, table)})));
    CHeatTable engine;
    Values out(33025);
    uint32_t n = 0;
    QVERIFY(engine.GetHeatData(P("plane.bin").data(), out.data(), 33025, &n, 0x04, 0, true));
    QCOMPARE(n, 33025u);
    // Without the repeat this cell would be 1000 + 200 + 5 = 1205; with it, row 0's 1005 is
    // expected.
    QCOMPARE(Cell(out, 200, 5), Cell(table, 0, 5));
    QCOMPARE(Cell(out, 255, 128), Cell(table, 0, 128));
    QCOMPARE(out[33024], table[33024]); // the last value is not part of a row
    // The overcoat planes keep their rows.
    QVERIFY(engine.GetHeatData(P("plane.bin").data(), out.data(), 33025, &n, 0x80, 0, true));
    QCOMPARE(Cell(out, 200, 5), Cell(table, 200, 5));
}

void TestThermTab::commonVoltageDrop()
{
    // The drop values are in record 8, behind another record, so the scan has to step over record
    // 1 first.
    QVERIFY(Write(Path("cvd.bin"), BasicSequential({Record(1, {1}), Record(8, {5, 6, 7})})));
    CHeatTable engine;
    // An energy setting is in force here, yet the values are expected back as written: 7 stays 7.
    engine.SetHeatEnergy(16, 255, 0);
    uint16_t out[8] = {};
    uint32_t n = 0;
    QVERIFY(engine.GetCmmnVltgDrp(P("cvd.bin").data(), out, 8, &n, false));
    QCOMPARE(n, 3u);
    QCOMPARE(out[2], uint16_t(7));
    QVERIFY(engine.GetCmmnVltgDrp(P("cvd.bin").data(), out, 8, &n, true));
    // The values are unsigned and are added as int, so the sum is 0 only if all three are 0. With
    // the last argument true the call still succeeds but delivers zeros.
    QCOMPARE(out[0] + out[1] + out[2], 0);
    QVERIFY(!engine.GetCmmnVltgDrp(P("missing.bin").data(), out, 8, &n, false));
    // The count was 3 after the first read, so this shows that a file that does not open resets
    // it.
    QCOMPARE(n, 0u);
}

void TestThermTab::hostileBasicFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QByteArray huge = RecordBytes(Record(1, {1, 2}));
    // A record starts with its id at byte 0 and the 32-bit number of values at bytes 1 to 4, so
    // this overwrites the number only.
    SetAt32(huge, 1, 0x7FFFFFF0u); // n far beyond the file
    QTest::newRow("record longer than the file") << huge;
    QByteArray skip = RecordBytes(Record(2, {1, 2}));
    // The size in bytes is twice this number, which in 32 bits wraps to 0xFFFFFFFE, or -2. A scan
    // that added it without a range check would move backwards instead of past the end. The record
    // asked for follows, so finding it would also be an error.
    SetAt32(skip, 1, 0xFFFFFFFFu); // the scan would skip past the end
    skip += RecordBytes(Record(1, {1}));
    QTest::newRow("skip past the end") << skip;
    QByteArray badIndex = BasicIndexed({Record(1, {1, 2})});
    // In the indexed layout byte 0 is the 0x00 mark, bytes 1 to 4 are the number of entries, byte
    // 5 is the first id and bytes 6 to 9 are its offset.
    SetAt32(badIndex, 6, 0x7FFFFFFFu); // offset beyond the file
    QTest::newRow("index offset beyond the file") << badIndex;
    QByteArray manyEntries = BasicIndexed({Record(1, {1, 2})});
    SetAt32(manyEntries, 1, 0xFFFFFFFFu);
    QTest::newRow("index count beyond the file") << manyEntries;
    // A record header is 5 bytes and this file has 3. The length is passed because the text
    // contains a zero byte, at which a plain C string would end.
    QTest::newRow("cut in a record header") << QByteArray("\x01\x05\x00", 3);
    QTest::newRow("empty file") << QByteArray();
}

void TestThermTab::hostileBasicFiles()
{
    QFETCH(QByteArray, file);
    QVERIFY(Write(Path("hostile.bin"), file));
    CHeatTable engine;
    uint16_t out[16] = {};
    // The count starts at the capacity on purpose: a reader that fails without setting it leaves
    // 16, which satisfies neither half of the last check.
    uint32_t n = 16;
    QVERIFY(!engine.GetHeatData(P("hostile.bin").data(), out, 16, &n, 0x04, 0, false));
    QVERIFY(n == 0 || n > 16); // failed, or told the size it would need
}

void TestThermTab::energyLevels()
{
    // The pairs are a setting from 0 to 255 and the level expected for it, placed at the edges of
    // the levels. Level 2 opens at 25 but level 5 at 102, not 100, so one division by 25 cannot
    // replace the limits.
    const QList<QPair<int, int>> mode1 = {{0, 1}, {24, 1}, {25, 2}, {101, 4}, {102, 5}, {127, 5}, {229, 9}, {255, 10}};
    for (const auto& c : mode1)
        QCOMPARE(int(CHeatTable::EnergyLevel1(uint8_t(c.first))), c.second);
    // These pairs fit steps of 255 / 20 = 12.75: 242 / 12.75 = 18.98 gives level 19 and 243 /
    // 12.75 = 19.06 gives level 20. At 255 the quotient is exactly 20 and the level stays 20
    // instead of becoming 21.
    const QList<QPair<int, int>> mode2 = {{0, 1}, {12, 1}, {13, 2}, {25, 2}, {242, 19}, {243, 20}, {255, 20}};
    for (const auto& c : mode2)
        QCOMPARE(int(CHeatTable::EnergyLevel2(uint8_t(c.first))), c.second);
}

void TestThermTab::energyMode1()
{
    // With the end column at 40, the cells from column 40 on are 0. Record 1 is read with plane
    // code 0x04 and record 4 with 0x08.
    const Values table = PlaneTable(40);
    QVERIFY(Write(Path("plane.bin"), BasicIndexed({Record(1, table), Record(4, table)})));
    Values out(33025);
    uint32_t n = 0;

    // Another model passes unchanged, key and check bytes included.
    CHeatTable other;
    other.SetHeatEnergy(24, 0, 0);
    QVERIFY(other.GetHeatData(P("plane.bin").data(), out.data(), 33025, &n, 0x04, 0, false));
    QCOMPARE(out, table);

    // Record 1, end column 40: start column trunc(40 - 12 * 39 / 128 + 0.5) = 36.
    // Level 1 (row a: 0.4, 0.5, 0.65); expected values worked by hand.
    CHeatTable engine;
    // The second argument is the setting that becomes the level; 0 gives level 1.
    engine.SetHeatEnergy(16, 0, 0);
    QVERIFY(engine.GetHeatData(P("plane.bin").data(), out.data(), 33025, &n, 0x04, 0, false));
    QCOMPARE(Cell(out, 0, 35), Cell(table, 0, 35));
    QCOMPARE(Cell(out, 0, 36), uint16_t(414));  // 1036 * 0.4
    // The multiplier depends on the row. The sums here place its corners at rows 25, 135 and 205:
    // 0.4 up to row 25, rising to 0.5 at row 135 and to 0.65 at row 205, then constant. Row 100 is
    // 75 of the 110 rows along the first slope, which gives 0.468.
    QCOMPARE(Cell(out, 100, 37), uint16_t(532)); // 1137 * (0.4 + 75/110 * 0.1)
    QCOMPARE(Cell(out, 150, 38), uint16_t(632)); // 1188 * (0.5 + 15/70 * 0.15)
    // 1249 * 0.65 is 811.85, so this cell also tells rounding from truncation.
    QCOMPARE(Cell(out, 210, 39), uint16_t(812)); // 1249 * 0.65
    QCOMPARE(Cell(out, 210, 40), uint16_t(0));
    // The key and check bytes make the record's bytes sum to 255 with the key.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(out.constData());
    uint32_t sum = 0;
    for (int i = 0; i < 66050; ++i)
        sum += bytes[i];
    // The sum already contains the key byte, at 66048, so it counts twice here. With other bytes
    // summing to 0x10 and a key of 0x34, the check byte has to be 0xFF - 0x10 - 2 * 0x34 = 0x87.
    // Because scaling changes the data bytes, the check byte has to be worked out again after it.
    QCOMPARE((sum + bytes[66048]) & 0xFF, 255u);

    // The black record: start column 23 and column 7 with D (row a: D = 1.0).
    QVERIFY(engine.GetHeatData(P("plane.bin").data(), out.data(), 33025, &n, 0x08, 0, false));
    QCOMPARE(Cell(out, 0, 22), Cell(table, 0, 22));
    // 1023 * 0.4 + 0.5 is 409.7, cut to 409 by the conversion. Column 22 just before it must still
    // hold the table's own value.
    QCOMPARE(Cell(out, 0, 23), uint16_t(1023 * 0.4 + 0.5));

    // The settings for the card printers' PT rows are model 16 at level 5.
    CHeatTable pt, same;
    pt.SetCardHeatEnergyForPT();
    // 110 lies between 102 and 127, which both give level 5 in the first energy mode.
    same.SetHeatEnergy(16, 110, 0);
    Values a(33025), b(33025);
    QVERIFY(pt.GetHeatData(P("plane.bin").data(), a.data(), 33025, &n, 0x04, 0, false));
    QVERIFY(same.GetHeatData(P("plane.bin").data(), b.data(), 33025, &n, 0x04, 0, false));
    QCOMPARE(a, b);
    // Two engines that both left the table alone would also agree, so the result has to differ
    // from the input as well.
    QVERIFY(a != table);
}

void TestThermTab::energyMode2()
{
    const Values table = PlaneTable(60);
    // Record 4 serves the black plane and record 8 the common voltage drop read at the end of this
    // test.
    QVERIFY(Write(Path("plane.bin"), BasicIndexed({Record(1, table), Record(4, table), Record(8, table)})));
    Values out(33025);
    uint32_t n = 0;

    // Model 29, black record, level 14 of the built-in defaults: shift 12 and
    // every multiplier 1.4: columns 8 to 19 and column 7 are scaled.
    CHeatTable engine;
    // The folder holds only plane.bin at this point, so no card energy file is found and the
    // built-in values apply.
    QVERIFY(engine.SetWorkingPath(QFile::encodeName(m_dir->path()).data()));
    QVERIFY(engine.SetCardHeatEnergy(29, 170, 0));
    // 170 / 12.75 is 13.3, which falls in level 14.
    QCOMPARE(int(engine.energyLevel()), 14);
    // Group 2 is the one whose settings apply to the black plane read below.
    QCOMPARE(int(engine.group(2).shift), 12);
    QVERIFY(engine.GetHeatData(P("plane.bin").data(), out.data(), 33025, &n, 0x08, 0, false));
    QCOMPARE(Cell(out, 5, 6), Cell(table, 5, 6));
    // The multipliers are held as float, and 1.4f is slightly below 1.4. Widening it to double
    // before multiplying keeps the expected value on that same number: 1012 * 1.4 + 0.5 gives
    // 1417.
    QCOMPARE(Cell(out, 5, 7), uint16_t((1000 + 5 + 7) * double(1.4f) + 0.5));
    QCOMPARE(Cell(out, 5, 19), uint16_t((1000 + 5 + 19) * double(1.4f) + 0.5));
    QCOMPARE(Cell(out, 5, 20), Cell(table, 5, 20));

    // Model 16 with a shift beyond the end column: only column 7 is scaled.
    QVERIFY(Write(Path("EgqTbca.bin"), EnergyFile(100, 150, 150, 150, 200)));
    CHeatTable wide;
    QVERIFY(wide.SetWorkingPath(QFile::encodeName(m_dir->path() + QLatin1Char('/')).data()));
    QVERIFY(wide.SetCardHeatEnergy(16, 100, 0));
    // The shift of 100 is the value in the file just written, which confirms that the file was
    // used before any cells are compared.
    QCOMPARE(int(wide.group(2).shift), 100);
    QVERIFY(wide.GetHeatData(P("plane.bin").data(), out.data(), 33025, &n, 0x08, 0, false));
    // In row 3, column 7 holds 1000 + 3 + 7 = 1010 and takes D, 200 hundredths, so 2020 is
    // expected. A, B and C are 150 here, so a column scaled by mistake would differ from the
    // table.
    for (int col = 0; col < 129; ++col)
        QCOMPARE(Cell(out, 3, col), col == 7 ? uint16_t(1010 * 2.0 + 0.5) : Cell(table, 3, col));

    // The common voltage drop is never adjusted.
    QVERIFY(wide.GetCmmnVltgDrp(P("plane.bin").data(), out.data(), 33025, &n, false));
    QCOMPARE(out, table);
}

void TestThermTab::cardEnergyFiles()
{
    const QByteArray folder = QFile::encodeName(m_dir->path());
    // No file: the built-in defaults (model 28, variant 0, level 20).
    CHeatTable defaults;
    QVERIFY(defaults.SetWorkingPath(QByteArray(folder).data()));
    QVERIFY(defaults.SetCardHeatEnergy(28, 255, 0));
    QCOMPARE(int(defaults.group(0).shift), 22);
    QCOMPARE(defaults.group(1).A, 1.2f);
    QCOMPARE(int(defaults.group(2).shift), 17);
    QCOMPARE(defaults.group(3).D, 1.5f);

    // A good file is read, with either separator in the working folder.
    QVERIFY(Write(Path("EgsTbcb.bin"), EnergyFile(7, 80, 90, 100, 110)));
    CHeatTable engine;
    // The folder ends in a backslash while the path inside it uses forward slashes, so the file is
    // found only if the reader copes with both.
    QByteArray backslashed = folder + "\\";
    QVERIFY(engine.SetWorkingPath(backslashed.data()));
    QVERIFY(engine.SetCardHeatEnergy(28, 50, 1));
    // The entries are the same for all levels and groups, so any group shows whether the file was
    // read; the level for 50 does not matter.
    QCOMPARE(int(engine.group(3).shift), 7);
    QCOMPARE(engine.group(0).A, 0.8f);
    QCOMPARE(engine.group(0).D, 1.1f);

    // One wrong entry byte, or a file cut short: false, the groups kept.
    QVERIFY(Write(Path("EgsTbcb.bin"), EnergyFile(9, 80, 90, 100, 110, 17)));
    // The file now carries shift 9, so the 7 found afterwards can only be left from the earlier
    // good read. It also shows that the file is read again at each call and not remembered.
    QVERIFY(!engine.SetCardHeatEnergy(28, 50, 1));
    QCOMPARE(int(engine.group(3).shift), 7);
    QCOMPARE(int(engine.energyMode()), 2);
    // 200 bytes hold the header and 196 of the 400 entry bytes; the key and check bytes are gone.
    QVERIFY(Write(Path("EgsTbcb.bin"), EnergyFile(9, 80, 90, 100, 110).left(200)));
    QVERIFY(!engine.SetCardHeatEnergy(28, 50, 1));
    // A file with fewer levels than asked for is refused.
    QByteArray fewLevels = EnergyFile(9, 80, 90, 100, 110);
    // Byte 0 is the number of levels. It is outside the range of the check byte, which therefore
    // still matches, while a setting of 250 asks for level 20 out of 2.
    fewLevels[0] = 2;
    QVERIFY(Write(Path("EgsTbcb.bin"), fewLevels));
    QVERIFY(!engine.SetCardHeatEnergy(28, 250, 1));
}

void TestThermTab::selection_data()
{
    // The listed numbers are record types in file order, and the selected ones are in the order
    // the block must have. Planes is a set of bits here, unlike the single plane code of the basic
    // reader: bit 0x10 asks for K, whereas there 0x08 reads the black record.
    QTest::addColumn<QList<int>>("listed");
    QTest::addColumn<int>("planes");
    QTest::addColumn<bool>("cvd");
    QTest::addColumn<int>("colourTable");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QList<int>>("selected");

    // Type 1 has its own member 161. Type 2 has none and takes the shared 174, which is then used
    // up, so type 3 gets nothing more. 175 is left out because a YMC member is listed.
    QTest::newRow("YMC: own member, then YMC once, no ALL")
        << QList<int>{1, 2, 3, 161, 174, 175} << 0x0007 << false << 0 << true << QList<int>{1, 161, 2, 174, 3};
    // With neither an own member nor 174 listed, 175 follows the first plane and is not repeated
    // after the second.
    QTest::newRow("YMC: ALL when no YMC member") << QList<int>{1, 2, 175} << 0x0006 << false << 0 << true
                                                 << QList<int>{1, 175, 2};
    QTest::newRow("O with K: KO first") << QList<int>{4, 32, 33} << 0x0090 << false << 0 << true << QList<int>{4, 33};
    QTest::newRow("O without K: O first") << QList<int>{32, 33} << 0x0080 << false << 0 << true << QList<int>{32};
    // An empty selection still counts as success here; only a type that is asked for and not
    // listed makes the call fail.
    QTest::newRow("bit 8 alone adds nothing") << QList<int>{1} << 0x0008 << false << 0 << true << QList<int>{};
    QTest::newRow("resin") << QList<int>{17, 182, 190} << 0x0108 << false << 0 << true << QList<int>{17, 182};
    QTest::newRow("versions, L, CVD") << QList<int>{80, 81, 18, 64} << 0x0400 << true << 0 << true
                                      << QList<int>{80, 81, 18, 64};
    QTest::newRow("colour table 6 needs CT_Classic") << QList<int>{128, 129} << 0 << false << 6 << true
                                                     << QList<int>{129};
    QTest::newRow("colour table 8 needs CT_Invert") << QList<int>{129} << 0 << false << 8 << false << QList<int>{};
    // Type 2 is asked for by 0x0002 but is not listed, so the whole selection fails even though
    // types 1 and 3 could be served.
    QTest::newRow("required plane missing") << QList<int>{1, 3} << 0x0007 << false << 0 << false << QList<int>{};
    QTest::newRow("MO with its family member") << QList<int>{34, 216, 223} << 0x00C0 << false << 0 << true
                                               << QList<int>{34, 216};
}

void TestThermTab::selection()
{
    QFETCH(QList<int>, listed);
    QFETCH(int, planes);
    QFETCH(bool, cvd);
    QFETCH(int, colourTable);
    QFETCH(bool, result);
    QFETCH(QList<int>, selected);
    std::vector<CHeatTable::IndexEntry> index;
    for (int t : listed)
        index.push_back({uint8_t(t), 1, 0});
    // SelectRecords works on the index alone, so no file is needed. The number of values and the
    // offset are fillers; the types and their order are what is compared.
    std::vector<CHeatTable::IndexEntry> selection;
    CHeatTable engine;
    QCOMPARE(engine.SelectRecords(uint16_t(planes), cvd, uint16_t(colourTable), index, &selection), result);
    if (result) {
        QList<int> got;
        for (const auto& e : selection)
            got << e.type;
        QCOMPARE(got, selected);
    }
}

void TestThermTab::controllerBlock()
{
    // The file order (80, 2, 1, 161) differs from the order expected in the block, so copying the
    // records as they come would fail.
    QVERIFY(Write(Path("ctl.bin"), Controller({Record(80, {3}), Record(2, {20, 21}), Record(1, {10, 11, 12}),
                                                Record(161, {5})})));
    CHeatTable engine;
    uint32_t length = 0;
    // Without a buffer: the length it needs.
    QVERIFY(engine.GetInsillicaHeatData(P("ctl.bin").data(), nullptr, 0, &length, 0x0006, false, 0, 0));
    // One count byte, four index entries of 9 bytes, then 2 bytes for each of the 7 values: 1 + 36
    // + 14 = 51 bytes.
    const uint32_t expected = 1 + 9 * 4 + 2 * (1 + 3 + 1 + 2);
    QCOMPARE(length, expected);
    QVector<uint16_t> out(64, 0xEEEE);
    // The capacity is in bytes although the buffer is declared as 16-bit values: 64 of them are
    // 128 bytes.
    QVERIFY(engine.GetInsillicaHeatData(P("ctl.bin").data(), out.data(), 128, &length, 0x0006, false, 0, 0));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(out.constData());
    QCOMPARE(int(b[0]), 4);
    const int types[4] = {80, 1, 161, 2};
    for (int j = 0; j < 4; ++j)
        QCOMPARE(int(b[1 + 9 * j]), types[j]);
    // The values follow the header in selection order: 3 | 10 11 12 | 5 | 20 21.
    const uint16_t want[7] = {3, 10, 11, 12, 5, 20, 21};
    // The header is 37 bytes, an odd number, so the values do not line up with the 16-bit elements
    // of the buffer and are put together from single bytes, low byte first.
    for (int i = 0; i < 7; ++i)
        QCOMPARE(uint16_t(b[37 + 2 * i] | b[38 + 2 * i] << 8), want[i]);
    // This is the offset in the second entry. Entry 1 starts at byte 10 with its type, has its
    // number of values at 11 and its offset at 15. The one value of record 80 comes first, so the
    // offset is 37 + 2 = 39: offsets are rewritten for the new block, not copied from the file.
    QCOMPARE(uint32_t(b[6 + 9] | b[7 + 9] << 8), uint32_t(37 + 2));
    // A buffer too small: true with the length, nothing written.
    QVector<uint16_t> small(4, 0xEEEE);
    QVERIFY(engine.GetInsillicaHeatData(P("ctl.bin").data(), small.data(), 8, &length, 0x0006, false, 0, 0));
    QCOMPARE(length, expected);
    QCOMPARE(small[0], uint16_t(0xEEEE));
    // A required plane that is missing: false, length 0; nothing asked: false.
    QVERIFY(!engine.GetInsillicaHeatData(P("ctl.bin").data(), out.data(), 128, &length, 0x0001, false, 0, 0));
    QCOMPARE(length, 0u);
    // The file has a version record, but a version alone is not enough when no plane, voltage drop
    // or colour table is asked for.
    QVERIFY(!engine.GetInsillicaHeatData(P("ctl.bin").data(), out.data(), 128, &length, 0, false, 0, 0));
}

void TestThermTab::containerBlocks()
{
    const QByteArray inner = Controller({Record(3, {7, 8}), Record(64, {9})});
    // Key 2 holds a complete controller table and key 240 plain bytes. The outer index counts in
    // 16-bit units, so the 8 raw bytes are entered as 4.
    QVERIFY(Write(Path("box.bin"), Container({{2, inner}, {240, QByteArray("RAWDATA!", 8)}})));
    CHeatTable engine;
    QVector<uint16_t> out(64, 0);
    uint32_t length = 0;
    // A key of 16 or more: the block as it is, even with nothing asked.
    QVERIFY(engine.GetZoranHeatData(P("box.bin").data(), out.data(), 128, &length, 0, false, 0, 240));
    // The length comes back in bytes, twice the 4 units of the index.
    QCOMPARE(length, 8u);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.constData()), 8), QByteArray("RAWDATA!"));
    // A key below 16: assembled from the inner table.
    QVERIFY(engine.GetZoranHeatData(P("box.bin").data(), out.data(), 128, &length, 0x0001, true, 0, 2));
    // The inner table has two records, and plane bit 0x0001 (type 3) and the voltage drop (type
    // 64) select both: 1 + 2 * 9 + 2 * 3 = 25 bytes.
    QCOMPARE(length, uint32_t(1 + 18 + 6));
    const uint8_t* b = reinterpret_cast<const uint8_t*>(out.constData());
    QCOMPARE(int(b[0]), 2);
    QCOMPARE(int(b[1]), 3);
    QCOMPARE(int(b[10]), 64);
    QCOMPARE(int(b[19] | b[20] << 8), 7);
    // The values start at byte 19. Record 3 takes bytes 19 to 22, so the single value of record 64
    // is at byte 23.
    QCOMPARE(int(b[23] | b[24] << 8), 9);
    // The container has no block with key 5.
    QVERIFY(!engine.GetZoranHeatData(P("box.bin").data(), out.data(), 128, &length, 0x0001, false, 0, 5));
}

void TestThermTab::versions()
{
    // Type 80 holds the main version and type 81 the minor one. They are stored in reverse order,
    // after another record, so they have to be found by type.
    QVERIFY(Write(Path("ver.bin"), Controller({Record(1, {1}), Record(81, {7}), Record(80, {2})})));
    CHeatTable engine;
    uint16_t main = 0, minor = 0;
    QVERIFY(engine.GetHeatingTableVersion(P("ver.bin").data(), &main, &minor));
    QCOMPARE(int(main), 2);
    QCOMPARE(int(minor), 7);
    // The first byte is the number of entries, 0, so neither version can be found. The outputs
    // must then keep what the caller put in them.
    QVERIFY(Write(Path("nover.bin"), QByteArray("\0\1\2\3", 4)));
    main = minor = 99;
    QVERIFY(!engine.GetHeatingTableVersion(P("nover.bin").data(), &main, &minor));
    QCOMPARE(int(main), 99);
    QCOMPARE(int(minor), 99);
}

void TestThermTab::hostileControllerFiles()
{
    CHeatTable engine;
    QVector<uint16_t> out(64);
    uint32_t length = 0;
    uint16_t main = 0, minor = 0;
    // An index longer than the file, a record beyond it, a version beyond it.
    QVERIFY(Write(Path("short.bin"), QByteArray("\x09\x01", 2)));
    QVERIFY(!engine.GetInsillicaHeatData(P("short.bin").data(), out.data(), 128, &length, 0x0004, false, 0, 0));
    QByteArray beyond = Controller({Record(1, {1, 2}), Record(80, {1})});
    // The values of this record start at byte 19. Twice 0x7FFFFFFF plus 19 wraps in 32 bits to 17,
    // which lies inside this 25-byte file, so an end computed in 32 bits would look acceptable.
    SetAt32(beyond, 2, 0x7FFFFFFFu); // n of PLANE_Y
    SetAt32(beyond, 15, 0x7FFFFFF0u); // offset of the main version
    QVERIFY(Write(Path("beyond.bin"), beyond));
    QVERIFY(!engine.GetInsillicaHeatData(P("beyond.bin").data(), out.data(), 128, &length, 0x0004, false, 0, 0));
    QCOMPARE(length, 0u);
    QVERIFY(!engine.GetHeatingTableVersion(P("beyond.bin").data(), &main, &minor));
    // A container block beyond the file, and an inner table that lies.
    QByteArray box = Container({{240, QByteArray("ABCD", 4)}});
    // The field counts 16-bit units. Twice this number is 0x80000000, which is negative in a
    // signed 32-bit integer.
    SetAt32(box, 2, 0x40000000u);
    QVERIFY(Write(Path("box.bin"), box));
    QVERIFY(!engine.GetZoranHeatData(P("box.bin").data(), out.data(), 128, &length, 0, false, 0, 240));
    QByteArray inner = Controller({Record(3, {7, 8})});
    // The inner table is only 1 + 9 + 4 = 14 bytes long. Key 1 is below 16, so the block is parsed
    // and its offsets come into play.
    SetAt32(inner, 6, 0x100u); // offset past the block
    QVERIFY(Write(Path("box2.bin"), Container({{1, inner}})));
    QVERIFY(!engine.GetZoranHeatData(P("box2.bin").data(), out.data(), 128, &length, 0x0001, false, 0, 1));
}

void TestThermTab::heatData428EM_data()
{
    QTest::addColumn<QList<int>>("keys"); // key pairs
    QTest::addColumn<int>("selector1");
    QTest::addColumn<int>("selector2");
    QTest::addColumn<int>("chosen"); // index of the table expected
    // 20 and 30 are both 5 away from the selector 25.
    QTest::newRow("tie takes the upper key") << QList<int>{20, 40, 30, 40} << 25 << 40 << 1;
    // By distance alone (0, 0) would win, as 10 is nearer to 0 than to 40 or 60. With a lower
    // neighbour of 0 for both selectors, the expected table is (40, 60) instead.
    QTest::newRow("both below every key: upper pair") << QList<int>{0, 0, 40, 0, 0, 60, 40, 60} << 10 << 10 << 3;
    // Only the first selector has a lower neighbour of 0; the second matches 50 exactly. Here the
    // table with first key 0 is expected.
    QTest::newRow("smallest key replaces the lower neighbour 0") << QList<int>{0, 50, 40, 50} << 10 << 50 << 0;
    QTest::newRow("above every key: the greatest") << QList<int>{10, 10, 20, 20} << 200 << 200 << 1;
    // 18 is 8 away from 10 and 12 away from 30.
    QTest::newRow("nearest below") << QList<int>{10, 5, 30, 5} << 18 << 5 << 0;
}

void TestThermTab::heatData428EM()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, selector1);
    QFETCH(int, selector2);
    QFETCH(int, chosen);
    QList<Table428> tables;
    // All cells of a table hold its index plus 1, so a single output byte tells which table was
    // chosen. 5120 cells are one plane of 4864 and a further 256.
    for (int t = 0; t < keys.size() / 2; ++t)
        tables << Table428{uint32_t(keys[2 * t]), uint32_t(keys[2 * t + 1]), QVector<uint32_t>(5120, uint32_t(t + 1))};
    QVERIFY(Write(Path("em.bin"), File428(tables)));
    CHeatTable engine;
    QVector<uint8_t> out(4864);
    uint32_t count = 0;
    QVERIFY(engine.GetHeatData428EM(P("em.bin").data(), uint8_t(selector1), uint8_t(selector2), out.data(), 4864,
                                    &count, 0x04, 0, 0));
    QCOMPARE(count, 4864u);
    QCOMPARE(int(out[0]), chosen + 1);
}

void TestThermTab::planes428EM()
{
    // 14848 is three planes of 4864 cells followed by 256 cells. The tens in a cell's value tell
    // its plane, and the 0x100 sits above the low byte, so it must vanish in the 8-bit output.
    QVector<uint32_t> cells(14848);
    for (int i = 0; i < cells.size(); ++i)
        cells[i] = uint32_t(0x100 + (i / 4864) * 10 + (i % 7));
    QVERIFY(Write(Path("ymc.bin"), File428({{1, 1, cells}})));
    CHeatTable engine;
    QVector<uint8_t> out(4864);
    uint32_t count = 0;
    QVERIFY(engine.GetHeatData428EM(P("ymc.bin").data(), 1, 1, out.data(), 4864, &count, 0x02, 0, 0));
    // Plane code 0x02 reads the second plane. 4864 % 7 is 6, so its first cell is 0x100 + 16 and
    // the byte is 16.
    QCOMPARE(int(out[0]), (0x100 + 10 + (4864 % 7)) & 0xFF); // low byte of cell 4864
    QVERIFY(engine.GetHeatData428EM(P("ymc.bin").data(), 1, 1, out.data(), 4864, &count, 0x80, 0, 0));
    QCOMPARE(count, 256u);
    QVERIFY(!engine.GetHeatData428EM(P("ymc.bin").data(), 1, 1, out.data(), 100, &count, 0x80, 0, 0));
    // A buffer of 100 is refused, and the count gives the 256 it would have to hold.
    QCOMPARE(count, 256u);
    QVERIFY(!engine.GetHeatData428EM(P("ymc.bin").data(), 1, 1, out.data(), 4864, &count, 0x40, 0, 0));
    // A table cut short, or a count beyond the file.
    QVERIFY(Write(Path("cut.bin"), File428({{1, 1, QVector<uint32_t>(5000, 1)}})));
    QVERIFY(!engine.GetHeatData428EM(P("cut.bin").data(), 1, 1, out.data(), 4864, &count, 0x04, 0, 0));
    QByteArray many = File428({{1, 1, QVector<uint32_t>(5120, 1)}});
    SetAt32(many, 0, 0x7FFFFFFFu);
    QVERIFY(Write(Path("many.bin"), many));
    QVERIFY(!engine.GetHeatData428EM(P("many.bin").data(), 1, 1, out.data(), 4864, &count, 0x04, 0, 0));
    // The matte overcoat plane is a text file of 256 numbers.
    QByteArray text;
    for (int i = 0; i < 256; ++i)
        text += QByteArray::number(i + 256) + "\n";
    QVERIFY(Write(Path("mo.txt"), text));
    QVERIFY(engine.GetHeatData428EM(P("mo.txt").data(), 0, 0, out.data(), 256, &count, 0xC0, 0, 0));
    // The numbers run from 256 to 511 and only the low byte is delivered, so entry 5, written as
    // 261, becomes 5.
    QCOMPARE(int(out[5]), 5);
    // Two numbers instead of 256: the reader must refuse a short list.
    QVERIFY(Write(Path("mo.txt"), "1\n2\n"));
    QVERIFY(!engine.GetHeatData428EM(P("mo.txt").data(), 0, 0, out.data(), 256, &count, 0xC0, 0, 0));
}

void TestThermTab::logsAndDumps()
{
    tessel::test::TemporaryPlaces places;
    QVERIFY(Write(Path("tab.bin"), Controller({Record(1, {10}), Record(161, {5})})));
    QVERIFY(Write(Path("box.bin"), Container({{240, QByteArray("AB", 2)}})));
    const QString log = tessel::DiagnosticsFolder() + QStringLiteral("/KVTB_log.txt");
    const QString bin = tessel::DiagnosticsFolder() + QStringLiteral("/KVTB_log.bin");
    QVector<uint16_t> out(64);
    uint32_t length = 0;

    // Diagnostics off: nothing is written, whatever the flag says.
    CHeatTable engine;
    engine.SetWriteLog(true);
    QVERIFY(engine.GetInsillicaHeatData(P("tab.bin").data(), out.data(), 128, &length, 0x0004, false, 0, 0));
    QVERIFY(!QFile::exists(log));

    // Logging needs both this variable and SetWriteLog(true). The engine was made before the
    // variable was set, so the setting has to be looked up later than construction.
    qputenv("TESSEL_DIAGNOSTICS", "1");
    engine.SetWriteLog(false);
    QVERIFY(engine.GetInsillicaHeatData(P("tab.bin").data(), out.data(), 128, &length, 0x0004, false, 0, 0));
    QVERIFY(!QFile::exists(log));

    engine.SetWriteLog(true);
    QVERIFY(engine.GetInsillicaHeatData(P("tab.bin").data(), out.data(), 128, &length, 0x0004, false, 0, 0));
    QVERIFY(engine.GetInsillicaHeatData(P("tab.bin").data(), nullptr, 0, &length, 0x0004, false, 0, 0));
    // The value() calls below give an empty line for an index past the end, so a log that is too
    // short fails the comparison instead of reading out of range.
    const QList<QByteArray> lines = ReadAll(log).split('\n');
    QCOMPARE(lines.value(0), QByteArray("[tab.bin]"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\[\\d{4}/\\d\\d/\\d\\d, \\d\\d:\\d\\d:\\d\\d\\]\\t\\[PLANE_Y \\]\\[HAC_Y \\]$"))
                .match(QString::fromLatin1(lines.value(1)))
                .hasMatch());
    QCOMPARE(lines.value(2), QByteArray("[tab.bin]"));
    // Two calls were made, but the binary log is the size of one block: 1 + 2 * 9 + 2 * 2 = 23
    // bytes.
    QCOMPARE(ReadAll(bin).size(), int(length));

    // The container reader ends its line also when the key is missing, and
    // writes no binary log then; a path without separators is logged whole.
    QFile::remove(log);
    QFile::remove(bin);
    const QString previous = QDir::currentPath();
    // The bare name is found only relative to the current folder. That setting belongs to the
    // whole process, so it is put back right after the call.
    QDir::setCurrent(m_dir->path());
    char name[] = "box.bin";
    QVERIFY(!engine.GetZoranHeatData(name, out.data(), 128, &length, 0, false, 0, 241));
    QDir::setCurrent(previous);
    QCOMPARE(ReadAll(log), QByteArray("[box.bin]\n\n"));
    QVERIFY(!QFile::exists(bin));

    // The 428EM dump.
    QVERIFY(Write(Path("em.bin"), File428({{1, 1, QVector<uint32_t>(5120, 7)}})));
    QVector<uint8_t> plane(4864);
    uint32_t count = 0;
    QVERIFY(engine.GetHeatData428EM(P("em.bin").data(), 1, 1, plane.data(), 4864, &count, 0x08, 0, 1));
    const QByteArray dump = ReadAll(tessel::DiagnosticsFolder() + QStringLiteral("/DumpTable.txt"));
    // Numbers are padded on the right to four characters. The first section is followed by an
    // empty line before the next heading.
    QVERIFY(dump.startsWith("[PAPER_K]\n7   7   "));
    QVERIFY(dump.contains("\n\n[PAPER_KO]\n7   "));
    // The variable belongs to the process, so left set it would switch diagnostics on for the
    // tests that follow.
    qunsetenv("TESSEL_DIAGNOSTICS");
    // With diagnostics off the dump still succeeds and leaves nothing behind.
    QFile::remove(tessel::DiagnosticsFolder() + QStringLiteral("/DumpTable.txt"));
    QVERIFY(engine.GetHeatData428EM(P("em.bin").data(), 1, 1, plane.data(), 4864, &count, 0x08, 0, 1));
    QVERIFY(!QFile::exists(tessel::DiagnosticsFolder() + QStringLiteral("/DumpTable.txt")));
}

void TestThermTab::auxiliary()
{
    CHeatTable engine;
    char name[64];
    engine.SetHeatEnergy(40, 0, 0);
    QCOMPARE(QByteArray(engine.GetModelName(name)), QByteArray("Others"));
    engine.SetHeatEnergy(107, 0, 0);
    QCOMPARE(QByteArray(engine.GetModelName(name)), QByteArray("Others"));
    engine.SetHeatEnergy(33, 0, 0);
    QCOMPARE(QByteArray(engine.GetModelName(name)), QByteArray("Others"));
    QCOMPARE(CHeatTable::RoundHalfUp(2.5f), 3);
    // Halves move away from zero in both directions; adding 0.5 and rounding down would turn -2.5
    // into -2.
    QCOMPARE(CHeatTable::RoundHalfUp(-2.5f), -3);
    // The variant chooses the third letter (0 gives q, 1 gives s) and the model the last one
    // before the dot (24 gives a, 29 gives c).
    QCOMPARE(CHeatTable::CardEnergyFileName(29, 1), std::string("EgsTbcc.bin"));
    QCOMPARE(CHeatTable::CardEnergyFileName(24, 0), std::string("EgqTbca.bin"));

    // Working folders: a backslash is appended once; the limit is 259.
    char plain[] = "/some/folder";
    QVERIFY(engine.SetWorkingPath(plain));
    // A backslash is appended even to a path with forward slashes; only a path that already ends
    // in one stays as it is.
    QCOMPARE(QByteArray(engine.workingFolder()), QByteArray("/some/folder\\"));
    char ended[] = "C:\\tables\\";
    QVERIFY(engine.SetWorkingPath(ended));
    QCOMPARE(QByteArray(engine.workingFolder()), QByteArray("C:\\tables\\"));
    char empty[] = "";
    QVERIFY(engine.SetWorkingPath(empty));
    QCOMPARE(QByteArray(engine.workingFolder()), QByteArray("\\"));
    // 259 characters would become 260 with the backslash. This call and the null one must both
    // leave the folder set before them in place.
    QByteArray tooLong(259, 'x');
    QVERIFY(!engine.SetWorkingPath(tooLong.data()));
    QVERIFY(!engine.SetWorkingPath(nullptr));
    QCOMPARE(QByteArray(engine.workingFolder()), QByteArray("\\"));

    // The card energy file generator writes what the reader takes back.
    tessel::test::TemporaryPlaces places;
    qputenv("TESSEL_DIAGNOSTICS", "1");
    engine.WriteCardEnergyFile(29, 0);
    qunsetenv("TESSEL_DIAGNOSTICS");
    const QByteArray folder = QFile::encodeName(tessel::DiagnosticsFolder());
    // The generator writes into the diagnostics folder. The size is that of a full file: 4 + 4 *
    // 20 * 5 + 2 = 406 bytes. That folder then becomes the reader's working folder.
    QCOMPARE(ReadAll(tessel::DiagnosticsFolder() + QStringLiteral("/EgqTbcc.bin")).size(), 406);
    CHeatTable reader;
    QVERIFY(reader.SetWorkingPath(QByteArray(folder).data()));
    QVERIFY(reader.SetCardHeatEnergy(29, 255, 0));
    QCOMPARE(int(reader.group(0).shift), 22);
    QCOMPARE(reader.group(2).A, 1.5f);
}

void TestThermTab::libraryExport()
{
    QLibrary lib(tessel::test::BuiltProgramFolder() + QStringLiteral("/CThermTab5.so"));
    QVERIFY2(lib.load(), qPrintable(lib.errorString()));
    // The symbol is looked up by its plain name, so the signature in this cast is not checked by
    // the compiler and has to match the library's function.
    auto factory = reinterpret_cast<void* (*)(void*)>(lib.resolve("CreateClassOnce"));
    QVERIFY(factory);
    // The factory must return null when it is given a null argument.
    QVERIFY(!factory(nullptr));
    // Operations are exported by name too.
    QVERIFY(lib.resolve("_ZN10CThermTab511GetHeatDataEPcPtjPjhhb"));
    QVERIFY(lib.resolve("_ZN10CThermTab511SetWriteLogEb"));
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The class uses
// Q_OBJECT inside a .cpp file, which is why the moc output has to be included after it.
QTEST_GUILESS_MAIN(TestThermTab)
#include "tst_thermtab.moc"
