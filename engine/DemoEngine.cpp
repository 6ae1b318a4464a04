#include "engine/DemoEngine.h"

#include "engine/BusyLampStatus.h"
#include "engine/CallCauses.h"
#include "engine/DataFileWriter.h"
#include "engine/FormDemoEngine.h"
#include "engine/Korvo.h"
#include "engine/ShortCodeTable.h"
#include "engine/TraceLog.h"
#include "engine/qzTrayIcon.h"
#include "platform/GuiThread.h"
#include "platform/TextEncoding.h"
#include "platform/TrayIcon.h"
#include "platform/WaitObjects.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

constexpr int kShortCodeDNDExceptionDel = 10;
constexpr int kShortCodeParkCall = 48;
constexpr int kShortCodeUnPark = 49;
constexpr int kShortCodeCallTag = 54;
constexpr int kShortCodeMonitorChange = 59;
constexpr int kShortCodeDialPaging = 97;
constexpr int kShortCodeGetSystemInfo = 99;
// The messages of a paging call carry this code, so the engine knows the call for one.
constexpr int kShortCodePaging = 104;
// The release of a call that went into a park slot.
constexpr int kCauseParked = 117;
constexpr int kShortCodeBusyOnHeld = 107;
// A transfer to a number (not to voicemail or into a conference).
constexpr int kShortCodeTransfer = 100;

// What a user's forwarding and do-not-disturb requests set: a switch by its two codes, a number by
// its one.
struct TUserSwitch {
    TCodeOp Op;
    bool TDemoUser::*Setting;
};
constexpr TUserSwitch kUserSwitches[] = {
    {TCodeOp::ForwardUnconditional, &TDemoUser::DivertAll},
    {TCodeOp::ForwardOnBusy, &TDemoUser::ForwardOnBusy},
    {TCodeOp::ForwardOnNoAnswer, &TDemoUser::ForwardOnNoAnswer},
    {TCodeOp::DoNotDisturb, &TDemoUser::DND},
    {TCodeOp::ForwardHuntgroupCalls, &TDemoUser::ForwardHuntgroupCalls},
    {TCodeOp::EnbIntFwdUncond, &TDemoUser::IntFwdUnconditional},
    {TCodeOp::EnbIntFwdBusyNoAns, &TDemoUser::IntFwdBusyNoAnswer},
};
struct TUserNumber {
    TCodeOp Op;
    QString TDemoUser::*Setting;
};
constexpr TUserNumber kUserNumbers[] = {
    {TCodeOp::ForwardNumber, &TDemoUser::ForwardNumber},
    {TCodeOp::ForwardBusyNumber, &TDemoUser::ForwardBusyNumber},
    {TCodeOp::FollowMeToNumber, &TDemoUser::FollowMeToNumber},
};

// The call-status values the engine reads from the message's cause.
constexpr int kStatusOutRing = 4;
constexpr int kStatusConnected = 9;
constexpr int kStatusOnHold = 90;

// Record capacities of the received message (in characters for UTF-16 texts, bytes otherwise).
constexpr int kInfoTextMax = CMMessage::kInfoTextCapacity;
constexpr int kAscii1Max = CMMessage::kAscii1Capacity;
constexpr int kAscii2Max = CMMessage::kAscii2Capacity;
constexpr int kWideTextMax = CMMessage::kWideTextCapacity;
constexpr int kTrailerMax = CMMessage::kTrailerCapacity;

// Bytes of the message between info3 and ascii3: two groups, the extra values and two longs.
constexpr int kMiddleFieldBytes = 27 + 3 + 27 + 4 + 4 + 1;
constexpr int kTailBytes = 7;

// Process-wide: identifiers stay unique over every engine of the process.
std::atomic<int> g_CallCounter{1};

const char kNotFound[] = "NOT FOUND";

void Put32(std::vector<std::uint8_t> &out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

void PutWideBE(std::vector<std::uint8_t> &out, const QString &text, int maxChars) {
    const QString cut = text.left(maxChars);
    out.push_back(static_cast<std::uint8_t>(cut.size() * 2));
    AppendUtf16BE(out, cut);
}

void PutAscii(std::vector<std::uint8_t> &out, const std::string &text, int maxBytes) {
    const std::size_t length = std::min<std::size_t>(text.size(), static_cast<std::size_t>(maxBytes));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
}

void PutBlock(std::vector<std::uint8_t> &out, int shortCode, const QString &text) {
    out.insert(out.end(), {0, static_cast<std::uint8_t>(shortCode), 0, 0, 4});
    PutWideBE(out, text, kInfoTextMax);
}

std::vector<std::uint8_t> Utf16LE(const QString &text) {
    std::vector<std::uint8_t> out;
    AppendUtf16LE(out, text.left(kTrailerMax / 2));
    return out;
}

// "%d.%d.%d"; an empty identifier stands for 0.-1.0.
CMCallId GetCallid(const QString &text) {
    CMCallId id;
    if (text.isEmpty())
        return id;
    int part1 = 0;
    int part2 = -1;
    int part3 = 0;
    const QByteArray bytes = text.toLatin1();
    if (std::sscanf(bytes.constData(), "%d.%d.%d", &part1, &part2, &part3) == 3) {
        id.part1 = part1;
        id.part2 = part2;
        id.part3 = static_cast<std::int8_t>(part3);
    }
    return id;
}

QString CallIdText(int number) {
    return QStringLiteral("0.%1.0").arg(number);
}

// The user's byte of the busy-lamp broadcast.
std::uint8_t StatusByte(const TDemoUser &user) {
    std::uint8_t bits = 0;
    if (user.Busy)
        bits |= UserStatusBusy;
    if (user.DND)
        bits |= UserStatusDoNotDisturb;
    if (user.DivertAll)
        bits |= UserStatusForwardAll;
    // Message waiting only: UserStatusLoggedOut would report the user logged out.
    if (user.Voicemail)
        bits |= UserStatusMessageWaiting;
    return bits;
}

DataFile::TUserInfo UserInfoOf(const TDemoUser &user) {
    DataFile::TUserInfo info;
    info.UserName = user.UserName;
    info.FullName = user.FullName;
    info.Extension = user.Number;
    info.ForwardUnconditional = user.DivertAll;
    info.ForwardOnBusy = user.ForwardOnBusy;
    info.ForwardOnNoAnswer = user.ForwardOnNoAnswer;
    info.ForwardHuntgroupCalls = user.ForwardHuntgroupCalls;
    info.IntFwdUnconditional = user.IntFwdUnconditional;
    info.IntFwdBusyNoAnswer = user.IntFwdBusyNoAnswer;
    info.ForwardNumber = user.ForwardNumber;
    info.ForwardBusyNumber = user.ForwardBusyNumber;
    info.FollowMeToNumber = user.FollowMeToNumber;
    info.DoNotDisturb = user.DND;
    info.NewMessages = user.Voicemail ? 1 : 0;
    // Every demo user is logged in, as the busy lamps show them.
    info.LoginStatus = 1;
    return info;
}

// Both ends of a simulated call. The console's call is the called end of a call offered from the
// panel and the calling end of its own; the other end is the call's internal identifier.
DataFile::TCallInfo CallInfoOf(const TDEMOCALL &call) {
    DataFile::TCallInfo info;
    info.CallingUser = call.CallerUserName;
    info.CallingCallId = call.FromOperator ? call.CallId : call.InternalId;
    info.CalledUser = call.CalledName;
    info.CalledCallId = call.FromOperator ? call.InternalId : call.CallId;
    info.DialledNumber = call.CalledNumber;
    info.CalledNumber = call.CalledNumber;
    info.CallingNumber = call.CallerNumber;
    info.UserName = call.CalledName;
    info.StartTime = DataFile::CallTime(call.Created);
    info.RecordTime = DataFile::CallTime(QDateTime::currentDateTime());
    info.Tag = call.Tag;
    info.Internal = true;
    return info;
}

} // namespace

// One request of the session, as far as the simulator reads it.
struct TDemoEngine::TRequest {
    int Command = 0;
    int ShortCode = 0;
    QString Text1;
    QString Text2;
    QString Text3;
    QString Utf8;
    bool HasCallId = false;
    CMCallId CallId;

    // The optional second text: the UTF-8 field of the first two forms, else the other texts.
    QString SecondText() const {
        if (!Utf8.isEmpty())
            return Utf8;
        return !Text3.isEmpty() ? Text3 : Text2;
    }
};

namespace {

class TRequestReader {
public:
    TRequestReader(const std::uint8_t *data, int length) : m_Data(data), m_Length(length) {}
    bool Need(int count) const { return !m_Failed && count >= 0 && m_Pos + count <= m_Length; }
    int Remaining() const { return m_Length - m_Pos; }
    std::uint8_t Byte() {
        if (!Need(1)) {
            m_Failed = true;
            return 0;
        }
        return m_Data[m_Pos++];
    }
    std::int32_t BE32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return static_cast<std::int32_t>(v);
    }
    QString WideBE(int bytes) {
        if (!Need(bytes)) {
            m_Failed = true;
            return {};
        }
        QString text = Utf16BEToText(m_Data + m_Pos, static_cast<std::size_t>(bytes));
        m_Pos += bytes;
        return text;
    }
    QString Utf8(int bytes) {
        if (!Need(bytes)) {
            m_Failed = true;
            return {};
        }
        QString text = QString::fromUtf8(reinterpret_cast<const char *>(m_Data + m_Pos), bytes);
        m_Pos += bytes;
        return text;
    }
    std::uint8_t Peek(int offset) const { return Need(offset + 1) ? m_Data[m_Pos + offset] : 0; }
    void Skip(int count) {
        if (!Need(count))
            m_Failed = true;
        else
            m_Pos += count;
    }
    bool Failed() const { return m_Failed; }

private:
    const std::uint8_t *m_Data;
    int m_Length;
    int m_Pos = 0;
    bool m_Failed = false;
};

// Reads the three request forms of the session (command, blocks, third field, flag, UTF-8 field and
// the call identifier of the second form).
template <typename TRequestType>
bool ParseRequest(const std::uint8_t *packet, int length, TRequestType &out) {
    TRequestReader r(packet, length);
    r.Skip(static_cast<int>(kCMPacketHeaderLength));
    out.Command = r.Byte();
    r.Byte();
    r.Byte();
    out.ShortCode = r.Byte();
    r.Skip(3);
    out.Text1 = r.WideBE(r.Byte());
    r.Skip(5);
    out.Text2 = r.WideBE(r.Byte());
    out.Text3 = r.WideBE(r.Byte());
    r.Byte(); // the flag byte
    if (r.Failed())
        return false;
    if (r.Remaining() >= 2 && r.Peek(0) == 1) {
        r.Byte();
        out.Utf8 = r.Utf8(r.Byte());
    } else if (r.Remaining() == 11 && r.Peek(0) == 0 && r.Peek(1) == 0) {
        r.Skip(2);
    }
    if (r.Remaining() == 9) {
        out.CallId.part1 = r.BE32();
        out.CallId.part2 = r.BE32();
        out.CallId.part3 = static_cast<std::int8_t>(r.Byte());
        out.HasCallId = true;
    }
    return !r.Failed();
}

} // namespace

// ---- Life cycle ----

TDemoEngine::TDemoEngine(TComponent *owner, const QString &name)
    : TComponent(owner, name), m_Alive(std::make_shared<std::atomic<bool>>(true)) {
    LoadDemoData();
}

TDemoEngine::~TDemoEngine() {
    m_Destroying = true;
    m_Alive->store(false);
    delete m_Panel;
    m_Panel = nullptr;
    delete m_TrayIcon;
    m_TrayIcon = nullptr;
    std::lock_guard<TCriticalSection> guard(m_Lock);
    m_Messages.clear();
    m_Session.reset();
    m_CallList.clear();
    m_Clients.clear();
    m_AnswerEvent = nullptr;
}

void TDemoEngine::LoadDemoData() {
    m_Data.SystemName = QStringLiteral("Hollex Demo 403");
    m_Data.Address = QStringLiteral("127.0.0.1");
    m_Data.Version = QStringLiteral("2.0");
    m_Data.SourceAddress = 0;
    for (int extension = 201; extension <= 207; ++extension) {
        TDemoUser user;
        user.UserName = QStringLiteral("Extn%1").arg(extension);
        user.Number = QString::number(extension);
        user.FullName = QStringLiteral("Extension %1").arg(extension);
        m_Data.Users.push_back(user);
    }
    m_Data.Groups = {
        {QStringLiteral("Main"),
         QStringLiteral("200"),
         {QStringLiteral("Extn201"), QStringLiteral("Extn202")},
         {}},
        {QStringLiteral("Support"), QStringLiteral("110"), {}, {}},
        {QStringLiteral("Sales"), QStringLiteral("120"), {}, {}},
        {QStringLiteral("Dispatch"), QStringLiteral("130"), {}, {}},
    };
    m_Data.AccountCodes = {QStringLiteral("Acc1"),  QStringLiteral("Acc2"),  QStringLiteral("Acct3"),
                           QStringLiteral("Acct4"), QStringLiteral("Acct5"), QStringLiteral("Acct6"),
                           QStringLiteral("5678"),  QStringLiteral("4431")};
    m_Data.Conferences = {{QStringLiteral("Sales"), {QStringLiteral("Extn202"), QStringLiteral("Extn203")}}};
    m_LastLogin.assign(m_Data.Users.size(), QDateTime());
}

TDemoEngine *TDemoEngine::GetDemoEngine(QObject *owner) {
    return dynamic_cast<TDemoEngine *>(TDemoEngineHooks::GetDemoEngine(owner));
}

// ---- Tray icon and control panel (GUI thread) ----

void TDemoEngine::SetupTrayIcon() {
    if (m_Destroying || m_TrayIcon != nullptr)
        return;
    if (!IsGuiThread()) {
        auto alive = m_Alive;
        PostToGuiThread([this, alive] {
            if (alive->load())
                SetupTrayIcon();
        });
        return;
    }
    m_TrayIcon = new TqzTrayIcon(this, QStringLiteral("TrayIcon"));
    m_TrayIcon->OnLeftBtnDown = [this](QObject *sender) { TrayIconCB(sender); };
    m_TrayIcon->OnRightBtnDown = [this](QObject *sender) { TrayIconCB(sender); };
    m_TrayIcon->SetHint("Demo Control Panel");
    m_TrayIcon->SetPlaceOnTray(true);
}

bool TDemoEngine::TrayIconPlaced() const {
    return m_TrayIcon != nullptr && m_TrayIcon->Tray()->Placed();
}

void TDemoEngine::TrayIconCB(QObject *) {
    ShowPanel();
}

void TDemoEngine::ShowPanel() {
    if (m_Destroying)
        return;
    if (m_Panel == nullptr) {
        m_Panel = new TFormDemoEngine(this);
        // The operator cannot ring itself: logged in as the panel's first caller, the caller starts
        // as the first other user.
        const int operatorUser = SessionUser();
        const TDemoData data = DemoData();
        if (operatorUser >= 0 &&
            data.Users[static_cast<std::size_t>(operatorUser)].UserName == m_Panel->edtCLI->text()) {
            for (int i = 0; i < static_cast<int>(data.Users.size()); ++i)
                if (i != operatorUser) {
                    m_Panel->edtCLI->setText(data.Users[static_cast<std::size_t>(i)].UserName);
                    break;
                }
        }
        RefreshPanel();
    }
    if (m_Panel->isMinimized())
        m_Panel->showNormal();
    else
        m_Panel->show();
    m_Panel->raise();
    m_Panel->activateWindow();
}

void TDemoEngine::RefreshPanel() {
    if (m_Panel == nullptr)
        return;
    const std::vector<TDEMOCALL> calls = Calls();
    const QStringList rows = m_Panel->CallIds();
    for (const QString &id : rows) {
        const bool listed =
            std::any_of(calls.begin(), calls.end(), [&](const TDEMOCALL &call) { return call.CallId == id; });
        if (!listed)
            m_Panel->RemoveCall(id);
    }
    for (const TDEMOCALL &call : calls) {
        if (!rows.contains(call.CallId))
            m_Panel->AddCall(call);
        m_Panel->UpdateCall(call);
    }
}

void TDemoEngine::UpdateDisplay() {
    // The rows are windows: the refresh always runs in the GUI thread, and one is enough for any
    // number of changes made before it runs.
    if (m_RefreshPosted.exchange(true))
        return;
    auto alive = m_Alive;
    PostToGuiThread([this, alive] {
        if (!alive->load())
            return;
        m_RefreshPosted.store(false);
        RefreshPanel();
    });
}

// ---- Data-file client side ----

void TDemoEngine::RegisterKorvo(TKorvo *client) {
    if (client == nullptr)
        return;
    std::lock_guard<TCriticalSection> guard(m_Lock);
    m_Clients.erase(std::remove_if(m_Clients.begin(), m_Clients.end(),
                                   [](const QPointer<TKorvo> &c) { return c.isNull(); }),
                    m_Clients.end());
    if (std::none_of(m_Clients.begin(), m_Clients.end(),
                     [&](const QPointer<TKorvo> &c) { return c == client; }))
        m_Clients.emplace_back(client);
}

void TDemoEngine::HandleTFTPRequest(const std::string &fileName, std::vector<uint8_t> &reply,
                                    uint32_t &sourceAddress, bool &notFound) {
    bool broadcast = false;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        sourceAddress = m_Data.SourceAddress;
        notFound = !ServeDataFile(fileName, reply);
        if (notFound)
            reply.assign(kNotFound, kNotFound + sizeof kNotFound - 1);
        if (!notFound && m_BroadcastPending && fileName == "nasystemw/user_list8") {
            m_BroadcastPending = false;
            broadcast = true;
        }
    }
    if (broadcast) {
        // After the reply, in the order of the user list the console then holds.
        auto alive = m_Alive;
        PostToGuiThread([this, alive] {
            if (alive->load())
                DoBLFBroadcast();
        });
    }
}

const TDemoGroup *TDemoEngine::FindGroup(const QString &nameOrNumber) const {
    for (const TDemoGroup &group : m_Data.Groups)
        if (group.Name == nameOrNumber || group.Number == nameOrNumber)
            return &group;
    return nullptr;
}

bool TDemoEngine::ServeDataFile(const std::string &fileName, std::vector<std::uint8_t> &file) const {
    static const std::string kPrefix = "nasystemw/";
    if (fileName.compare(0, kPrefix.size(), kPrefix) != 0)
        return false;
    const std::string rest = fileName.substr(kPrefix.size());
    const std::size_t slash = rest.find('/');
    const std::string kind = rest.substr(0, slash);

    if (slash == std::string::npos) {
        if (kind == "user_list8" || kind == "user_list" || kind == "user_list2") {
            std::vector<DataFile::TUser> users;
            for (const TDemoUser &u : m_Data.Users) {
                DataFile::TUser user;
                user.UserName = u.UserName;
                user.Extension = u.Number;
                user.FullName = u.FullName;
                user.Status = QString::number(StatusByte(u));
                users.push_back(user);
            }
            file = kind == "user_list2" ? DataFile::UserList2(users) : DataFile::UserList(users);
            return true;
        }
        if (kind == "hunt_list") {
            std::vector<DataFile::THuntGroup> groups;
            for (const TDemoGroup &g : m_Data.Groups) {
                DataFile::THuntGroup group;
                group.Name = g.Name;
                group.Number = g.Number;
                // Simulated calls queue in every group.
                group.Queue = true;
                groups.push_back(group);
            }
            file = DataFile::HuntList(groups);
            return true;
        }
        if (kind == "dir_list") {
            std::vector<DataFile::TDirectoryEntry> entries;
            for (const TDemoUser &u : m_Data.Users)
                entries.push_back({u.FullName, u.Number});
            file = DataFile::DirList(entries);
            return true;
        }
        if (kind == "AccountCode") {
            file = DataFile::AccountCodes(m_Data.AccountCodes);
            return true;
        }
        if (kind == "who_is") {
            file = DataFile::WhoIs({m_Data.SystemName, m_Data.Version, QString()});
            return true;
        }
        if (kind == "simple_conf_list") {
            QStringList names;
            for (const TDemoConference &c : m_Data.Conferences)
                names.append(c.Name);
            file = DataFile::SimpleConfList(names);
            return true;
        }
        if (kind == "pultra_addresses") {
            DataFile::TServerAddresses addresses;
            addresses.PhoneSystem = m_Data.Address;
            file = DataFile::ServerAddresses(addresses);
            return true;
        }
        return false;
    }

    const std::string rawArgument = rest.substr(slash + 1);
    const QString argument =
        QString::fromUtf8(rawArgument.data(), static_cast<qsizetype>(rawArgument.size()));
    if (kind == "hunt_info" || kind == "hunt_call_list") {
        const TDemoGroup *group = FindGroup(argument);
        if (group == nullptr)
            return false;
        if (kind == "hunt_info") {
            std::vector<DataFile::THuntMember> members;
            for (const QString &member : group->Members) {
                const int user = LocateUser(member);
                if (user >= 0)
                    members.push_back({m_Data.Users[static_cast<std::size_t>(user)].Number, false});
            }
            file = DataFile::HuntInfo(members);
        } else {
            std::vector<DataFile::TQueuedCall> calls;
            for (const QString &id : group->Queue)
                if (const TDEMOCALL *call = FindCall(id))
                    calls.push_back({call->CallerNumber, call->CallId, call->CallerUserName, false});
            file = DataFile::HuntCallList(calls);
        }
        return true;
    }
    if (kind == "MemberOf" || kind == "user_info" || kind == "user_info2" || kind == "user_info3") {
        const int index = LocateUser(argument);
        if (index < 0)
            return false;
        const TDemoUser &user = m_Data.Users[static_cast<std::size_t>(index)];
        if (kind == "MemberOf") {
            std::vector<DataFile::TMembership> groups;
            for (const TDemoGroup &g : m_Data.Groups)
                groups.push_back({g.Name, g.Number, g.Members.contains(user.UserName)});
            file = DataFile::MemberOf(groups);
        } else {
            file = DataFile::UserInfo(UserInfoOf(user), kind == "user_info3");
        }
        return true;
    }
    if (kind == "conf_member_list") {
        const auto conference = std::find_if(m_Data.Conferences.begin(), m_Data.Conferences.end(),
                                             [&](const TDemoConference &c) { return c.Name == argument; });
        if (conference == m_Data.Conferences.end())
            return false;
        std::vector<DataFile::TConferenceMember> members;
        for (const QString &member : conference->Members) {
            const int user = LocateUser(member);
            if (user >= 0) {
                const TDemoUser &u = m_Data.Users[static_cast<std::size_t>(user)];
                members.push_back({u.Number, u.FullName, true});
            }
        }
        file = DataFile::ConfMemberList(members);
        return true;
    }
    if (kind == "login_history") {
        const int user = LocateUser(argument);
        if (user < 0)
            return false;
        // The session's user sees the login before this one; no failed attempts are simulated.
        const QDateTime last = m_Session && m_Session->User == user
                                   ? m_PreviousLogin
                                   : m_LastLogin[static_cast<std::size_t>(user)];
        if (!last.isValid())
            return false;
        file = DataFile::LoginHistory(0, last.toSecsSinceEpoch());
        return true;
    }
    if (kind == "call_info") {
        const TDEMOCALL *call = argument.isEmpty() ? nullptr : FindCall(argument);
        if (call == nullptr)
            return false;
        file = DataFile::CallInfo(CallInfoOf(*call));
        return true;
    }
    return false;
}

std::vector<std::uint8_t> TDemoEngine::BLFStatus() const {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    std::vector<std::uint8_t> status;
    status.reserve(m_Data.Users.size());
    for (const TDemoUser &user : m_Data.Users)
        status.push_back(StatusByte(user));
    return status;
}

void TDemoEngine::DoBLFBroadcast() {
    const std::vector<std::uint8_t> status = BLFStatus();
    std::vector<QPointer<TKorvo>> clients;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        clients = m_Clients;
    }
    // Outside the lock: the clients' handlers may ask the engine again.
    for (const QPointer<TKorvo> &client : clients)
        if (client != nullptr && client->ReceiveBLFBroadcast())
            client->ProcessBLFBCAST(status.data(), static_cast<int>(status.size()));
}

// ---- Demo data ----

TDemoData TDemoEngine::DemoData() const {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    return m_Data;
}

std::vector<TDEMOCALL> TDemoEngine::Calls() const {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    std::vector<TDEMOCALL> calls;
    calls.reserve(m_CallList.size());
    for (const auto &call : m_CallList)
        calls.push_back(*call);
    return calls;
}

void TDemoEngine::SetUserStatus(int user, bool busy, bool dnd, bool divertAll, bool voicemail) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (user < 0 || user >= static_cast<int>(m_Data.Users.size()))
        return;
    TDemoUser &u = m_Data.Users[static_cast<std::size_t>(user)];
    u.Busy = busy;
    u.DND = dnd;
    u.DivertAll = divertAll;
    u.Voicemail = voicemail;
}

int TDemoEngine::SessionUser() const {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    return m_Session ? m_Session->User : -1;
}

int TDemoEngine::QueuedMessages() const {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    return static_cast<int>(m_Messages.size());
}

int TDemoEngine::LocateUser(const QString &text) const {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    for (std::size_t i = 0; i < m_Data.Users.size(); ++i)
        if (m_Data.Users[i].Number == text || m_Data.Users[i].UserName == text)
            return static_cast<int>(i);
    return -1;
}

// ---- Call-control session ----

void TDemoEngine::SetSessionUserName(const std::string &userName) {
    const QString name = QString::fromUtf8(userName.data(), static_cast<qsizetype>(userName.size()));
    std::lock_guard<TCriticalSection> guard(m_Lock);
    m_SessionUserName = name.left(kMaxUserName).toStdString();
}

void TDemoEngine::SessionReset() {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!m_Session)
        return;
    EndSession();
    // Answers of the old session must not reach the next one.
    m_Messages.clear();
    UpdateDisplay();
}

void TDemoEngine::EndSession() {
    // The console forgets the calls it had with the operator (connected, held, dialling) with its
    // session, so they end; a parked call stays in its slot, which the console keeps lit. Callers
    // still ringing wait for the next session: a group call in its queue, a direct call to be offered
    // again. No message goes to a session that ends.
    std::vector<TDEMOCALL *> ended;
    for (const auto &call : m_CallList) {
        call->Announced = false;
        if (call->State == TDEMOCALL::InRinging && call->Group >= 0) {
            call->State = TDEMOCALL::Queued;
            PlaceInQueue(call.get());
        } else if (call->State == TDEMOCALL::InRinging && !call->FromOperator) {
            call->State = TDEMOCALL::Idle;
        } else if (!Waits(*call) && call->State != TDEMOCALL::Parked) {
            ended.push_back(call.get());
        }
    }
    m_Session.reset();
    for (TDEMOCALL *call : ended)
        RemoveFromCallList(call);
    m_SendSeq = 0;
    m_BroadcastPending = false;
}

void TDemoEngine::SetAnswerEvent(TEventObject *event) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    m_AnswerEvent = event;
    if (m_AnswerEvent != nullptr && !m_Messages.empty())
        m_AnswerEvent->SetEvent();
}

bool TDemoEngine::GetNextMessage(std::vector<std::uint8_t> &packet) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (m_Messages.empty())
        return false;
    packet = std::move(m_Messages.front());
    m_Messages.pop_front();
    return true;
}

bool TDemoEngine::HandleCMMsg(const std::uint8_t *packet, int length) {
    if (packet == nullptr || length < static_cast<int>(kCMPacketHeaderLength) ||
        length > static_cast<int>(kCMSlotSize))
        return false;
    bool handled = false;
    bool opened = false;
    {
        std::lock_guard<TCriticalSection> guard(m_Lock);
        const std::uint8_t type = packet[0];
        const std::uint8_t sequence = packet[1];
        switch (type) {
        case CMVeskoPktOpenExtended: {
            // The packet names no user: the session's user name stands in for it.
            const int user = LocateUser(QString::fromStdString(m_SessionUserName));
            if (!m_Session && user >= 0) {
                SendAckMsg(sequence);
                m_SendSeq = 0;
                m_Session = std::make_unique<TSession>();
                m_Session->User = user;
                const QString status = m_Data.Users[static_cast<std::size_t>(user)].UserName + " Msgs=0";
                TTexts texts;
                texts.WideText = status;
                texts.Trailer = Utf16LE(status);
                SendMsg(CMVeskoPktSeqCM, CMVoiceMailStatus, 0, 0, QString(), texts);
                SendMsg(CMVeskoPktSeqCM, CMShortCode, kShortCodeDNDExceptionDel, 0, QString());
                QDateTime &last = m_LastLogin[static_cast<std::size_t>(user)];
                const QDateTime now = QDateTime::currentDateTime();
                m_PreviousLogin = last.isValid() ? last : now;
                last = now;
                m_BroadcastPending = true;
                // Callers who waited meanwhile reach the operator now.
                OfferWaitingCall();
                opened = true;
            } else {
                SendErrorMsg(sequence);
            }
            handled = true;
            break;
        }
        case CMVeskoPktClose:
            if (m_Session) {
                SendCloseMsg(sequence);
                EndSession();
                UpdateDisplay();
                handled = true;
            }
            break;
        case CMVeskoPktSeqCM:
            if (m_Session) {
                SendAckMsg(sequence);
                TRequest request;
                if (ParseRequest(packet, length, request))
                    HandleRequest(request);
                UpdateDisplay();
                handled = true;
            }
            break;
        default:
            break;
        }
    }
    if (opened) {
        // Without a notification area the tray icon cannot be clicked: the panel comes up with the
        // session instead.
        auto alive = m_Alive;
        PostToGuiThread([this, alive] {
            if (alive->load() && (m_TrayIcon == nullptr || !m_TrayIcon->Tray()->Placed()))
                ShowPanel();
        });
    }
    return handled;
}

void TDemoEngine::HandleRequest(const TRequest &request) {
    TSession &session = *m_Session;
    switch (request.Command) {
    case CMSetup: {
        TDEMOCALL *call = CreateCall(session.User, QString(), QString(), QString());
        call->CalledNumber.clear();
        call->CalledName.clear();
        call->FromOperator = true;
        if (TDEMOCALL *current = session.Current) {
            if (current->State == TDEMOCALL::Disconnected) {
                PutCurrentCallAside();
            } else {
                // The new call holds the one the operator was on. The console holds it on its side
                // at once and the engine at the set-up acknowledgement, so nothing is sent.
                if (current->State == TDEMOCALL::Connected)
                    current->State = TDEMOCALL::OnHold;
                session.Second = current;
            }
        }
        session.Current = call;
        break;
    }
    case CMInformation:
        Dial(request);
        break;
    case CMConnect:
        // With an identifier: the queue pick-up of a waiting call; without: the current call answered.
        if (!request.Text1.isEmpty()) {
            TDEMOCALL *call = FindCall(request.Text1);
            if (call != nullptr && call->State == TDEMOCALL::Queued)
                PickUp(call);
        } else {
            ConnectCurrentCall();
        }
        break;
    case CMLocalHold:
        HoldCurrentCall();
        OfferWaitingCall();
        break;
    case CMRecall:
        Recall(request.Text1);
        break;
    case CMTransferComplete: {
        // The held call named in the request joins the current one; both leave the operator.
        TDEMOCALL *current = session.Current;
        TDEMOCALL *named = request.Text1.isEmpty() ? session.Second : FindCall(request.Text1);
        if (current != nullptr && current->State == TDEMOCALL::Disconnected) {
            // A refused call joins nobody: the held caller stays.
            SendMsg(CMVeskoPktSeqCM, CMReleaseComp, 0, CallCauses::Refused, current->CallId);
            break;
        }
        if (current != nullptr)
            EndCall(current);
        if (named != nullptr && named != current && FindCall(named->CallId) == named)
            EndCall(named);
        session.Second = nullptr;
        if (!request.Text1.isEmpty())
            Recall(request.Text1);
        // The operator is free again for the callers waiting.
        OfferWaitingCall();
        break;
    }
    case CCMRelease:
    case CMTransfer: {
        // A transfer of a held call names it; otherwise the current call is meant.
        TDEMOCALL *call =
            request.HasCallId ? FindCall(QString::fromStdString(request.CallId.Text())) : session.Current;
        if (request.Command == CMTransfer && request.ShortCode == kShortCodeTransfer && call != nullptr &&
            !IsKnownNumber(request.Text1)) {
            RefuseTransfer(call);
            break;
        }
        // A queue call the operator turns down waits in its queue until the operator takes it: no
        // queue call is offered straight back, only a call made to the operator.
        const bool declined = call != nullptr && EndCall(call);
        OfferWaitingCall(!declined);
        break;
    }
    case CMReleaseComp:
        if (session.Current != nullptr)
            OfferWaitingCall(!EndCall(session.Current));
        break;
    case CMShortCode:
        HandleShortCode(request);
        break;
    default:
        break;
    }
}

void TDemoEngine::HandleShortCode(const TRequest &request) {
    TSession &session = *m_Session;
    switch (request.ShortCode) {
    case 14:
    case 15:
    case 17:
    case 18:
    case 63:
    case 64:
        SendMsg(CMVeskoPktSeqCM, CMShortCode, request.ShortCode, 0, QString());
        break;
    case kShortCodeParkCall:
        Park(request.Text1);
        break;
    case kShortCodeUnPark:
        UnPark(request.Text1);
        break;
    case kShortCodeDialPaging:
        Page(request.Text1);
        break;
    case kShortCodeCallTag:
        if (session.Current != nullptr)
            session.Current->Tag = request.Text1;
        SendMsg(CMVeskoPktSeqCM, CMShortCode, kShortCodeCallTag, 0,
                session.Current != nullptr ? session.Current->CallId : QString());
        break;
    case kShortCodeGetSystemInfo:
        DoGetSystemInfoReply();
        break;
    case kShortCodeBusyOnHeld: {
        TTexts texts;
        texts.Info1 = request.Text1;
        SendMsg(CMVeskoPktSeqCM, CMShortCode, kShortCodeBusyOnHeld, 0, QString(), texts);
        break;
    }
    default:
        SetUserFeature(request);
        break;
    }
}

void TDemoEngine::SetUserFeature(const TRequest &request) {
    const int code = request.ShortCode;
    const auto isSwitch = [code](const TUserSwitch &s) {
        return code == ShortCodeFor(s.Op, true) || code == ShortCodeFor(s.Op, false);
    };
    const auto isNumber = [code](const TUserNumber &n) { return code == ShortCodeFor(n.Op, true); };
    const auto *setSwitch = std::find_if(std::begin(kUserSwitches), std::end(kUserSwitches), isSwitch);
    const auto *setNumber = std::find_if(std::begin(kUserNumbers), std::end(kUserNumbers), isNumber);
    const bool isUserSwitch = setSwitch != std::end(kUserSwitches);
    const bool isUserNumber = setNumber != std::end(kUserNumbers);
    if (!isUserSwitch && !isUserNumber)
        return;
    QString value = request.Text1;
    int index = m_Session->User;
    const QLatin1String post(kPostPrefix);
    if (value.startsWith(post)) {
        const qsizetype end = value.indexOf(QLatin1Char(';'), post.size());
        if (end < 0)
            return;
        index = LocateUser(value.mid(post.size(), end - post.size()));
        if (index < 0)
            return;
        value = value.mid(end + 1);
    }
    TDemoUser &user = m_Data.Users[static_cast<std::size_t>(index)];
    const std::uint8_t lamps = StatusByte(user);
    if (isUserSwitch)
        user.*(setSwitch->Setting) = code == ShortCodeFor(setSwitch->Op, true);
    else
        user.*(setNumber->Setting) = value;
    if (index == m_Session->User) {
        // The operator's own settings: the engine keeps them from the phone system's notices.
        TTexts texts;
        if (isUserNumber)
            texts.Info1 = value;
        SendMsg(CMVeskoPktSeqCM, CMShortCode, code, 0, QString(), texts);
    }
    if (StatusByte(user) != lamps) {
        // The lamps and the panel's user list are the GUI thread's.
        auto alive = m_Alive;
        PostToGuiThread([this, alive] {
            if (!alive->load())
                return;
            DoBLFBroadcast();
            if (m_Panel != nullptr)
                m_Panel->FillUserStatusList();
        });
    }
}

void TDemoEngine::Dial(const TRequest &request) {
    TSession &session = *m_Session;
    TDEMOCALL *call = session.Current;
    if (call == nullptr || call->State != TDEMOCALL::Idle)
        return;
    const int user = LocateUser(request.Text1);
    const TDemoGroup *group = user < 0 ? FindGroup(request.Text1) : nullptr;
    call->Tag = request.SecondText();
    call->Announced = true;
    if (user < 0 && group == nullptr) {
        // A number the phone system does not know: it takes the call and refuses it, and the call
        // stays with the operator, shown as refused, until the operator hangs up.
        call->CalledNumber = request.Text1;
        Announce(CMSetupAck, *call);
        call->State = TDEMOCALL::Disconnected;
        SendMsg(CMVeskoPktSeqCM, CMReleaseComp, 0, CallCauses::Refused, call->CallId);
        return;
    }
    if (group != nullptr) {
        // A group answers as one of its members would.
        call->CalledNumber = group->Number;
        call->CalledName = group->Name;
    } else {
        const TDemoUser &called = m_Data.Users[static_cast<std::size_t>(user)];
        call->CalledNumber = called.Number;
        call->CalledName = called.UserName;
    }
    Announce(CMSetupAck, *call);
    Announce(CMAlerting, *call);
    call->State = TDEMOCALL::OutRinging;
    TTexts tag;
    tag.Trailer = Utf16LE(call->Tag);
    SendMsg(CMVeskoPktSeqCM, CMCallStatus, 0, kStatusOutRing, call->CallId, tag);
    SendMsg(CMVeskoPktSeqCM, CMConnect, 0, 0, call->CallId);
    SendMsg(CMVeskoPktSeqCopyCallCM, CMConnect, 0, 0, call->CallId);
    call->State = TDEMOCALL::Connected;
    SendMsg(CMVeskoPktSeqCopyCallCM, CMCallStatus, 0, kStatusConnected, call->CallId);
    SendMsg(CMVeskoPktSeqCM, CMCallStatus, 0, kStatusConnected, call->CallId);
}

bool TDemoEngine::IsKnownNumber(const QString &number) const {
    return !number.isEmpty() && (LocateUser(number) >= 0 || FindGroup(number) != nullptr);
}

void TDemoEngine::RefuseTransfer(TDEMOCALL *call) {
    // The refusal, then the call's information message, after which the engine reads the call's
    // record again: the refusal alone leaves it with the numbers of a refused outgoing call.
    SendMsg(CMVeskoPktSeqCM, CMReleaseComp, 0, CallCauses::Refused, call->CallId);
    SendMsg(CMVeskoPktSeqCM, CMInformation, 0, 0, call->CallId);
}

void TDemoEngine::Page(const QString &target) {
    TSession &session = *m_Session;
    TDEMOCALL *call = session.Current;
    if (call == nullptr || call->State != TDEMOCALL::Idle || target.isEmpty())
        return;
    // The paging call connects the operator to the group's speakers until the operator hangs up.
    const TDemoGroup *group = FindGroup(target);
    call->CalledNumber = group != nullptr ? group->Number : target;
    call->CalledName = group != nullptr ? group->Name : target;
    call->Announced = true;
    Announce(CMSetupAck, *call, {}, kShortCodePaging);
    SendMsg(CMVeskoPktSeqCM, CMConnect, kShortCodePaging, 0, call->CallId);
    SendMsg(CMVeskoPktSeqCopyCallCM, CMConnect, kShortCodePaging, 0, call->CallId);
    call->State = TDEMOCALL::Connected;
    SendMsg(CMVeskoPktSeqCopyCallCM, CMCallStatus, kShortCodePaging, kStatusConnected, call->CallId);
    SendMsg(CMVeskoPktSeqCM, CMCallStatus, kShortCodePaging, kStatusConnected, call->CallId);
}

void TDemoEngine::Park(const QString &slot) {
    TSession &session = *m_Session;
    TDEMOCALL *call = session.Current;
    if (call == nullptr || call->State != TDEMOCALL::Connected || slot.isEmpty())
        return;
    const bool taken = std::any_of(m_CallList.begin(), m_CallList.end(), [&](const auto &c) {
        return c->State == TDEMOCALL::Parked && c->ParkSlot == slot;
    });
    if (taken)
        return;
    call->State = TDEMOCALL::Parked;
    call->ParkSlot = slot;
    // The copy with the park cause takes the call off the operator; the slot's notice names it.
    SendMsg(CMVeskoPktSeqCopyCallCM, CMReleaseComp, 0, kCauseParked, call->CallId);
    session.Current = nullptr;
    session.Second = nullptr;
    SendParkMsg(slot, call->CallId);
    OfferWaitingCall();
}

void TDemoEngine::UnPark(const QString &slot) {
    const auto parked = std::find_if(m_CallList.begin(), m_CallList.end(), [&](const auto &c) {
        return c->State == TDEMOCALL::Parked && c->ParkSlot == slot;
    });
    if (slot.isEmpty() || parked == m_CallList.end())
        return;
    TDEMOCALL *call = parked->get();
    PutCurrentCallAside();
    call->ParkSlot.clear();
    m_Session->Current = call;
    call->State = TDEMOCALL::Connected;
    // The status gives the call to the console, also one parked in a session that is gone: its end
    // must be reported.
    call->Announced = true;
    SendMsg(CMVeskoPktSeqCM, CMCallStatus, 0, kStatusConnected, call->CallId);
    SendParkMsg(slot, QString());
}

void TDemoEngine::PickUp(TDEMOCALL *call) {
    TDEMOCALL *current = m_Session->Current;
    if (current != nullptr && current != call) {
        // A group call still ringing waits in its queue again; any other call is held.
        if (current->State == TDEMOCALL::InRinging && current->Group >= 0)
            EndCall(current);
        else
            PutCurrentCallAside();
    }
    OfferCall(call);
    ConnectCurrentCall();
}

void TDemoEngine::ConnectCurrentCall() {
    TDEMOCALL *call = m_Session->Current;
    if (call == nullptr)
        return;
    call->State = TDEMOCALL::Connected;
    SendMsg(CMVeskoPktSeqCopyCallCM, CMConnectAck, 0, 0, call->CallId);
    SendMsg(CMVeskoPktSeqCM, CMCallStatus, 0, kStatusConnected, call->CallId);
    SendMsg(CMVeskoPktSeqCM, CMConnectAck, 0, 0, call->CallId);
}

void TDemoEngine::Recall(const QString &callId) {
    TSession &session = *m_Session;
    TDEMOCALL *call = GetFromCallList(callId);
    if (call == nullptr)
        return;
    if (session.Current != call)
        PutCurrentCallAside();
    LeaveQueue(call);
    session.Current = call;
    call->State = TDEMOCALL::Connected;
    call->Announced = true;
    SendMsg(CMVeskoPktSeqCM, CMCallStatus, 0, kStatusConnected, call->CallId);
}

void TDemoEngine::PutCurrentCallAside() {
    TDEMOCALL *call = m_Session->Current;
    if (call == nullptr)
        return;
    if (call->State != TDEMOCALL::Disconnected) {
        HoldCurrentCall();
        return;
    }
    // The refused call is not the engine's active call: only the copy that names it ends it there.
    m_Session->Current = nullptr;
    EndCall(call);
}

void TDemoEngine::HoldCurrentCall() {
    TDEMOCALL *call = m_Session->Current;
    if (call == nullptr)
        return;
    call->State = TDEMOCALL::OnHold;
    // Without an identifier the engine takes its active call; the status keeps it held, so that the
    // release complete after it leaves it in place.
    SendMsg(CMVeskoPktSeqCM, CMCallStatus, 0, kStatusOnHold, QString());
    SendMsg(CMVeskoPktSeqCM, CMReleaseComp, 0, 0, QString());
    m_Session->Current = nullptr;
}

void TDemoEngine::OfferCall(TDEMOCALL *call) {
    if (m_Session->Current != nullptr)
        return;
    m_Session->Current = call;
    call->State = TDEMOCALL::InRinging;
    call->Announced = true;
    // As a phone system's set-up: the called number in the first block, the calling number in the
    // second, the caller's name as the display text.
    TTexts texts;
    texts.Info1 = call->CalledNumber;
    texts.Info2 = call->CallerNumber;
    texts.WideText = call->CallerUserName;
    Announce(CMSetup, *call, texts);
    if (call->Group >= 0)
        LeaveQueue(call);
}

void TDemoEngine::OfferWaitingCall(bool queued) {
    if (TDEMOCALL *call = GetWaitingCallFromList(queued))
        OfferCall(call);
}

bool TDemoEngine::EndCall(TDEMOCALL *call) {
    TSession &session = *m_Session;
    const bool ringing = call->State == TDEMOCALL::InRinging;
    if (call->Group >= 0) {
        if (call->State == TDEMOCALL::InRinging)
            JoinQueue(call);
        else
            LeaveQueue(call);
    }
    const bool requeued = call->State == TDEMOCALL::Queued;
    const bool current = session.Current == call;
    // A call the console never heard of ends silently. One that waits in its queue again was not
    // missed: the caller is still there.
    if (call->Announced)
        SendReleaseComplete(*call, current, ringing, requeued ? CallCauses::NotMissed : CallCauses::None);
    if (current)
        session.Current = nullptr;
    session.Second = nullptr;
    if (!requeued)
        RemoveFromCallList(call);
    return requeued;
}

void TDemoEngine::SendReleaseComplete(const TDEMOCALL &call, bool current, bool ringing, int cause) {
    // The copy names the call; the message without identifier, which the engine applies to its
    // active call, goes only for the current one. A ringing call that is not current (the operator
    // called out meanwhile) is only marked disconnected by the copy: the message with its identifier
    // takes it off the engine's list.
    SendMsg(CMVeskoPktSeqCopyCallCM, CMReleaseComp, 0, cause, call.CallId);
    if (current)
        SendMsg(CMVeskoPktSeqCM, CMReleaseComp, 0, cause, QString());
    else if (ringing)
        SendMsg(CMVeskoPktSeqCM, CMReleaseComp, 0, cause, call.CallId);
}

void TDemoEngine::JoinQueue(TDEMOCALL *call) {
    if (call->Group < 0)
        return;
    PlaceInQueue(call);
    call->State = TDEMOCALL::Queued;
    SendQueueMsg(*call, true);
}

void TDemoEngine::PlaceInQueue(TDEMOCALL *call) {
    std::vector<QString> &queue = m_Data.Groups[static_cast<std::size_t>(call->Group)].Queue;
    if (std::find(queue.begin(), queue.end(), call->CallId) != queue.end())
        return;
    // The call list is in the order the callers came: a caller who rang the operator and comes back
    // keeps the place it waited in, ahead of those who came after it.
    const auto callOrder = [this](const QString &id) {
        const auto it = std::find_if(m_CallList.begin(), m_CallList.end(),
                                     [&](const std::unique_ptr<TDEMOCALL> &c) { return c->CallId == id; });
        return it - m_CallList.begin();
    };
    const auto order = callOrder(call->CallId);
    queue.insert(
        std::find_if(queue.begin(), queue.end(), [&](const QString &id) { return callOrder(id) > order; }),
        call->CallId);
}

void TDemoEngine::LeaveQueue(TDEMOCALL *call) {
    if (call->Group < 0)
        return;
    std::vector<QString> &queue = m_Data.Groups[static_cast<std::size_t>(call->Group)].Queue;
    const auto it = std::find(queue.begin(), queue.end(), call->CallId);
    if (it == queue.end())
        return;
    queue.erase(it);
    SendQueueMsg(*call, false);
}

void TDemoEngine::SendQueueMsg(const TDEMOCALL &call, bool joins) {
    const TDemoGroup &group = m_Data.Groups[static_cast<std::size_t>(call.Group)];
    TTexts texts;
    texts.Info1 = group.Name;
    texts.Ascii1 = group.Number.toStdString();
    texts.Info2 = QStringLiteral("QQQ");
    // One character, not a literal assigned: GCC 12 warns of a false overlap there (-Wrestrict).
    texts.Ascii2.assign(1, joins ? '1' : '0');
    texts.WideText = call.CallId;
    SendMsg(CMVeskoPktSeqCM, CMShortCode, kShortCodeMonitorChange, 0, call.CallId, texts);
}

void TDemoEngine::SendParkMsg(const QString &slot, const QString &callId) {
    TTexts texts;
    texts.Info1 = slot;
    texts.Info2 = callId.isEmpty() ? QStringLiteral("Ride") : QStringLiteral("Park");
    texts.WideText = callId;
    SendMsg(CMVeskoPktSeqCM, CMShortCode, kShortCodeMonitorChange, 0, QString(), texts);
}

void TDemoEngine::Announce(CMCommand command, const TDEMOCALL &call, TTexts texts, int shortCode) {
    texts.Trailer = Utf16LE(call.Tag);
    SendMsg(CMVeskoPktSeqCopyCallCM, command, shortCode, 0, call.CallId, texts);
    SendMsg(CMVeskoPktSeqCM, command, shortCode, 0, call.CallId, texts);
}

void TDemoEngine::DoGetSystemInfoReply() {
    char flags[64];
    std::snprintf(flags, sizeof flags, "%d,%d,%d,%d,%d", m_Data.ConferenceSupport ? 1 : 0,
                  m_Data.VoicemailSupport ? 1 : 0, m_Data.MailvexSupport ? 1 : 0,
                  m_Data.RecordingSupport ? 1 : 0, static_cast<int>(m_Data.AccountCodes.size()));
    TTexts texts;
    texts.Info1 = m_Data.Version;
    // Read by the engine as 8-bit text.
    const std::string text(flags);
    texts.Trailer.assign(text.begin(), text.end());
    SendMsg(CMVeskoPktSeqCM, CMShortCode, kShortCodeGetSystemInfo, 0, QString(), texts);
}

// ---- Control panel's actions ----

TDemoCallResult TDemoEngine::MakeCall(const QString &caller, const QString &tag, const QString &calledNumber,
                                      const QString &calledName) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!m_Session)
        return TDemoCallResult::NoSession;
    const int user = LocateUser(caller);
    if (user < 0)
        return TDemoCallResult::NoSuchCaller;
    OfferCall(CreateCall(user, tag, calledNumber, calledName));
    UpdateDisplay();
    return TDemoCallResult::Made;
}

TDemoCallResult TDemoEngine::MakeGroupCall(const QString &caller, const QString &tag,
                                           const QString &groupName) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!m_Session)
        return TDemoCallResult::NoSession;
    const int user = LocateUser(caller);
    if (user < 0)
        return TDemoCallResult::NoSuchCaller;
    const auto group = std::find_if(m_Data.Groups.begin(), m_Data.Groups.end(),
                                    [&](const TDemoGroup &g) { return g.Name == groupName; });
    if (group == m_Data.Groups.end())
        return TDemoCallResult::NoSuchGroup;
    TDEMOCALL *call = CreateCall(user, tag, group->Number, group->Name);
    call->Group = static_cast<int>(group - m_Data.Groups.begin());
    JoinQueue(call);
    // A free operator gets the caller who has waited longest, which is this one unless a caller the
    // operator turned down still waits.
    OfferWaitingCall();
    UpdateDisplay();
    return TDemoCallResult::Made;
}

void TDemoEngine::DropCall(const QString &callId) {
    std::lock_guard<TCriticalSection> guard(m_Lock);
    if (!m_Session)
        return;
    TDEMOCALL *call = FindCall(callId);
    if (call == nullptr)
        return;
    LeaveQueue(call);
    const bool parked = call->State == TDEMOCALL::Parked;
    // A parked call is not the current one: like a ringing one, the console lets go of it by its
    // identifier.
    if (call->Announced)
        SendReleaseComplete(*call, m_Session->Current == call, call->State == TDEMOCALL::InRinging || parked,
                            CallCauses::None);
    if (parked)
        SendParkMsg(call->ParkSlot, QString());
    RemoveFromCallList(call);
    OfferWaitingCall();
    UpdateDisplay();
}

// ---- Call list ----

TDEMOCALL *TDemoEngine::CreateCall(int callerUser, const QString &tag, const QString &calledNumber,
                                   const QString &calledName) {
    auto call = std::make_unique<TDEMOCALL>();
    const int number = g_CallCounter.fetch_add(2);
    call->CallId = CallIdText(number);
    call->InternalId = CallIdText(number + 1);
    const TDemoUser &caller = m_Data.Users[static_cast<std::size_t>(callerUser)];
    call->CallerNumber = caller.Number;
    call->CallerUserName = caller.UserName;
    const TDemoUser *sessionUser =
        m_Session ? &m_Data.Users[static_cast<std::size_t>(m_Session->User)] : nullptr;
    call->CalledNumber =
        !calledNumber.isEmpty() || sessionUser == nullptr ? calledNumber : sessionUser->Number;
    call->CalledName = !calledName.isEmpty() || sessionUser == nullptr ? calledName : sessionUser->UserName;
    call->Tag = tag;
    call->Created = QDateTime::currentDateTime();
    TDEMOCALL *made = call.get();
    AddToCallList(std::move(call));
    return made;
}

void TDemoEngine::AddToCallList(std::unique_ptr<TDEMOCALL> call) {
    m_CallList.push_back(std::move(call));
    UpdateDisplay();
}

void TDemoEngine::RemoveFromCallList(TDEMOCALL *call) {
    if (m_Session) {
        if (m_Session->Current == call)
            m_Session->Current = nullptr;
        if (m_Session->Second == call)
            m_Session->Second = nullptr;
    }
    if (call->Group >= 0) {
        std::vector<QString> &queue = m_Data.Groups[static_cast<std::size_t>(call->Group)].Queue;
        queue.erase(std::remove(queue.begin(), queue.end(), call->CallId), queue.end());
    }
    m_CallList.erase(std::remove_if(m_CallList.begin(), m_CallList.end(),
                                    [&](const std::unique_ptr<TDEMOCALL> &c) { return c.get() == call; }),
                     m_CallList.end());
    UpdateDisplay();
}

TDEMOCALL *TDemoEngine::FindCall(const QString &callId) const {
    for (const auto &call : m_CallList)
        if (call->CallId == callId)
            return call.get();
    return nullptr;
}

TDEMOCALL *TDemoEngine::GetFromCallList(const QString &callId) const {
    if (callId.isEmpty())
        return m_CallList.empty() ? nullptr : m_CallList.front().get();
    return FindCall(callId);
}

TDEMOCALL *TDemoEngine::GetWaitingCallFromList(bool queued) const {
    for (const auto &call : m_CallList)
        if (WaitsForOperator(*call) && (queued || call->Group < 0))
            return call.get();
    return nullptr;
}

bool TDemoEngine::Waits(const TDEMOCALL &call) {
    if (call.Group >= 0)
        return call.State == TDEMOCALL::Queued;
    // A panel call made while its called user was busy, to be offered once that user is free.
    return call.State == TDEMOCALL::Idle && !call.FromOperator;
}

bool TDemoEngine::WaitsForOperator(const TDEMOCALL &call) const {
    if (!Waits(call))
        return false;
    // A direct call rings only the user it was made to.
    return call.Group >= 0 ||
           (m_Session && call.CalledNumber == m_Data.Users[static_cast<std::size_t>(m_Session->User)].Number);
}

// ---- Packets ----

void TDemoEngine::SendMsg(std::uint8_t packetType, CMCommand command, int shortCode, int value,
                          const QString &callId, const TTexts &texts) {
    const CMCallId id = GetCallid(callId);
    std::vector<std::uint8_t> out{packetType, m_SendSeq, 0, 0};
    out.push_back(static_cast<std::uint8_t>(command));
    out.insert(out.end(), {0, 0, 0, 0});
    Put32(out, 0);
    Put32(out, id.part1);
    Put32(out, id.part2);
    out.push_back(static_cast<std::uint8_t>(id.part3));
    out.insert(out.end(), {0, 0, 0, 0});
    PutBlock(out, shortCode, texts.Info1);
    PutAscii(out, texts.Ascii1, kAscii1Max);
    PutBlock(out, 0, texts.Info2);
    PutAscii(out, texts.Ascii2, kAscii2Max);
    PutBlock(out, 0, texts.Info3);
    out.insert(out.end(), kMiddleFieldBytes, 0);
    out.push_back(0); // ascii3
    PutWideBE(out, texts.WideText, kWideTextMax);
    out.push_back(static_cast<std::uint8_t>(value));
    out.insert(out.end(), kTailBytes, 0);
    if (!texts.Trailer.empty()) {
        const std::size_t length = std::min<std::size_t>(texts.Trailer.size(), kTrailerMax);
        out.push_back(1);
        out.push_back(static_cast<std::uint8_t>(length));
        out.insert(out.end(), texts.Trailer.begin(),
                   texts.Trailer.begin() + static_cast<std::ptrdiff_t>(length));
    }
    if (out.size() > kCMSlotSize) {
        // A received packet never exceeds a slot; the texts above stay far below it.
        WriteTraceLine(FormatTraceText(128, "TDemoEngine::SendMsg: packet of %zu bytes dropped", out.size()));
        return;
    }
    ++m_SendSeq;
    SendReplyMsg(std::move(out));
}

void TDemoEngine::SendReplyMsg(std::vector<std::uint8_t> packet) {
    m_Messages.push_back(std::move(packet));
    if (m_AnswerEvent != nullptr)
        m_AnswerEvent->SetEvent();
}

void TDemoEngine::SendAckMsg(std::uint8_t sequence) {
    SendReplyMsg({CMVeskoPktAck, sequence, 0, 0});
}

void TDemoEngine::SendErrorMsg(std::uint8_t sequence) {
    SendReplyMsg({CMVeskoPktError, sequence, 0, 0});
}

void TDemoEngine::SendCloseMsg(std::uint8_t sequence) {
    SendReplyMsg({CMVeskoPktClose, sequence, 0, 0});
}
