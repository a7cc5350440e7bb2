/*
 * Assembles the profile page from the view model's current values, as one scrolling column in
 * which a piece without a value is simply left out. The container puts that page under a visible
 * navigation bar and adds the settings button, whose tap goes into the subject the view model
 * merges into its own navigation. When the page appears it records the screen view, then lets the
 * model catch up through `didAppear()`.
 */
#include "app/profile/ProfileView.h"

#include <limits>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/profile/ProfileResumeCardView.h"
#include "app/profile/ProfileViewHelpers.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

Node card(const Node& content) {
    return content.apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
}

}  // namespace

Node ProfileView::body() const {
    const auto model = viewModel.get();
    const double padding = lumaform::LumaformConstant::defaultPadding;
    std::vector<Node> page{Node(StudentInfoView{model->studentInfoViewModel})
                               .background(Color::white())
                               .apply(lumaform::dropShadow(lumaform::ShadowType::iOS))
                               .padding(Edge::bottom, 1)};
    // The background follows the padding and the unbounded width, so the tint fills the whole band
    // and not just the area behind the text.
    if (const auto& message = model->missingInfoMessage.get()) {
        page.push_back(TextVerbatim(*message)
                           .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(4)))
                           .foregroundColor(lumaform::designColor(7))
                           .padding(EdgeInsets{12, padding, 12, padding})
                           .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity()})
                           .background(lumaform::designColor(17).opacity(0.1)));
    }
    std::vector<Node> sections;
    // Two checks, because the card model can be absent and, when present, can still have no
    // content to call.
    if (model->shortlistOptionViewModel && model->shortlistOptionViewModel->card.content) {
        sections.push_back(card(model->shortlistOptionViewModel->card.content()));
    }
    // The id is made of the row's texts, so a row whose subtitle changes counts as another row.
    // The badge is applied before the card, so it belongs to the card's content.
    for (const auto& row : model->requiredMissingCategories.get()) {
        sections.push_back(card(Node(ProfileInformationCategoryView{row}).apply(lumaform::BadgeViewModifier(true))).id(row.id));
    }
    for (const auto& row : model->optinalMissingCategories.get()) {
        sections.push_back(card(Node(ProfileInformationCategoryView{row})).id(row.id));
    }
    // Resume and experiences arrive as models and get their view here; languages and criteria
    // arrive as finished nodes and only need the card around them.
    if (const auto& resume = model->resumeCardViewModel.get()) sections.push_back(card(Node(ProfileResumeCardView{*resume})));
    if (const auto& languages = model->languagesCardViewModel.get()) sections.push_back(card(*languages));
    if (const auto& criteria = model->searchCriteriaViewModel.get()) sections.push_back(card(*criteria));
    if (const auto& experiences = model->experiencesCardViewModel.get()) sections.push_back(card(Node(ExperiencesCardView{*experiences})));
    page.push_back(VStack(Alignment::center, padding, std::move(sections)).padding(Edge::top | Edge::horizontal, padding));
    // Added to the page and not to `sections`, so it gets no card from here and sets its own gap
    // of 24 above.
    if (const auto& section = model->innoTestsState.get(); section && section->content) {
        page.push_back(Group({section->content()}).padding(Edge::top, 24).padding(Edge::horizontal, padding));
    }
    page.push_back(Spacer());
    return ScrollView(VStack(Alignment::center, 0, std::move(page)), true, false)
        .apply(lumaform::applyBackgroundStyle())
        .onAppear([model] {
            const auto& analytics = AppEnvironment::current().analytics;
            analytics->track(TrackingEvent::screenViewed("main_profile", std::nullopt, std::nullopt));
            model->didAppear();
        });
}

Node ProfileViewContainer::body() const {
    const auto model = viewModel.get();
    const auto subject = model->profileNavigationSubject;
    // The button shows only an image, so the label gives assistive technology its name. The
    // closure holds the subject alone, which is all a tap needs.
    auto settings = Button(lumaform::image(lumaform::LumaformImage(99), lumaform::size28).foregroundColor(lumaform::designColor(0)),
                           [subject] { subject.send(ProfileNavigationAction::presentOptions()); })
                        .accessibilityLabel(localized("settings_view_title"));
    return hideNavigationBar(Node(ProfileView{}), false).toolbar(ToolbarPlacement::trailing, std::move(settings));
}

}  // namespace kestrova
