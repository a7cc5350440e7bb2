/*
 * Turns an event and its data into readable text. debugDescription calls describe for the whole
 * data, which calls describe for each value, where Printer picks the format by the type held.
 */
#include "Analytics/TrackingEvent.h"

#include <sstream>

namespace kestrova {

namespace {
struct Printer {
    std::ostringstream& out;
    void operator()(const std::string& text) const { out << '"' << text << '"'; }
    void operator()(bool flag) const { out << (flag ? "true" : "false"); }
    void operator()(std::int64_t number) const { out << number; }
    // Default stream precision is six digits, so 1234567.0 prints as 1.23457e+06.
    void operator()(double number) const { out << number; }
    void operator()(const std::vector<std::string>& list) const {
        out << '[';
        for (std::size_t i = 0; i < list.size(); ++i) out << (i ? ", " : "") << '"' << list[i] << '"';
        out << ']';
    }
};
}  // namespace

std::string describe(const TrackingValue& value) {
    std::ostringstream out;
    std::visit(Printer{out}, value);
    return out.str();
}

std::string describe(const TrackingData& data) {
    std::ostringstream out;
    out << '[';
    // Keeps the separator away from the first entry; empty data gives [].
    bool first = true;
    for (const auto& [key, value] : data) {
        out << (first ? "" : ", ") << '"' << key << "\": " << describe(value);
        first = false;
    }
    out << ']';
    return out.str();
}

std::string TrackingEvent::debugDescription() const {
    // applicationBackgrounded gives "Event: mobile/application_backgrounded/v1 Data: []".
    return "Event: " + service + "/" + name + "/" + version + " Data: " + describe(data);
}

}  // namespace kestrova
