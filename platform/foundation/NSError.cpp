/*
 * Builds errors from a domain, a code and a user-info dictionary, and bridges other errors into
 * that form. bridge tries the richest source first and keeps less at each step, down to a bare
 * "Error" with code 1.
 */
#include "platform/foundation/NSError.h"

#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace foundation {
namespace {

std::string demangledName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates with malloc, hence std::free; on failure the raw type name is used.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

NSError::NSError(std::string domain, std::int64_t code, ErrorUserInfo userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {
    // Composed in the body, once the members that localizedDescription() reads are set.
    what_ = domain_ + " " + std::to_string(code_) + ": " + localizedDescription();
}

std::string NSError::localizedDescription() const {
    if (auto it = userInfo_.find(localizedDescriptionKey); it != userInfo_.end()) {
        // A description stored as another type than string is passed over for the general
        // sentence.
        if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
    }
    return "The operation couldn\u2019t be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

NSError NSError::bridge(const AnyError& error) {
    if (const auto* ns = error.as<NSError>()) return *ns;
    if (const auto* custom = error.as<CustomNSError>()) {
        return NSError(custom->errorDomain(), custom->errorCode(), custom->errorUserInfo());
    }
    if (const auto* plain = error.as<std::exception>()) {
        // typeid on the dereferenced pointer gives the dynamic type, so a std::runtime_error gets
        // the domain "std::runtime_error".
        return NSError(demangledName(typeid(*plain)), 1, {{localizedDescriptionKey, std::string(plain->what())}});
    }
    return NSError("Error", 1);
}

}  // namespace foundation
