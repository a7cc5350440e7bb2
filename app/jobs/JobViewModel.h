#pragma once
// The ready-made texts of one job card, shared by every job list: the feed's job ad and shortlist
// cards, the search and saved lists and the applied list. Computed once when the card is built
// and never refreshed (a card kept on screen keeps the publication phrase of its creation).
#include <optional>
#include <string>

#include "JobService/JobListRecords.h"
#include "platform/foundation/URL.h"

namespace kestrova {

struct JobAdModel;
struct JobAdData;
struct Shortlist;

struct JobViewModel {
    // Whether the offer is reserved to the student's school.
    class OfferVisibility {
    public:
        enum class Kind { privateOffer, publicOffer };

        // The school's career-centre logo (absent without a signed-in profile) and the exclusivity text.
        static OfferVisibility privateOffer(std::optional<foundation::URL> carrerCenterLogoURL, std::string title) {
            return OfferVisibility(Kind::privateOffer, std::move(carrerCenterLogoURL), std::move(title));
        }
        static OfferVisibility publicOffer() { return OfferVisibility(Kind::publicOffer, std::nullopt, {}); }

        Kind kind() const { return kind_; }
        bool isPrivate() const { return kind_ == Kind::privateOffer; }
        const std::optional<foundation::URL>& carrerCenterLogoURL() const { return carrerCenterLogoURL_; }
        const std::string& title() const { return title_; }
        bool operator==(const OfferVisibility&) const = default;

    private:
        OfferVisibility(Kind kind, std::optional<foundation::URL> url, std::string title)
            : kind_(kind), carrerCenterLogoURL_(std::move(url)), title_(std::move(title)) {}
        Kind kind_;
        std::optional<foundation::URL> carrerCenterLogoURL_;
        std::string title_;
    };

    std::optional<foundation::URL> companyLogoUrl;
    std::string title;
    std::string companyName;
    std::string locations;
    std::string contractType;
    std::string placeholderImageName;
    OfferVisibility offerVisibility = OfferVisibility::publicOffer();
    std::optional<std::string> publicationDate;
    std::optional<std::string> matchingCriteria;
    std::optional<std::string> applyTag;
    std::optional<std::string> partnerTag;
    bool isSperatorVisible = false;
    std::optional<std::string> applicationDate;

    bool operator==(const JobViewModel&) const = default;

    // The card of a job ad of the feed, search or saved list: publication phrase, matching-criteria
    // text (only the match count of the data is read), apply and partner tags, separator always shown.
    static JobViewModel make(const JobAdModel& jobAd, const JobAdData& jobAdData);
    // A shortlist offer of the feed: no footer text, no separator.
    static JobViewModel make(const Shortlist& shortlist);
    // An entry of the applied list: apply and partner tags of a job ad, and the application date.
    static JobViewModel make(const AppliedJobsList::JobWrapper& appliedJob);
    // The value itself; the separator shows when a footer text other than the partner tag is present.
    static JobViewModel make(std::optional<foundation::URL> companyLogoUrl, std::string title, std::string companyName,
                             std::string locations, std::string contractType, OfferVisibility offerVisibility,
                             std::optional<std::string> publicationDate, std::optional<std::string> matchingCriteria,
                             std::optional<std::string> applyTag, std::optional<std::string> partnerTag,
                             std::optional<std::string> applicationDate);
};

}  // namespace kestrova
