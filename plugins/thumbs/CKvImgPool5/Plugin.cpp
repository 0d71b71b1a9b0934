/*
 * Declares CKvImgPool5 as a plugin through KV_DECLARE_PLUGIN, with no other code.
 */
#include "CKvImgPool5.h"

KV_DECLARE_PLUGIN(CKvImgPool5)
