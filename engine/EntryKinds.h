#pragma once
// What a directory search result is: the own system's user, a group, or an entry of a directory;
// each has a popup menu of its own.

enum class TEntryKind { None = 0, User = 1, Group = 2, Directory = 3 };
