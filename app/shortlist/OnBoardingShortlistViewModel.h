#pragma once
// The shortlist onboarding screen's model: which of the three pieces of information a shortlist
// needs (a resume, a spoken language, complete criteria) are missing and which are done, the
// missing ones as rows that open their editing flow, and the button that leaves (something still
// missing) or opts the student in (nothing missing). A first opt-in on the device asks for the
// shortlist-enabled flow; a later one ends the onboarding. A school that forbids shortlists is
// said in an alert whose button ends the onboarding; any other failure shows the technical banner
// and keeps the student here to try again.
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "NavigationRouter/NavigationAction.h"
#include "app/profile/ProfileInformationCategory.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "app/ui/AlertViewModel.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class OnBoardingShortlistViewModel : public reactive::ObservableObject,
                                     public std::enable_shared_from_this<OnBoardingShortlistViewModel> {
public:
    // Where the screen leads: the shortlist-enabled flow, or the end of the onboarding.
    struct Navigation {
        struct ShortlistEnabled {
            bool operator==(const ShortlistEnabled&) const = default;
        };
        struct Finish {
            bool operator==(const Finish&) const = default;
        };
        std::variant<ShortlistEnabled, Finish> value;

        static Navigation shortlistEnabled() { return {ShortlistEnabled{}}; }
        static Navigation finish() { return {Finish{}}; }
        bool operator==(const Navigation&) const = default;
    };

    // Builds the model and follows the session's profile (no server call).
    static std::shared_ptr<OnBoardingShortlistViewModel> make(SearchCriteriaCompletionSource source);

    reactive::Published<std::vector<ProfileInformationCategoryViewModel>> missingRequiredInformations;
    reactive::Published<std::vector<ProfileInformationCategoryViewModel>> completedRequiredInformations;
    reactive::Published<std::optional<std::string>> missingInformationsSubtitle;
    reactive::Published<bool> shouldDisplaySaveButton;
    reactive::Published<std::string> saveButtonTitle;
    reactive::Published<bool> isLoading;
    // A refused opt-in: the technical banner, or the alert of a school that forbids shortlists.
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> errorBanner;
    reactive::Published<std::optional<AlertViewModel>> alertViewModel;
    const std::string title;
    reactive::PassthroughSubject<ProfileInformationCategory> didSelectMissingInformationsSubject;
    reactive::AnyPublisher<ProfileInformationCategory, reactive::Never> didSelectMissingInformation;
    reactive::PassthroughSubject<Navigation> navigationSubject;
    reactive::AnyPublisher<Navigation, reactive::Never> navigation;
    const SearchCriteriaCompletionSource source;
    bool isProfileCompleted = false;

    // The button: `finish` while something is missing, else the opt-in. Nothing while an opt-in
    // is on its way.
    void save();

    // The required categories a profile misses, in the order resume, language, search criteria.
    static std::vector<ProfileInformationCategory> missingRequiredCategories(const UserProfile& profile);

private:
    struct Token {};

public:
    OnBoardingShortlistViewModel(Token, SearchCriteriaCompletionSource source);

private:
    void subscribe();
    void update(const std::vector<ProfileInformationCategory>& missing);
    void optIn(const UserProfile& profile);
    void handle(const shortlist_detail::TalentStatusResult& result);

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
