/*
 * Draws one job ad card as a row of two siblings, the tappable job content and the save toggle,
 * inside a styled container. Both report to the card's view model: a tap on the content opens the
 * details, and a toggle change goes to setIsSaved, which disables the toggle until a result
 * arrives.
 */
#include "app/jobs/JobAdCardView.h"

#include "Analytics/AnalyticsType.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/jobs/JobAdSaveManager.h"
#include "app/jobs/JobCardView.h"
#include "monitoring/attribution/AttributionClient.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node JobAdCardView::body() const {
    using Id = AccessibilityIdentifier::JobAdCardViewAccessibilityIdentifier;
    auto identifier = [](Id element) { return AccessibilityIdentifier::jobAdCardView(element).identifier(); };
    auto model = viewModel.get();
    std::weak_ptr<JobAdCardViewModel> weak = model;
    // A tap turns the state this rendering shows, whatever the manager has heard since.
    const bool shown = model->isSaved();
    // The getter returns the captured value and the setter writes to the model: a card drawn
    // unsaved keeps reading false until the next rendering, even if the ad was saved elsewhere.
    // This closure owns the model, unlike the tap handler below.
    views::Binding<bool> isSaved([shown] { return shown; }, [model](bool value) { model->setIsSaved(value); });

    auto content = views::Node(JobView{model->jobViewModel})
                       .accessibilityElement(views::Node::ChildBehavior::contain)
                       .padding(views::EdgeInsets{16, 16, 16, 0})
                       .frame({.minHeight = 134})
                       .accessibilityIdentifier(identifier(Id::actionButton))
                       .onTapGesture([weak] {
                           // Locking keeps the model alive during the call and makes a tap on a
                           // released card do nothing.
                           if (auto card = weak.lock()) card->didTapCard();
                       });
    auto toggle = views::Toggle(views::Node(), isSaved)
                      .accessibilityLabel(localized("accessibility_save_job_button"))
                      .apply(lumaform::SaveJobCardToggleStyle())
                      .disabled(model->isToggleDisabled.get())
                      .padding(8)
                      .accessibilityIdentifier(identifier(Id::saveButton));
    // The toggle stays outside the content node, which carries the tap gesture that opens the
    // details.
    return views::HStack(views::Alignment::top, 0, {content, toggle})
        .apply(lumaform::applyCardStyle(isPressed.get(), lumaform::LumaformColor(14), lumaform::LumaformColor(13)))
        .accessibilityElement(views::Node::ChildBehavior::contain)
        .accessibilityIdentifier(identifier(Id::cell));
}

}  // namespace kestrova
