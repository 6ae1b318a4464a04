#pragma once
// Reading a password on standard input: from a terminal without echo, behind a prompt on standard
// error; from anything else (a pipe, a file) one line as it stands, without a prompt.
#include <optional>
#include <string>

// The line without its line break (and a carriage return before it); none at the end of input. The
// terminal's echo comes back afterwards, and also when a signal ends the program while it is off.
std::optional<std::string> ReadPassword(const char *prompt);
// The typed bytes decoded strictly from the terminal's character set (the locale's, LC_CTYPE) into
// UTF-8, which is what the console hashes for the same typed text; none when they are not valid text
// in it. The name of the character set goes to `charset`.
std::optional<std::string> TypedTextAsUtf8(const std::string &typed, std::string &charset);
// Overwrites the text before its memory is given back.
void WipePassword(std::string &password);
