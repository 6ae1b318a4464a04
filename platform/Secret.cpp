/*
 * Keeps secret bytes in anonymous memory pages instead of the heap and overwrites them before they
 * are dropped. Values enter through Assign, which reuses the pages when they are large enough;
 * Clear keeps the pages, while Release gives them back. Bytes past the current size are already
 * wiped, so wiping the current size is enough everywhere.
 */
#include "platform/Secret.h"

#include <QByteArray>

#include <openssl/crypto.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

std::size_t PageRounded(std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with pages of 4096 bytes, 1 and 4096 give 4096, and 4097 gives
    // 8192.
    return (size + page - 1) / page * page;
}

} // namespace

TSecret &TSecret::operator=(const TSecret &other) {
    if (this != &other)
        Assign(other.View());
    return *this;
}

// Takes over the pages without copying the bytes; the source is left empty and its destructor has
// nothing to free.
TSecret::TSecret(TSecret &&other) noexcept
    : m_Data(std::exchange(other.m_Data, nullptr)), m_Size(std::exchange(other.m_Size, 0)),
      m_Capacity(std::exchange(other.m_Capacity, 0)) {}

TSecret &TSecret::operator=(TSecret &&other) noexcept {
    if (this != &other) {
        Release();
        m_Data = std::exchange(other.m_Data, nullptr);
        m_Size = std::exchange(other.m_Size, 0);
        m_Capacity = std::exchange(other.m_Capacity, 0);
    }
    return *this;
}

TSecret::~TSecret() {
    Release();
}

void TSecret::Assign(std::string_view bytes) {
    if (bytes.data() == m_Data && bytes.size() == m_Size)
        return;
    // Nothing to copy: an empty value may come with no storage behind it, and so may this one.
    if (bytes.empty()) {
        Clear();
        return;
    }
    if (bytes.size() > m_Capacity) {
        const std::size_t capacity = PageRounded(bytes.size());
        void *pages = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        // Left out of core files.
        madvise(pages, capacity, MADV_DONTDUMP);
        // The new pages are filled before the old ones go: the source may point into the old ones,
        // and a failed mmap leaves the old value intact.
        std::memcpy(pages, bytes.data(), bytes.size());
        Release();
        m_Data = static_cast<char *>(pages);
        m_Capacity = capacity;
    } else {
        // The source may overlap this storage, hence memmove. When 12 bytes are replaced by 5, the
        // 7 left behind are wiped.
        std::memmove(m_Data, bytes.data(), bytes.size());
        if (bytes.size() < m_Size)
            OPENSSL_cleanse(m_Data + bytes.size(), m_Size - bytes.size());
    }
    m_Size = bytes.size();
}

void TSecret::AssignText(const QString &text) {
    QByteArray bytes = text.toUtf8();
    Assign(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    WipeSecret(bytes);
}

void TSecret::Clear() {
    if (m_Data)
        OPENSSL_cleanse(m_Data, m_Size);
    m_Size = 0;
}

void TSecret::Release() noexcept {
    if (!m_Data)
        return;
    OPENSSL_cleanse(m_Data, m_Size);
    munmap(m_Data, m_Capacity);
    m_Data = nullptr;
    m_Size = 0;
    m_Capacity = 0;
}

void WipeSecret(std::string &text) {
    // The whole buffer: a shorter value may have followed a longer one.
    if (text.capacity())
        OPENSSL_cleanse(text.data(), text.capacity());
    text.clear();
}

void WipeSecret(QString &text) {
    // Only a copy of its own: a shared one is someone else's to wipe.
    if (!text.isEmpty() && !text.isDetached())
        text.clear();
    if (!text.isEmpty())
        OPENSSL_cleanse(text.data(), static_cast<std::size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

void WipeSecret(QByteArray &bytes) {
    if (!bytes.isEmpty() && !bytes.isDetached())
        bytes.clear();
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}
