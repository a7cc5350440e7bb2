#include "platform/foundation/Date.h"

#include <chrono>

namespace foundation {

Date Date::now() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return fromTimeIntervalSince1970(static_cast<double>(sinceEpoch.count()) / 1e6);
}

}  // namespace foundation
