/*
 * Holds one key handle at a time: Open closes the previous key before it stores another, reads and
 * writes use the stored handle, and the destructor closes it. The view chosen in Open also governs
 * DeleteTree, which opens handles of its own.
 */
#include "CRegSettings.h"

#include <string>

using namespace platform;

CRegSettings::~CRegSettings()
{
    Close();
}

DWORD CRegSettings::Access() const
{
    return KEY_ALL_ACCESS | (m_use64BitView ? KEY_WOW64_64KEY : 0);
}

bool CRegSettings::Open(HKEY root, std::wstring_view subKey, bool use64BitView, bool createIfMissing)
{
    Close();
    // Must precede the Access() calls below, which build their mask from it.
    m_use64BitView = use64BitView;
    HKEY key = nullptr;
    if (RegOpenKey(root, subKey, Access(), &key) != ERROR_SUCCESS &&
        (!createIfMissing || RegCreateKey(root, subKey, Access(), &key) != ERROR_SUCCESS)) {
        return false;
    }
    m_key = key;
    return true;
}

void CRegSettings::ReadString(std::wstring_view valueName, wchar_t* buffer, DWORD bufferBytes)
{
    if (!m_key)
        return;
    RegQueryString(m_key, valueName, buffer, &bufferBytes);
}

bool CRegSettings::WriteString(std::wstring_view valueName, std::wstring_view text)
{
    return m_key && RegSetString(m_key, valueName, text) == ERROR_SUCCESS;
}

LSTATUS CRegSettings::DeleteTree(HKEY parent, std::wstring_view subKeyName)
{
    if (!parent)
        return ERROR_INVALID_HANDLE;
    HKEY key = nullptr;
    if (const LSTATUS status = RegOpenKey(parent, subKeyName, Access(), &key))
        return status;
    std::wstring child;
    // Index 0 every time, because each deleted child moves the next one to the front; a rising
    // index would skip keys. The key itself goes last, once it is empty.
    while (RegEnumKey(key, 0, child) == ERROR_SUCCESS) {
        if (const LSTATUS status = DeleteTree(key, child)) {
            RegCloseKey(key);
            return status;
        }
    }
    RegCloseKey(key);
    return RegDeleteKey(parent, subKeyName);
}

void CRegSettings::Close()
{
    if (m_key) {
        RegCloseKey(m_key);
        m_key = nullptr;
    }
}
