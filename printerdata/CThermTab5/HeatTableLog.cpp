// Traces of the heat-table engine: the text and binary logs of the
// controller readers, the 428EM table dump, the record dump and the card
// energy file generator. The station keeps no file on a drive root: every
// one of these goes to the diagnostics folder under its own name, and only
// while diagnostics are switched on.

#include "CHeatTable.h"

#include "TesselPlaces.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryFile>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Single types are matched by the switch, the four correction families by base and member below. A
// type with no name gives an empty string, not null, because LogRecordName appends the result to a
// std::string.
const char* RecordLogName(uint8_t type)
{
    switch (type) {
    case 1: return "PLANE_Y";
    case 2: return "PLANE_M";
    case 3: return "PLANE_C";
    case 4: return "PLANE_K";
    case 16: return "PLANE_RK";
    case 17: return "PLANE_R";
    case 18: return "PLANE_L";
    case 32: return "PLANE_O";
    case 33: return "PLANE_KO";
    case 34: return "PLANE_MO";
    case 64: return "PLANE_CVD";
    case 80: return "Main Version";
    case 81: return "Minor Version";
    case 128: return "CT_Invert";
    case 129: return "CT_Classic";
    case 130: return "CT_IDPassport";
    default: break;
    }
    struct Family
    {
        uint8_t base;
        const char* names[15];
    };
    static const Family families[4] = {
        {161, {"HAC_Y", "HAC_M", "HAC_C", "HAC_Dye K", "HAC_K of YMCKO", "HAC_Resin K", "HAC_O", "HAC_MO", nullptr,
               nullptr, nullptr, nullptr, nullptr, "HAC_YMC", "HAC_ALL"}},
        {177, {"Long smear_Y", "Long smear_M", "Long smear_C", "Long smear_Dye K", "Long smear_K of YMCKO",
               "Long smear_Resin", "Long smear_O", "Long smear_MO", nullptr, nullptr, nullptr, nullptr, nullptr,
               "Long smear_YMC", "Long smear_ALL"}},
        {193, {"Ghost line_Y", "Ghost line_M", "Ghost line_C", "Ghost line_Dye K", "Ghost line_K of YMCKO",
               "Ghost line_Resin", "Ghost line_O", "Ghost line_MO", nullptr, nullptr, nullptr, nullptr, nullptr,
               "Ghost line_YMC", "Ghost line_ALL"}},
        {209, {"Energy_Y", "Energy_M", "Energy_C", "Energy_Dye K", "Energy_K of YMCKO", "Energy_Resin", "Energy_O",
               "Energy_MO", nullptr, nullptr, nullptr, nullptr, nullptr, "Energy_YMC", "Energy_ALL"}},
    };
    // The member is the distance from the family's base: type 174 is 161 + 13, "HAC_YMC". Unused
    // members are null in the table and fall through to the empty string.
    for (const Family& f : families)
        if (type >= f.base && type < f.base + 15 && f.names[type - f.base])
            return f.names[type - f.base];
    return "";
}

const char* RecordShortName(uint8_t id)
{
    static const char* const names[12] = {"", "Y", "M", "C", "K", "O", "KO", "MO", "CVD", "SMO", "R", "L"};
    return id >= 1 && id <= 11 ? names[id] : "";
}

// The diagnostics file standing for a fixed drive path; empty while
// diagnostics are off.
QString TraceFile(const char* fixedPath)
{
    if (!tessel::DiagnosticsEnabled())
        return QString();
    return tessel::DiagnosticsFile(QString::fromLatin1(fixedPath));
}

// An empty file name is how TraceFile reports that diagnostics are off, so nothing is written
// then. A file that cannot be opened is skipped silently; a trace never makes its caller fail.
void AppendTo(const QString& file, const std::string& text, bool binary)
{
    if (file.isEmpty())
        return;
    QFile f(file);
    // NotOpen has the value 0 in Qt, so a binary append adds no flag, while a text append gets
    // line-end translation.
    if (f.open(QIODevice::Append | (binary ? QIODevice::NotOpen : QIODevice::Text)))
        f.write(text.data(), qint64(text.size()));
}

// Pads numbers below 1000 with spaces to four characters, so the columns line up: 7 takes three
// spaces, 42 two and 256 one. Larger cells give an empty text and take no column.
std::string CellText(uint32_t cell)
{
    char buf[16];
    if (cell < 10)
        std::snprintf(buf, sizeof buf, "%u   ", cell);
    else if (cell < 100)
        std::snprintf(buf, sizeof buf, "%u  ", cell);
    else if (cell < 1000)
        std::snprintf(buf, sizeof buf, "%u ", cell);
    else
        buf[0] = '\0';
    return buf;
}

} // namespace

void CHeatTable::LogText(const std::string& text)
{
    if (m_writeLog)
        AppendTo(TraceFile("C:\\KVTB_log.txt"), text, false);
}

void CHeatTable::LogBinary(const uint8_t* data, uint32_t length)
{
    if (!m_writeLog)
        return;
    const QString file = TraceFile("C:\\KVTB_log.bin");
    if (file.isEmpty())
        return;
    QFile f(file);
    // Truncating means the file holds only the block logged last, unlike the text log, which
    // grows.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(reinterpret_cast<const char*>(data), length);
}

void CHeatTable::LogFileName(const char* path, bool withTime)
{
    if (!m_writeLog || !path)
        return;
    std::string name(path);
    // The backslash is looked for only when the path has no forward slash. A path with neither is
    // logged whole.
    size_t cut = name.rfind('/');
    if (cut == std::string::npos)
        cut = name.rfind('\\');
    if (cut != std::string::npos)
        name = name.substr(cut + 1);
    std::string line = "[" + name + "]\n";
    if (withTime) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char stamp[40];
        std::strftime(stamp, sizeof stamp, "[%Y/%m/%d, %H:%M:%S]\t", &local);
        line += stamp;
    }
    LogText(line);
}

void CHeatTable::LogRecordName(uint8_t type)
{
    // No line end is written here: the names of one selection share a line, which the reader
    // closes with its own "\n".
    LogText(std::string("[") + RecordLogName(type) + " ]");
}

// Writes one section per plane, each of 256 lines of 19 cells. Unlike the other traces this one
// reports failure, and GetHeatData428EM passes that on when a dump was asked for.
bool CHeatTable::Dump428Table(const uint32_t* cells, uint32_t cellCount, uint8_t plane)
{
    const bool black = plane == 0x08 || plane == 0x88;
    static const char* const kBlackHeads[2] = {"[PAPER_K]\n", "[PAPER_KO]\n"};
    static const char* const kColourHeads[3] = {"[PAPER_Y]\n", "[PAPER_M]\n", "[PAPER_C]\n"};
    std::string text;
    const int sections = black ? 2 : 3;
    for (int s = 0; s < sections; ++s) {
        text += black ? kBlackHeads[s] : kColourHeads[s];
        for (uint32_t line = 0; line < 256; ++line) {
            for (uint32_t c = 0; c < 19; ++c) {
                const uint32_t at = 4864u * s + 19u * line + c;
                // Cells beyond those read are left out.
                if (at < cellCount)
                    text += CellText(cells[at]);
            }
            text += '\n';
        }
        text += '\n';
    }
    // The dump holds no customer data, but its result depends on creating
    // the file: with diagnostics off it goes to a temporary file of its own
    // that is removed again.
    const QString file = TraceFile("C:/DumpTable.txt");
    if (!file.isEmpty()) {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return false;
        f.write(text.data(), qint64(text.size()));
        return true;
    }
    // QTemporaryFile deletes its file when it goes out of scope, so only the success of creating
    // it remains.
    QTemporaryFile temp(QDir::tempPath() + QStringLiteral("/DumpTable-XXXXXX.txt"));
    if (!temp.open())
        return false;
    temp.write(text.data(), qint64(text.size()));
    return true;
}

void CHeatTable::WriteCardEnergyFile(uint32_t model, uint8_t variant)
{
    const std::string name = CardEnergyFileName(model, variant);
    const QString file = TraceFile(("E:\\" + name).c_str());
    if (file.isEmpty())
        return;
    // Four header bytes, then 80 entries of 5 bytes (4 groups of 20 levels), the key byte and the
    // check byte: 4 + 400 + 2 = 406.
    uint8_t data[4 + 402];
    data[0] = 20;
    data[1] = 4;
    data[2] = 1;
    data[3] = 0;
    uint8_t* entries = data + 4;
    // Stores a factor as hundredths in one byte: 1.25 becomes 125. Only the low 8 bits are kept,
    // so 3.00 (300) becomes 44.
    auto hundredths = [](float v) { return uint8_t(int(std::trunc(v * 100.0 + 0.5)) & 0xFF); };
    for (int level = 1; level <= 20; ++level) {
        for (int g = 0; g < 4; ++g) {
            const EnergyGroup eg = DefaultEnergyGroup(model, variant, level, g);
            // Entries are ordered by group first and level second, whatever the loop order: group
            // 1, level 3 starts at 5 * (20 + 2) = 110.
            uint8_t* e = entries + 5 * (20 * g + level - 1);
            e[0] = eg.shift;
            e[1] = hundredths(eg.A);
            e[2] = hundredths(eg.B);
            e[3] = hundredths(eg.C);
            e[4] = hundredths(eg.D);
        }
    }
    const uint8_t key = variant ? 0x53 : 0x51;
    entries[400] = key;
    // The sum covers the 400 entry bytes only; the four header bytes and the key byte's own place
    // are outside it, though the key enters through the formula.
    entries[401] = ComputeCheckByte(entries, 400, key);
    // The size is given explicitly because the data contains zero bytes. The block is appended, so
    // a second call adds another 406 bytes to the same file.
    AppendTo(file, std::string(reinterpret_cast<const char*>(data), sizeof data), true);
}

// The length is in bytes and each value takes two, so an odd last byte is ignored. Ids without a
// short name all share one file.
void CHeatTable::DumpRecordText(uint8_t id, uint16_t* values, uint32_t byteLength)
{
    if (!values)
        return;
    const std::string shortName = RecordShortName(id);
    const QString file = TraceFile(("E:\\ThermTab_" + shortName + ".txt").c_str());
    if (file.isEmpty())
        return;
    std::string text = "[Card_" + shortName + "]\n";
    // Sets only where the text lines break; the values themselves are written in record order, and
    // a last incomplete line gets no line end.
    const uint32_t perLine = id == 8 ? 43 : 129;
    char buf[16];
    for (uint32_t v = 0; v < byteLength / 2; ++v) {
        std::snprintf(buf, sizeof buf, "%u ", unsigned(values[v]));
        text += buf;
        if ((v + 1) % perLine == 0)
            text += '\n';
    }
    AppendTo(file, text, false);
}
