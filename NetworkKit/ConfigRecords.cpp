/*
 * Encodes the two app-level forms, converts the config answer both ways and builds the routes that
 * carry the forms. Both routes are JSON POSTs to the API gateway that accept jsonpb and follow
 * redirects; they differ in path and form.
 */
#include "NetworkKit/ConfigRecords.h"

#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/Route.h"

namespace kestrova {

void ConfigForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("os", os);
    c.encode("appVersion", appVersion);
}

void SavePushTokenForm::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("os", os);
    c.encode("appVersion", appVersion);
    c.encode("token", token);
}

ConfigResponse ConfigResponse::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // The status is read as text through the Codable specialisation in the header. If it is
    // missing the answer fails to decode, which ConfigService::live then reports as up to date; a
    // missing country code is accepted.
    return ConfigResponse{.versionStatus = c.decode<VersionStatus>("versionStatus"),
                          .geoipCountryCode = c.decodeIfPresent<std::string>("geoipCountryCode")};
}

void ConfigResponse::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    // Written back as the server's text, for example VERSION_STATUS_UPDATE_REQUIRED for
    // updateRequired.
    c.encode("versionStatus", versionStatus);
    // Leaves the key out when there is no country, which decode reads back as an empty optional.
    c.encodeIfPresent("geoipCountryCode", geoipCountryCode);
}

Route Route::config(const ConfigForm& form) {
    return Route(Base::apiGateway(), "/kestrova.mobile.v1/MobileService/Config", HTTPMethod::post,
                 http::HTTPHeaders{acceptJsonpbHeader()},
                 HttpTask::requestEncodable(form, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

Route Route::savePushToken(const SavePushTokenForm& form) {
    return Route(Base::apiGateway(), "/kestrova.mobile.v1/MobileService/SavePushToken", HTTPMethod::post,
                 http::HTTPHeaders{acceptJsonpbHeader()},
                 HttpTask::requestEncodable(form, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

}  // namespace kestrova
