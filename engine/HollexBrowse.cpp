/*
 * Broadcasts one request, gathers the answers for a set time and lists the systems found in four
 * parallel vectors. Browse starts the collecting; the end comes from the timer in the asynchronous
 * case, otherwise from the modal window or a blocking wait. Either way ListAnswers then takes the
 * answers and passes them through TFTPBrowse. ParseAnswer is used twice, as the filter while
 * collecting and again to read the fields.
 */
#include "engine/HollexBrowse.h"

#include "engine/FormHollexBrowse.h"
#include "engine/TFTPProtocol.h"
#include "platform/UdpDiscovery.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view WhoIsFile = "nasystemw/who_is";
constexpr std::string_view CpuClass = "class=\"CPU\"";
// Longest value of an attribute that is kept.
constexpr std::size_t MaxValue = 63;

bool IsNameCharacter(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
}

// The value of key="..." in the text; the key must stand on its own ("hostname" is not "name").
// A value without its closing quote runs to the end of the text.
std::string Attribute(std::string_view text, std::string_view key) {
    // With the quote in the pattern, only a quoted value matches. In hostname="a" name="b" the
    // first hit for name follows a "t" and is skipped, so the result is b.
    const std::string pattern = std::string(key) + "=\"";
    for (std::size_t at = text.find(pattern); at != std::string_view::npos; at = text.find(pattern, at + 1)) {
        if (at > 0 && IsNameCharacter(text[at - 1]))
            continue;
        const std::size_t begin = at + pattern.size();
        // npos is the largest size_t, so min turns a missing quote into the end of the text.
        const std::size_t end = std::min(text.find('"', begin), text.size());
        return std::string(text.substr(begin, std::min(end - begin, MaxValue)));
    }
    return {};
}

} // namespace

THollexBrowse::THollexBrowse(TComponent *owner, const QString &name)
    : TComponent(owner, name), m_Discovery(std::make_unique<TUdpDiscovery>()), m_Timer(new QTimer(this)) {
    m_Timer->setSingleShot(true);
    m_Timer->setTimerType(Qt::PreciseTimer);
    connect(m_Timer, &QTimer::timeout, this, [this] { AsynBrowseCallback(); });
}

THollexBrowse::~THollexBrowse() {
    m_Timer->stop();
    m_Discovery->Stop();
}

// The limit keeps the product within an int: -5 gives 0, and 3000000 gives 2147483000.
int THollexBrowse::WaitMs() const {
    return std::clamp(m_Wait, 0, INT_MAX / 1000) * 1000;
}

// The nearest owner that stands for a widget becomes the window's parent; without one it is the
// active window, which may be null.
QWidget *THollexBrowse::OwnerWidget() const {
    for (TComponent *owner = Owner(); owner; owner = owner->Owner())
        if (auto *widget = qobject_cast<QWidget *>(owner->Object()))
            return widget;
    return QApplication::activeWindow();
}

// True means that the answers are still to come through OnBrowse. A synchronous search returns
// false with its results already listed. The old results are cleared first, so a failed start
// leaves empty lists.
bool THollexBrowse::Browse() {
    m_Timer->stop();
    m_Found = 0;
    m_Names.clear();
    m_Addresses.clear();
    m_Versions.clear();
    m_Types.clear();

    const int port = m_DiscoveryPort;
    if (port <= 0 || port > 65535)
        return false;
    // A negative limit would turn into a huge size_t.
    const std::size_t maxFound = static_cast<std::size_t>(std::max(m_MaxFound, 0));
    const int waitMs = WaitMs();
    // The filter runs in the collecting thread: only systems that will be listed count.
    const bool started = m_Discovery->Start(m_BroadcastAddress, static_cast<std::uint16_t>(port),
                                            TFTP::BuildRequest(WhoIsFile), waitMs, maxFound,
                                            [](const std::uint8_t *data, std::size_t length) {
                                                // Only the verdict matters here; the parsed fields
                                                // are dropped and read again in ListAnswers.
                                                THollexBrowseAnswer answer;
                                                return ParseAnswer(data, length, answer);
                                            });
    if (!started)
        return false;

    if (m_AsynBrowse) {
        m_Timer->start(waitMs);
        return true;
    }
    if (m_AllowUI) {
        // Without a wait the window would never close: it is not shown then.
        if (waitMs > 0) {
            TFormHollexBrowse form(OwnerWidget());
            form.setWindowTitle(QString::fromUtf8(m_Caption.c_str()));
            form.SetWait(m_Wait);
            form.ShowModal();
        }
        // The window has used up the wait, so collecting is ended before the answers are taken.
        m_Discovery->Stop();
    } else {
        m_Discovery->WaitForEnd();
    }
    ListAnswers();
    return false;
}

void THollexBrowse::AsynBrowseCallback() {
    m_Timer->stop();
    m_Discovery->Stop();
    ListAnswers();
    // Called last, when the lists are filled and the getters can be used.
    if (TNotifyEvent handler = OnBrowse)
        handler(this);
}

void THollexBrowse::ListAnswers() {
    for (const TUdpAnswer &answer : m_Discovery->TakeAnswers())
        TFTPBrowse(answer.SourceAddress, answer.Data.data(), static_cast<int>(answer.Data.size()));
}

void THollexBrowse::TFTPBrowse(uint32_t sourceAddress, const uint8_t *pData, int len) {
    // The limit is tested before parsing, so a limit of 0 or less lists nothing.
    if (!pData || len <= 0 || m_Found >= m_MaxFound)
        return;
    THollexBrowseAnswer answer;
    if (!ParseAnswer(pData, static_cast<std::size_t>(len), answer))
        return;
    // Answers of the same system are not merged.
    ++m_Found;
    // All four lists grow together, so one index means the same system in each.
    m_Names.push_back(answer.Name);
    m_Versions.push_back(answer.Version);
    m_Addresses.push_back(DottedAddress(sourceAddress));
    m_Types.push_back(answer.Type);
}

// Accepts a text that has the CPU class and a name; version and type may be empty. The answer is
// reset first, so nothing remains from an earlier call.
bool THollexBrowse::ParseAnswer(const uint8_t *data, std::size_t length, THollexBrowseAnswer &answer) {
    answer = {};
    if (!data)
        return false;
    std::string_view text(reinterpret_cast<const char *>(data), length);
    // 8-bit text: it ends at a NUL byte, and only its first line counts.
    text = text.substr(0, text.find('\0'));
    text = text.substr(0, text.find('\r'));
    if (text.find(CpuClass) == std::string_view::npos)
        return false;
    answer.Name = Attribute(text, "name");
    answer.Version = Attribute(text, "ver");
    answer.Type = Attribute(text, "type");
    return !answer.Name.empty();
}

// The highest byte comes first: 0x01020304 gives 1.2.3.4. The longest result has 15 characters,
// which with the closing NUL fills the buffer exactly.
std::string THollexBrowse::DottedAddress(uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xff, (address >> 16) & 0xff,
                  (address >> 8) & 0xff, address & 0xff);
    return text;
}

namespace {

// An index outside the list, negative ones included, gives an empty string.
std::string At(const std::vector<std::string> &list, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? list[static_cast<std::size_t>(index)]
                                                                       : std::string();
}

} // namespace

std::string THollexBrowse::GetName(int index) const {
    return At(m_Names, index);
}
std::string THollexBrowse::GetAddress(int index) const {
    return At(m_Addresses, index);
}
std::string THollexBrowse::GetVersion(int index) const {
    return At(m_Versions, index);
}
std::string THollexBrowse::GetType(int index) const {
    return At(m_Types, index);
}
