#pragma once
// What a tracked screen or action is about: the content, who publishes it, its school and
// whether it is public.
#include <optional>

#include "Analytics/TrackingValue.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct ContentContext {
    struct Content {
        enum class Case { jobOffer, shortlist, event, none };
        Case kind = Case::none;
        std::optional<foundation::UUID> id;  // present for every case but none

        static Content jobOffer(foundation::UUID id) { return {Case::jobOffer, id}; }
        static Content shortlist(foundation::UUID id) { return {Case::shortlist, id}; }
        static Content event(foundation::UUID id) { return {Case::event, id}; }
        static Content none() { return {}; }
        TrackingData trackingData() const;
        bool operator==(const Content&) const = default;
    };
    struct Owner {
        enum class Case { company, school, none };
        Case kind = Case::none;
        std::optional<foundation::UUID> id;

        static Owner company(std::optional<foundation::UUID> id) { return {Case::company, id}; }
        static Owner school(std::optional<foundation::UUID> id) { return {Case::school, id}; }
        static Owner none() { return {}; }
        TrackingData trackingData() const;
        bool operator==(const Owner&) const = default;
    };

    Content content;
    Owner owner;
    std::optional<foundation::UUID> schoolId;
    std::optional<bool> isPublic;

    // "school_id" only for content known to be private.
    TrackingData trackingData() const;
    bool operator==(const ContentContext&) const = default;
};

}  // namespace kestrova
