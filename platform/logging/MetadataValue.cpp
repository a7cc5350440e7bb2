/*
 * Renders metadata as text by recursion: a list or map describes its elements in turn, down to
 * plain strings.
 */
#include "platform/logging/MetadataValue.h"

namespace logging {

std::string MetadataValue::description() const {
    if (isString()) return string();
    // An empty list and an empty map both come out as "[]".
    std::string text = "[";
    bool first = true;
    if (isList()) {
        for (const auto& element : list()) {
            if (!first) text += ", ";
            first = false;
            text += element.description();
        }
    } else {
        for (const auto& [key, element] : map()) {
            if (!first) text += ", ";
            first = false;
            text += key + ": " + element.description();
        }
    }
    return text + "]";
}

std::string describe(const Metadata& metadata) {
    std::string text;
    for (const auto& [key, value] : metadata) {
        // Each pair adds at least its '=', so non-empty text means a pair precedes this one.
        if (!text.empty()) text += ' ';
        text += key + "=" + value.description();
    }
    return text;
}

}  // namespace logging
