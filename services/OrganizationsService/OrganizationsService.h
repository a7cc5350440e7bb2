#pragma once
// Company-name suggestions from the outside company-suggest API, for the organisation of an
// experience in the profile.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "NetworkKit/Network.h"
#include "monitoring/Monitoring.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"

namespace kestrova {

struct OrganizationAutoComplete {
    std::string name;
    std::string domain;
    foundation::URL logo;

    static OrganizationAutoComplete decode(const coding::Decoder& decoder);
    bool operator==(const OrganizationAutoComplete&) const = default;
};

struct OrganizationsAutoCompleteForm {
    std::string query;
    void encode(coding::Encoder& encoder) const;
};

class OrganizationsAutoCompleteError : public std::exception {
public:
    enum class Kind { unknown };
    static OrganizationsAutoCompleteError unknown() { return OrganizationsAutoCompleteError(); }
    Kind kind() const { return Kind::unknown; }
    const char* what() const noexcept override { return "OrganizationsAutoCompleteError.unknown"; }
    bool operator==(const OrganizationsAutoCompleteError&) const { return true; }
};

struct OrganizationsService {
    struct Constants {
        // Domain of the error reports of this service.
        static constexpr const char* errorDomain = "clearbits.api.error";
        // Scheme and host of the company-suggest API; the local platform server when
        // KESTROVA_PLATFORM_URL points at one.
        static foundation::URL baseURL();
    };

    std::function<reactive::AnyPublisher<std::vector<OrganizationAutoComplete>, OrganizationsAutoCompleteError>(
        const std::string& query)>
        autocomplete;

    static OrganizationsService live(Network network, Monitoring monitoring);
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::OrganizationsAutoCompleteError> {
    std::size_t operator()(const kestrova::OrganizationsAutoCompleteError&) const noexcept { return 0; }
};
