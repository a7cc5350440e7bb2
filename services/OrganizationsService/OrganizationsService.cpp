#include "services/OrganizationsService/OrganizationsService.h"

#include "NetworkKit/URLEncodedFormParameterEncoder.h"
#include "clients/Configuration/NetworkEnvironment.h"
#include "platform/foundation/NSError.h"

namespace kestrova {

namespace {
// Our choice of the API's origin (scheme and host only); its path, query key and answer keys are
// the API's own.
constexpr const char* kSuggestOrigin = "https://company-suggest.kestrova.com";
}

OrganizationAutoComplete OrganizationAutoComplete::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    return {c.decode<std::string>("name"), c.decode<std::string>("domain"), c.decode<foundation::URL>("logo")};
}

void OrganizationsAutoCompleteForm::encode(coding::Encoder& encoder) const { encoder.container().encode("query", query); }

foundation::URL OrganizationsService::Constants::baseURL() {
    if (auto local = network_environment::platformOverride()) return *local;
    return *foundation::URL::fromString(kSuggestOrigin);
}

OrganizationsService OrganizationsService::live(Network network, Monitoring monitoring) {
    OrganizationsService service;
    service.autocomplete = [network, monitoring](const std::string& query) {
        const Route route(Route::Base::thirdParty(Constants::baseURL()), "/v1/companies/suggest", HTTPMethod::get,
                          std::nullopt,
                          HttpTask::requestEncodable(OrganizationsAutoCompleteForm{query},
                                                     URLEncodedFormParameterEncoder::defaultEncoder()),
                          RedirectHandler::follow);
        return network.apiRequest<std::vector<OrganizationAutoComplete>>(route).mapError(
            [monitoring](const NetworkError& error) {
                // The user information holds plain values: the error goes in as its text, and a
                // status failure only as its case and status, never its body.
                if (auto status = error.statusCode()) {
                    if (monitoring.notifyError) {
                        monitoring.notifyError(foundation::NSError(Constants::errorDomain, *status,
                                                                   {{"error", std::string(error.what())}}));
                    }
                } else if (const DecodingFail* fail = error.decodingFail()) {
                    if (monitoring.notifyError) {
                        monitoring.notifyError(
                            foundation::NSError(Constants::errorDomain, 0, {{"error", std::string(fail->what())}}));
                    }
                }
                return OrganizationsAutoCompleteError::unknown();
            });
    };
    return service;
}

}  // namespace kestrova
