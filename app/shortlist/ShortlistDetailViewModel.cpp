/*
 * Turns a shortlist record into the models of the detail screen and keeps the header in step with
 * the student's answer. The constructor builds the header, the tracking context, the company and
 * description sections, and, for an offer still open to an answer, the answer block. When that
 * block reports an answer through `didRespond`, the header is rebuilt from the stored record and
 * school. A requested action waits until the screen calls `performPendingAction`.
 */
#include "app/shortlist/ShortlistDetailViewModel.h"

#include "UserProfileService/UserProfile.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"

namespace kestrova {

namespace {

foundation::Date now() {
    const auto& date = AppEnvironment::current().date;
    return date();
}

bool isAnswered(const Shortlist& shortlist) {
    return shortlist.status == Status::applied || shortlist.status == Status::dismissed;
}

std::shared_ptr<JobDetailsHeaderViewModel> header(const Shortlist& shortlist,
                                                  std::optional<JobDetailsHeaderViewModel::Data::ShorlistResponse> response,
                                                  const SchoolAutoComplete& school) {
    return std::make_shared<JobDetailsHeaderViewModel>(JobDetailsHeaderViewModel::Data::make(shortlist, response, school));
}

}  // namespace

// Gives the header's answer line, or none when the date it needs is missing: an applied offer
// needs its state update time, an open one its deadline. A refusal carries no date. Statuses other
// than applied and dismissed count as undecided.
std::optional<ShortlistDetailViewModel::ShorlistResponse> ShortlistDetailViewModel::response(const Shortlist& shortlist) {
    switch (shortlist.status) {
        case Status::applied:
            if (!shortlist.stateUpdateTime) return std::nullopt;
            return ShorlistResponse::accepted(shortlist.stateUpdateTime->date());
        case Status::dismissed: return ShorlistResponse::refused();
        default:
            if (!shortlist.applicationDeadline) return std::nullopt;
            return ShorlistResponse::undefined(shortlist.applicationDeadline->date());
    }
}

ShortlistDetailViewModel::ShortlistDetailViewModel(const Shortlist& shortlist, std::optional<ShortlistAction> requested)
    : headerViewModel(*this, nullptr),
      jobDescritpionSectionTitle(localized("job_details_job_description")),
      id(shortlist.id),
      action(requested),
      shortlist_(shortlist),
      school_([] {
          // With nobody signed in, the header gets an empty school. The value is kept because the
          // header is built a second time after an answer.
          const auto profile = signedInProfile();
          return profile ? profile->school : SchoolAutoComplete{};
      }()) {
    const auto profile = signedInProfile();
    // Replaces the null header of the initialiser list, now that the record and the school it is
    // made from are both stored.
    headerViewModel.set(header(shortlist_, response(shortlist_), school_));
    // Set before the company and description models below, which are both handed this context.
    contentContext = ContentContext{ContentContext::Content::shortlist(shortlist.id),
                                    ContentContext::Owner::company(shortlist.companyId),
                                    profile ? std::optional<foundation::UUID>(profile->school.uuid) : std::nullopt,
                                    !shortlist.privateOffer};
    if (shortlist.companyId) {
        companySectionViewModel = std::make_shared<JobDetailCompanyViewModel>(*shortlist.companyId, contentContext);
    }
    descriptionViewModel = std::make_shared<JobDescriptionViewModel>(
        JobDescriptionViewModel::JobType::shortlist(shortlist.id, shortlist.description), contentContext);
    // From here on the offer is unanswered. Returning early leaves `answerViewModel` null, which
    // both hides the bar and turns a link's action into a no-op.
    if (isAnswered(shortlist)) return;
    answerViewModel = std::make_shared<ShorlistAnswerViewModel>(shortlist.id);
    headerCancellable = answerViewModel->didRespond.sink([this](ShorlistAnswerViewModel::Answer answer) {
        // The stored record still has its old status and no time for this answer, so the response
        // is passed separately and an acceptance is dated with the current time. The handler
        // captures `this` bare: the subscription must not outlive the model.
        const auto answered = answer == ShorlistAnswerViewModel::Answer::rejected ? ShorlistResponse::refused()
                                                                                  : ShorlistResponse::accepted(now());
        headerViewModel.set(header(shortlist_, answered, school_));
    });
}

void ShortlistDetailViewModel::performPendingAction() {
    // Taken and cleared before anything else, so one request yields at most one answer: with
    // `accept` pending, the first call sends `accepted` and a second finds nothing.
    const auto pending = action;
    action.reset();
    if (!pending || !answerViewModel) return;
    answerViewModel->answer(*pending == ShortlistAction::accept ? ShorlistAnswerViewModel::Answer::accepted
                                                                : ShorlistAnswerViewModel::Answer::rejected);
}

ExpiredShortlistViewModel::ExpiredShortlistViewModel()
    : title(localized("expired_shortlist_title")),
      subtitle(localized("expired_shortlist_subtitle")),
      closeButtonTitle(localized("button_close_title")),
      didClose(didCloseSubject.eraseToAnyPublisher()) {}

}  // namespace kestrova
