/*
 * Turns spoken languages into two pieces of interface: a card listing them under a title with an
 * edit button, and a button row for one language. The view models resolve their texts as they are
 * built, names from the environment's locale and levels through displayValue, so the bodies only
 * lay out stored strings. Control leaves through what the caller supplied: the edit button runs
 * the navigation closure, and a row's tap sends its language into the subject passed to make.
 */
#include "app/criteria/LanguageCards.h"

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/criteria/LanguageLevelsViewModel.h"
#include "app/core/AppEnvironment.h"
#include "app/core/AccessibilityIdentifier.h"
#include "platform/coding/RawCase.h"
#include "platform/lumaform/Design.h"
#include "platform/lumaform/Modifiers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

// The first parameter is named differently from the header's because a parameter called languages
// would hide the member that the loop fills.
ProfileLanguageCardViewModel::ProfileLanguageCardViewModel(const std::vector<SpeakLanguage>& spoken, std::function<void()> edit)
    : cardTitle(localized("languages_field_title")), editButtonTitle(localized("edit_button_title")), navigation(std::move(edit)) {
    const auto& locale = AppEnvironment::current().locale;
    for (const auto& language : spoken) {
        // The remaining entries keep the order of the input, so the card can hold fewer rows than
        // the profile has languages.
        if (auto name = locale.localizedStringForLanguageCode(language.code)) languages.push_back({*name, displayValue(language.level)});
    }
}

void ProfileLanguageCardViewModel::edit() const {
    // Calling an empty std::function throws, so without this test a card built with no closure
    // would fail on a tap instead of doing nothing.
    if (navigation) navigation();
}

Node ProfileLanguageCardView::body() const {
    using Id = AccessibilityIdentifier::ProfileLanguageCardIdentifier;
    // The pointer must not be null. The button's closure takes its own share of it, so the model
    // stays alive for as long as that action is kept.
    auto model = viewModel;
    std::vector<Node> rows{
        HStack(Alignment::center, std::nullopt,
               {accessibilityIdentifier(TextVerbatim(model->cardTitle).apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4))),
                                        AccessibilityIdentifier::profileLanguageCard(Id::cardTitle)),
                Spacer(),
                accessibilityIdentifier(lumaform::MainButton(model->editButtonTitle, lumaform::font(lumaform::Typography::body, lumaform::FontWeight(4)),
                                                             Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                                             [model] { model->edit(); })
                                            .apply(lumaform::LinkButtonStyle()),
                                        AccessibilityIdentifier::profileLanguageCard(Id::editButton))})
            .padding(Edge::vertical, 12)};
    for (const auto& language : model->languages) {
        rows.push_back(accessibilityIdentifier(
                           VStack(Alignment::leading, 4,
                                  {TextVerbatim(language.language).apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4))),
                                   TextVerbatim(language.level)
                                       .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                       .foregroundColor(lumaform::designColor(8))})
                               .padding(Edge::vertical, 8),
                           AccessibilityIdentifier::profileLanguageCard(Id::languageItem))
                           .id(language.language));
    }
    // The stack adds no spacing because the rows bring their own padding: two neighbouring
    // languages are 8 + 8 = 16 apart, and the title row and the first language 12 + 8 = 20.
    return VStack(Alignment::leading, 0, std::move(rows))
        .padding(Edge::vertical, 8)
        .padding(Edge::horizontal, lumaform::LumaformConstant::defaultPadding);
}

LanguageCardViewModel LanguageCardViewModel::make(const SpeakLanguage& language, reactive::PassthroughSubject<SpeakLanguage> subject,
                                                  bool beingSaved) {
    // Unlike the profile card, a language without a name keeps its row here, with an empty name.
    const auto name = AppEnvironment::current().locale.localizedStringForLanguageCode(language.code).value_or("");
    const auto level = displayValue(language.level);
    const std::string raw(coding::rawValueOf(SpeakLanguage::kLevelCases, language.level));
    // The fields are filled by position and the first four are all strings, so reordering them in
    // the struct would still compile and put texts in the wrong places. For the code "fr" the id
    // is "fr_" followed by the level's raw value.
    return LanguageCardViewModel{name, level, beingSaved ? localized("list_item_being_saved") : "", language.code + "_" + raw,
                                 language, std::move(subject)};
}

Node LanguageCardView::body() const {
    auto row = viewModel;
    const auto padding = lumaform::LumaformConstant::defaultPadding;
    std::vector<Node> texts{TextVerbatim(row.name)
                                .apply(lumaform::typography(lumaform::Typography::body, lumaform::FontWeight(4)))
                                .foregroundColor(lumaform::designColor(7)),
                            TextVerbatim(row.level)
                                .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                                .foregroundColor(lumaform::designColor(8))};
    // The third line exists only while there is a status, so a settled row keeps no empty line.
    if (!row.status.empty()) {
        texts.push_back(TextVerbatim(row.status)
                            .apply(lumaform::typography(lumaform::Typography::bodySmall, lumaform::FontWeight(2)))
                            .foregroundColor(lumaform::designColor(8)));
    }
    // The action captures a copy of the whole row, so it doesn't depend on this view still
    // existing. The status changes only the text: a row being saved can still be tapped.
    return Button(HStack(Alignment::center, 0,
                         {VStack(Alignment::leading, 2, std::move(texts)),
                          Spacer(padding),
                          lumaform::image(lumaform::LumaformImage(3), ui::CGSize{24, 24}).foregroundColor(lumaform::designColor(0))})
                      .padding(EdgeInsets{padding, padding, padding, 24}),
                  [row] { row.didSelectLanguageSubject.send(row.speakLanguage); })
        .apply(lumaform::CardButtonStyle());
}

}  // namespace kestrova
