/*
 * Wraps a screen's model in its view container and hosts the result, the same two steps for the
 * four apply screens. The view types stay on this side: the header only forward-declares the
 * models and the controller, so code that pushes a screen need not include its views.
 */
#include "app/apply/ApplyScreens.h"

#include "app/apply/ApplicationCongratulationView.h"
#include "app/apply/FastApplyWithCoverLetterView.h"
#include "app/apply/FastApplyWithTextView.h"
#include "app/apply/TwoClicksApplyView.h"
#include "app/core/ScreenHosting.h"
#include "platform/lumaform/HostingScreenController.h"

namespace kestrova {

std::shared_ptr<lumaform::HostingScreenController> makeTwoClicksApplyScreen(std::shared_ptr<TwoClicksApplyViewModel> model) {
    // The model is taken by value and moved on, so a caller that still needs it passes a copy of
    // its pointer.
    return Coordinator::host(screenContainer<TwoClicksApplyViewContainer>(std::move(model)));
}

std::shared_ptr<lumaform::HostingScreenController> makeFastApplyWithCoverLetterScreen(
    std::shared_ptr<FastApplyWithCoverLetterViewModel> model) {
    return Coordinator::host(screenContainer<FastApplyWithCoverLetterViewContainer>(std::move(model)));
}

std::shared_ptr<lumaform::HostingScreenController> makeFastApplyWithTextScreen(std::shared_ptr<FastApplyWithTextViewModel> model) {
    return Coordinator::host(screenContainer<FastApplyWithTextViewContainer>(std::move(model)));
}

std::shared_ptr<lumaform::HostingScreenController> makeApplicationCongratulationScreen(
    std::shared_ptr<ApplicationCongratulationViewModel> model) {
    return Coordinator::host(screenContainer<ApplicationCongratulationViewContainer>(std::move(model)));
}

}  // namespace kestrova
