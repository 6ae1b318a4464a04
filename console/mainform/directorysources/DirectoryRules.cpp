/*
 * Decides whether a directory source is due to be loaded again.
 */
#include "console/mainform/directorysources/DirectoryRules.h"

bool DirectoryReloadDue(bool autoRefresh, bool sourceExists, int minutesSinceRefresh, int minimumMinutes) {
    return autoRefresh && sourceExists && minutesSinceRefresh >= minimumMinutes;
}
