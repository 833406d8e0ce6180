/*
 * Entry specs are turned into real zip files through minizip's writer, and finished archives can
 * then be altered byte by byte. The spec helpers take a spec by value and hand back a changed
 * copy, so calls can be nested before WriteZip reads the result. PatchBytes and
 * RepeatCentralRecords load the whole file and write it back, so they have to run after WriteZip
 * has closed the archive. A failed ASSERT here leaves only the helper it stands in, not the
 * calling test.
 */
#include "ZipArchiveBuilder.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <zip.h>
#include <zlib.h>

namespace {

zip_fileinfo FileInfo(const ZipEntrySpec& spec)
{
    zip_fileinfo info{};
    const std::tm time = BuiltEntryLocalTime();
    info.tmz_date.tm_sec = static_cast<uInt>(time.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(time.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(time.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(time.tm_mday);
    info.tmz_date.tm_mon = static_cast<uInt>(time.tm_mon);
    // std::tm counts years from 1900, so 124 is passed on as 2024; the month is zero-based on both
    // sides and needs no shift.
    info.tmz_date.tm_year = static_cast<uInt>(time.tm_year + 1900);
    info.external_fa = spec.externalAttributes;
    return info;
}

// Traditional PKWARE encryption of a stored entry, done here because the
// writer's own encryption does not produce a valid check byte.
class TraditionalCipher {
public:
    explicit TraditionalCipher(const char* password)
    {
        for (const char* at = password; *at; ++at)
            Update(static_cast<unsigned char>(*at));
    }
    char Encrypt(unsigned char plain)
    {
        const std::uint32_t temp = (m_keys[2] & 0xffff) | 2;
        const auto cipher = static_cast<char>(plain ^ (((temp * (temp ^ 1)) >> 8) & 0xff));
        // The plain byte, not the encrypted one, advances the keys, so bytes must go through in
        // file order and one cipher object serves one entry.
        Update(plain);
        return cipher;
    }

private:
    static std::uint32_t Step(std::uint32_t crc, unsigned char byte)
    {
        return static_cast<std::uint32_t>(get_crc_table()[(crc ^ byte) & 0xff] ^ (crc >> 8));
    }
    void Update(unsigned char byte)
    {
        m_keys[0] = Step(m_keys[0], byte);
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
        // Each key feeds on the one just updated, so these three lines cannot be reordered.
        m_keys[2] = Step(m_keys[2], static_cast<unsigned char>(m_keys[1] >> 24));
    }
    std::uint32_t m_keys[3] = {0x12345678, 0x23456789, 0x34567890};
};

// Puts a 12-byte encryption header in front of the data, so the result is 12 bytes longer than the
// input. One cipher runs through both parts.
std::string EncryptStored(const std::string& data, const char* password, std::uint32_t crc)
{
    TraditionalCipher cipher(password);
    std::string out;
    // Fixed filler from 0x5a to 0xdc makes the same entry encrypt to the same bytes on each run.
    for (int i = 0; i < 11; ++i)
        out += cipher.Encrypt(static_cast<unsigned char>(0x5a + 13 * i));
    // The check byte is the top byte of the CRC; a reader compares it after decrypting the header
    // to detect a wrong password.
    out += cipher.Encrypt(static_cast<unsigned char>(crc >> 24));
    for (char ch : data)
        out += cipher.Encrypt(static_cast<unsigned char>(ch));
    return out;
}

void AppendLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

ZipEntrySpec DosEntry(std::string name, std::string data, std::uint32_t attributes)
{
    ZipEntrySpec spec;
    spec.name = std::move(name);
    spec.data = std::move(data);
    spec.externalAttributes = attributes;
    return spec;
}

ZipEntrySpec UnixEntry(std::string name, std::string data, std::uint32_t mode)
{
    ZipEntrySpec spec;
    spec.name = std::move(name);
    spec.data = std::move(data);
    spec.host = kHostUnix;
    // The Unix mode sits in the upper 16 bits: 0100644 is 0x81a4 and becomes 0x81a40000.
    spec.externalAttributes = mode << 16;
    return spec;
}

ZipEntrySpec Stored(ZipEntrySpec spec)
{
    spec.deflate = false;
    return spec;
}

ZipEntrySpec Encrypted(ZipEntrySpec spec, const char* password)
{
    // Only the pointer is kept, so the password text must outlive the WriteZip call.
    spec.password = password;
    return spec;
}

ZipEntrySpec DeclaringSize(ZipEntrySpec spec, std::uint64_t declared)
{
    spec.declaredSize = declared;
    return spec;
}

std::tm BuiltEntryLocalTime()
{
    std::tm time{};
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 12;
    time.tm_min = 34;
    time.tm_sec = 56;
    return time;
}

void WriteZip(const std::filesystem::path& file, const std::vector<ZipEntrySpec>& entries)
{
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const ZipEntrySpec& spec : entries) {
        const zip_fileinfo info = FileInfo(spec);
        const bool encrypted = spec.password != nullptr;
        // In raw mode minizip stores the payload as given, so an entry with a declared size or a
        // password is never deflated, whatever its deflate flag says.
        const bool raw = spec.declaredSize.has_value() || encrypted;
        // The CRC covers the plain data even for an encrypted entry, because readers check it
        // after decrypting.
        const uLong crc =
            crc32(0, reinterpret_cast<const Bytef*>(spec.data.data()), static_cast<uInt>(spec.data.size()));
        const int method = spec.deflate && !raw ? Z_DEFLATED : 0;
        const std::string payload = encrypted ? EncryptStored(spec.data, spec.password, crc) : spec.data;
        const std::uint64_t declaredSize = spec.declaredSize.value_or(spec.data.size());
        // The host goes in the high byte of "version made by" (Unix gives 0x0314). Flag bit 0
        // marks the entry as encrypted; it is set by hand because minizip is given no password.
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, spec.name.c_str(), &info, spec.localExtra.data(),
                                          static_cast<uInt>(spec.localExtra.size()), nullptr, 0, nullptr, method,
                                          Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, (spec.host << 8) | 20, encrypted ? 1 : 0, 0),
                  ZIP_OK);
        if (!payload.empty()) {
            ASSERT_EQ(zipWriteInFileInZip(zip, payload.data(), static_cast<unsigned>(payload.size())), ZIP_OK);
        }
        // The raw close records declaredSize as the uncompressed size, while minizip counts the
        // compressed size itself: ten bytes declared as 4 give 10 compressed and 4 uncompressed.
        const int closed = raw ? zipCloseFileInZipRaw64(zip, declaredSize, crc) : zipCloseFileInZip(zip);
        ASSERT_EQ(closed, ZIP_OK);
    }
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

void PatchBytes(const std::filesystem::path& file, std::string_view from, std::string_view to)
{
    // Equal lengths keep the offsets stored in the archive valid.
    ASSERT_EQ(from.size(), to.size());
    std::string bytes = ReadTextFile(file);
    size_t patched = 0;
    // The search resumes behind the replacement, so replaced text is not matched again.
    for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
        bytes.replace(at, from.size(), to);
        ++patched;
    }
    ASSERT_GT(patched, 0u);
    WriteTextFile(file, bytes);
}

std::string ExtendedTimestampBlock(unsigned char flags, const std::vector<std::int32_t>& times)
{
    std::string block;
    AppendLittle(block, 0x5455, 2);
    // The length counts the flag byte and four bytes per time, not the four-byte block header: two
    // times give 9.
    AppendLittle(block, static_cast<std::uint32_t>(1 + 4 * times.size()), 2);
    block += static_cast<char>(flags);
    for (std::int32_t time : times)
        AppendLittle(block, static_cast<std::uint32_t>(time), 4);
    return block;
}

namespace {

std::uint32_t ReadLittle(const std::string& bytes, size_t at, size_t width)
{
    std::uint32_t value = 0;
    // Going through unsigned char stops a byte such as 0x80 from being sign-extended over the
    // higher bytes.
    for (size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

void WriteLittle(std::string& bytes, size_t at, std::uint32_t value, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

void RepeatCentralRecords(const std::filesystem::path& file, int times)
{
    std::string bytes = ReadTextFile(file);
    constexpr size_t kEndRecordSize = 22;
    ASSERT_GE(bytes.size(), kEndRecordSize);
    // Without an archive comment the end record is exactly the last 22 bytes, which the signature
    // check below confirms.
    const size_t end = bytes.size() - kEndRecordSize;
    ASSERT_EQ(ReadLittle(bytes, end, 4), 0x06054b50u) << "an archive comment is not expected";
    const std::uint32_t count = ReadLittle(bytes, end + 10, 2);
    const std::uint32_t size = ReadLittle(bytes, end + 12, 4);
    const std::uint32_t offset = ReadLittle(bytes, end + 16, 4);
    const std::string records = bytes.substr(offset, size);
    std::string endRecord = bytes.substr(end);
    std::string repeated;
    for (int i = 0; i < times; ++i)
        repeated += records;
    // Both entry counts, for this disk and in total, must match the repeated records; they are
    // 16-bit, so count times `times` has to stay below 65536.
    WriteLittle(endRecord, 8, count * static_cast<std::uint32_t>(times), 2);
    WriteLittle(endRecord, 10, count * static_cast<std::uint32_t>(times), 2);
    WriteLittle(endRecord, 12, static_cast<std::uint32_t>(repeated.size()), 4);
    // The directory still starts at the same offset, so that field of the end record stays as it
    // was.
    WriteTextFile(file, bytes.substr(0, offset) + repeated + endRecord);
}
