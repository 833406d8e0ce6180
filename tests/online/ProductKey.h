#pragma once

#include "CRegSettings.h"

#include <gtest/gtest.h>

#include <string>

// The product key of the sandboxed key store, as the installer would leave it.
inline void ResetProductKey()
{
    CRegSettings reg;
    reg.DeleteTree(platform::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo");
}

inline void WriteProductValue(const wchar_t* name, const std::wstring& value)
{
    CRegSettings reg;
    ASSERT_TRUE(reg.Open(platform::HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pictavo", false, true));
    ASSERT_TRUE(reg.WriteString(name, value));
}
