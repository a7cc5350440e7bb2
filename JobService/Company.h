/*
 * Holds a company as a plain value, with the form that asks for it and the answer that wraps it.
 * The form is only encoded and the answer only decoded, while Company can also be built directly
 * through its Mock.
 */
#pragma once
// A company's page, and the request and answer of the company call.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/coding/Codable.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct Company {
    enum class CompanyPageLevel { none, lite, full };
    // Exactly "none", "lite" or "full".
    static std::optional<CompanyPageLevel> pageLevel(std::string_view rawValue);
    // The view points at string literals, so it stays valid for the whole program.
    static std::string_view rawValue(CompanyPageLevel level);

    // Field order is part of the contract: Mock::build fills the struct by position, so moving or
    // inserting a field means changing that call as well.
    std::string name;
    std::optional<std::string> description;
    // This default is what decode leaves in place when the level is absent.
    CompanyPageLevel companyPageLevel = CompanyPageLevel::none;
    std::optional<std::string> mainCategory;
    std::int64_t employeeCount = 0;
    std::int64_t internationalPresenceCount = 0;
    std::optional<std::string> permalink;
    bool schoolPartner = false;
    bool followed = false;
    std::int64_t newsCount = 0;
    std::optional<foundation::URL> newsUri;
    std::int64_t eventCount = 0;
    std::int64_t jobAdCount = 0;
    std::optional<foundation::URL> jobsUri;
    std::optional<foundation::URL> logoUri;
    std::optional<std::string> businessType;
    std::optional<foundation::URL> uri;

    static Company decode(const coding::Decoder& decoder);
    // Compares every field, so two records of the same company differ once a count or the followed
    // flag changes.
    bool operator==(const Company&) const = default;

    // Arguments can be left out only from the end: setting followed, the ninth, means passing the
    // eight before it.
    struct Mock {
        // One argument per field, in field order. The defaults are what a company holding only
        // an empty name decodes to.
        static Company build(std::string name = {}, std::optional<std::string> description = std::nullopt,
                             CompanyPageLevel companyPageLevel = CompanyPageLevel::none,
                             std::optional<std::string> mainCategory = std::nullopt, std::int64_t employeeCount = 0,
                             std::int64_t internationalPresenceCount = 0,
                             std::optional<std::string> permalink = std::nullopt, bool schoolPartner = false,
                             bool followed = false, std::int64_t newsCount = 0,
                             std::optional<foundation::URL> newsUri = std::nullopt, std::int64_t eventCount = 0,
                             std::int64_t jobAdCount = 0, std::optional<foundation::URL> jobsUri = std::nullopt,
                             std::optional<foundation::URL> logoUri = std::nullopt,
                             std::optional<std::string> businessType = std::nullopt,
                             std::optional<foundation::URL> uri = std::nullopt);
    };
};

struct GetCompanyForm {
    foundation::UUID id;
    void encode(coding::Encoder& encoder) const;
};

struct GetCompanyResponse {
    Company company;
    static GetCompanyResponse decode(const coding::Decoder& decoder);
};

}  // namespace kestrova
