#ifndef CTHERM_TAB5_H
#define CTHERM_TAB5_H

// The printer heat-table library: hands a printing host the heat tables of
// its printers, read from heat-table files and, for the card printers,
// scaled by an energy setting; also the common-voltage-drop record and the
// table versions. The host creates the object through CreateClassOnce and
// calls the virtual operations below, whose slot order (2 to 12, after the
// two destructors) is the library's binary interface; the class and its
// operations are also exported by name.
//
// Calling order: SetWorkingPath before SetCardHeatEnergy; an energy setting
// (or none) before GetHeatData; then the readers as often as needed.

#include "KvDllBase5.h"

#include <cstdint>

class CThermTabDoc;

class __attribute__((visibility("default"))) CThermTab5 : public CKvDllBase5
{
public:
    explicit CThermTab5(void* hDll);
    virtual ~CThermTab5();

    virtual bool GetHeatData428EM(char* path, uint8_t selector1, uint8_t selector2, uint8_t* out, uint32_t capacity,
                                  uint32_t* count, uint8_t plane, uint8_t ignored, uint8_t dump);
    virtual bool GetCmmnVltgDrp(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, bool clear);
    virtual bool GetHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, uint8_t plane,
                             uint8_t matte, bool repeatFirstRow);
    virtual bool SetHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant);
    virtual bool SetCardHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant);
    virtual bool SetCardHeatEnergyForPT();
    virtual bool SetWorkingPath(char* path);
    virtual bool GetInsillicaHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length,
                                      uint16_t planes, bool cvd, uint16_t colourTable, uint8_t ignored);
    virtual bool GetHeatingTableVersion(char* path, uint16_t* main, uint16_t* minor);
    virtual bool GetZoranHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length, uint16_t planes,
                                  bool cvd, uint16_t colourTable, uint8_t key);
    virtual bool SetWriteLog(bool on);

private:
    CThermTab5(const CThermTab5&) = delete;
    CThermTab5& operator=(const CThermTab5&) = delete;

    CThermTabDoc* m_pThermTabDoc;
};

#endif
