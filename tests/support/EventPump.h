#pragma once
// Runs the GUI thread's event loop in tests until a condition holds or a time-out passes.
#include <functional>

// Returns true when `done` became true within timeoutMs.
bool PumpEventsUntil(const std::function<bool()> &done, int timeoutMs = 5000);
// Runs the event loop for a while (for "nothing else happens" checks).
void PumpEventsFor(int ms);
