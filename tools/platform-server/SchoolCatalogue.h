#pragma once
// The seeded schools and career centres of the gateway's school and course look-ups, in the
// answer's wire form (snake_case keys), and the courses of each school that has them.
#include <string>

#include <nlohmann/json.hpp>

namespace platformserver {

// A stable UUID text (lower case) made from a seed text, so seeded records keep their ids.
std::string stableUuid(const std::string& seed);

const nlohmann::json& seededSchools();
// The school whose "uuid" matches, compared without regard to letter case; null when none.
const nlohmann::json* schoolByUuid(const std::string& uuid);
const nlohmann::json* schoolById(const std::string& id);
// The school of an organisation domain whose students sign in through single sign-on; null when none.
const nlohmann::json* ssoSchoolByDomain(const std::string& domain);
// The courses of a school ({"id", "title"}), sorted by title; empty for a school without courses.
nlohmann::json coursesOf(const nlohmann::json& school);

}  // namespace platformserver
