/*
 * Converts between UTF-8 and wide text through QString; a null wide pointer gives an empty string.
 */
#include "TextCodec.h"

#include <QString>

std::wstring WideFromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdWString();
}

std::string Utf8FromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text).toStdString() : std::string();
}
