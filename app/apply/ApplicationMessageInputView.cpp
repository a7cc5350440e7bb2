/*
 * Builds the sheet where the message is typed: a counter above an editor, wrapped in a navigation
 * bar that closes or saves. Both views read one model from the environment. Typing writes through
 * a binding into the model's message, from which the counter, the placeholder, the counter's
 * colour and the save button's state are derived. Saving goes through the model, and the sheet is
 * dismissed once the model has accepted the message.
 */
#include "app/apply/ApplicationMessageInputView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/ui/UIScrollView.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using MessageInput = AccessibilityIdentifier::MessageInputViewIdentifier;

Node ApplicationMessageInputView::body() const {
    auto model = viewModel.get();
    const auto& message = model->message.get();
    std::vector<Node> zone;
    // Shown for an empty string, so a lone space or line break already removes it. It is pushed
    // before the editor because the stack draws its first child at the back.
    if (message.empty()) {
        zone.push_back(TextVerbatim(model->messagePlaceholder)
                           .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                           .padding(lumaform::setPadding(6, 8))
                           .foregroundColor(lumaform::designColor(8))
                           .fixedSize(false, true));
    }
    zone.push_back(TextEditor(bind(model, &ApplicationMessageInputViewModel::message))
                       .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(2)))
                       .foregroundColor(lumaform::designColor(7)));
    // The counter takes colour 17 past the limit and 7 otherwise: 1000 characters still give 7,
    // 1001 give 17. An empty message keeps 7 too, although it cannot be saved.
    return VStack(Alignment::leading, 4,
                  {TextVerbatim(model->messageLimit.get())
                       .apply(lumaform::typography(lumaform::Typography::caption2, lumaform::FontWeight(2)))
                       .foregroundColor(lumaform::designColor(model->isOverLimit() ? 17 : 7))
                       .fixedSize(false, true)
                       .padding(Edge::horizontal, 24),
                   accessibilityIdentifier(ZStack(Alignment::topLeading, std::move(zone)).padding(Edge::horizontal, 20),
                                           AccessibilityIdentifier::messageInput(MessageInput::textView))})
        .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})
        .padding(Edge::vertical, lumaform::LumaformConstant::defaultPadding)
        .multilineTextAlignment(Alignment::leading)
        .onAppear([model] {
            // Reports the message as it stands when the view appears. The clear background set
            // next belongs to the appearance shared by the app's text views, hence the reset on
            // disappearing: without it, text views elsewhere would stay see-through.
            model->trackScreenViewed();
            // The placeholder lies behind the editor: text views are see-through while it shows.
            ui::UITextView::appearance().backgroundColor = ui::UIColor::clear();
        })
        .onDisappear([] { ui::UITextView::appearance().backgroundColor.reset(); });
}

Node ApplicationMessageInputViewContainer::body() const {
    auto model = viewModel.get();
    auto mode = presentationMode.get();
    // Read once per pass, so that the button's colour and its disabled state cannot disagree.
    const bool inRange = model->isInRange();
    Node save = accessibilityIdentifier(Button(TextVerbatim(model->saveButtonTitle)
                                                   .apply(lumaform::typography(lumaform::Typography::navigation, lumaform::FontWeight(4)))
                                                   .foregroundColor(lumaform::designColor(inRange ? 0 : 14)),
                                               [model, mode] {
                                                   // save() checks the range again and answers false
                                                   // when it sent nothing. The sheet then stays open
                                                   // and the typed text is kept.
                                                   if (model->save()) mode.dismiss();
                                               })
                                            .disabled(!inRange),
                                        AccessibilityIdentifier::messageInput(MessageInput::saveButton));
    // One bar for every system: close leading, save trailing.
    return NavigationView(Node(ApplicationMessageInputView{})
                              .apply(lumaform::applyBackgroundStyle())
                              .navigationTitle(model->title)
                              .navigationBarTitleDisplayMode("inline")
                              .toolbar(ToolbarPlacement::leading, lumaform::CloseButton([mode] { mode.dismiss(); }))
                              .toolbar(ToolbarPlacement::trailing, std::move(save)));
}

}  // namespace kestrova
