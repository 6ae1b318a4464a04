#pragma once
// When the phone-system directory is reloaded on its own.

// Automatic refresh on, the source there and its last refresh at least `minimumMinutes` back: the
// refresh thread and a configuration refresh wait 30 minutes, a click into the search box 6.
bool DirectoryReloadDue(bool autoRefresh, bool sourceExists, int minutesSinceRefresh, int minimumMinutes);

constexpr int ThreadReloadMinutes = 30;
constexpr int ConfigRefreshReloadMinutes = 30;
constexpr int SearchBoxReloadMinutes = 6;
