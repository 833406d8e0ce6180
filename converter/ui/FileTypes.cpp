/*
 * Classifies files by comparing the folded end of the path with fixed endings; the files
 * themselves are never opened.
 */
#include "FileTypes.h"

#include <algorithm>

namespace {

bool EndsWith(const std::wstring& text, const std::wstring& ending)
{
    // The length test comes first, because the unsigned subtraction would wrap for a text shorter
    // than the ending.
    return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

}  // namespace

std::wstring FoldToLowerCase(std::wstring text)
{
    for (wchar_t& c : text)
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    return text;
}

std::wstring ClassifyExtension(const std::wstring& path)
{
    static const struct {
        const wchar_t* ending;
        const wchar_t* label;
    } kLabels[] = {
        {L".png", L"png"}, {L".jpg", L"jpg"}, {L".jpeg", L"jpeg"},
        {L".bmp", L"bmp"}, {L".psd", L"psd"}, {L".heic", L"heic"},
    };
    const std::wstring folded = FoldToLowerCase(path);
    // The dot is part of each ending, so "photo.JPG" gives "jpg" while "photojpg" gives "unknow".
    for (const auto& entry : kLabels)
        if (EndsWith(folded, entry.ending))
            return entry.label;
    return L"unknow";
}

bool IsAcceptedForTab(TabKind tab, const std::wstring& path)
{
    const std::wstring folded = FoldToLowerCase(path);
    const auto endings = RulesOf(tab).acceptedEndings;
    return std::any_of(endings.begin(), endings.end(), [&](const wchar_t* ending) { return EndsWith(folded, ending); });
}
