// The heat-table engine: settings, the working folder and the small
// auxiliary operations.

#include "CHeatTable.h"

#include "KvPrinterCodes.h"

#include <cmath>
#include <cstring>

CHeatTable::CHeatTable()
    : m_writeLog(false), m_model(0), m_energyLevel(15), m_variant(0), m_energyMode(0), m_workingFolder{}
{
}

CHeatTable::~CHeatTable() = default;

bool CHeatTable::SetWriteLog(bool on)
{
    m_writeLog = on;
    return true;
}

// The folder is stored with a separator at its end, so a file name can be appended directly. A
// null or too long path returns false and leaves the previous folder as it was; an empty one is
// stored as a single backslash.
bool CHeatTable::SetWorkingPath(char* path)
{
    if (!path)
        return false;
    const size_t n = std::strlen(path);
    const bool needsSeparator = n == 0 || (path[n - 1] != '\\' && path[n - 1] != '/');
    // 259 characters at most, the appended backslash included.
    if (n + (needsSeparator ? 1 : 0) > sizeof(m_workingFolder) - 1)
        return false;
    std::memcpy(m_workingFolder, path, n);
    size_t end = n;
    if (needsSeparator)
        m_workingFolder[end++] = '\\';
    m_workingFolder[end] = '\0';
    return true;
}

char* CHeatTable::GetModelName(char* out)
{
    if (!out)
        return out;
    const uint32_t m = m_model;
    const bool named = (m >= 1 && m <= 11) || m == 13 || (m >= 15 && m <= 18) || (m >= 24 && m <= 31)
                       || (m >= 36 && m <= 39) || (m >= 100 && m <= 106);
    const char* name = named ? kvprinter::ModelName(m) : "Others";
    // No size is passed in, so the caller's buffer must hold the longest name and its terminator.
    std::strcpy(out, name);
    return out;
}

uint8_t CHeatTable::KeyByteOfRecord(uint8_t id)
{
    // One key per plane record of the basic file, one shared by the rest.
    static const uint8_t keys[12] = {0x5A, 0x59, 0x4D, 0x43, 0x4B, 0x4F, 0x6B, 0x6D, 0x56, 0x73, 0x52, 0x4C};
    return id >= 1 && id <= 11 ? keys[id] : keys[0];
}

// The check byte makes the bytes, twice the key and itself add up to 255 modulo 256: a sum of 10
// with key 0x51 (81) gives 255 - 162 - 10 = 83.
uint8_t CHeatTable::ComputeCheckByte(const uint8_t* bytes, uint32_t length, uint8_t key)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; bytes && i < length; ++i)
        sum += bytes[i];
    return static_cast<uint8_t>((255u - 2u * key - sum) & 0xFFu);
}

int32_t CHeatTable::RoundHalfUp(float value)
{
    // Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int32_t>(std::round(value));
}
