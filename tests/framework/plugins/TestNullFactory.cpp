/*
 * Exports a factory that answers each call with null.
 */
#include "KvDllBase5.h"

KV_PLUGIN_EXPORT void* CreateClassOnce(void*) { return nullptr; }
