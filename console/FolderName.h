#pragma once
// The check on a name from outside before it becomes part of a path.
#include <QString>

// A name that may become one segment of a path: not empty, no "/", "\", "..", NUL or line break.
bool IsPlainFolderName(const QString &name);
