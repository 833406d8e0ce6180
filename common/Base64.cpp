/*
 * Converts between raw bytes and Base64 text. The encoder packs three bytes into a 24-bit group
 * and reads it back as four 6-bit alphabet indexes, then pads what is left. The decoder runs the
 * other way one character at a time, shifting each 6-bit value into an accumulator and emitting a
 * byte as soon as eight bits are complete. Neither function keeps state between calls.
 */
#include "Base64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(unsigned char ch)
{
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    return -1;
}

}  // namespace

std::string Base64Encode(const unsigned char* bytes, size_t length)
{
    std::string out;
    // Each started group of three bytes costs four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 0x3F];
        out += kAlphabet[(group >> 12) & 0x3F];
        out += kAlphabet[(group >> 6) & 0x3F];
        out += kAlphabet[group & 0x3F];
    }
    if (length - i == 1) {
        out += kAlphabet[bytes[i] >> 2];
        out += kAlphabet[(bytes[i] & 0x03) << 4];
        out += "==";
    } else if (length - i == 2) {
        out += kAlphabet[bytes[i] >> 2];
        out += kAlphabet[((bytes[i] & 0x03) << 4) | (bytes[i + 1] >> 4)];
        out += kAlphabet[(bytes[i + 1] & 0x0F) << 2];
        out += '=';
    }
    return out;
}

std::string Base64Decode(const char* text, size_t length)
{
    std::string out;
    unsigned accumulator = 0;
    size_t accepted = 0;
    for (size_t pos = 0; pos < length && text[pos] != '\0'; ++pos) {
        const auto ch = static_cast<unsigned char>(text[pos]);
        if (ch == '=') {
            const bool nextIsPad = pos + 1 < length && text[pos + 1] == '=';
            if (accepted % 4 == 1 && !nextIsPad)
                return {};
            continue;
        }
        const int sextet = SextetOf(ch);
        if (sextet < 0)
            continue;
        switch (accepted % 4) {
        case 0:
            accumulator = static_cast<unsigned>(sextet);
            break;
        case 1:
            // Twelve bits are held now and the top eight form a byte. For "TWE=", T = 19 and W =
            // 22 give 19 * 64 + 22 = 1238, and 1238 >> 4 = 77, 'M'.
            accumulator = (accumulator << 6) | static_cast<unsigned>(sextet);
            out += static_cast<char>((accumulator >> 4) & 0xFF);
            break;
        case 2:
            accumulator = (accumulator << 6) | static_cast<unsigned>(sextet);
            out += static_cast<char>((accumulator >> 2) & 0xFF);
            break;
        case 3:
            accumulator = (accumulator << 6) | static_cast<unsigned>(sextet);
            out += static_cast<char>(accumulator & 0xFF);
            break;
        }
        // Counts only alphabet characters, so skipped ones, such as line breaks, do not shift the
        // position within a group.
        ++accepted;
    }
    return out;
}
