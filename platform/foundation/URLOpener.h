#pragma once
// The application object's side of opening URLs, as a registry of handlers by scheme, and the
// hooks the interface layer plugs its own application services into (keyboard dismissal,
// remote-notification registration).
//
// Built in: "kestrova" URLs go to the program's own handler (the app shell installs it);
// "http" and "https" go to the system browser named by $KESTROVA_BROWSER or $BROWSER, and are
// otherwise printed on standard error (unless the caller names them itself); the settings URL is
// only recorded. Every URL asked to be opened is recorded, in order, for the driver and the tests.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/URL.h"

namespace foundation {

class URLOpener {
public:
    using Handler = std::function<void(const URL&)>;

    static constexpr std::string_view appScheme = "kestrova";
    // The URL that opens this program's page of the system settings.
    static constexpr std::string_view openSettingsURLString = "app-settings:";

    static URLOpener& shared();
    URLOpener();
    // Test isolation: back to the built-in handlers only, nothing recorded, no hooks.
    void reset();

    // Schemes are matched without regard to letter case; a new handler replaces the old one.
    void registerHandler(std::string_view scheme, Handler handler);
    void unregisterHandler(std::string_view scheme);
    // Where "kestrova" URLs go; until one is set they are only recorded.
    void setAppURLHandler(Handler handler);

    // Whether some handler takes the URL's scheme.
    bool canOpen(const URL& url) const;
    // Records the URL and hands it to its scheme's handler, if any; answers whether one took it.
    bool open(const URL& url);

    // While one lives, a page handed to the browser on this thread is not named on standard
    // error: the one who asked for it says in its own words what became of it.
    class NamedByCaller {
    public:
        NamedByCaller();
        ~NamedByCaller();
        NamedByCaller(const NamedByCaller&) = delete;
        NamedByCaller& operator=(const NamedByCaller&) = delete;
    };

    // How a page handed to the browser is told when no browser is configured and no caller names
    // it (a page the app passes on later, once an answer says it does not show it): by default a
    // line on standard error; a program says it in its own words instead. Null puts the line back.
    static void setBrowserHandOffNotice(std::function<void(const URL&)> notice);

    std::vector<URL> openedURLs() const;
    void clearOpenedURLs();

    void setResignFirstResponderHandler(std::function<void()> handler);
    void resignFirstResponder();
    void setRemoteNotificationRegistrationHandler(std::function<void()> handler);
    void registerForRemoteNotifications();
    // How many registrations were asked for; the interface layer's handler does the real work.
    int remoteNotificationRegistrationCount() const;

private:
    void installBuiltInHandlers();

    mutable std::mutex mutex_;
    std::unordered_map<std::string, Handler> handlers_;
    Handler appHandler_;
    std::vector<URL> opened_;
    std::function<void()> resignFirstResponder_;
    std::function<void()> registerForRemoteNotifications_;
    int registrations_ = 0;
};

}  // namespace foundation
