#include "app/profile/experiences/AddExperience.h"

#include <atomic>
#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/CreateKeys.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
#include "app/profile/experiences/ExperienceView.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "app/ui/TitleView.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/reactive/Just.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

AddExperienceViewModel::AddExperienceViewModel()
    : title(localized("experience_add_title")), subtitle(localized("experience_add_subtitle")),
      confirmButtonTitle(localized("confirm_button_title")),
      formViewModel(std::make_shared<ExperienceViewModel>(std::make_shared<ExperienceStore>())),
      didAddExperience(didAddExperienceSubject_.eraseToAnyPublisher()), isConfirmButtonDisabled(*this, true), isLoading(*this, false) {
    formViewModel->store->experience.publisher()
        .map([](const NewExperience& e) { return !e.upsertExperienceForm().has_value(); })
        .assign(isConfirmButtonDisabled);
}

namespace {

using ProfileRequest = reactive::AnyPublisher<UserProfile, UserProfileServiceError>;

// The experience a create added: the one the answer holds that the session did not hold before.
std::optional<foundation::UUID> addedExperience(const UserProfile& profile, const std::set<foundation::UUID>& before) {
    std::optional<foundation::UUID> added;
    for (const auto& experience : profile.experiences) {
        if (before.contains(experience.id)) continue;
        if (added) return std::nullopt;  // more than one: none of them is known to be hers
        added = experience.id;
    }
    return added;
}

}  // namespace

void AddExperienceViewModel::confirm() {
    if (isLoading.get()) return;
    const auto form = formViewModel->store->experience->upsertExperienceForm();
    if (!form) return;
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.upsertExperience) environmentFieldMissing("services.userProfile.upsertExperience");
    if (!create_) {
        std::set<foundation::UUID> ids;
        if (const auto profile = services->userProfile.profile()) {
            for (const auto& experience : profile->experiences()) ids.insert(experience.id);
        }
        // The same experience sent from another form whose outcome is still unknown is this create.
        std::string digest = createDigest(*form);
        const auto carried = CreateKeys::shared().keyFor(CreateKind::experience, digest);
        create_ = Create{carried.value_or(foundation::UUID::random()), *form, std::move(digest), std::move(ids),
                         carried.has_value()};
    }
    // Whether the create's own answer came (it is then known to have landed) and whether the
    // request ended without an answer: either way the next confirm is still this create.
    struct Outcome {
        std::atomic<bool> created{false};
        std::atomic<bool> unknown{false};
    };
    auto outcome = std::make_shared<Outcome>();
    // The key stands for the first send's content: the platform refuses it with any other. Sent
    // again as it was, it is answered as the first (or acted on now, if the first never reached
    // the platform); the experience it added is then updated to what the form holds now.
    ProfileRequest request = services->userProfile.upsertExperience(create_->firstSent, create_->key)
                                 .handleEvents({.receiveOutput = [outcome](const UserProfile&) { outcome->created = true; }});
    if (!(*form == create_->firstSent)) {
        request = request.flatMap([form = *form, before = create_->idsBefore](const UserProfile& profile) -> ProfileRequest {
            const auto added = addedExperience(profile, before);
            if (!added) return reactive::Just<UserProfile>(profile).setFailureType<UserProfileServiceError>();
            UpsertExperienceForm latest = form;
            latest.experience.id = *added;
            return AppEnvironment::current().services->userProfile.upsertExperience(latest, std::nullopt);
        });
    }
    request = request.mapError([outcome](const UserProfileServiceError& error) {
        if (error.isUnknownOutcome()) outcome->unknown = true;
        return error;
    });
    isLoading.set(true);
    formViewModel->alertBannerViewModel.set(std::nullopt);
    std::weak_ptr<AddExperienceViewModel> weak = weak_from_this();
    auto added = didAddExperienceSubject_;
    const Create create = *create_;
    const SessionIdentity session = currentSession();
    keepUntilDone<UserProfile, UserProfileServiceError>(
        request,
        [added, carried = create.carried, sender = sessionOwner()](const UserProfile& profile) {
            // The outcome reaches the session and the attribution service whatever the screen does.
            publishProfile(profile, sender);
            // A key carried from an earlier create is answered with what the platform answered then,
            // a profile older than what has changed since: the profile is read back.
            if (carried) readProfileBack();
            if (const auto& attribution = AppEnvironment::current().attributionClient; attribution->trackEvent) {
                attribution->trackEvent(AttributionClient::Event::experience);
            }
            added.send(reactive::Unit{});
        },
        [weak, outcome, create, session](bool failed) {
            // Until its outcome is known, the create is the one every form of the same experience
            // sends; once known, the next is a new create.
            if (failed && outcome->unknown && !outcome->created) {
                CreateKeys::shared().outcomeUnknown(CreateKind::experience, create.digest, create.key, session);
            } else {
                CreateKeys::shared().settle(create.key);
            }
            auto self = weak.lock();
            if (!self) return;
            // Refused before anything was added: the next confirm is a new create.
            if (!failed || (!outcome->created && !outcome->unknown)) self->create_.reset();
            if (failed) self->formViewModel->alertBannerViewModel.set(technicalErrorBanner());
            self->isLoading.set(false);
        },
        KeptAs::write(WriteKind::change, WritesOnTheirWay::Telling::byScreen("refused_experience_message",
                                                                             "AddExperienceViewModel", "Experience", weak)));
}

Node AddExperienceView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<AddExperienceViewModel> weak = model;
    auto confirm = accessibilityIdentifier(
        lumaform::MainButton(model->confirmButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             bind(model, &AddExperienceViewModel::isLoading), lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->confirm();
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier())
            .disabled(model->isConfirmButtonDisabled.get()),
        AccessibilityIdentifier::addExperience(AccessibilityIdentifier::AddExperienceViewIdentifier::confirmButton));
    return VStack(Alignment::center, 0,
                  {ScrollView(Node(TitleView{Node(ExperienceView{}).environmentObject(model->formViewModel), model->title, model->subtitle,
                                             std::nullopt}),
                              true, true),
                   std::move(confirm)})
        .apply(lumaform::applyBackgroundStyle())
        .allowsHitTesting(!model->isLoading.get());
}

Node AddExperienceViewContainer::body() const {
    const auto model = viewModel.get();
    return Node(AddExperienceView{})
        .navigationBarHidden(false)
        // A request on its way ends on this screen: no way back until it has.
        .navigationBarBackButtonHidden(model->isLoading.get())
        .apply(keyboardManager())
        .onAppear([] {
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("experience_form_empty", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
