/*
 * Holds a place identifier and its address components, each a long name tagged with address types.
 * Decoding the details decodes each component, which in turn reads its own type list and drops
 * entries without a case. The type texts are matched by the Codable specialisation at the end,
 * using the case table. Decoding is the only direction provided.
 */
#pragma once
// A place-details result with its address components, convertible to a GooglePlaceLocation.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/coding/Codable.h"
#include "platform/coding/RawValue.h"

namespace kestrova {

struct GooglePlaceDetails {
    enum class AddressType { country, administrativeAreaLevel1, administrativeAreaLevel2, locality, political };

    static constexpr std::array kAddressTypeCases{
        coding::RawCase<AddressType, std::string_view>{"country", AddressType::country},
        coding::RawCase<AddressType, std::string_view>{"administrative_area_level_1",
                                                       AddressType::administrativeAreaLevel1},
        coding::RawCase<AddressType, std::string_view>{"administrative_area_level_2",
                                                       AddressType::administrativeAreaLevel2},
        coding::RawCase<AddressType, std::string_view>{"locality", AddressType::locality},
        coding::RawCase<AddressType, std::string_view>{"political", AddressType::political},
    };

    struct Component {
        std::string longName;
        // Types without a case are dropped when decoding.
        std::vector<AddressType> types;

        static Component decode(const coding::Decoder& decoder);
    };

    // The place identifier comes first, as the memberwise initialiser takes it.
    std::string placeId;
    // A component can have an empty `types` list, for instance when none of its texts has a case,
    // so do not assume a first type.
    std::vector<Component> addressComponents;

    // Returns a reference into this object, so it must not outlive it.
    const std::string& id() const { return placeId; }

    static GooglePlaceDetails decode(const coding::Decoder& decoder);
};

}  // namespace kestrova

template <>
struct coding::Codable<kestrova::GooglePlaceDetails::AddressType> {
    // Gives no case for an unknown text; the list reading in Component::decode turns that into a
    // dropped entry.
    static kestrova::GooglePlaceDetails::AddressType decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::GooglePlaceDetails::AddressType, std::string_view>(
            decoder, [](std::string_view raw) {
                return coding::caseForRawValue(kestrova::GooglePlaceDetails::kAddressTypeCases, raw);
            });
    }
};
