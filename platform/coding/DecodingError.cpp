/*
 * Builds the error that decoding throws. The factories fill in what their kind carries, leave the
 * rest empty and share one constructor, which composes the message once for what() to hand out.
 */
#include "platform/coding/DecodingError.h"

namespace coding {

namespace {

// Joins the keys with dots in path order: "items" and "Index 3" give "items.Index 3".
std::string pathText(const CodingPath& path) {
    if (path.empty()) return "<root>";
    std::string text;
    for (const auto& key : path) {
        if (!text.empty()) text += '.';
        text += key.stringValue;
    }
    return text;
}

}  // namespace

DecodingError::DecodingError(Kind kind, std::string type, CodingKey key, Context context)
    : kind_(kind), type_(std::move(type)), key_(std::move(key)), context_(std::move(context)) {
    // Reads the members because the parameters have been moved from by now.
    what_ = std::string(kindName(kind_)) + " at " + pathText(context_.codingPath) + ": " + context_.debugDescription;
}

DecodingError DecodingError::typeMismatch(std::string type, Context context) {
    return DecodingError(Kind::typeMismatch, std::move(type), {}, std::move(context));
}

DecodingError DecodingError::valueNotFound(std::string type, Context context) {
    return DecodingError(Kind::valueNotFound, std::move(type), {}, std::move(context));
}

DecodingError DecodingError::keyNotFound(CodingKey key, Context context) {
    return DecodingError(Kind::keyNotFound, {}, std::move(key), std::move(context));
}

DecodingError DecodingError::dataCorrupted(Context context) {
    return DecodingError(Kind::dataCorrupted, {}, {}, std::move(context));
}

const char* kindName(DecodingError::Kind kind) {
    switch (kind) {
        case DecodingError::Kind::typeMismatch: return "typeMismatch";
        case DecodingError::Kind::valueNotFound: return "valueNotFound";
        case DecodingError::Kind::keyNotFound: return "keyNotFound";
        case DecodingError::Kind::dataCorrupted: return "dataCorrupted";
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new kind lacks a name.
    return "unknown";
}

}  // namespace coding
