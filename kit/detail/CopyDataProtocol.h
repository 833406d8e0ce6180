#pragma once

#include "KitTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

// The wire format of WM_COPYDATA between processes: one request and one
// reply per connection on the receiving window's AF_UNIX socket.
namespace duikit::detail {

constexpr std::uint32_t kProbeMessage = 0;  // "are you the window with this title?"
constexpr std::size_t kMaxCopyDataBytes = 1u << 20;
constexpr std::size_t kMaxTitleBytes = 4096;

enum class ReplyStatus : std::uint32_t { Handled = 0, NotThisWindow = 1, Refused = 2 };

struct CopyDataRequest {
    std::string title;      // UTF-8
    std::string className;  // UTF-8; empty matches any class
    std::uint32_t msg = 0;
    std::uint64_t wParam = 0;
    std::uint64_t dwData = 0;
    std::string data;
};

struct CopyDataReply {
    ReplyStatus status = ReplyStatus::Refused;
    std::int64_t result = 0;
};

std::string EncodeRequest(const CopyDataRequest& request);
// Bytes used from the front of buffer: 0 while incomplete, -1 when malformed
// or over the limits.
long DecodeRequest(std::string_view buffer, CopyDataRequest& request);
std::string EncodeReply(const CopyDataReply& reply);
bool DecodeReply(std::string_view buffer, CopyDataReply& reply);

// "wnd-<hash of the title>-": every socket of a window with this title starts so.
std::string SocketPrefix(std::string_view titleUtf8);
// The folder of the sockets; empty when it cannot be prepared.
std::string SocketFolder();

}  // namespace duikit::detail
