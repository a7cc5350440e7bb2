#pragma once
// The banner above a job ad that was applied to or has expired, and its full-width view.
#include <string>

#include "platform/foundation/Date.h"

namespace views {
class Node;
}

namespace kestrova {

class MessageBannerComponentViewModel {
public:
    enum class Kind { jobApplied, jobArchived };

    static MessageBannerComponentViewModel jobApplied(foundation::Date applicationDate) {
        return {Kind::jobApplied, applicationDate};
    }
    static MessageBannerComponentViewModel jobArchived() { return {Kind::jobArchived, {}}; }

    Kind kind() const { return kind_; }
    // jobApplied: the day of the application.
    foundation::Date date() const { return date_; }
    // Localized on each read, in the environment's language.
    std::string title() const;

    // The same case, and for jobApplied the same date.
    bool operator==(const MessageBannerComponentViewModel& other) const {
        return kind_ == other.kind_ && (kind_ == Kind::jobArchived || date_ == other.date_);
    }

private:
    MessageBannerComponentViewModel(Kind kind, foundation::Date date) : kind_(kind), date_(date) {}
    Kind kind_;
    foundation::Date date_;
};

}  // namespace kestrova
