/*
 * Speaks SOAP with the conferencing web service and turns its XML replies into plain records.
 * GetDravoWebServiceSoap checks the address and picks a certificate file before it makes a client.
 * Each client operation builds a body, sends it through Call and hands the reply element to a Read
 * function, which checks the element's name and namespace and then reads fields through
 * TRecordReader. Unreadable content throws ESoapError, while a reply without a result record gives
 * an empty optional. Request and reply share the namespace from the settings, so a wrong one makes
 * replies unreadable too.
 */
#include "console/collab/DravoWebService.h"

#include "console/Browseutilunit.h"
#include "console/Utilities.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"
#include "platform/SoapCall.h"

#include <QFileInfo>
#include <QUrl>

#include <array>
#include <charconv>
#include <cstring>

namespace {

// The refusal text in AddressRefusal spells this number out, so the two must change together.
constexpr std::size_t MaxAddressLength = 2048;

// Accepts the nil attribute under any prefix, such as xsi:nil, but only with the exact values
// "true" or "1".
bool IsNil(const pugi::xml_node &node) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string_view name = a.name();
        if ((name == "nil" || name.ends_with(":nil")) &&
            (std::strcmp(a.value(), "true") == 0 || std::strcmp(a.value(), "1") == 0))
            return true;
    }
    return false;
}

// Trims the four XML blanks from both ends, so " 42" followed by a line break becomes "42". The
// result points into the given text and must not outlive it.
std::string_view Collapsed(const char *text) {
    std::string_view s = text;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

QString CollapsedText(const pugi::xml_node &node) {
    const std::string_view s = Collapsed(node.text().get());
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Quotes at most 40 characters of the text, which keeps a huge value out of the message. Since it
// never returns, callers need no return value after it.
[[noreturn]] void Unreadable(const std::string &what, const pugi::xml_node &node) {
    throw ESoapError("Unreadable " + what + ": \"" + CollapsedText(node).left(40).toStdString() + "\"");
}

// xs:long / xs:int: an optional sign and decimal digits, nothing else; out of range is unreadable.
template <typename T> T ReadInteger(const pugi::xml_node &node, const char *what) {
    std::string_view s = Collapsed(node.text().get());
    // std::from_chars accepts a minus but no plus, so a plus is removed by hand. The check below
    // then refuses "+-5", which would otherwise pass as -5.
    const bool plus = !s.empty() && s.front() == '+';
    if (plus)
        s.remove_prefix(1);
    T value = 0;
    if (s.empty() || (plus && s.front() == '-'))
        Unreadable(what, node);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    // Both conditions matter: "12a" parses as 12 but stops before the end, while 4294967296 read
    // into 32 bits reports an error.
    if (error != std::errc() || end != s.data() + s.size())
        Unreadable(what, node);
    return value;
}

// The position of a name is its ResultCodes value, so the order must match the enum:
// "ResultNotFound" at index 4 is cast to value 4.
const std::array<const char *, 8> ResultCodeNames = {
    "ResultOk",       "ResultBadFormat",  "ResultResourceFail", "ResultBlocked",
    "ResultNotFound", "ResultUnSpecFail", "ResultSetFailed",    "ResultGetFailed",
};

ResultCodes ReadResultCode(const pugi::xml_node &node) {
    const std::string_view text = Collapsed(node.text().get());
    for (std::size_t i = 0; i < ResultCodeNames.size(); ++i)
        if (text == ResultCodeNames[i])
            return static_cast<ResultCodes>(i);
    Unreadable("ResultCodes", node);
}

// The property elements of one record, by local name in the service's namespace.
class TRecordReader {
public:
    // The namespace is held by reference, so the string must outlive the reader. The field methods
    // leave their target untouched when the element is missing, which keeps the default the record
    // started with.
    TRecordReader(const pugi::xml_node &record, const std::string &ns) : m_Record(record), m_Ns(ns) {}

    pugi::xml_node Child(const char *name) const { return XmlChildElement(m_Record, m_Ns, name); }
    template <typename T> void Integer(const char *name, T &value) const {
        if (const pugi::xml_node n = Child(name))
            value = ReadInteger<T>(n, name);
    }
    void Text(const char *name, QString &value) const {
        // Text is taken as it stands, blanks included, unlike numbers and result codes, which are
        // trimmed first.
        if (const pugi::xml_node n = Child(name))
            value = QString::fromUtf8(n.text().get());
    }
    void Result(ResultCodes &value) const {
        if (const pugi::xml_node n = Child("Result"))
            value = ReadResultCode(n);
    }
    // The elements of an array property, each one item whatever its name.
    template <typename F> void Items(const char *name, F &&read) const {
        // A missing array gives a null node, whose first child is null too, so the loop runs zero
        // times and the list stays empty.
        const pugi::xml_node array = Child(name);
        for (pugi::xml_node item = array.first_child(); item; item = item.next_sibling())
            if (item.type() == pugi::node_element) {
                // A nil item is an error; reading it on would yield a record made of defaults.
                if (IsNil(item))
                    throw ESoapError(std::string("Empty item in ") + name);
                read(item);
            }
    }

private:
    pugi::xml_node m_Record;
    const std::string &m_Ns;
};

// The `<op>Result` record of an `<op>Response` element; null when the reply holds none.
pugi::xml_node ResultRecord(const pugi::xml_node &response, const std::string &ns,
                            const std::string &operation) {
    // The local name and namespace are compared, so the prefix the service chooses does not
    // matter. For GetActiveConferences the element must be GetActiveConferencesResponse.
    if (XmlLocalName(response) != operation + "Response" || XmlNamespaceUri(response) != ns)
        throw ESoapError("Unexpected SOAP reply element " + std::string(response.name()));
    const pugi::xml_node result = XmlChildElement(response, ns, operation + "Result");
    // A nil result is treated like an absent one, and the Read functions turn both into an empty
    // optional.
    return result && !IsNil(result) ? result : pugi::xml_node();
}

ConferenceEntrys ReadConferenceEntry(const pugi::xml_node &node, const std::string &ns) {
    const TRecordReader r(node, ns);
    ConferenceEntrys e;
    r.Integer("ConferenceId", e.ConferenceId);
    // A date that cannot be parsed gives an invalid QDateTime and no exception, so it does not
    // cost the whole reply as a bad number does.
    if (const pugi::xml_node start = r.Child("Start"))
        e.Start = QDateTime::fromString(CollapsedText(start), Qt::ISODateWithMs);
    r.Integer("Duration", e.Duration);
    r.Integer("DelegateCount", e.DelegateCount);
    r.Text("ConferenceName", e.ConferenceName);
    r.Text("ConferenceDescription", e.ConferenceDescription);
    r.Text("HostName", e.HostName);
    r.Integer("ConfGuid", e.ConfGuid);
    r.Integer("nFreeChans", e.nFreeChans);
    r.Integer("nPendingChans", e.nPendingChans);
    return e;
}

// Declares the namespace as the default on the operation element, so parameters appended without a
// prefix belong to it as well.
pugi::xml_document OperationBody(const std::string &ns, const char *operation) {
    pugi::xml_document body;
    pugi::xml_node element = body.append_child(operation);
    element.append_attribute("xmlns") = ns.c_str();
    return body;
}

} // namespace

std::optional<GetActiveConfsResponse> ReadGetActiveConfsResponse(const pugi::xml_node &response,
                                                                 const std::string &ns) {
    const pugi::xml_node record = ResultRecord(response, ns, "GetActiveConferences");
    if (!record)
        return std::nullopt;
    const TRecordReader r(record, ns);
    GetActiveConfsResponse out;
    r.Items("Entrys",
            [&](const pugi::xml_node &item) { out.Entrys.push_back(ReadConferenceEntry(item, ns)); });
    // Without a Result element, out keeps the result it was constructed with.
    r.Result(out.Result);
    return out;
}

std::optional<GetAudioChannelsResponse> ReadGetAudioChannelsResponse(const pugi::xml_node &response,
                                                                     const std::string &ns) {
    const pugi::xml_node record = ResultRecord(response, ns, "GetFreeAudioGuidForConf");
    if (!record)
        return std::nullopt;
    const TRecordReader r(record, ns);
    GetAudioChannelsResponse out;
    r.Items("AudioGuidList", [&](const pugi::xml_node &item) {
        // The word "long" is used only in the error text for an unreadable item.
        out.AudioGuidList.push_back(ReadInteger<int64_t>(item, "long"));
    });
    r.Result(out.Result);
    return out;
}

namespace {

// The length is tested first, so the prefix is never compared against bytes beyond the end of the
// text.
bool StartsWithNoCase(const std::string &text, const char *prefix) {
    const std::size_t n = std::strlen(prefix);
    return text.size() >= n && QString::fromLatin1(text.data(), static_cast<qsizetype>(n))
                                       .compare(QLatin1String(prefix), Qt::CaseInsensitive) == 0;
}

// Host names and IP addresses only: the host names a certificate folder.
bool IsPlainHost(const QString &host) {
    // Because the host becomes part of a folder name, ".." is refused and path separators fail the
    // character check below.
    if (host.isEmpty() || host.contains(QStringLiteral("..")))
        return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char(':'))
            return false;
    return true;
}

// Why the address is refused; empty when it may be used.
std::string AddressRefusal(const std::string &address, bool allowPlainHttp, QString &host) {
    if (address.size() > MaxAddressLength)
        return "longer than 2048 characters";
    // Unsigned bytes keep UTF-8 bytes above 0x7f from comparing as negative and being taken for
    // control characters.
    for (const unsigned char c : address)
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'')
            return "blank, control character or quote";
    const bool https = StartsWithNoCase(address, "https://");
    if (!https && !(allowPlainHttp && StartsWithNoCase(address, "http://")))
        return allowPlainHttp ? "neither https nor http" : "not https";
    // The scheme check above guarantees that "://" is present, so find cannot fail here.
    const std::size_t start = address.find("://") + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    if (address.substr(start, end == std::string::npos ? std::string::npos : end - start).find('@') !=
        std::string::npos)
        return "user name or password";
    const QUrl url(QString::fromUtf8(address), QUrl::StrictMode);
    host = url.host();
    if (!url.isValid() || !IsPlainHost(host))
        return "no usable host";
    return std::string();
}

} // namespace

// Starts from the defaults and replaces only what the file gives in usable form. If reading
// throws, the error is traced and the values set up to then are kept, with defaults for the rest.
TConferencingServiceSettings TConferencingServiceSettings::Load() {
    TConferencingServiceSettings settings;
    const QString section = QStringLiteral("Conferencing");
    try {
        const TMemIniFile ini(GetUserDataPath(QStringLiteral("/Data/Services.ini")));
        const QString ns = ini.ReadString(section, QStringLiteral("Namespace"), QString());
        if (!ns.isEmpty())
            settings.Namespace = ns.toStdString();
        const int connect =
            ini.ReadInteger(section, QStringLiteral("Connect Timeout"), settings.ConnectTimeoutMs);
        const int whole = ini.ReadInteger(section, QStringLiteral("Timeout"), settings.TimeoutMs);
        // A request is always bounded.
        if (connect > 0)
            settings.ConnectTimeoutMs = connect;
        if (whole > 0)
            settings.TimeoutMs = whole;
        // Only the value 1 allows plain HTTP; a missing key or other number leaves it off.
        settings.AllowPlainHttp = ini.ReadInteger(section, QStringLiteral("Allow Plain HTTP"), 0) == 1;
    } catch (const std::exception &e) {
        HelperTracer().Trace("TConferencingServiceSettings::Load: %s", e.what());
    }
    return settings;
}

DravoWebServiceSoap::DravoWebServiceSoap(const std::string &address,
                                         const TConferencingServiceSettings &settings,
                                         const std::string &caFile)
    : m_Address(address), m_Settings(settings), m_CaFile(caFile) {}

// The returned node is a handle into an XML document and does not own its data, so the caller has
// to keep reply alive while reading it.
pugi::xml_node DravoWebServiceSoap::Call(const char *operation, const pugi::xml_document &body,
                                         pugi::xml_document &reply) {
    TSoapOptions options;
    options.ConnectTimeoutMs = m_Settings.ConnectTimeoutMs;
    options.TimeoutMs = m_Settings.TimeoutMs;
    options.AllowPlainHttp = m_Settings.AllowPlainHttp;
    options.CaFile = m_CaFile;
    // Namespace and operation are joined with nothing between them, so any separator has to be the
    // namespace's last character.
    return SoapCall(m_Address, m_Settings.Namespace + operation, body.document_element(), options, reply);
}

std::optional<GetActiveConfsResponse> DravoWebServiceSoap::GetActiveConferences() {
    const pugi::xml_document body = OperationBody(m_Settings.Namespace, "GetActiveConferences");
    pugi::xml_document reply;
    // The reader copies what it needs into the returned record, so the local reply may be
    // destroyed on return.
    return ReadGetActiveConfsResponse(Call("GetActiveConferences", body, reply), m_Settings.Namespace);
}

std::optional<GetAudioChannelsResponse> DravoWebServiceSoap::GetFreeAudioGuidForConf(int32_t ConferenceId) {
    pugi::xml_document body = OperationBody(m_Settings.Namespace, "GetFreeAudioGuidForConf");
    // The element name has to stay as it is, since it goes into the request as the parameter's
    // name.
    body.document_element().append_child("ConferenceId").text() = static_cast<int>(ConferenceId);
    pugi::xml_document reply;
    return ReadGetAudioChannelsResponse(Call("GetFreeAudioGuidForConf", body, reply), m_Settings.Namespace);
}

std::shared_ptr<DravoWebServiceSoap> GetDravoWebServiceSoap(const std::string &address,
                                                            const TConferencingServiceSettings &settings) {
    QString host;
    const std::string refusal = AddressRefusal(address, settings.AllowPlainHttp, host);
    if (!refusal.empty()) {
        // The address itself is not traced: it may carry a password.
        HelperTracer().Trace("GetDravoWebServiceSoap: conferencing service address refused (%s)",
                             refusal.c_str());
        return nullptr;
    }
    // The accepted host selects the folder, so each host can have its own ca.crt. If there is no
    // such file, the client gets an empty path.
    const QString caFile = CertificateFolder(host) + QStringLiteral("ca.crt");
    return std::make_shared<DravoWebServiceSoap>(
        address, settings, QFileInfo(caFile).isFile() ? caFile.toStdString() : std::string());
}
