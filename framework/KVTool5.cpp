#include "KVTool5.h"

#include "MessageSink.h"
#include "PluginPath.h"

#include <new>

void* CKVTool5::CreateRZ7Class(QString strDllName)
{
#ifndef KV_TOOL_NO_LOCK
    QMutex* pMutex = Kelv_RZ7_Mutex();
    if (pMutex)
        pMutex->lock();
    auto unlock = [pMutex] {
        if (pMutex)
            pMutex->unlock();
    };
#else
    auto unlock = [] {};
#endif
    QLibrary* pLib = new (std::nothrow) QLibrary(tessel::ResolvePluginPath(strDllName));
    if (!pLib) {
        unlock();
        tessel::ShowError(QStringLiteral("New QLibrary failed"));
        return nullptr;
    }
    if (!tessel::LoadPluginLibrary(pLib)) {
        unlock();
        tessel::ShowError(tessel::PluginLibraryError(pLib));
        delete pLib;
        return nullptr;
    }
    unlock();

    CreateOneRZ7Class pCreate = reinterpret_cast<CreateOneRZ7Class>(tessel::ResolvePluginSymbol(pLib, "CreateClassOnce"));
    if (!pCreate) {
        tessel::ShowError(tessel::PluginLibraryError(pLib));
        tessel::UnloadPluginLibrary(pLib);
        delete pLib;
        return nullptr;
    }
    // Callers convert the opaque result to the plug-in class they asked for.
    void* pObject = pCreate(pLib);
    if (!pObject) {
        tessel::UnloadPluginLibrary(pLib);
        delete pLib;
        return nullptr;
    }
    return pObject;
}

void CKVTool5::ByteSwap(unsigned char* pData, int iBytes)
{
    if (!pData)
        return;
    for (int i = 0, j = iBytes - 1; i < j; ++i, --j) {
        unsigned char c = pData[i];
        pData[i] = pData[j];
        pData[j] = c;
    }
}

int CKVTool5::SystemEndian()
{
    const uint16_t v = 1;
    return *reinterpret_cast<const unsigned char*>(&v) ? 0x4949 : 0x4D4D;
}
