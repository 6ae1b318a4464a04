/*
 * Gives each section index its title and refills the record with empty lists. Names must keep the
 * order of enum Index, since the index alone ties a title to its list.
 */
#include "console/settings/ProfileSections.h"

QString TProfileSections::SectionName(int index) {
    static const char *const Names[Count] = {
        "Template Settings", "Key Mode",     "Queue Mode",  "BLF Groups",       "Park Slots",
        "Door Entry",        "Conferencing", "Directories", "Keyboard Mapping", "Voicemail Transfer"};
    return index >= 0 && index < Count ? QString::fromLatin1(Names[index]) : QString();
}

// Pointers obtained from List before this call dangle after it.
void TProfileSections::Renew() {
    for (auto &list : Lists)
        list = std::make_unique<TStringList>();
}
