/*
 * Lays out the congratulation screen from a view model that both bodies take from the environment,
 * and sets up its navigation bar. Nothing here dismisses the screen: a tap on the button runs the
 * model's close(), which sends on didFinishSubject, and leaving is up to whoever subscribes to
 * didFinish.
 */
#include "app/apply/ApplicationCongratulationView.h"

#include <limits>

#include "AnimationView/AnimationView.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node ApplicationCongratulationView::body() const {
    auto model = viewModel.get();
    const double side = lumaform::LumaformConstant::defaultPadding;
    Node content =
        VStack(Alignment::center, 24,
               {Node(AnimationView(model->animationName, animation::LoopMode::playOnce())).frame(112, 112, Alignment::center),
                VStack(Alignment::center, 8,
                       {lumaform::TitleComponentView(model->subtitle),
                        lumaform::TextWithAttributedString(model->description,
                                                           lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                            .multilineTextAlignment(Alignment::center)})})
            .padding(Edge::horizontal, side)
            .padding(Edge::top, 120);
    // The action captures the model handle by value, not this view: the container builds the view
    // as a temporary, so a captured `this` would dangle by the time of the tap.
    Node close = accessibilityIdentifier(
        lumaform::MainButton(model->buttonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12), [model] { model->close(); })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity()))
            .apply(lumaform::BottomButtonContainerViewModifier()),
        AccessibilityIdentifier::jobApplicationCongratulation(
            AccessibilityIdentifier::JobApplicationCongratulationIdentifier::closeButton));
    // The spacer takes the height left over, which keeps the button at the bottom.
    return VStack(Alignment::center, 0, {content, Spacer(), close}).apply(lumaform::applyBackgroundStyle());
}

Node ApplicationCongratulationViewContainer::body() const {
    auto model = viewModel.get();
    // Created without a model, so it depends on the environment holding one.
    return Node(ApplicationCongratulationView{})
        .navigationTitle(model->title)
        .navigationBarTitleDisplayMode("inline")
        .navigationBarBackButtonHidden(true);
}

}  // namespace kestrova
