#pragma once
// Values a caller hands to every decode and encode function of one run (the platform's userInfo).
#include <any>
#include <map>
#include <string>

namespace coding {

using UserInfo = std::map<std::string, std::any>;

}  // namespace coding
