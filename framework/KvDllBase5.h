#ifndef KV_DLL_BASE5_H
#define KV_DLL_BASE5_H

// The contract between deliverables: every plug-in object derives from
// CKvDllBase5 (second, after QObject, for Qt objects) and every plug-in
// library exports exactly one factory, CreateClassOnce.

#include <cstdint>
#include <new>

class CKvDllBase5
{
public:
    explicit CKvDllBase5(void* hDll) : m_hDll(hDll), m_iCounter(1) {}
    virtual ~CKvDllBase5() {}

    bool QueryClassOnce()
    {
        AddRef();
        return true;
    }

    // Drops one holder. Returns the library handle when that was the last
    // one; the caller then destroys the object and unloads the library.
    void* ReleaseClass()
    {
        SubRef();
        return m_iCounter == 0 ? m_hDll : nullptr;
    }

protected:
    void* m_hDll;
    int32_t m_iCounter;

private:
    void AddRef() { ++m_iCounter; }
    void SubRef() { --m_iCounter; }
};

// The factory as the loader calls it: the result is the opaque address of
// the complete object, exactly as CreateClassOnce returns it.
typedef void* (*CreateOneRZ7Class)(void* hDll);

#define KV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

// States a library's factory in one line:  KV_DECLARE_PLUGIN(CKvMonScene5)
// The object is allocated without throwing: null when that fails.
#define KV_DECLARE_PLUGIN(ClassName)                                 \
    KV_PLUGIN_EXPORT void* CreateClassOnce(void* hDll)               \
    {                                                                \
        if (!hDll)                                                   \
            return nullptr;                                          \
        return static_cast<void*>(new (std::nothrow) ClassName(hDll)); \
    }

#endif
