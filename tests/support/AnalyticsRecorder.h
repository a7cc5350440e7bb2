/*
 * Keeps what the app sends in three separate stores under one mutex: the events, the trait updates
 * and a count of the resets. Order holds within the events and within the traits, but nothing
 * relates one store to another. The readers return copies made under the lock, so a test can go
 * through a result while other threads go on recording.
 */
#pragma once
// The analytics of a test: every event, trait and reset the app sends, kept in order. Thread-safe:
// service chains run their side effects on the network's response queue.
//
//     auto tracking = std::make_shared<testsupport::AnalyticsRecorder>();
//     env().analytics = tracking;
//     ... tracking->named("screen_viewed") ...
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"

namespace testsupport {

class AnalyticsRecorder : public kestrova::NoAnalytics {
public:
    void track(const kestrova::TrackingEvent& event) override {
        std::lock_guard lock(mutex_);
        events_.push_back(event);
    }
    void update(kestrova::AnalyticsTraits trait, const std::string& value) override {
        std::lock_guard lock(mutex_);
        traits_.emplace_back(trait, value);
    }
    // Only counts the call: the updates recorded before it stay in traits_, so a test can still
    // read what was set before a reset.
    void resetTraits() override {
        std::lock_guard lock(mutex_);
        ++resets_;
    }

    std::vector<kestrova::TrackingEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<std::string> eventNames() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> names;
        for (const auto& event : events_) names.push_back(event.name);
        return names;
    }
    // Matches the whole name exactly, repeats included, and returns an empty vector when nothing
    // matches.
    std::vector<kestrova::TrackingEvent> named(const std::string& name) const {
        std::lock_guard lock(mutex_);
        std::vector<kestrova::TrackingEvent> found;
        for (const auto& event : events_) {
            if (event.name == name) found.push_back(event);
        }
        return found;
    }
    std::vector<std::pair<kestrova::AnalyticsTraits, std::string>> traits() const {
        std::lock_guard lock(mutex_);
        return traits_;
    }
    int resets() const {
        std::lock_guard lock(mutex_);
        return resets_;
    }
    // Drops the events only; the traits and the reset count carry on.
    void clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<kestrova::TrackingEvent> events_;
    std::vector<std::pair<kestrova::AnalyticsTraits, std::string>> traits_;
    int resets_ = 0;
};

}  // namespace testsupport
