#pragma once
// Small files in the app group's shared container, named by a plain file name. Every operation
// is a cold publisher: the work happens when it is subscribed to, once per subscription, and
// ends with one value or the file system's error.
//
// Writes replace the file atomically (a temporary file in the same folder, then a rename): both
// programs share these files, and a reader must never see a torn one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/foundation/AnyError.h"
#include "platform/foundation/Data.h"
#include "platform/foundation/FileManager.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Deferred.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"

namespace kestrova {

struct FileClient {
    using Error = foundation::AnyError;
    template <class T>
    using Publisher = reactive::AnyPublisher<T, Error>;

    std::function<Publisher<reactive::Unit>(const std::string& fileName)> delete_;
    std::function<Publisher<foundation::Data>(const std::string& fileName)> load;
    std::function<Publisher<reactive::Unit>(const std::string& fileName, const foundation::Data& bytes)> save;
    std::function<Publisher<foundation::FileAttributes>(const std::string& fileName)> attributes;

    // The file's JSON, with snake_case keys, decoded as T.
    template <class T>
    Publisher<T> loadFrom(const std::string& fileName) const;
    // The value encoded as JSON with snake_case keys; an encoding error fails before anything is written.
    template <class T>
    Publisher<reactive::Unit> saveTo(const T& value, const std::string& fileName) const;
    // For texts the platform words in the language it was asked in: the value's JSON with one
    // member more, `accept_language`, the Accept-Language it was asked with. Loading fails for a
    // file asked with another value, or written without one (its language unknown).
    template <class T>
    Publisher<T> loadFrom(const std::string& fileName, const std::string& acceptLanguage) const;
    template <class T>
    Publisher<reactive::Unit> saveTo(const T& value, const std::string& fileName, const std::string& acceptLanguage) const;
    // Whole days in the user's calendar from the file's modification date to now; the largest
    // 64-bit integer when the attributes cannot be read.
    reactive::AnyPublisher<std::int64_t, reactive::Never> numberOfDaySinceLastUpdate(const std::string& fileName) const;

    // Over the app group's container, built once per process; disabled without a container.
    static FileClient live();
    // Keeps no files: delete, load and save fail with a plain error; every file was last
    // modified on 1 January 1970.
    static FileClient disabled();
    // The live operations over a given folder.
    static FileClient inDirectory(std::filesystem::path directory);

    static constexpr std::int64_t unknownAge = INT64_MAX;

    // Runs `work` at subscription; its exception becomes the publisher's failure.
    template <class T, class Work>
    static Publisher<T> attempt(Work work) {
        return reactive::Deferred([work]() -> Publisher<T> {
            try {
                return reactive::Just<T>(work()).template setFailureType<Error>();
            } catch (...) {
                return reactive::Fail<T, Error>(Error::current());
            }
        });
    }
};

namespace detail {

// The tag is a member of the value's own object rather than a wrapper around it: the file keeps
// the value's shape, and one written before the tag existed simply lacks the member.
template <class T>
struct AskedIn {
    T value;
    std::string acceptLanguage;

    static AskedIn decode(const coding::Decoder& decoder) {
        std::string language = decoder.container().decode<std::string>("acceptLanguage");
        return AskedIn{coding::Codable<T>::decode(decoder), std::move(language)};
    }
    void encode(coding::Encoder& encoder) const {
        coding::Codable<T>::encode(value, encoder);
        encoder.container().encode("acceptLanguage", acceptLanguage);
    }
};

}  // namespace detail

template <class T>
FileClient::Publisher<T> FileClient::loadFrom(const std::string& fileName, const std::string& acceptLanguage) const {
    return loadFrom<detail::AskedIn<T>>(fileName).flatMap([acceptLanguage](const detail::AskedIn<T>& kept) {
        return attempt<T>([kept, acceptLanguage] {
            if (kept.acceptLanguage != acceptLanguage) throw std::runtime_error("The file was asked in another language.");
            return kept.value;
        });
    });
}

template <class T>
FileClient::Publisher<reactive::Unit> FileClient::saveTo(const T& value, const std::string& fileName,
                                                        const std::string& acceptLanguage) const {
    return saveTo(detail::AskedIn<T>{value, acceptLanguage}, fileName);
}

template <class T>
FileClient::Publisher<T> FileClient::loadFrom(const std::string& fileName) const {
    return load(fileName).flatMap([](const foundation::Data& bytes) {
        return attempt<T>([bytes] {
            coding::JSONDecoder decoder;
            decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
            return decoder.decode<T>(bytes);
        });
    });
}

template <class T>
FileClient::Publisher<reactive::Unit> FileClient::saveTo(const T& value, const std::string& fileName) const {
    auto saveBytes = save;
    return reactive::Deferred([value, fileName, saveBytes]() -> Publisher<reactive::Unit> {
        foundation::Data bytes;
        try {
            coding::JSONEncoder encoder;
            encoder.keyEncodingStrategy = coding::KeyEncodingStrategy::convertToSnakeCase();
            bytes = encoder.encode(value);
        } catch (...) {
            return reactive::Fail<reactive::Unit, Error>(Error::current());
        }
        return saveBytes(fileName, bytes);
    });
}

}  // namespace kestrova
