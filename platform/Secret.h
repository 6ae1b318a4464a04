#pragma once
// A password the program must keep while it runs (for a login again after a lost link): held in
// pages of its own that a core file leaves out, and wiped whenever it changes or goes.
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>

class TSecret {
public:
    TSecret() = default;
    explicit TSecret(std::string_view bytes) { Assign(bytes); }
    TSecret(const TSecret &other) { Assign(other.View()); }
    TSecret &operator=(const TSecret &other);
    TSecret(TSecret &&other) noexcept;
    TSecret &operator=(TSecret &&other) noexcept;
    TSecret &operator=(std::string_view bytes) {
        Assign(bytes);
        return *this;
    }
    ~TSecret();

    void Assign(std::string_view bytes);
    // The text's UTF-8 bytes; the passing copy is wiped.
    void AssignText(const QString &text);
    // Wipes it; the pages stay for the next value.
    void Clear();
    std::string_view View() const { return {m_Data, m_Size}; }
    // A passing UTF-16 copy for a call that takes text; the caller wipes it with WipeSecret.
    QString Text() const { return QString::fromUtf8(m_Data, static_cast<qsizetype>(m_Size)); }
    bool Empty() const { return m_Size == 0; }
    // The pages, for tests: null before the first value.
    const char *Storage() const { return m_Data; }
    std::size_t Capacity() const { return m_Capacity; }

private:
    void Release() noexcept;

    char *m_Data = nullptr;
    std::size_t m_Size = 0;
    std::size_t m_Capacity = 0;
};

// Wipes a passing copy before its memory is given back.
void WipeSecret(std::string &text);
void WipeSecret(QString &text);
void WipeSecret(QByteArray &bytes);
