#pragma once
// A localized text from the current environment's localization, read at the moment of the call.
// An environment made without one gives the key itself, so a test that does not care about texts
// still sees which text a screen shows. Some screens call `localize` on the environment's
// localization directly: the same text, but they need an environment made with a localization.
//
//     title = localized("bottom_navigation_saved_item_title");
//     subtitle = localized("enhanced_school_explanation_featuring_title", {{"school_name", name}});
//     caption = localized(row.titleKey, row.count);  // the plural form for the count
//     employees = localized("job_detail_company_number_of_employees", n, {{"number_count", localizedCount(n)}});
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

std::string localized(std::string_view key, std::optional<std::int64_t> count = std::nullopt,
                      const std::map<std::string, std::string>& substitutions = {});
std::string localized(std::string_view key, const std::map<std::string, std::string>& substitutions);
// A count as the texts' language writes numbers, grouped as its locale groups them; plain digits
// in an environment made without a localization.
std::string localizedCount(std::int64_t count);

}  // namespace kestrova
