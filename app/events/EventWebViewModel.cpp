/*
 * Reads the outcome of a student's visit to an event page from the addresses it navigates to. The
 * constructor copies cookies into the web view's data store; analyse then judges navigations and
 * moves the state out of waiting at a subscribe or unsubscribe address, and navigationDidFinish
 * reports when a load ends in such a state. The state never goes back to waiting, so later loads
 * report again and the receiver has to drop the repeats.
 */
#include "app/events/EventWebViewModel.h"

#include <vector>

#include "NavigationRouter/NavigationRouter.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "app/core/AppEnvironment.h"
#include "app/core/ShellLog.h"
#include "NetworkKit/NetworkConfiguration.h"
#include "platform/http/CookieStore.h"
#include "platform/views/Primitives.h"
#include "platform/webkit/WKWebView.h"

namespace kestrova {

namespace {

const char* stateName(EventWebViewModel::State state) {
    switch (state) {
        case EventWebViewModel::State::waiting: return "waiting";
        case EventWebViewModel::State::register_: return "register";
        case EventWebViewModel::State::unregister: return "unregister";
    }
    return "waiting";
}

// Splits at slashes and drops empty pieces, so doubled and trailing slashes don't shift the
// positions analyse relies on: "/x//events/42/" gives x, events, 42. An empty path gives an empty
// list.
std::vector<std::string> pathPieces(const std::string& path) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto end = path.find('/', start);
        const auto piece = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}

}  // namespace

const char* const EventWebViewModel::cleanUpScript =
    "    document.getElementsByClassName('qz-Footer')[0].style = 'display: none';\n"
    "    document.querySelector('header').style = 'display: none';\n"
    "    document.querySelector('main').style = 'display: none';\n"
    "    if (document.getElementById('event-registration')) {\n"
    "        document.getElementById('event-registration').remove();\n"
    "    }\n"
    "\n"
    "    document.querySelectorAll('iframe').forEach(element => element.remove());\n"
    "    Array.from(document.getElementsByClassName('axeptio_mount')).forEach(element => element.remove());";

EventWebViewModel::EventWebViewModel(foundation::URL page)
    : dataStore(webkit::WKWebsiteDataStore::defaultDataStore()), url(std::move(page)) {
    // Taken in the body because the publisher is declared before the subject, which doesn't exist
    // yet when the publisher is initialized.
    didFinishPublisher = didFinishSubject.eraseToAnyPublisher();
    // Cookies named with a double underscore are the site's own internals and stay out of the page.
    for (const auto& cookie : sharedCookieStorage()->cookies(url)) {
        if (cookie.name.find("__") == std::string::npos) dataStore->httpCookieStore().setCookie(cookie);
    }
}

bool EventWebViewModel::analyse(const webkit::WKNavigationAction& action) {
    if (!action.request.url) return false;
    const auto& target = *action.request.url;
    if (target.absoluteString() == "about:blank") return false;
    // Once an outcome is known, further navigations pass unexamined: a redirect after subscribe
    // can't reset the state, and a profile link is then followed inside the page.
    if (state_ != State::waiting) return true;
    const auto pieces = pathPieces(target.path());
    // The first piece is skipped: "/x/events/42/subscribe" gives section "events" and word
    // "subscribe".
    const std::string section = pieces.size() >= 2 ? pieces[1] : "";
    const std::string word = pieces.size() >= 3 ? pieces.back() : "";
    // The path's section, and the action of an event page only: elsewhere the last piece may be
    // the student's profile slug.
    if (auto logger = shell_detail::labelledLogger("EventWebViewModel")) {
        logging::Metadata metadata{{"section", section}};
        if (section == "events") metadata["action"] = word;
        logger->info("Analyse action", std::move(metadata));
    }
    if (pieces.size() >= 2 && section == "profiles") {
        // The app's own screen takes over here, so the page's navigation is refused.
        AppEnvironment::current().router->navigate(NavigationAction::profile());
        return false;
    }
    if (pieces.size() >= 3 && section == "events" && word == "subscribe") {
        state_ = State::register_;
    } else if (pieces.size() >= 3 && section == "events" && word == "unsubscribe") {
        state_ = State::unregister;
    } else {
        state_ = State::waiting;
    }
    return true;
}

std::optional<std::string> EventWebViewModel::navigationDidFinish() {
    // A developer's trace of the page's state: the log's, never the screen's.
    if (auto logger = shell_detail::labelledLogger("EventWebViewModel"))
        logger->debug(std::string("State ") + stateName(state_));
    if (state_ != State::waiting) didFinishSubject.send(reactive::Unit{});
    return std::string(cleanUpScript);
}

}  // namespace kestrova
