/*
 * Gives the spooler plug-in class its constructor, destructor and library export.
 */
#include "CKVPrintSpl5.h"

CKVPrintSpl5::CKVPrintSpl5(void* hDll) : CKvDllBase5(hDll) {}

CKVPrintSpl5::~CKVPrintSpl5() = default;

KV_DECLARE_PLUGIN(CKVPrintSpl5)
