#pragma once
// Typed Name=Value lines of one profile section. Every settings object loads itself with the readers
// (a default for a missing line) and saves itself by clearing its list and appending each key with
// the writers, so that a save leaves exactly its own keys in its own order.
//
// Names are found without regard to case; the first line of a name counts. Numbers are written and
// read with "." whatever the locale.
#include "platform/StringList.h"

#include <QString>
#include <cstdint>

// The value of the line; the default when the list is null or has no such line. A line with an empty
// value gives the empty text, not the default.
QString ReadStringValue(const TStringList *list, const QString &name, const QString &def);
void WriteStringValue(TStringList *list, const QString &name, const QString &value);

// Decimal, or hexadecimal after "$" or "0x"; the default when absent, empty or not a number.
int ReadIntValue(const TStringList *list, const QString &name, int def);
void WriteIntValue(TStringList *list, const QString &name, int value);

// As ReadIntValue, keeping the low 16 bits (keyboard shortcuts).
uint16_t ReadWordValue(const TStringList *list, const QString &name, uint16_t def);
void WriteWordValue(TStringList *list, const QString &name, uint16_t value);

// "0" false, any other whole number true, True and False in any case; otherwise the default.
bool ReadBoolValue(const TStringList *list, const QString &name, bool def);
void WriteBoolValue(TStringList *list, const QString &name, bool value);
// "1" or "0".
QString BoolToValueText(bool value);

// The default when absent, empty or not a finite number.
double ReadFloatValue(const TStringList *list, const QString &name, float def);
// The single-precision value widened and written with up to 15 significant digits, so 0.1 is
// written with the digits of its single-precision approximation.
void WriteFloatValue(TStringList *list, const QString &name, float value);

// The parsing behind the readers, for the other readers of Name=Value texts.
bool TryParseIntValue(const QString &text, int &value);
QString FloatToValueText(double value);
