/*
 * Derives the set of missing profile pieces from a profile value. The constructor starts from an
 * empty set and adds one flag per failed check, so a profile passing all four is completed.
 */
#include "UserProfileService/ProfileCompletion.h"

namespace kestrova {

bool ProfileCompletion::hasCompleteSearchCriteria(const SearchCriteria& criteria) {
    return criteria.startAt.has_value() && !criteria.locations.empty() && !criteria.contractTypes.empty() &&
           !criteria.positionCategories.empty();
}

ProfileCompletion::ProfileCompletion(const UserProfile& userProfile) {
    if (!userProfile.isShortlistOptin) missing_.insert(MissingData::shortlistOptin());
    if (!userProfile.resume) missing_.insert(MissingData::resume());
    if (userProfile.languages.empty()) missing_.insert(MissingData::languages());
    // With opt-in, resume and languages present but no start date, only this flag goes in and
    // rawValue is 8; with the languages missing as well it is 4 | 8 = 12.
    if (!hasCompleteSearchCriteria(userProfile.searchCriteria)) missing_.insert(MissingData::searchCriteria());
}

}  // namespace kestrova
