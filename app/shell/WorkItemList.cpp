// Placeholder for the access to a work's item list.
//
// The item list is a plug-in object (CKvListItem5) whose class header comes
// with the item list itself. Its release (each item's MINILAB_IMAGE_INFO
// cleared and freed, then the object released through the framework, the
// library unloaded under this module's plug-in lock) and the lookup of an
// item's record are defined with it and replace this file. Until then
// nothing puts an item list into a work, so a work's list is always null.

#include "MinilabWork.h"

#include <QtGlobal>

void ReleaseWorkItemList(MINILAB_WORK_INFO* pWork)
{
    if (!pWork)
        return;
    Q_ASSERT_X(!pWork->pItemList, "ReleaseWorkItemList", "item lists are not built yet");
    pWork->pItemList = nullptr;
}

MINILAB_IMAGE_INFO* WorkItemRecord(MINILAB_WORK_INFO*, int) { return nullptr; }
