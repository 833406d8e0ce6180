#pragma once

#include "SignatureTrailer.h"

#include <optional>
#include <string>
#include <string_view>

// Code signatures of the programs and libraries we ship: an Ed25519 signature
// over all bytes of the file before a trailer appended to it (see
// SignatureTrailer.h). Whole files are read into memory, which suits
// executables and libraries. Nothing here throws.

enum class SignStatus { Signed, BadKey, Unreadable, WriteFailed };

enum class SignatureStatus {
    Valid,
    Unreadable,    // the file cannot be read
    Unsigned,      // no trailer at the end, or one whose length does not fit
    OtherSigner,   // well formed, but signed with a key other than the expected one
    BadSignature,  // the signature does not match the bytes before the trailer
};

// bytes with their signature trailer appended (an old trailer is replaced) in
// signedBytes; for data that is not a file of its own, such as a manifest.
SignStatus SignBytes(std::string_view bytes, const std::string& privateKeyPem, std::string& signedBytes);

// Signs path in place with the Ed25519 private key given as PEM text. A
// trailer already present is replaced, so signing again never stacks
// trailers. The file is rewritten atomically and keeps its permissions.
SignStatus SignFile(const std::wstring& path, const std::string& privateKeyPem);

// The public key in path's trailer, but only when the signature in it is valid
// for that key: a damaged file names no signer.
std::optional<SignerKey> ReadSigner(const std::wstring& path);

SignatureStatus VerifyFile(const std::wstring& path, const SignerKey& expectedSigner);
// The same check on bytes already in memory (never Unreadable).
SignatureStatus VerifyContents(std::string_view contents, const SignerKey& expectedSigner);
