#include "app/profile/experiences/AddExperience.h"

#include <algorithm>
#include <any>
#include <exception>
#include <memory>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/CreateKeys.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/profile/experiences/ExperienceView.h"
#include "app/ui/ErrorBanner.h"
#include "app/ui/KeyboardManagerViewModifier.h"
#include "app/ui/TitleView.h"
#include "models/SharedModels/ContractType.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/coding/JSONEncoder.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

namespace {

// The ids of the experiences on her profile as the session holds it.
std::set<std::string> experienceIds(const std::optional<UserProfile>& profile) {
    std::set<std::string> ids;
    if (profile) {
        for (const auto& kept : profile->experiences) ids.insert(kept.id.uuidString());
    }
    return ids;
}

// Whether her profile, as the server last showed it, holds an experience this create made: one with
// every field the create sent that was not on her profile before the create left (`before`, its
// ids), so that an identical experience she had already is never taken for it. A create whose
// `before` is not known (carried by an older run's file) is shown by nothing: an identical entry
// may be hers from before, so its form comes back, and sent with its key it is stored once.
bool showsCreated(const UserProfile& profile, const UpsertExperienceForm& form, const std::optional<std::set<std::string>>& before) {
    if (!before) return false;
    const auto& sent = form.experience;
    const auto contractKey = [](const std::optional<ContractType>& contract) {
        return contract ? std::optional<std::string>(contract->key) : std::nullopt;
    };
    return std::any_of(profile.experiences.begin(), profile.experiences.end(), [&](const Experience& kept) {
        if (before->contains(kept.id.uuidString())) return false;
        return kept.type == sent.type && kept.title == sent.title && kept.organization.name == sent.organization.name &&
               kept.location.locationGooglePlaceId == sent.location.locationGooglePlaceId && kept.startTime == sent.startTime &&
               kept.endTime == sent.endTime && contractKey(kept.contractTypeObject) == contractKey(sent.contractTypeObject);
    });
}

// What a create whose outcome is unknown leaves for the next form: what it sent, and the entries in
// the registry of her writes of its sends (with its key, and with the keys it replaced), which the
// answer of the form's send settles.
struct LostCreate {
    UpsertExperienceForm sent;
    std::vector<WritesOnTheirWay::Id> sameKeyEntries;
    std::vector<WritesOnTheirWay::Id> replacedEntries;
    // The ids of her experiences before the create first left; none when not known (a create an
    // older run's quit carried).
    std::optional<std::set<std::string>> before;
};

// What the create sent, as this run kept it or as a quit carried it (then no entry of this run);
// none when it says nothing this build reads.
std::optional<LostCreate> lostCreateOf(const CreateKeys::Unknown& unknown) {
    if (const auto* lost = std::any_cast<LostCreate>(&unknown.content)) return *lost;
    if (unknown.sent.empty()) return std::nullopt;
    try {
        std::optional<std::set<std::string>> before;
        if (unknown.before) before.emplace(unknown.before->begin(), unknown.before->end());
        return LostCreate{coding::JSONDecoder().decode<UpsertExperienceForm>(unknown.sent), {}, {}, std::move(before)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The sends whose own read of her experiences is on its way: that read ends them, and tells the
// form that sent them, so a profile published meanwhile must not take them out from under it.
std::set<WritesOnTheirWay::Id>& endedByTheirOwnRead() {
    static std::set<WritesOnTheirWay::Id> entries;
    return entries;
}

// Known (a read shows it made, or nothing says what it was): the next form is a new create, and
// nothing of its sends is kept or told any more.
void settleKnown(const CreateKeys::Unknown& unknown, const std::optional<LostCreate>& lost) {
    CreateKeys::shared().settle(unknown.key);
    if (!lost) return;
    const auto drop = [](WritesOnTheirWay::Id id) {
        if (!endedByTheirOwnRead().contains(id)) WritesOnTheirWay::shared().dropped(id);
    };
    for (const auto id : lost->sameKeyEntries) drop(id);
    for (const auto id : lost->replacedEntries) drop(id);
}

}  // namespace

void settleExperienceCreatesShownBy(const UserProfile& profile) {
    for (const auto& unknown : CreateKeys::shared().unknown(CreateKind::experience)) {
        const auto lost = lostCreateOf(unknown);
        if (!lost || showsCreated(profile, lost->sent, lost->before)) settleKnown(unknown, lost);
    }
}

void followExperienceCreatesShownByReads() {
    const std::shared_ptr<SessionManager>& sessionManager = AppEnvironment::current().sessionManager.shared();
    // A subscriber holds its subject weakly: one left from a session manager that is gone is safe
    // to replace.
    static std::weak_ptr<SessionManager> followed;
    static reactive::AnyCancellable following;
    if (!followed.expired() && followed.lock() == sessionManager) return;
    followed = sessionManager;
    following = signedInProfiles().sink([](const UserProfile& profile) { settleExperienceCreatesShownBy(profile); });
}

std::optional<AddExperienceViewModel::Create> AddExperienceViewModel::unknownCreate() {
    auto& keys = CreateKeys::shared();
    for (;;) {
        const auto unknown = keys.latestUnknown(CreateKind::experience);
        if (!unknown) return std::nullopt;
        const auto lost = lostCreateOf(*unknown);
        const auto profile = signedInProfile();
        if (lost && !(profile && showsCreated(*profile, lost->sent, lost->before))) {
            return Create{unknown->key,          lost->sent,           unknown->digest, true, unknown->replaces,
                          lost->sameKeyEntries, lost->replacedEntries, std::nullopt, lost->before};
        }
        settleKnown(*unknown, lost);
    }
}

AddExperienceViewModel::AddExperienceViewModel() : AddExperienceViewModel(unknownCreate()) {}

AddExperienceViewModel::AddExperienceViewModel(std::optional<Create> broughtBack)
    : title(localized("experience_add_title")), subtitle(localized("experience_add_subtitle")),
      confirmButtonTitle(localized("confirm_button_title")),
      formViewModel(std::make_shared<ExperienceViewModel>(broughtBack ? std::make_shared<ExperienceStore>(broughtBack->sent.experience)
                                                                      : std::make_shared<ExperienceStore>())),
      didAddExperience(didAddExperienceSubject_.eraseToAnyPublisher()), isConfirmButtonDisabled(*this, true), isLoading(*this, false),
      mayLeaveWhileSaving(*this, false),
      create_(std::move(broughtBack)) {
    formViewModel->store->experience.publisher()
        .map([](const NewExperience& e) { return !e.upsertExperienceForm().has_value(); })
        .assign(isConfirmButtonDisabled);
    // What she sent, whose every try lost its answer: not a second experience, a correction of it.
    if (create_) {
        formViewModel->alertBannerViewModel.set(
            lumaform::AlertBannerViewModel(localized("experience_may_not_be_saved_message"), lumaform::AlertBannerType::warning));
    }
}

void AddExperienceViewModel::confirm() {
    if (isLoading.get()) return;
    const auto form = formViewModel->store->experience->upsertExperienceForm();
    if (!form) return;
    const auto& services = AppEnvironment::current().services;
    if (!services->userProfile.upsertExperience) environmentFieldMissing("services.userProfile.upsertExperience");
    if (!create_) {
        // The same experience sent from another form whose outcome is still unknown is this create.
        std::string digest = createDigest(*form);
        const auto carried = CreateKeys::shared().keyFor(CreateKind::experience, digest);
        // What was on her profile as it first leaves: only an experience not among them is what it made.
        std::optional<std::set<std::string>> before = experienceIds(signedInProfile());
        if (carried) {
            // The same create sent from another form: what was there before is what that one knew.
            before = std::nullopt;
            for (const auto& earlier : CreateKeys::shared().unknown(CreateKind::experience)) {
                if (earlier.key != *carried) continue;
                if (const auto lost = lostCreateOf(earlier)) before = lost->before;
            }
        }
        create_ = Create{carried.value_or(foundation::UUID::random()), *form, std::move(digest), carried.has_value(), {}, {}, {}, std::nullopt,
                         std::move(before)};
    } else if (!(*form == create_->sent)) {
        // She changed the form after a send whose answer was lost. The key stands for the body it
        // was first sent with, which she has replaced: a new key goes with what the form holds now,
        // naming the earlier one, and the platform makes that the experience the earlier send
        // added, if it added one. Another form with the replaced content is a create of its own.
        CreateKeys::shared().settle(create_->key);
        create_->replaces.push_back(create_->key);
        auto& replaced = create_->replacedEntries;
        replaced.insert(replaced.end(), create_->earlierEntries.begin(), create_->earlierEntries.end());
        if (create_->entry) replaced.push_back(*std::exchange(create_->entry, std::nullopt));
        create_->earlierEntries.clear();
        create_->key = foundation::UUID::random();
        create_->sent = *form;
        create_->digest = createDigest(*form);
        create_->carried = false;
    }
    isLoading.set(true);
    mayLeaveWhileSaving.set(false);
    formViewModel->alertBannerViewModel.set(std::nullopt);
    std::weak_ptr<AddExperienceViewModel> weak = weak_from_this();
    auto added = didAddExperienceSubject_;
    const SessionIdentity session = currentSession();
    // Should every try lose its answer, her experiences are read back: one that holds every field
    // this create sent is the create made.
    const auto entry = WritesOnTheirWay::shared().made(
        WriteKind::profile, session,
        WritesOnTheirWay::Telling::byScreen("refused_experience_message", "AddExperienceViewModel", "Experience", weak), nullptr,
        profileReadBack([sent = create_->sent, before = create_->before](const UserProfile& server) {
            return showsCreated(server, sent, before);
        }));
    if (create_->entry) create_->earlierEntries.push_back(*create_->entry);
    create_->entry = entry;
    const Create create = *create_;
    // The read of her experiences settles a lost answer: shown there, it was made, as an answer
    // would have said, and the form closes as it would have.
    auto lost = endedByItsRead(entry, [weak, create, added, entry](KeptEnd settled) {
        endedByTheirOwnRead().erase(entry);
        if (settled.failed) return;
        CreateKeys::shared().settle(create.key);
        for (const auto id : create.earlierEntries) WritesOnTheirWay::shared().dropped(id);
        for (const auto id : create.replacedEntries) WritesOnTheirWay::shared().dropped(id);
        // A form that has sent a correction since is ended by the correction's own answer: the read
        // of what it replaced closing it too would tell her of two additions for one experience.
        auto self = weak.lock();
        if (self && !(self->create_ && self->create_->key == create.key)) return;
        if (self) self->create_.reset();
        added.send(reactive::Unit{});
    });
    keepUntilDone<UserProfile, UserProfileServiceError>(
        services->userProfile.upsertExperience(create.sent, create.key, create.replaces),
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
        [weak, create, session, entry, endLost = std::move(lost.onEnd)](KeptEnd end) {
            // Until its outcome is known, the create is the one every form of the same experience
            // sends; once known, the next is a new create.
            if (end.outcomeUnknown) {
                auto sameKey = create.earlierEntries;
                if (create.entry) sameKey.push_back(*create.entry);
                CreateKeys::shared().outcomeUnknown(CreateKind::experience, create.digest, create.key, session,
                                                    LostCreate{create.sent, std::move(sameKey), create.replacedEntries, create.before},
                                                    create.replaces, coding::JSONEncoder().encodeToString(create.sent),
                                                    create.before ? std::optional(std::vector<std::string>(create.before->begin(), create.before->end()))
                                                                  : std::nullopt);
                // The next profile that shows what it made settles it.
                followExperienceCreatesShownByReads();
                endedByTheirOwnRead().insert(entry);
                endLost(end);
            } else {
                CreateKeys::shared().settle(create.key);
            }
            // An answer settles the earlier sends of its key (the platform answers a repeat as the
            // first), and a success those it replaced: nothing of them is kept or told any more.
            if (!end.outcomeUnknown) {
                for (const auto id : create.earlierEntries) WritesOnTheirWay::shared().dropped(id);
            }
            if (!end.failed) {
                for (const auto id : create.replacedEntries) WritesOnTheirWay::shared().dropped(id);
            }
            auto self = weak.lock();
            if (!self) return;
            if (!end.failed) {
                self->create_.reset();
            } else if (!end.outcomeUnknown && self->create_ && self->create_->key == create.key) {
                // Refused: nothing was made with this key. Without earlier sends to settle, the next
                // confirm is a new create; with some, it still names them, under a key of its own.
                if (self->create_->replaces.empty()) {
                    self->create_.reset();
                } else {
                    self->create_->key = foundation::UUID::random();
                }
            }
            // No try answered: the registry tells her it may not have been saved, once.
            if (end.failed && !end.outcomeUnknown) self->formViewModel->alertBannerViewModel.set(technicalErrorBanner());
            self->isLoading.set(false);
        },
        std::move(lost.as).onceSlow([weak] {
            if (auto self = weak.lock()) self->mayLeaveWhileSaving.set(true);
        }));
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
        // Until its create has ended, or a slow server made her wait out a whole time-out.
        .navigationBarBackButtonHidden(model->isLoading.get() && !model->mayLeaveWhileSaving.get())
        .apply(keyboardManager())
        .onAppear([] {
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("experience_form_empty", std::nullopt, std::nullopt));
        });
}

}  // namespace kestrova
