#pragma once
// Reading and writing text files in the encodings the program's files use.
#include <QByteArray>
#include <QString>

enum class TTextEncoding {
    Default, // UTF-8 without a byte-order mark when writing; reading honours a byte-order mark
    UTF8,    // UTF-8 with a byte-order mark
    UTF16LE, // with a byte-order mark
    UTF16BE, // with a byte-order mark
    UTF16LENoBOM,
    UTF16BENoBOM,
};

// Decodes bytes: a byte-order mark names the encoding; without one the given fallback is used
// (Default means UTF-8). `found` receives the encoding that was read.
QString DecodeText(const QByteArray &bytes, TTextEncoding fallback = TTextEncoding::Default,
                   TTextEncoding *found = nullptr);
QByteArray EncodeText(const QString &text, TTextEncoding encoding);

// Return false on any I/O failure.
bool ReadTextFile(const QString &path, QString &text, TTextEncoding fallback = TTextEncoding::Default,
                  TTextEncoding *found = nullptr);
bool WriteTextFile(const QString &path, const QString &text, TTextEncoding encoding);
