// A second source file, so the loader test can see that each file has its
// own loader lock.
#include "KVTool5.h"

QMutex* OtherFileMutex() { return Kelv_RZ7_Mutex(); }
