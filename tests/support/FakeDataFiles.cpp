/*
 * Serves files to the engine over the fake phone system's channel 2. OnRequest() takes the name
 * from a request, looks up the content, records the request and then either sends the answer or
 * queues it while answers are held. One mutex guards the table, settings, queue and records; it is
 * released before anything is sent, because Send() locks it again to read the frame size.
 */
#include "tests/support/FakeDataFiles.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {
constexpr int FilesChannel = 2;
constexpr int BroadcastChannel = 4;
// Payload of one frame with the 16-bit length form, channel byte included.
constexpr std::size_t MaxFramePayload = 65535;
} // namespace

FakeDataFiles::FakeDataFiles(FakePhoneSystem &phoneSystem) : m_PhoneSystem(phoneSystem) {
    m_PhoneSystem.SetFrameHandler(FilesChannel,
                                  [this](const std::vector<std::uint8_t> &payload) { OnRequest(payload); });
}

FakeDataFiles::~FakeDataFiles() {
    // The handler holds a pointer to this object, so it has to be removed before the object goes
    // away.
    m_PhoneSystem.SetFrameHandler(FilesChannel, nullptr);
}

std::vector<std::uint8_t> FakeDataFiles::Bytes(const std::string &text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

void FakeDataFiles::SetFile(const std::string &name, std::vector<std::uint8_t> content) {
    std::lock_guard<std::mutex> lock(m_Lock);
    // Puts a new buffer in the table and leaves the old one alone: an answer already held keeps
    // the content it had when it was requested.
    m_Files[name] = std::make_shared<const std::vector<std::uint8_t>>(std::move(content));
}

void FakeDataFiles::RemoveFile(const std::string &name) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Files.erase(name);
}

void FakeDataFiles::SetNotFoundWithNul(bool on) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_NotFoundWithNul = on;
}

void FakeDataFiles::SetFrameSize(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(m_Lock);
    // The lower bound of 1 keeps the division in Send() from dividing by zero; the upper bound is
    // 65535 - 1024 = 64511.
    m_FrameSize = std::clamp<std::size_t>(bytes, 1, MaxFramePayload - 1024);
}

void FakeDataFiles::HoldAnswers(bool hold) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Hold = hold;
}

std::size_t FakeDataFiles::ReleaseAnswers() {
    std::deque<TContent> held;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Takes the whole queue under the lock and sends after releasing it. Holding stays
        // switched on, so later requests queue up again.
        held.swap(m_Held);
    }
    for (const TContent &answer : held)
        Send(FilesChannel, *answer);
    return held.size();
}

void FakeDataFiles::DropHeldAnswers() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Held.clear();
}

std::size_t FakeDataFiles::HeldAnswers() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Held.size();
}

void FakeDataFiles::SetServedHandler(ServedHandler handler) {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_OnServed = std::move(handler);
}

std::vector<std::string> FakeDataFiles::Requests() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

std::vector<std::vector<std::uint8_t>> FakeDataFiles::RequestPayloads() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Payloads;
}

bool FakeDataFiles::WaitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_Lock);
    // Returns at once if enough requests are already recorded. The count starts over after
    // ClearRequests().
    return m_Changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_Requests.size() >= count; });
}

void FakeDataFiles::ClearRequests() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Requests.clear();
    m_Payloads.clear();
}

bool FakeDataFiles::SendUnsolicited(const std::vector<std::uint8_t> &payload) {
    return Send(FilesChannel, payload);
}

bool FakeDataFiles::SendBroadcast(const std::vector<std::uint8_t> &statuses) {
    return Send(BroadcastChannel, statuses);
}

void FakeDataFiles::OnRequest(const std::vector<std::uint8_t> &payload) {
    // The name ends at the first NUL, so "a.txt", NUL, "octet", NUL asks for "a.txt"; without a
    // NUL the whole payload is the name.
    const auto nul = std::find(payload.begin(), payload.end(), std::uint8_t{0});
    const std::string name(payload.begin(), nul);
    TContent answer;
    bool hold;
    ServedHandler onServed;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Files.find(name);
        if (it != m_Files.end()) {
            answer = it->second;
        } else {
            std::vector<std::uint8_t> notFound = Bytes("NotFound");
            if (m_NotFoundWithNul)
                notFound.push_back(0);
            answer = std::make_shared<const std::vector<std::uint8_t>>(std::move(notFound));
        }
        hold = m_Hold;
        if (hold)
            m_Held.push_back(answer);
        // Copied so that it can be called after the lock is released; the handler may then use
        // this object's locking methods without a deadlock.
        onServed = m_OnServed;
        // Recorded last, so that a test that saw the request also sees its answer held.
        m_Requests.push_back(name);
        m_Payloads.push_back(payload);
    }
    m_Changed.notify_all();
    // The handler runs only after a successful send, and not for answers sent later by
    // ReleaseAnswers().
    if (!hold && Send(FilesChannel, *answer) && onServed)
        onServed(name);
}

bool FakeDataFiles::Send(int channel, const std::vector<std::uint8_t> &payload) const {
    std::size_t frameSize;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        frameSize = m_FrameSize;
    }
    FakeFrameOptions options;
    // Rounds up: 150000 bytes at 60000 per frame give 209999 / 60000 = 3 frames. An empty payload
    // would give 0, so the minimum of 1 still sends a frame for an empty file.
    options.Frames = static_cast<int>(std::max<std::size_t>(1, (payload.size() + frameSize - 1) / frameSize));
    return m_PhoneSystem.SendFrame(channel, payload, options);
}
