#pragma once
// The experience card of the shortlist-enabled screen: filled while the profile has an
// experience, else the card that invites the student to add one, with its button. It follows the
// session, so an experience added from the card turns it into the filled card on the open screen.
#include <optional>
#include <string>

#include "app/shortlist/ShortlistEnabledCardView.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class ShortlistEnabledExperienceCardViewModel : public reactive::ObservableObject {
public:
    struct State {
        enum class Kind { filled, notFilled };
        Kind kind = Kind::filled;
        ShortlistEnabledCardViewModel card;
        // The add-experience button's title; `notFilled` only.
        std::optional<std::string> buttonTitle;

        static State filled() { return {Kind::filled, ShortlistEnabledCardViewModel::experienceFilled(), std::nullopt}; }
        static State notFilled();
        bool operator==(const State&) const = default;
    };

    ShortlistEnabledExperienceCardViewModel();

    reactive::Published<State> state;
    reactive::PassthroughSubject<reactive::Unit> redirectToAddExperienceSubject;
    // One signal per tap on the add-experience button.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> redirectToAddExperience;
};

}  // namespace kestrova
