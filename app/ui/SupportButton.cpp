/*
 * Offers a help button that writes a support e-mail with details of the device, app, screen and
 * account. A tap reaches `sendSupportEmail`, which tracks it, builds the text and takes one of
 * three routes: the in-app composer, a mailto link, or an alert. The composer and the alert are
 * driven by optional published values: setting one shows it, and clearing the composer's value
 * closes its sheet. The composer's delegate dismisses the sheet when the user is done.
 */
#include "app/ui/SupportButton.h"

#include <cstdio>

#include "Analytics/Analytics.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/core/SessionManager.h"
#include "app/core/SignedInProfile.h"
#include "app/ui/AlertPresenter.h"
#include "app/ui/SupportAddress.h"
#include "clients/ApplicationClient/UIApplicationClient.h"
#include "clients/BundleClient/BundleClient.h"
#include "clients/Localization/Localization.h"
#include "platform/lumaform/Components.h"
#include "platform/lumaform/Design.h"
#include "platform/ui/SystemControllers.h"
#include "platform/views/Primitives.h"

namespace kestrova {

using namespace views;

namespace {

constexpr const char* kCRLF = "\r\n";

// Every byte outside the unreserved characters becomes its percent escape.
std::string percentEncoded(const std::string& text) {
    std::string encoded;
    // Works on bytes, so "é" in UTF-8 becomes "%C3%A9". The unsigned type keeps bytes above 127
    // from turning negative, which would print more than two hex digits.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating null.
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            encoded += escape;
        }
    }
    return encoded;
}

}  // namespace

SupportButtonViewModel::SupportButtonViewModel(std::string source, bool canSend, DeviceClient deviceClient)
    : title(localized("support_mail_subject")),
      mailComposerViewModel(*this, std::nullopt),
      alertViewModel(*this, std::nullopt),
      canSendEmail(canSend),
      sourceScreen(std::move(source)),
      device(std::move(deviceClient)) {}

std::string SupportButtonViewModel::mailBody() const {
    const auto& env = AppEnvironment::current();
    // Calling an empty `std::function` throws, so an unset device closure yields an empty string
    // instead.
    auto call = [](const std::function<std::string()>& f) { return f ? f() : std::string(); };
    std::string body = localized("support_mail_body_issue") + kCRLF + kCRLF;
    body += localized("support_mail_body_information_title") + kCRLF;
    body += localized("support_mail_body_device_info") + " " + call(device.industrialModel) + " " + call(device.systemName) + " " +
            call(device.systemVersion) + kCRLF;
    body += localized("support_mail_body_application_version") + " " + (env.bundle->shortVersionString()) + kCRLF;
    // No line break follows this line; the account block starts with its own, so the body ends
    // cleanly whether or not somebody is signed in.
    body += localized("support_mail_body_screen") + " " + sourceScreen;
    if (const auto profile = signedInProfile()) {
        body += kCRLF + localized("support_mail_body_account_email") + " " + profile->email + kCRLF + localized("support_mail_body_user_id") +
                " " + profile->userId.uuidString();
    }
    return body;
}

std::string SupportButtonViewModel::mailtoLink(const std::string& address, const std::string& subject, const std::string& body) {
    // Subject and body are escaped because a raw "&" would start a new field and a space or line
    // break isn't allowed in a URL. "Help me" becomes "Help%20me", and each CRLF becomes "%0D%0A".
    return "mailto:" + address + "?subject=" + percentEncoded(subject) + "&body=" + percentEncoded(body);
}

void SupportButtonViewModel::sendSupportEmail() {
    const auto& env = AppEnvironment::current();
    // Tracked before a route is chosen, so the tap counts even when it ends in the alert.
    env.analytics->track(TrackingEvent::tapOnHelpButton(sourceScreen));
    const auto address = supportEmailAddress();
    const auto subject = localized("support_mail_subject");
    const auto body = mailBody();
    if (canSendEmail) {
        // Publishing the value is what opens the sheet, through the binding made in the view's
        // `body`.
        mailComposerViewModel.set(MailComposerViewModel{address, subject, body});
        return;
    }
    const auto link = foundation::URL::fromString(mailtoLink(address, subject, body));
    // Needs a parsed link and a `canOpenURL` closure that accepts it; otherwise control falls
    // through to the alert.
    if (link && env.application->canOpenURL && env.application->canOpenURL(*link)) {
        if (env.application->openURL) env.application->openURL(*link);
        return;
    }
    // Last resort: the message includes the address, so the student can still write from
    // elsewhere.
    alertViewModel.set(AlertViewModel{localized("settings_contact_us_title"),
                                      localized("settings_email_not_configured_error_message", {{"email", address}}),
                                      AlertButtonViewModel::defaultButton(localized("ok_button_title")), std::nullopt});
}

Node SupportButtonView::body() const {
    auto model = viewModel.get();
    std::weak_ptr<SupportButtonViewModel> weak = model;
    // Derives a yes/no binding from the optional mail. Writing false clears the mail, which lets a
    // later tap present it again; writing true is ignored, since only `sendSupportEmail` has the
    // contents to show.
    Binding<bool> composerShown([model] { return model->mailComposerViewModel.get().has_value(); },
                                [model](bool shown) {
                                    if (!shown) model->mailComposerViewModel.set(std::nullopt);
                                });
    auto button = lumaform::MainButton(model->title, lumaform::font(lumaform::Typography::navigation, lumaform::FontWeight(2)),
                                       Binding<bool>::constant(false), lumaform::LumaformColor(12),
                                       [weak] {
                                           // The tap holds the model weakly, unlike the binding
                                           // and the sheet's content, which own it.
                                           if (auto self = weak.lock()) self->sendSupportEmail();
                                       })
                      .foregroundColor(lumaform::designColor(0))
                      .sheet(composerShown, [model] {
                          // The mail may already be cleared when this content is built, so an
                          // empty view takes its place.
                          const auto& mail = model->mailComposerViewModel.get();
                          return mail ? Node(MailComposerView{*mail}) : EmptyView();
                      });
    return alert(button, bind(model, &SupportButtonViewModel::alertViewModel));
}

namespace {

class ComposerDelegate : public ui::MFMailComposeViewControllerDelegate {
public:
    explicit ComposerDelegate(views::PresentationMode mode) : mode_(std::move(mode)) {}
    void mailComposeControllerDidFinish(ui::MFMailComposeViewController&, ui::MFMailComposeResult,
                                        const std::optional<std::string>&) override {
        // Sent, saved, cancelled or failed, every result closes the sheet in the same way.
        mode_.dismiss();
    }

private:
    views::PresentationMode mode_;
};

// The composer keeps its delegate: the delegate link itself is weak.
class Composer : public ui::MFMailComposeViewController {
public:
    explicit Composer(std::shared_ptr<ComposerDelegate> keep) : keep_(std::move(keep)) { mailComposeDelegate = keep_; }

private:
    std::shared_ptr<ComposerDelegate> keep_;
};

}  // namespace

Node MailComposerView::body() const {
    // The mail and the presentation mode are copied into the closure, which can run after this
    // view value is gone.
    const auto mail = viewModel;
    auto mode = presentation.get();
    return ControllerRepresentable("MailComposerView", [mail, mode]() -> std::shared_ptr<ui::UIViewController> {
        auto composer = std::make_shared<Composer>(std::make_shared<ComposerDelegate>(mode));
        composer->setToRecipients({mail.toRecipient});
        // Subject and body are optional; an absent one leaves the composer's field untouched.
        if (mail.subject) composer->setSubject(*mail.subject);
        // False marks the body as plain text, which keeps the CRLF line breaks; HTML would
        // collapse them.
        if (mail.body) composer->setMessageBody(*mail.body, false);
        return composer;
    });
}

}  // namespace kestrova
