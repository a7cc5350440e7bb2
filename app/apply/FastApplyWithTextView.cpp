/*
 * Lays out the fast-apply form whose last block is a message card, and hands it to the shared
 * screen container. The card shows the model's current content, and a tap on it asks the model to
 * open the editor. The apply button calls the model's own apply, which decides whether anything is
 * sent. The closures share ownership of the model, so it stays alive as long as the nodes that
 * hold them.
 */
#include "app/apply/FastApplyWithTextView.h"

#include <limits>

#include "app/apply/FastApplyView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

// The message as saved, or the placeholder; the card keeps its height whatever the length.
Node messageCard(const std::shared_ptr<FastApplyWithTextViewModel>& model) {
    // The optional text is dereferenced only after isMessage() has confirmed it is set.
    const auto& content = model->content.get();
    const std::string text = content.isMessage()
                                 ? *content.text
                                 : localized("simplified_job_application_recruiter_message_placeholder");
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Modifier order matters here: the fixed height of 224 comes before the padding, so the card
    // ends up taller than 224 by its top and bottom padding, and the background and border enclose
    // that padding too.
    Node label = TextVerbatim(text)
                     .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                     .foregroundColor(lumaform::designColor(content.isMessage() ? 7 : 8))
                     .frame(Node::FrameLimits{.maxWidth = infinity, .alignment = Alignment::leading})
                     .frame(std::nullopt, 224, Alignment::top)
                     .multilineTextAlignment(Alignment::leading)
                     .padding(lumaform::LumaformConstant::defaultPadding)
                     .background(lumaform::designColor(13))
                     .overlay(RoundedRectangle(lumaform::LumaformConstant::cornerRadius)
                                  .apply(stroke(lumaform::designColor(14), 1)));
    return accessibilityIdentifier(Button(std::move(label), [model] { model->presentMessageInput(); }),
                                   AccessibilityIdentifier::jobApplication(AccessibilityIdentifier::JobApplicationIdentifier::messageButton));
}

}  // namespace

Node FastApplyWithTextView::body() const {
    auto model = viewModel.get();
    auto form = FastApplyScreen::formHead(*model, model->messageSubtitle);
    form.push_back(messageCard(model));
    // The button is a sibling of the scroll view rather than part of it, so it stays in place
    // while the form scrolls.
    return VStack(Alignment::center, 0,
                  {ScrollView(VStack(Alignment::center, 12, std::move(form)).padding(lumaform::LumaformConstant::defaultPadding)),
                   FastApplyScreen::applyButton(model, [model] { model->apply(); })})
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([model] { model->trackScreenViewed(); });
}

Node FastApplyWithTextViewContainer::body() const { return FastApplyScreen::container(Node(FastApplyWithTextView{}), viewModel.get()); }

}  // namespace kestrova
