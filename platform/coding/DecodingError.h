#pragma once
// The one error that decoding throws: its kind, the coding path and a debug description
// worded as the platform words it, so that callers can build their own reports from it.
#include <exception>
#include <string>

#include "platform/coding/CodingKey.h"

namespace coding {

class DecodingError : public std::exception {
public:
    enum class Kind { typeMismatch, valueNotFound, keyNotFound, dataCorrupted };
    using Context = ErrorContext;

    // `type` is the expected type's unqualified name ("Int", "String", "Array<String>").
    static DecodingError typeMismatch(std::string type, Context context);
    static DecodingError valueNotFound(std::string type, Context context);
    // The context's path is the path of the container that lacked the key (not including it).
    static DecodingError keyNotFound(CodingKey key, Context context);
    static DecodingError dataCorrupted(Context context);

    Kind kind() const { return kind_; }
    // The expected type of typeMismatch and valueNotFound; empty for the other kinds.
    const std::string& type() const { return type_; }
    // The missing key of keyNotFound; empty for the other kinds.
    const CodingKey& key() const { return key_; }
    const Context& context() const { return context_; }
    const CodingPath& codingPath() const { return context_.codingPath; }
    const std::string& debugDescription() const { return context_.debugDescription; }

    // "typeMismatch at items.Index 3: Expected to decode Int but found a string/data instead."
    const char* what() const noexcept override { return what_.c_str(); }

private:
    DecodingError(Kind kind, std::string type, CodingKey key, Context context);

    Kind kind_;
    std::string type_;
    CodingKey key_;
    Context context_;
    std::string what_;
};

// "typeMismatch", "valueNotFound", "keyNotFound", "dataCorrupted".
const char* kindName(DecodingError::Kind kind);

}  // namespace coding
