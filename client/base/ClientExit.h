#pragma once

#include <functional>

// The one way the client ends its run: at once, from wherever it is called, also from inside
// nested waiting loops and modal boxes. The last steps that the run's owners registered go
// first, buffered output is flushed, and the process ends without unwinding, so that no window
// unloads and nothing more is written.
class ClientExit
{
public:
    // Ends the process with the code. Under a test's handler it returns: callers return too.
    static void End(int code);

    // A step that End runs first (letting go of the instance lock), for the life of the object.
    class LastStep
    {
    public:
        explicit LastStep(std::function<void()> step);
        ~LastStep();
        LastStep(const LastStep &) = delete;
        LastStep &operator=(const LastStep &) = delete;

    private:
        int m_id;
    };

    // For tests: End calls the handler instead of ending the process, for the life of the
    // object.
    class ScopedHandler
    {
    public:
        explicit ScopedHandler(std::function<void(int)> handler);
        ~ScopedHandler();
        ScopedHandler(const ScopedHandler &) = delete;
        ScopedHandler &operator=(const ScopedHandler &) = delete;

    private:
        std::function<void(int)> m_previous;
    };
};
