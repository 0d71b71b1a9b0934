// The library's one export.
#include "CKVBIP5.h"

KV_DECLARE_PLUGIN(CKVBIP5)
