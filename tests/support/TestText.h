#pragma once
// Texts and string lists written as literals in the tests.
#include "platform/StringList.h"

#include <QString>
#include <initializer_list>

inline QString Q(const char *text) {
    return QString::fromUtf8(text);
}

// A new list of the items, owned by the caller.
inline TStringList *List(std::initializer_list<const char *> items) {
    auto *list = new TStringList;
    for (const char *item : items)
        list->Add(Q(item));
    return list;
}
