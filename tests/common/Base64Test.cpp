/*
 * Checks the Base64 encoder and decoder through two wrappers that pass a string's full length, so
 * zero bytes inside the data count. Fixed pairs are tested both ways, a round trip covers growing
 * inputs, and malformed text pins down what the decoder skips, drops or stops at.
 */
#include "Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Encode(const std::string& bytes)
{
    return Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string Decode(const std::string& text)
{
    return Base64Decode(text.data(), text.size());
}

TEST(Base64, EncodesKnownVectors)
{
    const struct {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"abcde", "YWJjZGU="},
        {"\xFF", "/w=="},
        {std::string("\0\x01\xFE", 3), "AAH+"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Encode(c.bytes), c.text);
        EXPECT_EQ(Decode(c.text), c.bytes);
    }
}

TEST(Base64, RoundTripsEveryLengthAndByteValue)
{
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(Decode(Encode(bytes)), bytes);
        // The string grows by one byte per round, so lengths 0 to 299 are tested. As 73 is odd,
        // the first 256 bytes (11, 84, 157 and so on) take each value once.
        bytes += static_cast<char>((i * 73 + 11) & 0xFF);
    }
}

TEST(Base64, DecodeFollowsTheLenientRules)
{
    const struct {
        std::string text, bytes, why;
    } cases[] = {
        {"YQ", "a", "missing padding still decodes"},
        {"Y=Q", "", "lone = after the first character of a group empties the result"},
        {"YQ==", "a", "padding after two characters is skipped"},
        {"YW Jj\r\n\t", "abc", "white space is skipped"},
        {"-_-_", "", "URL-safe characters are not in the alphabet"},
        {"Y\xE4WJj", "abc", "non-ASCII bytes are skipped"},
        {"YWJjZ", "abc", "a trailing incomplete group emits nothing"},
        {"YW=Jj", "abc", "= at the third position is skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Decode(c.text), c.bytes);
    }
}

TEST(Base64, DecodeStopsAtZeroByteAndAtLength)
{
    // The explicit length of 9 keeps the text after the zero byte, which the decoder must then
    // ignore.
    const std::string withZero("YWJj\0ZGVm", 9);
    EXPECT_EQ(Base64Decode(withZero.data(), withZero.size()), "abc");
    EXPECT_EQ(Base64Decode("YWJjZGVm", 4), "abc");
}

}  // namespace
