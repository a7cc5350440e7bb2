#pragma once
// The two steps of the job details walkthrough, and what the walkthrough's copy of the
// navigation bar shows during each: an animation on the button being explained, a still icon
// on the other.
#include <string>
#include <variant>

#include "AnimationView/KestrovaAnimation.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/NSAttributedString.h"

namespace kestrova {

struct WalkthroughNavBarViewModel {
    using ContentType = std::variant<KestrovaAnimation, lumaform::LumaformImage>;

    ContentType likeContent;
    ContentType shareContent;
    bool operator==(const WalkthroughNavBarViewModel&) const = default;
};

struct WalkthroughStepViewModel {
    std::string title;
    ui::NSAttributedString message;  // body text, with the step's key phrases in bold
    WalkthroughNavBarViewModel walkthroughViewModel;

    // Each call builds a fresh value in the environment's language.
    static WalkthroughStepViewModel saveJob();
    static WalkthroughStepViewModel shareJob();
    bool operator==(const WalkthroughStepViewModel&) const = default;
};

}  // namespace kestrova
