/*
 * Reads the payload of a navigation action and turns actions into tracking targets and log-style
 * text. An action is a kind plus a variant payload. The accessors look at the variant and give an
 * empty answer when it holds something else, whereas screenTarget and description switch on the
 * kind and dereference those answers unchecked. They rely on each action having been made with the
 * payload its kind calls for.
 */
#include "NavigationRouter/NavigationAction.h"

namespace kestrova {

namespace {
using Target = TrackingEvent::ScreenTarget;

// Gives the enumerator's own name, for description; the tracking names further down differ from
// it.
std::string_view sourceName(SearchCriteriaCompletionSource source) {
    switch (source) {
        case SearchCriteriaCompletionSource::onboarding: return "onboarding";
        case SearchCriteriaCompletionSource::feedLocked: return "feedLocked";
        case SearchCriteriaCompletionSource::emptySaved: return "emptySaved";
        case SearchCriteriaCompletionSource::deeplink: return "deeplink";
        case SearchCriteriaCompletionSource::profile: return "profile";
        case SearchCriteriaCompletionSource::optinShortlist: return "optinShortlist";
    }
    // The switch has no default, so a compiler with that warning on can point out an enumerator
    // left out. This line serves only a value outside the enumeration.
    return "";
}

// Gives texts such as "orlenna(test)" or "tavin(result)"; a kind other than orlenna reads as
// tavin.
std::string innoTestText(const InnoTest& test) {
    std::string text = test.kind() == InnoTest::Kind::orlenna ? "orlenna" : "tavin";
    text += test.destination() == InnoTest::Destination::test ? "(test)" : "(result)";
    return text;
}
}  // namespace

// Works for both forms of the data, a bare id or a whole event, so callers need not ask which one
// they have.
foundation::UUID EventRoutingData::eventId() const {
    if (const auto* id = std::get_if<foundation::UUID>(&value_)) return *id;
    return std::get<Event>(value_).id;
}

// Two sources are tracked under other names: emptySaved as saved, and optinShortlist as
// profileShortlistToggle.
TrackingEvent::SearchCriteriaAddedSource searchCriteriaTrackingSource(SearchCriteriaCompletionSource source) {
    using S = TrackingEvent::SearchCriteriaAddedSource;
    switch (source) {
        case SearchCriteriaCompletionSource::onboarding: return S::onboarding;
        case SearchCriteriaCompletionSource::feedLocked: return S::feedLocked;
        case SearchCriteriaCompletionSource::emptySaved: return S::saved;
        case SearchCriteriaCompletionSource::deeplink: return S::deeplink;
        case SearchCriteriaCompletionSource::profile: return S::profile;
        case SearchCriteriaCompletionSource::optinShortlist: return S::profileShortlistToggle;
    }
    // A value outside the enumeration would be tracked as a deep link.
    return S::deeplink;
}

// A separate set of names from sourceName: emptySaved becomes "saved" and profile becomes
// "profile_search_criteria". Renaming an enumerator must leave these texts as they are, or the
// tracked values change with it.
std::string_view onboardingShortlistTrackingContext(SearchCriteriaCompletionSource source) {
    switch (source) {
        case SearchCriteriaCompletionSource::onboarding: return "onboarding";
        case SearchCriteriaCompletionSource::feedLocked: return "feed_locked";
        case SearchCriteriaCompletionSource::emptySaved: return "saved";
        case SearchCriteriaCompletionSource::deeplink: return "deeplink";
        case SearchCriteriaCompletionSource::profile: return "profile_search_criteria";
        case SearchCriteriaCompletionSource::optinShortlist: return "profile_shortlist_toggle";
    }
    return "";
}

std::optional<SearchCriteriaCompletionSource> NavigationAction::searchCriteriaSource() const {
    if (const auto* source = std::get_if<SearchCriteriaCompletionSource>(&payload_)) return *source;
    return std::nullopt;
}

// Null unless the action holds a shortlist payload. The pointer leads into this action, so it must
// not outlive it or be used after the action is assigned anew.
const ShortlistRoutingData* NavigationAction::shortlistData() const {
    const auto* payload = std::get_if<ShortlistPayload>(&payload_);
    return payload ? &payload->data : nullptr;
}

// Empty in two cases: the action is not a shortlist, or it is one without an answer. shortlistData
// tells them apart.
std::optional<ShortlistAction> NavigationAction::shortlistAction() const {
    const auto* payload = std::get_if<ShortlistPayload>(&payload_);
    return payload ? payload->action : std::nullopt;
}

std::optional<InnoTest> NavigationAction::innoTest() const {
    if (const auto* payload = std::get_if<InnoTestsPayload>(&payload_)) return payload->innoTest;
    return std::nullopt;
}

// Also false for an action that is not about a test.
bool NavigationAction::displayFromProfile() const {
    const auto* payload = std::get_if<InnoTestsPayload>(&payload_);
    return payload != nullptr && payload->displayFromProfile;
}

// Kinds that lead to a web address have no screen of the app to track and give nothing.
std::optional<TrackingEvent::ScreenTarget> NavigationAction::screenTarget() const {
    switch (kind_) {
        case Kind::oauth:
        case Kind::openWebBrowser:
        case Kind::internalWebBorwser: return std::nullopt;
        case Kind::jobAd: return Target::jobAd(*jobAdId());
        case Kind::searchCriteria: return Target::plain(Target::Case::searchCriteria);
        case Kind::event: return Target::event(eventData()->eventId());
        case Kind::shortlist: return Target::plain(Target::Case::shortlist);
        case Kind::innoTests: {
            // Two questions choose the target, first which test, then test or result: tavin with
            // destination result gives tavinResults.
            const InnoTest test = *innoTest();
            const bool isTest = test.destination() == InnoTest::Destination::test;
            if (test.kind() == InnoTest::Kind::orlenna) {
                return Target::plain(isTest ? Target::Case::orlennaTest : Target::Case::orlenanResults);
            }
            return Target::plain(isTest ? Target::Case::tavinTest : Target::Case::tavinResults);
        }
        // The resume action is tracked under another name, cvUpload.
        case Kind::resume: return Target::plain(Target::Case::cvUpload);
        case Kind::profile: return Target::plain(Target::Case::profile);
        case Kind::feed: return Target::plain(Target::Case::feed);
        case Kind::saved: return Target::plain(Target::Case::saved);
        case Kind::search: return Target::plain(Target::Case::search);
        case Kind::addExperience: return Target::plain(Target::Case::addExperience);
        case Kind::events: return Target::plain(Target::Case::events);
    }
    return std::nullopt;
}

std::string_view caseName(NavigationAction::Kind kind) {
    using K = NavigationAction::Kind;
    switch (kind) {
        case K::oauth: return "oauth";
        case K::jobAd: return "jobAd";
        case K::searchCriteria: return "searchCriteria";
        case K::openWebBrowser: return "openWebBrowser";
        case K::event: return "event";
        case K::shortlist: return "shortlist";
        case K::innoTests: return "innoTests";
        case K::internalWebBorwser: return "internalWebBorwser";
        case K::resume: return "resume";
        case K::profile: return "profile";
        case K::feed: return "feed";
        case K::saved: return "saved";
        case K::search: return "search";
        case K::addExperience: return "addExperience";
        case K::events: return "events";
    }
    return "";
}

// Writes the case name followed by its payload, if it has one.
std::string NavigationAction::description() const {
    std::string text(caseName(kind_));
    switch (kind_) {
        case Kind::oauth: return text + "(url: " + url()->absoluteString() + ")";
        case Kind::openWebBrowser:
        case Kind::internalWebBorwser: return text + "(" + url()->absoluteString() + ")";
        case Kind::jobAd: return text + "(id: " + jobAdId()->uuidString() + ")";
        case Kind::searchCriteria: return text + "(" + std::string(sourceName(*searchCriteriaSource())) + ")";
        case Kind::event: {
            const auto* data = eventData();
            // "id(" or "object(" shows whether the action carried only an id or the whole event.
            // The two closing brackets end that inner form and the case itself.
            return text + (data->isId() ? "(id(" : "(object(") + data->eventId().uuidString() + "))";
        }
        case Kind::shortlist: {
            const auto* data = shortlistData();
            std::string payload;
            // When there is no id case the data holds a whole shortlist, which is why the other
            // branch dereferences it without a check. An id without URL or answer reads
            // "shortlist(id(…, nil), nil)".
            if (const auto* id = data->idCase()) {
                payload = "id(" + id->id.uuidString() + ", " + (id->url ? id->url->absoluteString() : "nil") + ")";
            } else {
                payload = "object(" + data->shortlist()->id.uuidString() + ")";
            }
            const auto action = shortlistAction();
            // An absent answer must be tested first, since the comparison dereferences the
            // optional.
            const char* answer = !action ? "nil" : (*action == ShortlistAction::accept ? "accept" : "refuse");
            return text + "(" + payload + ", " + answer + ")";
        }
        case Kind::innoTests:
            return text + "(innoTest: " + innoTestText(*innoTest()) +
                   ", displayFromProfile: " + (displayFromProfile() ? "true" : "false") + ")";
        // Covers the kinds without a payload, such as feed. A new kind with a payload would also
        // land here and show only its name, with no hint from the compiler.
        default: return text;
    }
}

}  // namespace kestrova
