/*
 * Queues requests in slots that are cleared and refilled rather than created anew: a push fills
 * the slot at the write index, a pop frees the one at the read index, and both indexes wrap round.
 */
#include "engine/TFTPRequestRing.h"

TTFTPRequestRing::TTFTPRequestRing() {
    // Room for the longest names up front, so that queuing does not allocate.
    for (TTFTPRequestSlot &slot : m_Slots) {
        slot.Command.reserve(TFTP::MaxCommand);
        slot.FileName.reserve(TFTP::MaxFileName);
    }
}

bool TTFTPRequestRing::Push(std::string_view command, std::string_view fileName,
                            const TFTPUserDefineCallback &callback) {
    if (Full())
        return false;
    TTFTPRequestSlot &slot = m_Slots[static_cast<std::size_t>(m_Write)];
    slot.Command.assign(command.substr(0, TFTP::MaxCommand));
    slot.FileName.assign(fileName.substr(0, TFTP::MaxFileName));
    slot.Callback = callback;
    m_Write = (m_Write + 1) % Size;
    return true;
}

void TTFTPRequestRing::PopFront() {
    if (Empty())
        return;
    // This also lets go of the callback with whatever it captured, and leaves the slot reading
    // TFTP_DONE, which is what Front shows on an empty ring.
    Clear(m_Slots[static_cast<std::size_t>(m_Read)]);
    m_Read = (m_Read + 1) % Size;
}

void TTFTPRequestRing::Reset() {
    for (TTFTPRequestSlot &slot : m_Slots)
        Clear(slot);
    m_Write = 0;
    m_Read = 0;
}

void TTFTPRequestRing::Clear(TTFTPRequestSlot &slot) {
    slot.Command.assign(TFTP::DONE);
    slot.FileName.clear();
    slot.Callback = nullptr;
}
