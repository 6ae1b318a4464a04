#pragma once
// Data protection for the current user: AES-256-GCM
// with a random key of the user's own. The key is created on first use in a file that only the user
// can read, and a key file that exists is never overwritten.
//
// The key file is "<user configuration folder>/Ovarn/Keys/user.key"; PULTRA_KEY_DIR names another
// folder for it (tests).
#include <QByteArray>
#include <QString>

// Nonce, ciphertext and tag of `plain`; empty when no key can be had or encryption fails.
QByteArray ProtectData(const QByteArray &plain);
// False when the data was not protected with this user's key, or was changed since.
bool UnprotectData(const QByteArray &protectedData, QByteArray &plain);

QString DataProtectionKeyFile();
