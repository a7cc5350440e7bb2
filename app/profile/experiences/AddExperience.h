#pragma once
// The screen on which the student adds one experience: a title and a subtitle over the experience
// form, and a confirm button enabled once the form is complete. A sent request runs to its end:
// its profile reaches the session and the attribution service even if the screen went away, and
// while it runs the screen takes no touch and hides its back button.
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "UserProfileService/ProfileForms.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/profile/experiences/ExperienceViewModel.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class AddExperienceViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<AddExperienceViewModel> {
public:
    // An empty form; or, while a create of hers has an unknown outcome (no try of it was answered,
    // and no read of her profile shows it), that create: the form holds what it sent, says it may
    // not have been saved, and its confirm, changed or not, is a correction of it (see confirm).
    AddExperienceViewModel();

private:
    reactive::PassthroughSubject<reactive::Unit> didAddExperienceSubject_;

public:
    std::string title;
    std::string subtitle;
    std::string confirmButtonTitle;
    const std::shared_ptr<ExperienceViewModel> formViewModel;
    // One value after each experience created (the session already holds the new profile).
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didAddExperience;
    reactive::Published<bool> isConfirmButtonDisabled;
    reactive::Published<bool> isLoading;
    // The create's try waited out the whole time-out and its last try is on its way: she may leave.
    reactive::Published<bool> mayLeaveWhileSaving;

    // Sends the complete form; nothing (and no loading state) when it is not complete, or while
    // a request runs. A send whose answer never came (a time-out, a lost connection) may have
    // added the experience all the same: the next confirm of the same experience, on this form or
    // on a new one, is the same create, carrying the same key, and the platform answers it as it
    // answered the first. When she edited the form in between, what the first send carried is
    // never sent again: the edited form goes as a create of its own that names the key it
    // replaces, and the platform gives it the experience the first send added, if any: one
    // experience, as she last typed it.
    void confirm();

private:
    struct Create;
    explicit AddExperienceViewModel(std::optional<Create> broughtBack);
    // The create a new form brings back, if any.
    static std::optional<Create> unknownCreate();

    // The create of this screen from its first send until a definite answer.
    struct Create {
        foundation::UUID key;
        UpsertExperienceForm sent;  // what the key stands for
        std::string digest;         // of sent
        bool carried = false;       // the key was that of an earlier create of the same experience
        // The keys of earlier sends of this create whose answer was lost, with a body she has
        // since replaced.
        std::vector<foundation::UUID> replaces;
        // The entries in the registry of her writes of the sends before the latest, whose outcome
        // the latest settles: with this key, and with the keys it replaces.
        std::vector<WritesOnTheirWay::Id> earlierEntries;
        std::vector<WritesOnTheirWay::Id> replacedEntries;
        std::optional<WritesOnTheirWay::Id> entry;  // of the latest send
        // The ids of her experiences before its first send: what it made is none of them. A quit
        // carries them; none when an older run's carry did not say what was there before.
        std::optional<std::set<std::string>> before;
    };
    std::optional<Create> create_;
};

struct AddExperienceView {
    views::EnvironmentObject<AddExperienceViewModel> viewModel;
    views::Node body() const;
};

// A create of hers whose outcome is unknown is known once a profile of hers shows what it made: from
// then on it is settled, its sends are no longer kept or told, and an experience she deletes since
// is hers to add again as a new one. `settleExperienceCreatesShownBy` settles those `profile`
// shows; `followExperienceCreatesShownByReads` does so with every profile the session receives
// (once per session manager; main queue).
void settleExperienceCreatesShownBy(const UserProfile& profile);
void followExperienceCreatesShownByReads();

struct AddExperienceViewContainer {
    views::EnvironmentObject<AddExperienceViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
