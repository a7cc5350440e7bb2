/*
 * Runs control actions by event bit and keeps a button's label and image view in line with its
 * state. A tap goes through userTap to sendActions, which calls the registered entries that match.
 * Button content is stored per state, looked up through state(), and put into the subviews by the
 * setters and again at layout, which is when a changed state shows.
 */
#include "platform/ui/UIControl.h"

#include <algorithm>
#include <cmath>

namespace ui {

// The order decides when several flags are set: a selected control being pressed is highlighted,
// and a disabled one is disabled whatever else holds.
UIControlState UIControl::state() const {
    if (!isEnabled) return UIControlState::disabled;
    if (isHighlighted) return UIControlState::highlighted;
    if (isSelected) return UIControlState::selected;
    return UIControlState::normal;
}

void UIControl::addTarget(const std::shared_ptr<void>& target, std::function<void(UIControl&)> action, unsigned events) {
    targets_.push_back({target, false, std::move(action), events});
}

void UIControl::addAction(std::function<void(UIControl&)> action, unsigned events) {
    // The owned flag marks an entry without a target, whose empty weak pointer would otherwise
    // look expired to sendActions.
    targets_.push_back({{}, true, std::move(action), events});
}

void UIControl::removeTargets(const std::shared_ptr<void>& target) {
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                  [&](const Target& t) {
                                      // Compares ownership in both directions, which needs no lock
                                      // and so works for an expired target too. Owned entries are
                                      // excluded, since their empty pointer would match a null
                                      // target.
                                      return !t.owned && !t.target.owner_before(target) && !target.owner_before(t.target);
                                  }),
                   targets_.end());
}

void UIControl::sendActions(unsigned events) {
    // Keeps a shared control alive if an action drops its last owner.
    auto keep = weak_from_this().lock();
    // Actions may add or remove targets; the copy keeps the loop valid, and such changes count
    // from the next send.
    auto targets = targets_;
    for (auto& t : targets) {
        if (!(t.events & events) || !t.action) continue;
        if (!t.owned && t.target.expired()) continue;
        t.action(*this);
    }
}

bool UIControl::userTap() {
    if (!isEnabled || isHidden || !isUserInteractionEnabled) return false;
    setHighlighted(true);
    sendActions(UIControlEvents::touchDown);
    // Cleared before the release is sent, so those actions see the control no longer pressed. The
    // two release bits go in one send, so an entry registered for both runs once.
    setHighlighted(false);
    sendActions(UIControlEvents::touchUpInside | UIControlEvents::primaryActionTriggered);
    return true;
}

void UIButton::setTitle(std::optional<std::string> title, UIControlState state) {
    titles_[state] = std::move(title);
    if (titleLabel_) titleLabel_->text = currentTitle().value_or("");
}

std::optional<std::string> UIButton::title(UIControlState state) const {
    // A state stored with no title counts as missing and falls back to normal; images do the same.
    if (auto it = titles_.find(state); it != titles_.end() && it->second) return it->second;
    if (auto it = titles_.find(UIControlState::normal); it != titles_.end()) return it->second;
    return std::nullopt;
}

void UIButton::setImage(std::shared_ptr<UIImage> image, UIControlState state) {
    images_[state] = std::move(image);
    if (imageView_) imageView_->image = currentImage();
}

std::shared_ptr<UIImage> UIButton::image(UIControlState state) const {
    if (auto it = images_.find(state); it != images_.end() && it->second) return it->second;
    if (auto it = images_.find(UIControlState::normal); it != images_.end()) return it->second;
    return nullptr;
}

std::optional<UIColor> UIButton::titleColor(UIControlState state) const {
    if (auto it = titleColors_.find(state); it != titleColors_.end()) return it->second;
    if (auto it = titleColors_.find(UIControlState::normal); it != titleColors_.end()) return it->second;
    return std::nullopt;
}

std::shared_ptr<UILabel> UIButton::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = std::make_shared<UILabel>();
        titleLabel_->text = currentTitle().value_or("");
        addSubview(titleLabel_);
    }
    return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<UIImageView>();
        imageView_->image = currentImage();
        addSubview(imageView_);
    }
    return imageView_;
}

CGSize UIButton::intrinsicContentSize() const {
    double width = contentEdgeInsets.left + contentEdgeInsets.right, height = 0;
    if (auto t = currentTitle(); t && !t->empty()) {
        // Measured with a temporary label, so that asking for the size does not create the title
        // label.
        UILabel probe;
        probe.text = *t;
        auto s = probe.intrinsicContentSize();
        width += s.width;
        height = std::max(height, s.height);
    }
    if (auto i = currentImage()) {
        width += i->size.width;
        height = std::max(height, i->size.height);
    }
    return {width, height + contentEdgeInsets.top + contentEdgeInsets.bottom};
}

void UIButton::layoutSubviews() {
    double x = contentEdgeInsets.left;
    auto image = currentImage();
    auto title = currentTitle().value_or("");
    // No image view is made for a button without an image, but an existing one is still updated,
    // so a removed image disappears. The title below follows the same rule.
    if (image || imageView_) {
        auto iv = imageView();
        iv->image = image;
        CGSize s = image ? image->size : CGSize{};
        // Centred vertically: an image 20 high in a button 44 high gets y = 12. With a left inset
        // of 10 and a width of 24, the title starts at x = 34.
        iv->frame = CGRect{{x, (frame.height() - s.height) / 2}, s};
        x += s.width;
    }
    if (!title.empty() || titleLabel_) {
        auto label = titleLabel();
        label->text = title;
        auto s = label->intrinsicContentSize();
        label->frame = CGRect{{x, (frame.height() - s.height) / 2}, s};
    }
}

void UIProgressView::setProgress(double value, bool /*animated*/) {
    // The nan test is needed because clamp returns nan unchanged; 1.4 becomes 1 and -0.2 becomes
    // 0.
    progress_ = std::isnan(value) ? 0 : std::clamp(value, 0.0, 1.0);
}

}  // namespace ui
