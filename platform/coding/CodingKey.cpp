/*
 * Builds the steps of a coding path, prints them for error texts, and turns the linked frames used
 * during decoding into a path that owns its strings.
 */
#include "platform/coding/CodingKey.h"

#include "platform/coding/PathFrame.h"

namespace coding {

CodingKey CodingKey::index(int position) {
    return CodingKey{"Index " + std::to_string(position), position};
}

std::string CodingKey::description() const {
    if (intValue) {
        return "_JSONKey(stringValue: \"" + stringValue + "\", intValue: " + std::to_string(*intValue) + ")";
    }
    return "CodingKeys(stringValue: \"" + stringValue + "\", intValue: nil)";
}

std::vector<std::string> pathStrings(const CodingPath& path) {
    std::vector<std::string> texts;
    texts.reserve(path.size());
    for (const auto& key : path) texts.push_back(key.stringValue);
    return texts;
}

namespace detail {

// Frames link from inner to outer, so steps are gathered innermost first and reversed at the end;
// a null frame gives an empty path.
CodingPath materialise(const PathFrame* frame) {
    CodingPath path;
    for (; frame != nullptr; frame = frame->parent) {
        path.push_back(frame->index >= 0 ? CodingKey::index(frame->index) : CodingKey{std::string(frame->key), {}});
    }
    return CodingPath(path.rbegin(), path.rend());
}

}  // namespace detail
}  // namespace coding
