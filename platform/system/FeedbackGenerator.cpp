/*
 * Turns each haptic request into a HapticEvent in one process-wide recorder; nothing here drives a
 * device. The generators call the local record helper, which adds the main queue's current time
 * and passes the event on. HapticRecorder guards its list with a mutex, so generators and readers
 * may work on different threads.
 */
#include "platform/system/FeedbackGenerator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/dispatch/DispatchQueue.h"

namespace sysui {

namespace {
// Events without a strength of their own, prepare calls among them, carry intensity 1.
void record(std::string generator, std::string kind, std::string style, double intensity = 1) {
    HapticRecorder::shared().record(
        {std::move(generator), std::move(kind), std::move(style), intensity, dispatch::DispatchQueue::main().now()});
}
}  // namespace

std::string toString(UIImpactFeedbackStyle style) {
    switch (style) {
        case UIImpactFeedbackStyle::light: return "light";
        case UIImpactFeedbackStyle::medium: return "medium";
        case UIImpactFeedbackStyle::heavy: return "heavy";
        case UIImpactFeedbackStyle::soft: return "soft";
        case UIImpactFeedbackStyle::rigid: return "rigid";
    }
    return "medium";
}

std::string toString(UINotificationFeedbackType type) {
    switch (type) {
        case UINotificationFeedbackType::success: return "success";
        case UINotificationFeedbackType::warning: return "warning";
        case UINotificationFeedbackType::error: return "error";
    }
    return "success";
}

HapticRecorder& HapticRecorder::shared() {
    static HapticRecorder recorder;
    return recorder;
}

// Returns a copy made under the lock, so a caller can walk it while new events are recorded.
std::vector<HapticEvent> HapticRecorder::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

void HapticRecorder::clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

void HapticRecorder::record(HapticEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

void UIImpactFeedbackGenerator::prepare() { record("impact", "prepare", toString(style_)); }

void UIImpactFeedbackGenerator::impactOccurred() { impactOccurred(1); }

void UIImpactFeedbackGenerator::impactOccurred(double intensity) {
    // NaN has to be caught first: its comparisons are false, so clamp would pass it through
    // unchanged. Other values are pulled into 0 to 1, so 1.7 is recorded as 1 and -0.2 as 0.
    if (std::isnan(intensity)) throw std::invalid_argument("An impact intensity must be a number");
    record("impact", "feedback", toString(style_), std::clamp(intensity, 0.0, 1.0));
}

void UINotificationFeedbackGenerator::prepare() { record("notification", "prepare", ""); }

void UINotificationFeedbackGenerator::notificationOccurred(UINotificationFeedbackType type) {
    record("notification", "feedback", toString(type));
}

void UISelectionFeedbackGenerator::prepare() { record("selection", "prepare", ""); }

void UISelectionFeedbackGenerator::selectionChanged() { record("selection", "feedback", ""); }

}  // namespace sysui
