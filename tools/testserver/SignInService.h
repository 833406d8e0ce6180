#pragma once

#include "ReceivedRequest.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The service's sign-in pages, as far as the converter meets them:
//   /Soft/Oauth/Login               the sign-in form (account field, "登录"
//                                   button) with buttons calling
//                                   OnLogoutCallBack, OnGoFirstPage and
//                                   OnOpenUrl, and a clearCookie function
//   /Soft/Oauth/Login?account=A     signs A in: hands out a fresh key and
//                                   calls OnLoginCallBack with the Base64
//                                   JSON sign-in data {"account","uuid",
//                                   "ukey","img_url"}
//   /Soft/Oauth/Login?...&ukey=K    the same for the account K was handed
//                                   out to (the automatic sign-in); the form
//                                   for a key it does not know
//   /Soft/Oauth/ClearCookie         what clearCookie asks for (recorded)
//   /avatar.png                     a 64 x 64 PNG in kAvatarColour
class SignInService {
public:
    static constexpr std::uint32_t kAvatarColour = 0x12B886;

    struct Page {
        int status = 200;
        std::string contentType;
        std::string body;
    };

    // The page for request, or nothing when its path is not one of these.
    std::optional<Page> Answer(const ReceivedRequest& request, const std::string& baseUrl);
    // Keys handed out so far, with their accounts.
    std::map<std::string, std::string> IssuedKeys() const;

    // Base64 of the UTF-8 JSON object of the given members (texts).
    static std::string EncodeSignInData(const std::map<std::string, std::string>& members);
    // A PNG of one colour (0xRRGGBB).
    static std::string SolidPng(int width, int height, std::uint32_t rgb);

private:
    std::string SignedInPage(const std::string& account, const std::string& key, const std::string& baseUrl);

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_keys;
    int m_nextKey = 1;
};
