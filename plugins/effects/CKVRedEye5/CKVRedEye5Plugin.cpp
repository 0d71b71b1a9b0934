// The library's one export.

#include "CKVRedEye5.h"

KV_DECLARE_PLUGIN(CKVRedEye5)
