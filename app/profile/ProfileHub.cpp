#include "app/profile/ProfileHub.h"

namespace kestrova {

namespace {

// Read and replaced on the main queue only.
ProfileHub& installedHub() {
    static ProfileHub hub;
    return hub;
}

}  // namespace

void installProfileHub(ProfileHub hub) { installedHub() = std::move(hub); }

const ProfileHub& profileHub() { return installedHub(); }

}  // namespace kestrova
