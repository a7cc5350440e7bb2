#pragma once
// The description block of job details and shortlist details: the description the screen was
// opened with, else the one fetched from the job service; a reload button when that failed, and
// nothing when the fetched record has no description either.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "platform/foundation/UUID.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class FoldableHTMLRenderViewModel;

class JobDescriptionViewModel : public reactive::ObservableObject {
public:
    // What is described, with the description already known, if any.
    struct JobType {
        enum class Kind { jobAd, shortlist };
        Kind kind = Kind::jobAd;
        foundation::UUID id;
        std::optional<std::string> description;

        static JobType jobAd(foundation::UUID id, std::optional<std::string> description) {
            return {Kind::jobAd, id, std::move(description)};
        }
        static JobType shortlist(foundation::UUID id, std::optional<std::string> description) {
            return {Kind::shortlist, id, std::move(description)};
        }
        bool operator==(const JobType&) const = default;
    };

    struct State {
        // empty: the fetched record has no description; final, like description.
        enum class Kind { error, description, loading, empty };
        Kind kind = Kind::loading;
        std::string buttonTitle;                                   // error: the reload button's title
        std::shared_ptr<FoldableHTMLRenderViewModel> description;  // description

        static State error(std::string buttonTitle) { return {Kind::error, std::move(buttonTitle), nullptr}; }
        static State makeDescription(std::shared_ptr<FoldableHTMLRenderViewModel> model) {
            return {Kind::description, "", std::move(model)};
        }
        static State loading() { return {}; }
        static State empty() { return {Kind::empty, "", nullptr}; }
        bool operator==(const State&) const = default;
    };

    // Starts loading at once: a known description is shown before this returns.
    JobDescriptionViewModel(JobType jobType, ContentContext trackingContext);

    reactive::Published<State> state{*this, State::loading()};
    const JobType jobType;
    const ContentContext trackingContext;

    // Brings the state to a description, empty or an error. Does nothing once the description is
    // shown or known to be missing, or while a request is still running (its answer will do); an
    // error goes back to loading first. A record that comes back without a description is
    // `empty`: neither an endless spinner nor a reload button that would fetch the same record.
    void load();
    // The description block's reload action: loading at once, then load().
    void reload();
    // The same as load(), under the model's own name for it. The model loads once made, and the
    // block's retry button calls reload().
    void loadDescription() { load(); }

    bool isRequesting() const { return requesting_; }

private:
    bool isFinal() const;
    void show(const std::string& html);
    void showNothing();
    void fail();

    reactive::AnyCancellable request_;  // the last request; replacing it cancels nothing running
    bool requesting_ = false;
};

}  // namespace kestrova
