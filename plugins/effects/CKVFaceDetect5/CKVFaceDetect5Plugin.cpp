// The library's one export.

#include "CKVFaceDetect5.h"

KV_DECLARE_PLUGIN(CKVFaceDetect5)
