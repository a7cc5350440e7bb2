/*
 * Converts a decoding error into a numbered failure with a dictionary of details for logging or
 * display. The constructor picks the code and the entries from the error's kind, then composes the
 * what text; text and texts read the entries back by key and by stored type. Which keys exist
 * depends on the kind, so readers must expect an empty result.
 */
#include "NetworkKit/DecodingFail.h"

namespace kestrova {

// Gives ["a", "b"] for a and b, and [] for an empty list.
std::string DecodingFail::listText(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The separator goes before each element but the first, so none trails at the end.
        if (i > 0) out += ", ";
        out += "\"" + texts[i] + "\"";
    }
    return out + "]";
}

DecodingFail::DecodingFail(const coding::DecodingError& error, const std::string& path) {
    using Kind = coding::DecodingError::Kind;
    // The path to the failing value as plain strings, used both as a stored list and, through
    // listText, inside the messages.
    const auto codingKeys = coding::pathStrings(error.codingPath());
    switch (error.kind()) {
        case Kind::keyNotFound:
            // With key token and path /v3/token_to_session the message reads: CodingKey token not
            // found for path /v3/token_to_session. The coding path is not stored for this kind, so
            // texts finds no entry under codingKeysKey.
            code_ = 0;
            userInfo_ = {{apiPathKey, path},
                         {missingKeyKey, error.key().stringValue},
                         {debugDescriptionKey, error.debugDescription()},
                         {localizedDescriptionKey,
                          "CodingKey " + error.key().stringValue + " not found for path " + path}};
            break;
        case Kind::valueNotFound:
            code_ = 1;
            userInfo_ = {{apiPathKey, path},
                         {codingKeysKey, codingKeys},
                         {valueTypeKey, error.type()},
                         {debugDescriptionKey, error.debugDescription()},
                         {localizedDescriptionKey,
                          "Value Type " + error.type() + " not found for coding keys " + listText(codingKeys)}};
            break;
        case Kind::dataCorrupted:
            // Neither a key nor a type is stored here; the debug description is the only detail
            // about the cause.
            code_ = 2;
            userInfo_ = {{apiPathKey, path},
                         {localizedDescriptionKey, std::string("Data corrupted")},
                         {debugDescriptionKey, error.debugDescription()}};
            break;
        case Kind::typeMismatch:
            code_ = 3;
            userInfo_ = {{apiPathKey, path},
                         {codingKeysKey, codingKeys},
                         {valueTypeKey, error.type()},
                         {debugDescriptionKey, error.debugDescription()},
                         {localizedDescriptionKey,
                          "Type " + error.type() + " missmatch for coding keys " + listText(codingKeys)}};
            break;
        default:
            // For a kind not listed above only the message is stored, so even the API path is
            // absent from the details.
            code_ = -1;
            userInfo_ = {{localizedDescriptionKey, std::string("Unknown error")}};
            break;
    }
    // Composed after the switch because it includes the code chosen there.
    what_ = domain_ + " " + std::to_string(code_) + ": " + localizedDescription();
}

std::optional<std::string> DecodingFail::text(const std::string& key) const {
    auto it = userInfo_.find(key);
    if (it == userInfo_.end()) return std::nullopt;
    // An entry that holds a list gives an empty result here, just like a missing key; texts is the
    // counterpart for lists.
    if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::nullopt;
}

std::optional<std::vector<std::string>> DecodingFail::texts(const std::string& key) const {
    auto it = userInfo_.find(key);
    if (it == userInfo_.end()) return std::nullopt;
    // Of the entries set above, only codingKeysKey is filled from a list, and only for codes 1 and
    // 3.
    if (const auto* s = std::get_if<std::vector<std::string>>(&it->second)) return *s;
    return std::nullopt;
}

}  // namespace kestrova
