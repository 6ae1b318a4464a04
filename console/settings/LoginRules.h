#pragma once
// The login dialog's rules that the session shares: the administrator's name, the address split,
// the countdown texts and the session's test seams.
#include <QString>
#include <initializer_list>

// Test seams: the pause between connecting and opening the session, and the countdown's tick.
struct TSessionSeams {
    int ConnectPauseMs = 2000;
    int CountdownTickMs = 1000;
};
TSessionSeams &SessionSeams();

// The built-in administrator user name.
extern const QString AdminUserName; // "Supervisorial"

// The address box split at its first "/": host before it, instance path after it.
struct TAddressSplit {
    QString Host;
    QString Instance;
};
TAddressSplit SplitAddress(const QString &text);
// Four decimal numbers of at most 255 separated by ".", nothing else.
bool IsDottedAddress(const QString &host);

// A translated format whose "%d" conversions (flags "0" and a width allowed) take the numbers in
// order; every other "%" stays as it is, so a language file never acts as a printf format. `placed`,
// when given, receives how many of the values found a place.
QString FormatIntegers(const QString &format, std::initializer_list<long long> values,
                       qsizetype *placed = nullptr);
// The countdown's status text: the remaining ticks, and the minutes since the link was lost (-1
// when unknown). The three formats are the translations of "Reconnecting after minutes",
// "Reconnecting after" and "Disconnected  for"; a format that leaves a number out (a language file
// without the key gives the bare key) gives way to the English text, so the numbers always show.
QString CountdownText(int ticks, long long minutesDisconnected, const QString &minutesFormat,
                      const QString &secondsFormat, const QString &disconnectedFormat);
