/*
 * Works out, from a job ad's locations, which form the header's location line takes and the texts
 * it needs. Each place is formatted on its own and the results are joined into one list, which
 * serves both the visible text and the accessibility label. The form and the texts are fixed at
 * construction; only isExpanded changes afterwards, through toggle.
 */
#include "app/jobdetails/JobDetailsHeaderLocationViewModel.h"

#include <algorithm>

#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "clients/Localization/Localization.h"
#include "models/SharedModels/Location.h"
#include "platform/system/CNPostalAddressFormatter.h"

namespace kestrova {

namespace {

// The comma goes in only once there is text before it: places A and B give "A, B", A alone gives
// "A", and no places give an empty string. That is why makeType can use the joined list as the
// text of a single place.
std::string joined(const std::vector<Location>& locations) {
    std::string text;
    for (const auto& location : locations) {
        if (!text.empty()) text += ", ";
        text += JobDetailsHeaderLocationViewModel::format(location);
    }
    return text;
}

JobDetailsHeaderLocationViewModel::Type makeType(const std::vector<Location>& locations, const std::string& list) {
    using Model = JobDetailsHeaderLocationViewModel;
    if (locations.empty()) return Model::Zero{};
    if (locations.size() == 1) return Model::One{Model::icon, list};
    // The count is the number of entries in the ad, so a place listed twice counts twice.
    return Model::Many{Model::icon, list,
                       localized("job_detail_location_count", {{"location_number", std::to_string(locations.size())}}),
                       localized("job_detail_location_list_hide")};
}

std::string makeAccessibilityLabel(const std::vector<Location>& locations, const std::string& list) {
    if (locations.empty()) return "";
    return localized("accessibility_job_detail_work_location", {{"work_location_list", list}});
}

}  // namespace

std::string JobDetailsHeaderLocationViewModel::format(const Location& location) {
    sysui::CNMutablePostalAddress address;
    // No ISO country code: the layout follows the user's region, and the bracketed country
    // stays on its own after the city.
    if (location.city) {
        address.country = "(" + location.country + ")";
        address.city = *location.city;
    } else {
        address.country = location.country;
    }
    auto text = sysui::CNPostalAddressFormatter::string(address, sysui::CNPostalAddressFormatter::Style::mailingAddress);
    // The mailing style puts the parts of an address on separate lines, and the header needs one:
    // "Paris" and "(France)" on two lines become "Paris (France)".
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

JobDetailsHeaderLocationViewModel::JobDetailsHeaderLocationViewModel(const std::vector<Location>& locations)
    : type(makeType(locations, joined(locations))), accessibilityLabel(makeAccessibilityLabel(locations, joined(locations))) {}

void JobDetailsHeaderLocationViewModel::toggle() {
    // The new value goes through the published property, which is what makes the observing view
    // redraw.
    if (std::holds_alternative<Many>(type)) isExpanded = !isExpanded.get();
}

}  // namespace kestrova
