#pragma once
// The two calls that map a web-site link to the record it shows when the path alone cannot tell:
// ParseUrl (job offer pages) and ParseEventUrl (event pages), version 2 of the mobile RPC API.
#include <string>

#include "NetworkKit/Network.h"
#include "NetworkKit/Route.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct ParseURLForm {
    foundation::URL url;
    void encode(coding::Encoder& encoder) const;
};

struct ParseURLResponse {
    foundation::UUID jobAdId;
    static ParseURLResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
};

struct ParseEventURLResponse {
    foundation::UUID eventId;
    static ParseEventURLResponse decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
};

namespace link_parsing {

inline constexpr const char* kParseUrlPath = "/kestrova.mobile.v2/MobileService/ParseUrl";
inline constexpr const char* kParseEventUrlPath = "/kestrova.mobile.v2/MobileService/ParseEventUrl";

// POST to the API gateway with {"url": …}, no headers of its own, redirects followed.
Route route(const foundation::URL& url, const std::string& path);

reactive::AnyPublisher<ParseURLResponse, NetworkError> parseUrl(const Network& network, const foundation::URL& url);
reactive::AnyPublisher<ParseEventURLResponse, NetworkError> parseEventUrl(const Network& network,
                                                                          const foundation::URL& url);

}  // namespace link_parsing
}  // namespace kestrova
