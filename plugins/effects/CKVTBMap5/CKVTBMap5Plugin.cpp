// The library's one export.
#include "CKVTBMap5.h"

KV_DECLARE_PLUGIN(CKVTBMap5)
