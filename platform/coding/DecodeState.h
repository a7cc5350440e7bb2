#pragma once
// Internal to the coding library: the state of one decoding run over a simdjson document.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <simdjson.h>

#include "platform/coding/JSONDecoder.h"

namespace coding::detail {

// One member of an object (key set) or one element of an array (key empty).
struct Entry {
    const char* key;
    std::uint32_t keyLength;
    bool plainKey;  // the key strategy leaves this key as it is
    Node value;

    std::string_view keyView() const { return {key, keyLength}; }
};

class DecodeState {
public:
    simdjson::dom::parser parser;
    DecodeOptions options{};
    Node root;
    // Members and elements of every container opened during the run, each container a range of it.
    std::vector<Entry> entries;
    // Path frames and texts that outlive the call that made them (nested containers, super decoders,
    // keys converted by a custom strategy).
    std::deque<PathFrame> frames;
    std::deque<std::string> texts;

    void reset() {
        entries.clear();
        frames.clear();
        texts.clear();
    }

    const PathFrame* keepFrame(const PathFrame* parent, std::string_view key, int index) {
        if (index < 0) key = texts.emplace_back(key);
        return &frames.emplace_back(PathFrame{parent, key, index});
    }
};

inline Node makeNode(simdjson::dom::element element) {
    static_assert(sizeof(simdjson::dom::element) == sizeof(Node::raw));
    static_assert(std::is_trivially_copyable_v<simdjson::dom::element>);
    Node node;
    std::memcpy(node.raw, &element, sizeof(node.raw));
    switch (element.type()) {
        case simdjson::dom::element_type::ARRAY: node.kind = JsonKind::array; break;
        case simdjson::dom::element_type::OBJECT: node.kind = JsonKind::object; break;
        case simdjson::dom::element_type::INT64: node.kind = JsonKind::signedInteger; break;
        case simdjson::dom::element_type::UINT64: node.kind = JsonKind::unsignedInteger; break;
        case simdjson::dom::element_type::DOUBLE: node.kind = JsonKind::floating; break;
        case simdjson::dom::element_type::STRING: node.kind = JsonKind::string; break;
        case simdjson::dom::element_type::BOOL: node.kind = JsonKind::boolean; break;
        case simdjson::dom::element_type::NULL_VALUE: node.kind = JsonKind::null; break;
    }
    return node;
}

inline simdjson::dom::element element(const Node& node) {
    simdjson::dom::element result;
    std::memcpy(static_cast<void*>(&result), node.raw, sizeof(node.raw));
    return result;
}

// What the platform's texts call a JSON value: "a string/data", "a number", "a dictionary", ...
const char* describe(JsonKind kind);

[[noreturn]] void throwTypeMismatch(const PathFrame* path, const std::string& type, JsonKind found);
[[noreturn]] void throwDataCorrupted(const PathFrame* path, std::string debugDescription);

struct DecodeAccess;

}  // namespace coding::detail
