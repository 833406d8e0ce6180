/*
 * Reads entries of a zip held in memory by giving minizip file functions that work on a Memory
 * record of data, size and position. The constructor opens the archive, and Read finds, unpacks
 * and checks one entry at a time. The open handle has a single current entry and position, so Read
 * holds m_lock throughout.
 */
#include "CZipArchive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace duikit::detail {

namespace {

using Memory = CZipArchive::Memory;

voidpf MemOpen(voidpf opaque, const void*, int)
{
    // The opaque pointer is the archive's Memory record, which then serves as the stream.
    return opaque;
}

uLong MemRead(voidpf, voidpf stream, void* buf, uLong size)
{
    auto* mem = static_cast<Memory*>(stream);
    // Stops at the end of the data: asked for 10 bytes with 4 left, it returns 4.
    const auto count = static_cast<uLong>(std::min<unsigned long long>(size, mem->size - mem->pos));
    std::memcpy(buf, mem->data + mem->pos, count);
    mem->pos += count;
    return count;
}

uLong MemWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T MemTell(voidpf, voidpf stream)
{
    return static_cast<Memory*>(stream)->pos;
}

long MemSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto* mem = static_cast<Memory*>(stream);
    unsigned long long base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = mem->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = mem->size;
    // Compares with the room left instead of adding, which could overflow. With size 100 and base
    // 90, offset 10 is accepted and 11 refused.
    if (offset > mem->size - std::min(base, mem->size))
        return -1;
    mem->pos = base + offset;
    return 0;
}

int MemClose(voidpf, voidpf)
{
    // Nothing to free: the record and any copied bytes belong to the archive.
    return 0;
}
int MemError(voidpf, voidpf)
{
    return 0;
}

std::string NormalizeName(std::string name)
{
    // Turns ".\img\a.png" into "img/a.png", the form in which zip entries are named.
    std::replace(name.begin(), name.end(), '\\', '/');
    while (name.rfind("./", 0) == 0)
        name.erase(0, 2);
    return name;
}

}  // namespace

CZipArchive::CZipArchive(const void* data, std::size_t size, bool copy)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    // Without a copy, the caller's bytes must outlive the archive.
    if (copy)
        m_copy.assign(bytes, bytes + size);
    m_memory = Memory{copy ? m_copy.data() : bytes, size, 0};
    zlib_filefunc64_def io{};
    io.zopen64_file = MemOpen;
    io.zread_file = MemRead;
    io.zwrite_file = MemWrite;
    io.ztell64_file = MemTell;
    io.zseek64_file = MemSeek;
    io.zclose_file = MemClose;
    io.zerror_file = MemError;
    // minizip keeps this address, so the object must not move while the zip is open.
    io.opaque = &m_memory;
    m_zip = unzOpen2_64("memory", &io);
}

CZipArchive::~CZipArchive()
{
    if (m_zip)
        unzClose(m_zip);
}

bool CZipArchive::Read(const std::string& name, std::vector<unsigned char>& out)
{
    std::lock_guard guard(m_lock);
    if (!m_zip)
        return false;
    if (unzLocateFile(m_zip, NormalizeName(name).c_str(), 2 /* without regard to case */) != UNZ_OK)
        return false;
    if (unzOpenCurrentFile(m_zip) != UNZ_OK)
        return false;
    const bool ok = ReadCurrent(out);
    // Closing also reports a checksum mismatch once the entry was read to its end. It runs after a
    // failed read too, so the entry is not left open.
    const bool crcOk = unzCloseCurrentFile(m_zip) == UNZ_OK;
    return ok && crcOk;
}

bool CZipArchive::ReadCurrent(std::vector<unsigned char>& out)
{
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    // Checked before the buffer is allocated, since the size comes from the zip itself.
    if (info.uncompressed_size > kMaxEntryBytes)
        return false;
    out.assign(static_cast<std::size_t>(info.uncompressed_size), 0);
    std::size_t filled = 0;
    while (filled < out.size()) {
        const int n = unzReadCurrentFile(m_zip, out.data() + filled, static_cast<unsigned>(out.size() - filled));
        // Zero here means the entry ended before its declared size; out then keeps a partly filled
        // buffer.
        if (n <= 0)
            return false;
        filled += static_cast<std::size_t>(n);
    }
    unsigned char extra = 0;
    // An entry that inflates to more than it declares is damaged.
    return unzReadCurrentFile(m_zip, &extra, 1) == 0;
}

}  // namespace duikit::detail
