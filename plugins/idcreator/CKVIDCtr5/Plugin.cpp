// The library's one export.

#include "CKVIDCtr5.h"

KV_DECLARE_PLUGIN(CKVIDCtr5)
