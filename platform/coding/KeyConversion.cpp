#include "platform/coding/KeyConversion.h"

namespace coding {

namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char toLower(char c) { return isUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
char toUpper(char c) { return isLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// The part of a snake_case key between its leading and trailing underscores, when it has an inner
// underscore; otherwise the key is used unchanged.
struct SnakeParts {
    std::size_t first = 0;  // first non-underscore
    std::size_t last = 0;   // one past the last non-underscore
    bool convertible = false;
};

SnakeParts snakeParts(std::string_view key) {
    SnakeParts parts;
    parts.first = key.find_first_not_of('_');
    if (parts.first == std::string_view::npos) return parts;
    parts.last = key.find_last_not_of('_') + 1;
    parts.convertible = key.substr(parts.first, parts.last - parts.first).find('_') != std::string_view::npos;
    return parts;
}

// Feeds the converted characters of the inner part to `emit`, stopping early when it returns false.
template <class Emit>
bool convertInner(std::string_view inner, Emit&& emit) {
    bool firstPart = true;
    bool partStart = true;
    for (char c : inner) {
        if (c == '_') {
            firstPart = false;
            partStart = true;
            continue;
        }
        char out = (!firstPart && partStart) ? toUpper(c) : toLower(c);
        partStart = false;
        if (!emit(out)) return false;
    }
    return true;
}

}  // namespace

std::string convertToSnakeCase(std::string_view key) {
    std::string result;
    result.reserve(key.size() + 4);
    for (std::size_t i = 0; i < key.size(); ++i) {
        char c = key[i];
        if (i > 0 && isUpper(c)) {
            bool runContinues = isUpper(key[i - 1]);
            bool lastOfRunBeforeLower = runContinues && i + 1 < key.size() && isLower(key[i + 1]);
            if (!runContinues || lastOfRunBeforeLower) result += '_';
        }
        result += toLower(c);
    }
    return result;
}

std::string convertFromSnakeCase(std::string_view key) {
    SnakeParts parts = snakeParts(key);
    if (!parts.convertible) return std::string(key);
    std::string result(key.substr(0, parts.first));
    convertInner(key.substr(parts.first, parts.last - parts.first), [&](char c) {
        result += c;
        return true;
    });
    result += key.substr(parts.last);
    return result;
}

bool fromSnakeCaseEquals(std::string_view wireKey, std::string_view key) {
    SnakeParts parts = snakeParts(wireKey);
    if (!parts.convertible) return wireKey == key;
    // The converted key is shorter by its inner underscores; compare as it is produced.
    if (key.size() >= wireKey.size()) return false;
    if (key.substr(0, parts.first) != wireKey.substr(0, parts.first)) return false;
    std::size_t position = parts.first;
    bool same = convertInner(wireKey.substr(parts.first, parts.last - parts.first), [&](char c) {
        return position < key.size() && key[position++] == c;
    });
    return same && key.substr(position) == wireKey.substr(parts.last);
}

}  // namespace coding
