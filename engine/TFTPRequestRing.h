#pragma once
// The data-file thread's request queue: a fixed ring of slots, reused for every request. Not locked:
// the thread guards it with its own lock.
#include "engine/TFTPProtocol.h"

#include <array>
#include <string>
#include <string_view>

struct TTFTPRequestSlot {
    std::string Command{TFTP::DONE};
    std::string FileName;
    TFTPUserDefineCallback Callback;
};

class TTFTPRequestRing {
public:
    static constexpr int Size = 300;

    TTFTPRequestRing();

    // At most Size - 1 requests wait: the write index never catches up with the read index.
    bool Full() const { return (m_Write + 1) % Size == m_Read; }
    bool Empty() const { return m_Write == m_Read; }
    int Count() const { return (m_Write - m_Read + Size) % Size; }

    // False when full. The caller keeps names within the protocol's limits.
    bool Push(std::string_view command, std::string_view fileName, const TFTPUserDefineCallback &callback);
    // The oldest request; a free slot when empty.
    const TTFTPRequestSlot &Front() const { return m_Slots[static_cast<std::size_t>(m_Read)]; }
    // Finishes the oldest request and frees its slot.
    void PopFront();
    void Reset();

private:
    static void Clear(TTFTPRequestSlot &slot);

    std::array<TTFTPRequestSlot, Size> m_Slots;
    int m_Write = 0;
    int m_Read = 0;
};
