#pragma once
// The one item the share sheet receives when the student shares a job ad, an event or the link
// that opens the resume upload on the web site: the shared URL with its campaign items, the
// subject, the link preview, the activities taken off the sheet and the share's analytics event.
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "JobService/FeedboxRecoInformation.h"
#include "clients/Localization/Language.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/system/LPLinkMetadata.h"
#include "platform/ui/SystemControllers.h"

namespace kestrova {

struct JobAdModel;
struct Event;

class ActivityViewModel : public ui::UIActivityItemSource {
public:
    struct JobData {
        foundation::UUID id;
        foundation::URL url;
        std::optional<foundation::UUID> companyId;
        std::string title;
        bool isPrivateOffer = false;
        std::optional<FeedboxRecoInformation> feedboxReco;

        // None when the job ad has no page on the web site: it cannot be shared.
        static std::optional<JobData> make(const JobAdModel& jobAd);
    };

    struct EventData {
        foundation::UUID id;
        foundation::URL url;
        std::string title;

        // None when the event has no page on the web site.
        static std::optional<EventData> make(const Event& event);
    };

    // The signed-in user's profile link that opens the resume upload, in the app's language.
    struct CvdropUrl {
        foundation::UUID userId;
        Language language;
    };

    struct Activity {
        std::variant<JobData, EventData, CvdropUrl> value;

        static Activity job(JobData data) { return {std::move(data)}; }
        static Activity event(EventData data) { return {std::move(data)}; }
        static Activity cvdropUrl(foundation::UUID userId, Language language) { return {CvdropUrl{userId, language}}; }

        // The shared URL, campaign items included.
        foundation::URL url() const;
    };

    explicit ActivityViewModel(Activity activity) : activity(std::move(activity)) {}

    const Activity activity;

    // The upper-case UUID of the job, the event or the user.
    std::string id() const;
    std::vector<std::string> excludedActivityTypes() const;
    // Sends the share's analytics event (one per tap on a share button).
    void trackShare() const;

    std::any activityViewControllerPlaceholderItem(ui::UIActivityViewController&) override;
    std::any activityViewControllerItemForActivityType(ui::UIActivityViewController&,
                                                       const std::optional<std::string>& activityType) override;
    std::string activityViewControllerSubjectForActivityType(ui::UIActivityViewController&,
                                                             const std::optional<std::string>& activityType) override;
    // The rich preview of a job or event page (without campaign items); none for the resume link.
    std::optional<sysui::LPLinkMetadata> activityViewControllerLinkMetadata(ui::UIActivityViewController&) const;

    // The host of the platform's web site in the environment in force ("www.kestrova.com").
    static std::string webSiteHost();
};

}  // namespace kestrova
