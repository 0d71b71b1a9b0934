// The table mapper's settings, table files and interpolation.
#include "CMapColorProfile.h"

#include "CAFile.h"
#include "KVClrMaTypes.h"
#include "KvPrinterCodes.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Gives the first part of a table file name. Media values without a case of their own share "CMP",
// so an unknown medium still yields a usable name. The longest prefix, "RCMP", needs five bytes
// with its terminator, and the callers pass an eight-byte buffer; a longer prefix must still fit
// there because it is copied with strcpy.
const char* MediaPrefix(uint8_t media)
{
    switch (media) {
    case 1: return "CMS";
    case 5: return "RCMP";
    case 6: return "CMQ";
    case 64: return "CCP";
    case 65: return "CCQ";
    case 80: return "CDP";
    case 81: return "CDQ";
    default: return "CMP";
    }
}

// Modes 1 and 7 and every unlisted value share the code "P", so different modes can name the same
// file. GetKeyCode sums these same characters, so changing a code alters both the file name and
// the computed key.
const char* ColorModeCode(uint16_t mode)
{
    switch (mode) {
    case 1: return "P";
    case 2: return "PR";
    case 3: return "L";
    case 4: return "LR";
    case 5: return "C";
    case 6: return "CL";
    case 7: return "P";
    case 33: return "SO";
    case 241: return "B";
    case 242: return "Ze";
    case 243: return "Fa";
    case 244: return "DC";
    case 245: return "Ev";
    case 257: return "2a";
    case 258: return "2b";
    default: return "P";
    }
}

// Null for the rows whose names end without a model code.
const char* ModelCode(uint32_t model)
{
    static const char* const s_r[10] = {"ra.bin", "rb.bin", "rc.bin", "rd.bin", "re.bin",
                                        "rf.bin", "rg.bin", "rh.bin", "ri.bin", "rj.bin"};
    // Rows 100 to 109 index the array directly, for example 103 gives "rd.bin"; the range test
    // keeps the index within its ten entries.
    if (model >= 100 && model <= 109)
        return s_r[model - 100];
    switch (model) {
    case 3: return "da.bin";
    case 9: return "pc.bin";
    case 10: return "db.bin";
    case 16: return "ca.bin";
    case 22: case 23: return "se.bin";
    case 24: case 25: return "sf.bin";
    case 26: return "dc.bin";
    case 28: return "cb.bin";
    case 29: return "cc.bin";
    case 30: return "sh.bin";
    case 31: return "si.bin";
    case 32: return "cd.bin";
    case 33: return "ce.bin";
    case 34: return "cf.bin";
    case 36: return "sj.bin";
    case 37: return "sk.bin";
    case 38: return "ch.bin";
    case 39: return "ci.bin";
    case 40: return "sl.bin";
    default: return nullptr;
    }
}

// "" for version 0, "1" .. "9", "0" for 10, "a" .. "z" for 11 .. 36; above
// 36 "z".
void VersionText(int version, char* out)
{
    // Clamping first means a version above the limit names the same file as the limit itself.
    if (version > CMapColorProfile::kMaxVersion)
        version = CMapColorProfile::kMaxVersion;
    if (version <= 0)
        out[0] = '\0';
    else if (version <= 9)
        out[0] = static_cast<char>('0' + version);
    else if (version == 10)
        out[0] = '0';
    else
        out[0] = static_cast<char>(version + 86);
    // The offset 86 maps 11 to 97, which is 'a', and 36 to 122, which is 'z'. The text is at most
    // one character, so a two-byte buffer is enough.
    out[1] = '\0';
}

} // namespace

// Starts with no table and an empty path; SetColorMode does the loading. The multiplication tables
// are filled here because Interp33To256 reads them without checking that they exist.
CMapColorProfile::CMapColorProfile()
    : m_ErrorCode(0), PrinterModel(24), IfNon(false), IfMug(false), PrintMediaType(0), PrintUserMode(0),
      ColorMode(3), ColorTableVersion(0), m_FadingTop(0), m_FadingBtn(0), m_Fading_EffPxTop(0),
      m_Fading_EffPxBot(0), m_Fading_StartValTop(128), m_Fading_StartValBot(128), m_bPT_Mode(false),
      m_pTable(nullptr)
{
    pPath[0] = '\0';
    pFileName[0] = '\0';
    InitInterpolatePara();
}

CMapColorProfile::~CMapColorProfile() { ReleaseTable(); }

// Resetting the pointer makes repeated calls harmless and lets m_pTable double as the "table
// loaded" test in SetColorMode and Convert.
void CMapColorProfile::ReleaseTable()
{
    delete[] m_pTable;
    m_pTable = nullptr;
}

// Only stores the selection. A table that is already loaded stays in place, so call this before
// SetColorMode, which builds the file name from these values.
void CMapColorProfile::SetModelTypeMode(uint32_t Model, uint8_t MediaType, uint8_t UserMode)
{
    kvprinter::SplitMediaByte(MediaType, &IfMug, &PrintMediaType);
    PrinterModel = Model;
    PrintUserMode = UserMode;
}

// The path is joined directly to a file name that begins with "/", so it is given without a
// trailing slash. A null or overlong path sets m_ErrorCode and keeps the previous path; since
// nothing is returned, the error code is the only sign of failure.
void CMapColorProfile::CMSetTablePath(const char* TablePath)
{
    if (!TablePath) {
        m_ErrorCode = kvErrNoFolder;
        return;
    }
    const size_t n = std::strlen(TablePath);
    // A length equal to kPathSize is refused too, because the terminator needs one more byte.
    if (n >= kPathSize) {
        m_ErrorCode = kvErrNoFolder;
        return;
    }
    std::memcpy(pPath, TablePath, n + 1);
}

// Fills the name parts and returns false when the selection has no table file. It also overwrites
// ColorMode with the mode actually used, which SetColorMode and GetPrintModeType read afterwards.
// The model buffer is left untouched when ModelCode gives null, so callers must pass it zeroed.
bool CMapColorProfile::GetColorTableName(uint16_t Mode, char* slash, char* media, char* mode, char* model)
{
    ColorMode = Mode;
    // Model 9 renumbers its modes: 3 becomes 1, 4 becomes 3, 5 stays, and the rest become 0.
    // Applying this twice gives another result (4 to 3 to 1), so Mode must be the caller's number
    // and not one already translated.
    if (PrinterModel == 9) {
        switch (ColorMode) {
        case 3: ColorMode = 1; break;
        case 4: ColorMode = 3; break;
        case 5: break;
        default: ColorMode = 0; break;
        }
    }
    // For these models user mode 0 means no table: ColorMode becomes 0, and the branch below then
    // returns false because it needs a nonzero user mode.
    if ((PrinterModel == 3 || PrinterModel == 9 || PrinterModel == 10) && PrintUserMode == 0)
        ColorMode = 0;

    std::strcpy(slash, "/");
    std::strcpy(media, MediaPrefix(PrintMediaType));
    if (const char* code = ModelCode(PrinterModel))
        std::strcpy(model, code);
    if (ColorMode == 0) {
        if (kvprinter::IsPTRow(PrinterModel) && PrintUserMode != 0) {
            std::strcpy(mode, "I");
            return true;
        }
        return false;
    }
    std::strcpy(mode, ColorModeCode(ColorMode));
    return true;
}

// Joins the parts into pFileName. Media 6, mode 3, version 2 and model 24 give "/CMQL2sf.bin";
// version 0 adds no character. A name cut short by the buffer counts as a failure, so a truncated
// name is not opened.
bool CMapColorProfile::BuildFileName(const char* media, const char* mode, const char* model, int version)
{
    char ver[2];
    VersionText(version, ver);
    const int n = std::snprintf(pFileName, kPathSize, "/%s%s%s%s", media, mode, ver, model);
    return n > 0 && size_t(n) < kPathSize;
}

// pFull must hold kPathSize bytes. A path that would be truncated returns false.
bool CMapColorProfile::FullPath(char* pFull) const
{
    const int n = std::snprintf(pFull, kPathSize, "%s%s", pPath, pFileName);
    return n > 0 && size_t(n) < kPathSize;
}

// Probes the file that pFileName currently names, so BuildFileName has to run first.
bool CMapColorProfile::CanOpen() const
{
    char full[kPathSize];
    if (!FullPath(full))
        return false;
    CAFile file;
    const bool ok = file.Open(full, CAFile::modeRead, 0);
    file.Close();
    return ok;
}

// Loads the table for a mode packed as version in the high 16 bits and colour mode in the low 16:
// 0x00020003 is mode 3, version 2. False does not always mean there is no table, since falling
// back to an older version also returns false with the table loaded and kvErrOlderTable set. True
// can come without a table when the selection has none; IfNon tells the two states apart.
bool CMapColorProfile::SetColorMode(uint32_t Mode)
{
    bool result = true;
    m_bPT_Mode = false;
    IfNon = false;
    // The old table goes before anything can fail, so a failed load ends in pass-through and not
    // in a table of the previous mode.
    ReleaseTable();
    ColorMode = static_cast<uint16_t>(Mode & 0xFFFF);
    ColorTableVersion = static_cast<uint16_t>(Mode >> 16);

    char slash[4] = {0}, media[8] = {0}, mode[4] = {0}, model[8] = {0};
    CAFile file;
    if (GetColorTableName(ColorMode, slash, media, mode, model)) {
        const int version = ColorTableVersion;
        // A version beyond the limit is reported, yet loading goes on with the clamped name.
        if (version > kMaxVersion) {
            result = false;
            m_ErrorCode = kvErrOlderTable;
        }
        char full[kPathSize];
        bool opened = BuildFileName(media, mode, model, version) && FullPath(full) &&
                      file.Open(full, CAFile::modeRead, 0);
        if (!opened) {
            result = false;
            m_ErrorCode = kvErrTableOpen;
            // Tries lower versions down to 0 and stops at the first that opens. A request for 3
            // tries 2, 1 and 0; success replaces the open error with kvErrOlderTable, while result
            // stays false.
            for (int v = version - 1; v >= 0 && !opened; --v) {
                opened = BuildFileName(media, mode, model, v) && FullPath(full) &&
                         file.Open(full, CAFile::modeRead, 0);
                if (opened)
                    m_ErrorCode = kvErrOlderTable;
            }
        }
        if (opened) {
            // The nothrow form turns a failed allocation into kvErrNoMemory instead of an
            // exception.
            m_pTable = new (std::nothrow) uint8_t[kTableBytes];
            if (!m_pTable) {
                result = false;
                m_ErrorCode = kvErrNoMemory;
            } else if (file.Read(m_pTable, int(kTableBytes)) != int(kTableBytes)) {
                // A short read drops the buffer, so a partly filled table never reaches the
                // interpolation.
                ReleaseTable();
                result = false;
                m_ErrorCode = kvErrData;
            } else {
                // The table carries its own key byte, and that byte decides;
                // the per-mode key is not required to match it.
                (void)GetKeyCode(ColorMode, PrinterModel);
                if (!CheckSum(m_pTable, kTableBytes, m_pTable[kKeyOffset])) {
                    ReleaseTable();
                    result = false;
                }
            }
        }
    }
    file.Close();
    // One test covers every way of ending without a table: no file name, failed open, no memory,
    // short read or bad checksum. Convert relies on these two flags to choose pass-through and its
    // curves.
    if (!m_pTable) {
        IfNon = true;
        if (kvprinter::IsPTRow(PrinterModel))
            m_bPT_Mode = true;
    }
    return result;
}

// Returns the first version whose file cannot be opened, not the last one present: with versions
// 0, 1 and 2 on disk the result is 3. A gap ends the search, 0 also stands for a selection without
// a table, and -1 means that every version up to kMaxVersion opened. ColorMode and pFileName
// change as a side effect.
int32_t CMapColorProfile::GetMaxCTVersion(uint16_t Mode)
{
    char slash[4] = {0}, media[8] = {0}, mode[4] = {0}, model[8] = {0};
    if (!GetColorTableName(Mode, slash, media, mode, model))
        return 0;
    for (int v = 0; v <= kMaxVersion; ++v) {
        if (!BuildFileName(media, mode, model, v) || !CanOpen())
            return v;
    }
    return -1;
}

// Negative lengths become 0, and each effect length is limited to its fading length: 20 from the
// top with an effect of 30 stores 20 and 20. The fading lengths must be stored first because the
// limits read the clamped members.
void CMapColorProfile::SetFadingLength(int32_t nFromTop, int32_t nFromBtn, int32_t nEffPxTop, int32_t nEffPxBot,
                                       uint8_t StartValTop, uint8_t StartValBot)
{
    m_FadingTop = nFromTop < 0 ? 0 : nFromTop;
    m_FadingBtn = nFromBtn < 0 ? 0 : nFromBtn;
    m_Fading_EffPxTop = nEffPxTop < 0 ? 0 : (nEffPxTop > m_FadingTop ? m_FadingTop : nEffPxTop);
    m_Fading_EffPxBot = nEffPxBot < 0 ? 0 : (nEffPxBot > m_FadingBtn ? m_FadingBtn : nEffPxBot);
    m_Fading_StartValTop = StartValTop;
    m_Fading_StartValBot = StartValBot;
}

// The low byte of the sum must equal the complement of the key: key 0x50 needs a sum ending in
// 0xAF. Wrapping of the 32-bit sum does not disturb that byte. A mismatch sets kvErrData.
bool CMapColorProfile::CheckSum(const uint8_t* pData, uint32_t Len, uint8_t KeyCode)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < Len; ++i)
        sum += pData[i];
    if ((sum & 0xFF) == uint32_t(uint8_t(~KeyCode)))
        return true;
    m_ErrorCode = kvErrData;
    return false;
}

// Sums the characters of the mode code, adds the model number for card printer rows, and returns
// the complement. "PR" is 80 + 82 = 162, which gives 93 before any model number. Mode 0 uses "I",
// as GetColorTableName does.
uint8_t CMapColorProfile::GetKeyCode(uint16_t nColorMode, uint32_t nPrinterModel)
{
    unsigned sum = 0;
    for (const char* c = nColorMode == 0 ? "I" : ColorModeCode(nColorMode); *c; ++c)
        sum += uint8_t(*c);
    if (kvprinter::IsCardPrinterRow(nPrinterModel))
        sum += nPrinterModel;
    return static_cast<uint8_t>(~sum);
}

// Each null pointer skips its text. The other buffers must have the sizes of the matching
// kvprinter constants. The colour mode named is the stored one, after any translation by
// GetColorTableName.
void CMapColorProfile::GetPrintModeType(char* pPrinter, char* pColorMode, char* pMediaType) const
{
    if (pPrinter)
        std::snprintf(pPrinter, kvprinter::kModelNameSize, "%s", kvprinter::ModelName(PrinterModel));
    if (pColorMode)
        kvprinter::ColorModeName(PrinterModel, ColorMode, pColorMode, kvprinter::kColorModeNameSize);
    if (pMediaType)
        std::snprintf(pMediaType, kvprinter::kMediaNameSize, "%s",
                      kvprinter::MediaName(PrinterModel, PrintMediaType));
}

// --- interpolation -----------------------------------------------------------

void CMapColorProfile::InitInterpolatePara()
{
    // Offsets in nodes for a 33 x 33 x 33 grid: 33 per step of the second axis and 33 * 33 = 1089
    // per step of the third.
    for (uint32_t i = 0; i < 33; ++i) {
        pTB1089[i] = 1089 * i;
        pTB33[i] = 33 * i;
    }
    for (int v = 0; v < 256; ++v)
        pTB_256_8[0][v] = 0;
    // Row w holds w * v, built by adding v to the row before, so row 0 must be set first. Nine
    // rows are needed since a weight can be a full 8; the largest entry, 8 * 255 = 2040, fits 16
    // bits.
    for (int w = 1; w < 9; ++w)
        for (int v = 0; v < 256; ++v)
            pTB_256_8[w][v] = static_cast<uint16_t>(pTB_256_8[w - 1][v] + v);
}

namespace {

// The axes ordered by fraction, largest first; ties keep the order 0, 1, 2.
template <typename F>
inline void OrderAxes(F f0, F f1, F f2, int& a, int& b, int& c)
{
    if (f0 >= f1) {
        if (f1 >= f2) {
            a = 0; b = 1; c = 2;
        } else if (f0 >= f2) {
            a = 0; b = 2; c = 1;
        } else {
            a = 2; b = 0; c = 1;
        }
    } else {
        if (f0 >= f2) {
            a = 1; b = 0; c = 2;
        } else if (f1 >= f2) {
            a = 1; b = 2; c = 0;
        } else {
            a = 2; b = 1; c = 0;
        }
    }
}

} // namespace

// Splits the cell into tetrahedra and blends four of its eight corners, walking from the lower
// corner along the axis with the largest fraction first. The table holds three bytes per node,
// with the first source channel varying fastest. pTable must not be null.
void CMapColorProfile::Interp33To256(uint8_t* DstRGB, const uint8_t* SrcRGB, const uint8_t* pTable) const
{
    // The axis orders of OrderAxes, indexed by the three comparisons
    // (f0 >= f1, f1 >= f2, f0 >= f2), so that the per-pixel path has no
    // branch on the fractions.
    static const uint8_t s_order[8][3] = {{2, 1, 0}, {1, 0, 2}, {1, 2, 0}, {1, 0, 2},
                                          {2, 0, 1}, {0, 2, 1}, {0, 1, 2}, {0, 1, 2}};
    uint32_t cell[3], frac[3];
    // A source value of 20 gives cell 2, fraction 4. Keeping 255 in cell 31 lets it reach node 32
    // exactly, while no step leads past the last node.
    for (int n = 0; n < 3; ++n) {
        const uint32_t s = SrcRGB[n];
        const uint32_t top = s == 255;
        cell[n] = s >> 3; // 255 stays in cell 31, with the fraction 8
        frac[n] = (s & 7) + top;
    }
    // Indexes 1 and 6 describe contradictory comparisons and cannot occur; their entries only fill
    // the table.
    const uint8_t* ord = s_order[(frac[0] >= frac[1]) << 2 | (frac[1] >= frac[2]) << 1 | (frac[0] >= frac[2])];
    const uint32_t a = ord[0], b = ord[1], c = ord[2];
    // The weights are nonnegative and add up to 8. Fractions 4, 8 and 3 give the order 1, 0, 2 and
    // the weights 0, 4, 1 and 3.
    const uint32_t w1 = 8 - frac[a], w2 = frac[a] - frac[b], w3 = frac[b] - frac[c], w4 = frac[c];

    // Node steps along each axis, in bytes.
    const uint32_t step[3] = {3, 3 * pTB33[1], 3 * pTB1089[1]};
    const uint8_t* n1 = pTable + 3 * (pTB1089[cell[2]] + pTB33[cell[1]] + cell[0]);
    const uint8_t* n2 = n1 + step[a];
    const uint8_t* n3 = n2 + step[b];
    const uint8_t* n4 = n3 + step[c];
    const uint16_t* t1 = pTB_256_8[w1];
    const uint16_t* t2 = pTB_256_8[w2];
    const uint16_t* t3 = pTB_256_8[w3];
    const uint16_t* t4 = pTB_256_8[w4];
    // With weights adding up to 8 the sum is at most 2040, so the shift yields at most 255. It
    // drops the remainder and does not round.
    for (int k = 0; k < 3; ++k)
        DstRGB[k] = static_cast<uint8_t>((uint32_t(t1[n1[k]]) + t2[n2[k]] + t3[n3[k]] + t4[n4[k]]) >> 3);
}

// The same four-corner blend on a 17 x 17 x 17 grid with cells 16 wide, in floating point and with
// rounding. The value 40 gives cell 2, fraction 0.5.
void CMapColorProfile::Interp17To256(uint8_t* DstRGB, const uint8_t* SrcRGB, const uint8_t* pTable) const
{
    uint32_t cell[3];
    double frac[3];
    for (int n = 0; n < 3; ++n) {
        const uint32_t s = SrcRGB[n];
        // Without this case 255 would stop at fraction 15/16 and never reach the last node.
        if (s == 255) {
            cell[n] = 15;
            frac[n] = 1.0;
        } else {
            cell[n] = s >> 4;
            frac[n] = (s & 15) / 16.0;
        }
    }
    int a, b, c;
    OrderAxes(frac[0], frac[1], frac[2], a, b, c);
    const double w1 = 1.0 - frac[a], w2 = frac[a] - frac[b], w3 = frac[b] - frac[c], w4 = frac[c];
    uint32_t p[3] = {cell[0], cell[1], cell[2]};
    // The lambda reads p by reference, so each increment below moves the next lookup one node
    // along a single axis.
    auto node = [&]() { return pTable + 3 * (289 * p[2] + 17 * p[1] + p[0]); };
    const uint8_t* n1 = node();
    ++p[a];
    const uint8_t* n2 = node();
    ++p[b];
    const uint8_t* n3 = node();
    ++p[c];
    const uint8_t* n4 = node();
    for (int k = 0; k < 3; ++k)
        DstRGB[k] = static_cast<uint8_t>(
            static_cast<long long>(w1 * n1[k] + w2 * n2[k] + w3 * n3[k] + w4 * n4[k] + 0.5));
}
