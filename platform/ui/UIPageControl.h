#pragma once
// The row of dots under a pager: how many pages, which one shows, and the dots' colours, which
// screens set on the process-wide appearance (controls made afterwards start from it).
#include <optional>
#include <string>

#include "platform/ui/UIControl.h"

namespace ui {

struct UIPageControlAppearanceProxy {
    std::optional<UIColor> pageIndicatorTintColor;
    std::optional<UIColor> currentPageIndicatorTintColor;
    enum class BackgroundStyle { automatic, prominent, minimal };
    std::optional<BackgroundStyle> backgroundStyle;
};

class UIPageControl : public UIControl {
public:
    using BackgroundStyle = UIPageControlAppearanceProxy::BackgroundStyle;

    UIPageControl();
    std::string className() const override { return "UIPageControl"; }
    static UIPageControlAppearanceProxy& appearance();

    std::optional<UIColor> pageIndicatorTintColor;
    std::optional<UIColor> currentPageIndicatorTintColor;
    BackgroundStyle backgroundStyle = BackgroundStyle::automatic;
    bool hidesForSinglePage = false;

    int numberOfPages() const { return numberOfPages_; }
    // Negative counts as none; the current page is kept within the new count.
    void setNumberOfPages(int count);
    int currentPage() const { return currentPage_; }
    // Kept between 0 and the last page.
    void setCurrentPage(int page);

    // "page 2 of 4", what a person reads off the dots, in the language the system speaks.
    std::string pageText() const;
    // A tap on the dots' leading or trailing half: one page back or on, told as a value change;
    // false when there is no page that way or the control takes no touches.
    bool userStep(bool forward);

    CGSize intrinsicContentSize() const override { return {-1, 26}; }

private:
    int numberOfPages_ = 0;
    int currentPage_ = 0;
};

}  // namespace ui
