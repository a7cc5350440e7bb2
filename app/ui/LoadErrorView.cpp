#include "app/ui/LoadErrorView.h"

#include "app/shell/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

views::Node LoadErrorView::body() const {
    const double p = lumaform::LumaformConstant::defaultPadding;
    auto button = lumaform::MainButton(AppEnvironment::current().localization->localize("reload_button_title"),
                                       lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)),
                                       views::Binding<bool>::constant(false), lumaform::LumaformColor(22), action)
                      .apply(lumaform::RightImageButtonStyle(lumaform::LumaformImage(44).name()));
    return views::VStack(views::Alignment::center, p, {lumaform::AlertBannerView(alertBannerViewModel), button}).padding(p);
}

}  // namespace kestrova
