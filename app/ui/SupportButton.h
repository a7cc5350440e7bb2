#pragma once
// The help button of the resume, sign-in and sign-up screens: a tap
// tracks "help" and writes to the student-support address, with a subject and a body describing
// the device, the app, the screen and, when signed in, the account. The system composer writes it
// when the device has a mail account; otherwise a "mailto:" link is opened; without a mail handler
// an alert names the address.
#include <memory>
#include <optional>
#include <string>

#include "app/ui/AlertViewModel.h"
#include "clients/DeviceClient/DeviceClient.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

struct MailComposerViewModel {
    std::string toRecipient;
    std::optional<std::string> subject;
    std::optional<std::string> body;
    const std::string& id() const { return toRecipient; }
    bool operator==(const MailComposerViewModel&) const = default;
};

class SupportButtonViewModel : public reactive::ObservableObject {
public:
    SupportButtonViewModel(std::string sourceScreen, bool canSendEmail, DeviceClient device);

    std::string title;
    reactive::Published<std::optional<MailComposerViewModel>> mailComposerViewModel;
    reactive::Published<std::optional<AlertViewModel>> alertViewModel;
    const bool canSendEmail;
    const std::string sourceScreen;
    const DeviceClient device;

    void sendSupportEmail();
    // The mail's body: the issue line, then the device, the app version, the screen and, when
    // signed in, the account's e-mail and id. Lines end with CRLF; the last one has none.
    std::string mailBody() const;
    // "mailto:" + address + "?subject=" + subject + "&body=" + body, the subject and body encoded
    // so that no character of theirs (an ampersand, an equals sign) can cut the message.
    static std::string mailtoLink(const std::string& address, const std::string& subject, const std::string& body);
};

// Observes its model: the composer's sheet and the alert follow its published values.
struct SupportButtonView {
    views::ObservedObject<SupportButtonViewModel> viewModel;
    views::Node body() const;
};

// The system mail composer for one message; it closes its sheet when it finishes.
struct MailComposerView {
    MailComposerViewModel viewModel;
    views::Environment<views::PresentationMode> presentation{&views::EnvironmentValues::presentationMode};
    views::Node body() const;
};

}  // namespace kestrova
