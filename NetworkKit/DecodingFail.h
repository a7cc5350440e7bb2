#pragma once
// One decoding error of an answer, as an error object: domain "NetworkError", a code by the kind
// of the error, and user information naming the call's path, the coding path and the type.
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/coding/DecodingError.h"

namespace kestrova {

class DecodingFail : public std::exception {
public:
    using Value = std::variant<std::string, std::vector<std::string>>;
    using UserInfo = std::map<std::string, Value>;

    static constexpr const char* domainName = "NetworkError";
    static constexpr const char* apiPathKey = "api_path";
    static constexpr const char* missingKeyKey = "missing_key";
    static constexpr const char* codingKeysKey = "coding_keys";
    static constexpr const char* valueTypeKey = "value_type";
    static constexpr const char* debugDescriptionKey = "debugDescription";
    static constexpr const char* localizedDescriptionKey = "localizedDescription";

    // `path` names the call (the route's path).
    DecodingFail(const coding::DecodingError& decodingError, const std::string& path);

    const std::string& domain() const { return domain_; }
    // 0 key not found, 1 value not found, 2 data corrupted, 3 type mismatch, -1 anything else.
    int code() const { return code_; }
    const UserInfo& userInfo() const { return userInfo_; }

    std::optional<std::string> text(const std::string& key) const;
    std::optional<std::vector<std::string>> texts(const std::string& key) const;
    std::string localizedDescription() const { return text(localizedDescriptionKey).value_or(""); }

    const char* what() const noexcept override { return what_.c_str(); }

    // ["a", "b"], [] for none.
    static std::string listText(const std::vector<std::string>& texts);

private:
    std::string domain_ = domainName;
    int code_ = -1;
    UserInfo userInfo_;
    std::string what_;
};

}  // namespace kestrova
