#pragma once
// The two kinds of shortlist card of the home feed. The shortlist card shows one offer like a job
// card, with how many students were already selected, and opens the offer's details. The
// shortlist-state card tells the student whether employers can shortlist them: `shortlistable`
// (complete profile) opens the shortlist-enabled screen, `notShortlistable` the profile; the
// feed gives the action.
#include <cstddef>
#include <functional>
#include <string>

#include "AnimationView/KestrovaAnimation.h"
#include "Analytics/TrackingEvent.h"
#include "app/jobdetails/CandidateCountView.h"
#include "app/jobs/JobViewModel.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

class ShortlistCardViewModel {
public:
    explicit ShortlistCardViewModel(const Shortlist& shortlist);

    JobViewModel jobViewModel;
    CandidateCountViewModel candidateCountViewModel;
    Shortlist shortlist;
    foundation::UUID id;

    bool operator==(const ShortlistCardViewModel& other) const { return id == other.id; }
};

class ShortlistableCardViewModel {
public:
    static ShortlistableCardViewModel shortlistable(std::function<void()> action);
    static ShortlistableCardViewModel notShortlistable(std::function<void()> action);

    std::string text;
    std::string fakeButtonTitle;
    KestrovaAnimation cardAnimation = KestrovaAnimation::scan;
    TrackingEvent::FeedCardType cardType = TrackingEvent::FeedCardType::shortlistable;
    std::function<void()> action;
    // Set once the card's display has been reported.
    bool isDisplayed = false;

    std::size_t id() const { return std::hash<std::string>{}(text); }
    // Equal texts: the same kind of card, whatever the actions.
    bool operator==(const ShortlistableCardViewModel& other) const { return text == other.text; }
};

}  // namespace kestrova
