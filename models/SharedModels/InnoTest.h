#pragma once
// The choice of one of the two branded online tests, with the page to open after sign-in.
#include <string_view>

namespace kestrova {

class InnoTest {
public:
    enum class Kind { orlenna, tavin };
    enum class Destination { test, result };

    static InnoTest orlenna(Destination destination) { return InnoTest(Kind::orlenna, destination); }
    static InnoTest tavin(Destination destination) { return InnoTest(Kind::tavin, destination); }

    Kind kind() const { return kind_; }
    Destination destination() const { return destination_; }

    bool operator==(const InnoTest&) const = default;

private:
    InnoTest(Kind kind, Destination destination) : kind_(kind), destination_(destination) {}

    Kind kind_;
    Destination destination_;
};

// The path of the online-test site to show after sign-in.
constexpr std::string_view redirectionPath(InnoTest::Destination destination) {
    return destination == InnoTest::Destination::test ? "/account" : "/last-results";
}

}  // namespace kestrova
