// The plug-in's one export.

#include "CKvMonView5.h"

KV_DECLARE_PLUGIN(CKvMonView5)
