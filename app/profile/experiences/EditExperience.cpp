#include "app/profile/experiences/EditExperience.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/core/SessionIdentity.h"
#include "app/core/SignedInProfile.h"
#include "app/profile/experiences/ExperienceEdits.h"
#include "app/profile/experiences/ExperienceView.h"
#include "app/ui/AlertPresenter.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "monitoring/Monitoring.h"
#include "platform/lumaform/Design.h"
#include "platform/logging/Labelled.h"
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
      mayLeaveWhileSaving(*this, false), isDoneButtonDisplayed(*this, true), title(localized("experience_edit_header_title")), doneButtonTitle(localized("done_button_title")),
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
    if (deleteExperienceIsLoading.get()) return;
    if (updateExperienceIsLoading.get()) {
        // The update of this experience is still on its way (sent again after a lost answer, it
        // may take a while): the deletion she confirmed leaves once the update has ended, after it
        // on the server, in the session she confirmed it in.
        *deletionAfterUpdate_ = currentSession();
        deleteExperienceIsLoading.set(true);
        return;
    }
    sendRequest(Sending{weak_from_this(), didFinishEditSubject_, experience_.id, std::nullopt, deletionAfterUpdate_});
}

void EditExperienceViewModel::updateExperience() {
    if (isLoading()) return;
    // Without a complete form nothing is sent, and the screen must not wait for an answer.
    const auto form = formViewModel->store->experience->upsertExperienceForm();
    if (!form) return;
    sendRequest(Sending{weak_from_this(), didFinishEditSubject_, experience_.id, form, deletionAfterUpdate_});
}

namespace {

void logDeletionDropped() {
    const auto& env = AppEnvironment::current();
    if (!env.monitoring.isSet() || !env.monitoring->logger.isEnabled(logging::Level::notice)) return;
    logging::labelled(env.monitoring->logger, "EditExperienceViewModel")
        .notice("Experience deletion dropped: the session changed hands while the update before it was on its way");
}

}  // namespace

void EditExperienceViewModel::sendRequest(Sending sending) {
    const bool isDeletion = !sending.form;
    const auto& services = AppEnvironment::current().services;
    if (isDeletion && !services->userProfile.deleteExperience) environmentFieldMissing("services.userProfile.deleteExperience");
    if (!isDeletion && !services->userProfile.upsertExperience) environmentFieldMissing("services.userProfile.upsertExperience");
    auto request = isDeletion ? services->userProfile.deleteExperience(sending.id)
                              : services->userProfile.upsertExperience(*sending.form, std::nullopt, {});
    const auto weak = sending.screen;
    if (auto self = weak.lock()) {
        self->mayLeaveWhileSaving.set(false);
        (isDeletion ? self->deleteExperienceIsLoading : self->updateExperienceIsLoading).set(true);
        self->formViewModel->alertBannerViewModel.set(std::nullopt);
    }
    auto finished = sending.finished;
    const auto waiting = sending.deletionAfterUpdate;
    // What a read of her profile shows of a send whose answer was lost: the experience gone, or
    // holding what the form sent (its place and organisation as the server names them).
    const auto id = sending.id;
    const auto form = sending.form;
    std::function<bool(const UserProfile&)> carriedOut = [id, isDeletion, form](const UserProfile& server) {
        if (isDeletion) {
            return std::none_of(server.experiences.begin(), server.experiences.end(),
                                [&](const Experience& experience) { return experience.id == id; });
        }
        return form && holdsExperienceEdit(server, *form);
    };
    const auto thing = experienceThing(sending.id);
    const auto entry = keepProfileWriteUntilDone(
        WriteKind::profile, thing, request,
        // The session first, whatever became of the screen; then the coordinator, which closes the
        // screen: not on an update that a deletion she confirmed follows.
        [finished, waiting, isDeletion](const UserProfile& profile) {
            if (!isDeletion && *waiting) return;
            finished.send(profile);
        },
        [sending, isDeletion](bool failed) {
            auto self = sending.screen.lock();
            if (self) {
                if (failed) self->formViewModel->alertBannerViewModel.set(technicalErrorBanner());
                (isDeletion ? self->deleteExperienceIsLoading : self->updateExperienceIsLoading).set(false);
            }
            if (isDeletion) return;
            // The deletion she confirmed meanwhile leaves now, whatever became of the update and of
            // the screen, while the session is still hers.
            const auto session = std::exchange(*sending.deletionAfterUpdate, std::nullopt);
            if (!session) return;
            if (!isCurrentSession(*session)) {
                logDeletionDropped();
                if (self) self->deleteExperienceIsLoading.set(false);
                return;
            }
            auto deletion = sending;
            deletion.form = std::nullopt;
            sendRequest(std::move(deletion));
        },
        std::move(carriedOut),
        WritesOnTheirWay::Telling::byScreen(isDeletion ? "refused_experience_deletion_message" : "refused_experience_message",
                                            "EditExperienceViewModel", isDeletion ? "Experience deletion" : "Experience",
                                            weak),
        isDeletion,
        [weak] {
            if (auto self = weak.lock()) self->mayLeaveWhileSaving.set(true);
        },
        // An edit is the whole experience: a quit before its answer makes it again at the launch.
        form ? keptExperienceEdit(*form) : std::nullopt);
    // A form opened again on the experience meanwhile shows what is on its way.
    // Its read-back was given as it was entered: the note is what this adds.
    WritesOnTheirWay::shared().setNote(entry, experienceWriteNote(form));
}

void EditExperienceViewModel::followWriteOnItsWay() {
    std::weak_ptr<EditExperienceViewModel> weak = weak_from_this();
    const auto thing = experienceThing(experience_.id);
    auto& writes = WritesOnTheirWay::shared();
    // What is on its way is what the form shows: an edit's fields, or the deletion spinning.
    if (const auto note = writes.onItsWay(thing)) {
        if (const auto sent = experienceEditNoted(*note)) {
            formViewModel->store->experience.set(ExperienceStore(sent->experience).experience.get());
        }
    }
    // Her last edit, unsettled with none of its tries out, is what the form opens on until the
    // experience settles; then the form starts again from what the session holds.
    auto showsHerUnsettledEdit = std::make_shared<bool>(false);
    if (const auto last = herUnsettledChange(thing); last && last->kind == KeptRecord::Kind::experience) {
        const auto sent = experienceEditNoted(last->field("form").value_or(""));
        if (sent && sent->experience.id == std::optional(experience_.id)) {
            formViewModel->store->experience.set(ExperienceStore(sent->experience).experience.get());
            *showsHerUnsettledEdit = true;
        }
    }
    const bool deletion = writes.onItsWay(thing) == experienceWriteNote(std::nullopt);
    const auto startAgain = [weak] {
        auto self = weak.lock();
        if (!self) return;
        // It has ended: the form starts again from what the session holds of the experience, so
        // that her next edit is built on it; an experience gone takes its screen with it.
        const auto profile = signedInProfile();
        if (!profile) return;
        const auto kept = std::find_if(profile->experiences.begin(), profile->experiences.end(),
                                       [&](const Experience& experience) { return experience.id == self->experience_.id; });
        if (kept == profile->experiences.end()) {
            self->didFinishEditSubject_.send(*profile);
            return;
        }
        self->formViewModel->store->experience.set(ExperienceStore(*kept).experience.get());
    };
    const auto settled = [showsHerUnsettledEdit, startAgain](const WritesOnTheirWay::ThingView& view) {
        if (view.unsettled || !std::exchange(*showsHerUnsettledEdit, false)) return;
        startAgain();
    };
    showThing(thing, weak, [weak, deletion, startAgain](bool onItsWay) {
        auto self = weak.lock();
        if (!self) return;
        // Made on a screen she left: this one does not hold her while it runs.
        self->mayLeaveWhileSaving.set(onItsWay);
        (deletion ? self->deleteExperienceIsLoading : self->updateExperienceIsLoading).set(onItsWay);
        if (onItsWay) return;
        startAgain();
    }, settled);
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
        // A request on its way ends on this screen: no way back until it has, or until a slow
        // server made her wait out a whole time-out.
        .navigationBarBackButtonHidden(model->isLoading() && !model->mayLeaveWhileSaving.get())
        .apply(keyboardManager());
}

}  // namespace kestrova
