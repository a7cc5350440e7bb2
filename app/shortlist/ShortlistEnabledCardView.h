#pragma once
// One card of the shortlist-enabled screen: its content (an illustration, a title, a body and the
// identifier of the whole) and the view that draws it on a card background with an optional
// action element below the texts.
#include <string>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/views/Node.h"

namespace kestrova {

struct ShortlistEnabledCardViewModel {
    std::string iconName;
    std::string title;
    std::string body;
    AccessibilityIdentifier accessibilityIdentifier;

    // The six cards; their texts are looked up when they are made.
    static ShortlistEnabledCardViewModel visibility();
    static ShortlistEnabledCardViewModel experienceFilled();
    static ShortlistEnabledCardViewModel experienceNotFilled();
    static ShortlistEnabledCardViewModel notificationActivated();
    static ShortlistEnabledCardViewModel notificationNotActivated();
    static ShortlistEnabledCardViewModel interestedOnJob();

    // Cards are the same card when their titles are.
    bool operator==(const ShortlistEnabledCardViewModel& other) const { return title == other.title; }
};

struct ShortlistEnabledCardView {
    ShortlistEnabledCardViewModel viewModel;
    // The action element below the texts; an empty view for a plain card.
    views::Node content;
    views::Node body() const;
};

}  // namespace kestrova
