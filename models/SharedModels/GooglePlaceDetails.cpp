#include "models/SharedModels/GooglePlaceDetails.h"

#include "models/SharedModels/Safe.h"
#include "platform/coding/Decoder.h"

namespace kestrova {

GooglePlaceDetails GooglePlaceDetails::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // One component that fails fails the whole record.
    auto addressComponents = c.decode<std::vector<Component>>("addressComponents");
    auto placeId = c.decode<std::string>("placeId");
    return GooglePlaceDetails{std::move(placeId), std::move(addressComponents)};
}

GooglePlaceDetails::Component GooglePlaceDetails::Component::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto longName = c.decode<std::string>("longName");
    // Types this program does not know, or that are not texts, are dropped.
    auto types = decodeSafeList<AddressType>(c, "types");
    return Component{std::move(longName), std::move(types)};
}

}  // namespace kestrova
