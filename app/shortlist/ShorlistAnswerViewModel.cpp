#include "app/shortlist/ShorlistAnswerViewModel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/EndedByItsRead.h"
#include "app/core/KeptRequest.h"
#include "app/core/Localized.h"
#include "app/core/StoreReviewManager.h"
#include "app/ui/ErrorBanner.h"
#include "platform/foundation/NotificationCenter.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using Answer = ShorlistAnswerViewModel::Answer;

// What a taken answer means for the rest of the app; done whether or not the screen is still
// there, since the server has recorded it.
void announce(Answer answer, const foundation::UUID& shortlistId) {
    const auto& env = AppEnvironment::current();
    const bool accepted = answer == Answer::accepted;
    env.analytics->track(TrackingEvent::shortlistAnswer(
        shortlistId, accepted ? TrackingEvent::ShortlistAnswerStatus::accepted : TrackingEvent::ShortlistAnswerStatus::rejected));
    if (accepted && env.storeReviewManager->didPerform) {
        env.storeReviewManager->didPerform(StoreReviewManager::Action::acceptShortlist);
    }
    foundation::NotificationCenter::defaultCenter().post(ShorlistAnswerViewModel::makeShortlistAnswerNotification(
        accepted ? ShorlistAnswerViewModel::didAcceptShortlist : ShorlistAnswerViewModel::didRejectShortlist, shortlistId));
}

}  // namespace

ShorlistAnswerViewModel::ShorlistAnswerViewModel(foundation::UUID shortlistId)
    : acceptShortlistButtonTitle(localized("ad_item_shortlist_interested_button_text")),
      rejectShortlistButtonTitle(localized("ad_item_shortlist_not_interested_button_text")),
      didRespond(didRespondSubject_.eraseToAnyPublisher()),
      shortlistId_(shortlistId) {
    // The subscription holds this model weakly: the model lives as long as its detail screen.
    cancellable = didRespondPublisher.sink([this](Answer answer) { send(answer); });
    followEarlierAnswer();
}

std::string ShorlistAnswerViewModel::thing(const foundation::UUID& shortlistId) { return "shortlist:" + shortlistId.uuidString(); }

namespace {
const char* shortlistAnswerNote(Answer answer) { return answer == Answer::accepted ? "accepted" : "rejected"; }

// Whether the server holds `answer` as her answer to the offer, read from it (an accepted offer
// reads as applied to, a rejected one as dismissed).
WritesOnTheirWay::ReadBack answerHeld(const foundation::UUID& id, Answer answer) {
    return [id, answer](std::function<void(WritesOnTheirWay::ReadShows)> shows) {
        const auto& read = AppEnvironment::current().services->jobs.shortlistDetails;
        if (!read) return shows(WritesOnTheirWay::ReadShows::unknown);
        auto held = std::make_shared<std::optional<Status>>();
        keepUntilDone(
            read(id),
            [held, id, session = currentSession()](const Shortlist& offer) {
                *held = offer.status;
                // What the server holds, before what it shows settles the offer.
                if (!isCurrentSession(session)) return;
                using HeldAnswer = ShorlistAnswerViewModel::HeldAnswer;
                WritesOnTheirWay::shared().serverShows(ShorlistAnswerViewModel::thing(id),
                                                       offer.status == Status::applied     ? HeldAnswer{Answer::accepted}
                                                       : offer.status == Status::dismissed ? HeldAnswer{Answer::rejected}
                                                                                           : HeldAnswer{});
            },
            [held, answer, shows = std::move(shows)](bool) {
                using ReadShows = WritesOnTheirWay::ReadShows;
                const Status given = answer == Answer::accepted ? Status::applied : Status::dismissed;
                shows(!*held ? ReadShows::unknown : **held == given ? ReadShows::done : ReadShows::notDone);
            },
            KeptAs::read());
    };
}

// Her answer, sent for her and checked as every answer is; with no screen to hear it. This is how a
// late try of her other answer is undone: she heard of this one already, and the app knows it.
KeptAs answerChecked(KeptAs as, const foundation::UUID& id, Answer answer);

// Her answer in the registry, with the read of the offer that settles it should every try lose its
// answer.
WritesOnTheirWay::Id enterAnswer(const foundation::UUID& id, Answer answer, WritesOnTheirWay::Telling telling) {
    auto& writes = WritesOnTheirWay::shared();
    const auto entry = writes.made(WriteKind::shortlistAnswer, currentSession(), std::move(telling), nullptr, answerHeld(id, answer));
    writes.herChange(entry, ShorlistAnswerViewModel::HeldAnswer{answer});
    return entry;
}

void sendAnswerAgain(const foundation::UUID& id, Answer answer) {
    const auto& services = AppEnvironment::current().services;
    auto request = answer == Answer::accepted ? services->jobs.acceptShortlist(id) : services->jobs.rejectShortlist(id);
    keepUntilDone(request, nullptr, nullptr, answerChecked(KeptAs::entered(enterAnswer(id, answer, {})), id, answer));
}

KeptAs answerChecked(KeptAs as, const foundation::UUID& id, Answer answer) {
    return std::move(as)
        .on(ShorlistAnswerViewModel::thing(id), answerHeld(id, answer), shortlistAnswerNote(answer))
        .lastChangeCheckedBy(answerHeld(id, answer), [id, answer] { sendAnswerAgain(id, answer); })
        .kept(keptShortlistAnswer(id, answer == Answer::accepted));
}
}  // namespace

KeptRecord keptShortlistAnswer(const foundation::UUID& offerId, bool accepted) {
    return KeptRecord{KeptRecord::Kind::shortlistAnswer, {{"offerId", offerId.uuidString()}, {"answer", accepted ? "accepted" : "rejected"}}};
}

std::optional<WritesOnTheirWay::LastChange> carriedShortlistAnswerChange(const KeptRecord& record) {
    if (record.kind != KeptRecord::Kind::shortlistAnswer) return std::nullopt;
    const auto id = foundation::UUID::fromString(record.field("offerId").value_or(""));
    const auto name = record.field("answer");
    if (!id || !name || (*name != "accepted" && *name != "rejected")) return std::nullopt;
    const auto answer = *name == "accepted" ? Answer::accepted : Answer::rejected;
    return WritesOnTheirWay::LastChange{answerHeld(*id, answer), [id = *id, answer] { sendAnswerAgain(id, answer); }, record};
}

void ShorlistAnswerViewModel::followEarlierAnswer() {
    auto& writes = WritesOnTheirWay::shared();
    // Whatever is on its way, the block watches its offer's answer: appearing, it has an answer
    // whose read found no answer read again.
    const auto earlier = writes.onItsWay(thing(shortlistId_));
    earlierOnItsWay_ = earlier.has_value();
    writes.watch(thing(shortlistId_), alive_, [this, alive = std::weak_ptr<const bool>(alive_)](const WritesOnTheirWay::ThingView& view) {
        if (!alive.expired()) thingChanged(view);
    });
    if (!earlier) return;
    earlierOnItsWay_ = true;
    acceptShortlistIsLoading.set(*earlier == shortlistAnswerNote(Answer::accepted));
    rejectShortlistIsLoading.set(*earlier != shortlistAnswerNote(Answer::accepted));
    // The earlier answer, once the server took it, is this block's too: shown as its own screen
    // would have shown it, and heard by this block's screen, with nothing announced again.
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const auto answer : {Answer::accepted, Answer::rejected}) {
        center.publisher(std::string(answer == Answer::accepted ? didAcceptShortlist : didRejectShortlist))
            .sink([this, answer, alive = std::weak_ptr<const bool>(alive_)](const foundation::Notification& notification) {
                if (alive.expired() || !earlierOnItsWay_ || shortlistId(notification) != shortlistId_) return;
                earlierAnswered_ = answer;
            })
            .store(earlierAnswers_);
    }
    writes.whenThingFree(thing(shortlistId_), [this, alive = std::weak_ptr<const bool>(alive_)] {
        if (alive.expired()) return;
        earlierOnItsWay_ = false;
        earlierAnswers_.clear();
        if (inFlight_) return;
        acceptShortlistIsLoading.set(false);
        rejectShortlistIsLoading.set(false);
        if (const auto answered = std::exchange(earlierAnswered_, std::nullopt)) {
            showAnswered(*answered);
            didRespondSubject_.send(*answered);
            return;
        }
        thingChanged(WritesOnTheirWay::shared().view(thing(shortlistId_)));
    });
}

void ShorlistAnswerViewModel::thingChanged(const WritesOnTheirWay::ThingView& view) {
    if (inFlight_ || earlierOnItsWay_) return;
    auto& writes = WritesOnTheirWay::shared();
    if (view.unsettled) {
        const auto hers = writes.herLast<HeldAnswer>(thing(shortlistId_));
        if (!hers || !*hers) return;
        unsettledAnswer_ = **hers;
        acceptShortlistIsLoading.set(**hers == Answer::accepted);
        rejectShortlistIsLoading.set(**hers == Answer::rejected);
        return;
    }
    if (!std::exchange(unsettledAnswer_, std::nullopt)) return;
    acceptShortlistIsLoading.set(false);
    rejectShortlistIsLoading.set(false);
    // Settled: what the server holds. The buttons are back only where it holds no answer.
    const auto held = writes.state<HeldAnswer>(thing(shortlistId_));
    if (held && *held) {
        showAnswered(**held);
        didRespondSubject_.send(**held);
        return;
    }
    state.set(State::unanswered());
}

void ShorlistAnswerViewModel::showAnswered(Answer answer) {
    shouldDisplaySnackBar.set(true);
    if (answer == Answer::accepted) {
        state.set(State::answered(SnackbarViewModel{SnackbarViewModel::SnackbarType::positiveInformation,
                                                    localized("ad_item_shortlist_accepted_message")}));
    } else {
        state.set(State::answered(SnackbarViewModel{SnackbarViewModel::SnackbarType::negativeInformation,
                                                    localized("ad_item_shortlist_rejected_message")}));
    }
}

void ShorlistAnswerViewModel::answer(Answer chosen) {
    if (inFlight_ || earlierOnItsWay_) return;
    // Her next answer while the last one is unsettled is hers to give: it goes after it.
    unsettledAnswer_.reset();
    (chosen == Answer::accepted ? acceptShortlistIsLoading : rejectShortlistIsLoading).set(true);
    didRespondPublisher.send(chosen);
}

void ShorlistAnswerViewModel::send(Answer chosen) {
    if (earlierOnItsWay_) return;
    unsettledAnswer_.reset();
    if (inFlight_) {
        // The answer on its way stands; only its own spinner turns.
        acceptShortlistIsLoading.set(*inFlight_ == Answer::accepted);
        rejectShortlistIsLoading.set(*inFlight_ == Answer::rejected);
        return;
    }
    const auto& services = AppEnvironment::current().services;
    inFlight_ = chosen;
    const auto request = chosen == Answer::accepted ? services->jobs.acceptShortlist(shortlistId_)
                                                    : services->jobs.rejectShortlist(shortlistId_);
    std::weak_ptr<ShorlistAnswerViewModel> weak = weak_from_this();
    const auto id = shortlistId_;
    // No try answered: the offer is read back first, and an answer the server holds is shown as taken.
    auto end = endedByItsRead(enterAnswer(id, chosen,
                                          WritesOnTheirWay::Telling::byScreen("refused_shortlist_answer_message",
                                                                              "ShorlistAnswerViewModel", "Shortlist answer", weak)),
                              [weak, chosen, id](KeptEnd end) {
                                  if (auto self = weak.lock()) {
                                      self->handleResult(chosen, end.failed, end.outcomeUnknown);
                                  } else if (!end.failed) {
                                      announce(chosen, id);
                                  }
                              });
    keepUntilDone(request, nullptr, std::move(end.onEnd), answerChecked(std::move(end.as), id, chosen));
}

void ShorlistAnswerViewModel::handleResult(Answer answer, bool failed, bool outcomeUnknown) {
    inFlight_.reset();
    acceptShortlistIsLoading.set(false);
    rejectShortlistIsLoading.set(false);
    if (failed && outcomeUnknown) {
        // Told once, by the registry, that it may not have been saved: no banner of an earlier try
        // stays to tell it as a failure, and her answer shows on its way until the offer settles.
        state.set(State::unanswered());
        thingChanged(WritesOnTheirWay::shared().view(thing(shortlistId_)));
        return;
    }
    if (failed) {
        state.set(State::error(technicalErrorBanner()));
        return;
    }
    showAnswered(answer);
    announce(answer, shortlistId_);
    didRespondSubject_.send(answer);
}

foundation::Notification ShorlistAnswerViewModel::makeShortlistAnswerNotification(const std::string& name,
                                                                                   const foundation::UUID& shortlistId) {
    return foundation::Notification{name, nullptr, {{shortlistIdKey, shortlistId}}};
}

std::optional<foundation::UUID> ShorlistAnswerViewModel::shortlistId(const foundation::Notification& notification) {
    const auto* id = notification.value<foundation::UUID>(shortlistIdKey);
    return id ? std::optional<foundation::UUID>(*id) : std::nullopt;
}

}  // namespace kestrova
