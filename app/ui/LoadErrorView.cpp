/*
 * Stacks the error banner over the reload button. `body` passes the localized title and a copy of
 * the action to the static `reloadButton`, which builds the styled button on its own, so it looks
 * the same with or without the banner.
 */
#include "app/ui/LoadErrorView.h"

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node LoadErrorView::body() const {
    auto reload = action;
    // Looked up on every build, so a change of language shows at the next one.
    const auto title = localized("reload_button_title");
    return views::VStack(
               views::Alignment::center, lumaform::LumaformConstant::defaultPadding,
               {lumaform::AlertBannerView(alertBannerViewModel),
                reloadButton(title, reload)})
        .padding(lumaform::LumaformConstant::defaultPadding);
}

views::Node LoadErrorView::reloadButton(const std::string& title, std::function<void()> action) {
    return lumaform::MainButton(title, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)),
                                views::Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                [action = std::move(action)] {
                                    // Calling an empty `std::function` throws
                                    // `std::bad_function_call`, so a button made without an action
                                    // does nothing when tapped.
                                    if (action) action();
                                })
        .apply(lumaform::RightImageButtonStyle(lumaform::LumaformImage(112).name()));
}

}  // namespace kestrova
