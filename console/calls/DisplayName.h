#pragma once
// The text shown for a party of a call, from the user list, the hunt list and the directory
// sources. GUI thread only.
#include <QString>

#include <functional>

class THuntList;
class TUserList;

// A directory source's search for a number: the display name of its only match; empty when it finds
// nothing, more than one entry, or one without a name.
using TDirectoryNameSearch = std::function<QString(const QString &number)>;

// Where the names come from; a list or source that is not there is null (unset) and finds nothing.
struct TDisplayNameSources {
    const TUserList *Users = nullptr;
    const THuntList *Hunts = nullptr;
    TDirectoryNameSearch Local;
    TDirectoryNameSearch PhoneSystem;
    // Set only while the directory setting "Outlook Contacts Folder" is on.
    TDirectoryNameSearch Outlook;
};

// A hunt group's number gives the group's name; a number is cut before its first "@"; a known user
// name gives that user's display name, else a single local directory match, else the name given;
// without a name: the user with that extension, else a single match of the local, phone-system and
// Outlook sources in that order, else empty text.
QString LookupDisplayName(const TDisplayNameSources &sources, const QString &name, const QString &number);
