#pragma once
// The data-file protocol on channel 2 as pure functions: command names, request frames, reply tests and
// the checks that keep a request to the one file it names.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TKorvo;

using TFTPCallback = std::function<void(TKorvo *Sender, const uint8_t *pData, int len)>;
using BLFBCASTCallback = std::function<void(TKorvo *Sender, const uint8_t *buf, int len)>;
using TFTPErrorCallback =
    std::function<void(TKorvo *Sender, const std::string &cmd, const std::string &reason)>;
using TFTPUserDefineCallback =
    std::function<void(TKorvo *Sender, const std::string &cmd, const uint8_t *pData, int len)>;
using HollexBrowseCallback =
    std::function<void(TKorvo *Sender, uint32_t sourceAddress, const uint8_t *pData, int len)>;

namespace TFTP {

inline constexpr std::string_view DONE = "TFTP_DONE";
inline constexpr std::string_view NOT_FOUND = "NotFound";

// Limits of one request: its frame is built in a 512-byte buffer together with the frame header.
inline constexpr std::size_t MaxFileName = 500;
inline constexpr std::size_t MaxCommand = 511;
inline constexpr std::size_t RequestBufferSize = 512;
// The largest reply the client hands on (the link's limit for data-file messages).
inline constexpr std::size_t ReplyBufferSize = std::size_t{64} * 1024 * 1024;

// The named commands, in the order a reply's command name is compared with them.
enum class TCommand {
    SysConfig,
    Config,
    Browse,
    MemberOf,
    WhoIs,
    UserList,
    UserList2,
    UserList8,
    HuntList,
    DirList,
    UserInfo,
    UserInfo2,
    UserInfo3,
    HuntInfo,
    CallInfo,
    HuntCallList,
    AccountCode,
    SimpleConfList,
    EnhConfList,
    ConfMemberList,
    EnhConfURL,
    PultraAddresses,
    LoginHistory,
    // A caller's own tag.
    UserDefined,
};

struct TRequestKind {
    TCommand Command;
    const char *Name;
    // The file requested; a request with an argument appends "/" and the argument.
    const char *File;
    bool HasArgument;
};

// Every named request, in dispatch order.
const std::vector<TRequestKind> &RequestKinds();
const TRequestKind &RequestKind(TCommand command);
// Exact comparison in dispatch order; UserDefined when none matches.
TCommand Classify(std::string_view commandName);

// An argument appended after "/" must not end the request early or reach another file.
bool IsSafeArgument(std::string_view argument);
// The per-client configuration name is not a path segment of ours, but must not cut the request.
bool IsSafeConfigName(std::string_view name);

// File name, NUL, "octet", NUL. Empty when the file name is longer than MaxFileName.
std::vector<uint8_t> BuildRequest(std::string_view fileName);

// The reply read as 8-bit text up to its first NUL byte or its end, never past its length.
std::string ReplyText(const uint8_t *data, std::size_t length);
bool IsNotFoundReply(const uint8_t *data, std::size_t length);

// The name of a per-client configuration file: each character shifted by its distance from the end.
std::string EncodeConfigName(std::string_view text);
// The file name as the trace may show it: the scrambled password of a configuration request masked.
std::string TraceFileName(std::string_view commandName, std::string_view fileName);
// Up to `count` bytes in hexadecimal, separated by blanks, never past the length.
std::string HexBytes(const uint8_t *data, std::size_t length, std::size_t count);

} // namespace TFTP
