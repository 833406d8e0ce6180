#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace duikit::detail {

// Reads entries of a zip held in memory (an embedded skin, or a zip file read
// whole). Entry names match without regard to case and with "\" read as "/".
// An entry larger than kMaxEntryBytes or failing its CRC reads as missing.
class CZipArchive {
public:
    static constexpr std::size_t kMaxEntryBytes = 64u << 20;

    // The bytes are copied when copy is true, else they must outlive this.
    CZipArchive(const void* data, std::size_t size, bool copy);
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    bool IsOpen() const { return m_zip != nullptr; }
    bool Read(const std::string& name, std::vector<unsigned char>& out);

    struct Memory {
        const unsigned char* data = nullptr;
        unsigned long long size = 0;
        unsigned long long pos = 0;
    };

private:
    bool ReadCurrent(std::vector<unsigned char>& out);

    std::vector<unsigned char> m_copy;
    Memory m_memory;
    void* m_zip = nullptr;
    std::mutex m_lock;
};

}  // namespace duikit::detail
