#include "app/ui/PickerWithImageButtonStyle.h"

#include <limits>

#include "app/shell/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

Node PickerWithImageButtonStyle::makeBody(const ButtonStyleConfiguration& configuration) const {
    // What shows while the remote image loads, when it fails and when there is no URL.
    Node placeholder = value.empty() ? EmptyView() : Image(placeholderImage).resizable();
    Node leading;
    if (!value.empty() && !imageURL) {
        leading = Image(placeholderImage).resizable();
    } else if (!imageURL) {
        leading = placeholder;
    } else {
        leading = AsyncImage(imageURL->absoluteString(), [placeholder](const AsyncImagePhase& phase) {
            return phase.kind == AsyncImagePhase::Kind::success ? phase.image.resizable() : placeholder;
        });
    }
    Node::FrameLimits wide;
    wide.maxWidth = std::numeric_limits<double>::infinity();
    wide.alignment = Alignment::leading;
    // The pressed state is not used: the field looks the same while held.
    return HStack(Alignment::center, 8, {leading.frame(20, 20).aspectRatio(std::nullopt, "fit"), configuration.label})
        .lineLimit(1)
        .foregroundColor(lumaform::designColor(7))
        .apply(lumaform::TextFieldPlaceholderViewModifier(placeHolder, value, false))
        .frame(wide)
        .apply(lumaform::RightBottomArrowViewModifier(value, false))
        .apply(lumaform::TextFieldBorderViewModifier(false, false));
}

NodeModifier PickerWithImageButtonStyle::style() const {
    auto self = *this;
    return buttonStyle("PickerWithImageButtonStyle",
                       [self](const ButtonStyleConfiguration& configuration) { return self.makeBody(configuration); });
}

Node ORSeparatorView::body() const {
    auto line = [] { return Rectangle().frame(std::nullopt, 1).foregroundColor(lumaform::designColor(10)); };
    return HStack(Alignment::center, 12,
                  {line(),
                   TextVerbatim(AppEnvironment::current().localization->localize("upload_resume_mode_view_divider_title"))
                       .apply(lumaform::typography(lumaform::Typography::label, lumaform::FontWeight(5)))
                       .foregroundColor(lumaform::designColor(7)),
                   line()});
}

}  // namespace kestrova
