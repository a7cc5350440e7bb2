/*
 * Builds the card of one job ad from a view model: a logo on the left, and on the right the ad's
 * texts above its tags. The model arrives with its texts ready, so the code here only decides
 * which pieces appear, in what order and in which style. `body` joins two groups, one of four
 * fixed lines and one whose length depends on what the model holds. Remote pictures go through one
 * helper that falls back to a local image. Nothing is kept between two calls.
 */
#include "app/jobs/JobCardView.h"

#include <cmath>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/WebAddress.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/views/AsyncImage.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {

using lumaform::FontWeight;
using lumaform::Typography;
using Id = AccessibilityIdentifier::JobCardIdentifier;

constexpr double kLogoSide = 40;
constexpr double kTagIconSide = 16;

std::string identifier(Id element) { return AccessibilityIdentifier::jobCard(element).identifier(); }

// The weight is a bare number cast to `FontWeight` here, so callers pass 2, 4 or 5 and the
// compiler does not check that the number fits.
views::Node styled(const std::string& text, Typography style, int weight) {
    return views::TextVerbatim(text).apply(lumaform::typography(style, FontWeight(weight)));
}

// A remote image, stretched, with the local placeholder until it has loaded or when it cannot.
// Only a web address is loaded.
views::Node remoteImage(const std::optional<foundation::URL>& url, const std::string& placeholder) {
    const auto placeholderImage = views::Image(placeholder).resizable();
    // The null test must come first, since the address check dereferences the optional.
    if (!url || !isWebPageAddress(*url)) return placeholderImage;
    // The placeholder is captured by value because the closure can run after this function has
    // returned, once the picture arrives.
    return views::AsyncImage(url->absoluteString(), [placeholderImage](const views::AsyncImagePhase& phase) {
        if (phase.kind != views::AsyncImagePhase::Kind::success) return placeholderImage;
        // The 0.3 fade belongs to the loaded picture alone; the placeholder carries no transition.
        return phase.image.resizable()
            .recordModifier("resizingMode", {{"mode", "stretch"}, {"capInsets", "0"}})
            .transition(views::Transition::opacity().animation(views::Animation::easeInOut(0.3)));
    });
}

// All four lines are built even when a string is empty, unlike the tags below. The title may take
// two lines, the others one each.
views::Node textGroup(const JobViewModel& model) {
    return views::VStack(
        views::Alignment::leading, 0,
        {styled(model.title, Typography::subheadSmall, 5)
             .foregroundColor(lumaform::designColor(7))
             .lineLimit(2)
             .accessibilityIdentifier(identifier(Id::title)),
         styled(model.companyName, Typography::body, 2)
             .foregroundColor(lumaform::designColor(7))
             .lineLimit(1)
             .accessibilityIdentifier(identifier(Id::companyName)),
         styled(model.locations, Typography::body, 2)
             .foregroundColor(lumaform::designColor(8))
             .lineLimit(1)
             .accessibilityIdentifier(identifier(Id::locations)),
         styled(model.contractType, Typography::body, 2)
             .foregroundColor(lumaform::designColor(8))
             .lineLimit(1)
             .accessibilityIdentifier(identifier(Id::contractType))});
}

// `image` and `colour` are both plain ints, so swapping them still compiles: (27, 7) means image
// 27 in design colour 7. The colour goes to the icon only, not to the text.
views::Node iconLabel(const std::string& text, int image, int colour) {
    return views::Label(styled(text, Typography::bodySmall, 4),
                        lumaform::image(lumaform::LumaformImage(image), lumaform::size16)
                            .foregroundColor(lumaform::designColor(colour)));
}

views::Node tagGroup(const JobViewModel& model) {
    // The order of the pushes is the order on screen. An absent value adds no node, so it leaves
    // no gap either: a model with only the two dates gives two rows with a single 12 spacing
    // between them.
    std::vector<views::Node> tags;
    const auto& visibility = model.offerVisibility;
    if (visibility.isPrivate()) {
        tags.push_back(views::Label(styled(visibility.title(), Typography::bodySmall, 2).foregroundColor(lumaform::designColor(7)),
                                    remoteImage(visibility.carrerCenterLogoURL(), "school_placeholder")
                                        .frame(kTagIconSide, kTagIconSide)));
    }
    if (model.partnerTag) tags.push_back(lumaform::TagView(*model.partnerTag, 0));
    // The model's flag alone decides on this line; whether any tag stands above or below it is not
    // checked here.
    if (model.isSperatorVisible) {
        tags.push_back(views::Rectangle()
                           .foregroundColor(lumaform::designColor(10))
                           .frame({.maxWidth = INFINITY, .maxHeight = 1}));
    }
    if (model.matchingCriteria) tags.push_back(iconLabel(*model.matchingCriteria, 27, 7));
    if (model.applyTag) tags.push_back(iconLabel(*model.applyTag, 64, 0));
    if (model.publicationDate) {
        tags.push_back(styled(*model.publicationDate, Typography::bodySmall, 2).foregroundColor(lumaform::designColor(7)));
    }
    // Independent of the publication date: when the model has both, both are shown, this one last.
    if (model.applicationDate) {
        tags.push_back(styled(*model.applicationDate, Typography::bodySmall, 2).foregroundColor(lumaform::designColor(7)));
    }
    // The limit is set once on the whole stack, as none of the labels built above sets its own.
    return views::VStack(views::Alignment::leading, 12, std::move(tags)).lineLimit(3);
}

}  // namespace

views::Node JobView::body() const {
    auto logo = remoteImage(viewModel.companyLogoUrl, viewModel.placeholderImageName)
                    .frame(kLogoSide, kLogoSide)
                    .accessibilityIdentifier(identifier(Id::companyLogo));
    auto texts = views::VStack(views::Alignment::leading, 12, {textGroup(viewModel), tagGroup(viewModel)})
                     .multilineTextAlignment(views::Alignment::leading);
    // Top alignment keeps the logo level with the title however tall the tags grow, and the
    // unbounded width with leading alignment keeps a card with short texts at the left edge.
    return views::HStack(views::Alignment::top, lumaform::LumaformConstant::defaultPadding, {logo, texts})
        .frame({.maxWidth = INFINITY, .alignment = views::Alignment::leading});
}

}  // namespace kestrova
