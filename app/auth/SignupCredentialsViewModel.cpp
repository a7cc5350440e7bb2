/*
 * Decides when the e-mail and password are good enough for the second sign-up step. Changes to the
 * fields update the validation results, and leaving the e-mail field starts a look-up of the
 * address. Each of these, and each look-up answer that counts, ends in updateCandidate(), which
 * builds or clears the one set of credentials that Next may send. The button's state and the
 * explanation for a disabled button are derived from the same data, so they need to be refreshed
 * together.
 */
#include "app/auth/SignupCredentialsViewModel.h"

#include "AccountService/AccountService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "app/ui/ErrorBanner.h"
#include "clients/Localization/Localization.h"
#include "platform/reactive/SinkOnce.h"
#include "platform/system/ListFormatter.h"
#include "platform/ui/SystemControllers.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

using EmailKind = EmailValidator::EmailValidatorResult::Kind;

// A type without a school, or a school type with no school value, gives an empty list, and then no
// domain notice is shown.
std::vector<std::string> acceptedDomains(const SignupType& type) {
    if (type.kind() == SignupType::Kind::school && type.schoolValue()) return type.schoolValue()->validEmailDomains;
    return {};
}

// The formatter joins the names in the manner of the locale; if it throws, a plain comma list
// takes its place, so the notice can still be shown.
std::string joinedDomains(const std::vector<std::string>& domains, const foundation::Locale& locale) {
    try {
        return sysui::ListFormatter(locale).string(domains);
    } catch (const std::exception&) {
        std::string out;
        // The separator is added only once `out` has content: "x" and "y" give "x", then "x, y",
        // with no leading comma.
        for (const auto& d : domains) out += (out.empty() ? "" : ", ") + d;
        return out;
    }
}

// The notice naming the school's domains, each domain (with the space before it) set heavier.
lumaform::AttributedText domainNotice(const std::vector<std::string>& domains) {
    const auto& env = AppEnvironment::current();
    const std::string message = localized("signup_email_domain_limitation_message", std::nullopt,
                                                           {{"emails_domain", joinedDomains(domains, env.locale)}});
    lumaform::AttributedText text(message, lumaform::TextAttributes{std::nullopt, std::nullopt, std::nullopt});
    for (const auto& domain : domains) {
        // The leading space keeps a short domain from matching the tail of a longer one: " b.org"
        // is not found inside "a.b.org". A domain with no space before it in the message is
        // skipped and keeps the normal weight.
        const std::string needle = " " + domain;
        const auto at = message.find(needle);
        if (at == std::string::npos) continue;
        text.addAttributes({.font = lumaform::font(lumaform::Typography::caption1, lumaform::FontWeight(4)), .color = std::nullopt, .link = std::nullopt},
                           lumaform::textRange(message, at, needle.size()));
    }
    return text;
}

}  // namespace

std::shared_ptr<SignupCredentialsViewModel> SignupCredentialsViewModel::make(SignupType signupType) {
    auto model = std::make_shared<SignupCredentialsViewModel>(Token{}, std::move(signupType));
    model->subscribe();
    return model;
}

// acceptedDomains() has to read signupType before it is moved into signupType_. Members are
// initialised in declaration order, so emailValidator must stay declared ahead of signupType_.
SignupCredentialsViewModel::SignupCredentialsViewModel(Token, SignupType signupType)
    : passwordVisualValidationViewModel(std::make_shared<PasswordVisualValidationViewModel>()),
      emailValidator(acceptedDomains(signupType)),
      signupType_(std::move(signupType)) {
    // The subject is declared after the publisher that shows it.
    presentSignupSecondStep = nextStepSubject_.eraseToAnyPublisher();
    const auto& localization = *AppEnvironment::current().localization;
    title = localization.localize("signup_view_title");
    emailPlaceholder = localization.localize("signup_email_textfield_placeholder");
    passwordPlaceholder = localization.localize("signup_password_textfield_placeholder");
    nextStepButtonTitle = localization.localize("next_step_button_title");
    supportButtonViewModel = std::make_shared<SupportButtonViewModel>("sign_up_step_1", ui::MFMailComposeViewController::canSendMail(),
                                                                      DeviceClient::live());
    if (!emailValidator.validEmailDomains.empty()) emailsDomainRestriction = domainNotice(emailValidator.validEmailDomains);
}

void SignupCredentialsViewModel::subscribe() {
    std::weak_ptr<SignupCredentialsViewModel> weak = weak_from_this();
    // Published sends a new value before storing it: the handlers take the value they are given.
    cancellables.insert(email.publisher().sink([weak](const std::string& text) {
        if (auto self = weak.lock()) self->emailDidChange(text);
    }));
    cancellables.insert(emailIsEditing.publisher().sink([weak](bool editing) {
        auto self = weak.lock();
        if (!self) return;
        // Only a change from editing to not editing counts as leaving, so a first value of false
        // does not. The test must precede the assignment below, which overwrites the old value.
        if (self->editing_ && !editing) self->leftOnce_ = true;
        self->editing_ = editing;
        // Runs after editing_ is updated, because lookUpIfDue() refuses while the field is being
        // edited.
        self->lookUpIfDue();
        self->updateNextDisabledReason();
    }));
    cancellables.insert(password.publisher().sink([weak](const std::string& text) {
        if (auto self = weak.lock()) self->passwordDidChange(text);
    }));
    cancellables.insert(nextButtonSubject.sink([weak](reactive::Unit) {
        auto self = weak.lock();
        // candidate_ exists only when address, look-up and password are all in order, so a commit
        // from the keyboard with an incomplete form sends nothing.
        if (self && self->candidate_) self->nextStepSubject_.send({*self->candidate_, self->signupType_});
    }));
}

std::optional<std::string> SignupCredentialsViewModel::emailErrorMessage(const std::string& text) const {
    // An untouched or cleared field is not reported as an error.
    if (text.empty()) return std::nullopt;
    const auto& localization = *AppEnvironment::current().localization;
    switch (emailValidator.validate(text).kind()) {
        case EmailKind::valid:
            return std::nullopt;
        case EmailKind::domainInvalid:
            return localization.localize("signup_email_wrong_domain_error_message");
        case EmailKind::invalid:
        case EmailKind::empty:
            break;
    }
    return localization.localize("signup_email_format_error_message");
}

void SignupCredentialsViewModel::emailDidChange(const std::string& text) {
    emailText_ = text;
    emailResult_ = emailValidator.validate(text);
    if (emailResult_.kind() == EmailKind::valid) {
        // Not cleared when later text is invalid, so it can differ from what the field holds;
        // currentValidAddress() is the one to ask about the present text.
        latestValidAddress_ = emailResult_.address();
        // Has an effect only when the text changes while the field is not being edited; during
        // typing, editing_ holds the look-up back.
        lookUpIfDue();
    }
    updateCandidate();
}

void SignupCredentialsViewModel::passwordDidChange(const std::string& text) {
    password_ = text;
    const auto met = passwordValidator_.validate(text, PasswordValidator::allRules());
    // `met` holds the satisfied rules, so a single unmet one makes the counts differ and keeps the
    // password from being accepted.
    passwordMeetsRules_ = met.size() == PasswordValidator::allRules().size();
    passwordVisualValidationViewModel->rules.set(
        PasswordVisualValidationViewModel::ruleViewModels(PasswordValidator::allRules(), met));
    updateCandidate();
}

// An address is looked up once the field is left, and only when it differs from the last one.
void SignupCredentialsViewModel::lookUpIfDue() {
    if (lookupFailed_ || editing_ || !latestValidAddress_ || lastLookedUp_ == latestValidAddress_) return;
    // Recorded before the answer comes, so leaving the field twice with the same address sends one
    // request, not two.
    lastLookedUp_ = latestValidAddress_;
    lookUp(*latestValidAddress_);
}

void SignupCredentialsViewModel::lookUp(const std::string& address) {
    const auto& env = AppEnvironment::current();
    // The service wants a school id in each case; a sign-up with no school value uses the
    // self-taught id.
    const std::string school = signupType_.kind() == SignupType::Kind::school && signupType_.schoolValue()
                                   ? signupType_.schoolValue()->id
                                   : std::string(kSelfTaughtSchoolId);
    std::weak_ptr<SignupCredentialsViewModel> weak = weak_from_this();
    // Earlier look-ups go on: each answer is weighed when it comes.
    reactive::sinkOnce(env.services->account.verifyEmail(address, school).materialize().receiveOn(env.scheduler), cancellables,
                       [weak, address](const reactive::Event<VerifyEmailResponse, AccountServiceError>& event) {
                           auto self = weak.lock();
                           if (!self) return;
                           if (event.isValue()) self->didAnswer(address, event.value().isValid);
                           else if (event.isFailure()) self->didFailLookup();
                       });
}

std::optional<std::string> SignupCredentialsViewModel::currentValidAddress() const {
    if (emailResult_.kind() != EmailKind::valid) return std::nullopt;
    return emailResult_.address();
}

void SignupCredentialsViewModel::didAnswer(const std::string& address, bool isValid) {
    // After a failed look-up, answers still on their way are ignored, so they cannot replace the
    // technical error banner.
    if (lookupFailed_) return;
    if (currentValidAddress() != address) {
        // The student has changed the address since: this answer says nothing about the one in
        // the field. Coming back to this address looks it up again.
        if (lastLookedUp_ == address) lastLookedUp_.reset();
        return;
    }
    // The verdict keeps its address, so it stops counting when the text changes. Typing B and then
    // A again before leaving the field makes A's verdict count once more, without a new request.
    verdict_ = Verdict{address, isValid};
    const auto& localization = *AppEnvironment::current().localization;
    if (isValid) bannerConfiguration.set(std::nullopt);
    else bannerConfiguration.set(lumaform::AlertBannerViewModel(localization.localize("signup_email_already_used_message"), 1));
    updateCandidate();
}

void SignupCredentialsViewModel::didFailLookup() {
    if (lookupFailed_) return;
    // One failure ends the look-ups for this model, as nothing here lowers the flag. From then on
    // a well-formed address is accepted without an answer, so an unavailable service does not
    // block the step.
    lookupFailed_ = true;
    bannerConfiguration.set(technicalErrorBanner());
    updateCandidate();
}

void SignupCredentialsViewModel::updateCandidate() {
    const auto address = currentValidAddress();
    // A verdict counts only if it is positive and was given for the address now in the field; a
    // failed look-up stands in for it.
    const bool accepted = lookupFailed_ || (address && verdict_ && verdict_->address == *address && verdict_->isValid);
    // The address is still required after a failed look-up, so an invalid e-mail never becomes a
    // candidate.
    if (address && accepted && passwordMeetsRules_) candidate_ = Credentials{*address, password_};
    else candidate_.reset();
    if (isNextButtonEnabled.get() != candidate_.has_value()) isNextButtonEnabled.set(candidate_.has_value());
    updateNextDisabledReason();
}

void SignupCredentialsViewModel::updateNextDisabledReason() {
    std::optional<std::string> reason;
    const auto& localization = *AppEnvironment::current().localization;
    switch (emailResult_.kind()) {
        case EmailKind::invalid:
        case EmailKind::domainInvalid:
            // Given only until the field has first been left; after that, this reason stays empty
            // for a malformed address or a wrong domain.
            if (!leftOnce_) reason = emailErrorMessage(emailText_);
            break;
        case EmailKind::valid: {
            // Looked up only once she leaves the field: until then, nothing else would say why.
            const bool answered = lookupFailed_ || (verdict_ && verdict_->address == emailResult_.address());
            // A negative verdict also counts as answered, since the banner already explains it.
            // Once the field is left, the hint goes away even if the answer is still awaited.
            if (!answered && editing_) reason = localization.localize("signup_email_checked_on_leaving_message");
            break;
        }
        case EmailKind::empty:
            break;
    }
    // Published only when the text differs, so repeated calls while typing do not announce the
    // same reason again.
    if (nextDisabledReason.get() != reason) nextDisabledReason.set(reason);
}

}  // namespace kestrova
