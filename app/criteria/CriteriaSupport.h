#pragma once
// What every screen of the criteria and languages flows shares: the saves of criteria and languages,
// the lists as those saves leave them, and the texts of months.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/SpeakLanguage.h"
#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/foundation/Date.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"

namespace kestrova {

namespace criteria_detail {

// The two lists the server takes whole. Every save of one takes its turn among the writes on the
// list: the saves leave one after the other in the order the student made them, each built when it
// leaves from her last list before it (an earlier save answered, or still unknown), with its own
// change applied, so that an edit made while another is on its way keeps both. A change edits only what its screen changed. The answered profile is
// published to the session that sent the save before `onSaved`; `onEnd` follows with whether the
// save failed. Neither runs for a session that changed hands meanwhile. A refusal is told as
// `telling` says (the screen's own, while it is up). An unset service closure throws at once,
// naming itself.
using LanguagesChange = std::function<void(std::vector<SpeakLanguage>&)>;
using SearchCriteriaChange = std::function<void(SearchCriteria&)>;
using SavedHandler = std::function<void(const UserProfile&)>;
using SaveEndHandler = std::function<void(bool failed)>;

void saveLanguages(LanguagesChange change, SavedHandler onSaved, SaveEndHandler onEnd,
                   WritesOnTheirWay::Telling telling = {});
void saveSearchCriteria(SearchCriteriaChange change, SavedHandler onSaved, SaveEndHandler onEnd,
                        WritesOnTheirWay::Telling telling = {});

// The lists as the student's saves leave them: the registry's state of each, her last list while
// it is unsettled (the saves on their way included), the server's once settled; what a screen shows
// as saved and compares a new choice with.
std::vector<SpeakLanguage> latestLanguages();
SearchCriteria latestSearchCriteria();

// A list as her saves leave it beside the list as the answered ones left it: an entry of `latest`
// that `answered` lacks is on its way.
template <class List>
struct ListAsSaved {
    List latest;
    List answered;
    bool operator==(const ListAsSaved&) const = default;
};
// What a screen that lists them shows: the list now, then again whenever the session's profile
// changes or a save is queued, answered or refused (a refused one leaves it), each differing
// from the one before. Nothing while nobody is signed in.
reactive::AnyPublisher<ListAsSaved<std::vector<SpeakLanguage>>, reactive::Never> languagesAsSaved();
reactive::AnyPublisher<ListAsSaved<SearchCriteria>, reactive::Never> searchCriteriaAsSaved();
// The signed-in profile with both lists as her saves leave them, on the same moments.
reactive::AnyPublisher<UserProfile, reactive::Never> profilesAsSaved();

// A list the program's end kept (the languages or the criteria as her saves left them, with the list
// her change was made from), saved again at the next launch as a save of this run: her change made
// on the list the server holds as it leaves (a record of a build that kept no such list: her list
// whole). Its entry in the registry of her writes; none, and nothing sent, for any other record or
// one whose list cannot be read.
std::optional<WritesOnTheirWay::Id> carryOverList(const KeptRecord& record, SaveEndHandler onEnd);
// The same, each for its own list's record only (none for the other's).
std::optional<WritesOnTheirWay::Id> carryOverLanguages(const KeptRecord& record, SaveEndHandler onEnd);
std::optional<WritesOnTheirWay::Id> carryOverSearchCriteria(const KeptRecord& record, SaveEndHandler onEnd);
// Her last answered save of a list as the last run's quit kept it: how a launch checks the server
// holds it (shows her change: made on the server's list, it changes nothing) and makes it again. None for any other record or one whose list cannot be read.
std::optional<WritesOnTheirWay::LastChange> carriedListChange(const KeptRecord& record);
std::optional<WritesOnTheirWay::LastChange> carriedLanguagesChange(const KeptRecord& record);
std::optional<WritesOnTheirWay::LastChange> carriedSearchCriteriaChange(const KeptRecord& record);

// Her change of a list, from `before` to `after`, made on the list the server holds: what she left
// alone stays as the server has it (a change from another device is kept).
std::vector<SpeakLanguage> withHerChange(const std::vector<SpeakLanguage>& server, const std::vector<SpeakLanguage>& before,
                                         const std::vector<SpeakLanguage>& after);
SearchCriteria withHerChange(const SearchCriteria& server, const SearchCriteria& before, const SearchCriteria& after);

}  // namespace criteria_detail
}  // namespace kestrova

namespace kestrova::criteria_detail {
// Whether two dates lie in the same month of the Paris calendar.
bool sameParisMonth(foundation::Date a, foundation::Date b);
}  // namespace kestrova::criteria_detail
