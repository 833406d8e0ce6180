/*
 * Turns the text a page reports at sign-in into SignInData, and tells whether an account name can
 * serve as a file name. ParseSignInData undoes the Base64, parses the JSON and passes each known
 * member through TextOf; the two flags of SignInParse record how far it got. Parsing does not
 * apply IsPlainFileName, so an account that parsed well may still be unfit for a path.
 */
#include "SignInData.h"

#include "Base64.h"
#include "StringUtils.h"

#include <json/reader.h>
#include <json/value.h>

#include <memory>

namespace {

// Texts only: null is empty, booleans read as "true"/"false"; a number, array
// or object is sign-in data the page got wrong.
std::optional<std::wstring> TextOf(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return std::wstring();
    case Json::booleanValue:
        return value.asBool() ? L"true" : L"false";
    case Json::stringValue:
        return AnsiToWide(Utf8ToAnsi(value.asString()));
    default:
        return std::nullopt;
    }
}

}  // namespace

SignInParse ParseSignInData(const std::wstring& text)
{
    SignInParse result;
    const std::string encoded = WideToAnsi(text);
    const std::string json = Base64Decode(encoded.data(), encoded.size());
    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    if (json.empty() || !reader->parse(json.data(), json.data() + json.size(), &root, nullptr))
        return result;
    result.parsed = true;
    if (!root.isObject())
        return result;
    // The order matters, as the loop stops at the first bad member: with a number as "ukey",
    // account and userId are kept while key and pictureUrl stay unset.
    const std::pair<const char*, std::optional<std::wstring> SignInData::*> members[] = {
        {"account", &SignInData::account},
        {"uuid", &SignInData::userId},
        {"ukey", &SignInData::key},
        {"img_url", &SignInData::pictureUrl},
    };
    for (const auto& [name, field] : members) {
        if (!root.isMember(name))
            continue;
        // A null member yields an empty text and so sets its field, unlike an absent one, whose
        // field stays without a value.
        auto value = TextOf(root[name]);
        if (!value)
            return result;
        result.data.*field = std::move(*value);
    }
    result.wellFormed = true;
    return result;
}

bool IsPlainFileName(const std::wstring& name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    // The picture's name, account + ".png", must fit a single name.
    if (WideToAnsi(name).size() + 4 > 255)
        return false;
    for (wchar_t c : name)
        if (c < 0x20 || c == 0x7F || std::wstring_view(L"/\\:*?\"<>|").find(c) != std::wstring_view::npos)
            return false;
    return true;
}
