#include "console/mainform/AreaHost.h"

#include "console/mainform/StartUpRules.h"

#include <cstdarg>

void TAreaHost::Trace(const char *format, ...) const {
    va_list args;
    va_start(args, format);
    const std::string text = FormatMainTrace(format, args);
    va_end(args);
    WriteTrace(text);
}
