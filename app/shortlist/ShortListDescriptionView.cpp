/*
 * Lays out the static page that explains shortlists, from texts the model already holds.
 * ShortListDescriptionView stacks a heading, two bullet points, a second heading and a paragraph,
 * hands the stack to TitleView under the page title, and puts the result in a scroll view. Both
 * bodies keep no state of their own and compute the tree afresh from their view model or text.
 */
#include "app/shortlist/ShortListDescriptionView.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/TitleView.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {
// As a maximum width, infinity lets a frame grow to whatever width its parent offers, so short
// texts still start at the leading edge.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
}

// The row centres its children, so the sign sits in a column of its own where the Spacer takes the
// height left below it. Beside a three-line text the sign is thus pushed up to line one instead of
// floating next to line two. The fixed vertical size lets the text wrap to its full height rather
// than be cut.
Node BulletPointView::body() const {
    const auto bodyFont = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2));
    return HStack(Alignment::center, 12,
                  {VStack(Alignment::center, std::nullopt, {Text("•").font(bodyFont), Spacer()}),
                   TextVerbatim(text).font(bodyFont).fixedSize(false, true).multilineTextAlignment(Alignment::leading)})
        .frame(Node::FrameLimits{.maxWidth = kInfinity, .alignment = Alignment::leading});
}

Node ShortListDescriptionView::body() const {
    auto model = viewModel.get();
    const auto heading = lumaform::font(lumaform::Typography::subheadSmall, lumaform::FontWeight(4));
    auto sectionOneTitle = accessibilityIdentifier(
        TextVerbatim(model->sectionOneTitle)
            .font(heading)
            .fixedSize(false, true)
            .frame(Node::FrameLimits{.maxWidth = kInfinity, .alignment = Alignment::leading})
            .padding(Edge::bottom, 8),
        AccessibilityIdentifier::onboardingShortlistMoreInfo(AccessibilityIdentifier::OnboardingShortlistMoreInfoIdentifier::sectionOneTitle));
    auto content = VStack(Alignment::leading, std::nullopt,
                          {sectionOneTitle, Node(BulletPointView{model->sectionOneFirstDescription}),
                           Node(BulletPointView{model->sectionOneSecondDescription}),
                           TextVerbatim(model->sectionTwoTitle)
                               .font(heading)
                               .fixedSize(false, true)
                               .frame(Node::FrameLimits{.maxWidth = kInfinity, .alignment = Alignment::leading})
                               .padding(EdgeInsets{32, 0, 8, 0}),
                           TextVerbatim(model->sectionTwoDescription)
                               .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                               .fixedSize(false, true)
                               .frame(Node::FrameLimits{.maxWidth = kInfinity, .alignment = Alignment::leading}),
                           Spacer()});
    // The headings, bullets and paragraph set no colour themselves, so the one given here reaches
    // them all.
    return ScrollView(Node(TitleView{content, model->title, std::nullopt, std::nullopt})
                          .foregroundColor(lumaform::designColor(7))
                          .frame(Node::FrameLimits{.maxWidth = kInfinity, .alignment = Alignment::leading})
                          .padding(EdgeInsets{0, 8, 0, 8}),
                      true, false)
        .apply(lumaform::applyBackgroundStyle());
}

}  // namespace kestrova
