#pragma once
// Deployment data that must not be compiled in (client secrets, SDK keys): a flat JSON object of
// texts in "kestrova-settings.json", found beside the program (or in a parent folder of it, so the
// build tree's copy serves every test program), or at the path in KESTROVA_SETTINGS.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

class DeploymentSettings {
public:
    // The process-wide settings, loaded once on first use. A missing or unreadable file leaves
    // every value absent and says so on standard error once.
    static const DeploymentSettings& shared();
    // Loads a settings file; throws std::runtime_error with the reason when it cannot be read.
    static DeploymentSettings load(const std::string& path);
    // Test support: reload the shared settings from the environment's current choice.
    static void reloadShared();

    std::optional<std::string> value(std::string_view key) const;
    // The value, or the empty text when absent.
    std::string text(std::string_view key) const;

    explicit DeploymentSettings(std::map<std::string, std::string> values = {}) : values_(values.begin(), values.end()) {}

private:
    std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace kestrova
