// The library's factory.
#include "CKVClrMa5.h"

KV_DECLARE_PLUGIN(CKVClrMa5)
