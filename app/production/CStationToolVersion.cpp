/*
 * Answers both system queries from tessel::osVersion(), using no state of the tool object.
 */
#include "CStationTool.h"

#include "OsVersion.h"

int CStationTool::IsWow64() { return tessel::osVersion().wow64 ? 1 : 0; }

int CStationTool::GetWindowsVersion() { return tessel::windowsVersionCode(tessel::osVersion()); }
