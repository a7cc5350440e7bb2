/*
 * Translates a link into a navigation action and publishes it. The host chooses the way: "action"
 * links go through handleAction into a subject that remembers its last value, "connect_signin"
 * links into one that does not, and the constructor merges both into one publisher. A link that
 * lacks a part it needs is logged and sends nothing, so the action remembered before it stays in
 * place.
 */
#include "NavigationRouter/DeepLinkResolver.h"

#include "NavigationRouter/RouterLogging.h"

namespace kestrova {

namespace {

// The first item with exactly this name; later ones are never looked at.
const foundation::URLQueryItem* firstItem(const std::vector<foundation::URLQueryItem>& items, std::string_view name) {
    for (const auto& item : items) {
        if (item.name == name) return &item;
    }
    return nullptr;
}

// Empty when there is no "id" or when the first one has no value; a later "id" does not make up
// for it.
std::optional<foundation::UUID> readId(const std::vector<foundation::URLQueryItem>& items) {
    const auto* item = firstItem(items, "id");
    if (item == nullptr || !item->value) return std::nullopt;
    return foundation::UUID::fromString(*item->value);
}

// The link gives only the name, matched exactly, so "Tavin" finds nothing. The caller passes the
// destination, which follows from the link's type.
std::optional<InnoTest> readTest(const std::vector<foundation::URLQueryItem>& items, InnoTest::Destination destination) {
    const auto* item = firstItem(items, "testName");
    if (item == nullptr || !item->value) return std::nullopt;
    if (*item->value == "orlenna") return InnoTest::orlenna(destination);
    if (*item->value == "tavin") return InnoTest::tavin(destination);
    return std::nullopt;
}

}  // namespace

DeepLinkResolver::DeepLinkResolver(Monitoring monitoring)
    : monitoring_(std::move(monitoring)), actionSubject_(nullptr) {
    // Assigned in the body because action is declared before the subjects: in the initialiser list
    // it would be built from subjects that do not exist yet. The filter has to stand before the
    // map, which dereferences the pointer, as null is the value at the start and after
    // clearLatestAction.
    action = actionSubject_.filter([](const std::shared_ptr<const NavigationAction>& value) { return value != nullptr; })
                 .map([](const std::shared_ptr<const NavigationAction>& value) { return *value; })
                 .merge(signInRedirectSubject_.eraseToAnyPublisher());
}

// The null replaces the remembered action, and the filter keeps it from reaching present
// subscribers.
void DeepLinkResolver::clearLatestAction() const { actionSubject_.send(nullptr); }

void DeepLinkResolver::resolve(const foundation::URLComponents& components) const {
    const auto host = components.host();
    if (host == "action") {
        handleAction(components);
        return;
    }
    if (host == "connect_signin") {
        if (auto url = components.url()) {
            signInRedirectSubject_.send(NavigationAction::oauth(*url));
            return;
        }
    }
    // Reached by unknown hosts, and also by a "connect_signin" link from which no URL can be
    // built.
    router_detail::labelled(monitoring_.logger, "DeepLinkResolver")
        .error("Unable to retreive deeplink action", {{"url", router_detail::describe(components)}});
}

void DeepLinkResolver::handleAction(const foundation::URLComponents& components) const {
    // Returns nothing, so that "return fail(...)" logs and leaves the method in one step.
    auto fail = [&](const char* message) {
        router_detail::labelled(monitoring_.logger, "DeepLinkResolver")
            .error(message, {{"url", router_detail::describe(components)}});
    };
    const auto items = components.queryItems();
    if (!items) return fail("Unable to retreive query items");
    const auto* type = firstItem(*items, "type");
    if (type == nullptr || !type->value) return fail("Unable to retreive action type");

    const std::string& value = *type->value;
    auto send = [&](NavigationAction action) { actionSubject_.send(std::make_shared<const NavigationAction>(std::move(action))); };
    if (value == "resume") return send(NavigationAction::resume());
    if (value == "shortlist") {
        auto id = readId(*items);
        if (!id) return fail("Unable to retreive id for shortlist");
        // Such a link carries neither a URL nor an accept or refuse answer, hence the two empty
        // values.
        return send(NavigationAction::shortlist(ShortlistRoutingData::id(*id, std::nullopt), std::nullopt));
    }
    if (value == "profile") return send(NavigationAction::profile());
    if (value == "searchCriteria") return send(NavigationAction::searchCriteria(SearchCriteriaCompletionSource::deeplink));
    if (value == "feed") return send(NavigationAction::feed());
    if (value == "saved") return send(NavigationAction::saved());
    if (value == "search") return send(NavigationAction::search());
    if (value == "jobAd") {
        auto id = readId(*items);
        if (!id) return fail("Unable to retreive id for jobAd");
        return send(NavigationAction::jobAd(*id));
    }
    if (value == "addExperience") return send(NavigationAction::addExperience());
    if (value == "event") {
        auto id = readId(*items);
        if (!id) return fail("Unable to retreive id for event");
        return send(NavigationAction::event(EventRoutingData::id(*id)));
    }
    if (value == "innoTest") {
        auto test = readTest(*items, InnoTest::Destination::test);
        if (!test) return fail("Unable to retreive test name for inno");
        // The second argument is the displayFromProfile flag of the action.
        return send(NavigationAction::innoTests(*test, true));
    }
    // Uses the same "testName" as "innoTest" but opens the result:
    // "type=innoTestResult&testName=tavin" gives the tavin test with destination result.
    if (value == "innoTestResult") {
        auto test = readTest(*items, InnoTest::Destination::result);
        if (!test) return fail("Unable to retreive test result name for inno");
        return send(NavigationAction::innoTests(*test, true));
    }
    // Any other destination is dropped without a word.
}

}  // namespace kestrova
