#pragma once
// Haptic feedback generators. There is no actuator here: every prepare and every feedback is
// recorded, in order, with the main queue's clock, for the driver and tests.
#include <mutex>
#include <string>
#include <vector>

namespace sysui {

enum class UIImpactFeedbackStyle { light, medium, heavy, soft, rigid };
enum class UINotificationFeedbackType { success, warning, error };

struct HapticEvent {
    std::string generator;  // "impact", "notification", "selection"
    std::string kind;       // "prepare" or "feedback"
    std::string style;      // the impact style or notification type; "" for selection
    double intensity = 1;   // impacts: 0...1
    double time = 0;        // main-queue clock
    bool operator==(const HapticEvent&) const = default;
};

class HapticRecorder {
public:
    static HapticRecorder& shared();
    std::vector<HapticEvent> events() const;
    void clear();
    void record(HapticEvent event);

private:
    mutable std::mutex mutex_;
    std::vector<HapticEvent> events_;
};

class UIImpactFeedbackGenerator {
public:
    explicit UIImpactFeedbackGenerator(UIImpactFeedbackStyle style = UIImpactFeedbackStyle::medium) : style_(style) {}
    void prepare();
    void impactOccurred();
    // Throws std::invalid_argument for an intensity that is not a number; others are held to 0...1.
    void impactOccurred(double intensity);

private:
    UIImpactFeedbackStyle style_;
};

class UINotificationFeedbackGenerator {
public:
    void prepare();
    void notificationOccurred(UINotificationFeedbackType type);
};

class UISelectionFeedbackGenerator {
public:
    void prepare();
    void selectionChanged();
};

std::string toString(UIImpactFeedbackStyle style);
std::string toString(UINotificationFeedbackType type);

}  // namespace sysui
