#pragma once
#include <string>

namespace ui {

enum class UIUserInterfaceStyle { unspecified, light, dark };

// A colour with a name that tells where it came from ("design 19", "clear"), so a test
// can read back which colour a screen chose; the components are what a drawing would use.
struct UIColor {
    std::string name;
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;

    static UIColor clear() { return {"clear", 0, 0, 0, 0}; }
    static UIColor white() { return {"white", 1, 1, 1, 1}; }
    static UIColor black() { return {"black", 0, 0, 0, 1}; }
    static UIColor systemBackground() { return {"systemBackground", 1, 1, 1, 1}; }
    friend bool operator==(const UIColor&, const UIColor&) = default;
};

}  // namespace ui
