/*
 * Picks the store folders from the environment and the effective user, and translates key names to
 * directory names and back. A name is folded, escaped one character at a time and, when too long,
 * cut and given a hash. The way back only undoes the escapes, so the original case and the cut
 * part are lost. MachineKeyStoreRoot calls KeyStoreRoot to avoid naming one folder twice.
 */
#include "KeyStoreLayout.h"

#include "CaseFold.h"
#include "TextEncoding.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {

constexpr char kSystemStoreRoot[] = "/var/lib/pictavo-registry";
constexpr size_t kLongestPlainName = 200;
constexpr size_t kHashedNamePrefix = 180;

std::filesystem::path EnvironmentFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    // A variable set to empty text counts as unset.
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

bool NeedsEscape(unsigned char byte, bool first)
{
    return byte < 0x20 || byte == 0x7F || byte == '%' || byte == '/' || byte == '~' || (first && byte == '.');
}

void AppendEscaped(std::string& out, std::string_view utf8)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // An empty out means this is the name's first byte, so ".values" becomes "%2Evalues" while
        // "a.b" stays as it is.
        if (NeedsEscape(byte, out.empty())) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
}

// The result becomes part of directory names on disk, so a change to the constants or steps would
// make existing long-named keys unreachable.
std::uint64_t Fnv1a64(std::string_view bytes)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

std::filesystem::path KeyStoreRoot()
{
    if (auto configured = EnvironmentFolder("PICTAVO_REGISTRY_DIR"); !configured.empty())
        return configured;
    if (geteuid() == 0)
        return kSystemStoreRoot;
    auto state = EnvironmentFolder("XDG_STATE_HOME");
    if (state.empty())
        state = EnvironmentFolder("HOME") / ".local/state";
    return state / "pictavo-registry";
}

std::optional<std::filesystem::path> MachineKeyStoreRoot()
{
    std::filesystem::path machine = EnvironmentFolder("PICTAVO_MACHINE_REGISTRY_DIR");
    if (machine.empty()) {
        if (!EnvironmentFolder("PICTAVO_REGISTRY_DIR").empty() || geteuid() == 0)
            return std::nullopt;
        machine = kSystemStoreRoot;
    }
    // Appending an empty part gives both paths a trailing slash, so "/a" and "/a/" compare equal.
    // The comparison is textual and does not resolve links.
    if ((machine / "").lexically_normal() == (KeyStoreRoot() / "").lexically_normal())
        return std::nullopt;
    return machine;
}

std::string KeyDirectoryName(std::wstring_view keyName)
{
    const std::wstring folded = FoldCase(keyName);
    std::string escaped;
    std::string shortened;  // the escaped text cut at a character boundary
    for (const wchar_t c : folded) {
        AppendEscaped(escaped, WideToUtf8(std::wstring_view(&c, 1)));
        // escaped only grows, so shortened stops at the last whole character that fits in 180
        // bytes; no escape or UTF-8 sequence is cut in half.
        if (escaped.size() <= kHashedNamePrefix)
            shortened = escaped;
    }
    if (escaped.size() <= kLongestPlainName)
        return escaped;

    char hash[24];
    // "~" and 16 hex digits add 17 bytes, so a hashed name has at most 197.
    std::snprintf(hash, sizeof hash, "~%016llx", static_cast<unsigned long long>(Fnv1a64(WideToUtf8(folded))));
    return shortened + hash;
}

std::wstring KeyNameFromDirectoryName(std::string_view directoryName)
{
    std::string utf8;
    for (size_t i = 0; i < directoryName.size(); ++i) {
        // A "%" without two hex digits after it is kept as plain text: "%2Fa" gives "/a", but "%2"
        // stays "%2".
        if (directoryName[i] == '%' && i + 2 < directoryName.size() && HexValue(directoryName[i + 1]) >= 0 &&
            HexValue(directoryName[i + 2]) >= 0) {
            utf8 += static_cast<char>(HexValue(directoryName[i + 1]) * 16 + HexValue(directoryName[i + 2]));
            i += 2;
        } else {
            utf8 += directoryName[i];
        }
    }
    return Utf8ToWide(utf8);
}

bool IsKeyDirectoryName(std::string_view directoryName)
{
    return !directoryName.empty() && directoryName[0] != '.';
}

std::filesystem::path KeyValuesFile(const std::filesystem::path& keyDirectory)
{
    return keyDirectory / ".values";
}

}  // namespace platform
