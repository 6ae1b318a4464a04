/*
 * Turns command and file names into request bytes, and reads replies back as text or as a
 * not-found answer. One constant table ties each named command to its name and file; lookups by
 * command and by name both use it, and the trace masking relies on the lookup by name. Building a
 * request checks only the length, so the name checks have to run before it.
 */
#include "engine/TFTPProtocol.h"

#include <cstdio>
#include <cstring>

namespace TFTP {

const std::vector<TRequestKind> &RequestKinds() {
    static const std::vector<TRequestKind> kinds{
        {TCommand::SysConfig, "TFTP_SYSCONFIG", "config/shared", false},
        {TCommand::Config, "TFTP_CONFIG", "config", true},
        {TCommand::Browse, "TFTP_BROWSE", "nasystemw/who_is", false},
        {TCommand::MemberOf, "TFTP_MEMBEROF", "nasystemw/MemberOf", true},
        {TCommand::WhoIs, "TFTP_WHOIS", "nasystemw/who_is", false},
        {TCommand::UserList, "TFTP_USERLIST", "nasystemw/user_list", false},
        {TCommand::UserList2, "TFTP_USERLIST2", "nasystemw/user_list2", false},
        {TCommand::UserList8, "TFTP_USERLIST8", "nasystemw/user_list8", false},
        {TCommand::HuntList, "TFTP_HUNTLIST", "nasystemw/hunt_list", false},
        {TCommand::DirList, "TFTP_DIRLIST", "nasystemw/dir_list", false},
        {TCommand::UserInfo, "TFTP_USERINFO", "nasystemw/user_info", true},
        {TCommand::UserInfo2, "TFTP_USERINFO2", "nasystemw/user_info2", true},
        {TCommand::UserInfo3, "TFTP_USERINFO3", "nasystemw/user_info3", true},
        {TCommand::HuntInfo, "TFTP_HUNTINFO", "nasystemw/hunt_info", true},
        {TCommand::CallInfo, "TFTP_CALLINFO", "nasystemw/call_info", true},
        {TCommand::HuntCallList, "TFTP_HUNTCALLLIST", "nasystemw/hunt_call_list", true},
        {TCommand::AccountCode, "TFTP_ACCOUNTCODE", "nasystemw/AccountCode", false},
        {TCommand::SimpleConfList, "TFTP_SIMPLECONFLIST", "nasystemw/simple_conf_list", false},
        {TCommand::EnhConfList, "TFTP_ENHCONFLIST", "nasystemw/enh_conf_list", false},
        {TCommand::ConfMemberList, "TFTP_CONFMEMBERLIST", "nasystemw/conf_member_list", true},
        {TCommand::EnhConfURL, "TFTP_ENH_CONF_URL", "nasystemw/enh_conf_url", false},
        {TCommand::PultraAddresses, "TFTP_PULTRA_ADDRESSES", "nasystemw/pultra_addresses", false},
        {TCommand::LoginHistory, "TFTP_LOGIN_HISTORY", "nasystemw/login_history", true},
    };
    return kinds;
}

const TRequestKind &RequestKind(TCommand command) {
    // The command's value is the row index, so the rows must stand in the order of TCommand.
    // UserDefined has no row, and at() throws std::out_of_range for it.
    return RequestKinds().at(static_cast<std::size_t>(command));
}

TCommand Classify(std::string_view commandName) {
    for (const TRequestKind &kind : RequestKinds())
        if (commandName == kind.Name)
            return kind.Command;
    return TCommand::UserDefined;
}

bool IsSafeConfigName(std::string_view name) {
    // The explicit length 3 keeps the leading NUL in the search set; without it the view would be
    // empty and match nothing.
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

bool IsSafeArgument(std::string_view argument) {
    // Two dots in a row are refused anywhere, so "a..b" fails too; a single dot passes.
    return IsSafeConfigName(argument) && argument.find_first_of("/\\") == std::string_view::npos &&
           argument.find("..") == std::string_view::npos;
}

std::vector<uint8_t> BuildRequest(std::string_view fileName) {
    if (fileName.size() > MaxFileName)
        return {};
    static constexpr char mode[] = "octet";
    std::vector<uint8_t> out;
    // The exact size: "config" takes 6 bytes, its NUL 1 and the mode with its NUL 6, 13 in all.
    out.reserve(fileName.size() + sizeof(mode) + 1);
    out.insert(out.end(), fileName.begin(), fileName.end());
    out.push_back(0);
    out.insert(out.end(), mode, mode + sizeof(mode)); // with its NUL
    return out;
}

std::string ReplyText(const uint8_t *data, std::size_t length) {
    if (!data)
        return {};
    const void *nul = std::memchr(data, 0, length);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const uint8_t *>(nul) - data) : length;
    return std::string(reinterpret_cast<const char *>(data), n);
}

bool IsNotFoundReply(const uint8_t *data, std::size_t length) {
    if (!data || length < NOT_FOUND.size())
        return false;
    if (std::memcmp(data, NOT_FOUND.data(), NOT_FOUND.size()) != 0)
        return false;
    // The byte after the word is read only when the reply is longer than the word, and must be
    // NUL: "NotFound" matches, "NotFounds" does not.
    return length == NOT_FOUND.size() || data[NOT_FOUND.size()] == 0;
}

std::string EncodeConfigName(std::string_view text) {
    std::string out(text.substr(0, text.find('\0')));
    const std::size_t len = out.size();
    for (std::size_t i = 0; i < len; ++i) {
        // The shift shrinks towards the end, where the last character gets 13: "ab" is shifted by
        // 14 and 13 and becomes "oo".
        const unsigned k = static_cast<unsigned>((len - i + 12) % 256);
        unsigned c = (static_cast<unsigned char>(out[i]) + k) % 256;
        // Moves 128 to 255 down to 32 to 159: a lone "z" gives 122 + 13 = 135, stored as 39, an
        // apostrophe.
        if (c >= 128)
            c -= 96;
        out[i] = static_cast<char>(c);
    }
    return out;
}

std::string TraceFileName(std::string_view commandName, std::string_view fileName) {
    if (Classify(commandName) == TCommand::Config) {
        const std::size_t slash = fileName.find('/');
        if (slash != std::string_view::npos)
            return std::string(fileName.substr(0, slash + 1)) + "********";
    }
    return std::string(fileName);
}

std::string HexBytes(const uint8_t *data, std::size_t length, std::size_t count) {
    std::string out;
    if (!data)
        return out;
    for (std::size_t i = 0; i < length && i < count; ++i) {
        char hex[4];
        // No zero padding: bytes 0, 10 and 255 come out as "0 a ff".
        std::snprintf(hex, sizeof hex, "%x", data[i]);
        if (i)
            out += ' ';
        out += hex;
    }
    return out;
}

} // namespace TFTP
