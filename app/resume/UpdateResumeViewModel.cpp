#include "app/resume/UpdateResumeViewModel.h"

#include <limits>

#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/apply/DocumentPreviewView.h"
#include "app/apply/ResumeCardView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/ShellLog.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/WebAddress.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

std::shared_ptr<UpdateResumeViewModel> UpdateResumeViewModel::make(const Resume& resume) {
    auto model = std::make_shared<UpdateResumeViewModel>(Token{}, resume);
    std::weak_ptr<UpdateResumeViewModel> weak = model;
    model->uploadedCvViewModel.didSelect
        .sink([weak](const ResumeCardViewModel::SelectionType& selection) {
            auto self = weak.lock();
            if (!self || selection.kind != ResumeCardViewModel::SelectionType::Kind::preview || !selection.url) return;
            // The address comes from the server: only a web page is opened, and the log names
            // its scheme alone.
            if (!isWebPageAddress(*selection.url)) {
                if (auto logger = shell_detail::labelledLogger("UpdateResumeViewModel")) {
                    logger->warning("the resume address is not a web page", {{"scheme", selection.url->scheme().value_or("")}});
                }
                return;
            }
            using Preview = DocumentPreviewViewModel;
            self->resumePreviewViewModel.set(
                std::make_shared<Preview>(Preview::DocumentType::resume(Preview::PreviewType::preview(*selection.url))));
        })
        .store(model->cancellables_);
    return model;
}

UpdateResumeViewModel::UpdateResumeViewModel(Token, const Resume& resume)
    : bannerViewModel(*this, std::nullopt),
      resumePreviewViewModel(*this, nullptr),
      isLoading(*this, false),
      title(localized("update_resume_view_title")),
      uploadedCvViewModel(std::optional<Resume>(resume)),
      uploadFileButtonTitle(localized("update_resume_view_select_another_file_button_title")),
      deleteButtonTitle(localized("update_resume_delete_button_title")),
      supportViewModel(std::make_shared<SupportButtonViewModel>("cv_update_not_empty", ui::MFMailComposeViewController::canSendMail(),
                                                                DeviceClient::live())),
      redirectToCvdrop(redirectToCvdropSubject_.eraseToAnyPublisher()) {}

void UpdateResumeViewModel::removeResume() {
    if (isLoading.get()) return;
    isLoading.set(true);
    const auto& env = AppEnvironment::current();
    auto request = env.services->userProfile.deleteResume
                       ? env.services->userProfile.deleteResume()
                       : reactive::Fail<UserProfile, UserProfileServiceError>(UserProfileServiceError::unknown()).eraseToAnyPublisher();
    std::weak_ptr<UpdateResumeViewModel> weak = weak_from_this();
    keepUntilDone(
        std::move(request), [sender = sessionOwner()](const UserProfile& profile) { publishProfile(profile, sender); },
        [weak](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            if (failed) self->bannerViewModel.set(technicalErrorBanner());
            self->isLoading.set(false);
        });
}

void UpdateResumeViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed("cv_update_not_empty", std::nullopt, std::nullopt));
}

Node UpdateResumeView::body() const {
    using Id = AccessibilityIdentifier::UpdateResumeIdentifier;
    auto model = viewModel.get();
    std::weak_ptr<UpdateResumeViewModel> weak = model;
    std::vector<Node> column;
    if (const auto& banner = model->bannerViewModel.get()) {
        column.push_back(accessibilityIdentifier(lumaform::AlertBannerView(*banner), AccessibilityIdentifier::updateResume(Id::informationBanner)));
    }
    column.push_back(Node(ResumeCardView{model->uploadedCvViewModel, Binding<bool>::constant(false)}));
    column.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->uploadFileButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->selectAnotherFile();
                             })
            .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(52).name())),
        AccessibilityIdentifier::updateResume(Id::selectFileButton)));
    column.push_back(Spacer());
    column.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->deleteButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &UpdateResumeViewModel::isLoading), lumaform::LumaformColor(17),
                             [weak] {
                                 if (auto self = weak.lock()) self->removeResume();
                             })
            .apply(lumaform::GhostButtonStyle(std::nullopt, lumaform::LumaformColor(17)))
            .padding(Edge::bottom, lumaform::LumaformConstant::defaultPadding),
        AccessibilityIdentifier::updateResume(Id::deleteResumeButton)));
    return VStack(Alignment::center, lumaform::LumaformConstant::defaultPadding, std::move(column))
        .padding(Edge::horizontal | Edge::top, 16)
        .apply(lumaform::applyBackgroundStyle());
}

Node UpdateResumeViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<UpdateResumeViewModel> weak = model;
    Binding<bool> previewShown([model] { return model->resumePreviewViewModel.get() != nullptr; },
                               [model](bool shown) {
                                   if (!shown) model->resumePreviewViewModel.set(nullptr);
                               });
    return Node(UpdateResumeView{})
        .navigationBarHidden(false)
        .navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .sheet(previewShown,
               [model] {
                   const auto preview = model->resumePreviewViewModel.get();
                   return preview ? Node(DocumentPreviewView{preview}) : EmptyView();
               })
        .toolbar(ToolbarPlacement::trailing, Node(SupportButtonView{model->supportViewModel}))
        .onAppear([weak] {
            if (auto self = weak.lock()) self->trackScreenViewed();
        });
}

}  // namespace kestrova
