#pragma once
// The model of the profile page: from the signed-in student's profile, as the session publishes
// it, the header, the shortlist card, the rows of missing information, the summary cards, the
// missing-items message and the online-tests section; and every navigation request of the page
// gathered into one publisher for the coordinator. It calls no service and tracks nothing; when it
// appears, the session reads again what it still owes of the server's state (SignedInProfile.h).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/profile/ProfileHub.h"
#include "app/profile/ProfileInformationCategory.h"
#include "app/profile/ProfileNavigationAction.h"
#include "app/profile/StudentInfoView.h"
#include "app/profile/experiences/ExperienceItem.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Node.h"

namespace kestrova {

// The profile's resume card: the file's name and an edit button.
struct ProfileResumeCardViewModel {
    std::string cardTitle;
    std::string editButtonTitle;
    std::string resumeFilename;
    reactive::PassthroughSubject<ProfileInformationCategory> navigation;
    void edit() const { navigation.send(ProfileInformationCategory::resume); }
};

class ProfileViewModel : public reactive::ObservableObject {
public:
    explicit ProfileViewModel(reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher);

private:
    // Made first: the members below are built from them.
    reactive::PassthroughSubject<ProfileInformationCategory> categorySubject_;

public:
    reactive::PassthroughSubject<ProfileNavigationAction> profileNavigationSubject;
    reactive::AnyPublisher<ProfileNavigationAction, reactive::Never> navigation;
    std::shared_ptr<StudentInfoViewModel> studentInfoViewModel;
    // None while the shortlist is not in the app.
    std::shared_ptr<ProfileHub::ShortlistCard> shortlistOptionViewModel;
    reactive::Published<std::vector<ProfileInformationCategoryViewModel>> requiredMissingCategories;
    reactive::Published<std::vector<ProfileInformationCategoryViewModel>> optinalMissingCategories;
    reactive::Published<std::optional<ProfileResumeCardViewModel>> resumeCardViewModel;
    // The languages and criteria cards, made by their feature when their own field changes.
    reactive::Published<std::optional<views::Node>> languagesCardViewModel;
    reactive::Published<std::optional<views::Node>> searchCriteriaViewModel;
    reactive::Published<std::optional<ExperiencesCardViewModel>> experiencesCardViewModel;
    reactive::Published<std::optional<std::string>> missingInfoMessage;
    // The online-tests section: none is hidden.
    reactive::Published<std::optional<ProfileCard>> innoTestsState;

    // The counted message of a profile: none when it is complete.
    static std::optional<std::string> missingInfoMessageOf(const UserProfile& profile);
    static ProfileNavigationAction action(ProfileInformationCategory category);

    // The page is on screen again: a profile read-back that failed, and the result of an online
    // test closed before it was recorded, are read again.
    void didAppear();

private:
    // The rows as her profile leaves them, the resume's saying so while an upload is on its way.
    void showMissingRows();

    std::vector<ProfileInformationCategoryViewModel> missingRows_;
    bool resumeOnItsWay_ = false;
    // Held by the page while it lives: what follows her resume's upload hears nothing after it.
    std::shared_ptr<int> follower_ = std::make_shared<int>(0);
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
