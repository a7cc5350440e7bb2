#pragma once
// Why a token store operation failed.
#include <exception>
#include <string>

namespace kestrova {

class KeychainAccessorError : public std::exception {
public:
    enum class Kind {
        unhandledError,         // a keychain status the operation does not handle, with its text
        serializationFailed,    // save could not encode the token
        deserializationFailed,  // getToken found the item but no token in it
        unknown,                // an unhandled status without a text
        noData,                 // getToken found no item
        signInChanged,          // a write for one sign-in found another one's token stored, or none
    };

    static KeychainAccessorError unhandledError(std::string message) {
        return KeychainAccessorError(Kind::unhandledError, std::move(message));
    }
    static KeychainAccessorError serializationFailed() { return KeychainAccessorError(Kind::serializationFailed); }
    static KeychainAccessorError deserializationFailed() { return KeychainAccessorError(Kind::deserializationFailed); }
    static KeychainAccessorError unknown() { return KeychainAccessorError(Kind::unknown); }
    static KeychainAccessorError noData() { return KeychainAccessorError(Kind::noData); }
    static KeychainAccessorError signInChanged() { return KeychainAccessorError(Kind::signInChanged); }

    Kind kind() const { return kind_; }
    // The status text of unhandledError; empty for the other cases.
    const std::string& message() const { return message_; }

    const char* what() const noexcept override { return description_.c_str(); }
    bool operator==(const KeychainAccessorError& other) const {
        return kind_ == other.kind_ && message_ == other.message_;
    }

private:
    explicit KeychainAccessorError(Kind kind, std::string message = {});
    Kind kind_;
    std::string message_;
    std::string description_;
};

}  // namespace kestrova
