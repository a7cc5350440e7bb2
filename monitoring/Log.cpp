/*
 * Converts a log entry to and from its wire form and supplies the timestamp text and hash that
 * buffering needs. Metadata is a recursive value, so encoding wraps each node in a small adapter
 * that writes itself and wraps its children, while decoding rebuilds the tree by trying each
 * permitted shape in turn. The two directions use the same four keys. The hash works with the
 * entry's equality so that entries can be kept in an unordered set.
 */
#include "monitoring/Log.h"

#include <ctime>
#include <functional>

#include "platform/coding/Coding.h"

namespace kestrova {
namespace {

// Declared ahead because the two call each other: an object value encodes through wireObject,
// which wraps its elements in WireValue again.
struct WireValue;
std::map<std::string, WireValue> wireObject(const logging::Metadata& metadata);

// A metadata value on the wire: a string, an object or an array of the same.
struct WireValue {
    // Borrowed, not owned: the metadata being encoded has to outlive the encode call.
    const logging::MetadataValue* value;

    void encode(coding::Encoder& encoder) const {
        if (value->isString()) {
            encoder.singleValueContainer().encode(value->string());
        } else if (value->isList()) {
            auto array = encoder.unkeyedContainer();
            for (const auto& element : value->list()) array.encode(WireValue{&element});
        } else {
            // As a map, so the keys go out as held at every depth, whatever the key strategy.
            encoder.singleValueContainer().encode(wireObject(value->map()));
        }
    }
};

std::map<std::string, WireValue> wireObject(const logging::Metadata& metadata) {
    std::map<std::string, WireValue> wire;
    for (const auto& [key, value] : metadata) wire.emplace(key, WireValue{&value});
    return wire;
}

// A metadata value read back: a string, else an object, else an array of the same.
struct ReadValue {
    logging::MetadataValue value;

    // Only a DecodingError moves on to the next shape; other exceptions pass through. A failure
    // deep inside is caught at each level above it, so for {"a": {"b": 5}} the error that finally
    // emerges carries the path of "a", not of "b".
    static ReadValue decode(const coding::Decoder& decoder) {
        const auto single = decoder.singleValueContainer();
        try {
            return {single.decode<std::string>()};
        } catch (const coding::DecodingError&) {
        }
        try {
            return {readObject(single.decode<std::map<std::string, ReadValue>>())};
        } catch (const coding::DecodingError&) {
        }
        try {
            logging::MetadataValue::List list;
            for (auto& element : single.decode<std::vector<ReadValue>>()) list.push_back(std::move(element.value));
            return {std::move(list)};
        } catch (const coding::DecodingError&) {
        }
        throw coding::DecodingError::dataCorrupted({decoder.codingPath(), "Unsupported MetadataValue type."});
    }

    // Takes the map by value so the elements can be moved out instead of copying whole subtrees.
    static logging::Metadata readObject(std::map<std::string, ReadValue> object) {
        logging::Metadata metadata;
        for (auto& [key, element] : object) metadata.emplace(key, std::move(element.value));
        return metadata;
    }
};

}  // namespace

Log Log::decode(const coding::Decoder& decoder) {
    const auto c = decoder.container();
    Log log;
    log.timestamp = c.decode<std::string>("timestamp");
    const auto levelName = c.decode<std::string>("level");
    // The level travels by name, so a name that levelFromString does not know fails the whole
    // entry instead of falling back to a default.
    const auto level = logging::levelFromString(levelName);
    if (!level) {
        throw coding::DecodingError::dataCorrupted(
            {decoder.codingPath(), "Cannot initialize Level from invalid String value " + levelName});
    }
    log.level = *level;
    log.message = c.decode<std::string>("message");
    log.data = ReadValue::readObject(c.decode<std::map<std::string, ReadValue>>("data"));
    return log;
}

void Log::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("timestamp", timestamp);
    c.encode("level", std::string(logging::toString(level)));
    c.encode("message", message);
    c.encode("data", wireObject(data));
}

// Uses gmtime_r, which fills a local struct, because gmtime's shared static result could be
// overwritten by another thread. The epoch gives "1970-01-01T00:00:00Z", 20 characters, which fits
// the 32-byte buffer with its terminator.
std::string Log::formatTimestamp(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text, length);
}

// Metadata is hashed through its textual description. Distinct entries may collide, which equality
// then settles, but equal entries must hash alike or the uploader's duplicate check would miss
// them.
std::size_t LogHash::operator()(const Log& log) const {
    std::size_t seed = std::hash<std::string>{}(log.timestamp);
    auto mix = [&seed](std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); };
    mix(static_cast<std::size_t>(log.level));
    mix(std::hash<std::string>{}(log.message));
    mix(std::hash<std::string>{}(logging::describe(log.data)));
    return seed;
}

}  // namespace kestrova
