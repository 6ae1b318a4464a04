#pragma once
// The data-file side of the fake phone system: reads the requests of channel 2 (file name, NUL,
// "octet", NUL), records them in order and answers each from a table of files, or with "NotFound";
// sends busy-lamp broadcasts on channel 4. Answers can be split over frames and held back.
#include "tests/support/FakePhoneSystem.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FakeDataFiles {
public:
    // Takes over the phone system's channel-2 handler until destroyed.
    explicit FakeDataFiles(FakePhoneSystem &phoneSystem);
    ~FakeDataFiles();
    FakeDataFiles(const FakeDataFiles &) = delete;
    FakeDataFiles &operator=(const FakeDataFiles &) = delete;

    static std::vector<std::uint8_t> Bytes(const std::string &text);

    void SetFile(const std::string &name, std::vector<std::uint8_t> content);
    void SetFile(const std::string &name, const std::string &content) { SetFile(name, Bytes(content)); }
    void RemoveFile(const std::string &name);
    // "NotFound" followed by a NUL byte, as some phone systems send it.
    void SetNotFoundWithNul(bool on);
    // Answers go out in frames of at most this many bytes (the 16-bit frame length caps it).
    void SetFrameSize(std::size_t bytes);
    // While holding, answers wait; ReleaseAnswers sends those waiting, DropHeldAnswers forgets them.
    void HoldAnswers(bool hold);
    std::size_t ReleaseAnswers();
    void DropHeldAnswers();
    std::size_t HeldAnswers() const;

    // Called in the server's thread with the name of each request once its answer went out (answers held
    // back excepted); it may send.
    using ServedHandler = std::function<void(const std::string &name)>;
    void SetServedHandler(ServedHandler handler);

    // The file names requested, in order.
    std::vector<std::string> Requests() const;
    // The requests' payloads as they came (without the channel byte).
    std::vector<std::vector<std::uint8_t>> RequestPayloads() const;
    bool WaitForRequests(std::size_t count, int timeoutMs) const;
    void ClearRequests();

    // A channel-2 message that answers nothing.
    bool SendUnsolicited(const std::vector<std::uint8_t> &payload);
    // One status byte per user, on channel 4.
    bool SendBroadcast(const std::vector<std::uint8_t> &statuses);

private:
    void OnRequest(const std::vector<std::uint8_t> &payload);
    bool Send(int channel, const std::vector<std::uint8_t> &payload) const;

    FakePhoneSystem &m_PhoneSystem;
    mutable std::mutex m_Lock;
    mutable std::condition_variable m_Changed;
    // Shared with the answers on their way, so that a large file is not copied for each request.
    using TContent = std::shared_ptr<const std::vector<std::uint8_t>>;
    std::map<std::string, TContent> m_Files;
    bool m_NotFoundWithNul = false;
    std::size_t m_FrameSize = 60000;
    bool m_Hold = false;
    std::deque<TContent> m_Held;
    std::vector<std::string> m_Requests;
    std::vector<std::vector<std::uint8_t>> m_Payloads;
    ServedHandler m_OnServed;
};
