/*
 * Reads the per-filter ad counts of a search and looks up single counts, tolerating keys that
 * differ only in how their characters are composed.
 */
#include "JobService/Facets.h"

#include "JobService/TextOrdering.h"
#include "platform/coding/Decoder.h"

namespace kestrova {

Facets Facets::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto read = [&](const char* key) { return c.decodeIfPresent<Counts>(key).value_or(Counts{}); };
    Facets facets;
    facets.positionCategories = read("positionCategories");
    facets.companyCategories = read("companyCategories");
    facets.companyBusinessTypes = read("companyBusinessTypes");
    facets.contractTypes = read("contractTypes");
    facets.locations = read("locations");
    facets.locales = read("locales");
    facets.startDates = read("startDates");
    facets.studyLevels = read("studyLevels");
    return facets;
}

std::int64_t Facets::count(const Counts& counts, const std::string& key) {
    // The exact lookup is logarithmic and settles the usual case; only a miss pays for the scan
    // below.
    if (auto exact = counts.find(key); exact != counts.end()) return exact->second;
    const std::string wanted = canonicalForm(key);
    for (const auto& [text, value] : counts) {
        // An "é" stored as one code point matches one written as "e" plus a combining accent. The
        // first match in key order wins.
        if (canonicalForm(text) == wanted) return value;
    }
    return 0;
}

}  // namespace kestrova
