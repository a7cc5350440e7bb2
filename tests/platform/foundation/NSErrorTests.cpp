/*
 * Checks what the bridge to NSError keeps of each kind of error: an NSError comes through whole, a
 * type with its own domain and code supplies both, and a plain exception gives its type name and
 * message.
 */
#include "platform/foundation/NSError.h"

#include <gtest/gtest.h>

namespace {
struct Bridged : std::runtime_error, foundation::CustomNSError {
    Bridged() : std::runtime_error("bridged") {}
    std::string errorDomain() const override { return "kestrova.Bridged"; }
    std::int64_t errorCode() const override { return 4; }
};
}  // namespace

TEST(NSError, BridgesOwnCustomAndPlainErrors) {
    foundation::NSError own("NetworkError", 2, {{foundation::NSError::localizedDescriptionKey, std::string("Data corrupted")}});
    auto same = foundation::NSError::bridge(own);
    EXPECT_EQ(same.domain(), "NetworkError");
    EXPECT_EQ(same.code(), 2);
    EXPECT_EQ(same.localizedDescription(), "Data corrupted");

    auto custom = foundation::NSError::bridge(Bridged{});
    EXPECT_EQ(custom.domain(), "kestrova.Bridged");
    EXPECT_EQ(custom.code(), 4);

    auto plain = foundation::NSError::bridge(std::runtime_error("boom"));
    EXPECT_EQ(plain.domain(), "std::runtime_error");
    EXPECT_EQ(plain.localizedDescription(), "boom");
    EXPECT_EQ(foundation::NSError::bridge(foundation::AnyError{}).domain(), "Error");
    // With no description in the user info, the text is built from the domain and the code.
    EXPECT_EQ(foundation::NSError("D", 7).localizedDescription(), "The operation couldn\u2019t be completed. (D error 7.)");
}
