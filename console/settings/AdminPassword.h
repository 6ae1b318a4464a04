#pragma once
// The administrator password of the offline administrator mode, kept machine-wide (local machine
// "Software\Ovarn\Korvo\Pultra", value "Admin") as a salted PBKDF2-HMAC-SHA-256 hash:
//   AdminPasswordMarker <iterations> "$" <salt, Base64> "$" <hash, Base64>
// A value without the marker is the older scrambled form; it is still accepted, never written.
// Without a stored value the installation's default applies: the same stored form in the program
// folder's "Data/Installation.ini", section "Administrator", key "Default Password". There is no
// built-in password.
#include <QString>
#include <optional>
#include <string>

extern const QString AdminPasswordMarker;
constexpr int AdminPasswordIterations = 200000;

// The stored form of a password with a fresh 16-byte salt.
QString MakeAdminPasswordHash(const std::string &password, int iterations = AdminPasswordIterations);
// Whether the password matches a stored value (marked or older form); false for an empty value.
bool MatchesAdminPasswordValue(const std::string &password, const QString &stored);

// The stored value "Admin"; none when the key or the value is missing.
std::optional<QString> ReadAdminPassword();
// Writes the marked form; false when the key cannot be opened for writing.
bool WriteAdminPassword(const std::string &password, int iterations = AdminPasswordIterations);
// The installation's default stored form; empty when there is none.
QString ReadDefaultAdminPassword();
bool CheckAdminPassword(const std::string &password);
