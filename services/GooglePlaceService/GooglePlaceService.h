#pragma once
// Place suggestions for a typed text and the detail of a chosen one, always through the
// platform's gateway.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "NetworkKit/Network.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "monitoring/Monitoring.h"
#include "platform/foundation/Locale.h"
#include "platform/reactive/AnyPublisher.h"
#include "services/GooglePlaceService/GooglePlaceRecords.h"

namespace kestrova {

class NewGooglePlaceServiceError : public std::exception {
public:
    enum class Kind { unknown };
    static NewGooglePlaceServiceError unknown() { return NewGooglePlaceServiceError(); }
    Kind kind() const { return Kind::unknown; }
    const char* what() const noexcept override { return "NewGooglePlaceServiceError.unknown"; }
    bool operator==(const NewGooglePlaceServiceError&) const { return true; }
};

struct GooglePlaceService {
    std::function<reactive::AnyPublisher<std::vector<GooglePlaceAutoComplete>, NewGooglePlaceServiceError>(
        const std::string& input)>
        locationAutoComplete;
    std::function<reactive::AnyPublisher<GooglePlaceLocation, NewGooglePlaceServiceError>(const std::string& placeId)>
        locationDetail;

    // The locale is not used: details are always asked for in English.
    static GooglePlaceService live(Network network, foundation::Locale locale, Monitoring monitoring);
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::NewGooglePlaceServiceError> {
    std::size_t operator()(const kestrova::NewGooglePlaceServiceError&) const noexcept { return 0; }
};
