/*
 * Finds two link phrases inside one localized sentence and keeps each match with the web page it
 * leads to. The constructor does all of it; taps later travel through the subject to the
 * publisher.
 */
#include "app/auth/TermsAndConditionsViewModel.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>

#include "app/auth/WebSiteLinks.h"
#include "app/core/AppEnvironment.h"
#include "clients/Localization/Localization.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/UIScrollView.h"
#include "platform/views/Primitives.h"

namespace kestrova {

std::optional<lumaform::TextRange> findCaseInsensitive(const std::string& text, const std::string& phrase) {
    const icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(text);
    const icu::UnicodeString needle = icu::UnicodeString::fromUTF8(phrase);
    // An empty phrase would compare equal at position 0 and yield a link of no length, so it
    // counts as not found.
    if (needle.isEmpty() || needle.length() > haystack.length()) return std::nullopt;
    for (int32_t i = 0; i + needle.length() <= haystack.length(); ++i) {
        // The compared window has the phrase's own length, so spellings that fold to different
        // lengths, such as "ß" against "ss", do not match.
        if (haystack.caseCompare(i, needle.length(), needle, U_FOLD_CASE_DEFAULT) == 0) {
            return lumaform::TextRange{static_cast<size_t>(i), static_cast<size_t>(needle.length())};
        }
    }
    return std::nullopt;
}

// The publisher wraps the subject, which the class declares first and which is therefore already
// built here.
TermsAndConditionsViewModel::TermsAndConditionsViewModel() : urlToOpen(urlToOpenSubject.eraseToAnyPublisher()) {
    const auto& localization = *AppEnvironment::current().localization;
    text = localization.localize("signup_terms_and_condition_message");
    const auto first = findCaseInsensitive(text, localization.localize("signup_terms_and_condition_link_matching_one"));
    const auto second = findCaseInsensitive(text, localization.localize("signup_terms_and_condition_link_matching_two"));
    // One phrase alone links nothing.
    if (first && second) {
        links = {{webSitePage("/about/terms-for-members"), *first}, {webSitePage("/about/privacy-policy"), *second}};
    }
}

}  // namespace kestrova
