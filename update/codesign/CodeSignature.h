#pragma once

#include "SignatureTrailer.h"

#include <optional>
#include <string>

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

// Signs path in place with the Ed25519 private key given as PEM text. A
// trailer already present is replaced, so signing again never stacks
// trailers. The file is rewritten atomically and keeps its permissions.
SignStatus SignFile(const std::wstring& path, const std::string& privateKeyPem);

// The public key in path's trailer, but only when the signature in it is valid
// for that key: a damaged file names no signer.
std::optional<SignerKey> ReadSigner(const std::wstring& path);

SignatureStatus VerifyFile(const std::wstring& path, const SignerKey& expectedSigner);
