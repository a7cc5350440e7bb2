/*
 * Draws the step from the view model's published values and turns taps into calls on that model;
 * it keeps no state of its own. The container sets up the navigation bar around the inner view,
 * and both read the same two flags, isLoading and mayLeaveWhileSaving. Together these decide what
 * can be touched: the switches are held for as long as a write runs, the confirm button and the
 * way back until that write turns slow. A change travels from a switch's binding to the model, and
 * its outcome comes back through the published values.
 */
#include "app/shortlist/JobAlertShortlistSubscriptionView.h"

#include <functional>
#include <limits>

#include "Analytics/TrackingEvent.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using SubscriptionId = AccessibilityIdentifier::JobAlertShortlistSubscriptionIdentifier;

namespace {

// The width gives way to the space there is while the height follows the text, so a long
// translation wraps onto more lines instead of being cut.
Node text(const std::string& value, lumaform::Typography typography, int weight, Alignment alignment) {
    return TextVerbatim(value)
        .font(lumaform::font(typography, lumaform::FontWeight(weight)))
        .foregroundColor(lumaform::designColor(7))
        .multilineTextAlignment(alignment)
        .fixedSize(false, true);
}

// A block's title above its switch, whose label explains it. The switch shows the model's value
// and hands every change to the model, which decides whether it sticks.
Node switchBlock(const std::string& title, const std::string& description, std::function<bool()> value,
                 std::function<void(bool)> change, SubscriptionId identifier) {
    // The identifier goes on the switch itself, not on the stack around it, so looking it up finds
    // the control that can be flipped.
    return VStack(Alignment::leading, 8,
                  {text(title, lumaform::Typography::subhead, 6, Alignment::leading),
                   accessibilityIdentifier(Toggle(text(description, lumaform::Typography::bodySmall, 2, Alignment::leading)
                                                      .padding(Edge::trailing, 24),
                                                  Binding<bool>(std::move(value), std::move(change))),
                                           AccessibilityIdentifier::jobAlertShortlistSubscription(identifier))});
}

}  // namespace

Node JobAlertShortlistSubscriptionView::body() const {
    auto model = viewModel.get();
    // The strong pointer serves this one build of the screen. The closures below can outlive it,
    // so they hold the model weakly and do nothing, or read as off, once it is gone.
    std::weak_ptr<JobAlertShortlistSubscriptionViewModel> weak = model;
    std::vector<Node> header{
        accessibilityIdentifier(text(model->title, lumaform::Typography::headingMedium, 6, Alignment::center),
                                AccessibilityIdentifier::jobAlertShortlistSubscription(SubscriptionId::title)),
        accessibilityIdentifier(text(model->description, lumaform::Typography::body, 2, Alignment::center),
                                AccessibilityIdentifier::jobAlertShortlistSubscription(SubscriptionId::subtitle))};
    // The banner joins the header under the description, so it appears above both switches and
    // pushes them down while it is there.
    if (const auto& banner = model->errorBanner.get()) {
        header.push_back(lumaform::AlertBannerView(*banner).padding(Edge::top, lumaform::LumaformConstant::defaultPadding));
    }
    // The value is asked of the model at each read, not captured now. When a failed write sets the
    // model's value back, the switch therefore returns to its old position.
    auto jobalert = switchBlock(
        model->jobalertSubscriptionTitle, model->jobalertSubscriptionDescription,
        [weak] { auto self = weak.lock(); return self && self->isJobalertSubscribed.get(); },
        [weak](bool isOn) {
            if (auto self = weak.lock()) self->didChangeJobalertSubscription(isOn);
        },
        SubscriptionId::jobalertSwitch);
    auto shortlist = switchBlock(
        model->shortlistSubscriptionTitle, model->shortlistSubscriptionDescription,
        [weak] { auto self = weak.lock(); return self && self->isShortlistOptin.get(); },
        [weak](bool isOn) {
            if (auto self = weak.lock()) self->didChangeShortlistOptin(isOn);
        },
        SubscriptionId::shortlistSwitch);
    auto content = VStack(Alignment::center, 36, {VStack(Alignment::center, 8, std::move(header)), jobalert, shortlist, Spacer()})
                       .padding(EdgeInsets{36, 24, lumaform::LumaformConstant::defaultPadding, 24});
    auto confirm = accessibilityIdentifier(
        lumaform::MainButton(model->confirmButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>(
                                 [weak] {
                                     // True while the button should show that it is busy. With a
                                     // write just sent (loading true, slow false) it is true; once
                                     // slow (true, true) it is false and the button can be used
                                     // again; at rest (false, false) it is false. The setter is
                                     // empty because the model alone changes these flags.
                                     auto self = weak.lock();
                                     return self && self->isLoading.get() && !self->mayLeaveWhileSaving.get();
                                 },
                                 [](bool) {}),
                             lumaform::LumaformColor(12),
                             [weak] {
                                 if (auto self = weak.lock()) self->confirm();
                             })
            .apply(lumaform::PrimaryButtonStyle(std::numeric_limits<double>::infinity(), std::nullopt))
            .apply(lumaform::BottomButtonContainerViewModifier()),
        AccessibilityIdentifier::jobAlertShortlistSubscription(SubscriptionId::confirmButton));
    // The switches take no change while one is on its way; once it is slow, she may go on.
    const bool held = model->isLoading.get() && !model->mayLeaveWhileSaving.get();
    return VStack(Alignment::center, 0, {ScrollView(std::move(content).disabled(model->isLoading.get())), std::move(confirm).disabled(held)})
        .onAppear([] { shortlist_detail::track(TrackingEvent::screenViewed("job_alert_and_shortlist", std::nullopt, std::nullopt)); });
}

Node JobAlertShortlistSubscriptionContainer::body() const {
    // The step has no way back, but for one: a switch whose try waited out a whole time-out lets
    // her leave while its last try runs to its end.
    const auto model = viewModel.get();
    // Both flags are needed: at rest, or in the first part of a write, the back button stays
    // hidden, and it shows with loading and slow both true. When the write ends, the model clears
    // both and the button goes away again.
    const bool mayLeave = model->isLoading.get() && model->mayLeaveWhileSaving.get();
    // The inner view is made without a model because it takes it from the environment, as this
    // container does. The bar itself stays visible throughout; the flag touches its back button
    // alone.
    return Node(JobAlertShortlistSubscriptionView{}).navigationBarHidden(false).navigationBarBackButtonHidden(!mayLeave);
}

}  // namespace kestrova
