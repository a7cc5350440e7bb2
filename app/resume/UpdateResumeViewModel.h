#pragma once
// The stored resume: its card opens the file, "another file" asks the flow for the upload
// screen, and the delete button removes it from the profile at once.
#include <memory>
#include <optional>
#include <string>

#include "UserProfileService/UserProfile.h"
#include "app/apply/DocumentPreviewViewModel.h"
#include "app/apply/ResumeCardViewModel.h"
#include "app/ui/SupportButton.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/State.h"

namespace kestrova {

class UpdateResumeViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<UpdateResumeViewModel> {
private:
    // First: the publisher made from it is built in the member list.
    reactive::PassthroughSubject<reactive::Unit> redirectToCvdropSubject_;

public:
    static std::shared_ptr<UpdateResumeViewModel> make(const Resume& resume);

private:
    struct Token {};

public:
    UpdateResumeViewModel(Token, const Resume& resume);

    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> bannerViewModel;
    reactive::Published<std::shared_ptr<DocumentPreviewViewModel>> resumePreviewViewModel;
    reactive::Published<bool> isLoading;
    std::string title;
    ResumeCardViewModel uploadedCvViewModel;
    std::string uploadFileButtonTitle;
    std::string deleteButtonTitle;
    std::shared_ptr<SupportButtonViewModel> supportViewModel;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> redirectToCvdrop;

    void selectAnotherFile() { redirectToCvdropSubject_.send(reactive::Unit{}); }
    // Runs to its end; a second tap while it runs does nothing.
    void removeResume();
    void trackScreenViewed() const;
    // At each appearance: an upload of her resume on its way is shown so until it ends.
    void followUploadOnItsWay();

private:
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
