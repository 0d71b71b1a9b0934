#include "BackupSteps.h"

#include <memory>
#include <mutex>

namespace tessel::intake {

namespace {

std::mutex& HookLock()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const BackupStepHook>& Hook()
{
    static std::shared_ptr<const BackupStepHook> hook;
    return hook;
}

} // namespace

void SetBackupStepHook(BackupStepHook hook)
{
    std::lock_guard<std::mutex> lock(HookLock());
    Hook() = hook ? std::make_shared<const BackupStepHook>(std::move(hook)) : nullptr;
}

void BackupStepReached(BackupStep step, const QString& strWhat, int iAhead)
{
    std::shared_ptr<const BackupStepHook> hook;
    {
        std::lock_guard<std::mutex> lock(HookLock());
        hook = Hook();
    }
    if (hook)
        (*hook)(step, strWhat, iAhead);
}

} // namespace tessel::intake
