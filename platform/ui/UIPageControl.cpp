/*
 * Holds a page count and a current page, and keeps the page within the count whenever either is
 * set. New controls copy their colours and background style from a shared proxy.
 */
#include "platform/ui/UIPageControl.h"

#include <algorithm>

#include "platform/ui/SystemTexts.h"

namespace ui {

UIPageControlAppearanceProxy& UIPageControl::appearance() {
    static UIPageControlAppearanceProxy proxy;
    return proxy;
}

UIPageControl::UIPageControl() {
    const auto& proxy = appearance();
    pageIndicatorTintColor = proxy.pageIndicatorTintColor;
    currentPageIndicatorTintColor = proxy.currentPageIndicatorTintColor;
    backgroundStyle = proxy.backgroundStyle.value_or(BackgroundStyle::automatic);
}

void UIPageControl::setNumberOfPages(int count) {
    numberOfPages_ = std::max(0, count);
    // Clamps again under the new count: page 4 of 5 becomes page 1 when two remain.
    setCurrentPage(currentPage_);
}

// Pages count from 0. The inner max keeps the range valid with no pages, giving page 0.
void UIPageControl::setCurrentPage(int page) { currentPage_ = std::clamp(page, 0, std::max(0, numberOfPages_ - 1)); }

std::string UIPageControl::pageText() const {
    return pageOfPages(static_cast<std::size_t>(currentPage_) + 1, static_cast<std::size_t>(numberOfPages_));
}

// Only this step sends valueChanged; the setters are silent.
bool UIPageControl::userStep(bool forward) {
    if (!isEnabled || !isUserInteractionEnabled || isHidden) return false;
    const int next = currentPage_ + (forward ? 1 : -1);
    if (next < 0 || next >= numberOfPages_) return false;
    currentPage_ = next;
    sendActions(UIControlEvents::valueChanged);
    return true;
}

}  // namespace ui
