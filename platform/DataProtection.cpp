/*
 * Turns bytes into an authenticated block and back, under a key that UserKey reads afresh from the
 * key file in each call. ProtectData lays its result out as nonce, ciphertext, tag, and
 * UnprotectData cuts its input at the same offsets, so the two must change together. Key bytes
 * live in a TKeyHolder on the stack of the function that uses them. Failures come back as an empty
 * array or false, without a reason.
 */
#include "platform/DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These sizes in bytes fix both the layout of protected data and the exact length of the key file;
// changing one makes existing data or keys unreadable.
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;
// Binds the ciphertext to its purpose, so that it cannot be passed off as other protected data.
constexpr char AssociatedData[] = "Ovarn Pultra protected data v1";

using TKey = std::array<unsigned char, KeySize>;

struct TCipherContextFree {
    void operator()(EVP_CIPHER_CTX *context) const { EVP_CIPHER_CTX_free(context); }
};
using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, TCipherContextFree>;

// Wipes the key from the stack when the caller is done with it.
struct TKeyHolder {
    TKey Key{};
    // Runs on each return path of the owner, early failures included. OPENSSL_cleanse is used
    // because a plain memset before the end of a lifetime may be optimised away.
    ~TKeyHolder() { OPENSSL_cleanse(Key.data(), Key.size()); }
};

// Succeeds only when the file holds exactly `size` bytes: with a size of 32, a file of 20 bytes
// ends early and one of 33 fails the extra read. On failure `data` may be partly filled.
bool ReadAll(int fd, unsigned char *data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    // One more byte means the file is not a key of ours.
    unsigned char extra = 0;
    ssize_t n;
    do
        n = ::read(fd, &extra, 1);
    while (n < 0 && errno == EINTR);
    return n == 0;
}

bool WriteAll(int fd, const unsigned char *data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // A write may take fewer bytes than asked, so the loop goes on from `done`; an interrupted
        // call is simply repeated.
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadKeyFile(const QString &path, TKey &key) {
    // O_NOFOLLOW refuses a key file that is itself a symbolic link; O_CLOEXEC keeps the descriptor
    // out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    const bool ok = ReadAll(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

// The new key is written aside with owner-only permissions and then linked into place, which fails
// when a key file exists already: a key is never overwritten, and nobody reads half a key.
bool CreateKeyFile(const QString &path) {
    TKeyHolder fresh;
    if (RAND_bytes(fresh.Key.data(), KeySize) != 1)
        return false;
    // The temporary name lies in the key's own folder because a hard link cannot cross file
    // systems. mkstemp replaces the X's in this buffer, so `aside` afterwards holds the real name.
    QByteArray aside = QFile::encodeName(path + QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(aside.data());
    if (fd < 0)
        return false;
    // The bytes are flushed to disk before the link gives them their final name, so that a crash
    // does not leave that name on an incomplete key.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, fresh.Key.data(), fresh.Key.size()) &&
              ::fsync(fd) == 0;
    // close comes first in the expression so that the descriptor is closed even when an earlier
    // step failed.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::link(aside.constData(), QFile::encodeName(path).constData()) != 0)
        ok = false; // another process was first; its key is the one to use
    ::unlink(aside.constData());
    return ok;
}

// Reads the user's key, making one if no file is there. When two processes start together, both
// may try to create it, but one link succeeds and both then read that same file.
bool UserKey(TKey &key) {
    const QString path = DataProtectionKeyFile();
    if (ReadKeyFile(path, key))
        return true;
    if (QFileInfo::exists(path))
        return false; // there, but not readable as a key: never replace it
    const QString folder = QFileInfo(path).absolutePath();
    // Only a folder created here gets owner-only permissions; one that exists keeps its mode.
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return false;
        ::chmod(QFile::encodeName(folder).constData(), S_IRWXU);
    }
    // The result is ignored on purpose: false may mean that another process was first, and the
    // read that follows decides.
    CreateKeyFile(path);
    return ReadKeyFile(path, key);
}

} // namespace

QString DataProtectionKeyFile() {
    if (!qEnvironmentVariableIsEmpty("PULTRA_KEY_DIR"))
        return QDir::fromNativeSeparators(qEnvironmentVariable("PULTRA_KEY_DIR")) +
               QStringLiteral("/user.key");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Ovarn/Keys/user.key");
}

QByteArray ProtectData(const QByteArray &plain) {
    TKeyHolder holder;
    if (!UserKey(holder.Key))
        return QByteArray();
    // 5 plain bytes give 12 + 5 + 16 = 33 bytes; empty input still gives 28, so an empty result
    // can only mean failure.
    QByteArray result(NonceSize + plain.size() + TagSize, '\0');
    auto *out = reinterpret_cast<unsigned char *>(result.data());
    // A fresh nonce for each call is essential: GCM loses its protection when a nonce is repeated
    // under the same key.
    if (RAND_bytes(out, NonceSize) != 1)
        return QByteArray();
    TCipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The order is fixed by GCM: key and nonce, then the associated data (null output), then the
    // text, and the tag only after the final step.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, holder.Key.data(), out) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char *>(AssociatedData),
                          static_cast<int>(sizeof AssociatedData - 1)) != 1 ||
        EVP_EncryptUpdate(context.get(), out + NonceSize, &length,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          static_cast<int>(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out + NonceSize + length, &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, TagSize, out + NonceSize + plain.size()) !=
            1)
        return QByteArray();
    return result;
}

bool UnprotectData(const QByteArray &protectedData, QByteArray &plain) {
    plain.clear();
    // 28 bytes is the least ProtectData produces. The test also keeps `cipherSize` from going
    // negative.
    if (protectedData.size() < NonceSize + TagSize)
        return false;
    TKeyHolder holder;
    if (!UserKey(holder.Key))
        return false;
    const auto *in = reinterpret_cast<const unsigned char *>(protectedData.constData());
    const int cipherSize = static_cast<int>(protectedData.size()) - NonceSize - TagSize;
    QByteArray result(cipherSize, '\0');
    auto *out = reinterpret_cast<unsigned char *>(result.data());
    // The tag is handed over as a copy: the library takes a non-const pointer.
    std::array<unsigned char, TagSize> tag{};
    std::copy(in + NonceSize + cipherSize, in + NonceSize + cipherSize + TagSize, tag.begin());
    TCipherContext context(EVP_CIPHER_CTX_new());
    int length = 0;
    // Decryption writes plaintext into `result` before the tag is checked in the final step, so
    // nothing may reach the caller until the whole chain has succeeded.
    const bool ok =
        context &&
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, holder.Key.data(), in) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char *>(AssociatedData),
                          static_cast<int>(sizeof AssociatedData - 1)) == 1 &&
        EVP_DecryptUpdate(context.get(), out, &length, in + NonceSize, cipherSize) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), out + length, &length) == 1;
    if (!ok) {
        // These bytes failed authentication or were never completed; `plain` stays empty as
        // cleared at the start.
        OPENSSL_cleanse(result.data(), static_cast<std::size_t>(result.size()));
        return false;
    }
    plain = result;
    return true;
}
