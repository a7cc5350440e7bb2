#pragma once
// Places as one line of display text, as the postal-address formatter lays them out: the place
// line of a job ad, and the text of a place found by the place search.
#include <string>
#include <vector>

namespace kestrova {

struct Location;
struct GooglePlaceLocation;

struct LocationListText {
    // One place: its country and city as the formatter writes them for the user's locale, on one
    // line; two or more: the localized "several places" text; none: the empty text, logged.
    static std::string computeLocations(const std::vector<Location>& locations);
    // The city (else the state) and the country, joined with ", ".
    static std::string computeLocation(const GooglePlaceLocation& location);
};

}  // namespace kestrova
