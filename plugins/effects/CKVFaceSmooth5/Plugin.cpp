/*
 * Exports the face-smoothing class as a plug-in through the macro.
 */
#include "CKVFaceSmooth5.h"

KV_DECLARE_PLUGIN(CKVFaceSmooth5)
