#pragma once
// The link rows under the company header of job details: the company's open positions, events
// and news, each with its count, built once from the loaded company and never changed.
#include <cstddef>
#include <string>
#include <vector>

#include "Analytics/ContentContext.h"
#include "Analytics/TrackingEvent.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/ObservableObject.h"

namespace kestrova {

struct Company;

class JobDetailsCompanyContentViewModel : public reactive::ObservableObject {
public:
    struct ContentSectionViewModel {
        std::string title;
        std::string subTitle;
        std::string countString;  // plain decimal digits
        foundation::URL url;
        std::string accessibilityText;
        ContentContext trackingContext;
        TrackingEvent::CompanyContentType trackingContentType = TrackingEvent::CompanyContentType::activeJobAds;

        // Rows are identified by their title.
        const std::string& id() const { return title; }
        bool operator==(const ContentSectionViewModel&) const = default;
    };

    // Open positions (jobsUri), events and news (both newsUri), in this order, each only when its
    // address is present and its count at least 1. Reads localized texts and nothing else.
    JobDetailsCompanyContentViewModel(const Company& company, const ContentContext& contentContext);

    // Fixed after creation; the object never publishes a change.
    const std::vector<ContentSectionViewModel> content;

    // A tap on a row: tracks the content click, then asks the router for the in-app browser on
    // the row's address. An address that is not a web address opens nothing (and is logged).
    static void open(const ContentSectionViewModel& section);
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::JobDetailsCompanyContentViewModel::ContentSectionViewModel> {
    std::size_t operator()(const kestrova::JobDetailsCompanyContentViewModel::ContentSectionViewModel& section) const;
};
