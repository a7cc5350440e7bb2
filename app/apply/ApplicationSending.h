#pragma once
// How the fast apply screens tell when they may send, and how every apply screen sends its
// application, whatever it carries.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JobService/JobServiceError.h"
#include "app/core/WritesOnTheirWay.h"
#include "app/jobs/ApplicationData.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class JobAdSaveManager;

// The screen's context and its button follow whether the signed-in student has a resume and
// whether the screen's own input (a cover letter, a message) is there; the button needs both.
void followFastApplyInputs(const reactive::AnyPublisher<bool, reactive::Never>& hasOwnInput, FastApplyScreenContext& screenContext,
                           reactive::Published<bool>& applyButtonEnabled, reactive::SubscriptionBag& into);

// When an accepted application is announced: on the platform's answer, while the screen still
// waits (two clicks), or once the screen stopped waiting (the fast applications).
enum class ApplicationAnnouncement { onAnswer, afterEnd };

// Sends the application `request` makes, the one road of every application: it runs to its end
// whatever becomes of the screen that sent it. An acceptance posts the did-apply notification (job
// details, the flow's record of applications), then `accepted` runs; `ended` runs with how it ended
// once the answer has landed. Both belong to the screen: they check for it themselves, and run on
// the main queue only while the session is still the sender's. With the flow's `applications`
// record, an application to an ad while one is on its way, or after one was accepted, is not sent:
// the answer is false and nothing runs. After one to the ad failed, a two-click application reads
// the ad back first and, when the server holds it applied to, is accepted without being sent: the
// read shows all such an application sends. One with content of her own (a message, a cover letter,
// `carriesOwnContent`) is always sent: no read shows that content, and the platform's answer says
// which body it holds. A refusal is told by `screen` while it is up (`ended` runs first), else where
// she is, by the registry of her writes.
// How an application ended, for its screen. Refused because the platform holds an application to
// the ad already, it is neither accepted (no announcement: the one she just sent is not on its way)
// nor a failure to try again, and the ad shows applied to: `keptAsFirstSent` when what the platform
// holds is a body she sent before and changed after its answer was lost, `alreadyApplied` when it is
// none of hers from here. `outcomeUnknown` when no try was answered: the platform may hold it, the
// registry tells her it may not have been saved, and the screen tells nothing of its own.
enum class ApplicationEnd { accepted, failed, keptAsFirstSent, alreadyApplied, outcomeUnknown };
bool sendApplication(const foundation::UUID& jobAdId, const std::weak_ptr<JobAdSaveManager>& applications,
                     const std::function<reactive::AnyPublisher<reactive::Unit, JobServiceError>()>& request,
                     ApplicationAnnouncement announcement, std::function<void()> accepted,
                     std::function<void(ApplicationEnd)> ended, std::weak_ptr<const void> screen,
                     bool carriesOwnContent = false);

// The thing of the registry of her writes an application to the ad is on, apart from the ad's save.
std::string applicationThing(const foundation::UUID& jobAdId);

// An application as a quit keeps it while it has no answer: the offer it went to, which the next
// launch reads back (it is never sent again: what it carried is not kept). None for any other record.
KeptRecord keptApplication(const foundation::UUID& jobAdId);
std::optional<foundation::UUID> carriedApplicationJobAd(const KeptRecord& record);

// The banner an apply screen shows once its application has ended: the technical error when it
// failed, what the platform holds when it refused it for an application it has already, none
// otherwise (when no try was answered, the registry's notice tells it).
std::optional<lumaform::AlertBannerViewModel> applicationEndBanner(ApplicationEnd end);

// The `ended` of `sendApplication` for an apply screen (one with `isLoading` and
// `alertBannerViewModel`), held through its `alive_` handle: while the screen is up its button
// waits no more and it shows `applicationEndBanner`; once it is gone, a refusal is the registry's
// to tell.
template <class Screen>
std::function<void(ApplicationEnd)> applicationEndOnScreen(std::weak_ptr<Screen*> screen) {
    return [screen = std::move(screen)](ApplicationEnd end) {
        auto self = screen.lock();
        if (!self) return;
        (*self)->isLoading.set(false);
        (*self)->alertBannerViewModel.set(applicationEndBanner(end));
    };
}

}  // namespace kestrova
