#pragma once
// The screen on which the student changes or deletes one experience: the form filled with it, a
// done button in the navigation bar while the form is complete, and a delete button that asks for
// confirmation first. Each sent request runs to its end and its profile reaches the session; while
// one runs the screen takes no touch and hides its back button.
#include <memory>
#include <optional>
#include <string>

#include "UserProfileService/ProfileForms.h"
#include "UserProfileService/UserProfile.h"
#include "UserProfileService/UserProfileServiceError.h"
#include "app/core/SessionIdentity.h"
#include "app/profile/experiences/ExperienceViewModel.h"
#include "app/ui/AlertViewModel.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class EditExperienceViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<EditExperienceViewModel> {
public:
    explicit EditExperienceViewModel(Experience experience);

private:
    reactive::PassthroughSubject<UserProfile> didFinishEditSubject_;

public:
    reactive::Published<std::optional<AlertViewModel>> deleteExperienceAlertViewModel;
    reactive::Published<bool> deleteExperienceIsLoading;
    reactive::Published<bool> updateExperienceIsLoading;
    // The request's try waited out the whole time-out and its last try is on its way: she may leave.
    reactive::Published<bool> mayLeaveWhileSaving;
    reactive::Published<bool> isDoneButtonDisplayed;
    std::string title;
    std::string doneButtonTitle;
    std::string deleteButtonTitle;
    const std::shared_ptr<ExperienceViewModel> formViewModel;
    // The profile after each successful update or deletion, already in the session.
    reactive::AnyPublisher<UserProfile, reactive::Never> didFinishEdit;

    void showDeleteAlert();
    // Deletes the experience the screen was opened with (never the form's content); confirmed while
    // its update is on its way, once that update has ended.
    void confirmDelete();
    // Sends the complete form; nothing (and no loading state) without one.
    void updateExperience();
    bool isLoading() const { return deleteExperienceIsLoading.get() || updateExperienceIsLoading.get(); }
    // Opened while an edit or a deletion of the experience made on a screen she left is on its
    // way: shows it on its way (its fields in the form) and lets her leave; once it has ended, the
    // form holds the experience as the session has it, and a deletion that went closes the screen.
    void followWriteOnItsWay();

private:
    // One request of the screen, as it leaves: an update (with the form it sends) or a deletion.
    struct Sending {
        std::weak_ptr<EditExperienceViewModel> screen;
        reactive::PassthroughSubject<UserProfile> finished;
        foundation::UUID id;
        std::optional<UpsertExperienceForm> form;
        std::shared_ptr<std::optional<SessionIdentity>> deletionAfterUpdate;
    };
    // Runs to its end whatever becomes of the screen.
    static void sendRequest(Sending sending);

    const Experience experience_;
    // A deletion she confirmed while an update was on its way, with the session she confirmed it in.
    const std::shared_ptr<std::optional<SessionIdentity>> deletionAfterUpdate_ =
        std::make_shared<std::optional<SessionIdentity>>();
};

struct EditExperienceView {
    views::EnvironmentObject<EditExperienceViewModel> viewModel;
    views::Node body() const;
};

struct EditExperienceViewContainer {
    views::EnvironmentObject<EditExperienceViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
