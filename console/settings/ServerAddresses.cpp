/*
 * Takes the phone system's address reply from raw bytes to a filled record, and keeps a local copy
 * of the text on disk. WrapServerAddresses makes the reply a single XML element,
 * ParseServersConfig copies its groups into the record, and TServerAddressReader then looks up
 * portals known only by host name. A generation number and a pending count order the answers, so
 * that late ones are dropped and the waiting callback runs after the last current one. The
 * login-history parser at the end stands apart from this path.
 */
#include "console/settings/ServerAddresses.h"

#include "console/Browseutilunit.h"
#include "console/settings/LoginRules.h"
#include "platform/Folders.h"
#include "platform/TextEncoding.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <pugixml.hpp>

#include <stdexcept>
#include <utility>

// Null data or a length of zero gives "<Addresses></Addresses>", which ParseServersConfig treats
// as nothing to read. Blanks inside values go too, so "a b" becomes "ab".
QString WrapServerAddresses(const std::uint8_t *data, int len) {
    QByteArray bytes;
    for (int i = 0; data && i < len && data[i] != 0; ++i)
        bytes.append(static_cast<char>(data[i]));
    QString text = QStringLiteral("<Addresses>") + QString::fromUtf8(bytes) + QStringLiteral("</Addresses>");
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char(' '));
    return text;
}

namespace {

// A value the record needs is missing: the reading ends here.
struct TMissingValue : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// For an absent child pugixml's text().get() returns an empty string, not null, so *text can be
// read before the child is known to exist. An element that is present but empty counts as missing
// too.
QString ValueOf(const pugi::xml_node &group, const char *name) {
    const pugi::xml_node child = group.child(name);
    const char *text = child.text().get();
    if (!child || !*text)
        throw TMissingValue(name);
    return QString::fromUtf8(text);
}

// Accepts true and false in any case or a whole number. Any other text, such as "yes", ends the
// reading just as a missing value does.
bool BoolOf(const pugi::xml_node &group, const char *name) {
    const QString value = ValueOf(group, name);
    if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const long long number = value.toLongLong(&ok);
    if (!ok)
        throw TMissingValue(name);
    return number != 0;
}

bool Configured(const QString &name) {
    return !name.isEmpty() && name != QLatin1String("0.0.0.0");
}

// References into the record let ReadPortal serve both portals. The callers fill it by position,
// and six members share one type, so a swapped pair would still compile and store values in the
// wrong fields.
struct TPortalFields {
    QString &Resolved, &Name, &Port, &SecurePort, &MessagingPort, &SecureMessagingPort;
    bool &IsConfigured;
};

void ReadPortal(const pugi::xml_node &group, const TPortalFields &fields) {
    fields.Name = ValueOf(group, "dn");
    // The address and the flag go with the name at once: a group that lacks a later value must not
    // leave an earlier group's address beside this name. A name that is not configured has none; a
    // host name gets its address from the reader's look-up.
    fields.IsConfigured = Configured(fields.Name);
    fields.Resolved = fields.IsConfigured && IsDottedAddress(fields.Name) ? fields.Name : QString();
    fields.Port = ValueOf(group, "port");
    fields.SecurePort = ValueOf(group, "secure_port");
    fields.MessagingPort = ValueOf(group, "xmpp_port");
    fields.SecureMessagingPort = ValueOf(group, "xmpp_secure_port");
}

} // namespace

// Empty or malformed text, or one without groups, leaves the record as it was; only malformed text
// is traced. Otherwise groups are taken in document order and unknown ones skipped.
void ParseServersConfig(const QString &text, ServerAddresses_t &record,
                        const std::function<void(const char *line)> &trace) {
    if (text.isEmpty())
        return;
    const auto failed = [&] {
        if (trace)
            trace("Exception while extracting IP addresses from servers configuration xml");
    };
    const QByteArray utf8 = text.toUtf8();
    pugi::xml_document document;
    // The default flags skip a document type unread; only the five predefined references and
    // character references are expanded.
    if (!document.load_buffer(utf8.constData(), static_cast<std::size_t>(utf8.size()), pugi::parse_default,
                              pugi::encoding_utf8)) {
        failed();
        return;
    }
    const pugi::xml_node addresses = document.child("Addresses");
    if (!addresses || !addresses.first_child())
        return;
    // Only the fallback flag is reset. Other fields keep the values of an earlier text until a
    // group here replaces them, and Loaded stays true even if a later group fails.
    record.FallbackKnown = false;
    record.Loaded = true;
    ServerAddresses_t &r = record;
    try {
        for (const pugi::xml_node &group : addresses.children()) {
            // A std::string makes the comparisons below compare characters; two const char
            // pointers would compare addresses.
            const std::string name = group.name();
            if (name == "hollex") {
                r.PrimaryAddress = ValueOf(group, "ipaddr");
            } else if (name == "fallback_hollex") {
                // Set before the address is read, so a fallback group without "ipaddr" still
                // counts as known, while FallbackAddress keeps its former value.
                r.FallbackKnown = true;
                r.FallbackAddress = ValueOf(group, "ipaddr");
            } else if (name == "tirra") {
                ReadPortal(group, {r.PortalPrimaryResolved, r.PortalPrimaryName, r.PortalPrimaryPort,
                                   r.PortalPrimarySecurePort, r.PortalPrimaryMessagingPort,
                                   r.PortalPrimarySecureMessagingPort, r.PortalPrimaryConfigured});
            } else if (name == "fallback_tirra") {
                ReadPortal(group, {r.PortalSecondaryResolved, r.PortalSecondaryName, r.PortalSecondaryPort,
                                   r.PortalSecondarySecurePort, r.PortalSecondaryMessagingPort,
                                   r.PortalSecondarySecureMessagingPort, r.PortalSecondaryConfigured});
            } else if (name == "ovarn_kasso") {
                r.CloudAccountEnabled = BoolOf(group, "enable_ovarn_cloud_account");
                r.CloudAccountsAddress = ValueOf(group, "accounts_url");
                // The domain is optional: when absent or empty, the earlier CloudDomain stays and
                // the reading goes on.
                if (const char *domain = group.child("domain").text().get(); *domain)
                    r.CloudDomain = QString::fromUtf8(domain);
            }
        }
    } catch (const TMissingValue &) {
        failed();
    }
}

// Raising the generation first makes answers to the previous text stale, which is why the pending
// count can simply restart. With two host names it goes 1, 2, 3, then drops to 2 at the end of
// this call, and the second answer brings it to 0. With no look-up it goes from 1 to 0 and the
// waiting callback runs here.
void TServerAddressReader::Read(const QString &text, const std::function<void(const char *line)> &trace) {
    ++m_Generation;
    // The reading counts as pending itself, so that nothing waiting runs between two look-ups.
    m_Pending = 1;
    ParseServersConfig(text, m_Record, trace);
    LookUp(&ServerAddresses_t::PortalPrimaryResolved, m_Record.PortalPrimaryName,
           m_Record.PortalPrimaryConfigured);
    LookUp(&ServerAddresses_t::PortalSecondaryResolved, m_Record.PortalSecondaryName,
           m_Record.PortalSecondaryConfigured);
    if (--m_Pending == 0)
        RunWaiting();
}

void TServerAddressReader::LookUp(QString ServerAddresses_t::*resolved, const QString &name,
                                  bool configured) {
    // A dotted name already has its address from ReadPortal. A portal kept from an earlier text
    // that still has no address is asked for again.
    if (!configured || !(m_Record.*resolved).isEmpty() || !m_Resolve)
        return;
    ++m_Pending;
    // The resolver must answer once per look-up: without an answer the count never reaches 0, and
    // a second one would lower it too far. The lambda uses this, so no answer may come after the
    // reader is destroyed.
    m_Resolve(name, this, [this, resolved, generation = m_Generation](const QString &address) {
        // A stale answer must leave the count alone, because that count now belongs to the newer
        // text.
        if (generation != m_Generation)
            return;
        // An empty answer is stored as well and still counts as finished.
        m_Record.*resolved = address;
        if (--m_Pending == 0)
            RunWaiting();
    });
}

// Stored before the test, so that the immediate and the delayed case both run through RunWaiting.
void TServerAddressReader::WhenResolved(std::function<void()> then) {
    m_Waiting = std::move(then);
    if (m_Pending == 0)
        RunWaiting();
}

void TServerAddressReader::RunWaiting() {
    // The member is emptied before the call, so the callback runs once and may itself call
    // WhenResolved or Read without its new callback being wiped out afterwards.
    const std::function<void()> then = std::exchange(m_Waiting, nullptr);
    if (then)
        then();
}

QString ServersConfigPath() {
    return GetUserDataPath(QStringLiteral("/Data/ServersConfig.xml"));
}

void WriteServersConfig(const QString &text) {
    const QString path = ServersConfigPath();
    if (QFileInfo::exists(path))
        return;
    ForceDirectories(QFileInfo(path).absolutePath());
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared since the check above, so an existing
    // copy is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    AppendUtf16LE(bytes, text);
    file.write(bytes);
}

// A file that cannot be opened also gives the empty text, which ParseServersConfig ignores.
QString ReadServersConfig() {
    QFile file(ServersConfigPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Utf16LEToText(file.readAll());
}

// Splits the reply at commas or line ends and reads the first two parts. For "2,86400" the count
// is 2 and the time is 2 January 1970, 00:00 UTC, shown in local time. Further parts are ignored.
bool ReadLoginHistory(const std::uint8_t *data, int len, TLoginHistory &history) {
    QString text = len > 0 ? Utf16BEToText(data, static_cast<std::size_t>(len)) : QString();
    text.replace(QLatin1Char(','), QLatin1Char('\n'));
    // Must come before the lone "\r" is replaced: otherwise "3\r\n86400" would get an empty second
    // part and be refused.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return false;
    bool countOk = false;
    bool timeOk = false;
    const int count = lines[0].trimmed().toInt(&countOk);
    const qint64 seconds = lines[1].trimmed().toLongLong(&timeOk);
    if (!countOk || !timeOk)
        return false;
    // Assigned only after both numbers have parsed, which keeps history untouched on failure. The
    // count text is stored untrimmed.
    history.FailedCount = count;
    history.FailedCountText = lines[0];
    history.LastLoginText = DateTimeText(QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime());
    return true;
}
