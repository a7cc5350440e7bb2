/*
 * Renders requests and answers as text and sends it to the configured logger at debug level. The
 * two event methods pick a rendering from the options, and the renderings pass URLs, headers and
 * bodies through the redaction helpers before joining them. Redaction scans the text directly
 * instead of parsing it, so a malformed body still yields a line. The rendering functions are
 * static and keep no state, so they can be called without a plugin.
 */
#include "NetworkKit/LoggerPlugin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "NetworkKit/NetworkConfiguration.h"

namespace kestrova {

namespace {

constexpr const char* kRedacted = "<redacted>";

// Takes the name by value so it can be lowercased in place. A word matches anywhere in the name:
// "accessToken" and "client_secret" count, and so do "statusCode" and "zip_code".
bool isSensitiveName(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word : {"token", "secret", "password", "code"}) {
        if (name.find(word) != std::string::npos) return true;
    }
    return false;
}

bool isSensitiveHeader(const std::string& name) {
    return http::HTTPHeaders::namesEqual(name, "Authorization") || http::HTTPHeaders::namesEqual(name, "Cookie") ||
           http::HTTPHeaders::namesEqual(name, "Set-Cookie") ||
           http::HTTPHeaders::namesEqual(name, "Proxy-Authorization");
}

// name=value pairs of a query or a form body.
std::string redactPairs(const std::string& text) {
    // Cuts the text at each '&' and rebuilds it with the same separators: "a=1&token=xyz" becomes
    // "a=1&token=<redacted>". The loop also runs when start equals the size, so the empty pair
    // after a trailing '&' is visited and "a=1&" keeps its last character.
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('&', start), text.size());
        const std::string pair = text.substr(start, end - start);
        const std::size_t equals = pair.find('=');
        // Testing start as well as out matters for "&a=1": the first pair is empty, so out is
        // still empty at the second one, yet the separator has to be written.
        if (!out.empty() || start > 0) out += '&';
        if (equals != std::string::npos && isSensitiveName(pair.substr(0, equals))) {
            out += pair.substr(0, equals + 1) + kRedacted;
        } else {
            out += pair;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return out;
}

std::string headerLines(const http::HTTPHeaders& headers, const char* prefix) {
    std::string out;
    for (const auto& [name, value] : headers) {
        out += prefix + name + ": " + (isSensitiveHeader(name) ? std::string(kRedacted) : value) + "\n";
    }
    return out;
}

}  // namespace

// The end of the JSON string starting at `quote` (one past its closing quote).
static std::size_t stringEnd(const std::string& text, std::size_t quote) {
    // A backslash skips the character after it too, so an escaped quote does not end the string.
    // That step can carry i past the end of the text, and an unterminated string runs to the end;
    // the min below keeps the result within the text in both cases.
    std::size_t i = quote + 1;
    while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
    return std::min(i + 1, text.size());
}

// The first character that is not white space selects the treatment: '{' or '[' means JSON,
// anything else is handled as name=value pairs. An empty or blank body comes back unchanged.
std::string LoggerPlugin::redactBody(const std::string& body) {
    const auto first = body.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return body;
    if (body[first] != '{' && body[first] != '[') return redactPairs(body);
    // JSON: the scalar value of every member whose name is sensitive.
    std::string out;
    std::size_t i = 0;
    while (i < body.size()) {
        // Text outside strings is copied one character at a time, while a string is taken whole,
        // so braces, colons and commas inside it are not mistaken for structure.
        if (body[i] != '"') {
            out += body[i++];
            continue;
        }
        const std::size_t end = stringEnd(body, i);
        // Drops both quotes. A lone quote as the last character gives end = i + 1, where end - i -
        // 2 would wrap around to a huge unsigned length, hence the guard.
        const std::string name = body.substr(i + 1, end >= i + 2 ? end - i - 2 : 0);
        out += body.substr(i, end - i);
        i = end;
        std::size_t colon = body.find_first_not_of(" \t\r\n", i);
        // Only a string followed by a colon is a member name; others are values or array elements.
        // The string has already been copied, so the scan simply goes on behind it.
        if (colon == std::string::npos || body[colon] != ':' || !isSensitiveName(name)) continue;
        std::size_t value = body.find_first_not_of(" \t\r\n", colon + 1);
        if (value == std::string::npos || body[value] == '{' || body[value] == '[') continue;
        std::size_t valueEnd = value;
        if (body[value] == '"') {
            valueEnd = stringEnd(body, value);
        } else {
            // A number, true, false or null has no closing mark of its own and ends at a comma, a
            // closing bracket or white space.
            while (valueEnd < body.size() && std::string(",}] \t\r\n").find(body[valueEnd]) == std::string::npos) {
                ++valueEnd;
            }
        }
        // The piece from i to value keeps the colon and its spacing. The replacement is quoted
        // whatever the value was, so {"code": 42} becomes {"code": "<redacted>"} and is still
        // JSON.
        out += body.substr(i, value - i) + "\"" + kRedacted + "\"";
        i = valueEnd;
    }
    return out;
}

std::string LoggerPlugin::redactURL(const std::string& url) {
    const auto question = url.find('?');
    if (question == std::string::npos) return url;
    // Searched from the question mark on, so the query ends before the fragment:
    // "/a?token=x&b=1#top" becomes "/a?token=<redacted>&b=1#top".
    const auto hash = url.find('#', question);
    const std::string query = url.substr(question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    return url.substr(0, question + 1) + redactPairs(query) + (hash == std::string::npos ? "" : url.substr(hash));
}

std::string LoggerPlugin::oneLineDescription(const http::Request& request, const http::DataResponse* result) {
    std::string line = request.method + " " + redactURL(request.url.absoluteString());
    if (result && result->response) line += " (" + std::to_string(result->response->statusCode) + ")";
    return line;
}

std::string LoggerPlugin::curlCommand(const http::Request& request) {
    auto quoted = [](const std::string& text) {
        std::string out = "'";
        // A shell allows no escape inside single quotes, so each one closes the quoting, adds an
        // escaped quote and opens it again: it's becomes 'it'\''s'.
        for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    };
    std::string command = "$ curl -v -X " + request.method;
    for (const auto& [name, value] : request.headers) {
        command += " -H " + quoted(name + ": " + (isSensitiveHeader(name) ? std::string(kRedacted) : value));
    }
    if (!request.body.empty()) command += " -d " + quoted(redactBody(request.body.toString()));
    return command + " " + quoted(redactURL(request.url.absoluteString()));
}

std::string LoggerPlugin::debugDescription(const http::Request& request, const http::DataResponse& result,
                                           double duration) {
    // The one-line description is called without the result here, as the status has its own
    // section below.
    std::string text = "[Request]: " + oneLineDescription(request) + "\n" + headerLines(request.headers, "    ");
    text += "[Request Body]: " + (request.body.empty() ? std::string("None") : redactBody(request.body.toString())) + "\n";
    if (result.response) {
        text += "[Response]: " + std::to_string(result.response->statusCode) + "\n" +
                headerLines(result.response->headers, "    ");
        text += "[Response Body]: " +
                (result.response->body.empty() ? std::string("None") : redactBody(result.response->body.toString())) +
                "\n";
    } else {
        text += "[Response]: None\n";
    }
    // snprintf cuts off what does not fit in the buffer; a duration of 0.5 prints as "0.500s".
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3fs", duration);
    text += std::string("[Network Duration]: ") + seconds + "\n";
    // Decided by the error, not by the status: an answer can show a response above and still be
    // reported as a failure.
    text += "[Result]: " + (result.error ? std::string("failure: ") + result.error->what() : std::string("success"));
    return text;
}

void LoggerPlugin::requestDidResume(const http::Request& request) {
    // The options are separate bits: a raw value of 4 affects only the SEND line, 2 only the
    // RECEIVE line, and 6 both.
    const std::string argument =
        options_.contains(Options::formatRequestAscURL) ? curlCommand(request) : oneLineDescription(request);
    NetworkKit::logger().debug("SEND " + argument);
}

void LoggerPlugin::requestDidFinish(const http::Request& request, const http::DataResponse& result, double duration) {
    const std::string argument = options_.contains(Options::verbose) ? debugDescription(request, result, duration)
                                                                     : oneLineDescription(request, &result);
    NetworkKit::logger().debug("RECEIVE " + argument);
}

}  // namespace kestrova
