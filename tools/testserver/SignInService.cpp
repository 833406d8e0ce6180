/*
 * Answers the sign-in requests of the test server and builds each reply in memory. Answer picks
 * the reply by exact path; for the login path it decodes the query and then issues a key,
 * recognises one issued earlier, or falls back to the form. A signed-in page hands its data to the
 * page's script as Base64 JSON, and the avatar is a PNG assembled chunk by chunk with zlib. The
 * key table and its counter are the only shared state, and Answer and IssuedKeys take the same
 * mutex for them; the helpers work on their arguments alone.
 */
#include "SignInService.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

constexpr int kAvatarSide = 64;

// The script and buttons every sign-in page carries.
constexpr char kPageHead[] = R"page(<!doctype html><html><head><meta charset="utf-8"><title>登录</title>
<style>body{margin:0;font:16px sans-serif;background:#F0F4FA}
.f{position:absolute;left:20px;width:300px;height:40px;font-size:18px;box-sizing:border-box}</style>
<script>
function clearCookie() {
  document.cookie = "session=; max-age=0; path=/";
  fetch("/Soft/Oauth/ClearCookie");
}
</script></head><body>
)page";
// Goes last on a page, because it closes the body and html elements that kPageHead opens. Neither
// text defines the OnXxx functions called here, so whatever shows the page has to supply them.
constexpr char kPageButtons[] =
    R"page(<button class="f" style="top:140px" id="logout" onclick="OnLogoutCallBack()">退出登录</button>
<button class="f" style="top:200px" id="home" onclick="OnGoFirstPage()">返回首页</button>
<button class="f" style="top:260px" id="help" onclick="OnOpenUrl(location.origin + '/help')">帮助</button>
</body></html>
)page";

// Undoes form encoding: "a%2Bb+c" becomes "a+b c". A '%' without two hex digits after it, such as
// a final "%4", is kept as it stands.
std::string PercentDecoded(const std::string& text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            decoded += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            // Both digits were checked above, so stoi cannot throw here. Each escape yields one
            // byte, and a UTF-8 character sent as several escapes comes together again byte by
            // byte.
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string JsonText(const std::string& text)
{
    std::string quoted = "\"";
    // Unsigned, so that UTF-8 bytes from 0x80 up do not turn negative and fall into the control
    // character branch.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// The length counts data alone, while the CRC covers the four type letters as well. Both are
// written high byte first, as PNG requires.
void AppendChunk(std::string& png, const char* type, const std::string& data)
{
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((length >> shift) & 0xFF);
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        png += static_cast<char>((crc >> shift) & 0xFF);
}

std::string BigEndian(std::uint32_t value)
{
    std::string bytes;
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes += static_cast<char>((value >> shift) & 0xFF);
    return bytes;
}

}  // namespace

std::string SignInService::EncodeSignInData(const std::map<std::string, std::string>& members)
{
    std::string json = "{";
    // The size exceeds 1 once a member follows the brace, so the first one gets no comma. Members
    // come out in the map's key order, not in the order the caller listed them.
    for (const auto& [name, value] : members)
        json += (json.size() > 1 ? "," : "") + JsonText(name) + ":" + JsonText(value);
    json += "}";
    // Four characters for each started group of three bytes, plus the terminating zero
    // EVP_EncodeBlock writes: 10 bytes of JSON need 4 * 4 + 1 = 17. The returned length, 16,
    // leaves the zero out.
    std::vector<unsigned char> encoded(4 * ((json.size() + 2) / 3) + 1);
    const int length = EVP_EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(json.data()),
                                       static_cast<int>(json.size()));
    return std::string(reinterpret_cast<const char*>(encoded.data()), static_cast<size_t>(length));
}

std::string SignInService::SolidPng(int width, int height, std::uint32_t rgb)
{
    // Each row is one filter byte and three bytes per pixel, so the 64 x 64 avatar takes 64 * (1 +
    // 192) = 12352 bytes before compression.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < width; ++x) {
            raw += static_cast<char>((rgb >> 16) & 0xFF);
            raw += static_cast<char>((rgb >> 8) & 0xFF);
            raw += static_cast<char>(rgb & 0xFF);
        }
    }
    // Holds the worst-case size going in and the real size after compress, which is why the buffer
    // is cut to it afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    std::string png("\x89PNG\r\n\x1a\n", 8);
    // 8 bits per channel, truecolour, no interlace.
    AppendChunk(png, "IHDR", BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5));
    AppendChunk(png, "IDAT", packed);
    AppendChunk(png, "IEND", {});
    return png;
}

std::map<std::string, std::string> SignInService::IssuedKeys() const
{
    std::lock_guard lock(m_mutex);
    return m_keys;
}

std::string SignInService::SignedInPage(const std::string& account, const std::string& key, const std::string& baseUrl)
{
    // The account reaches the page only inside the Base64 text, whose alphabet has no quote or
    // backslash to end the script's string early. The key is inserted as it is, which relies on
    // Answer passing only keys it made itself.
    const std::string data = EncodeSignInData({
        {"account", account},
        {"uuid", "uuid-" + key},
        {"ukey", key},
        {"img_url", baseUrl + "/avatar.png"},
    });
    return kPageHead + std::string("<script>document.cookie = \"session=") + key + "; path=/\";\nOnLoginCallBack(\"" +
           data + "\");</script>\n<p class=\"f\" style=\"top:20px\">已登录</p>\n" + kPageButtons;
}

std::optional<SignInService::Page> SignInService::Answer(const ReceivedRequest& request, const std::string& baseUrl)
{
    if (request.path == "/avatar.png")
        return Page{200, "image/png", SolidPng(kAvatarSide, kAvatarSide, kAvatarColour)};
    if (request.path == "/Soft/Oauth/ClearCookie")
        return Page{200, "text/plain", "cleared"};
    if (request.path != "/Soft/Oauth/Login")
        return std::nullopt;
    const auto query = [&](const char* name) {
        // A missing parameter and an empty one both give an empty string, so "account=" counts as
        // no account.
        const auto found = request.query.find(name);
        return found == request.query.end() ? std::string() : PercentDecoded(found->second);
    };
    std::string account = query("account");
    std::string key;
    {
        std::lock_guard lock(m_mutex);
        // An account takes precedence over a ukey. Signing in twice with one account gives two
        // keys, say key-1 and key-2, and both stay known.
        if (!account.empty()) {
            key = "key-" + std::to_string(m_nextKey++);
            m_keys[key] = account;
        } else if (const auto known = m_keys.find(query("ukey")); known != m_keys.end()) {
            // Copied while the lock is held, because the page is built after it is released.
            key = known->first;
            account = known->second;
        }
    }
    if (!key.empty())
        return Page{200, "text/html; charset=utf-8", SignedInPage(account, key, baseUrl)};
    const std::string form = std::string(kPageHead) +
                             R"page(<form action="/Soft/Oauth/Login" method="get">
<input class="f" style="top:20px" id="account" name="account" autofocus>
<button class="f" style="top:80px;background:#2B7A5B;color:#FFF" id="signin" type="submit">登录</button>
</form>
)page" + kPageButtons;
    return Page{200, "text/html; charset=utf-8", form};
}
