/*
 * Reports the system's name and version and keeps a persistent identifier for the installation.
 * Names and versions come from the os-release file first and from uname when that gives nothing
 * usable. The identifier is read from a file under kestrovaHome and created there if it cannot be
 * read.
 */
#include "platform/foundation/Device.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/utsname.h>
#include <unistd.h>

#include "platform/foundation/Paths.h"

namespace foundation {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, which osRelease takes as the cue to try the
// second path.
std::string readFile(const char* path) {
    std::ifstream in(path);
    std::stringstream buffer;
    if (in) buffer << in.rdbuf();
    return buffer.str();
}

struct utsname uname_() {
    // Zeroed first, so a failing uname leaves empty strings for the callers' fallbacks.
    struct utsname info {};
    ::uname(&info);
    return info;
}

std::optional<std::string> osRelease(std::string_view field) {
    std::string text = readFile("/etc/os-release");
    if (text.empty()) text = readFile("/usr/lib/os-release");
    return Device::osReleaseField(text, field);
}

std::optional<UUID> readIdentifier(const fs::path& file) {
    std::ifstream in(file);
    std::string text;
    // Extraction stops at white space, which drops the newline stored after the identifier.
    if (!(in >> text)) return std::nullopt;
    return UUID::fromString(text);
}

}  // namespace

std::optional<std::string> Device::osReleaseField(std::string_view text, std::string_view field) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        // The "=" must follow the name directly, so asking for VERSION does not match a VERSION_ID
        // line.
        if (!line.starts_with(field) || line.size() <= field.size() || line[field.size()] != '=') continue;
        std::string value = line.substr(field.size() + 1);
        // Strips one pair of matching quotes; the length check keeps a lone quote from counting as
        // both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

std::optional<std::string> Device::normalizedVersion(std::string_view text) {
    long parts[3] = {0, 0, 0};
    std::size_t i = 0;
    int count = 0;
    while (count < 3 && i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        long value = 0;
        // The bound stops a part at nine digits, at most 999999999, so it cannot overflow even a
        // 32-bit long. Digits left over end the parsing.
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < 100000000)
            value = value * 10 + (text[i++] - '0');
        parts[count++] = value;
        if (i < text.size() && text[i] == '.') ++i;
        else break;
    }
    if (count == 0) return std::nullopt;
    // Parts not reached keep their 0, so "12" gives "12.0.0".
    return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

std::string Device::model() {
    const auto info = uname_();
    return info.sysname[0] ? std::string(info.sysname) : std::string("Linux");
}

std::string Device::systemName() {
    if (auto name = osRelease("NAME"); name && !name->empty()) return *name;
    return model();
}

std::string Device::systemVersion() {
    if (auto id = osRelease("VERSION_ID")) {
        if (auto version = normalizedVersion(*id)) return *version;
    }
    const auto info = uname_();
    return normalizedVersion(info.release).value_or("0.0.0");
}

std::optional<UUID> Device::identifierForVendor() {
    try {
        const fs::path folder = kestrovaHome() / "device";
        const fs::path file = folder / "identifier-for-vendor";
        if (auto existing = readIdentifier(file)) return existing;
        fs::create_directories(folder);
        // Written aside and linked into place: of two programs starting together, the first link
        // wins and both then read the same identifier.
        std::string temp = (folder / ".identifier-XXXXXX").string();
        // Rewrites the X characters in temp, which from here on names the file created.
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        const std::string text = UUID::random().uuidString() + "\n";
        // The content is flushed before the link, so the final name does not appear ahead of a
        // complete identifier.
        const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
        ::close(fd);
        // link refuses to replace an existing file, where a rename would overwrite it. EEXIST
        // therefore means another program stored its identifier first, and that one is used.
        if (ok && ::link(temp.c_str(), file.c_str()) != 0 && errno != EEXIST) {
            ::unlink(temp.c_str());
            return std::nullopt;
        }
        ::unlink(temp.c_str());
        // Also reached after a failed write, when it finds an identifier only if another program
        // has stored one.
        return readIdentifier(file);
    } catch (const fs::filesystem_error&) {
        return std::nullopt;
    }
}

}  // namespace foundation
