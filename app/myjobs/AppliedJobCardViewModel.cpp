/*
 * Builds the models behind the cards of the applied list and settles where a tap on one goes.
 * `make` derives the card's texts and id from the wrapper and keeps the wrapper itself, because
 * `didSelect` needs it again at tap time. Job ads leave through the subject the list handed in,
 * while shortlists go straight to the router. `placeholder` runs a sample ad through the same
 * path, so loading cards have the same shape as real ones.
 */
#include "app/myjobs/AppliedJobCardViewModel.h"

#include "NavigationRouter/NavigationRouter.h"
#include "app/core/AppEnvironment.h"

namespace kestrova {

namespace {

// The sample behind the placeholder cards: only the shapes of its texts are seen (redacted).
JobAdModel appliedSampleJobAd() {
    const auto logo = foundation::URL::fromString("https://cdn.kestrova.test/logos/sample.png");
    return JobAdModel::Mock::build(
        "Sample company", "Internship", ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1700000000)), "Paris",
        foundation::URL::fromString("https://www.kestrova.test/en/job-offers/sample"), "Sample job offer title",
        foundation::UUID::random(), "6 months", false, ProtobufTimestamp(foundation::Date::fromTimeIntervalSince1970(1704067200)), std::nullopt,
        std::string("Programming"), std::nullopt, foundation::URL::fromString("https://www.kestrova.test/en/companies/sample"),
        std::string("Large company"), logo, foundation::UUID::fromString("5A3C1E9B-7D2F-4B8A-9C61-0E4F2D7A1B35"), {},
        std::nullopt, std::nullopt, {Location{"France", std::nullopt, std::string("Paris"), std::nullopt}});
}

}  // namespace

AppliedJobCardViewModel::AppliedJobCardViewModel(Token, JobViewModel texts, foundation::UUID cardId,
                                                 reactive::PassthroughSubject<JobWrapper> didSelect, JobWrapper item)
    : jobViewModel(std::move(texts)),
      id(cardId), wrapper(std::move(item)), didSelectPublisher(std::move(didSelect)) {}

std::shared_ptr<AppliedJobCardViewModel> AppliedJobCardViewModel::make(
    const JobWrapper& wrapper, reactive::PassthroughSubject<JobWrapper> didSelectPublisher) {
    // std::make_shared needs a public constructor; the private `Token` type keeps code outside the
    // class from calling it that way, so cards come from `make`.
    return std::make_shared<AppliedJobCardViewModel>(Token{}, JobViewModel::make(wrapper), wrapper.id(),
                                                     std::move(didSelectPublisher), wrapper);
}

std::shared_ptr<AppliedJobCardViewModel> AppliedJobCardViewModel::placeholder() {
    // The subject is a new one without subscribers, so a tap on a placeholder opens nothing.
    return make(JobWrapper::jobAd(appliedSampleJobAd()), reactive::PassthroughSubject<JobWrapper>());
}

void AppliedJobCardViewModel::didSelect() {
    // The return below keeps a shortlist off the subject, so one tap leads to one destination.
    if (auto shortlist = wrapper.shortlist()) {
        const auto& router = AppEnvironment::current().router;
        router->navigate(NavigationAction::shortlist(ShortlistRoutingData::object(*shortlist), std::nullopt));
        return;
    }
    didSelectPublisher.send(wrapper);
}

}  // namespace kestrova
