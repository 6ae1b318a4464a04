#pragma once
// Character filters for edit fields, called from a field's change handler after the change: a text
// that breaks the rule beeps, takes the last change back and puts the caret before the refused
// character.
#include <QString>

class QLineEdit;

// The characters that number fields accept.
extern const QString DialCharacters; // "0123456789*#+"
// The nine characters that file names may not hold.
extern const QString FileNameForbiddenCharacters;

// True when the text was kept, false when the change was undone.
bool CheckEditAllowedChars(QLineEdit *edit, const QString &allowed);
bool CheckEditForbiddenChars(QLineEdit *edit, const QString &forbidden);
bool CheckEditCharacters(QLineEdit *edit, const QString &characters, bool forbid);
