#pragma once
// Fast apply with a message: the profile's resume and a message to the recruiter written in the
// editor sheet, sent with one tap. The button waits for both.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "app/apply/ApplicationResumeViewModel.h"
#include "app/apply/ApplicationSheet.h"
#include "app/jobs/ApplicationData.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class FastApplyWithTextViewModel : public reactive::ObservableObject {
public:
    // The saved message (never empty), or none yet.
    struct ContentType {
        std::optional<std::string> text;
        static ContentType message(std::string text) { return {std::move(text)}; }
        static ContentType placeholder() { return {}; }
        bool isMessage() const { return text.has_value(); }
        bool operator==(const ContentType&) const = default;
    };

    explicit FastApplyWithTextViewModel(const ApplicationData& applicationData);

    reactive::Published<std::shared_ptr<ApplicationResumeViewModel>> resumeViewModel;
    reactive::Published<ContentType> content{*this, ContentType::placeholder()};
    reactive::Published<bool> isLoading{*this, false};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel{*this, std::nullopt};
    reactive::Published<bool> applyButtonEnabled{*this, false};
    reactive::Published<std::optional<ApplicationSheet>> sheet{*this, std::nullopt};
    std::string title;
    std::string applyButtonTitle;
    std::string messageSubtitle;
    // Once per accepted application, after the did-apply notification.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;
    foundation::UUID jobAdId;
    ContentContext contentContext;
    FastApplyScreenContext screenContext = FastApplyScreenContext::allEmpty;

    // Opens the editor with the message saved so far.
    void presentMessageInput();
    // Sends the application; nothing without a message, nor while one is on its way.
    void apply();
    void trackScreenViewed();

private:
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didFinishSubject_;
    // The open editor's save subscription; a new editor replaces it.
    reactive::AnyCancellable messageInputCancellable_;

    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables_;
};

}  // namespace kestrova
