#pragma once

#include <functional>

// Runs the event loop until done() holds, asking it once a turn; false when it does not within the bound.
// The bound is a safety net, so that a broken build fails instead of hanging, never what a test measures.
bool WaitUntil(const std::function<bool()>& done, int boundMs = 30000);
