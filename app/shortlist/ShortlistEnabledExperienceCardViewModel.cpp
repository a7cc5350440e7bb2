/*
 * Turns the signed-in profile's experiences into the state the card draws.
 */
#include "app/shortlist/ShortlistEnabledExperienceCardViewModel.h"

#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
#include "app/shortlist/ShortlistOptinSupport.h"

namespace kestrova {

using State = ShortlistEnabledExperienceCardViewModel::State;

State State::notFilled() {
    return {Kind::notFilled, ShortlistEnabledCardViewModel::experienceNotFilled(),
            localized("shortlist_enabled_view_experience_not_filled_card_button_title")};
}

// The state begins as filled, so that card stands until a profile arrives.
ShortlistEnabledExperienceCardViewModel::ShortlistEnabledExperienceCardViewModel()
    : state(*this, State::filled()), redirectToAddExperience(redirectToAddExperienceSubject.eraseToAnyPublisher()) {
    // The second removeDuplicates compares experience lists alone, so other profile changes stop
    // there; going from 0 entries to 1 swaps the card.
    signedInProfiles()
        .removeDuplicates()
        .map([](const UserProfile& profile) { return profile.experiences; })
        .removeDuplicates()
        .map([](const std::vector<Experience>& experiences) { return experiences.empty() ? State::notFilled() : State::filled(); })
        .assign(state);
}

}  // namespace kestrova
