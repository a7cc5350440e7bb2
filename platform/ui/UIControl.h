#pragma once
// Controls: targets and actions per event, states (enabled, selected, highlighted), buttons
// with a title and an image per state, and the progress bar.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace ui {

// Event bits, as on the platform.
namespace UIControlEvents {
inline constexpr unsigned touchDown = 1u << 0;
inline constexpr unsigned touchUpInside = 1u << 6;
inline constexpr unsigned valueChanged = 1u << 12;
inline constexpr unsigned primaryActionTriggered = 1u << 13;
inline constexpr unsigned editingDidBegin = 1u << 16;
inline constexpr unsigned editingChanged = 1u << 17;
inline constexpr unsigned editingDidEnd = 1u << 18;
inline constexpr unsigned editingDidEndOnExit = 1u << 19;
}  // namespace UIControlEvents

enum class UIControlState { normal, highlighted, disabled, selected };

class UIControl : public UIView {
public:
    std::string className() const override { return "UIControl"; }

    bool isEnabled = true;
    bool isSelected = false;
    bool isHighlighted = false;
    // The pressed state as the user's touch sets it; subclasses restyle themselves here.
    virtual void setHighlighted(bool highlighted) { isHighlighted = highlighted; }
    UIControlState state() const;

    // The target is held weakly, as on the platform: its action stops when it goes.
    void addTarget(const std::shared_ptr<void>& target, std::function<void(UIControl&)> action, unsigned events);
    // An action owned by the control itself.
    void addAction(std::function<void(UIControl&)> action, unsigned events);
    void removeTargets(const std::shared_ptr<void>& target);
    void sendActions(unsigned events);

    // The user's tap: highlighted while down, touch-up-inside on release. False when the
    // control does not take touches (disabled, hidden or without interaction).
    bool userTap();

private:
    struct Target {
        std::weak_ptr<void> target;
        bool owned = false;
        std::function<void(UIControl&)> action;
        unsigned events = 0;
    };
    std::vector<Target> targets_;
};

enum class UIButtonType { custom, system };

class UIButton : public UIControl {
public:
    explicit UIButton(UIButtonType type = UIButtonType::system) : buttonType(type) {}
    static std::shared_ptr<UIButton> make(UIButtonType type = UIButtonType::system) {
        return std::make_shared<UIButton>(type);
    }
    std::string className() const override { return "UIButton"; }

    const UIButtonType buttonType;
    // Per state; a state without its own falls back to the normal one.
    void setTitle(std::optional<std::string> title, UIControlState state);
    std::optional<std::string> title(UIControlState state) const;
    std::optional<std::string> currentTitle() const { return title(state()); }
    void setImage(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> image(UIControlState state) const;
    std::shared_ptr<UIImage> currentImage() const { return image(state()); }
    void setTitleColor(UIColor color, UIControlState state) { titleColors_[state] = std::move(color); }
    std::optional<UIColor> titleColor(UIControlState state) const;

    UIEdgeInsets contentEdgeInsets;
    UIEdgeInsets titleEdgeInsets;
    UIEdgeInsets imageEdgeInsets;
    std::string titleFont;

    // The title label and image view, created on first use and kept in step with the state.
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    CGSize intrinsicContentSize() const override;
    CGSize sizeThatFits(CGSize) const override { return intrinsicContentSize(); }
    // Sizes the title label and image view to their content, image first; subclasses may
    // then move them with the edge insets.
    void layoutSubviews() override;

private:
    std::map<UIControlState, std::optional<std::string>> titles_;
    std::map<UIControlState, std::shared_ptr<UIImage>> images_;
    std::map<UIControlState, UIColor> titleColors_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
};

class UIProgressView : public UIView {
public:
    enum class Style { defaultStyle, bar };
    explicit UIProgressView(Style style = Style::defaultStyle) : progressViewStyle(style) {
        isUserInteractionEnabled = false;
    }
    std::string className() const override { return "UIProgressView"; }

    const Style progressViewStyle;
    std::optional<UIColor> progressTintColor;
    std::optional<UIColor> trackTintColor;
    // Kept between 0 and 1 (a nan counts as 0).
    double progress() const { return progress_; }
    void setProgress(double value, bool animated = false);
    CGSize intrinsicContentSize() const override { return {-1, progressViewStyle == Style::bar ? 2.5 : 4}; }

private:
    double progress_ = 0;
};

}  // namespace ui
