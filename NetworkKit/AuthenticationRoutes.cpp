// Route factories of the authentication calls.
#include "NetworkKit/AuthenticationRecords.h"
#include "NetworkKit/HTTPHeaderValues.h"
#include "NetworkKit/JSONParameterEncoder.h"
#include "NetworkKit/Route.h"

namespace kestrova {

// Goes to the connect base without route headers of its own; the form's clientId travels as
// client_id.
Route Route::refreshToken(const ConnectRefreshTokenForm& form) {
    return Route(Base::connect(), "/oauth2/v1/token", HTTPMethod::post, std::nullopt,
                 HttpTask::requestEncodable(form, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

// Asks for jsonpb in the accept header, yet AuthenticationService::tokenToSession drops the body
// and looks only at success or the error's status.
Route Route::tokenToSession(const TokenToSessionForm& form) {
    return Route(Base::monolith(), "/v3/token_to_session", HTTPMethod::post,
                 http::HTTPHeaders{acceptJsonpbHeader()},
                 HttpTask::requestEncodable(form, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

// Sent as a POST although it only looks something up, which puts the e-mail address in the body
// and not in the URL.
Route Route::getConnectionInfo(const GetConnectionInfoForm& form) {
    return Route(Base::apiGateway(), "/kestrova.mobile.v1/MobileService/GetConnectionInfo", HTTPMethod::post,
                 std::nullopt, HttpTask::requestEncodable(form, JSONParameterEncoder::defaultSnakeCaseEncoder()),
                 RedirectHandler::follow);
}

}  // namespace kestrova
