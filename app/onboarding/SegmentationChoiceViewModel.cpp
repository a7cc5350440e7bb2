#include "app/onboarding/SegmentationChoiceViewModel.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/ScreenOfAThing.h"
#include "app/ui/ErrorBanner.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using Identifier = AccessibilityIdentifier::SegmentationChoiceIdentifiers;

struct CardRow {
    const char* titleKey;
    const char* descriptionKey;
    UniversalJourneyStatus status;
    const char* selectedIcon;
    const char* icon;
    Identifier identifier;
};

constexpr CardRow kCards[] = {
    {"universal_journey_know_yourself_title", "universal_journey_know_yourself_subtitle", UniversalJourneyStatus::knowYourSelf,
     "diamond_filled", "diamond_empty", Identifier::knowYourSelfCard},
    {"universal_journey_explore_title", "universal_journey_explore_subtitle", UniversalJourneyStatus::exploreMarket,
     "compass_filled", "compass_empty", Identifier::exploreMarketCard},
    {"universal_journey_job_search_title", "universal_journey_job_search_subtitle", UniversalJourneyStatus::createOpportunities,
     "magnifier_filled", "magnifier_empty", Identifier::createOpportunities},
};

TrackingEvent::UniversalJourneyChoice trackedChoice(UniversalJourneyStatus status) {
    switch (status) {
        case UniversalJourneyStatus::knowYourSelf:
            return TrackingEvent::UniversalJourneyChoice::knowYourself;
        case UniversalJourneyStatus::exploreMarket:
            return TrackingEvent::UniversalJourneyChoice::exploreMarket;
        case UniversalJourneyStatus::createOpportunities:
            break;
    }
    return TrackingEvent::UniversalJourneyChoice::createOpportunities;
}

}  // namespace

bool SegmentationChoiceCardViewModel::operator==(const SegmentationChoiceCardViewModel& other) const {
    return title == other.title && description == other.description && borderColor == other.borderColor && icon == other.icon &&
           status == other.status && accessibilityIdentifier.identifier() == other.accessibilityIdentifier.identifier();
}

std::vector<SegmentationChoiceCardViewModel> SegmentationChoiceCardViewModel::cards(const std::optional<UniversalJourneyStatus>& selected) {
    std::vector<SegmentationChoiceCardViewModel> cards;
    for (const auto& row : kCards) {
        const bool isSelected = selected == row.status;
        cards.push_back(SegmentationChoiceCardViewModel{localized(row.titleKey), localized(row.descriptionKey),
                                                        lumaform::LumaformColor(isSelected ? 0 : 14),
                                                        isSelected ? row.selectedIcon : row.icon, row.status,
                                                        AccessibilityIdentifier::segmentationChoice(row.identifier)});
    }
    return cards;
}

SegmentationChoiceViewModel::SegmentationChoiceViewModel(Token, std::optional<UniversalJourneyStatus> currentStatus, Source givenSource)
    : title(localized("universal_journey_view_title")),
      subtitle(localized("universal_journey_view_subtitle")),
      confirmButtonTitle(localized("confirm_button_title")),
      didSelectStatusSubject(currentStatus),
      source(givenSource) {
    // The subject is declared after the public stream.
    didFinish = didFinishSubject_.eraseToAnyPublisher();
}

std::shared_ptr<SegmentationChoiceViewModel> SegmentationChoiceViewModel::make(std::optional<UniversalJourneyStatus> currentStatus,
                                                                               Source source) {
    auto model = std::make_shared<SegmentationChoiceViewModel>(Token{}, currentStatus, source);
    model->bind();
    model->followGoalOnItsWay();
    return model;
}

namespace {
// The goal a write on its way carries, as the registry notes it.
std::string goalNote(UniversalJourneyStatus status) { return std::to_string(static_cast<int>(status)); }

// Whether the server holds `status` as her goal, read from it.
WritesOnTheirWay::ReadBack goalHeld(UniversalJourneyStatus status) {
    return [status](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
        const auto& read = AppEnvironment::current().services->userProfile.getUniversalJourneyStatus;
        if (!read) return shows(WritesOnTheirWay::ReadShows::unknown);
        auto held = std::make_shared<std::optional<UniversalJourneyStatus>>();
        // "No goal chosen" is an answer too: the server holds none, so not this one.
        auto noneHeld = std::make_shared<std::atomic<bool>>(false);
        auto request = read().handleEvents({.receiveCompletion = [noneHeld](const auto& completion) {
            if (completion.isFailure() && completion.error().kind() == GetUniversalJourneyStatusError::Kind::notFilled) noneHeld->store(true);
        }});
        keepUntilDone(
            std::move(request), [held](UniversalJourneyStatus server) { *held = server; },
            [held, noneHeld, status, shows = std::move(shows)](bool) {
                using ReadShows = WritesOnTheirWay::ReadShows;
                if (!*held) return shows(noneHeld->load() ? ReadShows::notDone : ReadShows::unknown);
                shows(**held == status ? ReadShows::done : ReadShows::notDone);
            },
            KeptAs::read());
    };
}

// The goal stored for her, and heard of by `onEnd` while her session lasts; also what a late try of
// an earlier goal is undone with (then nobody hears of it: she heard of it already).
void storeGoal(UniversalJourneyStatus status, std::function<void(KeptEnd)> onEnd, WritesOnTheirWay::Telling telling) {
    const auto& env = AppEnvironment::current();
    if (!env.services->userProfile.setUniversalJourneyStatus) environmentFieldMissing("services.userProfile.setUniversalJourneyStatus");
    // A lost answer is settled by reading her goal back: the server holding it is the save done.
    const auto entry = WritesOnTheirWay::shared().made(WriteKind::profile, currentSession(), std::move(telling), nullptr, goalHeld(status));
    auto end = endedByItsRead(entry, std::move(onEnd));
    keepUntilDone(env.services->userProfile.setUniversalJourneyStatus(status), nullptr, std::move(end.onEnd),
                  std::move(end.as)
                      .on(kGoalThing, goalHeld(status), goalNote(status))
                      .lastChangeCheckedBy(goalHeld(status), [status] { storeGoal(status, nullptr, {}); })
                      .kept(keptGoal(status)));
}
}  // namespace

KeptRecord keptGoal(UniversalJourneyStatus status) {
    std::string name;
    for (const auto& known : kUniversalJourneyStatusCases) {
        if (known.value == status) name = std::string(known.rawValue);
    }
    return KeptRecord{KeptRecord::Kind::goal, {{"status", name}}};
}

std::optional<WritesOnTheirWay::LastChange> carriedGoalChange(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::goal) return std::nullopt;
    const auto name = record.field("status");
    if (!name) return std::nullopt;
    for (const auto& known : kUniversalJourneyStatusCases) {
        if (known.rawValue != *name) continue;
        const auto status = known.value;
        return WritesOnTheirWay::LastChange{goalHeld(status), [status] { storeGoal(status, nullptr, {}); }, record};
    }
    return std::nullopt;
}

void SegmentationChoiceViewModel::followGoalOnItsWay() {
    auto& writes = WritesOnTheirWay::shared();
    std::weak_ptr<SegmentationChoiceViewModel> weak = weak_from_this();
    // Whatever is on its way, the screen follows the registry's view of her goal: appearing, it has
    // a goal whose read found no answer read again; opened while the goal was unsettled, it shows
    // the server's goal once the goal settles.
    openedUnsettled_ = writes.view(kGoalThing).unsettled;
    writes.watch(kGoalThing, weak, [weak](const WritesOnTheirWay::ThingView& view) {
        auto self = weak.lock();
        if (!self) return;
        if (!view.unsettled && self->openedUnsettled_) {
            self->openedUnsettled_ = false;
            self->showServersGoal();
        }
    });
    const auto earlier = writes.onItsWay(kGoalThing);
    if (!earlier) {
        // Her last goal, unsettled with none of its tries out: what the screen shows until it settles.
        const auto last = herUnsettledChange(kGoalThing);
        const auto name = last && last->kind == KeptRecord::Kind::goal ? last->field("status") : std::nullopt;
        for (const auto& known : kUniversalJourneyStatusCases) {
            if (name && known.rawValue == *name) didSelectStatusSubject.send(known.value);
        }
        return;
    }
    // The goal she confirmed last, on another screen, is what this one shows, waiting for its answer.
    for (const auto status : {UniversalJourneyStatus::knowYourSelf, UniversalJourneyStatus::exploreMarket,
                              UniversalJourneyStatus::createOpportunities}) {
        if (goalNote(status) == *earlier) didSelectStatusSubject.send(status);
    }
    isLoading = true;
    writes.whenThingFree(kGoalThing, [weak] {
        if (auto self = weak.lock()) self->isLoading = false;
    });
}

void SegmentationChoiceViewModel::showServersGoal() {
    const auto& read = AppEnvironment::current().services->userProfile.getUniversalJourneyStatus;
    if (!read) environmentFieldMissing("services.userProfile.getUniversalJourneyStatus");
    std::weak_ptr<SegmentationChoiceViewModel> weak = weak_from_this();
    const auto shownBefore = didSelectStatusSubject.value();
    serversGoal_ = read()
                       .receiveOn(AppEnvironment::current().scheduler)
                       .sink([](const reactive::Completion<GetUniversalJourneyStatusError>&) {},
                             [weak, shownBefore](UniversalJourneyStatus status) {
                                 auto self = weak.lock();
                                 // A card she tapped since, or a save of hers, is hers to keep.
                                 if (!self || self->isLoading.get() || self->didSelectStatusSubject.value() != shownBefore) return;
                                 self->didSelectStatusSubject.send(status);
                             });
}

void SegmentationChoiceViewModel::bind() {
    std::weak_ptr<SegmentationChoiceViewModel> weak = weak_from_this();
    // The selection is replayed at once: the cards and the button are right before the first draw.
    didSelectStatusSubject
        .sink([weak](const std::optional<UniversalJourneyStatus>& selected) {
            auto self = weak.lock();
            if (!self) return;
            if (selected) self->latestChosen_ = selected;
            self->cardsViewModels = SegmentationChoiceCardViewModel::cards(selected);
            self->confirmButtonEnabled = selected.has_value();
        })
        .store(cancellables);
    // A confirm saves the goal last chosen; before any was chosen it saves nothing.
    didConfirmSubject
        .sink([weak](reactive::Unit) {
            auto self = weak.lock();
            if (self && self->latestChosen_) self->save(*self->latestChosen_);
        })
        .store(cancellables);
}

void SegmentationChoiceViewModel::select(UniversalJourneyStatus status) {
    // The goal being saved stays the one shown until its answer: a card tapped meanwhile would show
    // a choice the server is not storing.
    if (isLoading.get()) return;
    const auto current = didSelectStatusSubject.value();
    if (current == status) {
        didSelectStatusSubject.send(std::nullopt);
    } else {
        didSelectStatusSubject.send(status);
    }
}

void SegmentationChoiceViewModel::confirm() {
    const auto selected = didSelectStatusSubject.value();
    if (!selected) return;
    // The button shows its loading state meanwhile; a tap that still gets through sends nothing more.
    if (isLoading.get()) return;
    isLoading = true;
    errorBannerViewModel = std::nullopt;
    trackUniversalJourneyChoice(*selected);
    didConfirmSubject.send(reactive::Unit{});
}

void SegmentationChoiceViewModel::save(UniversalJourneyStatus status) {
    std::weak_ptr<SegmentationChoiceViewModel> weak = weak_from_this();
    // The goal is stored whatever becomes of the screen meanwhile; only a screen still there hears of it.
    storeGoal(
        status,
        [weak](KeptEnd end) {
            auto self = weak.lock();
            if (!self) return;
            self->isLoading = false;
            if (end.failed) {
                // No try answered: the registry tells her it may not have been saved; the goal stays
                // chosen for her to confirm again.
                if (!end.outcomeUnknown) self->errorBannerViewModel = technicalErrorBanner();
                return;
            }
            self->didFinishSubject_.send(reactive::Unit{});
        },
        WritesOnTheirWay::Telling::byScreen("refused_goal_message", "SegmentationChoiceViewModel", "Goal", weak));
}

void SegmentationChoiceViewModel::trackUniversalJourneyChoice(UniversalJourneyStatus status) const {
    const auto& analytics = AppEnvironment::current().analytics;
    const auto trackedSource = source == Source::onboarding ? TrackingEvent::UniversalJourneyChoiceSource::onboarding
                                                            : TrackingEvent::UniversalJourneyChoiceSource::profile;
    analytics->track(TrackingEvent::universalJourneyChoice(trackedSource, {trackedChoice(status)}));
}

void SegmentationChoiceViewModel::trackScreenViewed() const {
    const auto& analytics = AppEnvironment::current().analytics;
    analytics->track(TrackingEvent::screenViewed("universal_journey_choice", std::string(rawValue(source)), std::nullopt));
}

}  // namespace kestrova
