#pragma once
// Reading a password on standard input: from a terminal without echo, behind a prompt on standard
// error; from anything else (a pipe, a file) one line as it stands, without a prompt.
#include <optional>
#include <string>

// The line without its line break (and a carriage return before it); none at the end of input. The
// terminal's echo comes back afterwards, and also when a signal ends the program while it is off.
std::optional<std::string> ReadPassword(const char *prompt);
// Overwrites the text before its memory is given back.
void WipePassword(std::string &password);
