#pragma once
// Facts of the machine the program runs on, read afresh at each call.
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/UUID.h"

namespace foundation {

class Device {
public:
    // The kind of device: the kernel's system name ("Linux").
    static std::string model();
    // The distribution's name from /etc/os-release (NAME), else the kernel's system name.
    static std::string systemName();
    // major.minor.patch of the distribution's VERSION_ID (missing parts are 0), else of the
    // kernel release ("6.1.0-18-amd64" gives "6.1.0").
    static std::string systemVersion();
    // An identifier kept under KESTROVA_HOME, made on first use and shared by the programs of
    // this installation; nothing when it can neither be read nor stored.
    static std::optional<UUID> identifierForVendor();

    // The leading "major.minor.patch" of a version text, missing parts as 0; nothing without a
    // leading number.
    static std::optional<std::string> normalizedVersion(std::string_view text);
    // The unquoted value of one field of an os-release file's text.
    static std::optional<std::string> osReleaseField(std::string_view text, std::string_view field);
};

}  // namespace foundation
