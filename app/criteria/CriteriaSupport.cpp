#include "app/criteria/CriteriaSupport.h"

#include <cstdint>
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

// A kept list's one field: the list as her saves left it, in the list's own coding.
constexpr const char* kCarriedList = "list";

KeptRecord carriedCriteria(const SearchCriteria& criteria) {
    coding::JSONEncoder encoder;
    return {KeptRecord::Kind::searchCriteria, {{kCarriedList, encoder.encodeToString(criteria)}}};
}

KeptRecord carriedLanguages(const std::vector<SpeakLanguage>& languages) {
    coding::JSONEncoder encoder;
    return {KeptRecord::Kind::languages, {{kCarriedList, encoder.encodeToString(languages)}}};
}

// The criteria a save sends are ids and keys: the server names them and gives each contract type
// its search key, which a list built on a screen lacks. Two criteria are the same save when they
// send the same.
bool sameCriteriaSent(const SearchCriteria& one, const SearchCriteria& other) {
    coding::JSONEncoder encoder;
    return encoder.encodeToString(SetSearchCriteriaForm(one)) == encoder.encodeToString(SetSearchCriteriaForm(other));
}

WholeListSaves<SearchCriteria>& searchCriteriaSaves() {
    static WholeListSaves<SearchCriteria> saves("search criteria", &criteriaOf, &sendSearchCriteria, &carriedCriteria,
                                                &sameCriteriaSent);
    return saves;
}

WholeListSaves<std::vector<SpeakLanguage>>& languageSaves() {
    static WholeListSaves<std::vector<SpeakLanguage>> saves("languages", &languagesOf, &sendLanguages, &carriedLanguages);
    return saves;
}

// A moment at which a list as saved may have changed: every session, and every change of the saves.
template <class List>
reactive::AnyPublisher<reactive::Unit, reactive::Never> listMoments(const WholeListSaves<List>& saves) {
    const auto& sessionManager = AppEnvironment::current().sessionManager;
    return sessionManager->publisher.map([](const Session&) { return reactive::Unit{}; }).merge(saves.changes());
}

template <class List>
reactive::AnyPublisher<ListAsSaved<List>, reactive::Never> asSaved(WholeListSaves<List>& saves) {
    return listMoments(saves)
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

reactive::AnyPublisher<ListAsSaved<std::vector<SpeakLanguage>>, reactive::Never> languagesAsSaved() { return asSaved(languageSaves()); }

reactive::AnyPublisher<ListAsSaved<SearchCriteria>, reactive::Never> searchCriteriaAsSaved() { return asSaved(searchCriteriaSaves()); }

reactive::AnyPublisher<UserProfile, reactive::Never> profilesAsSaved() {
    return listMoments(languageSaves())
        .merge(searchCriteriaSaves().changes())
        .compactMap([](reactive::Unit) -> std::optional<UserProfile> {
            auto profile = signedInProfile();
            if (!profile) return std::nullopt;
            profile->languages = latestLanguages();
            profile->searchCriteria = latestSearchCriteria();
            return profile;
        })
        .removeDuplicates();
}

std::optional<WritesOnTheirWay::Id> carryOverList(const KeptRecord& record, SaveEndHandler onEnd) {
    const auto json = record.field(kCarriedList);
    if (!json) return std::nullopt;
    coding::JSONDecoder decoder;
    try {
        switch (record.kind) {
            case KeptRecord::Kind::languages:
                requireSetLanguages();
                return languageSaves().carryOver(decoder.decode<std::vector<SpeakLanguage>>(*json), std::move(onEnd));
            case KeptRecord::Kind::searchCriteria:
                requireSetSearchCriteria();
                return searchCriteriaSaves().carryOver(decoder.decode<SearchCriteria>(*json), std::move(onEnd));
            default:
                break;
        }
    } catch (const std::exception&) {
        // A list the file no longer reads as one is not sent: the launch tells her instead.
    }
    return std::nullopt;
}

std::optional<WritesOnTheirWay::LastChange> carriedListChange(const KeptRecord& record) {
    const auto json = record.field(kCarriedList);
    if (!json) return std::nullopt;
    coding::JSONDecoder decoder;
    try {
        if (record.kind == KeptRecord::Kind::languages) {
            requireSetLanguages();
            return languageSaves().lastChangeOf(decoder.decode<std::vector<SpeakLanguage>>(*json));
        }
        if (record.kind == KeptRecord::Kind::searchCriteria) {
            requireSetSearchCriteria();
            return searchCriteriaSaves().lastChangeOf(decoder.decode<SearchCriteria>(*json));
        }
    } catch (const std::exception&) {
        // A list the file no longer reads as one is not made again: the launch tells her instead.
    }
    return std::nullopt;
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
