#pragma once
// Checks on the values that the engine's operations put into a request. A number may hold only dial
// characters and an extension only digits, so that a typed value cannot carry an "@POST=" of its own
// and write somebody else's setting. Texts are counted in UTF-16 units, as the request counts them.
#include <QString>

// The characters a number may hold (the console's number fields allow the same).
inline constexpr char kDialCharacters[] = "0123456789*#+";
// The first text of a request holds at most this many UTF-16 units.
inline constexpr int kMaxFirstTextUnits = 127;

// Only dial characters; an empty number passes (it clears a setting).
bool IsDialString(const QString &number);
// At least one character, all of them digits.
bool IsExtension(const QString &extension);
// A hunt group's name as the console pages it: not empty, no control character, and none of "@", ";"
// or ",", which would let it post for another extension or add a second value.
bool IsGroupName(const QString &name);
// Control characters dropped, then cut to at most `room` UTF-16 units without splitting a pair.
QString CleanFreeText(const QString &text, int room);
