/*
 * Shows experiences as rows and wraps those rows in two kinds of card. ExperienceItemViewModel
 * flattens an experience into display strings once, at construction, and ExperienceItemView lays
 * them out beside the logo. The profile card repeats that row under a header whose button sends
 * the experiences category on a subject, while the single card makes the whole row a button that
 * hands the full experience to a callback. The views hold no state of their own beyond their view
 * models.
 */
#include "app/profile/experiences/ExperienceItem.h"

#include <limits>

#include "app/core/AccessibilityIdentifier.h"
#include "app/core/Localized.h"
#include "app/ui/LocationListText.h"
#include "app/ui/RemoteLogo.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/TimeZone.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

std::string experienceMonthText(foundation::Date date) {
    // Built per call: the user's locale may change while the app runs, and rows are few.
    foundation::DateFormatter formatter;
    // The locale is set before the template, because the template is turned into a concrete
    // pattern for the locale the formatter has at that moment. Reversed, the order of month and
    // year could follow another locale.
    formatter.setLocale(foundation::Locale::current());
    formatter.setLocalizedDateFormatFromTemplate("MMMyyyy");
    formatter.setTimeZone(foundation::TimeZone::gmt());
    // In an English locale, an instant of 1 March 2023 at 00:00 universal time gives "Mar 2023".
    return formatter.string(date);
}

ExperienceItemViewModel::ExperienceItemViewModel(const Experience& experience)
    : organizationLogoUrl(experience.organization.logoUri), title(experience.title), organizationName(experience.organization.name),
      locations(LocationListText::computeLocation(experience.location)), id(experience.id) {
    // Left unset when the experience has no contract type, which makes the row drop that line
    // instead of showing a blank one.
    if (experience.contractTypeObject) contractType = experience.contractTypeObject->name;
    // The period is joined here from its two months, as in "Mar 2021 - Jun 2023". An experience
    // without an end time takes the localized wording for the present in place of the second
    // month. The text is fixed at construction, so a later locale change needs a new view model.
    duration = experienceMonthText(experience.startTime.date()) + " - " +
               (experience.endTime ? experienceMonthText(experience.endTime->date()) : localized("experiences_current_date_exp"));
}

Node ExperienceItemView::body() const {
    // A reference is enough here because no closure outlives the call; the two cards below copy
    // their model for their actions.
    const auto& model = viewModel;
    const auto small = lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2));
    std::vector<Node> lines{TextVerbatim(model.title)
                                .foregroundColor(lumaform::designColor(7))
                                .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)))
                                .padding(Edge::trailing, 24)
                                .lineLimit(2),
                            TextVerbatim(model.organizationName).foregroundColor(lumaform::designColor(7)).font(small).lineLimit(1)};
    // The lines are stacked in the order they are pushed, so the contract type sits between the
    // organisation and the period when there is one.
    if (model.contractType) lines.push_back(TextVerbatim(*model.contractType).foregroundColor(lumaform::designColor(8)).font(small).lineLimit(1));
    lines.push_back(TextVerbatim(model.duration).foregroundColor(lumaform::designColor(8)).font(small).lineLimit(1));
    lines.push_back(TextVerbatim(model.locations).foregroundColor(lumaform::designColor(8)).font(small).lineLimit(1));
    // The logo keeps a fixed 40 by 40 frame and the text column takes the remaining width. The
    // infinite maximum width with leading alignment keeps short texts against the logo, and lets
    // the row fill the card.
    return HStack(Alignment::top, lumaform::LumaformConstant::defaultPadding,
                  {remoteLogo(model.organizationLogoUrl, model.placeholderImageName).frame(40, 40),
                   VStack(Alignment::leading, 4, std::move(lines))
                       .frame(Node::FrameLimits{.maxWidth = std::numeric_limits<double>::infinity(), .alignment = Alignment::leading})})
        .padding(EdgeInsets{12, lumaform::LumaformConstant::defaultPadding, 12, lumaform::LumaformConstant::defaultPadding});
}

ExperiencesCardViewModel::ExperiencesCardViewModel(const std::vector<Experience>& list,
                                                   reactive::PassthroughSubject<ProfileInformationCategory> subject)
    : cardTitle(localized("experiences_field_title")), editButtonTitle(localized("edit_button_title")),
      navigation(std::move(subject)) {
    // The parameter is called list so that experiences here means the member being filled. Rows
    // keep the order of the list they are given.
    for (const auto& experience : list) experiences.emplace_back(experience);
}

Node ExperiencesCardView::body() const {
    using CardId = AccessibilityIdentifier::ProfileJobCriteriaCardIdentifier;
    // The edit button's action captures this copy, so it still has its subject to send on after
    // the view value is gone.
    const auto model = viewModel;
    const auto bold = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4));
    auto header = HStack(Alignment::center, std::nullopt,
                         {accessibilityIdentifier(TextVerbatim(model.cardTitle).font(bold), AccessibilityIdentifier::experiencesCard(CardId::cardTitle)),
                          Spacer(),
                          accessibilityIdentifier(lumaform::MainButton(model.editButtonTitle, bold, Binding<bool>::constant(false),
                                                                       lumaform::LumaformColor(12), [model] { model.edit(); })
                                                      .apply(lumaform::LinkButtonStyle()),
                                                  AccessibilityIdentifier::experiencesCard(CardId::editButton))})
                      .padding(EdgeInsets{12, lumaform::LumaformConstant::defaultPadding, 12, lumaform::LumaformConstant::defaultPadding});
    // The header is always the first child, so an empty list still shows the title and the edit
    // button.
    std::vector<Node> content{std::move(header)};
    for (const auto& row : model.experiences) {
        // Each row is identified by its experience's id and not by its position, so a row keeps
        // its identity when the list is reordered or another row is removed.
        content.push_back(VStack(Alignment::leading, 8, {Node(ExperienceItemView{row})}).id(row.id.uuidString()));
    }
    return VStack(Alignment::leading, 0, std::move(content)).padding(Edge::vertical, 8);
}

Node ExperienceCardView::body() const {
    const auto model = viewModel;
    // The row and its trailing icon together form the button's label, so a tap on any of them
    // selects the experience.
    auto label = HStack(Alignment::center, 0,
                        {Node(ExperienceItemView{model.experienceItemViewModel}),
                         lumaform::image(lumaform::LumaformImage(3), lumaform::size24)
                             .foregroundColor(lumaform::designColor(0))
                             .padding(Edge::trailing, lumaform::LumaformConstant::defaultPadding)});
    return Button(std::move(label),
                  [model] {
                      // The callback is optional: with none set, a tap does nothing. It receives
                      // the full experience, not the flattened texts of the row.
                      if (model.didSelectExperience) model.didSelectExperience(model.experience);
                  })
        .apply(lumaform::applyCardStyle(false, lumaform::LumaformColor(14), lumaform::LumaformColor(13)));
}

}  // namespace kestrova
