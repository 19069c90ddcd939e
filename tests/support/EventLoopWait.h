#pragma once

#include <functional>

namespace testsupport {

// Processes events until condition holds or timeoutMs have passed; gives the condition's value.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000);

// Processes events for the given time (to show that nothing more happens).
void processEventsFor(int milliseconds);

} // namespace testsupport
