#include "platform/faults/FaultPoint.h"

#include <atomic>

namespace faults {

namespace {

std::atomic<FaultHook> g_hook{nullptr};
std::atomic<ErrorHook> g_errorHook{nullptr};

} // namespace

void installFaultHook(FaultHook hook)
{
    g_hook.store(hook, std::memory_order_release);
}

void installErrorHook(ErrorHook hook)
{
    g_errorHook.store(hook, std::memory_order_release);
}

int faultPoint(FaultKind kind)
{
    // Open, Fsync, Close and Read are calls to refuse, not moments to stop at.
    const bool moment = kind <= FaultKind::Rename;
    if (const FaultHook hook = g_hook.load(std::memory_order_acquire); hook && moment)
        hook(kind);
    if (const ErrorHook hook = g_errorHook.load(std::memory_order_acquire))
        return hook(kind);
    return 0;
}

} // namespace faults
