#include "Registry.h"

#include "AtomicFile.h"
#include "FileLock.h"
#include "KeyStoreLayout.h"
#include "KeyValues.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestKeyName = 255;

// Where one key lives: its folder in the user's store and, when a
// machine-wide store lies beneath that one, its folder there. The names from
// the root are kept so that a write can make the key in the user's store when
// so far only the machine-wide store has it.
struct KeyPlace {
    fs::path userRoot;
    std::vector<std::wstring> names;
    fs::path user;
    std::optional<fs::path> machine;

    void Descend(const std::wstring& name)
    {
        names.push_back(name);
        const std::string directoryName = KeyDirectoryName(name);
        user /= directoryName;
        if (machine)
            *machine /= directoryName;
    }
};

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

    HKEY Add(KeyPlace place)
    {
        std::lock_guard guard(m_mutex);
        const std::uintptr_t id = m_next++;
        m_keys.emplace(id, std::move(place));
        return reinterpret_cast<HKEY>(id);
    }

    bool Find(HKEY key, KeyPlace& place) const
    {
        std::lock_guard guard(m_mutex);
        const auto found = m_keys.find(reinterpret_cast<std::uintptr_t>(key));
        if (found == m_keys.end())
            return false;
        place = found->second;
        return true;
    }

    bool Remove(HKEY key)
    {
        std::lock_guard guard(m_mutex);
        return m_keys.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uintptr_t, KeyPlace> m_keys;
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

LSTATUS ResolveKey(HKEY key, KeyPlace& place)
{
    if (key == HKEY_LOCAL_MACHINE) {
        place = KeyPlace{KeyStoreRoot(), {}, KeyStoreRoot(), MachineKeyStoreRoot()};
        return ERROR_SUCCESS;
    }
    return key && KeyHandleTable::Instance().Find(key, place) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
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

LSTATUS ResolvePath(HKEY parent, std::wstring_view subKey, KeyPlace& place, std::vector<std::wstring>& names)
{
    if (const LSTATUS status = ResolveKey(parent, place))
        return status;
    if (const LSTATUS status = SplitKeyPath(subKey, names))
        return status;
    for (const auto& name : names)
        place.Descend(name);
    return ERROR_SUCCESS;
}

LSTATUS KeyDirectoryStatus(const fs::path& directory)
{
    struct stat info {};
    if (stat(directory.c_str(), &info) != 0)
        return FromErrno(errno);
    return S_ISDIR(info.st_mode) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

bool InMachineStore(const KeyPlace& place)
{
    return place.machine && KeyDirectoryStatus(*place.machine) == ERROR_SUCCESS;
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

// Makes sure the key has its folder in the user's store before a write: the
// store's root comes into being with the first write, and a key so far only
// in the machine-wide store is made here along its whole path. A key in
// neither was deleted after its handle was opened.
LSTATUS PrepareUserKey(const KeyPlace& place)
{
    if (KeyDirectoryStatus(place.user) == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    if (!place.names.empty() && !InMachineStore(place))
        return ERROR_KEY_DELETED;
    std::error_code error;
    fs::create_directories(place.userRoot, error);
    if (error)
        return FromErrno(error.value());
    fs::path directory = place.userRoot;
    for (const auto& name : place.names) {
        fs::path child;
        if (const LSTATUS status = CreateChildKey(directory, name, child))
            return status;
        directory = std::move(child);
    }
    return ERROR_SUCCESS;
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

// The value from one store: success with no data when the key or the value
// is missing there.
LSTATUS FindValue(const fs::path& keyDirectory, std::wstring_view valueName, std::optional<std::wstring>& data)
{
    data.reset();
    KeyValues values;
    const LSTATUS status = ReadKeyValues(keyDirectory, values);
    if (status == ERROR_FILE_NOT_FOUND)
        return ERROR_SUCCESS;
    if (status == ERROR_SUCCESS)
        data = values.Find(valueName);
    return status;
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
    KeyPlace place;
    std::vector<std::wstring> names;
    if (const LSTATUS status = ResolvePath(parent, subKey, place, names))
        return status;
    LSTATUS status = KeyDirectoryStatus(place.user);
    if (status == ERROR_FILE_NOT_FOUND && InMachineStore(place))
        status = ERROR_SUCCESS;
    if (status != ERROR_SUCCESS)
        return status;
    *result = KeyHandleTable::Instance().Add(std::move(place));
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKey(HKEY parent, std::wstring_view subKey, DWORD /*access*/, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    KeyPlace place;
    std::vector<std::wstring> names;
    if (const LSTATUS status = ResolveKey(parent, place))
        return status;
    if (const LSTATUS status = SplitKeyPath(subKey, names))
        return status;
    if (const LSTATUS status = PrepareUserKey(place))
        return status;
    for (const auto& name : names) {
        fs::path child;
        if (const LSTATUS status = CreateChildKey(place.user, name, child))
            return status;
        place.Descend(name);
    }
    *result = KeyHandleTable::Instance().Add(std::move(place));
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
    KeyPlace place;
    if (const LSTATUS status = ResolveKey(key, place))
        return status;
    // Value by value, the user's store first: what the user changed wins,
    // everything else still comes from the installation.
    std::optional<std::wstring> data;
    if (const LSTATUS status = FindValue(place.user, valueName, data))
        return status;
    if (!data && place.machine && FindValue(*place.machine, valueName, data) != ERROR_SUCCESS)
        data.reset();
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
    KeyPlace place;
    if (const LSTATUS status = ResolveKey(key, place))
        return status;
    if (const LSTATUS status = PrepareUserKey(place))
        return status;
    LSTATUS status = ERROR_SUCCESS;
    const int error = AtomicFile(KeyValuesFile(place.user)).Update([&](std::string& content, bool exists) {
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
    KeyPlace place;
    if (const LSTATUS status = ResolveKey(key, place))
        return status;
    std::error_code error;
    std::vector<std::string> subKeys = SubKeyDirectories(place.user, error);
    if (error && error != std::errc::no_such_file_or_directory)
        return FromErrno(error.value());
    bool found = !error;
    if (place.machine) {
        std::error_code machineError;
        const std::vector<std::string> machineKeys = SubKeyDirectories(*place.machine, machineError);
        found = found || !machineError;
        std::vector<std::string> both;
        std::set_union(subKeys.begin(), subKeys.end(), machineKeys.begin(), machineKeys.end(),
                       std::back_inserter(both));
        subKeys = std::move(both);
    }
    if (!found)
        return key == HKEY_LOCAL_MACHINE ? ERROR_NO_MORE_ITEMS : ERROR_KEY_DELETED;
    if (index >= subKeys.size())
        return ERROR_NO_MORE_ITEMS;
    const fs::path userSubKey = place.user / subKeys[index];
    name = SpellingOf(KeyDirectoryStatus(userSubKey) == ERROR_SUCCESS ? userSubKey : *place.machine / subKeys[index]);
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKey(HKEY parent, std::wstring_view subKey)
{
    KeyPlace place;
    std::vector<std::wstring> names;
    if (const LSTATUS status = ResolvePath(parent, subKey, place, names))
        return status;
    if (names.empty())
        return ERROR_INVALID_PARAMETER;
    // The installation's records are not the user's to take away.
    if (KeyDirectoryStatus(place.user) == ERROR_FILE_NOT_FOUND && InMachineStore(place))
        return ERROR_ACCESS_DENIED;
    const fs::path target = place.user;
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
