#pragma once

#include <optional>
#include <string>

// What a service page reports when an account signs in: the Base64 text of a
// UTF-8 JSON object whose members "account", "uuid", "ukey" and "img_url" are
// all optional texts.
struct SignInData {
    std::optional<std::wstring> account;
    std::optional<std::wstring> userId;
    std::optional<std::wstring> key;
    std::optional<std::wstring> pictureUrl;
};

struct SignInParse {
    // The text decoded to a JSON document at all.
    bool parsed = false;
    // Every member present was a text (or null). When false, `data` holds the
    // members before the first bad one, in the order account, uuid, ukey,
    // img_url, as the window applies them one by one.
    bool wellFormed = false;
    SignInData data;
};

SignInParse ParseSignInData(const std::wstring& text);

// Whether an account name may name a file of its own in a folder: not empty,
// not "." or "..", short enough, and none of the characters that file names
// on the service's other systems cannot hold (so no separator of either kind
// and no drive).
bool IsPlainFileName(const std::wstring& name);
