/*
 * Flattens a content context into event entries, leaving out what is unknown instead of sending
 * blanks.
 */
#include "Analytics/ContentContext.h"

namespace kestrova {

TrackingData ContentContext::Content::trackingData() const {
    if (kind == Case::none || !id) return {};
    const char* type = kind == Case::jobOffer ? "job_offer" : kind == Case::shortlist ? "shortlist" : "event";
    return {{"content_id", id->uuidString()}, {"content_type", std::string(type)}};
}

TrackingData ContentContext::Owner::trackingData() const {
    // Unlike content, an owner without an id still sends its type.
    if (kind == Case::none) return {};
    TrackingData data{{"owner_type", std::string(kind == Case::company ? "company" : "school")}};
    if (id) data["owner_id"] = id->uuidString();
    return data;
}

TrackingData ContentContext::trackingData() const {
    TrackingData data = content.trackingData();
    const auto ownerData = owner.trackingData();
    data.insert(ownerData.begin(), ownerData.end());
    if (isPublic) data["is_public"] = *isPublic;
    // With a school id set, isPublic false sends both is_public and school_id, true sends
    // is_public alone, and unset sends neither.
    if (schoolId && isPublic && !*isPublic) data["school_id"] = schoolId->uuidString();
    return data;
}

}  // namespace kestrova
