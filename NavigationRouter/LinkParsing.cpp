/*
 * Asks the server which record a web link shows. Both calls post the same body through route and
 * differ only in the path and in the id they decode from the answer.
 */
#include "NavigationRouter/LinkParsing.h"

#include "NetworkKit/JSONParameterEncoder.h"

namespace kestrova {

void ParseURLForm::encode(coding::Encoder& encoder) const { encoder.container().encode("url", url); }

ParseURLResponse ParseURLResponse::decode(const coding::Decoder& decoder) {
    // The id is read as a required field, not as an optional one, because an answer without it
    // names no record.
    return {decoder.container().decode<foundation::UUID>("jobAdId")};
}
void ParseURLResponse::encode(coding::Encoder& encoder) const { encoder.container().encode("jobAdId", jobAdId); }

ParseEventURLResponse ParseEventURLResponse::decode(const coding::Decoder& decoder) {
    return {decoder.container().decode<foundation::UUID>("eventId")};
}
void ParseEventURLResponse::encode(coding::Encoder& encoder) const { encoder.container().encode("eventId", eventId); }

namespace link_parsing {

Route route(const foundation::URL& url, const std::string& path) {
    // The empty argument stands for the headers. The snake-case encoder leaves the single key
    // "url" unchanged.
    return Route(Route::Base::apiGateway(), path, HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(ParseURLForm{url}, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

reactive::AnyPublisher<ParseURLResponse, NetworkError> parseUrl(const Network& network, const foundation::URL& url) {
    // The response type and the path belong together: each answer type looks for its own id key.
    return network.apiRequest<ParseURLResponse>(route(url, kParseUrlPath));
}

reactive::AnyPublisher<ParseEventURLResponse, NetworkError> parseEventUrl(const Network& network,
                                                                          const foundation::URL& url) {
    return network.apiRequest<ParseEventURLResponse>(route(url, kParseEventUrlPath));
}

}  // namespace link_parsing
}  // namespace kestrova
