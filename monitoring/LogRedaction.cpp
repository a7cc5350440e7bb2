/*
 * Finds URLs inside free text and cuts the query and fragment from those that name a credential or
 * belong to the sign-in callback. Text is scanned once from left to right, with each URL found by
 * its "://" and widened in both directions. Structured metadata takes the same path, by recursion
 * down to its strings. Nothing is changed in place: every function returns a new value.
 */
#include "monitoring/LogRedaction.h"
#include "platform/foundation/TextCase.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kestrova {
namespace {

// Names are compared in lower case and as a whole, so entries here must be lower case; "Token"
// matches, "tokens" does not.
constexpr std::array<std::string_view, 8> kCredentialNames{"token",         "access_token", "refresh_token", "id_token",
                                                          "code",          "client_secret", "secret",       "password"};

// The cast matters: std::isalnum has undefined behaviour for a negative char, which a UTF-8 byte
// can be.
bool isSchemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
}

bool endsURL(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '"' || c == '\'' || c == '<' || c == '>' ||
           c == '`';
}

// Whether any item of the query or fragment is named like a credential.
bool namesCredential(std::string_view items) {
    // For "a=1&token=x" the items are "a=1" and "token=x", and the second matches. An item without
    // "=" is compared whole. The last item sets start to size + 1, which ends the loop; an empty
    // item matches nothing.
    std::size_t start = 0;
    while (start <= items.size()) {
        const std::size_t end = std::min(items.find_first_of("&;#", start), items.size());
        const std::string_view item = items.substr(start, end - start);
        const std::string name = foundation::lowercased(item.substr(0, item.find('=')));
        if (std::find(kCredentialNames.begin(), kCredentialNames.end(), name) != kCredentialNames.end()) return true;
        start = end + 1;
    }
    return false;
}

std::string redactedURL(std::string_view url) {
    const std::size_t query = url.find_first_of("?#");
    if (query != std::string_view::npos && namesCredential(url.substr(query + 1))) return std::string(url.substr(0, query));
    return withoutSignInQuery(url);
}

}  // namespace

// Looks for the marker only before the first "?" or "#", in any letter case, so a URL that merely
// mentions it in a query value is kept whole.
std::string withoutSignInQuery(std::string_view url) {
    const std::size_t query = url.find_first_of("?#");
    if (query == std::string_view::npos) return std::string(url);
    const bool signIn = foundation::lowercased(url.substr(0, query)).find("connect_signin") != std::string::npos;
    return std::string(signIn ? url.substr(0, query) : url);
}

std::string withoutCredentialQueries(std::string_view text) {
    std::string out;
    std::size_t position = 0;
    for (std::size_t separator = text.find("://"); separator != std::string_view::npos;
         separator = text.find("://", position)) {
        std::size_t start = separator;
        while (start > position && isSchemeCharacter(text[start - 1])) --start;
        std::size_t end = separator + 3;
        while (end < text.size() && !endsURL(text[end])) ++end;
        out.append(text.substr(position, start - position));
        if (start == separator) {
            out.append(text.substr(start, end - start));  // "://" without a scheme is no URL
        } else {
            out.append(redactedURL(text.substr(start, end - start)));
        }
        // end is at least three past the separator, so each round advances and the loop
        // terminates.
        position = end;
    }
    out.append(text.substr(position));
    return out;
}

logging::MetadataValue valueWithoutCredentialQueries(const logging::MetadataValue& value) {
    if (value.isString()) return withoutCredentialQueries(value.string());
    if (value.isList()) {
        logging::MetadataValue::List list;
        for (const auto& element : value.list()) list.push_back(valueWithoutCredentialQueries(element));
        return list;
    }
    logging::MetadataValue::Map map;
    for (const auto& [key, element] : value.map()) map.emplace(key, valueWithoutCredentialQueries(element));
    return map;
}

}  // namespace kestrova
