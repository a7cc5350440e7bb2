#pragma once
#include <string_view>

namespace kestrova {

struct Constant {
    // The app group both programs are entitled to: its defaults suite, container files and cookie store.
    static constexpr std::string_view appGroupIdentifier = "group.com.kestrova.app";
};

}  // namespace kestrova
