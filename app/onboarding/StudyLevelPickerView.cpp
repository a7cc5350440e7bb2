/*
 * Shows the study levels as a list of buttons and wraps that list in a navigation view with a
 * cancel button. Appearing calls the model's reload, the model's state passes through
 * AsyncContentView, and loaded rows become buttons. A tap sends the level on the model's subject
 * and leaves the sheet open, while cancel dismisses it without sending anything.
 */
#include "app/onboarding/StudyLevelPickerView.h"

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/AsyncContentView.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using LevelId = AccessibilityIdentifier::StudyLevelPickerIdentifiers;
using Rows = StudyLevelPickerViewModel::Rows;

Node StudyLevelPickerView::body() const {
    const auto model = viewModel.get();
    std::weak_ptr<StudyLevelPickerViewModel> weak = model;
    // Shared by the first load on appearing and by AsyncContentView, so a retry follows the same
    // path as the initial request.
    const auto reload = [weak] {
        if (auto self = weak.lock()) self->reload();
    };
    const double padding = lumaform::LumaformConstant::defaultPadding;
    AsyncContentView<Rows> content{bind(model, &StudyLevelPickerViewModel::state), reload, [weak, padding](const Rows& rows) {
        std::vector<Node> items;
        for (const auto& row : rows) {
            // Built by moves: a braced list would copy every node out of a temporary array.
            std::vector<Node> label;
            label.reserve(3);
            label.push_back(TextVerbatim(row.level.name).font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2))));
            label.push_back(Spacer());
            // Added after the spacer, which pushes it to the trailing edge; rows that aren't
            // selected end with the spacer.
            if (row.isSelected) label.push_back(lumaform::image(lumaform::LumaformImage(23), lumaform::size24).foregroundColor(lumaform::designColor(0)));
            // The tap can come long after this closure has returned, so the button keeps its own
            // copy of the level instead of a reference into rows.
            const auto level = row.level;
            Node button = Button(HStack(Alignment::center, std::nullopt, std::move(label)), [weak, level] {
                if (auto self = weak.lock()) self->selectedStudyLevelSubject.send(level);
            });
            // Tells assistive technology what the image shows visually.
            if (row.isSelected) button = button.accessibilityAddTraits("isSelected");
            // The row's identity is the level's UUID, so a level keeps its identity across
            // reloads. Placeholder rows get random ids and are new rows each time.
            items.push_back(accessibilityIdentifier(button, AccessibilityIdentifier::studyLevelPicker(LevelId::cellItem))
                                .padding(EdgeInsets{0, padding, 0, padding})
                                .frame(Node::FrameLimits{.minHeight = lumaform::LumaformConstant::defaultRowHeight})
                                .id(row.level.id.uuidString()));
        }
        return List(std::move(items)).recordModifier("scrollDismissesKeyboard", {{"mode", "immediately"}});
    }};
    return Node(content).onAppear(reload);
}

Node StudyLevelPickerContainerView::body() const {
    const auto model = viewModel.get();
    // Taken out here so the cancel closure holds the presentation mode by value and doesn't depend
    // on this view struct staying alive.
    const auto mode = presentationMode.get();
    auto cancel = accessibilityIdentifier(Button(TextVerbatim(model->cancelButtonTitle)
                                                     .font(lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(2)))
                                                     .foregroundColor(lumaform::designColor(7)),
                                                 [mode] { mode.dismiss(); }),
                                          AccessibilityIdentifier::studyLevelPicker(LevelId::cancelButton));
    return NavigationView(Node(StudyLevelPickerView{})
                              .navigationTitle(model->title)
                              .navigationBarTitleDisplayMode("inline")
                              .toolbar(ToolbarPlacement::cancellationAction, std::move(cancel)));
}

}  // namespace kestrova
