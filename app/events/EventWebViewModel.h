#pragma once
// The platform's own event page inside the app, where the student registers, unregisters, joins
// the waiting list or manages slots. It carries the student's web-site cookies into the page,
// hides the site's own chrome after each load, learns from the addresses the site navigates to
// whether the student subscribed or unsubscribed, and hands links to the profile page to the
// app's profile screen.
#include <memory>

#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Node.h"
#include "platform/webkit/WKNavigation.h"
#include "platform/webkit/WKWebsiteDataStore.h"

namespace kestrova {

class EventWebViewModel {
public:
    // `register_`: the word alone is reserved in C++.
    enum class State { waiting, register_, unregister };

    // The clean-up script run after every finished load.
    static const char* const cleanUpScript;

    explicit EventWebViewModel(foundation::URL url);

    const std::shared_ptr<webkit::WKWebsiteDataStore> dataStore;
    const foundation::URL url;
    // One value per finished load once a subscribe or unsubscribe address was reached.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinishPublisher;
    State state() const { return state_; }

    // Whether the web view may follow the navigation.
    bool analyse(const webkit::WKNavigationAction& action);
    // The script to run in the page; reports the end of the interaction first when there is one.
    std::optional<std::string> navigationDidFinish();

private:
    reactive::PassthroughSubject<reactive::Unit> didFinishSubject;
    State state_ = State::waiting;
};

}  // namespace kestrova
