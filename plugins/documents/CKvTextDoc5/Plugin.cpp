/*
 * Applies the shared plug-in macro to the text document class.
 */
#include "CKVTextDoc5.h"

KV_DECLARE_PLUGIN(CKVTextDoc5)
