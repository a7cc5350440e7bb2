/*
 * Runs each registration as a block on the main queue: it checks the on/off switch, loads or makes
 * the token, records the outcome and calls the matching handler if one was given. The switch and
 * the registered flag share one mutex, which is not held while handlers run; the token file has a
 * lock of its own. Requests made through the application object take the same path once
 * installForApplication() has run.
 */
#include "platform/notifications/RemoteNotifications.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/URLOpener.h"
#include "platform/ui/UIApplication.h"

namespace notifications {

namespace {

// Gives nothing unless the first word of the file is 64 characters long and every pair converts,
// so a truncated or garbled file makes the caller create a new token.
std::optional<foundation::Data> readToken(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string hex;
    if (!in || !(in >> hex) || hex.size() != RemoteNotifications::tokenLength * 2) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        // strtol stops at the first character it cannot use: "4f" gives 79 and ends after both
        // characters, while "4g" ends after one and the whole file is rejected.
        if (end != pair.c_str() + 2) return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return foundation::Data(std::move(bytes));
}

std::string hexOf(const foundation::Data& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The high half comes first and leading zeros stay, so 0x0A becomes "0a" and 32 bytes give the
    // 64 characters that readToken() expects.
    for (auto b : data.bytes()) {
        out += digits[b >> 4];
        out += digits[b & 0xF];
    }
    return out;
}

}  // namespace

RemoteNotifications& RemoteNotifications::shared() {
    static RemoteNotifications instance;
    return instance;
}

foundation::Data RemoteNotifications::installationToken() {
    static std::mutex fileMutex;
    // Held over both the look and the creation; otherwise two first calls on different threads
    // could each make a token and return different ones.
    std::lock_guard lock(fileMutex);
    const auto folder = foundation::kestrovaHome() / "notifications";
    const auto file = folder / "device-token";
    if (auto token = readToken(file)) return *token;
    // Missing or damaged: a new installation token.
    std::random_device random;
    std::vector<std::uint8_t> bytes(tokenLength);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random() & 0xFF);
    foundation::Data token(std::move(bytes));
    std::filesystem::create_directories(folder);
    const auto temporary = folder / "device-token.tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << hexOf(token) << "\n";
        if (!out) throw std::system_error(errno, std::generic_category(), "cannot write " + temporary.string());
    }
    ::chmod(temporary.c_str(), S_IRUSR | S_IWUSR);
    // The finished file replaces the old one in a single step, so the token's path does not name a
    // half-written file.
    std::filesystem::rename(temporary, file);
    return token;
}

void RemoteNotifications::setRegistrationEnabled(std::optional<bool> enabled) {
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool RemoteNotifications::isRegistrationEnabled() const {
    {
        std::lock_guard lock(mutex_);
        // An override wins in both directions: with the environment set to "off", a stored true
        // still lets registrations succeed.
        if (enabled_) return *enabled_;
    }
    const char* setting = std::getenv("KESTROVA_PUSH_REGISTRATION");
    // Only the exact text "off" disables registration; an unset variable or "OFF" leaves it on.
    return !(setting && std::string(setting) == "off");
}

bool RemoteNotifications::isRegisteredForRemoteNotifications() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

void RemoteNotifications::unregisterForRemoteNotifications() {
    std::lock_guard lock(mutex_);
    // Only the flag is cleared. The token file stays, so a later registration answers with the
    // same token.
    registered_ = false;
}

void RemoteNotifications::registerForRemoteNotifications(TokenHandler onToken, FailureHandler onFailure) {
    // The switch is read when the block runs, not when this method is called, so a change made in
    // between counts. The block uses this object, which must still exist by then.
    dispatch::DispatchQueue::main().async([this, onToken = std::move(onToken), onFailure = std::move(onFailure)] {
        auto fail = [&](std::int64_t code, std::string description) {
            {
                // A failure also ends an earlier successful registration. The scope releases the
                // lock before the handler runs, since the handler may call back into this object
                // and a std::mutex cannot be locked twice by one thread.
                std::lock_guard lock(mutex_);
                registered_ = false;
            }
            if (onFailure) onFailure(foundation::NSError("RemoteNotificationsErrorDomain", code,
                                                         {{foundation::NSError::localizedDescriptionKey, description}}));
        };
        if (!isRegistrationEnabled()) return fail(1, "Remote notifications are not available on this device.");
        foundation::Data token;
        try {
            token = installationToken();
        } catch (const std::exception& e) {
            return fail(2, std::string("The device token cannot be kept: ") + e.what());
        }
        {
            std::lock_guard lock(mutex_);
            registered_ = true;
        }
        if (onToken) onToken(token);
    });
}

void RemoteNotifications::installForApplication() {
    // The delegate is looked up when the answer arrives, so the one installed at that moment is
    // told; with none, the answer is dropped.
    foundation::URLOpener::shared().setRemoteNotificationRegistrationHandler([this] {
        registerForRemoteNotifications(
            [](const foundation::Data& token) {
                auto& application = ui::UIApplication::shared();
                if (auto delegate = application.delegate()) delegate->applicationDidRegisterForRemoteNotifications(application, token);
            },
            [](const foundation::NSError& error) {
                auto& application = ui::UIApplication::shared();
                if (auto delegate = application.delegate()) {
                    delegate->applicationDidFailToRegisterForRemoteNotifications(application, error);
                }
            });
    });
}

}  // namespace notifications
