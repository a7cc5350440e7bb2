/*
 * Builds the language list once, at construction, and narrows it as the search text changes. The
 * constructor names the languages, sorts them and hands the full list to a subscription on
 * searchText, which sets searchResult through filter. Names and matching use the locale read at
 * construction, so a later change of locale does not reach an existing model.
 */
#include "app/criteria/SearchLanguageViewModel.h"

#include <algorithm>

#include "app/core/Localized.h"
#include "app/criteria/CriteriaSupport.h"
#include "app/core/AppEnvironment.h"
#include "app/core/AccessibilityIdentifier.h"
#include "app/ui/SearchBar.h"
#include "app/ui/TitleView.h"
#include "platform/foundation/TextCase.h"
#include "platform/lumaform/Design.h"
#include "platform/views/Primitives.h"
#include "platform/views/Modifiers.h"

namespace kestrova {

std::vector<LocalizedLanguage> localizedLanguages(const foundation::Locale& locale) {
    std::vector<LocalizedLanguage> languages;
    for (const auto& code : foundation::Locale::isoLanguageCodes()) {
        // Counts bytes: "fr" passes, a three-letter code such as "fil" is left out.
        if (code.size() != 2) continue;
        if (auto name = locale.localizedStringForLanguageCode(code)) languages.push_back({code, *name});
    }
    return languages;
}

std::vector<LanguageViewModel> SearchLanguageViewModel::filter(const std::vector<LanguageViewModel>& rows, const std::string& text,
                                                               const foundation::Locale& locale) {
    if (text.empty()) return rows;
    std::vector<LanguageViewModel> found;
    for (const auto& row : rows) {
        if (foundation::localizedCaseInsensitiveContains(row.displayLanguageName, text, locale)) found.push_back(row);
    }
    return found;
}

SearchLanguageViewModel::SearchLanguageViewModel()
    : searchText(*this, ""),
      searchResult(*this),
      selectedLanguage(*this, std::nullopt),
      title(localized("search_language_view_title")),
      cancelButtonTitle(localized("button_cancel_title")),
      placeholder(localized("search_language_placeholder")) {
    std::vector<LanguageViewModel> rows;
    const auto locale = AppEnvironment::current().locale;
    for (const auto& language : localizedLanguages(locale)) {
        // Code "fr" named "French" gets the id "fr_French".
        rows.push_back({language.code + "_" + language.localized, language.code, language.localized, language});
    }
    // Plain code-point order, as the names are compared byte by byte in UTF-8; stable for equal names.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const LanguageViewModel& a, const LanguageViewModel& b) { return a.displayLanguageName < b.displayLanguageName; });
    // Each search starts from the full sorted list, so deleting letters brings rows back, and
    // filter keeps the order. The bare `this` holds because cancellables_ is declared last and so
    // destroyed first, which ends the subscription before searchResult goes.
    searchText.publisher()
        .sink([this, all = std::move(rows), locale](const std::string& text) { searchResult.set(filter(all, text, locale)); })
        .store(cancellables_);
}

}  // namespace kestrova
