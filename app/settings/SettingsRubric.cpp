/*
 * Supplies the settings rows: their titles, their accessibility identifiers and their drawing.
 * `rowOf` is the single table from a kind to its title key and identifier; the cell model looks
 * both up once, when it is created, and the cell view draws the result as a button that calls the
 * model's `tap`. The title is translated at creation, so a later change of language needs new cell
 * models.
 */
#include "app/settings/SettingsRubric.h"

#include <limits>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;
using SettingsId = AccessibilityIdentifier::SettingsIdentifier;

namespace {

struct Row {
    const char* titleKey;
    SettingsId identifier;
};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The return after it serves values outside the listed kinds and gives an empty
// title key.
Row rowOf(SettingsRubric::Kind kind) {
    switch (kind) {
        case SettingsRubric::Kind::termsOfUse: return {"settings_terms_of_use_title", SettingsId::termsOfUse};
        case SettingsRubric::Kind::confidentialityPolicy:
            return {"settings_confidentiality_policy_title", SettingsId::confidentialityPolicy};
        case SettingsRubric::Kind::contactUs: return {"settings_contact_us_title", SettingsId::contactUs};
        case SettingsRubric::Kind::deleteAccount: return {"settings_delete_account_title", SettingsId::deleteAccount};
        case SettingsRubric::Kind::privacy: return {"third_party_consent_view_section_title", SettingsId::privacySettings};
    }
    return {"", SettingsId::logout};
}

}  // namespace

// Members are initialised in declaration order, so `id` must be declared before `title`, which
// copies it, and `rubric` after the members that read `cellRubric.kind()`, since it moves the
// argument away. For `termsOfUse`, `id` and `title` both become the translation of
// "settings_terms_of_use_title". Two rows with the same translated title would share an id.
SettingsCellViewModel::SettingsCellViewModel(SettingsRubric cellRubric, reactive::PassthroughSubject<SettingsRubric> subject)
    : id(localized(rowOf(cellRubric.kind()).titleKey)),
      title(id),
      accessibilityId(AccessibilityIdentifier::settings(rowOf(cellRubric.kind()).identifier)),
      rubric(std::move(cellRubric)),
      actionSubject(std::move(subject)) {}

Node SettingsCellView::body() const {
    // A copy, captured by value in the button's action, so a tap does not depend on this view
    // value still existing.
    const auto model = viewModel;
    Node::FrameLimits fullWidth;
    fullWidth.maxWidth = std::numeric_limits<double>::infinity();
    fullWidth.alignment = Alignment::leading;
    // The title takes the full width and pushes the image to the trailing edge. The paddings
    // belong to the label, inside the button, so they are part of the area that can be tapped.
    auto label = HStack(Alignment::center, lumaform::LumaformConstant::defaultPadding,
                        {TextVerbatim(model.title)
                             .font(lumaform::font(lumaform::Typography::body, lumaform::FontWeight(2)))
                             .foregroundColor(lumaform::designColor(7))
                             .multilineTextAlignment(Alignment::leading)
                             .frame(fullWidth),
                         Image(lumaform::LumaformImage(3).name()).frame(24, 24).foregroundColor(lumaform::designColor(0))})
                     .padding(Edge::vertical, 12)
                     .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding);
    return accessibilityIdentifier(Button(std::move(label), [model] { model.tap(); }), model.accessibilityId);
}

}  // namespace kestrova
