/*
 * Turns an animation choice into a player on screen. AnimationView::body picks the file name and
 * wraps an InternalAnimationView in appear and disappear handlers that set isPlaying. That flag
 * travels down as a binding to updateUIView, which plays or stops the player that makeUIView
 * placed in the container. The animation files come from a resource bundle that is located once
 * per process.
 */
#include "AnimationView/AnimationView.h"

#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Bundle.h"
#include "platform/ui/NSLayoutConstraint.h"
#include "platform/views/Primitives.h"

namespace kestrova {

namespace {
// Both accessors of AnimationViewConfiguration reach this one flag. updateUIView reads it, so a
// change takes effect at a view's next update and does not touch a player already running.
bool& animationEnabled() {
    static bool enabled = true;
    return enabled;
}

constexpr const char* kBundleName = "AnimationView.bundle";

// Order matters: the first candidate that is a directory wins, even when a later one exists too.
std::filesystem::path locateResourceBundle() {
    const auto mainBundle = foundation::Bundle::main().bundlePath();
    const std::filesystem::path candidates[] = {
        mainBundle / kBundleName,
        std::filesystem::path(KESTROVA_ANIMATION_VIEW_CODE_RESOURCES) / kBundleName,
        mainBundle.parent_path() / kBundleName,
    };
    for (const auto& candidate : candidates) {
        // The error_code overload keeps a missing or unreadable candidate from throwing, so the
        // search moves on to the next one.
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) return candidate;
    }
    // Only a program packaged without the module's resources gets here.
    std::fprintf(stderr, "Fatal error: unable to find the resource bundle %s\n", kBundleName);
    std::abort();
}

// Relies on makeUIView adding the player as the container's first subview. A view put in front of
// it makes the cast give null, and updateUIView then does nothing.
animation::AnimationPlayerView* playerIn(ui::UIView& container) {
    if (container.subviews().empty()) return nullptr;
    return dynamic_cast<animation::AnimationPlayerView*>(container.subviews().front().get());
}
}  // namespace

bool AnimationViewConfiguration::isAnimationEnabled() { return animationEnabled(); }
void AnimationViewConfiguration::setAnimationEnabled(bool enabled) { animationEnabled() = enabled; }

const std::filesystem::path& animationViewResourceBundle() {
    static const std::filesystem::path bundle = locateResourceBundle();
    return bundle;
}

std::shared_ptr<ui::UIView> InternalAnimationView::makeUIView() const {
    auto container = std::make_shared<ui::UIView>();
    auto player = std::make_shared<animation::AnimationPlayerView>();
    // Loaded afresh (no cache) and set as it comes: a missing file leaves nothing to draw.
    std::shared_ptr<animation::VectorAnimation> loaded;
    try {
        loaded = animation::VectorAnimation::named(name, animationViewResourceBundle());
    } catch (const animation::AnimationLoadError&) {
        // Only a load error is absorbed here; the player is still built, so later updates find it
        // as usual.
        loaded = nullptr;
    }
    player->setAnimation(loaded);
    player->loopMode = loopMode;
    player->contentMode = animation::ContentMode::scaleAspectFit;
    player->backgroundBehavior = animation::BackgroundBehavior::pauseAndRestore;
    player->accessibilityIdentifier = playerIdentifier;
    player->translatesAutoresizingMaskIntoConstraints = false;
    // The player joins the container before the constraints are activated, because constraints
    // between two views need a common ancestor.
    container->addSubview(player);
    ui::NSLayoutConstraint::activate({player->widthAnchor().constraint(container->widthAnchor()),
                                      player->heightAnchor().constraint(container->heightAnchor())});
    return container;
}

void InternalAnimationView::updateUIView(ui::UIView& container) const {
    auto* player = playerIn(container);
    if (!player) return;
    if (isPlaying.get()) {
        if (AnimationViewConfiguration::isAnimationEnabled()) {
            player->play();
        } else {
            player->play(1.0, 1.0);  // the last frame at once
        }
    } else if (player->isAnimationPlaying()) {
        // Guarded by isAnimationPlaying, so repeated updates with the flag off leave an idle
        // player alone.
        player->stop();
    }
}

views::Node InternalAnimationView::body() const {
    // The closures run after this call, so they hold their own copy and not a pointer to this
    // object.
    auto self = *this;
    return views::ViewRepresentable(
        "InternalAnimationView", [self] { return self.makeUIView(); },
        [self](ui::UIView& container) { self.updateUIView(container); });
}

views::Node AnimationView::body() const {
    // Returning before the handlers are attached means a placeholder makes no player and never
    // sets isPlaying.
    if (redactionReasons.get() == views::RedactionReasons::placeholderReason()) return views::EmptyView();
    auto playing = isPlaying;
    return views::Node(InternalAnimationView{isPlaying.binding(),
                                             KestrovaAnimations::fileName(animation, colorScheme.get()), loopMode})
        .onAppear([playing] { playing.set(true); })
        .onDisappear([playing] { playing.set(false); });
}

}  // namespace kestrova
