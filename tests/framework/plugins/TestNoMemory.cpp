// A plug-in whose object can never be allocated: the factory must give null
// instead of letting the allocation failure escape.
#include "KvDllBase5.h"

#include <cstdlib>
#include <new>

class CTestNoMemory5 : public CKvDllBase5
{
public:
    explicit CTestNoMemory5(void* hDll) : CKvDllBase5(hDll) {}

    static void* operator new(std::size_t) { throw std::bad_alloc(); }
    static void* operator new(std::size_t, const std::nothrow_t&) noexcept { return nullptr; }
    static void operator delete(void* p) noexcept { std::free(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
};

KV_DECLARE_PLUGIN(CTestNoMemory5)
