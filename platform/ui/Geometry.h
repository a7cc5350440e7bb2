#pragma once
// Plain geometry values shared by the UI object model and the declarative views.
#include <algorithm>
#include <optional>

namespace ui {

struct CGPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const CGPoint&, const CGPoint&) = default;
};

struct CGSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const CGSize&, const CGSize&) = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;
    friend bool operator==(const CGRect&, const CGRect&) = default;

    double minX() const { return origin.x; }
    double midX() const { return origin.x + size.width / 2; }
    double maxX() const { return origin.x + size.width; }
    double minY() const { return origin.y; }
    double midY() const { return origin.y + size.height / 2; }
    double maxY() const { return origin.y + size.height; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    CGRect offsetBy(double dx, double dy) const { return {{origin.x + dx, origin.y + dy}, size}; }
    bool contains(CGPoint p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // The common part; nothing when the two do not overlap.
    std::optional<CGRect> intersection(const CGRect& other) const {
        double x0 = std::max(minX(), other.minX()), x1 = std::min(maxX(), other.maxX());
        double y0 = std::max(minY(), other.minY()), y1 = std::min(maxY(), other.maxY());
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        return CGRect{{x0, y0}, {x1 - x0, y1 - y0}};
    }
};

struct UIEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const UIEdgeInsets&, const UIEdgeInsets&) = default;

    UIEdgeInsets operator+(const UIEdgeInsets& o) const {
        return {top + o.top, left + o.left, bottom + o.bottom, right + o.right};
    }
    CGRect inset(const CGRect& r) const {
        return {{r.origin.x + left, r.origin.y + top},
                {std::max(0.0, r.size.width - left - right), std::max(0.0, r.size.height - top - bottom)}};
    }
};

// An affine transform as a view records it (a, b, c, d, tx, ty).
struct CGAffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    friend bool operator==(const CGAffineTransform&, const CGAffineTransform&) = default;

    static CGAffineTransform identity() { return {}; }
    static CGAffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static CGAffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    bool isIdentity() const { return *this == identity(); }
};

// The screen every window and geometry reader reports unless a test sets another.
inline constexpr CGSize kDefaultScreenSize{390, 844};
// A phone with a notch: the status bar area on top, the home indicator below.
inline constexpr UIEdgeInsets kDefaultSafeAreaInsets{47, 0, 34, 0};

}  // namespace ui
