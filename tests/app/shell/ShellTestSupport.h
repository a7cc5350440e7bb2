#pragma once
// Doubles shared by the shell's tests: an analytics recorder.
#include <mutex>
#include <string>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"

namespace shelltest {

class TrackingRecorder : public kestrova::NoAnalytics {
public:
    void track(const kestrova::TrackingEvent& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    void resetTraits() override {
        std::lock_guard lock(mutex_);
        ++resets_;
    }
    std::vector<kestrova::TrackingEvent> named(const std::string& name) const {
        std::lock_guard lock(mutex_);
        std::vector<kestrova::TrackingEvent> found;
        for (const auto& event : events_) {
            if (event.name == name) found.push_back(event);
        }
        return found;
    }
    int resets() const {
        std::lock_guard lock(mutex_);
        return resets_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<kestrova::TrackingEvent> events_;
    int resets_ = 0;
};

}  // namespace shelltest
