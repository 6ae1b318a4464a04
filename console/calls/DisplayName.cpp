/*
 * Turns a call party's name and number into display text by going through the lookups in a fixed
 * order and returning at the first answer. Hunt groups are matched on the number as given,
 * everything after them on the part before the "@". The directory sources are reached through
 * Search, which treats an unset source as one that found nothing.
 */
#include "console/calls/DisplayName.h"

#include "console/people/HuntList.h"
#include "console/people/UserList.h"

namespace {

QString Search(const TDirectoryNameSearch &source, const QString &number) {
    return source ? source(number) : QString();
}

} // namespace

QString LookupDisplayName(const TDisplayNameSources &sources, const QString &name, const QString &number) {
    QString cut = number;
    if (!number.isEmpty()) {
        if (sources.Hunts)
            if (const THuntListEntry *group = sources.Hunts->FindByNumber(number))
                return group->Name();
        // "201@host" becomes "201"; a number that begins with "@" becomes empty, which skips every
        // search by number below.
        const qsizetype at = number.indexOf(QLatin1Char('@'));
        if (at >= 0)
            cut = number.left(at);
    }

    if (!name.isEmpty()) {
        if (sources.Users)
            if (const TUserListEntry *user = sources.Users->FindByName(name))
                return user->GetDisplayName();
        if (!cut.isEmpty()) {
            QString found = Search(sources.Local, cut);
            if (!found.isEmpty())
                return found;
        }
        return name;
    }

    if (cut.isEmpty())
        return QString();
    if (sources.Users)
        if (const TUserListEntry *user = sources.Users->FindByExtension(cut))
            return user->GetDisplayName();
    for (const TDirectoryNameSearch *source : {&sources.Local, &sources.PhoneSystem, &sources.Outlook}) {
        QString found = Search(*source, cut);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}
