#pragma once
// A vector animation decoded from a JSON animation file by rlottie: its
// frame count, frame rate and size, and any frame rendered into a pixel buffer. Files are decoded
// afresh at each load (no cache), and a file is only accepted once a frame has been rendered
// from it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {
class Bundle;
}
namespace rlottie {
class Animation;
}

namespace animation {

class AnimationLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class VectorAnimation {
public:
    // Throw AnimationLoadError naming the file and what is wrong with it.
    static std::shared_ptr<VectorAnimation> fromFile(const std::filesystem::path& path);
    static std::shared_ptr<VectorAnimation> fromJSON(std::string json, std::string name);
    // "<folder>/<name>.json": nothing when there is no such file; AnimationLoadError when there
    // is one that is not a valid animation (a broken asset is a packaging fault worth hearing of).
    static std::shared_ptr<VectorAnimation> named(std::string_view name, const std::filesystem::path& folder);
    static std::shared_ptr<VectorAnimation> named(std::string_view name, const foundation::Bundle& bundle);
    // This module's own animations ("check", "spinner"): $KESTROVA_ANIMATION_RESOURCES when set,
    // else the folder the module was built from.
    static std::filesystem::path moduleResourceFolder();

    ~VectorAnimation();
    VectorAnimation(const VectorAnimation&) = delete;
    VectorAnimation& operator=(const VectorAnimation&) = delete;

    const std::string& name() const { return name_; }
    // Frames are numbered from 0 to endFrame().
    std::size_t totalFrames() const { return totalFrames_; }
    double endFrame() const { return static_cast<double>(totalFrames_ - 1); }
    double frameRate() const { return frameRate_; }
    // Seconds from the first frame to the last at speed 1.
    double duration() const { return endFrame() / frameRate_; }
    std::size_t width() const { return width_; }
    std::size_t height() const { return height_; }

    // Premultiplied ARGB pixels, row by row, of the frame scaled to fit (aspect kept). Frames
    // past the end show the last one. Throws std::invalid_argument for an empty size.
    std::vector<std::uint32_t> render(std::size_t frame, std::size_t width, std::size_t height) const;

private:
    VectorAnimation(std::unique_ptr<rlottie::Animation> player, std::string name);

    std::unique_ptr<rlottie::Animation> player_;
    std::string name_;
    std::size_t totalFrames_ = 0;
    double frameRate_ = 0;
    std::size_t width_ = 0;
    std::size_t height_ = 0;
    mutable std::mutex renderMutex_;
};

}  // namespace animation
