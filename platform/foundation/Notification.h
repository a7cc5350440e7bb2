#pragma once
// What a notification centre delivers: a name, the sender (if any) and typed user information.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/Data.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace foundation {

// One value of a notification's user information.
using NotificationValue =
    std::variant<std::string, std::int64_t, double, bool, UUID, Data, Date, URL, std::vector<std::string>>;
using NotificationUserInfo = std::map<std::string, NotificationValue>;

struct Notification {
    using Name = std::string;

    Name name;
    // The sender; observers may filter on its identity. Shared so an observer can keep it.
    std::shared_ptr<void> object;
    NotificationUserInfo userInfo;

    // The value under key when it holds a T, else nullptr.
    template <class T>
    const T* value(const std::string& key) const {
        const auto it = userInfo.find(key);
        return it == userInfo.end() ? nullptr : std::get_if<T>(&it->second);
    }
};

}  // namespace foundation
