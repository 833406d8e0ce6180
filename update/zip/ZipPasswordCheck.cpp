/*
 * Runs the traditional ZIP cipher over an encryption header to test a password. The three keys are
 * seeded from the password and change with every decrypted byte, so bytes must be fed in order
 * from the first.
 */
#include "ZipPasswordCheck.h"

#include <cstdint>
#include <zlib.h>

namespace {

class TraditionalKeys {
public:
    explicit TraditionalKeys(const char* password)
    {
        for (const char* at = password; *at; ++at)
            Update(static_cast<unsigned char>(*at));
    }

    unsigned char Decrypt(unsigned char cipher)
    {
        // temp stays within 16 bits, so the product below fits in 32.
        const std::uint32_t temp = (m_keys[2] & 0xffff) | 2;
        const auto plain = static_cast<unsigned char>(cipher ^ (((temp * (temp ^ 1)) >> 8) & 0xff));
        Update(plain);
        return plain;
    }

private:
    static std::uint32_t Crc32Step(std::uint32_t crc, unsigned char byte)
    {
        // zlib's table is fetched once and shared by all instances.
        static const z_crc_t* const table = get_crc_table();
        return table[(crc ^ byte) & 0xff] ^ (crc >> 8);
    }

    void Update(unsigned char byte)
    {
        m_keys[0] = Crc32Step(m_keys[0], byte);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
        m_keys[2] = Crc32Step(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }

    std::uint32_t m_keys[3] = {0x12345678, 0x23456789, 0x34567890};
};

}  // namespace

bool TraditionalPasswordMatches(const char* password, const unsigned char* header, unsigned char checkByte)
{
    TraditionalKeys keys(password);
    unsigned char last = 0;
    // All twelve bytes are decrypted, although only the last is compared, because each one shapes
    // the keys for the next.
    for (std::size_t i = 0; i < kEncryptionHeaderSize; ++i)
        last = keys.Decrypt(header[i]);
    return last == checkByte;
}
