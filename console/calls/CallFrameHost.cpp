/*
 * Formats a party for display and swaps the call in a slot that owns one reference.
 */
#include "console/calls/CallFrameHost.h"

#include "engine/Call.h"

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
    // The slot already holds the new call when Release runs, so anything Release sets off does not
    // find the old one there.
    TCall *old = slot;
    slot = call;
    if (old)
        old->Release();
}
