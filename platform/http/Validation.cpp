/*
 * Judges an answer against its request's Accept header and the caller's status range. validate
 * checks the status first, then the media type that mimeType extracts and acceptAdmits matches; it
 * returns the first failure, or nullopt when the answer passes. lowerTrimmed normalises both sides
 * of the match, so types compare with plain ==.
 */
#include "platform/http/Validation.h"

#include <algorithm>
#include <cctype>

namespace http {

namespace {

std::string lowerTrimmed(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    // Blank input yields an empty string, which mimeType reports as no type and acceptAdmits
    // skips.
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    std::string out(s.substr(first, last - first + 1));
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

std::optional<std::string> Response::mimeType() const {
    const auto type = headers.value("Content-Type");
    if (!type) return std::nullopt;
    // Without a ';' find gives npos and substr keeps the whole value; "Text/HTML; charset=utf-8"
    // becomes "text/html".
    std::string mime = lowerTrimmed(std::string_view(*type).substr(0, type->find(';')));
    if (mime.empty()) return std::nullopt;
    return mime;
}

bool acceptAdmits(const std::string& acceptHeader, const std::string& mimeType) {
    const auto slash = mimeType.find('/');
    const std::string type = mimeType.substr(0, slash);
    const std::string subtype = slash == std::string::npos ? "" : mimeType.substr(slash + 1);
    std::size_t pos = 0;
    // The last item ends at size(), which moves pos to size() + 1 and stops the loop. A trailing
    // comma just gives one more empty item.
    while (pos <= acceptHeader.size()) {
        auto comma = acceptHeader.find(',', pos);
        if (comma == std::string::npos) comma = acceptHeader.size();
        const std::string_view item = std::string_view(acceptHeader).substr(pos, comma - pos);
        const std::string range = lowerTrimmed(item.substr(0, item.find(';')));
        pos = comma + 1;
        if (range.empty()) continue;
        const auto rslash = range.find('/');
        const std::string rtype = range.substr(0, rslash);
        const std::string rsub = rslash == std::string::npos ? "" : range.substr(rslash + 1);
        if ((rtype == "*" || rtype == type) && (rsub == "*" || rsub == subtype)) return true;
    }
    return false;
}

std::optional<Error> validate(const Request& request, const Response& response, const Validation& validation) {
    // Both bounds are inclusive.
    if (validation.checkStatus &&
        (response.statusCode < validation.minimumStatus || response.statusCode > validation.maximumStatus)) {
        return Error(Error::Kind::unacceptableStatusCode,
                     "response status code was unacceptable: " + std::to_string(response.statusCode),
                     response.statusCode);
    }
    // An answer without a body has no content to reject, so its type is not checked.
    if (validation.checkContentType && !response.body.empty()) {
        const auto accept = request.headers.value("Accept");
        if (!accept) return std::nullopt;  // no Accept: any media type
        const auto mime = response.mimeType();
        if (!mime) {
            // Only a caller that admits anything accepts an answer that does not say its type.
            if (accept->find("*/*") != std::string::npos) return std::nullopt;
            return Error(Error::Kind::unacceptableContentType, "response content type was missing");
        }
        if (!acceptAdmits(*accept, *mime)) {
            return Error(Error::Kind::unacceptableContentType,
                         "response content type \"" + *mime + "\" was unacceptable for \"" + *accept + "\"",
                         std::nullopt, mime);
        }
    }
    return std::nullopt;
}

}  // namespace http
