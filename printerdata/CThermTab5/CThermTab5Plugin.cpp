// The library's factory.
#include "CThermTab5.h"

KV_DECLARE_PLUGIN(CThermTab5)
