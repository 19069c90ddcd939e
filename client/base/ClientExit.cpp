#include "client/base/ClientExit.h"

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

struct ExitState
{
    std::map<int, std::function<void()>> lastSteps; // in the order they were registered
    int nextId = 0;
    std::function<void(int)> handler;
};

ExitState &state()
{
    static ExitState s;
    return s;
}

} // namespace

void ClientExit::End(int code)
{
    ExitState &s = state();
    // Steps taken out first: a step that ends the run again must not run them twice.
    auto steps = std::move(s.lastSteps);
    s.lastSteps.clear();
    for (auto &[id, step] : steps)
        step();
    if (s.handler) {
        s.handler(code);
        return;
    }
    // The log writer writes every line through to its file; only stdio may hold anything.
    std::fflush(nullptr);
    std::_Exit(code);
}

ClientExit::LastStep::LastStep(std::function<void()> step) : m_id(state().nextId++)
{
    state().lastSteps.emplace(m_id, std::move(step));
}

ClientExit::LastStep::~LastStep()
{
    state().lastSteps.erase(m_id);
}

ClientExit::ScopedHandler::ScopedHandler(std::function<void(int)> handler)
    : m_previous(std::move(state().handler))
{
    state().handler = std::move(handler);
}

ClientExit::ScopedHandler::~ScopedHandler()
{
    state().handler = std::move(m_previous);
}
