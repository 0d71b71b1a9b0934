// The library's one export.
#include "CKVBR5.h"

KV_DECLARE_PLUGIN(CKVBR5)
