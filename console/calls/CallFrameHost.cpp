#include "console/calls/CallFrameHost.h"

#include "engine/Call.h"
#include "engine/TraceLog.h"

#include <cstdarg>

void TCallFrameHost::TraceF(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = FormatTraceTextV(kTraceLineCapacity, format, args);
    va_end(args);
    Trace(text);
}

QString TCallFrameHost::PartyText(const QString &user, const QString &number) const {
    QString text = LookupDisplayName(user, number);
    if (!number.isEmpty())
        text += QStringLiteral(" (") + number + QLatin1Char(')');
    return text;
}

void ReplaceHeldCall(TCall *&slot, TCall *call) {
    if (call == slot)
        return;
    if (call)
        call->AddRef();
    TCall *old = slot;
    slot = call;
    if (old)
        old->Release();
}
