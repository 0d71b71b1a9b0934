// The library's one export.

#include "CKVMultiEffect5.h"

KV_DECLARE_PLUGIN(CKVMultiEffect5)
