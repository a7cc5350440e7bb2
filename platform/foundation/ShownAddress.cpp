#include "platform/foundation/ShownAddress.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/TextCase.h"

namespace foundation {

namespace {

constexpr std::string_view kMask = "\u2022\u2022\u2022";

// Whether an item of that name carries a credential: an access or refresh token, a sign-in or
// confirmation code, a session, a secret, a password or passcode.
bool isSecretName(std::string_view raw) {
    const std::string name = lowercased(percentDecode(raw).value_or(std::string(raw)));
    static constexpr std::array<std::string_view, 5> held{"token", "session", "secret", "password", "passcode"};
    for (const auto word : held) {
        if (name.find(word) != std::string::npos) return true;
    }
    return name == "code" || name.ends_with("_code") || name.ends_with("-code") || name == "sid";
}

// "name=value&name=value" with the secret values masked; separators and the other items as written.
std::string maskItems(std::string_view items) {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const auto end = items.find('&', start);
        const auto item = items.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto equals = item.find('=');
        if (equals != std::string_view::npos && equals + 1 < item.size() && isSecretName(item.substr(0, equals))) {
            out.append(item.substr(0, equals + 1));
            out.append(kMask);
        } else {
            out.append(item);
        }
        if (end == std::string_view::npos) break;
        out.push_back('&');
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string shownAddress(const std::string& address) {
    std::string_view text(address);
    const auto hash = text.find('#');
    const auto question = text.substr(0, hash).find('?');
    const auto beforeQuery = text.substr(0, std::min(question, hash));

    std::string out;
    // A password in the user information: "scheme://user:password@host".
    const auto slashes = beforeQuery.find("//");
    const auto authorityStart = slashes == std::string_view::npos ? std::string_view::npos : slashes + 2;
    const auto authorityEnd =
        authorityStart == std::string_view::npos ? std::string_view::npos : beforeQuery.find('/', authorityStart);
    const auto authority = authorityStart == std::string_view::npos ? std::string_view{}
                                                                    : beforeQuery.substr(authorityStart, authorityEnd - authorityStart);
    const auto at = authority.rfind('@');
    const auto colon = at == std::string_view::npos ? std::string_view::npos : authority.substr(0, at).find(':');
    if (colon != std::string_view::npos && colon + 1 < at) {
        out.append(beforeQuery.substr(0, authorityStart + colon + 1));
        out.append(kMask);
        out.append(beforeQuery.substr(authorityStart + at));
    } else {
        out.append(beforeQuery);
    }
    if (question != std::string_view::npos && (hash == std::string_view::npos || question < hash)) {
        out.push_back('?');
        out.append(maskItems(text.substr(question + 1, hash == std::string_view::npos ? std::string_view::npos
                                                                                       : hash - question - 1)));
    }
    if (hash != std::string_view::npos) {
        out.push_back('#');
        out.append(maskItems(text.substr(hash + 1)));
    }
    return out;
}

std::string shownAddress(const URL& url) { return shownAddress(url.absoluteString()); }

}  // namespace foundation
