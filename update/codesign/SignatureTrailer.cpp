/*
 * Converts between the signature block at the end of a file and its fields. ParseTrailer finds the
 * block by size and magic, then checks its length field before copying key and signature;
 * EncodeTrailer writes the same layout. Neither checks the signature itself.
 */
#include "SignatureTrailer.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'P', 'C', 'T', 'V', 'S', 'I', 'G', '1'};
constexpr std::size_t kLengthOffset = sizeof kMagic;
// The fields start at 0, 8, 16 and 48, and the block ends at 112.
constexpr std::size_t kKeyOffset = kLengthOffset + 8;
constexpr std::size_t kSignatureOffset = kKeyOffset + kSignerKeySize;

}  // namespace

bool EndsWithTrailerMagic(std::string_view contents)
{
    // The size test comes first because the subtraction would wrap around on shorter contents.
    return contents.size() >= kTrailerSize &&
           contents.substr(contents.size() - kTrailerSize, sizeof kMagic) == std::string_view(kMagic, sizeof kMagic);
}

std::optional<SignatureTrailer> ParseTrailer(std::string_view contents)
{
    if (!EndsWithTrailerMagic(contents))
        return std::nullopt;
    const std::string_view block = contents.substr(contents.size() - kTrailerSize);
    SignatureTrailer trailer;
    // Lowest byte first: 2c 01 followed by zeros gives 0x2c + 0x100 = 300.
    for (std::size_t i = 0; i < 8; ++i)
        trailer.signedLength |= static_cast<std::uint64_t>(static_cast<unsigned char>(block[kLengthOffset + i]))
                                << (8 * i);
    if (trailer.signedLength != contents.size() - kTrailerSize)
        return std::nullopt;
    std::memcpy(trailer.signer.data(), block.data() + kKeyOffset, kSignerKeySize);
    std::memcpy(trailer.signature.data(), block.data() + kSignatureOffset, kSignatureSize);
    return trailer;
}

std::array<char, kTrailerSize> EncodeTrailer(const SignatureTrailer& trailer)
{
    std::array<char, kTrailerSize> block{};
    std::copy(std::begin(kMagic), std::end(kMagic), block.begin());
    for (std::size_t i = 0; i < 8; ++i)
        block[kLengthOffset + i] = static_cast<char>((trailer.signedLength >> (8 * i)) & 0xff);
    std::memcpy(block.data() + kKeyOffset, trailer.signer.data(), kSignerKeySize);
    std::memcpy(block.data() + kSignatureOffset, trailer.signature.data(), kSignatureSize);
    return block;
}
