/*
 * Builds image records and picks their variants by interface style. Drawing calls gather shapes in
 * a context, and the renderer moves none of them to pixels: it copies the finished list into a new
 * image. Changing the mode or size yields a new record and leaves the original alone.
 */
#include "platform/ui/UIImage.h"

namespace ui {

std::shared_ptr<UIImage> UIImageAsset::image(UIUserInterfaceStyle style) const {
    auto it = images_.find(style);
    return it == images_.end() ? nullptr : it->second;
}

std::shared_ptr<UIImage> UIImage::named(std::string name, CGSize size) {
    auto image = std::make_shared<UIImage>();
    image->name = std::move(name);
    image->size = size;
    return image;
}

// The asset is not carried over, so the copy starts without registered variants.
std::shared_ptr<UIImage> UIImage::withRenderingMode(UIImageRenderingMode mode) const {
    auto copy = std::make_shared<UIImage>();
    copy->name = name;
    copy->size = size;
    copy->shapes = shapes;
    copy->renderingMode = mode;
    return copy;
}

std::shared_ptr<UIImage> UIImage::resized(CGSize newSize) const {
    auto copy = withRenderingMode(renderingMode);
    copy->size = newSize;
    return copy;
}

std::shared_ptr<UIImageAsset> UIImage::imageAsset() {
    // The image itself stands for every style without a variant (holding it here would be a cycle).
    if (!asset_) asset_ = std::make_shared<UIImageAsset>();
    return asset_;
}

// shared_from_this() needs the image to be owned by a shared_ptr, as those from named() and the
// renderer are.
std::shared_ptr<UIImage> UIImage::resolved(UIUserInterfaceStyle style) {
    if (asset_) {
        if (auto variant = asset_->image(style)) return variant;
    }
    return shared_from_this();
}

void UIGraphicsImageRendererContext::drawPath(DrawingMode mode) {
    // Each shape is a copy that takes the colours set at this moment; a colour never set stays
    // empty, and a fill alone leaves the line width at 0.
    for (auto shape : path_) {
        if (mode != DrawingMode::stroke) shape.fill = fill_;
        if (mode != DrawingMode::fill) {
            shape.stroke = stroke_;
            shape.lineWidth = lineWidth_;
        }
        shapes_.push_back(shape);
    }
    path_.clear();
}

// Goes straight to the drawn shapes, so a path still being built stays pending.
void UIGraphicsImageRendererContext::fill(const CGRect& rect) {
    shapes_.push_back({UIImageShape::Kind::rect, rect, fill_, std::nullopt, 0});
}

std::shared_ptr<UIImage> UIGraphicsImageRenderer::image(
    const std::function<void(UIGraphicsImageRendererContext&)>& actions) const {
    UIGraphicsImageRendererContext context;
    if (actions) actions(context);
    auto image = std::make_shared<UIImage>();
    image->size = size_;
    image->shapes = context.shapes();
    return image;
}

}  // namespace ui
