#include "app/profile/experiences/EditExperience.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
#include "app/profile/experiences/ExperienceView.h"
#include "app/ui/AlertPresenter.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "models/SharedModels/ContractType.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;
using ExperienceFormId = AccessibilityIdentifier::EditExperienceIdentifiers;

EditExperienceViewModel::EditExperienceViewModel(Experience experience)
    : deleteExperienceAlertViewModel(*this, std::nullopt), deleteExperienceIsLoading(*this, false), updateExperienceIsLoading(*this, false),
      isDoneButtonDisplayed(*this, true), title(localized("experience_edit_header_title")), doneButtonTitle(localized("done_button_title")),
      deleteButtonTitle(localized("experience_edit_delete_button")),
      formViewModel(std::make_shared<ExperienceViewModel>(std::make_shared<ExperienceStore>(experience))),
      didFinishEdit(didFinishEditSubject_.eraseToAnyPublisher()), experience_(std::move(experience)) {
    formViewModel->store->experience.publisher()
        .map([](const NewExperience& e) { return e.upsertExperienceForm().has_value(); })
        .assign(isDoneButtonDisplayed);
}

void EditExperienceViewModel::showDeleteAlert() {
    std::weak_ptr<EditExperienceViewModel> weak = weak_from_this();
    deleteExperienceAlertViewModel.set(AlertViewModel{localized("experience_edit_delete_dialog_title"),
                                                      localized("experience_edit_delete_dialog_body"),
                                                      AlertButtonViewModel::cancel(localized("button_cancel_title")),
                                                      AlertButtonViewModel::destructive(localized("experience_edit_dialog_confirm_button"), [weak] {
                                                          if (auto self = weak.lock()) self->confirmDelete();
                                                      })});
}

void EditExperienceViewModel::confirmDelete() {
    if (isLoading()) return;
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.deleteExperience) environmentFieldMissing("services.userProfile.deleteExperience");
    send(services->userProfile.deleteExperience(experience_.id), true);
}

void EditExperienceViewModel::updateExperience() {
    if (isLoading()) return;
    // Without a complete form nothing is sent, and the screen must not wait for an answer.
    const auto form = formViewModel->store->experience->upsertExperienceForm();
    if (!form) return;
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.upsertExperience) environmentFieldMissing("services.userProfile.upsertExperience");
    send(services->userProfile.upsertExperience(*form, std::nullopt, {}), false);
}

void EditExperienceViewModel::send(reactive::AnyPublisher<UserProfile, UserProfileServiceError> request, bool isDeletion) {
    (isDeletion ? deleteExperienceIsLoading : updateExperienceIsLoading).set(true);
    formViewModel->alertBannerViewModel.set(std::nullopt);
    std::weak_ptr<EditExperienceViewModel> weak = weak_from_this();
    auto finished = didFinishEditSubject_;
    // What a read of her profile shows of a send whose answer was lost: the experience gone, or
    // holding what the form sent (its place and organisation as the server names them).
    const auto id = experience_.id;
    const auto form = formViewModel->store->experience->upsertExperienceForm();
    std::function<bool(const UserProfile&)> carriedOut = [id, isDeletion, form](const UserProfile& server) {
        const auto kept = std::find_if(server.experiences.begin(), server.experiences.end(),
                                       [&](const Experience& experience) { return experience.id == id; });
        if (isDeletion) return kept == server.experiences.end();
        if (kept == server.experiences.end() || !form) return false;
        // Every field the form sent: a read that matches on some only may come before the server acted.
        const auto& sent = form->experience;
        const auto contractKey = [](const std::optional<ContractType>& contract) {
            return contract ? std::optional<std::string>(contract->key) : std::nullopt;
        };
        return kept->type == sent.type && kept->title == sent.title && kept->organization.name == sent.organization.name &&
               kept->location.locationGooglePlaceId == sent.location.locationGooglePlaceId &&
               kept->startTime == sent.startTime && kept->endTime == sent.endTime &&
               contractKey(kept->contractTypeObject) == contractKey(sent.contractTypeObject);
    };
    keepProfileWriteUntilDone(
        WriteKind::change, experienceThing(id), request,
        // The session first, whatever became of the screen; then the coordinator.
        [finished](const UserProfile& profile) { finished.send(profile); },
        [weak, isDeletion](bool failed) {
            auto self = weak.lock();
            if (!self) return;
            if (failed) self->formViewModel->alertBannerViewModel.set(technicalErrorBanner());
            (isDeletion ? self->deleteExperienceIsLoading : self->updateExperienceIsLoading).set(false);
        },
        std::move(carriedOut),
        WritesOnTheirWay::Telling::byScreen(isDeletion ? "refused_experience_deletion_message" : "refused_experience_message",
                                            "EditExperienceViewModel", isDeletion ? "Experience deletion" : "Experience",
                                            weak),
        isDeletion);
}

Node EditExperienceView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<EditExperienceViewModel> weak = model;
    const double padding = lumaform::LumaformConstant::defaultPadding;
    auto remove = accessibilityIdentifier(
        lumaform::MainButton(model->deleteButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &EditExperienceViewModel::deleteExperienceIsLoading), lumaform::LumaformColor(0),
                             [weak] {
                                 if (auto self = weak.lock()) self->showDeleteAlert();
                             })
            .apply(lumaform::GhostButtonStyle(std::numeric_limits<double>::infinity(), lumaform::LumaformColor(17)))
            .padding(Edge::bottom, 12),
        AccessibilityIdentifier::editExperience(ExperienceFormId::deleteButton));
    return ScrollView(VStack(Alignment::center, std::nullopt,
                             {Node(ExperienceView{}).environmentObject(model->formViewModel), Spacer(), std::move(remove)})
                          .padding(Edge::top | Edge::horizontal, padding),
                      true, true)
        .apply(scrollDismissesKeyboard(ScrollDismissesKeyboardMode::immediately));
}

Node EditExperienceViewContainer::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<EditExperienceViewModel> weak = model;
    Node screen = Node(EditExperienceView{}).navigationBarHidden(false).navigationTitle(model->title);
    if (model->isDoneButtonDisplayed.get()) {
        auto done = accessibilityIdentifier(
            lumaform::MainButton(model->doneButtonTitle, lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(4)),
                                 bind(model, &EditExperienceViewModel::updateExperienceIsLoading), lumaform::LumaformColor(0),
                                 [weak] {
                                     if (auto self = weak.lock()) self->updateExperience();
                                 })
                .foregroundColor(lumaform::designColor(0)),
            AccessibilityIdentifier::editExperience(ExperienceFormId::updateButton));
        screen = screen.toolbar(ToolbarPlacement::trailing, std::move(done));
    }
    screen = screen.onAppear([] {
        const auto& analytics = AppEnvironment::current().analytics;
        analytics->track(TrackingEvent::screenViewed("experience_form_not_empty", std::nullopt, std::nullopt));
    });
    screen = alert(screen, bind(model, &EditExperienceViewModel::deleteExperienceAlertViewModel));
    return screen.allowsHitTesting(!model->isLoading())
        // A request on its way ends on this screen: no way back until it has.
        .navigationBarBackButtonHidden(model->isLoading())
        .apply(keyboardManager());
}

}  // namespace kestrova
