/*
 * Finds, parses and caches the deployment settings. The first call to shared() locates and loads
 * the file under a mutex, and later calls return the cached object, even if it came out empty.
 * Load failures are turned into a message and empty settings on that path, while a direct call to
 * load() throws.
 */
#include "clients/Configuration/DeploymentSettings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include "platform/coding/Coding.h"

namespace kestrova {
namespace fs = std::filesystem;

namespace {

constexpr const char* kFileName = "kestrova-settings.json";

std::optional<fs::path> locateSettings() {
    // A non-empty variable wins without a check that the file exists: a wrong path ends in empty
    // settings, not in the folder search below.
    if (const char* chosen = std::getenv("KESTROVA_SETTINGS"); chosen && *chosen) return fs::path(chosen);
    std::error_code ec;
    fs::path dir = fs::read_symlink("/proc/self/exe", ec).parent_path();
    // Looks in the program's folder and at most five parents: for /a/b/c/d/e/f/prog that is from
    // /a/b/c/d/e/f up to /a. If the link cannot be read, ec is set and the loop never starts.
    for (int depth = 0; !ec && !dir.empty() && depth < 6; ++depth) {
        if (fs::exists(dir / kFileName)) return dir / kFileName;
        // The root is its own parent, so the climb ends here.
        if (dir == dir.parent_path()) break;
        dir = dir.parent_path();
    }
    return std::nullopt;
}

DeploymentSettings loadFromEnvironment() {
    auto path = locateSettings();
    if (!path) {
        std::cerr << "kestrova: no " << kFileName << " found; deployment settings are empty\n";
        return DeploymentSettings{};
    }
    try {
        return DeploymentSettings::load(path->string());
    } catch (const std::exception& error) {
        std::cerr << "kestrova: " << error.what() << "; deployment settings are empty\n";
        return DeploymentSettings{};
    }
}

// Guards the pointer below, not the settings it points to, which are const once published.
std::mutex sharedMutex;
std::shared_ptr<const DeploymentSettings> sharedSettings;

}  // namespace

DeploymentSettings DeploymentSettings::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read deployment settings " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        coding::JSONDecoder decoder;
        // Whatever the decoder rejects fails the whole file; no partial settings are returned.
        return DeploymentSettings(decoder.decode<std::map<std::string, std::string>>(buffer.str()));
    } catch (const coding::DecodingError& error) {
        throw std::runtime_error("deployment settings " + path + " are not a JSON object of texts: " +
                                 error.debugDescription());
    }
}

const DeploymentSettings& DeploymentSettings::shared() {
    std::lock_guard lock(sharedMutex);
    if (!sharedSettings) sharedSettings = std::make_shared<const DeploymentSettings>(loadFromEnvironment());
    // The reference outlives the lock, which is why reloadShared() must keep replaced objects
    // alive.
    return *sharedSettings;
}

void DeploymentSettings::reloadShared() {
    // Loaded before the lock is taken, so readers are not held up by file access.
    auto fresh = std::make_shared<const DeploymentSettings>(loadFromEnvironment());
    std::lock_guard lock(sharedMutex);
    // Earlier references stay valid for the life of the process: readers hold plain references.
    static std::vector<std::shared_ptr<const DeploymentSettings>> retired;
    if (sharedSettings) retired.push_back(sharedSettings);
    sharedSettings = std::move(fresh);
}

std::optional<std::string> DeploymentSettings::value(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// An absent key and an empty text look the same here; use value() to tell them apart.
std::string DeploymentSettings::text(std::string_view key) const { return value(key).value_or(std::string()); }

}  // namespace kestrova
