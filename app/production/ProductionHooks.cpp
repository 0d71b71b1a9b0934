/*
 * Keeps at most one hook of each kind, shared by the thread that sets it and the print threads
 * that pass it. Setting replaces a shared pointer under one common lock. Passing copies that
 * pointer under the lock and calls the hook after the lock is released, so a hook that blocks
 * keeps nobody else from setting or passing one.
 */
#include "ProductionHooks.h"

#include <memory>
#include <mutex>

namespace tessel::production {

namespace {

std::mutex& HookLock()
{
    static std::mutex s_lock;
    return s_lock;
}

// Shared, so that a hook taken by one thread stays alive while a test sets
// another.
std::shared_ptr<const UnitHook>& Hook()
{
    static std::shared_ptr<const UnitHook> s_hook;
    return s_hook;
}

std::shared_ptr<const HoldHook>& TheHoldHook()
{
    static std::shared_ptr<const HoldHook> s_hook;
    return s_hook;
}

} // namespace

// An empty function is stored as a null pointer, which turns the hook off.
void SetHoldHook(HoldHook hook)
{
    auto pHook = hook ? std::make_shared<const HoldHook>(std::move(hook)) : nullptr;
    std::lock_guard<std::mutex> lock(HookLock());
    TheHoldHook() = std::move(pHook);
}

void PassHoldHook(int iPrinterIndex)
{
    std::shared_ptr<const HoldHook> pHook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        pHook = TheHoldHook();
    }
    if (pHook)
        (*pHook)(iPrinterIndex);
}

void SetUnitHook(UnitHook hook)
{
    auto pHook = hook ? std::make_shared<const UnitHook>(std::move(hook)) : nullptr;
    std::lock_guard<std::mutex> lock(HookLock());
    Hook() = std::move(pHook);
}

void PassUnitHook(int iPrinterIndex, int iImageIndex)
{
    std::shared_ptr<const UnitHook> pHook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        pHook = Hook();
    }
    if (pHook)
        (*pHook)(iPrinterIndex, iImageIndex);
}

} // namespace tessel::production
