// The library's one export.

#include "CKVIDAutoFit5.h"

KV_DECLARE_PLUGIN(CKVIDAutoFit5)
