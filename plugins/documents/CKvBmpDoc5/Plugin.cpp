/*
 * Declares CKvBmpDoc5 as the class that this plug-in library provides.
 */
#include "CKvBmpDoc5.h"

KV_DECLARE_PLUGIN(CKvBmpDoc5)
