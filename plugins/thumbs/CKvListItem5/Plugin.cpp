/*
 * Hands the item list class to the macro declaring the plug-in.
 */
#include "CKvListItem5.h"

KV_DECLARE_PLUGIN(CKvListItem5)
