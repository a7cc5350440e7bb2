#pragma once
// The goal card of the edit-profile screen: the goal read from the server each time the card is
// shown, and the request to change it. A failed read looks like a student without a goal.
#include <optional>
#include <string>
#include <variant>

#include "UserProfileService/UniversalJourneyStatus.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class EditSegmentationChoiceCardViewModel : public reactive::ObservableObject,
                                            public std::enable_shared_from_this<EditSegmentationChoiceCardViewModel> {
public:
    class State {
    public:
        enum class Kind { filled, loading, empty };
        static State filled(UniversalJourneyStatus status) { return State(Kind::filled, status); }
        static State loading() { return State(Kind::loading, std::nullopt); }
        static State empty() { return State(Kind::empty, std::nullopt); }
        Kind kind() const { return kind_; }
        // The goal of a filled card.
        const std::optional<UniversalJourneyStatus>& status() const { return status_; }
        bool operator==(const State&) const = default;

        // The localized texts of the card in this state.
        std::string title() const;
        std::string subtitle() const;

    private:
        State(Kind kind, std::optional<UniversalJourneyStatus> status) : kind_(kind), status_(status) {}
        Kind kind_;
        std::optional<UniversalJourneyStatus> status_;
    };

    // Sends nothing until the first load request. Create it with make(): the answers hold it weakly.
    static std::shared_ptr<EditSegmentationChoiceCardViewModel> make();

private:
    struct Token {};

public:
    explicit EditSegmentationChoiceCardViewModel(Token);

    reactive::Published<State> state{*this, State::loading()};
    std::string editButtonTitle;
    // The edit requests: the goal shown, or none from a card without one.
    reactive::AnyPublisher<std::optional<UniversalJourneyStatus>, reactive::Never> redirectToSegmentationChoice;
    reactive::PassthroughSubject<std::optional<UniversalJourneyStatus>> redirectToSegmentationChoiceSubject;
    // One value per load request; the card keeps its last state until the new answer.
    reactive::PassthroughSubject<reactive::Unit> loadStateSubject;

private:
    void bind();

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
