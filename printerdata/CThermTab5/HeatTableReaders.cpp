// The readers of the four heat-table file layouts. Multi-byte numbers are
// little-endian. Every offset, count and length is checked against the size
// of its file or block before it is used.

#include "CHeatTable.h"

#include "CAFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Returns -1 for a null path, a missing file and anything that is not a regular file, such as a
// folder. The readers test the size before they rely on it, and the later bounds checks all
// compare with this value.
int64_t FileSize(const char* path)
{
    struct stat st;
    if (!path || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return static_cast<int64_t>(st.st_size);
}

// Each byte is widened before it is shifted, so a top byte of 0x80 or more does not shift into the
// sign bit of an int. The bytes 78 56 34 12 give 0x12345678.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

bool ReadExact(CAFile& file, void* buf, uint32_t len)
{
    // A length of 0 succeeds without touching the file, which lets empty records pass. Lengths
    // above the int range are refused because Read takes an int.
    return len == 0 || (len <= 0x7FFFFFFFu && file.Read(buf, int(len)) == int(len));
}

// Reads the values of a record whose header starts at 'at': its id byte and
// n. Capacity below n: count := n and false. A record that runs past the end
// of the file: false.
bool ReadRecordAt(CAFile& file, int64_t fileSize, int64_t at, uint16_t* buffer, uint32_t* count)
{
    // The id byte and the 32-bit count form a 5-byte header that must fit in the file before
    // anything is read.
    if (at < 0 || at + 5 > fileSize || !file.Seek(int(at), CAFile::begin))
        return false;
    uint8_t head[5];
    if (!ReadExact(file, head, 5))
        return false;
    const uint32_t n = U32(head + 1);
    const uint32_t capacity = *count;
    // Capacity and count are numbers of 16-bit values, not bytes. Nothing is written to the buffer
    // on this path.
    if (capacity < n) {
        *count = n;
        return false;
    }
    // The product is formed in 64 bits; in 32 bits a count of 0x80000000 would wrap to 0 and pass.
    if (int64_t(n) * 2 > fileSize - at - 5)
        return false;
    if (!ReadExact(file, buffer, n * 2))
        return false;
    *count = n;
    return true;
}

// The plane byte of GetHeatData to its record id; 0 for none.
uint8_t PlaneRecord(uint8_t plane, uint8_t matte)
{
    switch (plane) {
    case 0x04: return 1;
    case 0x02: return 2;
    case 0x01: return 3;
    case 0x08: return 4;
    case 0x80: return 5;
    case 0x88: return 6;
    // This is the one plane where the matte argument matters: 0 selects record 7, any other value
    // record 9.
    case 0xC0: return matte == 0 ? 7 : 9;
    case 0x10: return 10;
    case 0x20: return 11;
    default: return 0;
    }
}

// Reads an index of u8 N and N entries of 9 bytes from 'data' of 'size'
// bytes, keeping only entries whose values lie inside it.
bool ParseIndex(const uint8_t* data, uint64_t size, std::vector<CHeatTable::IndexEntry>* index)
{
    if (size < 1)
        return false;
    const uint32_t N = data[0];
    // N is a single byte, so an index never exceeds 1 + 9 * 255 = 2296 bytes; that is why the
    // callers read no more than that from the file's start.
    if (1 + 9ull * N > size)
        return false;
    index->clear();
    for (uint32_t i = 0; i < N; ++i) {
        const uint8_t* e = data + 1 + 9 * i;
        // Type, value count and offset are copied as they stand. Nothing here compares them with
        // the size, so a caller must test an entry with Within, or by its own check, before
        // reading its values.
        CHeatTable::IndexEntry entry{e[0], U32(e + 1), U32(e + 5)};
        index->push_back(entry);
    }
    return true;
}

// An entry's values lie within a file or block of 'size' bytes.
bool Within(const CHeatTable::IndexEntry& e, uint64_t size)
{
    // Both terms are 64 bits wide, so a large offset and a large count cannot wrap to a small sum.
    return uint64_t(e.offset) + 2ull * e.n <= size;
}

// The assembled block's length: 1 + 9M + 2 sum(n), or 0 when it does not
// fit in 32 bits.
uint64_t BlockLength(const std::vector<CHeatTable::IndexEntry>& selection)
{
    uint64_t length = 1 + 9ull * selection.size();
    for (const auto& e : selection)
        length += 2ull * e.n;
    // 0 is free to mean failure, since even an empty selection has length 1. The limit keeps the
    // 32-bit offsets written by WriteBlockHeader from wrapping.
    return length > 0xFFFFFFFFull ? 0 : length;
}

// Writes the header of the assembled block; the values follow at 1 + 9M.
void WriteBlockHeader(uint8_t* out, const std::vector<CHeatTable::IndexEntry>& selection)
{
    out[0] = uint8_t(selection.size());
    // Offsets count from the start of the new block, not from the source. Two records of 10 and 4
    // values have their data at 1 + 18 = 19 and 19 + 20 = 39, and the block ends at 47. The
    // callers must copy the values in the same order as the selection.
    uint32_t offset = uint32_t(1 + 9 * selection.size());
    for (size_t j = 0; j < selection.size(); ++j) {
        uint8_t* h = out + 1 + 9 * j;
        h[0] = selection[j].type;
        Put32(h + 1, selection[j].n);
        Put32(h + 5, offset);
        offset += 2 * selection[j].n;
    }
}

} // namespace

// Searches the index of a file that begins with byte 0x00, a 32-bit entry count and then 5 bytes
// per entry: id and offset. The first entry with the id wins. False covers unreadable files as
// well as files with another layout, and ReadRecord then tries the sequential scan. The offset is
// returned unchecked; ReadRecordAt tests it against the file size.
bool CHeatTable::FindRecordOffset(uint8_t id, const char* path, uint32_t* offset)
{
    const int64_t size = FileSize(path);
    CAFile file;
    if (size < 0 || !file.Open(path, CAFile::modeRead))
        return false;
    uint8_t head[5];
    if (size < 5 || !ReadExact(file, head, 5) || head[0] != 0x00)
        return false;
    const uint32_t N = U32(head + 1);
    // Widened to 64 bits so that a huge N cannot wrap and pass as a short index.
    if (N == 0 || 5 + 5ull * N > uint64_t(size))
        return false;
    for (uint32_t i = 0; i < N; ++i) {
        uint8_t entry[5];
        if (!ReadExact(file, entry, 5))
            return false;
        if (entry[0] == id) {
            *offset = U32(entry + 1);
            return true;
        }
    }
    return false;
}

// On entry count holds the capacity of the buffer in values, on success the number read. When the
// buffer is too small it returns false with the needed number in count; other failures leave count
// unchanged.
bool CHeatTable::ReadRecord(uint8_t id, const char* path, uint16_t* buffer, uint32_t* count)
{
    if (!path || !count)
        return false;
    const int64_t size = FileSize(path);
    uint32_t offset = 0;
    const bool indexed = FindRecordOffset(id, path, &offset);
    CAFile file;
    if (size < 0 || !file.Open(path, CAFile::modeRead))
        return false;
    if (indexed)
        return ReadRecordAt(file, size, offset, buffer, count);
    // Sequential layout (or an index without the id): records follow one
    // another from the start; 0xFF or the end of the file ends the scan.
    int64_t at = 0;
    while (at < size) {
        uint8_t rid = 0;
        // The position is set anew for every record, so the values of the records passed over are
        // never read.
        if (!file.Seek(int(at), CAFile::begin) || !ReadExact(file, &rid, 1) || rid == 0xFF)
            return false;
        if (rid == id)
            return ReadRecordAt(file, size, at, buffer, count);
        uint8_t nb[4];
        if (at + 5 > size || !ReadExact(file, nb, 4))
            return false;
        // Steps over the header and the values: a record of 256 values moves the position by 5 +
        // 512 = 517. The sum is 64 bits wide, so it always moves forward and the loop ends.
        at += 5 + 2 * int64_t(U32(nb));
        // Seek takes an int, so the scan stops before a position that would not fit.
        if (at > 0x7FFFFFFF)
            return false;
    }
    return false;
}

// Reads one plane and then changes it in place: first the optional row repeat, then the energy
// adjustment chosen by m_energyMode. The order matters, because the adjustment works on the
// repeated rows.
bool CHeatTable::GetHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, uint8_t plane,
                             uint8_t matte, bool repeatFirstRow)
{
    if (!count)
        return false;
    *count = capacity;
    const uint8_t id = PlaneRecord(plane, matte);
    if (id == 0)
        return false;
    // Any failed read ends with count 0, including a buffer that is too small: the needed number
    // left by ReadRecord is replaced here.
    if (!out || !ReadRecord(id, path, out, count)) {
        *count = 0;
        return false;
    }
    const uint32_t n = *count;
    if (repeatFirstRow && plane != 0x80 && plane != 0x88 && plane != 0xC0) {
        // The record is treated as 256 rows of equal width: 4864 values give rows of 19, and row 0
        // is copied over rows 1 to 255. With fewer than 256 values the width is 0 and nothing is
        // copied.
        const uint32_t w = n / 256;
        for (uint32_t k = 1; k < 256 && w > 0; ++k)
            std::memcpy(out + k * w, out, w * sizeof(uint16_t));
    }
    if (m_energyMode == 1)
        AdjustHeatEnergy(id, out, 2 * n);
    else if (m_energyMode == 2)
        AdjustCardHeatEnergy(id, out, 2 * n);
    return true;
}

// Reads record 8. With clear set the values are zeroed but count still tells the record's length,
// so the file must be readable and hold the record even then.
bool CHeatTable::GetCmmnVltgDrp(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, bool clear)
{
    if (!count)
        return false;
    *count = capacity;
    if (!out || !ReadRecord(8, path, out, count)) {
        *count = 0;
        return false;
    }
    if (clear)
        std::memset(out, 0, *count * sizeof(uint16_t));
    return true;
}

bool CHeatTable::GetHeatingTableVersion(char* path, uint16_t* main, uint16_t* minor)
{
    if (!path || !main || !minor)
        return false;
    const int64_t size = FileSize(path);
    CAFile file;
    if (size < 1 || !file.Open(path, CAFile::modeRead))
        return false;
    std::vector<uint8_t> head(size_t(std::min<int64_t>(size, 1 + 9 * 255)));
    if (!ReadExact(file, head.data(), uint32_t(head.size())))
        return false;
    std::vector<IndexEntry> index;
    if (!ParseIndex(head.data(), head.size(), &index))
        return false;
    // The first entry of the type decides; if its two bytes cannot be read, later entries of the
    // same type are not tried. Only the first value of the record is used, whatever its count
    // says.
    auto readVersion = [&](uint8_t type, uint16_t* value) {
        for (const IndexEntry& e : index) {
            if (e.type != type)
                continue;
            uint8_t v[2];
            if (uint64_t(e.offset) + 2 > uint64_t(size) || !file.Seek(int(e.offset), CAFile::begin)
                || !ReadExact(file, v, 2))
                return false;
            *value = U16(v);
            return true;
        }
        return false;
    };
    // Both lookups run before the results are joined, so minor is still filled in when the main
    // version is not found.
    const bool foundMain = readVersion(80, main);
    const bool foundMinor = readVersion(81, minor);
    return foundMain && foundMinor;
}

// Appends the first entry of the type and writes its name to the text log, so the log lists
// records in the order they enter the selection. Further entries of the same type are ignored.
bool CHeatTable::PickRecord(uint8_t type, const std::vector<IndexEntry>& index, std::vector<IndexEntry>* selection)
{
    for (const IndexEntry& e : index) {
        if (e.type == type) {
            selection->push_back(e);
            LogRecordName(type);
            return true;
        }
    }
    return false;
}

// Turns the plane bits into a list of index entries, whose order becomes the record order of the
// assembled block. A missing plane record, CVD record or colour table makes the whole selection
// fail; version and correction records are added only when listed. On failure the selection may be
// partly filled and must not be used.
bool CHeatTable::SelectRecords(uint16_t planes, bool cvd, uint16_t colourTable, const std::vector<IndexEntry>& index,
                               std::vector<IndexEntry>* selection)
{
    selection->clear();
    auto listed = [&](uint8_t type) {
        for (const IndexEntry& e : index)
            if (e.type == type)
                return true;
        return false;
    };
    auto added = [&](uint8_t type) {
        for (const IndexEntry& e : *selection)
            if (e.type == type)
                return true;
        return false;
    };
    static const uint8_t kFamilies[4] = {161, 177, 193, 209};
    enum Member { Y = 0, M = 1, C = 2, DyeK = 3, KofYMCKO = 4, ResinK = 5, O = 6, MO = 7, YMC = 13, ALL = 14 };
    // Adds at most one record per family for a plane: the plane's own, else the one shared by Y, M
    // and C, else the one for all planes. For M in the family at 161 the candidates are 162, 174
    // and 175.
    auto corrections = [&](int member) {
        for (uint8_t base : kFamilies) {
            const uint8_t own = uint8_t(base + member);
            if (listed(own)) {
                PickRecord(own, index, selection);
                continue;
            }
            const uint8_t ymc = uint8_t(base + YMC);
            const uint8_t all = uint8_t(base + ALL);
            if (member == Y || member == M || member == C) {
                // A shared record goes in once: if Y has already brought in 174, M and C pass on
                // without adding it again.
                if (added(ymc))
                    continue;
                if (listed(ymc))
                    PickRecord(ymc, index, selection);
                else if (listed(all) && !added(all))
                    PickRecord(all, index, selection);
            } else if (listed(all) && !added(all)) {
                PickRecord(all, index, selection);
            }
        }
    };

    if (listed(80))
        PickRecord(80, index, selection);
    if (listed(81))
        PickRecord(81, index, selection);
    if (planes & 0x0004) {
        if (!PickRecord(1, index, selection))
            return false;
        corrections(Y);
    }
    if (planes & 0x0002) {
        if (!PickRecord(2, index, selection))
            return false;
        corrections(M);
    }
    if (planes & 0x0001) {
        if (!PickRecord(3, index, selection))
            return false;
        corrections(C);
    }
    if (planes & 0x0010) {
        if (!PickRecord(4, index, selection))
            return false;
        corrections(DyeK);
    }
    if (planes & 0x0008) {
        // Bit 0x0008 needs a companion bit to choose the record, and 0x0200 goes before 0x0100.
        // With neither set, nothing is added and the selection still succeeds.
        if (planes & 0x0200) {
            if (!PickRecord(16, index, selection))
                return false;
            corrections(KofYMCKO);
        } else if (planes & 0x0100) {
            if (!PickRecord(17, index, selection))
                return false;
            corrections(ResinK);
        }
    }
    if (planes & 0x0080) {
        if (planes & 0x0040) {
            if (!PickRecord(34, index, selection))
                return false;
            corrections(MO);
        } else {
            // Bit 0x0010, which also selects record 4, decides which overcoat record is preferred:
            // 33 with it, 32 without. The other serves as fallback, and only the lack of both is a
            // failure.
            const uint8_t first = (planes & 0x0010) ? 33 : 32;
            const uint8_t second = (planes & 0x0010) ? 32 : 33;
            if (!PickRecord(first, index, selection) && !PickRecord(second, index, selection))
                return false;
            corrections(O);
        }
    }
    if (planes & 0x0400) {
        if (!PickRecord(18, index, selection))
            return false;
    }
    if (cvd && !PickRecord(64, index, selection))
        return false;
    if (colourTable != 0) {
        // The lowest of the three bits wins, so 6 gives 129. A value with none of them set, such
        // as 8, gives 128.
        const uint8_t type = (colourTable & 1) ? 128 : (colourTable & 2) ? 129 : (colourTable & 4) ? 130 : 128;
        if (!PickRecord(type, index, selection))
            return false;
    }
    return true;
}

// Assembles the chosen records into one block with its own index. The capacity and length are in
// bytes, although out points to 16-bit values. A null or too small buffer still returns true with
// the needed length set, so a caller must compare length with its capacity before using the
// buffer.
bool CHeatTable::GetInsillicaHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length,
                                      uint16_t planes, bool cvd, uint16_t colourTable, uint8_t)
{
    if (!path || !length || (planes == 0 && !cvd && colourTable == 0))
        return false;
    LogFileName(path, true);
    const int64_t size = FileSize(path);
    CAFile file;
    if (size < 1 || !file.Open(path, CAFile::modeRead))
        return false;
    std::vector<uint8_t> head(size_t(std::min<int64_t>(size, 1 + 9 * 255)));
    std::vector<IndexEntry> index;
    if (!ReadExact(file, head.data(), uint32_t(head.size())) || !ParseIndex(head.data(), head.size(), &index))
        return false;
    *length = 0;
    std::vector<IndexEntry> selection;
    if (!SelectRecords(planes, cvd, colourTable, index, &selection))
        return false;
    LogText("\n");
    // A selected record outside the file cannot be assembled.
    for (const IndexEntry& e : selection)
        if (!Within(e, uint64_t(size)))
            return false;
    const uint64_t total = BlockLength(selection);
    if (total == 0)
        return false;
    *length = uint32_t(total);
    if (out && total <= capacity) {
        uint8_t* block = reinterpret_cast<uint8_t*>(out);
        WriteBlockHeader(block, selection);
        uint8_t* values = block + 1 + 9 * selection.size();
        for (const IndexEntry& e : selection) {
            // Records may lie anywhere in the file, so each is sought separately and placed right
            // behind the one before, matching the offsets in the header.
            if (!file.Seek(int(e.offset), CAFile::begin) || !ReadExact(file, values, 2 * e.n))
                return false;
            values += 2 * e.n;
        }
        LogBinary(block, uint32_t(total));
    }
    return true;
}

// The key names an entry of the outer index. Below 16 that entry holds a nested table, from which
// records are selected as in GetInsillicaHeatData; from 16 up its bytes are returned unchanged.
// Only keys from 240 up may come without any plane, CVD or colour table request. Length and
// capacity are in bytes.
bool CHeatTable::GetZoranHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length, uint16_t planes,
                                  bool cvd, uint16_t colourTable, uint8_t key)
{
    if (!path || !length || (key < 240 && planes == 0 && !cvd && colourTable == 0))
        return false;
    LogFileName(path, false);
    const int64_t size = FileSize(path);
    CAFile file;
    if (size < 1 || !file.Open(path, CAFile::modeRead))
        return false;
    struct EndLine
    {
        CHeatTable* self;
        // Ends the log line on every return from here on, failures included, so names logged by
        // PickRecord do not run into the next call's entry.
        ~EndLine() { self->LogText("\n"); }
    } endLine{this};

    std::vector<uint8_t> head(size_t(std::min<int64_t>(size, 1 + 9 * 255)));
    std::vector<IndexEntry> index;
    if (!ReadExact(file, head.data(), uint32_t(head.size())) || !ParseIndex(head.data(), head.size(), &index))
        return false;
    const IndexEntry* found = nullptr;
    for (const IndexEntry& e : index) {
        if (e.type == key) {
            found = &e;
            break;
        }
    }
    if (!found || !Within(*found, uint64_t(size)))
        return false;
    const uint64_t blockSize = 2ull * found->n;
    // The nothrow form turns an oversized block into a plain false instead of an exception. An
    // empty record still gets one byte, so a null pointer means only that the allocation failed.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[blockSize ? blockSize : 1]);
    if (!block || !file.Seek(int(found->offset), CAFile::begin) || !ReadExact(file, block.get(), uint32_t(blockSize)))
        return false;

    if (key >= 16) {
        *length = uint32_t(blockSize);
        // As with assembled blocks, a missing or too small buffer gets no data but the call
        // succeeds and reports the size.
        if (out && blockSize <= capacity) {
            std::memcpy(out, block.get(), blockSize);
            LogBinary(block.get(), uint32_t(blockSize));
        }
        return true;
    }
    // The block is itself a controller table, its offsets counted from the
    // block's first byte.
    std::vector<IndexEntry> inner;
    if (!ParseIndex(block.get(), blockSize, &inner))
        return false;
    std::vector<IndexEntry> selection;
    if (!SelectRecords(planes, cvd, colourTable, inner, &selection))
        return false;
    // Inner offsets are tested against the block, not the file: an entry may fit the file's size
    // and still point past the bytes held in memory.
    for (const IndexEntry& e : selection)
        if (!Within(e, blockSize))
            return false;
    const uint64_t total = BlockLength(selection);
    if (total == 0)
        return false;
    *length = uint32_t(total);
    if (out && total <= capacity) {
        uint8_t* dst = reinterpret_cast<uint8_t*>(out);
        WriteBlockHeader(dst, selection);
        uint8_t* values = dst + 1 + 9 * selection.size();
        for (const IndexEntry& e : selection) {
            std::memcpy(values, block.get() + e.offset, 2 * e.n);
            values += 2 * e.n;
        }
        LogBinary(dst, uint32_t(total));
    }
    return true;
}

// Picks the table whose key pair is nearest to the two selectors and returns one plane of it, one
// byte per value. The matte plane 0xC0 takes another path altogether: there the file is plain text
// and the selectors are not used.
bool CHeatTable::GetHeatData428EM(char* path, uint8_t selector1, uint8_t selector2, uint8_t* out, uint32_t capacity,
                                  uint32_t* count, uint8_t plane, uint8_t, uint8_t dump)
{
    if (!path || !count || !out)
        return false;
    uint32_t cellsPerTable = 0, firstCell = 0, values = 0;
    // A colour table holds three planes of 4864 cells and one of 256: 3 * 4864 + 256 = 14848. A
    // black one holds 4864 + 256 = 5120. Plane 0x04 lies at the front, so 5120 cells are enough to
    // reach it.
    switch (plane) {
    case 0x04: cellsPerTable = 5120; firstCell = 0; values = 4864; break;
    case 0x02: cellsPerTable = 14848; firstCell = 4864; values = 4864; break;
    case 0x01: cellsPerTable = 14848; firstCell = 9728; values = 4864; break;
    case 0x80: cellsPerTable = 14848; firstCell = 14592; values = 256; break;
    case 0x08: cellsPerTable = 5120; firstCell = 0; values = 4864; break;
    case 0x88: cellsPerTable = 5120; firstCell = 4864; values = 256; break;
    case 0xC0: break;
    default: return false;
    }
    if (plane == 0xC0) {
        // The matte overcoat plane: a text file of 256 numbers, a line each.
        std::FILE* text = std::fopen(path, "r");
        if (!text)
            return false;
        *count = 256;
        // With too small a buffer no line is read; the call returns false with count already set
        // to the 256 it needs. A line that is not a number also fails, after earlier values have
        // been stored.
        bool ok = capacity >= 256;
        for (int i = 0; ok && i < 256; ++i) {
            long v = 0;
            ok = std::fscanf(text, "%ld", &v) == 1;
            if (ok)
                out[i] = uint8_t(v & 0xFF);
        }
        std::fclose(text);
        return ok;
    }

    const int64_t size = FileSize(path);
    std::FILE* file = size >= 4 ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    // Closes the file on every return below.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, &std::fclose);
    uint8_t nb[4];
    if (std::fread(nb, 1, 4, file) != 4)
        return false;
    const uint32_t N = U32(nb);
    // The file starts with a 32-bit table count and 12 bytes per table: two keys and an offset.
    // Checking this first also bounds the vector by the file's size.
    if (N == 0 || 4 + 12ull * N > uint64_t(size))
        return false;
    struct Table
    {
        uint32_t key1, key2, offset;
    };
    std::vector<Table> tables(N);
    for (uint32_t t = 0; t < N; ++t) {
        uint8_t e[12];
        if (std::fread(e, 1, 12, file) != 12)
            return false;
        tables[t] = {U32(e), U32(e + 4), U32(e + 8)};
    }

    // The key pair nearest to the selectors.
    uint32_t lo1 = 0, lo2 = 0, hi1 = 0, hi2 = 0;
    bool hasHi1 = false, hasHi2 = false;
    uint32_t min1 = tables[0].key1, max1 = tables[0].key1, min2 = tables[0].key2, max2 = tables[0].key2;
    for (const Table& t : tables) {
        if (t.key1 <= selector1 && t.key1 > lo1)
            lo1 = t.key1;
        if (t.key1 >= selector1 && (!hasHi1 || t.key1 < hi1)) {
            hi1 = t.key1;
            hasHi1 = true;
        }
        if (t.key2 <= selector2 && t.key2 > lo2)
            lo2 = t.key2;
        if (t.key2 >= selector2 && (!hasHi2 || t.key2 < hi2)) {
            hi2 = t.key2;
            hasHi2 = true;
        }
        min1 = std::min(min1, t.key1);
        max1 = std::max(max1, t.key1);
        min2 = std::min(min2, t.key2);
        max2 = std::max(max2, t.key2);
    }
    uint32_t key1 = 0, key2 = 0;
    // The first four cases cover selectors that both lie outside the range of keys, where just one
    // neighbour exists for each.
    if (lo1 == 0 && lo2 == 0) {
        key1 = hi1;
        key2 = hi2;
    } else if (lo1 == 0 && lo2 != 0 && !hasHi2) {
        key1 = hi1;
        key2 = lo2;
    } else if (lo1 != 0 && !hasHi1 && lo2 == 0) {
        key1 = lo1;
        key2 = hi2;
    } else if (lo1 != 0 && !hasHi1 && lo2 != 0 && !hasHi2) {
        key1 = lo1;
        key2 = lo2;
    } else {
        if (lo1 == 0)
            lo1 = min1;
        if (!hasHi1)
            hi1 = max1;
        if (lo2 == 0)
            lo2 = min2;
        if (!hasHi2)
            hi2 = max2;
        // With keys 40 and 70, selector 50 is 10 from one and 20 from the other and takes 40; a
        // tie, as at 55, takes the higher key. If the lowest key lies above the selector, the
        // unsigned difference wraps to a huge number and hi wins; a highest key below it makes lo
        // win in the same way.
        key1 = uint32_t(selector1 - lo1) < uint32_t(hi1 - selector1) ? lo1 : hi1;
        key2 = uint32_t(selector2 - lo2) < uint32_t(hi2 - selector2) ? lo2 : hi2;
    }

    std::vector<uint32_t> cells(cellsPerTable);
    bool haveTable = false;
    // The two keys were chosen independently, so the pair need not exist: tables (10, 1) and (20,
    // 2) with selectors 10 and 2 give the pair (10, 2) and the call fails. If several tables carry
    // the pair, the last one is kept.
    for (const Table& t : tables) {
        if (t.key1 != key1 || t.key2 != key2)
            continue;
        if (uint64_t(t.offset) + 4ull * cellsPerTable > uint64_t(size))
            return false;
        if (std::fseek(file, long(t.offset), SEEK_SET) != 0)
            return false;
        std::vector<uint8_t> raw(4 * size_t(cellsPerTable));
        if (std::fread(raw.data(), 1, raw.size(), file) != raw.size())
            return false;
        for (uint32_t c = 0; c < cellsPerTable; ++c)
            cells[c] = U32(raw.data() + 4 * c);
        haveTable = true;
    }
    if (!haveTable)
        return false;
    // The dump runs before the capacity check, so it is written even when the caller's buffer
    // turns out too small. If it fails, count is left unchanged.
    if (dump == 1 && !Dump428Table(cells.data(), cellsPerTable, plane))
        return false;
    *count = values;
    // Count already holds the needed number here, so a caller can retry with a larger buffer.
    if (capacity < values)
        return false;
    for (uint32_t v = 0; v < values; ++v)
        out[v] = uint8_t(cells[firstCell + v] & 0xFF);
    return true;
}
