/*
 * Loads a JSON animation through rlottie and renders single frames of it. The ways in build on
 * each other: named() looks for the file, fromFile() reads it, and fromJSON() decodes and checks
 * it. An object handed out therefore has at least one frame, a positive frame rate and a size, and
 * the arithmetic in endFrame(), duration() and render() rests on that. The constructor checks
 * nothing itself and is called from fromJSON() alone.
 */
#include "platform/animation/VectorAnimation.h"

#include <rlottie.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/foundation/Bundle.h"

namespace animation {

namespace {
// rlottie wants a key per decoded text even with caching off; keys only need to differ.
std::string nextKey() {
    static std::atomic<unsigned long> counter{0};
    return "kestrova-animation-" + std::to_string(counter++);
}
}  // namespace

VectorAnimation::VectorAnimation(std::unique_ptr<rlottie::Animation> player, std::string name)
    : player_(std::move(player)), name_(std::move(name)) {
    totalFrames_ = player_->totalFrame();
    frameRate_ = player_->frameRate();
    player_->size(width_, height_);
}

// Defined here because the header only declares rlottie::Animation, and unique_ptr needs the full
// type to delete it.
VectorAnimation::~VectorAnimation() = default;

std::shared_ptr<VectorAnimation> VectorAnimation::fromJSON(std::string json, std::string name) {
    auto player = rlottie::Animation::loadFromData(std::move(json), nextKey(), "", false);
    if (!player) throw AnimationLoadError("The animation \"" + name + "\" is not a vector animation file");
    std::shared_ptr<VectorAnimation> animation(new VectorAnimation(std::move(player), name));
    // A count of 0 would wrap around in the unsigned totalFrames_ - 1 of endFrame() and render().
    if (animation->totalFrames_ == 0 || animation->totalFrames_ > 1'000'000) {
        throw AnimationLoadError("The animation \"" + name + "\" has no frames");
    }
    // The rate is a divisor in duration() and in the player view's timer.
    if (!std::isfinite(animation->frameRate_) || animation->frameRate_ <= 0) {
        throw AnimationLoadError("The animation \"" + name + "\" has no frame rate");
    }
    if (animation->width_ == 0 || animation->height_ == 0) {
        throw AnimationLoadError("The animation \"" + name + "\" has no size");
    }
    animation->render(0, 8, 8);  // proves the renderer takes it
    return animation;
}

std::shared_ptr<VectorAnimation> VectorAnimation::fromFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw AnimationLoadError("No animation file can be read at " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    try {
        return fromJSON(text.str(), path.stem().string());
    } catch (const AnimationLoadError& e) {
        // Adds the path, as fromJSON() knows only the file's stem: check for check.json.
        throw AnimationLoadError(std::string(e.what()) + " (" + path.string() + ")");
    }
}

std::shared_ptr<VectorAnimation> VectorAnimation::named(std::string_view name, const std::filesystem::path& folder) {
    const auto path = folder / (std::string(name) + ".json");
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return nullptr;
    return fromFile(path);
}

std::shared_ptr<VectorAnimation> VectorAnimation::named(std::string_view name, const foundation::Bundle& bundle) {
    return named(name, bundle.bundlePath());
}

std::filesystem::path VectorAnimation::moduleResourceFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* folder = std::getenv("KESTROVA_ANIMATION_RESOURCES"); folder && *folder) return folder;
    return KESTROVA_ANIMATION_RESOURCE_DIR;
}

std::vector<std::uint32_t> VectorAnimation::render(std::size_t frame, std::size_t width, std::size_t height) const {
    if (width == 0 || height == 0) throw std::invalid_argument("An animation frame needs a size");
    std::vector<std::uint32_t> pixels(width * height, 0);
    // The row length is given in bytes: 8 pixels across make 32.
    rlottie::Surface surface(pixels.data(), width, height, width * sizeof(std::uint32_t));
    // All callers of this const method share one player, so frames are rendered one at a time; the
    // pixel buffer belongs to each call.
    std::lock_guard lock(renderMutex_);
    player_->renderSync(std::min(frame, totalFrames_ - 1), surface, true);
    return pixels;
}

}  // namespace animation
