#pragma once
// The student's decision on sharing usage data with the install-attribution partner: whether it
// is due, how it is recorded, and the consent screen's model.
#include <memory>
#include <string>

#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

struct AppEnvironment;

// Posted on the default notification center, no sender, after every save on the consent screen.
const std::string& thirdPartyConsentDidSaveNotification();

// True when no decision is stored, or when twelve whole months (Paris time) have passed since it.
bool shouldAskThirdPartyConsent();

// Stores the decision and its date, tells the attribution client (data sharing and measurement
// consent both follow the decision) and tracks it.
void saveThirdPartyConsent(bool isEnabled);
// The same with the clients of `env`: for a caller off the main thread, which holds the
// environment that was current when its work began.
void saveThirdPartyConsent(const AppEnvironment& env, bool isEnabled);

class ThirdPartyConsentViewModel : public reactive::ObservableObject {
public:
    // The consent message with its cookie-policy link.
    class TextViewWithLinkViewModel : public lumaform::TextViewWithLinkViewModelType {
    public:
        lumaform::AttributedText attributedText() const override;
        // Opens the link when the system can; otherwise logs a warning.
        void open(const std::string& url) override;
    };

    ThirdPartyConsentViewModel();

    std::shared_ptr<TextViewWithLinkViewModel> textViewModel;
    // The partner's name (the deployment setting "attribution.partnerName", a name in every
    // language); without one, the words for an attribution partner in the student's language.
    std::string attributionText;
    std::string saveButtonTitle;
    reactive::Published<bool> attributionIsEnabled{*this, false};
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didSavePreferencesSubject;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didSavePreferences;

    // Records the toggle's value, posts the notification, then fires didSavePreferences.
    void savePreferences();
};

}  // namespace kestrova
