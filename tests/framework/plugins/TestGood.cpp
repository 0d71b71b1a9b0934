/*
 * Builds the loadable library whose factory makes CTestPlugin5 objects.
 */
#include "TestPlugin5.h"

KV_DECLARE_PLUGIN(CTestPlugin5)
