/*
 * Maps an animation to its file name without an extension; any scheme other than dark gives the
 * light file.
 */
#include "AnimationView/KestrovaAnimation.h"

namespace kestrova {

std::string KestrovaAnimations::fileName(KestrovaAnimation animation, views::ColorScheme colorScheme) {
    switch (animation) {
        case KestrovaAnimation::confetti: return "confetti";
        case KestrovaAnimation::binocular: return "binocular";
        case KestrovaAnimation::scan: return "scan";
        case KestrovaAnimation::share: return "share";
        case KestrovaAnimation::like: return "like";
        case KestrovaAnimation::sendingApplication:
            return colorScheme == views::ColorScheme::dark ? "sending_application_dark" : "sending_application_light";
    }
    // Every enumerator returns above; without a default label, compilers can warn when a new one
    // is unhandled.
    return "";
}

}  // namespace kestrova
