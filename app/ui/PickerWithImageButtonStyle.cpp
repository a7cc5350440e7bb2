#include "app/ui/PickerWithImageButtonStyle.h"

#include <limits>

#include "app/ui/WebAddress.h"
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
    // The one logo rule: only a web address with a host is loaded; any other shows the asset.
    const bool loadable = imageURL && isWebPageAddress(*imageURL);
    if (!value.empty() && !loadable) {
        leading = Image(placeholderImage).resizable();
    } else if (!loadable) {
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
    return views::buttonStyle("PickerWithImageButtonStyle",
                       [self](const ButtonStyleConfiguration& configuration) { return self.makeBody(configuration); });
}

}  // namespace kestrova
