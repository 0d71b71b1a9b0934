// Energy adjustment of the card printers' plane tables: ten levels from a
// fixed table (mode 1), or twenty levels of four energy groups from a card
// energy file or the built-in defaults (mode 2).

#include "CHeatTable.h"

#include "CAFile.h"

#include <cmath>
#include <cstring>

namespace {

// Mode 1 multiplies with these doubles directly, while DefaultEnergyGroup narrows them to float
// for mode 2.
struct Row
{
    double A, B, C, D;
};

// Multiplier rows a to p.
const Row kRows[16] = {
    {0.4, 0.5, 0.65, 1.0},  {0.5, 0.6, 0.75, 1.0},  {0.6, 0.7, 0.85, 1.0},  {0.7, 0.8, 0.95, 1.0},
    {0.75, 0.85, 1.0, 1.0}, {0.8, 0.9, 1.0, 1.1},   {0.9, 0.95, 1.0, 1.2},  {1.0, 1.0, 1.0, 1.3},
    {1.1, 1.1, 1.1, 1.4},   {1.2, 1.2, 1.2, 1.5},   {0.75, 0.85, 1.0, 1.6}, {0.45, 0.55, 0.7, 1.0},
    {0.85, 0.95, 1.0, 1.1}, {0.95, 1.0, 1.0, 1.2},  {1.05, 1.05, 1.05, 1.3}, {1.15, 1.15, 1.15, 1.4},
};

// The letters are indexes into kRows, so their order must follow the rows there. Locals of the
// same name hide them, such as e in AdjustHeatEnergy, while k there still means row 10.
enum : int8_t { a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p };

struct Default
{
    uint8_t shift;
    int8_t row;
};

// Levels 1 to 20, then "any other level". Colour columns: model not 28/29
// variant 0, model not 28/29 variant set, model 28/29 variant 0, model 28/29
// variant set.
const Default kColour[4][21] = {
    {{32, a}, {30, a}, {28, a}, {26, a}, {24, a}, {22, a}, {20, a}, {18, a}, {16, a}, {14, a}, {12, a},
     {12, b}, {12, c}, {12, d}, {12, e}, {12, f}, {12, g}, {12, h}, {12, i}, {12, j}, {12, e}},
    {{34, a}, {32, a}, {30, a}, {28, a}, {26, a}, {24, a}, {22, a}, {20, a}, {18, a}, {16, a}, {14, a},
     {12, a}, {12, b}, {12, c}, {12, d}, {12, e}, {12, f}, {12, h}, {12, i}, {12, j}, {12, e}},
    {{32, a}, {28, a}, {24, a}, {20, a}, {16, a}, {12, a}, {12, b}, {12, c}, {12, d}, {12, e}, {12, f},
     {12, g}, {12, h}, {12, i}, {12, j}, {14, j}, {16, j}, {18, j}, {20, j}, {22, j}, {12, e}},
    {{22, a}, {20, a}, {18, a}, {16, a}, {16, l}, {14, l}, {12, l}, {12, b}, {12, c}, {12, d}, {12, e},
     {12, f}, {12, m}, {12, g}, {12, n}, {12, h}, {12, o}, {12, i}, {12, p}, {12, j}, {12, e}},
};

// Black, model not 28/29.
const Default kBlack[21] = {{14, a}, {13, a}, {12, a}, {11, a}, {10, a}, {9, a},  {9, b},
                            {9, c},  {9, d},  {9, e},  {9, f},  {9, g},  {9, h},  {9, i},
                            {9, j},  {10, j}, {11, j}, {12, j}, {13, j}, {14, j}, {9, k}};

// Black, models 28 and 29: one multiplier for all four.
struct FlatDefault
{
    uint8_t shift;
    float value;
};
// Indexed by level - 1, with the last entry for a level outside 1 to 20. That entry equals the one
// for level 10, shift 12 and multiplier 1.0.
const FlatDefault kBlack2829[21] = {{22, 0.5f}, {20, 0.5f}, {18, 0.5f}, {16, 0.5f}, {14, 0.5f}, {12, 0.6f},
                                    {12, 0.7f}, {12, 0.8f}, {12, 0.9f}, {12, 1.0f}, {12, 1.1f}, {12, 1.2f},
                                    {12, 1.3f}, {12, 1.4f}, {12, 1.5f}, {13, 1.5f}, {14, 1.5f}, {15, 1.5f},
                                    {16, 1.5f}, {17, 1.5f}, {12, 1.0f}};

// For a model not listed here both adjust methods leave the table as it was read and still return
// true.
bool IsCardModel(uint32_t model) { return model == 16 || model == 28 || model == 29; }
bool Is2829(uint32_t model) { return model == 28 || model == 29; }

// The multiplier of row r between A, B and C.
double RowMultiplier(int r, double A, double B, double C)
{
    // Constant at both ends and linear between, without jumps at rows 25, 135 and 205. With A =
    // 0.4 and B = 0.5, row 80 lies halfway and gets 0.45.
    if (r <= 24)
        return A;
    if (r <= 134)
        return A + (r - 25) / 110.0 * (B - A);
    if (r <= 204)
        return B + (r - 135) / 70.0 * (C - B);
    return C;
}

uint16_t Scale(uint16_t v, double multiplier)
{
    // Only the low 16 bits of a scaled value are kept.
    return static_cast<uint16_t>(static_cast<int64_t>(std::trunc(v * multiplier + 0.5)));
}

// The first column of row 0 from 'first' to 127 whose value is at most 1;
// 129 when there is none.
int EndColumn(const uint16_t* values, int first)
{
    // Column 128 is not examined. The result 129 is one past the last column, so a range ending
    // there covers the row to its end.
    for (int col = first; col <= 127; ++col)
        if (values[col] <= 1)
            return col;
    return 129;
}

// Renews the two bytes behind the 256 rows of 129 values. It has to run after the scaling, because
// the check byte is computed over the scaled values.
void WriteKeyAndCheck(uint8_t id, uint16_t* values, uint32_t byteLength)
{
    // 256 * 129 * 2 is 66048, and the key and check byte make 66050. A shorter buffer has no room
    // for them and is left alone.
    if (byteLength < 66050)
        return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(values);
    const uint8_t key = CHeatTable::KeyByteOfRecord(id);
    bytes[66048] = key;
    bytes[66049] = CHeatTable::ComputeCheckByte(bytes, 66048, key);
}

// Scales columns [s, e) of every row with the row multiplier (single
// precision when asked) and, for the black record, column 7 with D.
void ScaleTable(uint16_t* values, int s, int e, double A, double B, double C, double D, bool black,
                bool singlePrecision)
{
    if (s < 0)
        s = 0;
    if (e > 129)
        e = 129;
    for (int r = 0; r < 256; ++r) {
        uint16_t* row = values + 129 * r;
        double mult = RowMultiplier(r, A, B, C);
        // The narrowing can change how a cell rounds, so mode 1 and mode 2 may differ for the same
        // multipliers.
        if (singlePrecision)
            mult = static_cast<float>(mult);
        for (int col = s; col < e; ++col)
            row[col] = Scale(row[col], mult);
        // D is applied to column 7 in each row, whatever the range from s to e is.
        if (black)
            row[7] = Scale(row[7], D);
    }
}

} // namespace

uint8_t CHeatTable::EnergyLevel1(uint8_t energy)
{
    // Inclusive upper bounds: 24 gives level 1, 25 gives level 2, 127 gives level 5 and 255 gives
    // level 10.
    static const uint8_t upper[10] = {24, 50, 75, 101, 127, 152, 178, 203, 229, 255};
    for (uint8_t level = 0; level < 10; ++level)
        if (energy <= upper[level])
            return level + 1;
    return 10;
}

uint8_t CHeatTable::EnergyLevel2(uint8_t energy)
{
    // The formula below would give 21 for 255. For 254 it gives 5080 / 255 + 1 = 20 and for 128 it
    // gives 11.
    if (energy == 255)
        return 20;
    return static_cast<uint8_t>(energy * 20 / 255 + 1);
}

std::string CHeatTable::CardEnergyFileName(uint32_t model, uint8_t variant)
{
    std::string name = variant ? "Egs" : "Egq";
    // Any model other than 28 and 29 shares one file name. Model 29 with a variant set gives
    // EgsTbcc.bin.
    name += model == 28 ? "Tbcb.bin" : model == 29 ? "Tbcc.bin" : "Tbca.bin";
    return name;
}

CHeatTable::EnergyGroup CHeatTable::DefaultEnergyGroup(uint32_t model, uint8_t variant, int level, int group)
{
    const int idx = level >= 1 && level <= 20 ? level - 1 : 20;
    EnergyGroup eg;
    // Groups 0 and 1 use the color defaults, groups 2 and 3 the black ones. Model 16 without
    // variant at level 15 gets shift 12 and row e for group 0: 0.75, 0.85 and 1.0.
    if (group < 2) {
        const Default& dflt = kColour[(Is2829(model) ? 2 : 0) + (variant ? 1 : 0)][idx];
        const Row& row = kRows[dflt.row];
        eg.shift = dflt.shift;
        eg.A = float(row.A);
        eg.B = float(row.B);
        eg.C = float(row.C);
        eg.D = float(row.D);
    } else if (Is2829(model)) {
        eg.shift = kBlack2829[idx].shift;
        eg.A = eg.B = eg.C = eg.D = kBlack2829[idx].value;
    } else {
        const Row& row = kRows[kBlack[idx].row];
        eg.shift = kBlack[idx].shift;
        eg.A = float(row.A);
        eg.B = float(row.B);
        eg.C = float(row.C);
        eg.D = float(row.D);
    }
    return eg;
}

// Only records the setting; the values are scaled later by AdjustHeatEnergy. The groups of mode 2
// are not touched.
bool CHeatTable::SetHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant)
{
    m_energyMode = 1;
    m_model = model;
    m_energyLevel = EnergyLevel1(energy);
    m_variant = variant;
    return true;
}

bool CHeatTable::SetCardHeatEnergyForPT()
{
    m_energyMode = 1;
    m_model = 16;
    // Level 5 selects the fifth row of kRows, with 0.75, 0.85 and 1.0.
    m_energyLevel = 5;
    m_variant = 0;
    return true;
}

// The members are set first because LoadCardEnergyTable takes model, variant and level from them.
// When loading fails, mode 2 and the new level stay set while the groups keep their earlier
// values.
bool CHeatTable::SetCardHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant)
{
    m_energyMode = 2;
    m_model = model;
    m_energyLevel = EnergyLevel2(energy);
    m_variant = variant;
    return LoadCardEnergyTable();
}

bool CHeatTable::LoadCardEnergyTable()
{
    // The working folder may use either separator; the name is joined with "/".
    std::string folder(m_workingFolder);
    for (char& ch : folder)
        if (ch == '\\')
            ch = '/';
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const std::string name = CardEnergyFileName(m_model, m_variant);
    // An unset folder gives the bare file name, relative to the current directory. A folder of
    // only separators is trimmed to nothing but still gives a path from the root.
    const std::string path = folder.empty() && m_workingFolder[0] == '\0' ? name : folder + "/" + name;

    CAFile file;
    // A file that cannot be opened is no error: the built-in groups are used. A file that opens
    // but does not hold what is needed gives false.
    if (!file.Open(path.c_str(), CAFile::modeRead)) {
        for (int g = 0; g < 4; ++g)
            m_groups[g] = DefaultEnergyGroup(m_model, m_variant, m_energyLevel, g);
        return true;
    }
    uint8_t header[4];
    if (file.Read(header, 4) != 4)
        return false;
    // The first header byte is the number of levels, the second the number of groups.
    const uint32_t L = header[0];
    const uint32_t G = header[1];
    // The file must hold the four groups and the level asked for.
    if (G < 4 || L < m_energyLevel || m_energyLevel < 1)
        return false;
    // Five bytes for each level of each group. Both counts come from single bytes, so the size is
    // at most 325125 and cannot overflow. The two extra bytes read with it are the key and the
    // check byte.
    const uint32_t entryBytes = 5 * L * G;
    std::vector<uint8_t> data(entryBytes + 2);
    if (file.Read(data.data(), int(data.size())) != int(data.size()))
        return false;
    const uint8_t key = data[entryBytes];
    // Checked before any group is assigned, so a damaged file leaves m_groups as they were.
    if (ComputeCheckByte(data.data(), entryBytes, key) != data[entryBytes + 1])
        return false;
    for (uint32_t g = 0; g < 4; ++g) {
        // Entries are ordered by group, then by level. With 20 levels, level 3 of group 1 starts
        // at byte 5 * 22 = 110. The multipliers are stored in hundredths, so 85 means 0.85.
        const uint8_t* entry = data.data() + 5 * (g * L + m_energyLevel - 1);
        m_groups[g].shift = entry[0];
        m_groups[g].A = float(entry[1] / 100.0);
        m_groups[g].B = float(entry[2] / 100.0);
        m_groups[g].C = float(entry[3] / 100.0);
        m_groups[g].D = float(entry[4] / 100.0);
    }
    return true;
}

bool CHeatTable::AdjustHeatEnergy(uint8_t id, uint16_t* values, uint32_t byteLength)
{
    if (!IsCardModel(m_model) || byteLength < 66048 || !values)
        return true;
    // A level outside 1 to 10 falls back to row k.
    const Row& row = kRows[m_energyLevel >= 1 && m_energyLevel <= 10 ? m_energyLevel - 1 : k];
    const int e = EndColumn(values, 0);
    const bool blackOrResin = id == 4 || id == 10;
    // Records 4 and 10 are scaled from column 23 to the end column, the others only over a short
    // stretch before it. That stretch shrinks with e: 129 gives a start of 117, 65 gives 59.
    const int s = blackOrResin ? 23 : int(std::trunc(e - 12.0 * (e - 1) / 128.0 + 0.5));
    ScaleTable(values, s, e, row.A, row.B, row.C, row.D, id == 4, false);
    WriteKeyAndCheck(id, values, byteLength);
    return true;
}

// Mode 2 counterpart of AdjustHeatEnergy, working with the groups loaded by SetCardHeatEnergy. The
// record id selects the group, and record 8 is left unchanged.
bool CHeatTable::AdjustCardHeatEnergy(uint8_t id, uint16_t* values, uint32_t byteLength)
{
    if (!IsCardModel(m_model) || byteLength < 66048 || id == 8 || !values)
        return true;
    int groupIndex = 0;
    switch (id) {
    case 5: case 6: case 7: case 9: groupIndex = 1; break;
    case 4: groupIndex = 2; break;
    case 10: case 11: groupIndex = 3; break;
    default: groupIndex = 0; break;
    }
    const EnergyGroup& eg = m_groups[groupIndex];
    // The search starts at column 16, so small values in the first columns of row 0 are not
    // mistaken for the end.
    int e = EndColumn(values, 16);
    int s = 0;
    const bool blackOrResin = id == 4 || id == 10;
    if (blackOrResin && m_model == 16) {
        // Scales the last shift columns before e: an end of 60 and a shift of 9 give 51 to 59. A
        // shift larger than e gives an empty range instead of a negative start.
        s = eg.shift > e ? e : e - eg.shift;
    } else if (blackOrResin) {
        // For models 28 and 29 the shift is a width counted from column 8, and the end column is
        // not used. A shift of 12 covers columns 8 to 19.
        s = 8;
        e = eg.shift + 8;
    } else {
        // The shift is the width for a full row and shrinks with e. With e = 129 and shift 12 the
        // range starts at 117.
        s = int(std::trunc(e - eg.shift * (e - 1) / 128.0 + 0.5));
    }
    // Shifts beyond the row (from a hostile energy file) stay inside it.
    ScaleTable(values, s, e, eg.A, eg.B, eg.C, eg.D, id == 4, true);
    WriteKeyAndCheck(id, values, byteLength);
    return true;
}
