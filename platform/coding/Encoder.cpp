/*
 * Streams JSON into the state's output text while a stack of scopes records what is still open. A
 * handle names its scope by depth, the index in that stack, and by id, so it is rejected once its
 * scope has closed, even if another scope now has the same depth. Encoders write into slots, which
 * take one value; containers write members or elements, and starting one first closes whatever the
 * previous one left open. Closing brackets are therefore written late, by closeAbove, not by the
 * containers.
 */
#include "platform/coding/Encoder.h"

#include <stdexcept>

#include "platform/coding/EncodeState.h"
#include "platform/coding/KeyConversion.h"

namespace coding {

namespace detail {

// Ids are not reused within a run: if the object at depth 2 with id 2 has closed and an array with
// id 3 took its place, the old handle fails here although its depth exists.
EncodeState::Scope& EncodeState::open(std::uint32_t depth, std::uint32_t id) {
    if (depth >= scopes.size() || scopes[depth].id != id) {
        throw std::logic_error("coding: a container was written to after its parent moved on");
    }
    return scopes[depth];
}

// Keeps scopes 0 to `depth`, so passing a slot's depth minus one closes the slot too. Innermost
// scopes go first, which keeps the brackets properly nested.
void EncodeState::closeAbove(std::uint32_t depth) {
    while (scopes.size() > depth + 1) {
        const Scope& scope = scopes.back();
        switch (scope.kind) {
            case Scope::Kind::object: out += '}'; break;
            case Scope::Kind::array: out += ']'; break;
            case Scope::Kind::slot:
                // Without this, a slot that got no value would leave a key or comma with nothing
                // after it.
                if (!scope.hasContent) out += "{}";
                break;
        }
        scopes.pop_back();
    }
}

void EncodeState::beginValue(std::uint32_t depth, std::uint32_t id) {
    Scope& slot = open(depth, id);
    if (slot.kind != Scope::Kind::slot || slot.hasContent) {
        throw std::logic_error("coding: a second value was encoded into one place");
    }
    closeAbove(depth);
    // Refuses a second value from now on and keeps closeAbove from adding "{}" after this one.
    scopes[depth].hasContent = true;
}

void EncodeState::writeString(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // Bytes that need no escape are copied in runs: for a"b the quote at index 1 flushes a, the
    // run restarts at 2, and the final append adds b.
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // As a signed char, a UTF-8 byte from 0x80 up would be negative, pass for a control
        // character and be escaped.
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, runStart, i - runStart);
        runStart = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
        }
    }
    out.append(text, runStart, text.size() - runStart);
    out += '"';
}

void EncodeState::writeKey(std::string_view key, bool rawKey) {
    if (rawKey) {
        writeString(key);
    } else {
        switch (options.keys->kind) {
            case KeyEncodingStrategy::Kind::useDefaultKeys: writeString(key); break;
            case KeyEncodingStrategy::Kind::convertToSnakeCase:
                keyScratch = convertToSnakeCase(key);
                writeString(keyScratch);
                break;
            case KeyEncodingStrategy::Kind::custom:
                keyScratch = options.keys->custom(key);
                writeString(keyScratch);
                break;
        }
    }
    out += ':';
}

KeyedEncodingContainer EncodeAccess::rawContainer(Encoder& encoder) {
    EncodeState& state = *encoder.state_;
    state.beginValue(encoder.depth_, encoder.id_);
    state.out += '{';
    // beginValue left the slot on top of the stack, so the object lands at exactly depth_ + 1.
    std::uint32_t id = state.push(EncodeState::Scope::Kind::object);
    return KeyedEncodingContainer(encoder.state_, encoder.path_, encoder.depth_ + 1, id, true);
}

// `json` is copied without escaping, so it must already be the valid text of one value.
void EncodeAccess::writeScalar(Encoder& encoder, std::string_view json) {
    encoder.state_->beginValue(encoder.depth_, encoder.id_);
    encoder.state_->out += json;
}

void EncodeAccess::writeString(Encoder& encoder, std::string_view text) {
    encoder.state_->beginValue(encoder.depth_, encoder.id_);
    encoder.state_->writeString(text);
}

}  // namespace detail

using detail::EncodeState;
using Scope = EncodeState::Scope;

// ---- Encoder ----------------------------------------------------------------------------------------

CodingPath Encoder::codingPath() const { return detail::materialise(path_); }

const UserInfo& Encoder::userInfo() const { return *state_->options.userInfo; }

KeyedEncodingContainer Encoder::container() {
    EncodeState& state = *state_;
    state.open(depth_, id_);
    // Asked again while its object is still open: the same container.
    if (state.scopes.size() > depth_ + 1 && state.scopes[depth_ + 1].kind == Scope::Kind::object) {
        return KeyedEncodingContainer(state_, path_, depth_ + 1, state.scopes[depth_ + 1].id, false);
    }
    // Throws if the slot already holds an array or a scalar, since its content flag is set.
    state.beginValue(depth_, id_);
    state.out += '{';
    std::uint32_t id = state.push(Scope::Kind::object);
    return KeyedEncodingContainer(state_, path_, depth_ + 1, id, false);
}

UnkeyedEncodingContainer Encoder::unkeyedContainer() {
    EncodeState& state = *state_;
    state.open(depth_, id_);
    if (state.scopes.size() > depth_ + 1 && state.scopes[depth_ + 1].kind == Scope::Kind::array) {
        return UnkeyedEncodingContainer(state_, path_, depth_ + 1, state.scopes[depth_ + 1].id);
    }
    state.beginValue(depth_, id_);
    state.out += '[';
    std::uint32_t id = state.push(Scope::Kind::array);
    return UnkeyedEncodingContainer(state_, path_, depth_ + 1, id);
}

// Writes nothing yet: the container holds a copy of this handle, and the slot still closes as "{}"
// if no value follows.
SingleValueEncodingContainer Encoder::singleValueContainer() { return SingleValueEncodingContainer(*this); }

void SingleValueEncodingContainer::encodeNil() {
    detail::EncodeAccess::writeScalar(encoder_, "null");
}

// ---- KeyedEncodingContainer -------------------------------------------------------------------------

CodingPath KeyedEncodingContainer::codingPath() const { return detail::materialise(path_); }

namespace {
// Writes the separator and the key of a new member of an open object.
void startMember(EncodeState& state, std::uint32_t depth, std::uint32_t id, std::string_view key, bool rawKey) {
    // The reference survives closeAbove, which pops only scopes above this one. A push could
    // reallocate the vector, so callers push after this function returns.
    Scope& scope = state.open(depth, id);
    state.closeAbove(depth);
    if (scope.count++ > 0) state.out += ',';
    state.writeKey(key, rawKey);
}

void startElement(EncodeState& state, std::uint32_t depth, std::uint32_t id) {
    Scope& scope = state.open(depth, id);
    state.closeAbove(depth);
    if (scope.count++ > 0) state.out += ',';
}
}  // namespace

// `frame` lives on the stack of the calling encode(), so the returned encoder must not outlive
// that call.
Encoder KeyedEncodingContainer::beginMember(std::string_view key, const detail::PathFrame* frame) {
    startMember(*state_, depth_, id_, key, rawKeys_);
    std::uint32_t id = state_->push(Scope::Kind::slot);
    return Encoder(state_, frame, depth_ + 1, id);
}

void KeyedEncodingContainer::endValue(const Encoder& sub) {
    // Throws when the value's encode function wrote through the parent container and so closed
    // this slot.
    state_->open(sub.depth_, sub.id_);
    // Minus one removes the slot itself: with the slot at depth 3, scopes 0 to 2 remain.
    state_->closeAbove(sub.depth_ - 1);
}

void KeyedEncodingContainer::encodeNil(std::string_view key) {
    startMember(*state_, depth_, id_, key, rawKeys_);
    state_->out += "null";
}

// The returned handle outlives this call, so keepFrame stores the path frame and a copy of the key
// in the state.
KeyedEncodingContainer KeyedEncodingContainer::nestedContainer(std::string_view key) {
    startMember(*state_, depth_, id_, key, rawKeys_);
    state_->out += '{';
    std::uint32_t id = state_->push(Scope::Kind::object);
    return KeyedEncodingContainer(state_, state_->keepFrame(path_, key, -1), depth_ + 1, id, false);
}

UnkeyedEncodingContainer KeyedEncodingContainer::nestedUnkeyedContainer(std::string_view key) {
    startMember(*state_, depth_, id_, key, rawKeys_);
    state_->out += '[';
    std::uint32_t id = state_->push(Scope::Kind::array);
    return UnkeyedEncodingContainer(state_, state_->keepFrame(path_, key, -1), depth_ + 1, id);
}

// The slot is still open on return; the next write through the parent closes it.
Encoder KeyedEncodingContainer::superEncoder(std::string_view key) {
    startMember(*state_, depth_, id_, key, rawKeys_);
    std::uint32_t id = state_->push(Scope::Kind::slot);
    return Encoder(state_, state_->keepFrame(path_, key, -1), depth_ + 1, id);
}

// ---- UnkeyedEncodingContainer -----------------------------------------------------------------------

CodingPath UnkeyedEncodingContainer::codingPath() const { return detail::materialise(path_); }

// The count lives in the array's scope, not in this handle, so asking after the array has closed
// throws.
int UnkeyedEncodingContainer::count() const { return static_cast<int>(state_->open(depth_, id_).count); }

Encoder UnkeyedEncodingContainer::beginElement(const detail::PathFrame* frame) {
    startElement(*state_, depth_, id_);
    std::uint32_t id = state_->push(Scope::Kind::slot);
    return Encoder(state_, frame, depth_ + 1, id);
}

void UnkeyedEncodingContainer::endValue(const Encoder& sub) {
    state_->open(sub.depth_, sub.id_);
    state_->closeAbove(sub.depth_ - 1);
}

void UnkeyedEncodingContainer::encodeNil() {
    startElement(*state_, depth_, id_);
    state_->out += "null";
}

KeyedEncodingContainer UnkeyedEncodingContainer::nestedContainer() {
    // Read before startElement raises the count, so path indexes start at zero: the third element
    // gets 2.
    int index = count();
    startElement(*state_, depth_, id_);
    state_->out += '{';
    std::uint32_t id = state_->push(Scope::Kind::object);
    return KeyedEncodingContainer(state_, state_->keepFrame(path_, {}, index), depth_ + 1, id, false);
}

UnkeyedEncodingContainer UnkeyedEncodingContainer::nestedUnkeyedContainer() {
    int index = count();
    startElement(*state_, depth_, id_);
    state_->out += '[';
    std::uint32_t id = state_->push(Scope::Kind::array);
    return UnkeyedEncodingContainer(state_, state_->keepFrame(path_, {}, index), depth_ + 1, id);
}

Encoder UnkeyedEncodingContainer::superEncoder() {
    int index = count();
    startElement(*state_, depth_, id_);
    std::uint32_t id = state_->push(Scope::Kind::slot);
    // With an index of zero or more, keepFrame stores no key text.
    return Encoder(state_, state_->keepFrame(path_, {}, index), depth_ + 1, id);
}

}  // namespace coding
