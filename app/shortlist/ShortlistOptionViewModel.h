#pragma once
// The profile's shortlist opt-in switch: it mirrors the profile's opt-in, refuses to switch on
// while required information is missing, sends each change to the server, shows the alert of a
// school that forbids shortlists, hands the new profile to the session and asks the profile flow
// for the shortlist-enabled screen after a first opt-in on the device. Also the texts of the
// explanation screen its more-information button opens.
#include <memory>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "app/profile/ProfileNavigationAction.h"
#include "app/shortlist/ShortlistOptinSupport.h"
#include "app/ui/AlertViewModel.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class ShortlistOptionViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<ShortlistOptionViewModel> {
public:
    // Builds the model and its subscriptions (they hold it weakly).
    static std::shared_ptr<ShortlistOptionViewModel> make(reactive::AnyPublisher<UserProfile, reactive::Never> profilePublisher,
                                                          reactive::PassthroughSubject<ProfileNavigationAction> profileNavigationSubject,
                                                          reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher);

    const std::string moreInfoButtonTitle;
    const std::string explanationText;
    reactive::PassthroughSubject<reactive::Unit> presentShortlistExplanationSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> presentShortlistExplanation;
    reactive::Published<bool> isShortlistEnabled;
    reactive::Published<bool> isLoading;
    reactive::Published<std::optional<AlertViewModel>> alertViewModel;
    reactive::Published<bool> hasMissingInfo;
    reactive::PassthroughSubject<bool> didUpdateShortlistIsEnabledSubject;
    reactive::PassthroughSubject<ProfileNavigationAction> profileNavigationSubject;

    // The switch's change.
    void setShortlistEnabled(bool isEnabled);
    // Another flow asks to switch the opt-in on (the profile's opt-in requests).
    void requestShortlistOptin();

    // Missing information as the switch counts it: a resume, a language or complete criteria.
    static bool hasMissingInformation(const UserProfile& profile);

private:
    struct Token {};

public:
    ShortlistOptionViewModel(Token, reactive::PassthroughSubject<ProfileNavigationAction> profileNavigationSubject);

private:
    void subscribe(reactive::AnyPublisher<UserProfile, reactive::Never> profilePublisher,
                   reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher);
    void studentProfileIdDidChange(const foundation::UUID& id);
    void send(bool isOptin, const foundation::UUID& studentProfileId);
    void handleTalentStatusResult(const shortlist_detail::TalentStatusResult& result, bool requested);
    void presentMissingInformationAlert();

    // Each value is sent with the student of its moment: a value asked for before any profile
    // waits for the first one; a later student does not get the previous student's value.
    std::optional<foundation::UUID> studentProfileId_;
    std::optional<bool> waitingValue_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

// The texts of the explanation screen.
class ShortListDescriptionViewModel : public reactive::ObservableObject {
public:
    ShortListDescriptionViewModel();

    const std::string title;
    const std::string sectionOneTitle;
    const std::string sectionOneFirstDescription;
    const std::string sectionOneSecondDescription;
    const std::string sectionTwoTitle;
    const std::string sectionTwoDescription;
};

}  // namespace kestrova
