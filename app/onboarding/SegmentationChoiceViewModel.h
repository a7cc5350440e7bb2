#pragma once
// The goal choice: three cards (know yourself, explore the job market, search for a job), one of
// which the student selects and confirms; the choice is stored on the server. The same model
// serves the end of sign-up (nothing preselected) and the profile (the goal its card shows).
//
//     auto model = SegmentationChoiceViewModel::make(std::nullopt, SegmentationChoiceViewModel::Source::onboarding);
//     forward(model->didFinish, weakSelf<OnBoardingCoordinator>(), &OnBoardingCoordinator::startSearchCriteria);
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/UniversalJourneyStatus.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/WritesOnTheirWay.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/CurrentValueSubject.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

// One goal card, built for the selection of the moment.
struct SegmentationChoiceCardViewModel {
    std::string title;
    std::string description;
    lumaform::LumaformColor borderColor{14};
    std::string icon;
    UniversalJourneyStatus status = UniversalJourneyStatus::knowYourSelf;
    AccessibilityIdentifier accessibilityIdentifier;

    // The status's wire value: stable and distinct for the three cards.
    std::string id() const { return std::string(rawValue(status)); }
    bool isSelected() const { return borderColor == lumaform::LumaformColor(0); }
    bool operator==(const SegmentationChoiceCardViewModel& other) const;

    // The three cards, always in the same order, the one of `selected` highlighted.
    static std::vector<SegmentationChoiceCardViewModel> cards(const std::optional<UniversalJourneyStatus>& selected);
};

class SegmentationChoiceViewModel : public reactive::ObservableObject,
                                    public std::enable_shared_from_this<SegmentationChoiceViewModel> {
public:
    enum class Source { onboarding, profile };
    static std::string_view rawValue(Source source) { return source == Source::onboarding ? "onboarding" : "profile"; }

    // Sends nothing; the cards and the confirm button follow `currentStatus` at once, or her goal
    // on its way, or her goal the registry holds unsettled (shown until it settles, then the server's).
    static std::shared_ptr<SegmentationChoiceViewModel> make(std::optional<UniversalJourneyStatus> currentStatus, Source source);

private:
    struct Token {};

public:
    SegmentationChoiceViewModel(Token, std::optional<UniversalJourneyStatus> currentStatus, Source source);

    reactive::Published<std::vector<SegmentationChoiceCardViewModel>> cardsViewModels{*this};
    reactive::Published<bool> confirmButtonEnabled{*this, false};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBannerViewModel{*this, std::nullopt};
    reactive::Published<bool> isLoading{*this, false};
    std::string title;
    std::string subtitle;
    std::string confirmButtonTitle;
    // One value per successful save, on the main queue.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    reactive::PassthroughSubject<reactive::Unit> didConfirmSubject;
    reactive::CurrentValueSubject<std::optional<UniversalJourneyStatus>> didSelectStatusSubject;
    const Source source;

    // A card was tapped: selects it, or clears the selection when it is the selected one. Nothing
    // while a save is on its way.
    void select(UniversalJourneyStatus status);
    // The confirm button: with a goal selected, shows the loading state, clears the banner,
    // tracks the choice and saves it. Nothing while a save is on its way.
    void confirm();
    void trackUniversalJourneyChoice(UniversalJourneyStatus status) const;
    // The screen view of the goal screen, with the source as context.
    void trackScreenViewed() const;

private:
    // Binds the cards, the button and the save chain; needs the object to be shared already.
    void bind();
    // A goal confirmed on another screen is still on its way: shown chosen, and waited for. The
    // registry's view of her goal is watched whatever is on its way.
    void followGoalOnItsWay();
    // The goal settled after the screen opened on it unsettled: the server's goal is shown.
    void showServersGoal();
    bool openedUnsettled_ = false;
    reactive::AnyCancellable serversGoal_;
    void save(UniversalJourneyStatus status);

    reactive::PassthroughSubject<reactive::Unit> didFinishSubject_;
    // The last goal actually chosen: a confirm saves this one.
    std::optional<UniversalJourneyStatus> latestChosen_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// Her goal as a quit keeps it, and how a launch checks the server holds it and stores it again.
KeptRecord keptGoal(UniversalJourneyStatus status);
std::optional<WritesOnTheirWay::LastChange> carriedGoalChange(const KeptRecord& record);

}  // namespace kestrova
