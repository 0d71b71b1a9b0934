/*
 * Passes each heat-table call on to the engine held by a CThermTabDoc, with arguments and result
 * unchanged. The constructor creates that document and the destructor deletes it. Calls on one
 * object reach the same engine, so an energy setting made by one call is still in force for later
 * ones.
 */
#include "CThermTab5.h"

#include "CThermTabDoc.h"

#include <new>

// The nothrow form leaves a null pointer when memory runs out, and the object is still
// constructed; its operations then return false.
CThermTab5::CThermTab5(void* hDll) : CKvDllBase5(hDll), m_pThermTabDoc(new (std::nothrow) CThermTabDoc) {}

CThermTab5::~CThermTab5()
{
    delete m_pThermTabDoc;
    m_pThermTabDoc = nullptr;
}

// Expands to the whole return statement of a bool method. A missing document gives false without
// touching the output arguments, so the caller cannot tell it from a failure reported by the
// engine.
#define THERM_FORWARD(call) return m_pThermTabDoc ? m_pThermTabDoc->engine().call : false

bool CThermTab5::GetHeatData428EM(char* path, uint8_t selector1, uint8_t selector2, uint8_t* out, uint32_t capacity,
                                  uint32_t* count, uint8_t plane, uint8_t ignored, uint8_t dump)
{
    THERM_FORWARD(GetHeatData428EM(path, selector1, selector2, out, capacity, count, plane, ignored, dump));
}

bool CThermTab5::GetCmmnVltgDrp(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, bool clear)
{
    THERM_FORWARD(GetCmmnVltgDrp(path, out, capacity, count, clear));
}

bool CThermTab5::GetHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* count, uint8_t plane,
                             uint8_t matte, bool repeatFirstRow)
{
    THERM_FORWARD(GetHeatData(path, out, capacity, count, plane, matte, repeatFirstRow));
}

bool CThermTab5::SetHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant)
{
    THERM_FORWARD(SetHeatEnergy(model, energy, variant));
}

bool CThermTab5::SetCardHeatEnergy(uint32_t model, uint8_t energy, uint8_t variant)
{
    THERM_FORWARD(SetCardHeatEnergy(model, energy, variant));
}

bool CThermTab5::SetCardHeatEnergyForPT() { THERM_FORWARD(SetCardHeatEnergyForPT()); }

bool CThermTab5::SetWorkingPath(char* path) { THERM_FORWARD(SetWorkingPath(path)); }

bool CThermTab5::GetInsillicaHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length,
                                      uint16_t planes, bool cvd, uint16_t colourTable, uint8_t ignored)
{
    THERM_FORWARD(GetInsillicaHeatData(path, out, capacity, length, planes, cvd, colourTable, ignored));
}

bool CThermTab5::GetHeatingTableVersion(char* path, uint16_t* main, uint16_t* minor)
{
    THERM_FORWARD(GetHeatingTableVersion(path, main, minor));
}

bool CThermTab5::GetZoranHeatData(char* path, uint16_t* out, uint32_t capacity, uint32_t* length, uint16_t planes,
                                  bool cvd, uint16_t colourTable, uint8_t key)
{
    THERM_FORWARD(GetZoranHeatData(path, out, capacity, length, planes, cvd, colourTable, key));
}

bool CThermTab5::SetWriteLog(bool on) { THERM_FORWARD(SetWriteLog(on)); }
