/*
 * Draws the settings screen from the SettingsViewModel found in the environment, which must be
 * there before either body runs. The container adds the navigation bar, the screen tracking and
 * the alert around the view that stacks the banner, the rows and the logout button. Input goes
 * back to the model: a row sends its rubric through the subject its item carries, and the button
 * calls logout().
 */
#include "app/settings/SettingsView.h"

#include <cstdint>
#include <limits>
#include <map>

#include "AccountService/AccountService.h"
#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "app/auth/WebSiteLinks.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/AlertPresenter.h"
#include "app/ui/AsyncContentView.h"
#include "app/ui/SupportAddress.h"
#include "clients/Localization/Localization.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/reactive/Fail.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

Node SettingsView::body() const {
    auto model = viewModel.get();
    std::weak_ptr<SettingsViewModel> weak = model;
    std::vector<Node> rows;
    // Present after a refused deletion, until the next confirmed one starts and clears it.
    if (const auto& banner = model->alertBannerViewModel.get()) {
        rows.push_back(lumaform::AlertBannerView(*banner).padding(lumaform::LumaformConstant::defaultPadding));
    }
    // The title serves as the row's identity, so two rubrics with equal titles would clash.
    for (const auto& item : model->rubricItems) {
        rows.push_back(Node(SettingsCellView{item})
                           .background(lumaform::designColor(13))
                           .apply(lumaform::dropShadow(lumaform::ShadowType::iOS))
                           .id(item.id));
    }
    rows.push_back(Spacer());
    rows.push_back(accessibilityIdentifier(
        lumaform::MainButton(model->logoutButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                             [weak] {
                                 // Held weakly, so the button does not keep the model alive; a tap
                                 // after its release does nothing.
                                 if (auto self = weak.lock()) self->logout();
                             })
            .apply(lumaform::GhostButtonStyle(std::nullopt, lumaform::LumaformColor(7)))
            .padding(Edge::bottom, lumaform::LumaformConstant::defaultPadding),
        AccessibilityIdentifier::settings(AccessibilityIdentifier::SettingsIdentifier::logout)));
    Node::FrameLimits fullWidth;
    fullWidth.maxWidth = std::numeric_limits<double>::infinity();
    // The shimmer spans the whole stack, logout button included, from a confirmed deletion until
    // its outcome is settled.
    return VStack(Alignment::center, 1, std::move(rows))
        .frame(fullWidth)
        .apply(lumaform::applyBackgroundStyle())
        .apply(shimmer(model->isLoading.get()));
}

Node SettingsViewContainer::body() const {
    auto model = viewModel.get();
    std::weak_ptr<SettingsViewModel> weak = model;
    // Bound to the model's property: tapping the deletion row fills it, and that shows the
    // confirmation.
    return alert(Node(SettingsView{})
                     .navigationBarHidden(false)
                     .navigationTitle(model->title)
                     .navigationBarTitleDisplayMode("inline")
                     .onAppear([weak] {
                         if (auto self = weak.lock()) self->trackScreenViewed();
                     }),
                 bind(model, &SettingsViewModel::alertViewModel));
}

}  // namespace kestrova
