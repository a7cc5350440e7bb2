/*
 * Lays out the resume card: a row with the title and an edit button pushed to the far side, and
 * the file name under it. A tap on the button calls the model's `edit()`, which sends the resume
 * category; ProfileViewModel turns that into its request to update the resume. The card's surface
 * is not drawn here: ProfileView wraps this content in it.
 */
#include "app/profile/ProfileResumeCardView.h"

#include <algorithm>

#include "UserProfileService/ProfileCompletion.h"
#include "UserProfileService/UserProfileService.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/WiringFault.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"
#include "services/Services/Services.h"

namespace kestrova {

using namespace views;

Node ProfileResumeCardView::body() const {
    using CardId = AccessibilityIdentifier::ProfileResumeCardIdentifier;
    // A copy, so that the button's closure owns what it needs and does not depend on this view
    // value still existing when the tap comes.
    const auto model = viewModel;
    const auto bold = lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4));
    // The spacing is 0, so the paddings alone make the gaps: the title row keeps 12 above and
    // below itself, the file name 0 above and 12 below.
    return VStack(Alignment::leading, 0,
                  {HStack(Alignment::center, std::nullopt,
                          {accessibilityIdentifier(TextVerbatim(model.cardTitle).font(bold), AccessibilityIdentifier::profileResumeCard(CardId::cardTitle)),
                           Spacer(),
                           accessibilityIdentifier(lumaform::MainButton(model.editButtonTitle, bold, Binding<bool>::constant(false),
                                                                        lumaform::LumaformColor(12), [model] { model.edit(); })
                                                       .apply(lumaform::LinkButtonStyle()),
                                                   AccessibilityIdentifier::profileResumeCard(CardId::editButton))})
                       .padding(EdgeInsets{12, lumaform::LumaformConstant::defaultPadding, 12, lumaform::LumaformConstant::defaultPadding}),
                   accessibilityIdentifier(TextVerbatim(model.resumeFilename)
                                               .font(lumaform::font(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                               .foregroundColor(lumaform::designColor(8))
                                               .padding(EdgeInsets{0, lumaform::LumaformConstant::defaultPadding, 12,
                                                                   lumaform::LumaformConstant::defaultPadding}),
                                           AccessibilityIdentifier::profileResumeCard(CardId::resumeFilename))});
}

}  // namespace kestrova
