// The plug-in's one export.

#include "CKvMonScene5.h"

KV_DECLARE_PLUGIN(CKvMonScene5)
