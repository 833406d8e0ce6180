#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The block appended to a signed file, always its last bytes:
//   magic (8) | signed length, little-endian (8) | Ed25519 public key (32) | signature (64)
// The signed length must equal the number of bytes before the trailer, so
// data appended after a trailer, or a trailer moved into the middle of a file,
// never passes for a signature of the whole file.
constexpr std::size_t kSignerKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

using SignerKey = std::array<unsigned char, kSignerKeySize>;
using SignatureBytes = std::array<unsigned char, kSignatureSize>;

struct SignatureTrailer {
    std::uint64_t signedLength = 0;
    SignerKey signer{};
    SignatureBytes signature{};
};

constexpr std::size_t kTrailerSize = 8 + 8 + kSignerKeySize + kSignatureSize;

// True when the file's contents end in something that starts with the magic.
bool EndsWithTrailerMagic(std::string_view contents);
// The trailer at the end of contents; empty when there is none or when its
// signed length is not the length of the bytes before it.
std::optional<SignatureTrailer> ParseTrailer(std::string_view contents);
std::array<char, kTrailerSize> EncodeTrailer(const SignatureTrailer& trailer);
