#include "app/jobdetails/JobDescriptionViewModel.h"

#include "JobService/JobAdModel.h"
#include "JobService/JobService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/FoldableHTMLRenderViewModel.h"
#include "clients/Localization/Localization.h"
#include "models/SharedModels/Shortlist.h"
#include "platform/reactive/AnyPublisher.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

// An empty text is no description: it would show a blank block and never fetch.
std::optional<std::string> present(const std::optional<std::string>& text) {
    if (text && !text->empty()) return text;
    return std::nullopt;
}

}  // namespace

JobDescriptionViewModel::JobDescriptionViewModel(JobType jobType, ContentContext trackingContext)
    : jobType(std::move(jobType)), trackingContext(std::move(trackingContext)) {
    load();
}

void JobDescriptionViewModel::reload() {
    if (isFinal()) return;
    state = State::loading();
    load();
}

void JobDescriptionViewModel::load() {
    if (isFinal() || isRequesting()) return;
    if (state->kind == State::Kind::error) state = State::loading();

    if (const auto known = present(jobType.description)) {
        show(*known);
        return;
    }
    const auto& env = AppEnvironment::current();
    const auto& jobs = env.services->jobs;
    JobService::Publisher<std::optional<std::string>> fetch =
        jobType.kind == JobType::Kind::jobAd
            ? jobs.jobDetails(jobType.id).map([](const JobAdModel& ad) { return ad.description; })
            : jobs.shortlistDetails(jobType.id).map([](const Shortlist& s) { return s.description; });
    requesting_ = true;
    // The answer arrives on the main scheduler, where this model lives and dies: the request is
    // cancelled with the model, so `this` is never used after it.
    request_ = fetch.receiveOn(env.scheduler)
                   .sink(
                       // A failure, or an end without any record, is an error.
                       [this](const reactive::Completion<JobServiceError>&) {
                           if (requesting_) fail();
                       },
                       [this](const std::optional<std::string>& description) {
                           if (const auto text = present(description)) {
                               show(*text);
                           } else {
                               showNothing();
                           }
                       });
}

bool JobDescriptionViewModel::isFinal() const {
    return state->kind == State::Kind::description || state->kind == State::Kind::empty;
}

void JobDescriptionViewModel::showNothing() {
    requesting_ = false;
    if (isFinal()) return;
    state = State::empty();
}

void JobDescriptionViewModel::show(const std::string& html) {
    requesting_ = false;
    if (isFinal()) return;
    state = State::makeDescription(std::make_shared<FoldableHTMLRenderViewModel>(html, trackingContext));
}

void JobDescriptionViewModel::fail() {
    requesting_ = false;
    if (isFinal()) return;
    state = State::error(localized("reload_button_title"));
}

}  // namespace kestrova
