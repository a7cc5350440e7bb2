/*
 * Encodes a value in two steps: the JSON encoder turns it into text, which is parsed back into an
 * ordered tree, and the tree is flattened into name and value pairs. The pairs are then joined and
 * placed in the query or the body, depending on the destination and the request's method. Because
 * the tree keeps insertion order, the pairs come out in the order the JSON text had them.
 */
#include "NetworkKit/URLEncodedFormParameterEncoder.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace kestrova {

namespace {

using Json = nlohmann::ordered_json;

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because isalnum is undefined for negative values and `c >>
    // 4` must stay within 0 to 15. A space becomes %20, not a plus sign, and a two-byte UTF-8
    // character becomes two escapes, such as %C3%A9.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// Recurses until it reaches a scalar, building the name on the way down: {"a":{"b":[1,null,2]}}
// gives a[b][]=1 and a[b][]=2. Empty objects and lists add no pair, so they vanish from the
// output.
void flatten(const std::string& name, const Json& value, std::vector<std::pair<std::string, std::string>>& out) {
    if (value.is_null()) return;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items()) flatten(name + "[" + key + "]", member, out);
    } else if (value.is_array()) {
        for (const auto& element : value) flatten(name + "[]", element, out);
    } else if (value.is_string()) {
        out.emplace_back(name, value.get<std::string>());
    } else if (value.is_boolean()) {
        out.emplace_back(name, value.get<bool>() ? "true" : "false");
    } else {
        out.emplace_back(name, value.dump());
    }
}

std::string formText(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [name, value] : pairs) {
        if (!text.empty()) text += '&';
        // Names are escaped too, so the brackets of a[b] are sent as a%5Bb%5D.
        text += percentEncode(name) + "=" + percentEncode(value);
    }
    return text;
}

}  // namespace

http::Request URLEncodedFormParameterEncoder::encode(const EncodableBox& value, http::Request request) const {
    Json object;
    try {
        object = Json::parse(encoder_.encodeToString(value));
    } catch (const std::exception& error) {
        throw ParameterEncodingError(std::string("form encoding failed: ") + error.what(),
                                     foundation::AnyError::current());
    }
    if (!object.is_object()) {
        throw ParameterEncodingError("form encoding needs a value with fields",
                                     foundation::AnyError(std::invalid_argument("not an object")));
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [key, member] : object.items()) flatten(key, member, pairs);

    // The method is compared case-sensitively, so a lower-case "get" would go to the body.
    const bool inQuery = destination_ == Destination::queryString ||
                         (destination_ == Destination::methodDependent &&
                          (request.method == "GET" || request.method == "HEAD" || request.method == "DELETE"));
    if (inQuery) {
        if (pairs.empty()) return request;
        std::string text = request.url.absoluteString();
        std::string fragment;
        // The fragment is cut off and put back at the end, since a query placed after '#' would
        // belong to the fragment.
        if (auto hash = text.find('#'); hash != std::string::npos) {
            fragment = text.substr(hash);
            text.erase(hash);
        }
        // With the pair size=10, "/jobs?page=2#top" becomes "/jobs?page=2&size=10#top"; "/jobs"
        // gains a '?' first, and "/jobs?" needs no separator.
        text += (request.url.query() ? (request.url.query()->empty() ? "" : "&") : "?") + formText(pairs) + fragment;
        auto url = foundation::URL::fromString(text);
        if (!url) {
            throw ParameterEncodingError("form encoding made an invalid URL",
                                         foundation::AnyError(std::invalid_argument(text)));
        }
        request.url = *url;
        return request;
    }
    request.body = foundation::Data::fromString(formText(pairs));
    if (!request.headers.contains("Content-Type")) {
        request.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    }
    return request;
}

const std::shared_ptr<const ParameterEncoder>& URLEncodedFormParameterEncoder::defaultEncoder() {
    static const std::shared_ptr<const ParameterEncoder> encoder =
        std::make_shared<const URLEncodedFormParameterEncoder>();
    return encoder;
}

}  // namespace kestrova
