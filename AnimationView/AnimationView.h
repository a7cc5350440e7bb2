#pragma once
// Plays one of the app's animations inside a declarative screen: from the module's resource
// bundle, in the file for the colour scheme, starting when the view comes on screen and stopping
// when it leaves. With animations switched off the view shows the last frame at once.
#include <filesystem>
#include <memory>
#include <string>

#include "AnimationView/KestrovaAnimation.h"
#include "platform/animation/AnimationPlayerView.h"
#include "platform/views/State.h"

namespace views {
class Node;
}

namespace kestrova {

// The process-wide switch; nothing in the program sets it.
struct AnimationViewConfiguration {
    static bool isAnimationEnabled();
    static void setAnimationEnabled(bool enabled);
};

// The player's UIKit view in the declarative tree. The player is made with the container (once
// per identity) and every update plays or stops that same player.
struct InternalAnimationView {
    views::Binding<bool> isPlaying;
    std::string name;  // the animation file's name
    animation::LoopMode loopMode;

    views::Node body() const;

    // The player's fixed accessibility identifier, the same for every animation.
    static constexpr const char* playerIdentifier = "animation-view";
    // Make step: a container holding the player, pinned to its size.
    std::shared_ptr<ui::UIView> makeUIView() const;
    // Update step: play (or show the last frame) while playing, else stop a playing player.
    void updateUIView(ui::UIView& container) const;
};

struct AnimationView {
    AnimationView(KestrovaAnimation animation, animation::LoopMode loopMode)
        : animation(animation), loopMode(loopMode) {}

    KestrovaAnimation animation;
    animation::LoopMode loopMode;
    views::State<bool> isPlaying{false};
    views::Environment<views::ColorScheme> colorScheme{&views::EnvironmentValues::colorScheme};
    views::Environment<views::RedactionReasons> redactionReasons{&views::EnvironmentValues::redactionReasons};

    views::Node body() const;
};

// The module's resource bundle "AnimationView.bundle", found once: in the main bundle, else
// beside the module's code, else beside the main bundle. The program stops when it is nowhere.
const std::filesystem::path& animationViewResourceBundle();

}  // namespace kestrova
