#pragma once
// The e-mail validation screen's state and its four operations: open a mail app, send the
// confirmation e-mail again, declare the address wrong, and the re-login that runs each time
// the app comes back to the foreground (the student has typically just confirmed the address).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/SnackbarView.h"
#include "platform/foundation/URL.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class AuthenticationServiceType;

class EmailValidationViewModel : public reactive::ObservableObject,
                                 public std::enable_shared_from_this<EmailValidationViewModel> {
public:
    // Mail apps in order of preference.
    enum class EmailClient { gmail, outlook, yahoo, apple };
    static const std::vector<EmailClient>& allEmailClients();
    static foundation::URL launchURL(EmailClient client);

    // Create with make(): the foreground observer and the requests hold the model weakly.
    static std::shared_ptr<EmailValidationViewModel> make(std::shared_ptr<AuthenticationServiceType> authenticationService);

private:
    struct Token {};

public:
    EmailValidationViewModel(Token, std::shared_ptr<AuthenticationServiceType> authenticationService);

    std::string imageName = "email_validation";
    std::string title;
    std::string description;
    std::string wrongMailButtonTitle;
    std::string resendEmailButtonTitle;
    std::string openEmailAppButtonTitle;
    std::string userEmailPlaceholder;
    // The address last entered for sign-in or sign-up on this device; "" when none.
    std::string userEmail;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didSigninSucceed;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> redirectToSignup;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> bannerViewModel{*this, std::nullopt};
    reactive::Published<std::optional<SnackbarViewModel>> snackbarViewModel{*this, std::nullopt};
    reactive::Published<bool> isSendingEmail{*this, false};
    reactive::Published<bool> isConnecting{*this, false};
    // The installed mail apps, in order of preference; computed once.
    std::vector<EmailClient> mailClientsAvailable;
    std::shared_ptr<AuthenticationServiceType> authenticationService;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> didSigninSucceedSubject;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> redirectToSignupSubject;

    void didTapOnRedirectToSignup();
    void openMailClient();
    void resendEmail();
    // Runs on each return to the foreground; a return while one still runs starts none.
    void signinUser();

private:
    // Last, so that the subscriptions end before the members their closures read (reactive::SubscriptionBag).
    reactive::SubscriptionBag cancellables;
};

}  // namespace kestrova
