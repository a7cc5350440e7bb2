/*
 * Labels a name with its plain decimal count: "Sales" and 1200 give "Sales (1200)".
 */
#include "app/search/SearchSupport.h"

#include <string>

namespace kestrova::search_detail {

std::string countedText(const std::string& name, std::int64_t count) {
    return name + " (" + std::to_string(count) + ")";
}

}  // namespace kestrova::search_detail
