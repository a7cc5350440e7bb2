#pragma once
// The one enumeration of navigation requests: produced by the link resolvers and by screens,
// carried by the router, acted on by the coordinators. Equality only (no hashing or ordering).
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "Analytics/TrackingEvent.h"
#include "models/SharedModels/Event.h"
#include "models/SharedModels/InnoTest.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

// An event to show: by id (loaded first) or as a loaded record.
class EventRoutingData {
public:
    static EventRoutingData id(foundation::UUID id) { return EventRoutingData(id); }
    static EventRoutingData object(Event event) { return EventRoutingData(std::move(event)); }

    bool isId() const { return std::holds_alternative<foundation::UUID>(value_); }
    // The id of case id, or the record's id.
    foundation::UUID eventId() const;
    const Event* event() const { return std::get_if<Event>(&value_); }

    bool operator==(const EventRoutingData&) const = default;

private:
    explicit EventRoutingData(std::variant<foundation::UUID, Event> value) : value_(std::move(value)) {}
    std::variant<foundation::UUID, Event> value_;
};

// A shortlist offer to show: by id with the web page standing in for it, or as a loaded record.
class ShortlistRoutingData {
public:
    struct Id {
        foundation::UUID id;
        std::optional<foundation::URL> url;
        bool operator==(const Id&) const = default;
    };
    static ShortlistRoutingData id(foundation::UUID id, std::optional<foundation::URL> url) {
        return ShortlistRoutingData(Id{id, std::move(url)});
    }
    static ShortlistRoutingData object(Shortlist shortlist) { return ShortlistRoutingData(std::move(shortlist)); }

    const Id* idCase() const { return std::get_if<Id>(&value_); }
    const Shortlist* shortlist() const { return std::get_if<Shortlist>(&value_); }

    bool operator==(const ShortlistRoutingData&) const = default;

private:
    explicit ShortlistRoutingData(std::variant<Id, Shortlist> value) : value_(std::move(value)) {}
    std::variant<Id, Shortlist> value_;
};

enum class ShortlistAction { accept, refuse };

// Where the job-search criteria flow was asked for.
enum class SearchCriteriaCompletionSource { onboarding, feedLocked, emptySaved, deeplink, profile, optinShortlist };

TrackingEvent::SearchCriteriaAddedSource searchCriteriaTrackingSource(SearchCriteriaCompletionSource source);
std::string_view onboardingShortlistTrackingContext(SearchCriteriaCompletionSource source);

class NavigationAction {
public:
    // Cases in their declared order: those with a payload first.
    enum class Kind {
        oauth, jobAd, searchCriteria, openWebBrowser, event, shortlist, innoTests, internalWebBorwser,
        resume, profile, feed, saved, search, addExperience, events
    };

    static NavigationAction oauth(foundation::URL url) { return {Kind::oauth, std::move(url)}; }
    static NavigationAction jobAd(foundation::UUID id) { return {Kind::jobAd, id}; }
    static NavigationAction searchCriteria(SearchCriteriaCompletionSource source) { return {Kind::searchCriteria, source}; }
    static NavigationAction openWebBrowser(foundation::URL url) { return {Kind::openWebBrowser, std::move(url)}; }
    static NavigationAction event(EventRoutingData data) { return {Kind::event, std::move(data)}; }
    static NavigationAction shortlist(ShortlistRoutingData data, std::optional<ShortlistAction> action) {
        return {Kind::shortlist, ShortlistPayload{std::move(data), action}};
    }
    static NavigationAction innoTests(InnoTest innoTest, bool displayFromProfile) {
        return {Kind::innoTests, InnoTestsPayload{innoTest, displayFromProfile}};
    }
    static NavigationAction internalWebBorwser(foundation::URL url) { return {Kind::internalWebBorwser, std::move(url)}; }
    static NavigationAction resume() { return {Kind::resume, std::monostate{}}; }
    static NavigationAction profile() { return {Kind::profile, std::monostate{}}; }
    static NavigationAction feed() { return {Kind::feed, std::monostate{}}; }
    static NavigationAction saved() { return {Kind::saved, std::monostate{}}; }
    static NavigationAction search() { return {Kind::search, std::monostate{}}; }
    static NavigationAction addExperience() { return {Kind::addExperience, std::monostate{}}; }
    static NavigationAction events() { return {Kind::events, std::monostate{}}; }

    Kind kind() const { return kind_; }
    // The URL of oauth, openWebBrowser and internalWebBorwser.
    const foundation::URL* url() const { return std::get_if<foundation::URL>(&payload_); }
    // The id of jobAd.
    const foundation::UUID* jobAdId() const { return std::get_if<foundation::UUID>(&payload_); }
    std::optional<SearchCriteriaCompletionSource> searchCriteriaSource() const;
    const EventRoutingData* eventData() const { return std::get_if<EventRoutingData>(&payload_); }
    const ShortlistRoutingData* shortlistData() const;
    std::optional<ShortlistAction> shortlistAction() const;
    std::optional<InnoTest> innoTest() const;
    bool displayFromProfile() const;

    // The analytics screen an action opens, for the link-opened event.
    std::optional<TrackingEvent::ScreenTarget> screenTarget() const;
    // The case name and its payload, for logs.
    std::string description() const;

    bool operator==(const NavigationAction&) const = default;

private:
    struct ShortlistPayload {
        ShortlistRoutingData data;
        std::optional<ShortlistAction> action;
        bool operator==(const ShortlistPayload&) const = default;
    };
    struct InnoTestsPayload {
        InnoTest innoTest;
        bool displayFromProfile = false;
        bool operator==(const InnoTestsPayload&) const = default;
    };
    using Payload = std::variant<std::monostate, foundation::URL, foundation::UUID, SearchCriteriaCompletionSource,
                                 EventRoutingData, ShortlistPayload, InnoTestsPayload>;

    NavigationAction(Kind kind, Payload payload) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_ = Kind::feed;  // always set by the factories; the initialiser quiets GCC
    Payload payload_;
};

std::string_view caseName(NavigationAction::Kind kind);

}  // namespace kestrova
