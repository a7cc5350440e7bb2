#pragma once
// A modal alert described by a value: a title, an optional message and up to two buttons, each
// with a role and an optional action. A view model publishes an optional one; the screen's alert
// presenter shows it and sets it back to none when it goes. Texts are already localized.
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

class AlertButtonViewModel {
public:
    enum class Kind { defaultButton = 0, cancel = 1, destructive = 2 };

    static AlertButtonViewModel defaultButton(std::string title, std::function<void()> action = nullptr) {
        return {Kind::defaultButton, std::move(title), std::move(action)};
    }
    static AlertButtonViewModel cancel(std::string title, std::function<void()> action = nullptr) {
        return {Kind::cancel, std::move(title), std::move(action)};
    }
    static AlertButtonViewModel destructive(std::string title, std::function<void()> action = nullptr) {
        return {Kind::destructive, std::move(title), std::move(action)};
    }

    Kind kind() const { return kind_; }
    const std::string& title() const { return title_; }
    // Always callable: a button made without an action does nothing.
    std::function<void()> action() const;

    // The button whose answer is the only way on (an alert that only acknowledges): its action runs
    // once the alert has gone, whichever way, answered or taken down unanswered with its screen (a
    // link), so the flow waiting on it is never left without a way on.
    AlertButtonViewModel goesOnWhenTakenDown() const {
        auto copy = *this;
        copy.goesOnWhenTakenDown_ = true;
        return copy;
    }
    bool runsWhenTakenDown() const { return goesOnWhenTakenDown_; }

private:
    AlertButtonViewModel(Kind kind, std::string title, std::function<void()> action)
        : kind_(kind), title_(std::move(title)), action_(std::move(action)) {}
    Kind kind_;
    std::string title_;
    std::function<void()> action_;
    bool goesOnWhenTakenDown_ = false;
};

struct AlertViewModel {
    std::string title;
    std::optional<std::string> message;
    std::optional<AlertButtonViewModel> primaryButton;
    std::optional<AlertButtonViewModel> secondaryButton;

    // The identity: the title followed directly by the message, when there is one.
    std::string id() const { return title + message.value_or(""); }
};

}  // namespace kestrova
