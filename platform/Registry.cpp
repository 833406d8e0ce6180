#include "Registry.h"

#include "AtomicFile.h"
#include "FileLock.h"
#include "KeyStoreLayout.h"
#include "KeyValues.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestKeyName = 255;

// Open handles are numbers into this table rather than pointers, so a closed
// or made-up handle is recognised (ERROR_INVALID_HANDLE) instead of being
// followed.
class KeyHandleTable {
public:
    static KeyHandleTable& Instance()
    {
        static KeyHandleTable table;
        return table;
    }

    HKEY Add(fs::path directory)
    {
        std::lock_guard guard(m_mutex);
        const std::uintptr_t id = m_next++;
        m_keys.emplace(id, std::move(directory));
        return reinterpret_cast<HKEY>(id);
    }

    bool Find(HKEY key, fs::path& directory) const
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_keys.find(reinterpret_cast<std::uintptr_t>(key));
        if (found == m_keys.end())
            return false;
        directory = found->second;
        return true;
    }

    bool Remove(HKEY key)
    {
        std::lock_guard guard(m_mutex);
        return m_keys.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, fs::path> m_keys;
    std::uintptr_t m_next = 0x10000;  // far below the predefined keys (0x80000000 and up)
};

LSTATUS FromErrno(int error)
{
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// A missing key directory under a handle means the key was deleted after the
// handle was opened.
LSTATUS FromErrnoForOpenKey(int error)
{
    return error == ENOENT ? ERROR_KEY_DELETED : FromErrno(error);
}

LSTATUS ResolveKey(HKEY key, fs::path& directory)
{
    if (key == HKEY_LOCAL_MACHINE) {
        directory = KeyStoreRoot();
        return ERROR_SUCCESS;
    }
    return key && KeyHandleTable::Instance().Find(key, directory) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// The store's root comes into being with the first write.
LSTATUS ResolveKeyForWriting(HKEY key, fs::path& directory)
{
    if (const LSTATUS status = ResolveKey(key, directory))
        return status;
    std::error_code error;
    if (key == HKEY_LOCAL_MACHINE)
        fs::create_directories(directory, error);
    return FromErrno(error.value());
}

LSTATUS SplitKeyPath(std::wstring_view path, std::vector<std::wstring>& names)
{
    names.clear();
    while (!path.empty()) {
        const size_t separator = std::min(path.find(L'\\'), path.size());
        const std::wstring_view name = path.substr(0, separator);
        if (name.size() > kLongestKeyName)
            return ERROR_INVALID_PARAMETER;
        if (!name.empty())
            names.emplace_back(name);
        path.remove_prefix(std::min(separator + 1, path.size()));
    }
    return ERROR_SUCCESS;
}

LSTATUS ResolvePath(HKEY parent, std::wstring_view subKey, fs::path& directory, std::vector<std::wstring>& names)
{
    if (const LSTATUS status = ResolveKey(parent, directory))
        return status;
    if (const LSTATUS status = SplitKeyPath(subKey, names))
        return status;
    for (const auto& name : names)
        directory /= KeyDirectoryName(name);
    return ERROR_SUCCESS;
}

fs::path KeyLockFile(const fs::path& keyDirectory)
{
    return AtomicFile(KeyValuesFile(keyDirectory)).LockPath();
}

int RecordSpelling(const fs::path& keyDirectory, const std::wstring& name)
{
    return AtomicFile(KeyValuesFile(keyDirectory)).Update([&](std::string& content, bool exists) {
        KeyValues values;
        if (exists) {
            auto parsed = KeyValues::Parse(content);
            if (!parsed || !parsed->KeyName().empty())
                return AtomicFile::Edit::Keep;
            values = std::move(*parsed);
        }
        values.SetKeyName(name);
        content = values.Serialize();
        return AtomicFile::Edit::Write;
    });
}

// Holds the parent's lock so that the parent cannot be deleted between its
// check for sub-keys and its removal while this child appears in it.
LSTATUS CreateChildKey(const fs::path& parent, const std::wstring& name, fs::path& child)
{
    FileLock parentLock;
    if (const int error = parentLock.Lock(KeyLockFile(parent)))
        return FromErrnoForOpenKey(error);
    child = parent / KeyDirectoryName(name);
    if (mkdir(child.c_str(), 0755) == 0) {
        if (const int error = AtomicFile::SyncFolder(parent))
            return FromErrno(error);
        return FromErrno(RecordSpelling(child, name));
    }
    if (errno != EEXIST)
        return FromErrno(errno);
    std::error_code error;
    return fs::is_directory(child, error) ? ERROR_SUCCESS : ERROR_REGISTRY_CORRUPT;
}

LSTATUS ReadKeyValues(const fs::path& keyDirectory, KeyValues& values)
{
    std::string content;
    if (const int error = AtomicFile(KeyValuesFile(keyDirectory)).Read(content))
        return FromErrno(error);
    auto parsed = KeyValues::Parse(content);
    if (!parsed)
        return ERROR_REGISTRY_CORRUPT;
    values = std::move(*parsed);
    return ERROR_SUCCESS;
}

std::wstring SpellingOf(const fs::path& keyDirectory)
{
    KeyValues values;
    if (ReadKeyValues(keyDirectory, values) == ERROR_SUCCESS && !values.KeyName().empty())
        return values.KeyName();
    return KeyNameFromDirectoryName(keyDirectory.filename().string());
}

std::vector<std::string> SubKeyDirectories(const fs::path& keyDirectory, std::error_code& error)
{
    std::vector<std::string> names;
    for (fs::directory_iterator it(keyDirectory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (IsKeyDirectoryName(name) && it->is_directory(typeError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool HasSubKeys(const fs::path& keyDirectory)
{
    std::error_code error;
    return !SubKeyDirectories(keyDirectory, error).empty();
}

}  // namespace

LSTATUS RegOpenKey(HKEY parent, std::wstring_view subKey, DWORD /*access*/, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    fs::path directory;
    std::vector<std::wstring> names;
    if (const LSTATUS status = ResolvePath(parent, subKey, directory, names))
        return status;
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0)
        return FromErrno(errno);
    if (!S_ISDIR(info.st_mode))
        return ERROR_FILE_NOT_FOUND;
    *result = KeyHandleTable::Instance().Add(std::move(directory));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY parent, std::wstring_view subKey, DWORD /*access*/, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    fs::path directory;
    std::vector<std::wstring> names;
    if (const LSTATUS status = ResolveKeyForWriting(parent, directory))
        return status;
    if (const LSTATUS status = SplitKeyPath(subKey, names))
        return status;
    for (const auto& name : names) {
        fs::path child;
        if (const LSTATUS status = CreateChildKey(directory, name, child))
            return status;
        directory = std::move(child);
    }
    *result = KeyHandleTable::Instance().Add(std::move(directory));
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    return key && KeyHandleTable::Instance().Remove(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegQueryString(HKEY key, std::wstring_view valueName, wchar_t* buffer, DWORD* bufferBytes)
{
    if (!bufferBytes)
        return ERROR_INVALID_PARAMETER;
    fs::path directory;
    if (const LSTATUS status = ResolveKey(key, directory))
        return status;
    KeyValues values;
    if (const LSTATUS status = ReadKeyValues(directory, values))
        return status;
    const std::optional<std::wstring> data = values.Find(valueName);
    if (!data)
        return ERROR_FILE_NOT_FOUND;

    std::uint64_t utf16Units = 1;  // the terminating zero
    for (const wchar_t c : *data)
        utf16Units += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
    const std::uint64_t needed = std::min<std::uint64_t>(2 * utf16Units, UINT32_MAX);
    const DWORD budget = *bufferBytes;
    *bufferBytes = static_cast<DWORD>(needed);
    if (!buffer)
        return ERROR_SUCCESS;
    if (needed > budget)
        return ERROR_MORE_DATA;
    std::copy(data->begin(), data->end(), buffer);
    buffer[data->size()] = L'\0';
    return ERROR_SUCCESS;
}

LSTATUS RegSetString(HKEY key, std::wstring_view valueName, std::wstring_view text)
{
    fs::path directory;
    if (const LSTATUS status = ResolveKeyForWriting(key, directory))
        return status;
    LSTATUS status = ERROR_SUCCESS;
    const int error = AtomicFile(KeyValuesFile(directory)).Update([&](std::string& content, bool exists) {
        KeyValues values;
        if (exists) {
            auto parsed = KeyValues::Parse(content);
            if (!parsed) {
                status = ERROR_REGISTRY_CORRUPT;  // never overwrite what cannot be read
                return AtomicFile::Edit::Keep;
            }
            values = std::move(*parsed);
        }
        values.Set(valueName, text);
        content = values.Serialize();
        return AtomicFile::Edit::Write;
    });
    return error ? FromErrnoForOpenKey(error) : status;
}

LSTATUS RegEnumKey(HKEY key, DWORD index, std::wstring& name)
{
    fs::path directory;
    if (const LSTATUS status = ResolveKey(key, directory))
        return status;
    std::error_code error;
    const std::vector<std::string> subKeys = SubKeyDirectories(directory, error);
    if (error == std::errc::no_such_file_or_directory)
        return key == HKEY_LOCAL_MACHINE ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (error)
        return FromErrno(error.value());
    if (index >= subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    name = SpellingOf(directory / subKeys[index]);
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKey(HKEY parent, std::wstring_view subKey)
{
    fs::path target;
    std::vector<std::wstring> names;
    if (const LSTATUS status = ResolvePath(parent, subKey, target, names))
        return status;
    if (names.empty())
        return ERROR_INVALID_PARAMETER;
    const fs::path parentDirectory = target.parent_path();

    FileLock parentLock;
    if (const int error = parentLock.Lock(KeyLockFile(parentDirectory)))
        return FromErrno(error);
    FileLock keyLock;
    if (const int error = keyLock.Lock(KeyLockFile(target)))
        return FromErrno(error);
    if (HasSubKeys(target))
        return ERROR_ACCESS_DENIED;

    // One rename takes the key away whole; a crash before the clean-up below
    // leaves only a dot folder that nothing lists, removed by the next
    // deletion under the same parent.
    const fs::path trash = parentDirectory / ".deleted";
    std::error_code ignored;
    fs::remove_all(trash, ignored);
    if (rename(target.c_str(), trash.c_str()) != 0)
        return FromErrno(errno);
    const int syncError = AtomicFile::SyncFolder(parentDirectory);
    fs::remove_all(trash, ignored);
    return FromErrno(syncError);
}

}  // namespace platform
