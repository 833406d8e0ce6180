/*
 * Turns WM_COPYDATA requests and replies into bytes and back, and names the sockets that carry
 * them. A message is a four-byte magic and fixed-size numbers; a request then adds title, class
 * name and data without separators, cut apart by the sizes in its header. Encoder and decoder must
 * keep the same field order.
 */
#include "CopyDataProtocol.h"

#include "RuntimeFolder.h"

#include <cstdio>
#include <cstring>

namespace duikit::detail {

namespace {

constexpr char kRequestMagic[4] = {'P', 'C', 'W', 'M'};
constexpr char kReplyMagic[4] = {'P', 'C', 'W', 'R'};
// Magic, title size, class size, msg, wParam, dwData and data size: 36 bytes.
constexpr std::size_t kRequestHeader = 4 + 4 + 4 + 4 + 8 + 8 + 4;

// Writes the value in the machine's own byte order, which suits two processes on one host.
template <class T>
void Put(std::string& out, T value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Does no bounds check, so callers must test the buffer size first. memcpy is used because the
// fields need not be aligned.
template <class T>
T Take(std::string_view buffer, std::size_t& pos)
{
    T value{};
    std::memcpy(&value, buffer.data() + pos, sizeof value);
    pos += sizeof value;
    return value;
}

}  // namespace

std::string EncodeRequest(const CopyDataRequest& request)
{
    std::string out(kRequestMagic, sizeof kRequestMagic);
    Put(out, static_cast<std::uint32_t>(request.title.size()));
    Put(out, static_cast<std::uint32_t>(request.className.size()));
    Put(out, request.msg);
    Put(out, request.wParam);
    Put(out, request.dwData);
    Put(out, static_cast<std::uint32_t>(request.data.size()));
    return out + request.title + request.className + request.data;
}

// The numeric fields of request may already be overwritten when this returns 0; only a positive
// result means that all of it is filled. With a two-byte title, no class and three bytes of data
// the total is 41, so a 40-byte buffer gives 0 and bytes after the 41st are left to the caller.
long DecodeRequest(std::string_view buffer, CopyDataRequest& request)
{
    if (buffer.size() < kRequestHeader)
        return 0;
    if (std::memcmp(buffer.data(), kRequestMagic, sizeof kRequestMagic) != 0)
        return -1;
    std::size_t pos = sizeof kRequestMagic;
    const auto titleSize = Take<std::uint32_t>(buffer, pos);
    const auto classSize = Take<std::uint32_t>(buffer, pos);
    request.msg = Take<std::uint32_t>(buffer, pos);
    request.wParam = Take<std::uint64_t>(buffer, pos);
    request.dwData = Take<std::uint64_t>(buffer, pos);
    const auto dataSize = Take<std::uint32_t>(buffer, pos);
    // Checked before the strings have arrived, so an oversized request is refused at once instead
    // of being waited for.
    if (titleSize > kMaxTitleBytes || classSize > kMaxTitleBytes || dataSize > kMaxCopyDataBytes)
        return -1;
    const std::size_t total = kRequestHeader + titleSize + classSize + dataSize;
    if (buffer.size() < total)
        return 0;
    request.title.assign(buffer.substr(pos, titleSize));
    request.className.assign(buffer.substr(pos + titleSize, classSize));
    request.data.assign(buffer.substr(pos + titleSize + classSize, dataSize));
    return static_cast<long>(total);
}

std::string EncodeReply(const CopyDataReply& reply)
{
    std::string out(kReplyMagic, sizeof kReplyMagic);
    Put(out, static_cast<std::uint32_t>(reply.status));
    Put(out, reply.result);
    return out;
}

bool DecodeReply(std::string_view buffer, CopyDataReply& reply)
{
    // A reply has a fixed length: 4 bytes of magic, 4 of status and 8 of result.
    if (buffer.size() != 16 || std::memcmp(buffer.data(), kReplyMagic, sizeof kReplyMagic) != 0)
        return false;
    std::size_t pos = sizeof kReplyMagic;
    reply.status = static_cast<ReplyStatus>(Take<std::uint32_t>(buffer, pos));
    reply.result = Take<std::int64_t>(buffer, pos);
    return true;
}

std::string SocketPrefix(std::string_view titleUtf8)
{
    // FNV-1a: a stable, short name component; the title itself is checked on
    // every connection, so a collision only costs one refused probe.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // The cast keeps bytes above 127 from being sign-extended, which would make the hash depend on
    // the signedness of char.
    for (const char c : titleUtf8)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    char text[40];
    std::snprintf(text, sizeof text, "wnd-%016llx-", static_cast<unsigned long long>(hash));
    return text;
}

std::string SocketFolder()
{
    std::string folder;
    return platform::PrepareRuntimeFolder(folder) == 0 ? folder : std::string{};
}

}  // namespace duikit::detail
