#ifndef CHEAT_TABLE_H
#define CHEAT_TABLE_H

// The heat-table engine: reads print-head heat tables from the four table
// file layouts (basic, controller, controller container, 428EM), scales the
// plane tables of the card printers by an energy setting, and writes the
// optional logs and dumps.
//
// Every offset, count and length read from a file is checked against the
// file's size (or the block's) before it is used: a truncated or hostile
// file gives false with the usual count or length outputs, never a read
// past a buffer.

#include <cstdint>
#include <string>
#include <vector>

class CHeatTable
{
public:
    // One energy group of the card adjustment: a column shift and four
    // multipliers (rows interpolated between A, B and C; D for column 7 of the
    // black record).
    struct EnergyGroup
    {
        uint8_t shift = 0;
        float A = 1.0f;
        float B = 1.0f;
        float C = 1.0f;
        float D = 1.0f;
    };

    // An index entry of a controller table: record type (or block key), the
    // number of 16-bit values and the byte offset of the values.
    struct IndexEntry
    {
        uint8_t type = 0;
        uint32_t n = 0;
        uint32_t offset = 0;
    };

    CHeatTable();
    virtual ~CHeatTable();

    bool GetHeatData428EM(char* path, uint8_t selector1, uint8_t selector2, uint8_t* out, uint32_t capacity,
                          uint32_t* count, uint8_t plane, uint8_t ignored, uint8_t dump);
    bool GetCmmnVltgDrp(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, bool clear);
    bool GetHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, uint8_t plane, uint8_t matte,
                     bool repeatFirstRow);
    bool SetHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant);
    bool SetCardHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant);
    bool SetCardHeatEnergyForPT();
    bool SetWorkingPath(char* path);
    bool GetInsillicaHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length, uint16_t planes,
                              bool cvd, uint16_t colourTable, uint8_t ignored);
    bool GetHeatingTableVersion(char* path, uint16_t* main, uint16_t* minor);
    bool GetZoranHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length, uint16_t planes, bool cvd,
                          uint16_t colourTable, uint8_t key);
    bool SetWriteLog(bool on);

    // Auxiliary operations.
    char* GetModelName(char* out);
    static uint8_t KeyByteOfRecord(uint8_t id);
    static uint8_t ComputeCheckByte(const uint8_t* bytes, uint32_t length, uint8_t key);
    static int32_t RoundHalfUp(float value);
    void WriteCardEnergyFile(uint32_t model, uint8_t variant);
    void DumpRecordText(uint8_t id, uint16_t* values, uint32_t byteLength);

    // Internal steps, public for the tests.
    bool FindRecordOffset(uint8_t id, const char* path, uint32_t* offset);
    bool ReadRecord(uint8_t id, const char* path, uint16_t* buffer, uint32_t* count);
    bool SelectRecords(uint16_t planes, bool cvd, uint16_t colourTable, const std::vector<IndexEntry>& index,
                       std::vector<IndexEntry>* selection);
    bool AdjustHeatEnergy(uint8_t id, uint16_t* values, uint32_t byteLength);
    bool AdjustCardHeatEnergy(uint8_t id, uint16_t* values, uint32_t byteLength);
    bool LoadCardEnergyTable();

    // Mode 1 and mode 2 levels of an energy byte.
    static uint8_t EnergyLevel1(uint8_t energy);
    static uint8_t EnergyLevel2(uint8_t energy);
    // The card energy file name for a model and variant ("EgqTbca.bin", ...).
    static std::string CardEnergyFileName(uint32_t model, uint8_t variant);
    // The built-in group g of a level for a model and variant.
    static EnergyGroup DefaultEnergyGroup(uint32_t model, uint8_t variant, int level, int group);

    uint32_t model() const { return m_model; }
    uint8_t energyLevel() const { return m_energyLevel; }
    uint8_t energyMode() const { return m_energyMode; }
    uint8_t variant() const { return m_variant; }
    const char* workingFolder() const { return m_workingFolder; }
    const EnergyGroup& group(int g) const { return m_groups[g]; }

private:
    // Log helpers: everything goes to the diagnostics folder, only while
    // diagnostics are on and the write-log flag is set.
    void LogText(const std::string& text);
    void LogBinary(const uint8_t* data, uint32_t length);
    void LogFileName(const char* path, bool withTime);
    void LogRecordName(uint8_t type);
    bool PickRecord(uint8_t type, const std::vector<IndexEntry>& index, std::vector<IndexEntry>* selection);
    bool Dump428Table(const uint32_t* cells, uint32_t cellCount, uint8_t plane);

    bool m_writeLog;
    uint32_t m_model;
    uint8_t m_energyLevel;
    uint8_t m_variant;
    uint8_t m_energyMode;
    char m_workingFolder[260];
    EnergyGroup m_groups[4];
};

#endif
