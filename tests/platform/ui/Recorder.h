/*
 * Controllers built with the same log interleave their entries in it, so a test can check the
 * order of callbacks across several controllers as well as within one. An entry is the
 * controller's name, a dot and the callback, as in "a.willAppear"; the bool the callback receives
 * is not recorded.
 */
#pragma once
// A controller that writes its life-cycle callbacks into a shared log.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/UIViewController.h"

namespace uitest {

using Log = std::shared_ptr<std::vector<std::string>>;

class RecordingController : public ui::UIViewController {
public:
    RecordingController(std::string name, Log log) : name_(std::move(name)), log_(std::move(log)) {}
    static std::shared_ptr<RecordingController> make(std::string name, Log log) {
        return std::make_shared<RecordingController>(std::move(name), std::move(log));
    }
    void viewDidLoad() override { log_->push_back(name_ + ".didLoad"); }
    void viewWillAppear(bool) override { log_->push_back(name_ + ".willAppear"); }
    void viewDidAppear(bool) override { log_->push_back(name_ + ".didAppear"); }
    void viewWillDisappear(bool) override { log_->push_back(name_ + ".willDisappear"); }
    void viewDidDisappear(bool) override { log_->push_back(name_ + ".didDisappear"); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    Log log_;
};

// Starts empty and is never null, which the callbacks rely on because they dereference the log
// unchecked.
inline Log makeLog() { return std::make_shared<std::vector<std::string>>(); }

}  // namespace uitest
