/*
 * Fills the feed's card models with ready-to-show texts, so the views do no lookup of their own.
 * The offer card is derived from a Shortlist record and keeps a copy of it for the tap; the state
 * card comes from one of two factories that differ in texts, animation and tracking type.
 */
#include "app/shortlist/ShortlistCardViewModel.h"

#include "app/core/Localized.h"

namespace kestrova {

// The count is passed twice, as a number and as text for the placeholder: 3 selected students give
// 3 and "3".
ShortlistCardViewModel::ShortlistCardViewModel(const Shortlist& record)
    : jobViewModel(JobViewModel::make(record)),
      candidateCountViewModel{localized("view_card_shortlist_title"),
                              localized("view_card_shortlist_people_selected_count", record.candidateCount,
                                        {{"people_count", std::to_string(record.candidateCount)}})},
      shortlist(record),
      id(record.id) {}

// The text also serves as the card's identity, so it must differ from that of `notShortlistable`.
ShortlistableCardViewModel ShortlistableCardViewModel::shortlistable(std::function<void()> action) {
    ShortlistableCardViewModel card;
    card.text = localized("shortlistable_home_card_text");
    card.fakeButtonTitle = localized("shortlistable_home_card_button_title");
    card.cardAnimation = KestrovaAnimation::scan;
    card.cardType = TrackingEvent::FeedCardType::shortlistable;
    card.action = std::move(action);
    return card;
}

ShortlistableCardViewModel ShortlistableCardViewModel::notShortlistable(std::function<void()> action) {
    ShortlistableCardViewModel card;
    card.text = localized("not_shortlistable_home_card_text");
    card.fakeButtonTitle = localized("not_shortlistable_home_card_button_title");
    card.cardAnimation = KestrovaAnimation::binocular;
    card.cardType = TrackingEvent::FeedCardType::notShortlistable;
    card.action = std::move(action);
    return card;
}

}  // namespace kestrova
