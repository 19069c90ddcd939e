#include "platform/faults/FaultPoint.h"

#include <atomic>

namespace faults {

namespace {

std::atomic<FaultHook> g_hook{nullptr};

} // namespace

void installFaultHook(FaultHook hook)
{
    g_hook.store(hook, std::memory_order_release);
}

void faultPoint(FaultKind kind)
{
    if (const FaultHook hook = g_hook.load(std::memory_order_acquire))
        hook(kind);
}

} // namespace faults
