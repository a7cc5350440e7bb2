#pragma once
// The app's named animations and the file each plays, for the current colour scheme.
#include <array>
#include <string>

#include "platform/views/Environment.h"

namespace kestrova {

enum class KestrovaAnimation { confetti, binocular, scan, share, like, sendingApplication };

struct KestrovaAnimations {
    // In declaration order.
    static constexpr std::array<KestrovaAnimation, 6> allCases = {
        KestrovaAnimation::confetti, KestrovaAnimation::binocular, KestrovaAnimation::scan,
        KestrovaAnimation::share,    KestrovaAnimation::like,      KestrovaAnimation::sendingApplication};

    // Only `sendingApplication` has a light and a dark file.
    static std::string fileName(KestrovaAnimation animation, views::ColorScheme colorScheme);
};

}  // namespace kestrova
