#pragma once
// What an application to an ad must carry, by the ad's way of applying.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platformserver {

struct SeedAd;

// Why the body of a FastApply call does not fit the ad, or nothing when it does: two clicks carry
// the ad alone; a cover letter its file name and Base64 content; a text its non-empty message.
std::optional<std::string> applicationBodyError(const SeedAd& ad, const nlohmann::json& body);

}  // namespace platformserver
