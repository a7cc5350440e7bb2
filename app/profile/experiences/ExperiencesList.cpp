/*
 * Turns the signed-in profile's experiences into card models and draws them with an add button
 * below. The view model's constructor sets up the flow from the profile to the published cards,
 * and the list view reads those cards whenever its body is built. Card taps and the add button do
 * not open screens themselves: they send a value through the navigation subject, and whoever
 * subscribes to the navigation publisher acts on it.
 */
#include "app/profile/experiences/ExperiencesList.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SignedInProfile.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using ExperiencesListId = AccessibilityIdentifier::ExperiencesListIdentifier;

// The navigation publisher is made from navigationSubject_ in the initialiser list, so the subject
// must stay declared before it.
ExperiencesListViewModel::ExperiencesListViewModel()
    : experiences(*this), addExperienceButtonTitle(localized("add_new_experience_button_title")),
      navigation(navigationSubject_.eraseToAnyPublisher()) {
    // The closures take a copy of the subject instead of this, so a card does not hold a pointer
    // back into the model.
    auto subject = navigationSubject_;
    // Comparing the lists before mapping spares the cards a rebuild when a profile update changes
    // something other than the experiences.
    signedInProfiles()
        .map([](const UserProfile& profile) { return profile.experiences; })
        .removeDuplicates()
        .map([subject](const std::vector<Experience>& list) {
            std::vector<ExperienceCardViewModel> cards;
            for (const auto& experience : list) {
                cards.push_back(ExperienceCardViewModel{ExperienceItemViewModel(experience), experience.id,
                                                        [subject](const Experience& chosen) { subject.send(Navigation::update(chosen)); },
                                                        experience});
            }
            return cards;
        })
        .assign(experiences);
}

Node ExperiencesListView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<ExperiencesListViewModel> weak = model;
    const double padding = lumaform::LumaformConstant::defaultPadding;
    std::vector<Node> content;
    for (const auto& card : model->experiences.get()) {
        // The experience's own id identifies the row, not its position, so a card keeps its
        // identity when others are added or removed around it.
        content.push_back(accessibilityIdentifier(Node(ExperienceCardView{card}), AccessibilityIdentifier::experiencesList(ExperiencesListId::experenceCard))
                              .id(card.id.uuidString()));
    }
    // Added after the loop whatever the list holds, so a profile without experiences still shows
    // the button.
    content.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->addExperienceButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 // The button holds the model weakly, so the view tree does not
                                 // keep it alive, and a tap after its end does nothing.
                                 if (auto self = weak.lock()) self->add();
                             })
            .apply(lumaform::LeftImageGhostButtonStyle(lumaform::LumaformImage(90).name())),
        AccessibilityIdentifier::experiencesList(ExperiencesListId::addExeperienceButton)));
    return ScrollView(VStack(Alignment::center, padding, std::move(content)).padding(padding), true, true)
        .apply(lumaform::applyBackgroundStyle());
}

// The view tracking sits on the container, so the list view can be built elsewhere without
// reporting a screen.
Node ExperiencesListViewContainer::body() const {
    return Node(ExperiencesListView{}).navigationTitle("").navigationBarHidden(false).onAppear([] {
        const auto& analytics = AppEnvironment::current().analytics;
        analytics->track(TrackingEvent::screenViewed("experience_list", std::nullopt, std::nullopt));
    });
}

}  // namespace kestrova
