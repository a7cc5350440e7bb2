#include "app/core/KeptRequest.h"

#include <map>

#include "app/core/AppEnvironment.h"

namespace kestrova::kept_detail {

namespace {

std::map<std::uint64_t, reactive::AnyCancellable>& keptRequests() {
    static std::map<std::uint64_t, reactive::AnyCancellable> requests;
    return requests;
}

}  // namespace

std::uint64_t keepRequest(reactive::AnyCancellable cancellable) {
    static std::uint64_t nextId = 0;
    const auto id = nextId++;
    keptRequests().emplace(id, std::move(cancellable));
    return id;
}

void releaseRequestLater(std::uint64_t id) {
    mainScheduler().schedule([id] { keptRequests().erase(id); });
}

dispatch::AnyScheduler mainScheduler() { return AppEnvironment::current().scheduler; }

}  // namespace kestrova::kept_detail
