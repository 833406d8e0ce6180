#pragma once

#include <string>

// Compares two "a.b.c.d" versions number by number: 1 when newVersion is the
// greater, -1 when it is the smaller, 0 when they are equal. Parts that are
// missing or unreadable count as 0, so "1.2" equals "1.2.0.0" and "v1.2" is
// 0.0.0.0.
int CompareVersion(const std::wstring& installed, const std::wstring& newVersion);
