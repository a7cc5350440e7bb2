#pragma once
// Internal to the coding library: the streaming JSON writer behind one encoding run.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coding/JSONEncoder.h"

namespace coding::detail {

class EncodeState {
public:
    // An open place in the output: a value slot waiting for its one value, or an open object or array.
    struct Scope {
        enum class Kind : std::uint8_t { slot, object, array };
        Kind kind;
        bool hasContent;  // slot: its value has begun; object/array: unused
        std::uint32_t id;
        std::uint32_t count;  // members or elements written so far
    };

    EncodeOptions options{};
    std::string out;
    std::vector<Scope> scopes;
    std::uint32_t nextId = 0;
    std::deque<PathFrame> frames;
    std::deque<std::string> texts;
    std::string keyScratch;

    void reset() {
        out.clear();
        scopes.clear();
        nextId = 0;
        frames.clear();
        texts.clear();
    }

    const PathFrame* keepFrame(const PathFrame* parent, std::string_view key, int index) {
        if (index < 0) key = texts.emplace_back(key);
        return &frames.emplace_back(PathFrame{parent, key, index});
    }

    std::uint32_t push(Scope::Kind kind) {
        scopes.push_back(Scope{kind, false, nextId, 0});
        return nextId++;
    }

    // Throws std::logic_error unless the scope is still open.
    Scope& open(std::uint32_t depth, std::uint32_t id);
    // Finishes every scope deeper than `depth`.
    void closeAbove(std::uint32_t depth);
    // Starts the value of a slot (scopes above it finished); throws std::logic_error when it has one.
    void beginValue(std::uint32_t depth, std::uint32_t id);

    void writeString(std::string_view text);
    void writeKey(std::string_view key, bool rawKey);
};

struct EncodeAccess;

}  // namespace coding::detail
