#pragma once
// Plain geometry values shared by the UI object model and the declarative views.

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
};

// The screen every window and geometry reader reports unless a test sets another.
inline constexpr CGSize kDefaultScreenSize{390, 844};

}  // namespace ui
