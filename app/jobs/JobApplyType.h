#pragma once
// An apply request, as the apply component hands it to the job details flow: open the employer's
// page, or one of the three in-app apply screens for the job's application data.
#include <optional>

#include "app/jobs/ApplicationData.h"
#include "platform/foundation/URL.h"

namespace kestrova {

struct JobApplyType {
    enum class Kind { externalApply, twoClicksApply, fastApplyWithCoverLetter, fastApplyWithText };
    Kind kind;
    std::optional<foundation::URL> url;                  // externalApply: always http or https
    std::optional<ApplicationData> applicationData;      // the three others

    static JobApplyType externalApply(foundation::URL url) { return {Kind::externalApply, std::move(url), std::nullopt}; }
    static JobApplyType twoClicksApply(ApplicationData data) { return {Kind::twoClicksApply, std::nullopt, data}; }
    static JobApplyType fastApplyWithCoverLetter(ApplicationData data) {
        return {Kind::fastApplyWithCoverLetter, std::nullopt, data};
    }
    static JobApplyType fastApplyWithText(ApplicationData data) { return {Kind::fastApplyWithText, std::nullopt, data}; }

    bool operator==(const JobApplyType&) const = default;
};

}  // namespace kestrova
