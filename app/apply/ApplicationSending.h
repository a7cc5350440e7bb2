#pragma once
// How the fast apply screens tell when they may send, and send their application, whatever it
// carries. (The two-click screen announces its application on the platform's answer, while its
// button still waits: its own.)
#include <functional>
#include <optional>

#include "JobService/JobServiceError.h"
#include "app/jobs/ApplicationData.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

// The screen's context and its button follow whether the signed-in student has a resume and
// whether the screen's own input (a cover letter, a message) is there; the button needs both.
void followFastApplyInputs(const reactive::AnyPublisher<bool, reactive::Never>& hasOwnInput, FastApplyScreenContext& screenContext,
                           reactive::Published<bool>& applyButtonEnabled, reactive::SubscriptionBag& into);

// Sends the application `request` makes, answered on the main scheduler: the screen's banner is
// cleared and its button waits meanwhile; a failure shows the technical banner; an acceptance
// posts the did-apply notification, then `accepted` runs. The caller ignores a second tap while
// one is on its way.
void sendApplication(const foundation::UUID& jobAdId, const std::function<reactive::AnyPublisher<reactive::Unit, JobServiceError>()>& request,
                     reactive::Published<bool>& isLoading, reactive::Published<std::optional<lumaform::AlertBannerViewModel>>& banner,
                     std::function<void()> accepted, reactive::SubscriptionBag& into);

}  // namespace kestrova
