#pragma once
// Images as records: a named image, or one drawn by the image renderer, which keeps the
// shapes drawn (with colours and line width) so a test can read back what was drawn.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/UIColor.h"

namespace ui {

enum class UIImageRenderingMode { automatic, alwaysOriginal, alwaysTemplate };

// One shape as the renderer filled and/or stroked it.
struct UIImageShape {
    enum class Kind { rect, ellipse };
    Kind kind = Kind::rect;
    CGRect rect;
    std::optional<UIColor> fill;
    std::optional<UIColor> stroke;
    double lineWidth = 0;
    friend bool operator==(const UIImageShape&, const UIImageShape&) = default;
};

class UIImage;

// The variants of one image by interface style.
class UIImageAsset {
public:
    void registerImage(const std::shared_ptr<UIImage>& image, UIUserInterfaceStyle style) { images_[style] = image; }
    std::shared_ptr<UIImage> image(UIUserInterfaceStyle style) const;

private:
    std::map<UIUserInterfaceStyle, std::shared_ptr<UIImage>> images_;
};

class UIImage : public std::enable_shared_from_this<UIImage> {
public:
    static std::shared_ptr<UIImage> named(std::string name, CGSize size = {24, 24});
    static std::shared_ptr<UIImage> systemNamed(std::string name) { return named("system:" + std::move(name)); }

    std::string name;  // empty for a drawn image
    CGSize size;
    UIImageRenderingMode renderingMode = UIImageRenderingMode::automatic;
    std::vector<UIImageShape> shapes;

    std::shared_ptr<UIImage> withRenderingMode(UIImageRenderingMode mode) const;
    std::shared_ptr<UIImage> resized(CGSize newSize) const;
    // Created on first use; variants registered for other styles.
    std::shared_ptr<UIImageAsset> imageAsset();
    // The variant for the style from the asset; this image when there is none.
    std::shared_ptr<UIImage> resolved(UIUserInterfaceStyle style);
    // What the driver and the text rendering show.
    std::string description() const { return name.empty() ? "drawn image" : name; }

private:
    std::shared_ptr<UIImageAsset> asset_;
};

// The drawing context of one rendering: a current path, fill and stroke colours, line width.
class UIGraphicsImageRendererContext {
public:
    void setFillColor(const UIColor& color) { fill_ = color; }
    void setStrokeColor(const UIColor& color) { stroke_ = color; }
    void setLineWidth(double width) { lineWidth_ = width; }
    void addEllipse(const CGRect& rect) { path_.push_back({UIImageShape::Kind::ellipse, rect, std::nullopt, std::nullopt, 0}); }
    void addRect(const CGRect& rect) { path_.push_back({UIImageShape::Kind::rect, rect, std::nullopt, std::nullopt, 0}); }
    enum class DrawingMode { fill, stroke, fillStroke };
    // Draws the current path and clears it.
    void drawPath(DrawingMode mode);
    void fill(const CGRect& rect);
    const std::vector<UIImageShape>& shapes() const { return shapes_; }

private:
    std::optional<UIColor> fill_;
    std::optional<UIColor> stroke_;
    double lineWidth_ = 1;
    std::vector<UIImageShape> path_;
    std::vector<UIImageShape> shapes_;
};

class UIGraphicsImageRenderer {
public:
    explicit UIGraphicsImageRenderer(CGSize size) : size_(size) {}
    std::shared_ptr<UIImage> image(const std::function<void(UIGraphicsImageRendererContext&)>& actions) const;

private:
    CGSize size_;
};

}  // namespace ui
