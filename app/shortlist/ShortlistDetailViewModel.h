#pragma once
// Everything the shortlist detail screen shows: the job header with the student's answer, the
// company block, the description and, while the offer is unanswered, the answer block; and an
// answer that the opening link asked for, performed once, at the screen's first appearance.
//
// The student's school is read once, when the model is made: a session without a profile (a
// logout meanwhile) gives an empty school and no school id, and nothing fails.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "NavigationRouter/NavigationAction.h"
#include "app/jobdetails/JobDescriptionViewModel.h"
#include "app/jobdetails/JobDetailCompanyViewModel.h"
#include "app/jobdetails/JobDetailsHeaderViewModel.h"
#include "app/shortlist/ShorlistAnswerViewModel.h"
#include "models/SharedModels/SchoolAutoComplete.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class ShortlistDetailViewModel : public reactive::ObservableObject {
public:
    using ShorlistResponse = JobDetailsHeaderViewModel::Data::ShorlistResponse;

    ShortlistDetailViewModel(const Shortlist& shortlist, std::optional<ShortlistAction> action);

    // The answer the header shows for an offer as the server sent it.
    static std::optional<ShorlistResponse> response(const Shortlist& shortlist);

    reactive::Published<std::shared_ptr<JobDetailsHeaderViewModel>> headerViewModel;
    std::shared_ptr<JobDetailCompanyViewModel> companySectionViewModel;  // none without a company id
    std::shared_ptr<ShorlistAnswerViewModel> answerViewModel;            // none once answered
    std::shared_ptr<JobDescriptionViewModel> descriptionViewModel;
    std::string jobDescritpionSectionTitle;
    foundation::UUID id;
    ContentContext contentContext;
    std::optional<ShortlistAction> action;

    // The pending answer, as a tap on its button would send it; cleared in every case.
    void performPendingAction();

    bool operator==(const ShortlistDetailViewModel& other) const { return id == other.id; }

private:
    const Shortlist shortlist_;
    const SchoolAutoComplete school_;

public:
    // Last: the header subscription ends before the members it reads.
    reactive::AnyCancellable headerCancellable;
};

// The notice shown instead of the details when the offer's deadline has passed.
struct ExpiredShortlistViewModel {
    ExpiredShortlistViewModel();

    std::string title;
    std::string subtitle;
    std::string imageName = "expired_job";
    std::string closeButtonTitle;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didCloseSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didClose;
};

}  // namespace kestrova
