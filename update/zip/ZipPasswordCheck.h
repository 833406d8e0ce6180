#pragma once

#include <cstddef>

// Traditional PKWARE encryption puts a 12-byte header before the data; its last
// byte, once decrypted, must equal checkByte (the high byte of the CRC, or of
// the MS-DOS time when the sizes follow the data). A wrong password is caught
// here instead of producing garbage or an inflater error later.
constexpr std::size_t kEncryptionHeaderSize = 12;

bool TraditionalPasswordMatches(const char* password, const unsigned char* header, unsigned char checkByte);
