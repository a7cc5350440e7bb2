/*
 * Translates the place forms into keyed fields and reads the answers back from theirs. The keys
 * are spelled in camel case here, while the service hands the forms to a snake-case encoder.
 */
#include "services/GooglePlaceService/GooglePlaceRecords.h"

namespace kestrova {

GooglePlaceAutoComplete GooglePlaceAutoComplete::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // The default constructor is private, so an empty suggestion can be made and then filled only
    // inside the class.
    GooglePlaceAutoComplete suggestion;
    suggestion.description_ = c.decode<std::string>("description");
    suggestion.locationGooglePlaceId_ = c.decode<std::string>("locationGooglePlaceId");
    return suggestion;
}

void LocationAutoCompleteForm::encode(coding::Encoder& encoder) const { encoder.container().encode("input", input); }

LocationAutocompleteResponse LocationAutocompleteResponse::decode(const coding::Decoder& decoder) {
    // The braces fill the response's single field, so a field added before places would take this
    // value instead.
    return {decoder.container().decode<std::vector<GooglePlaceAutoComplete>>("places")};
}

void LocationDetailForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("locationGooglePlaceId", locationGooglePlaceId);
    c.encode("language", language);
}

LocationDetailResponse LocationDetailResponse::decode(const coding::Decoder& decoder) {
    return {decoder.container().decode<GooglePlaceLocation>("place")};
}

}  // namespace kestrova
