#pragma once
// The stored form of the passwords a profile holds. A password is written encrypted for the user
// (platform data protection): StoredPasswordMarker followed by the Base64 text of nonce, ciphertext
// and tag. A value without the marker is the older scrambled form, which is still read but never
// written. No function here traces or shows a password.
#include <QString>
#include <string>

extern const QString StoredPasswordMarker;

// The value to write: empty for an empty password, and also when the password cannot be encrypted,
// since it is never written in plain text.
QString EncodeStoredPassword(const QString &password);
// The password from a stored value; a protected value that does not decrypt (another user's key, a
// changed value) reads as empty.
QString DecodeStoredPassword(const QString &stored);

// The older scrambler, in place on 8-bit text. Texts of 64 or more characters are left unchanged and
// give false. Unscrambling restores every printable 7-bit text of fewer than 64 characters.
bool ScramblePassword(std::string &text);
bool UnscramblePassword(std::string &text);
