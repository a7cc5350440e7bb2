#pragma once
// Records the job details tests build from: a job ad of the seed's shape, a school, dates.
#include <string>
#include <vector>

#include "JobService/JobAdModel.h"
#include "models/SharedModels/Location.h"
#include "models/SharedModels/SchoolAutoComplete.h"

namespace jobdetailstest {

// 2024-03-05T10:00:00Z: the "now" of the tests that set the environment's date.
inline foundation::Date referenceNow() { return foundation::Date::fromTimeIntervalSince1970(1709632800); }

inline foundation::UUID uuid(const char* text) { return *foundation::UUID::fromString(text); }

// A public ad published two days before the reference date, without optional facts.
inline kestrova::JobAdModel jobAd() {
    auto ad = kestrova::JobAdModel::Mock::build();
    ad.id = uuid("6A1B2C3D-0000-4000-8000-000000000001");
    ad.title = "Data analyst intern";
    ad.companyName = "Northwind";
    ad.contractType = "Internship";
    ad.workExperience = "No experience";
    ad.firstActivatedAt = kestrova::ProtobufTimestamp(referenceNow().addingTimeInterval(-2 * 86400));
    return ad;
}

inline kestrova::SchoolAutoComplete school(std::string name = "Lakeside Business School") {
    kestrova::SchoolAutoComplete s;
    s.id = "lakeside";
    s.name = std::move(name);
    s.uuid = uuid("5C400000-0000-4000-8000-0000000000AA");
    s.logoUrl = foundation::URL::fromString("http://127.0.0.1:1/lakeside.png");
    return s;
}

inline kestrova::Location place(std::string country, std::optional<std::string> city = std::nullopt) {
    return kestrova::Location{std::move(country), std::nullopt, std::move(city), std::nullopt};
}

}  // namespace jobdetailstest
