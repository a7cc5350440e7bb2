#include "app/criteria/CriteriaSupport.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>
#include <memory>

#include "UserProfileService/ProfileSettingForms.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/criteria/WholeListSaves.h"
#include "monitoring/Monitoring.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/logging/Labelled.h"
#include "platform/reactive/Deferred.h"
#include "platform/reactive/PassthroughSubject.h"
#include "clients/Localization/Localization.h"
#include "services/Services/Services.h"

namespace kestrova::criteria_detail {

namespace {

const UserProfileService& profileService() { return AppEnvironment::current().services->userProfile; }

void requireSetSearchCriteria() {
    if (!profileService().setSearchCriteria) environmentFieldMissing("services.userProfile.setSearchCriteria");
}

void requireSetLanguages() {
    if (!profileService().setLanguages) environmentFieldMissing("services.userProfile.setLanguages");
}

reactive::AnyPublisher<UserProfile, UserProfileServiceError> sendSearchCriteria(const SearchCriteria& criteria) {
    requireSetSearchCriteria();
    return profileService().setSearchCriteria(SetSearchCriteriaForm(criteria));
}

reactive::AnyPublisher<UserProfile, UserProfileServiceError> sendLanguages(const std::vector<SpeakLanguage>& languages) {
    requireSetLanguages();
    return profileService().setLanguages(languages);
}

SearchCriteria criteriaOf(const UserProfile& profile) { return profile.searchCriteria; }
std::vector<SpeakLanguage> languagesOf(const UserProfile& profile) { return profile.languages; }

// A kept list's fields, in the list's own coding: the list as her saves left it, and the list her
// change was made from. A file of a build that kept only the list reads as a change to that list.
constexpr const char* kCarriedList = "list";
constexpr const char* kCarriedBefore = "before";

// The server's entries with her change made on them: what she took out is out, what she put in or
// changed is hers (in the server's place for the entry, else at the end), and everything she left
// alone is as the server holds it, a change made elsewhere since included.
template <class Entry, class KeyOf>
std::vector<Entry> withHerEntries(const std::vector<Entry>& server, const std::vector<Entry>& before, const std::vector<Entry>& after,
                                  KeyOf keyOf) {
    const auto find = [&keyOf](auto& in, const auto& key) {
        return std::find_if(in.begin(), in.end(), [&](const Entry& entry) { return keyOf(entry) == key; });
    };
    std::vector<Entry> merged;
    for (const auto& held : server) {
        const auto key = keyOf(held);
        if (find(before, key) != before.end() && find(after, key) == after.end()) continue;
        merged.push_back(held);
    }
    for (const auto& mine : after) {
        const auto key = keyOf(mine);
        if (const auto was = find(before, key); was != before.end() && *was == mine) continue;
        if (const auto at = find(merged, key); at != merged.end()) {
            *at = mine;
        } else {
            merged.push_back(mine);
        }
    }
    return merged;
}

template <class List>
KeptRecord carriedList(KeptRecord::Kind kind, const List& list, const std::optional<List>& before) {
    coding::JSONEncoder encoder;
    KeptRecord record{kind, {{kCarriedList, encoder.encodeToString(list)}}};
    if (before) record.fields.emplace(kCarriedBefore, encoder.encodeToString(*before));
    return record;
}

KeptRecord carriedCriteria(const SearchCriteria& criteria, const std::optional<SearchCriteria>& before) {
    return carriedList(KeptRecord::Kind::searchCriteria, criteria, before);
}

KeptRecord carriedLanguages(const std::vector<SpeakLanguage>& languages, const std::optional<std::vector<SpeakLanguage>>& before) {
    return carriedList(KeptRecord::Kind::languages, languages, before);
}

// The criteria a save sends are ids and keys: the server names them and gives each contract type
// its search key, which a list built on a screen lacks. Two criteria are the same save when they
// send the same.
bool sameCriteriaSent(const SearchCriteria& one, const SearchCriteria& other) {
    coding::JSONEncoder encoder;
    return encoder.encodeToString(SetSearchCriteriaForm(one)) == encoder.encodeToString(SetSearchCriteriaForm(other));
}

constexpr const char* kSearchCriteriaThing = "search criteria";
constexpr const char* kLanguagesThing = "languages";

WholeListSaves<SearchCriteria>& searchCriteriaSaves() {
    static WholeListSaves<SearchCriteria> saves(kSearchCriteriaThing, &criteriaOf, &sendSearchCriteria, &carriedCriteria,
                                                &sameCriteriaSent);
    return saves;
}

WholeListSaves<std::vector<SpeakLanguage>>& languageSaves() {
    static WholeListSaves<std::vector<SpeakLanguage>> saves(kLanguagesThing, &languagesOf, &sendLanguages, &carriedLanguages);
    return saves;
}

// A moment at which a list as saved may have changed: every session, and every change of the saves.
template <class List>
reactive::AnyPublisher<reactive::Unit, reactive::Never> listMoments(const WholeListSaves<List>& saves) {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    return sessionManager->publisher.map([](const Session&) { return reactive::Unit{}; }).merge(saves.changes());
}

// The same, for a screen of the list listening, and every change of the list's view in the
// registry of her writes: her last list while unsettled, the server's once settled. Each
// subscription is a screen of the list appearing: it watches the list for as long as it listens,
// which has a list whose read found no answer read again now.
template <class List>
reactive::AnyPublisher<reactive::Unit, reactive::Never> watchedListMoments(const WholeListSaves<List>& saves, const char* thing) {
    return reactive::Deferred([&saves, thing] {
               reactive::PassthroughSubject<reactive::Unit> viewed;
               auto listening = std::make_shared<int>(0);
               WritesOnTheirWay::shared().watch(thing, listening,
                                                [viewed](const WritesOnTheirWay::ThingView&) mutable { viewed.send(reactive::Unit{}); });
               return listMoments(saves)
                   .merge(viewed.eraseToAnyPublisher())
                   .map([listening](reactive::Unit unit) { return unit; })
                   .eraseToAnyPublisher();
           })
        .eraseToAnyPublisher();
}

template <class List>
reactive::AnyPublisher<ListAsSaved<List>, reactive::Never> asSaved(WholeListSaves<List>& saves, const char* thing) {
    return watchedListMoments(saves, thing)
        .filter([](reactive::Unit) { return signedInProfile().has_value(); })
        .map([&saves](reactive::Unit) { return ListAsSaved<List>{saves.latest(), saves.answered()}; })
        .removeDuplicates();
}

}  // namespace

void saveLanguages(LanguagesChange change, SavedHandler onSaved, SaveEndHandler onEnd,
                   WritesOnTheirWay::Telling telling) {
    requireSetLanguages();
    languageSaves().save(std::move(change), std::move(onSaved), std::move(onEnd), std::move(telling));
}

void saveSearchCriteria(SearchCriteriaChange change, SavedHandler onSaved, SaveEndHandler onEnd,
                        WritesOnTheirWay::Telling telling) {
    requireSetSearchCriteria();
    searchCriteriaSaves().save(std::move(change), std::move(onSaved), std::move(onEnd), std::move(telling));
}

std::vector<SpeakLanguage> latestLanguages() { return languageSaves().latest(); }

SearchCriteria latestSearchCriteria() { return searchCriteriaSaves().latest(); }

reactive::AnyPublisher<ListAsSaved<std::vector<SpeakLanguage>>, reactive::Never> languagesAsSaved() {
    return asSaved(languageSaves(), kLanguagesThing);
}

reactive::AnyPublisher<ListAsSaved<SearchCriteria>, reactive::Never> searchCriteriaAsSaved() {
    return asSaved(searchCriteriaSaves(), kSearchCriteriaThing);
}

reactive::AnyPublisher<UserProfile, reactive::Never> profilesAsSaved() {
    return watchedListMoments(languageSaves(), kLanguagesThing)
        .merge(watchedListMoments(searchCriteriaSaves(), kSearchCriteriaThing))
        .compactMap([](reactive::Unit) -> std::optional<UserProfile> {
            auto profile = signedInProfile();
            if (!profile) return std::nullopt;
            profile->languages = latestLanguages();
            profile->searchCriteria = latestSearchCriteria();
            return profile;
        })
        .removeDuplicates();
}

std::vector<SpeakLanguage> withHerChange(const std::vector<SpeakLanguage>& server, const std::vector<SpeakLanguage>& before,
                                         const std::vector<SpeakLanguage>& after) {
    return withHerEntries(server, before, after, [](const SpeakLanguage& language) { return language.code; });
}

SearchCriteria withHerChange(const SearchCriteria& server, const SearchCriteria& before, const SearchCriteria& after) {
    SearchCriteria merged = server;
    merged.positionCategories = withHerEntries(server.positionCategories, before.positionCategories, after.positionCategories,
                                               [](const SearchCriteria::PositionCategory& category) { return category.id; });
    merged.companyCategories = withHerEntries(server.companyCategories, before.companyCategories, after.companyCategories,
                                              [](const SearchCriteria::CompanyCategorie& category) { return category.id; });
    merged.contractTypes = withHerEntries(server.contractTypes, before.contractTypes, after.contractTypes,
                                          [](const SearchCriteria::ContractType& type) { return type.key; });
    merged.experienceLevels = withHerEntries(server.experienceLevels, before.experienceLevels, after.experienceLevels,
                                             [](const SearchCriteria::ExperienceLevel& level) { return level.key; });
    merged.locations = withHerEntries(server.locations, before.locations, after.locations,
                                      [](const GooglePlaceLocation& location) { return location.locationGooglePlaceId; });
    // A single value is hers where she changed it.
    if (!(after.contractDuration == before.contractDuration)) merged.contractDuration = after.contractDuration;
    if (after.abroadOnly != before.abroadOnly) merged.abroadOnly = after.abroadOnly;
    if (!(after.startAt == before.startAt)) merged.startAt = after.startAt;
    return merged;
}

namespace {

// A kept list as her change: to `list`, from `before` when the file says.
template <class List>
struct CarriedChange {
    List list;
    std::optional<List> before;

    // Her change applied to what the server holds: the server's own where she changed nothing.
    List appliedTo(const List& server) const { return before ? withHerChange(server, *before, list) : list; }
};

template <class List>
CarriedChange<List> carriedChangeOf(const KeptRecord& record) {
    coding::JSONDecoder decoder;
    const auto before = record.field(kCarriedBefore);
    return {decoder.decode<List>(*record.field(kCarriedList)), before ? std::optional<List>(decoder.decode<List>(*before)) : std::nullopt};
}

template <class List>
std::optional<WritesOnTheirWay::Id> carryOverChange(WholeListSaves<List>& saves, const CarriedChange<List>& change, SaveEndHandler onEnd) {
    return saves.carryOver([change](List& saved) { saved = change.appliedTo(saved); }, std::move(onEnd));
}

// The server shows her change when applying it changes nothing there; made again, it is applied to
// what the server holds then. Kept as it came.
template <class List>
WritesOnTheirWay::LastChange lastChangeOfCarried(WholeListSaves<List>& saves, List (*read)(const UserProfile&),
                                                 const CarriedChange<List>& change, const KeptRecord& record) {
    if (!change.before) return saves.lastChangeOf(change.list);
    return {profileReadBack([read, change](const UserProfile& server) {
                const List held = read(server);
                return change.appliedTo(held) == held;
            }),
            [&saves, change] { saves.saveChange([change](List& saved) { saved = change.appliedTo(saved); }, nullptr); }, record};
}

}  // namespace

// Each list takes its own kind of record only: the table of carried kinds says which is which.
std::optional<WritesOnTheirWay::Id> carryOverLanguages(const KeptRecord& record, SaveEndHandler onEnd) {
    if (record.kind != KeptRecord::Kind::languages || !record.field(kCarriedList)) return std::nullopt;
    try {
        requireSetLanguages();
        return carryOverChange(languageSaves(), carriedChangeOf<std::vector<SpeakLanguage>>(record), std::move(onEnd));
    } catch (const std::exception&) {
        // A list the file no longer reads as one is not sent: the launch tells her instead.
    }
    return std::nullopt;
}

std::optional<WritesOnTheirWay::Id> carryOverSearchCriteria(const KeptRecord& record, SaveEndHandler onEnd) {
    if (record.kind != KeptRecord::Kind::searchCriteria || !record.field(kCarriedList)) return std::nullopt;
    try {
        requireSetSearchCriteria();
        return carryOverChange(searchCriteriaSaves(), carriedChangeOf<SearchCriteria>(record), std::move(onEnd));
    } catch (const std::exception&) {
        // A list the file no longer reads as one is not sent: the launch tells her instead.
    }
    return std::nullopt;
}

std::optional<WritesOnTheirWay::Id> carryOverList(const KeptRecord& record, SaveEndHandler onEnd) {
    if (auto languages = carryOverLanguages(record, onEnd)) return languages;
    return carryOverSearchCriteria(record, std::move(onEnd));
}

std::optional<WritesOnTheirWay::LastChange> carriedLanguagesChange(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::languages || !record.field(kCarriedList)) return std::nullopt;
    try {
        requireSetLanguages();
        return lastChangeOfCarried(languageSaves(), &languagesOf, carriedChangeOf<std::vector<SpeakLanguage>>(record), record);
    } catch (const std::exception&) {
        // A list the file no longer reads as one is not made again: the launch tells her instead.
    }
    return std::nullopt;
}

std::optional<WritesOnTheirWay::LastChange> carriedSearchCriteriaChange(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::searchCriteria || !record.field(kCarriedList)) return std::nullopt;
    try {
        requireSetSearchCriteria();
        return lastChangeOfCarried(searchCriteriaSaves(), &criteriaOf, carriedChangeOf<SearchCriteria>(record), record);
    } catch (const std::exception&) {
        // A list the file no longer reads as one is not made again: the launch tells her instead.
    }
    return std::nullopt;
}

std::optional<WritesOnTheirWay::LastChange> carriedListChange(const KeptRecord& record) {
    if (auto languages = carriedLanguagesChange(record)) return languages;
    return carriedSearchCriteriaChange(record);
}

void followSessionProfiles(FollowedSession& followed, std::function<void(const UserProfile&)> shown) {
    const std::shared_ptr<SessionManager>& sessionManager = AppEnvironment::current().sessionManager.shared();
    // A subscriber holds its subject weakly: one left from a session manager that is gone is safe
    // to replace. Taken before the subscription's first profile, which may ask again.
    if (!followed.manager.expired() && followed.manager.lock() == sessionManager) return;
    followed.manager = sessionManager;
    followed.following = signedInProfiles().sink(std::move(shown));
}

void logListSavesDropped(const char* list, std::size_t count) {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::notice)) return;
    logging::labelled(env.monitoring->logger, "WholeListSaves")
        .notice("Saves dropped: the session changed hands since they were made",
                {{"list", list}, {"count", std::to_string(count)}});
}

}  // namespace kestrova::criteria_detail

#include "models/DateHelpers/CalendarHelpers.h"

namespace kestrova::criteria_detail {

bool sameParisMonth(foundation::Date a, foundation::Date b) {
    const auto& paris = gregorianParis();
    return paris.component(foundation::CalendarComponent::year, a) == paris.component(foundation::CalendarComponent::year, b) &&
           paris.component(foundation::CalendarComponent::month, a) == paris.component(foundation::CalendarComponent::month, b);
}

}  // namespace kestrova::criteria_detail
