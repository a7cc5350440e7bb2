/*
 * Opens parsed JSON nodes as keyed and unkeyed containers and raises decoding errors with their
 * path and text. Opening a container checks the node's kind, appends its members or elements to
 * the entries of the shared DecodeState, and returns a container holding its index range there.
 * Look-ups by key scan the tags of that range, while an unkeyed container steps through it with
 * current_. A later opening may move the entries, so nodes are copied out first and ranges are
 * indexes, not pointers. Paths are chains of frames, turned into a CodingPath when an error is
 * built.
 */
#include "platform/coding/Decoder.h"

#include <algorithm>
#include <cstring>

#include "platform/coding/DecodeState.h"
#include "platform/coding/KeyConversion.h"

namespace coding {

namespace detail {

// Booleans share the wording of numbers, so asking for an object where the document has true
// reports "found a number". The return after the switch covers a kind that is none of the listed
// values.
const char* describe(JsonKind kind) {
    switch (kind) {
        case JsonKind::null: return "a null value";
        case JsonKind::boolean:
        case JsonKind::signedInteger:
        case JsonKind::unsignedInteger:
        case JsonKind::floating: return "a number";
        case JsonKind::string: return "a string/data";
        case JsonKind::array: return "an array";
        case JsonKind::object: return "a dictionary";
    }
    return "a value";
}

// The path is copied out of the frames before the throw, because frames may live on the stack that
// the exception unwinds. An object where an array was wanted gives "Expected to decode Array<Any>
// but found a dictionary instead."
void throwTypeMismatch(const PathFrame* path, const std::string& type, JsonKind found) {
    throw DecodingError::typeMismatch(
        type, {materialise(path), "Expected to decode " + type + " but found " + describe(found) + " instead."});
}

void throwDataCorrupted(const PathFrame* path, std::string debugDescription) {
    throw DecodingError::dataCorrupted({materialise(path), std::move(debugDescription)});
}

// The three contexts differ only in wording: "value" follows the type for a keyed null, and "null
// value" replaces "null" for a single value.
void throwValueNotFound(const PathFrame* path, const std::string& type, NullContext context) {
    std::string text;
    switch (context) {
        case NullContext::keyed: text = "Expected " + type + " value but found null instead."; break;
        case NullContext::unkeyed: text = "Expected " + type + " but found null instead."; break;
        case NullContext::singleValue: text = "Expected " + type + " but found null value instead."; break;
    }
    throw DecodingError::valueNotFound(type, {materialise(path), std::move(text)});
}

namespace {

// The two container names go into the valueNotFound errors, for a null or an exhausted array; the
// dictionary and array names go into type mismatches.
const std::string kKeyedContainerType = "KeyedDecodingContainer<CodingKeys>";
const std::string kUnkeyedContainerType = "UnkeyedDecodingContainer";
const std::string kDictionaryType = "Dictionary<String, Any>";
const std::string kArrayType = "Array<Any>";

// The number of members or elements; the document stores it saturated at 2^24 - 1.
template <class Container>
std::size_t countOf(const Container& container) {
    std::size_t count = container.size();
    // Below the cap the stored size is exact; at the cap it may stand for more, so the container
    // is walked. appendElements writes through a bare pointer into the room this count gives, so
    // it must not be too small.
    if (count < 0xFFFFFF) return count;
    count = 0;
    for (auto it = container.begin(); it != container.end(); ++it) ++count;
    return count;
}

// The members of an object, appended to the run's entries; returns their range. Under the
// snake_case strategy each key is converted here, once, so that look-ups compare plain texts.
std::pair<std::uint32_t, std::uint32_t> appendMembers(DecodeState& state, const Node& node, bool rawKeys) {
    // The unchecked access relies on the callers, which all test for JsonKind::object first.
    auto object = element(node).get_object().value_unsafe();
    auto begin = static_cast<std::uint32_t>(state.entries.size());
    // With rawKeys the strategy is not consulted at all, and every key is compared as written.
    auto strategy = rawKeys ? KeyDecodingStrategy::Kind::useDefaultKeys : state.options.keys->kind;
    const std::size_t needed = begin + countOf(object);
    if (state.entries.capacity() < needed) {
        // At least doubling keeps a run of small containers from moving all entries each time:
        // with a capacity of 100 and 103 needed, 200 are reserved. The first pass then appends
        // without reallocating.
        state.entries.reserve(std::max(needed, 2 * state.entries.capacity()));
        state.tags.reserve(state.entries.capacity());
    }
    // The keys lie in the document's string buffer among the texts of the members, mostly out of
    // cache after a large parse: a first pass over the tape asks for every one of them, a second
    // reads them. A key is stored as its length (32 bits) followed by its characters.
    for (auto it = object.begin(); it != object.end(); ++it) {
        const char* key = it.key_c_str();
        __builtin_prefetch(key - sizeof(std::uint32_t));
        Entry& entry = state.entries.emplace_back();
        // A placeholder that the second pass replaces for every member except those of the
        // otherSnake form.
        state.tags.push_back(kNoTag);
        entry.key = key;
        const auto value = it.value();
        entry.value = makeNode(value);
        // A text member's characters follow its key; the start of a longer one is asked for too.
        if (entry.value.kind == JsonKind::string) __builtin_prefetch(value.get_c_str().value_unsafe());
    }
    for (auto index = begin; index < state.entries.size(); ++index) {
        Entry& entry = state.entries[index];
        std::uint64_t& tag = state.tags[index];
        std::uint32_t keyLength;
        // The stored length is used rather than a search for a terminator, so a key containing a
        // zero character keeps its full length. Copying the bytes avoids assuming that the prefix
        // is aligned.
        std::memcpy(&keyLength, entry.key - sizeof keyLength, sizeof keyLength);
        std::string_view key(entry.key, keyLength);
        // The converted text is owned by state.texts, a deque whose strings stay in place as it
        // grows, so the view lasts until the run is reset. From here on the entry knows only the
        // converted name.
        if (strategy == KeyDecodingStrategy::Kind::custom) key = state.texts.emplace_back(state.options.keys->custom(key));
        entry.key = key.data();
        entry.keyLength = static_cast<std::uint32_t>(key.size());
        entry.form = KeyForm::plain;
        entry.matchKey = key.data();
        // An empty key skips this branch, as front() and back() need a character; it ends up plain
        // with tag 0.
        if (strategy == KeyDecodingStrategy::Kind::convertFromSnakeCase && !key.empty()) {
            if (key.front() == '_' || key.back() == '_') {
                // The tag stays kNoTag, which sends find() to the general comparison for this
                // member.
                entry.form = KeyForm::otherSnake;
                continue;
            }
            KeyCache::Slot* slot = nullptr;
            if (key.size() <= KeyCache::kLongestKey) {
                slot = &state.keyCache.slot(key);
                const bool hit = KeyCache::holds(*slot, key);
                state.keyCache.count(hit);
                if (hit) {
                    entry.form = slot->converted ? KeyForm::converted : KeyForm::plain;
                    // Pointing into the slot is sound because a filled slot is not rewritten
                    // during a run. An unconverted name keeps pointing at the key itself.
                    if (slot->converted) entry.matchKey = slot->text;
                    tag = slot->tag;
                    continue;
                }
                // Overwriting the slot would change the text under entries that already point to
                // it, so this name is converted without being cached.
                if (slot->length != 0) slot = nullptr;  // taken by another name: left as it is
            }
            // The result is never longer than the wire key, so key.size() characters are enough
            // room.
            char* converted = state.keyText.space(key.size());
            const std::size_t length = convertSimpleSnake(key, converted);
            // Each underscore drops one character: "user_name" (9) becomes "userName" (8). Equal
            // lengths therefore mean no underscore, and the output, which is lower-cased
            // throughout, is discarded so that a wire key "userName" keeps its capital.
            const bool isConverted = length != key.size();  // else no underscore: compared as written
            // For "user_name" one character goes back and eight stay; without an underscore all
            // the space is returned.
            state.keyText.giveBack(key.size() - (isConverted ? length : 0));
            if (isConverted) {
                entry.form = KeyForm::converted;
                entry.matchKey = converted;
            }
            tag = keyTag(entry.matchKey, length);
            // The slot is filled last, with the wire name as its identity and the tag ready for
            // the next hit. The text is left unset when nothing was converted, since a hit then
            // does not read it.
            if (slot != nullptr) {
                slot->length = static_cast<std::uint32_t>(key.size());
                slot->converted = isConverted;
                slot->tag = tag;
                std::memcpy(slot->wire, key.data(), key.size());
                if (isConverted) std::memcpy(slot->text, converted, length);
            }
            continue;
        }
        tag = keyTag(key.data(), key.size());
    }
    return {begin, static_cast<std::uint32_t>(state.entries.size())};
}

std::pair<std::uint32_t, std::uint32_t> appendElements(DecodeState& state, const Node& node) {
    auto array = element(node).get_array().value_unsafe();
    auto begin = static_cast<std::uint32_t>(state.entries.size());
    // The resize comes before the data pointer is taken, as it may move the entries.
    state.entries.resize(begin + countOf(array));
    state.tags.resize(state.entries.size(), kNoTag);
    Entry* out = state.entries.data() + begin;
    for (auto value : array) *out++ = Entry{nullptr, nullptr, 0, KeyForm::plain, makeNode(value)};
    return {begin, static_cast<std::uint32_t>(state.entries.size())};
}

// The platform's way of naming a key in texts; with snake_case conversion it also shows the wire form.
std::string keyDescription(const DecodeState& state, std::string_view key, bool rawKeys) {
    CodingKey codingKey{std::string(key), {}};
    std::string original(key);
    std::string text = codingKey.description() + " (\"" + original + "\")";
    if (rawKeys || state.options.keys->kind != KeyDecodingStrategy::Kind::convertFromSnakeCase) return text;
    std::string converted = convertToSnakeCase(original);
    if (converted == original) return text;
    std::string roundTrip = convertFromSnakeCase(converted);
    if (roundTrip == original) return text + ", converted to " + converted;
    return text + ", with divergent representation " + roundTrip + ", converted to " + converted;
}

}  // namespace

}  // namespace detail

using detail::DecodeState;
using detail::JsonKind;
using detail::KeyForm;
using detail::Node;
using detail::PathFrame;

// ---- Decoder ----------------------------------------------------------------------------------------

const UserInfo& Decoder::userInfo() const { return *state_->options.userInfo; }

// Null is tested before the general kind check so that it raises valueNotFound rather than a type
// mismatch. Each call appends the members afresh, so two containers from one decoder have separate
// ranges.
KeyedDecodingContainer Decoder::container() const {
    if (node_.kind == JsonKind::null) {
        throw DecodingError::valueNotFound(
            detail::kKeyedContainerType, {codingPath(), "Cannot get keyed decoding container -- found null value instead."});
    }
    if (node_.kind != JsonKind::object) detail::throwTypeMismatch(path_, detail::kDictionaryType, node_.kind);
    auto [begin, end] = detail::appendMembers(*state_, node_, false);
    return KeyedDecodingContainer(state_, path_, begin, end, false);
}

UnkeyedDecodingContainer Decoder::unkeyedContainer() const {
    if (node_.kind == JsonKind::null) {
        throw DecodingError::valueNotFound(
            detail::kUnkeyedContainerType, {codingPath(), "Cannot get unkeyed decoding container -- found null value instead."});
    }
    if (node_.kind != JsonKind::array) detail::throwTypeMismatch(path_, detail::kArrayType, node_.kind);
    auto [begin, end] = detail::appendElements(*state_, node_);
    return UnkeyedDecodingContainer(state_, path_, begin, end);
}

// Returns the error for the caller to throw, located at the container's own path.
DecodingError SingleValueDecodingContainer::dataCorruptedError(std::string debugDescription) const {
    return DecodingError::dataCorrupted({codingPath(), std::move(debugDescription)});
}

namespace detail {
// Opens the object with its keys untouched by the strategy, and marks the container so that its
// error texts leave out the conversion. Containers nested in it pass false and follow the strategy
// again.
KeyedDecodingContainer DecodeAccess::rawContainer(const Decoder& decoder) {
    const Node& node = decoder.node_;
    if (node.kind == JsonKind::null) {
        throw DecodingError::valueNotFound(
            kKeyedContainerType, {decoder.codingPath(), "Cannot get keyed decoding container -- found null value instead."});
    }
    if (node.kind != JsonKind::object) throwTypeMismatch(decoder.path_, kDictionaryType, node.kind);
    auto [begin, end] = appendMembers(*decoder.state_, node, true);
    return KeyedDecodingContainer(decoder.state_, decoder.path_, begin, end, true);
}
}  // namespace detail

// ---- KeyedDecodingContainer -------------------------------------------------------------------------

const Node* KeyedDecodingContainer::find(std::string_view key) const {
    const detail::Entry* entries = state_->entries.data();
    const std::uint64_t* tags = state_->tags.data();
    const std::uint64_t tag = detail::keyTag(key.data(), key.size());
    // The first match from the cursor on, wrapping around to the start of the object.
    auto match = [&](std::uint32_t index) {
        // A tag contains the length, so equal tags mean equal lengths and equalKeys can compare
        // key.size() characters of both. For "id" the tag is 0x26469: length 2, then 'd' and 'i'.
        // Equal tags alone prove nothing about the middle characters.
        if (tags[index] == tag) return detail::equalKeys(entries[index].matchKey, key.data(), key.size());
        return tags[index] == detail::kNoTag && entries[index].form == KeyForm::otherSnake &&
               fromSnakeCaseEquals(entries[index].keyView(), key);
    };
    auto found = [&](std::uint32_t index) {
        cursor_ = index + 1 == end_ ? begin_ : index + 1;
        return &entries[index].value;
    };
    for (std::uint32_t index = cursor_; index < end_; ++index)
        if ((tags[index] == tag || tags[index] == detail::kNoTag) && match(index)) return found(index);
    // Covers just the members before the cursor, so a miss tests each member once.
    for (std::uint32_t index = begin_; index < cursor_; ++index)
        if ((tags[index] == tag || tags[index] == detail::kNoTag) && match(index)) return found(index);
    return nullptr;
}

// The path is that of the container; the missing key travels separately and is not a step of it.
void KeyedDecodingContainer::throwKeyNotFound(std::string_view key) const {
    throw DecodingError::keyNotFound(
        CodingKey{std::string(key), {}},
        {codingPath(), "No value associated with key " + detail::keyDescription(*state_, key, rawKeys_) + "."});
}

std::vector<std::string> KeyedDecodingContainer::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(end_ - begin_);
    for (std::uint32_t i = begin_; i < end_; ++i) {
        const detail::Entry& entry = state_->entries[i];
        // The converted form is computed again from the wire key, because keyLength counts the
        // wire characters and the length of matchKey is not stored.
        keys.push_back(entry.form != detail::KeyForm::plain ? convertFromSnakeCase(entry.keyView())
                                                           : std::string(entry.keyView()));
    }
    return keys;
}

// A missing key throws; it is not treated as null.
bool KeyedDecodingContainer::decodeNil(std::string_view key) const {
    const Node* node = find(key);
    if (node == nullptr) throwKeyNotFound(key);
    return node->kind == JsonKind::null;
}

KeyedDecodingContainer KeyedDecodingContainer::nestedContainer(std::string_view key) const {
    const Node* found = find(key);
    if (found == nullptr) {
        throw DecodingError::keyNotFound(
            CodingKey{std::string(key), {}},
            {codingPath(), "Cannot get KeyedDecodingContainer<CodingKeys> -- no value found for key " +
                               detail::keyDescription(*state_, key, rawKeys_)});
    }
    // Copied because appendMembers may reallocate the entries that found points into.
    Node node = *found;
    // The returned container outlives this call and perhaps the caller's key, so both frame and
    // key text are kept in the state. The mismatch below then names the key in its path, whereas
    // the missing-key error above stops at the container.
    const PathFrame* path = state_->keepFrame(path_, key, -1);
    if (node.kind != JsonKind::object) detail::throwTypeMismatch(path, detail::kDictionaryType, node.kind);
    auto [begin, end] = detail::appendMembers(*state_, node, false);
    return KeyedDecodingContainer(state_, path, begin, end, false);
}

UnkeyedDecodingContainer KeyedDecodingContainer::nestedUnkeyedContainer(std::string_view key) const {
    const Node* found = find(key);
    if (found == nullptr) {
        throw DecodingError::keyNotFound(
            CodingKey{std::string(key), {}},
            {codingPath(), "Cannot get UnkeyedDecodingContainer -- no value found for key " +
                               detail::keyDescription(*state_, key, rawKeys_)});
    }
    Node node = *found;
    const PathFrame* path = state_->keepFrame(path_, key, -1);
    if (node.kind != JsonKind::array) detail::throwTypeMismatch(path, detail::kArrayType, node.kind);
    auto [begin, end] = detail::appendElements(*state_, node);
    return UnkeyedDecodingContainer(state_, path, begin, end);
}

Decoder KeyedDecodingContainer::superDecoder(std::string_view key) const {
    const Node* found = find(key);
    // A missing key is no error here: the decoder gets a default Node, and its path still ends in
    // the key.
    Node node = found != nullptr ? *found : Node{};
    return Decoder(state_, node, state_->keepFrame(path_, key, -1));
}

DecodingError KeyedDecodingContainer::dataCorruptedError(std::string_view key, std::string debugDescription) const {
    // A frame on the stack is enough, since materialise copies its text before this returns.
    PathFrame frame{path_, key, -1};
    return DecodingError::dataCorrupted({detail::materialise(&frame), std::move(debugDescription)});
}

// ---- UnkeyedDecodingContainer -----------------------------------------------------------------------

const Node& UnkeyedDecodingContainer::element(std::string (*type)()) const {
    if (isAtEnd()) {
        PathFrame frame{path_, {}, currentIndex()};
        throw DecodingError::valueNotFound(type(), {detail::materialise(&frame), "Unkeyed container is at end."});
    }
    return state_->entries[current_].value;
}

bool UnkeyedDecodingContainer::decodeNil() {
    // A value other than null is left in place for the next decode call; only a null is consumed.
    if (element([] { return std::string("Optional<Any>"); }).kind != JsonKind::null) return false;
    ++current_;
    return true;
}

KeyedDecodingContainer UnkeyedDecodingContainer::nestedContainer() {
    if (isAtEnd()) {
        PathFrame frame{path_, {}, currentIndex()};
        throw DecodingError::valueNotFound(detail::kKeyedContainerType,
                                           {detail::materialise(&frame), "Cannot get nested keyed container -- unkeyed container is at end."});
    }
    Node node = state_->entries[current_].value;
    // The frame takes its index before current_ moves on, so the path names this element.
    const PathFrame* path = state_->keepFrame(path_, {}, currentIndex());
    if (node.kind == JsonKind::null) {
        throw DecodingError::valueNotFound(detail::kKeyedContainerType,
                                           {detail::materialise(path), "Cannot get keyed decoding container -- found null value instead."});
    }
    if (node.kind != JsonKind::object) detail::throwTypeMismatch(path, detail::kDictionaryType, node.kind);
    auto [begin, end] = detail::appendMembers(*state_, node, false);
    // Reached only after the checks have passed, so a failed attempt leaves the element current
    // and it can be tried as another type.
    ++current_;
    return KeyedDecodingContainer(state_, path, begin, end, false);
}

UnkeyedDecodingContainer UnkeyedDecodingContainer::nestedUnkeyedContainer() {
    if (isAtEnd()) {
        PathFrame frame{path_, {}, currentIndex()};
        throw DecodingError::valueNotFound(detail::kUnkeyedContainerType,
                                           {detail::materialise(&frame), "Cannot get nested unkeyed container -- unkeyed container is at end."});
    }
    Node node = state_->entries[current_].value;
    const PathFrame* path = state_->keepFrame(path_, {}, currentIndex());
    if (node.kind == JsonKind::null) {
        throw DecodingError::valueNotFound(detail::kUnkeyedContainerType,
                                           {detail::materialise(path), "Cannot get unkeyed decoding container -- found null value instead."});
    }
    if (node.kind != JsonKind::array) detail::throwTypeMismatch(path, detail::kArrayType, node.kind);
    // The nested elements go behind everything opened so far, which leaves this container's own
    // range and current_ valid.
    auto [begin, end] = detail::appendElements(*state_, node);
    ++current_;
    return UnkeyedDecodingContainer(state_, path, begin, end);
}

// Consumes the element whatever its kind, null included; the kind is checked when the returned
// decoder opens a container.
Decoder UnkeyedDecodingContainer::superDecoder() {
    if (isAtEnd()) {
        PathFrame frame{path_, {}, currentIndex()};
        throw DecodingError::valueNotFound("Decoder", {detail::materialise(&frame), "Cannot get superDecoder() -- unkeyed container is at end."});
    }
    Node node = state_->entries[current_].value;
    const PathFrame* path = state_->keepFrame(path_, {}, currentIndex());
    ++current_;
    return Decoder(state_, node, path);
}

}  // namespace coding
