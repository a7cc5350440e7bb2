/*
 * Pairs each place call's form, which can only be encoded, with its response, which can only be
 * decoded. A typed text goes out and suggestions come back; the place id of a chosen suggestion
 * then goes into the detail form, whose answer is a single place.
 */
#pragma once
// The bodies and answers of the place calls.
#include <string>
#include <vector>

#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

// One suggestion; built only by decoding.
class GooglePlaceAutoComplete {
public:
    static GooglePlaceAutoComplete decode(const coding::Decoder& decoder);
    const std::string& description() const { return description_; }
    const std::string& locationGooglePlaceId() const { return locationGooglePlaceId_; }
    // Compares both fields, so the same place id under two descriptions counts as two different
    // suggestions.
    bool operator==(const GooglePlaceAutoComplete&) const = default;

private:
    // Being private, it keeps other code from making a suggestion with an empty place id by
    // default.
    GooglePlaceAutoComplete() = default;
    std::string description_;
    std::string locationGooglePlaceId_;
};

struct LocationAutoCompleteForm {
    std::string input;
    void encode(coding::Encoder& encoder) const;
};

struct LocationAutocompleteResponse {
    std::vector<GooglePlaceAutoComplete> places;
    static LocationAutocompleteResponse decode(const coding::Decoder& decoder);
};

struct LocationDetailForm {
    std::string locationGooglePlaceId;
    std::string language;
    void encode(coding::Encoder& encoder) const;
};

struct LocationDetailResponse {
    GooglePlaceLocation place;
    static LocationDetailResponse decode(const coding::Decoder& decoder);
};

}  // namespace kestrova
