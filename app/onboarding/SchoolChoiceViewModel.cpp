/*
 * Keeps the state of the school choice and decides where it leads. A chosen school is classified
 * by typeOf, and that kind settles both whether the partnership banner shows and whether next goes
 * to the sign-up or starts the sign-on activation. Steps onward are sent through
 * navigationPublisher_, which observers see as navigation.
 */
#include "app/onboarding/SchoolChoiceViewModel.h"

#include "Analytics/AnalyticsType.h"
#include "Analytics/TrackingEvent.h"
#include "app/core/AppEnvironment.h"
#include "app/core/Localized.h"
#include "platform/ui/SystemControllers.h"

namespace kestrova {

using Type = SchoolChoiceViewModel::SchoolChoiceState::Type;

// The order of the tests matters. A school with an intranet, hasSso false and qzConnectHasSso true
// falls through to connectSSO; with both flags true it stops at ccWithSSO.
Type SchoolChoiceViewModel::SchoolChoiceState::typeOf(const std::optional<SchoolAutoComplete>& school) {
    if (!school) return Type::undefined;
    if (!school->intranet) return Type::public_;
    // A career centre's own sign-on wins over the account service's.
    if (school->hasSso) return Type::ccWithSSO;
    if (school->qzConnectHasSso) return Type::connectSSO;
    return Type::ccWithoutSSO;
}

// Members are initialised in the order the class declares them, school last, so chosen is moved
// from after the others have read it.
SchoolChoiceViewModel::SchoolChoiceState::SchoolChoiceState(std::optional<SchoolAutoComplete> chosen)
    : schoolName(chosen ? chosen->name : std::string()),
      isSchoolChoosen(chosen.has_value()),
      type(typeOf(chosen)),
      school(std::move(chosen)) {}

std::shared_ptr<SchoolChoiceViewModel> SchoolChoiceViewModel::make(WebAuthenticationSessionContainer authenticationSession) {
    auto model = std::make_shared<SchoolChoiceViewModel>(Token{}, std::move(authenticationSession));
    // Called after construction because weak_from_this() is still empty inside the constructor,
    // before a shared_ptr owns the model.
    model->listenForCallbackLinks();
    return model;
}

SchoolChoiceViewModel::SchoolChoiceViewModel(Token, WebAuthenticationSessionContainer authenticationSession)
    : title(localized("school_choice_title")),
      description(localized("school_choice_description")),
      schoolPickerPlaceholder(localized("school_choice_picker_placeholder")),
      selfTaughtButtonTitle(localized("school_choice_self_taught_button_title")),
      nextButtonTitle(localized("next_step_button_title")),
      supportButtonViewModel(std::make_shared<SupportButtonViewModel>("school_choice", ui::MFMailComposeViewController::canSendMail(),
                                                                      DeviceClient::live())),
      schoolSearchViewModel(*this, nullptr),
      state(*this, SchoolChoiceState()),
      errorBanner(*this, std::nullopt),
      isLoading(*this, false),
      schoolPatnershipViewModel(*this, std::nullopt),
      authenticationSession_(std::move(authenticationSession)),
      connectState_(foundation::UUID::random()) {
    // Assigned in the body because navigationPublisher_ is declared after navigation and does not
    // exist yet when navigation is initialised.
    navigation = navigationPublisher_.eraseToAnyPublisher();
}

void SchoolChoiceViewModel::didTapOnSchoolPicker() {
    errorBanner.set(std::nullopt);
    auto picker = std::make_shared<SchoolSearchViewModel>(SearchSchoolScope::publicAndCC);
    std::weak_ptr<SchoolChoiceViewModel> weak = weak_from_this();
    picker->selectedSchool.publisher()
        .sink([weak](const std::optional<SchoolAutoComplete>& school) {
            auto self = weak.lock();
            if (!self || !school) return;
            // The school comes by reference from the picker, so it is used before the picker is
            // let go.
            self->didSelect(*school);
            self->schoolSearchViewModel.set(nullptr);
        })
        .store(cancellables);
    schoolSearchViewModel.set(std::move(picker));
}

void SchoolChoiceViewModel::didSelect(const SchoolAutoComplete& school) {
    state.set(SchoolChoiceState(school));
    // Reads the kind back from the state just set. A school is given here, so undefined cannot
    // come up; it is listed to complete the switch.
    switch (state->type) {
        case Type::public_:
        case Type::undefined:
            schoolPatnershipViewModel.set(std::nullopt);
            return;
        case Type::ccWithSSO:
        case Type::ccWithoutSSO:
        case Type::connectSSO:
            schoolPatnershipViewModel.set(SchoolPatnershipViewModel{
                "ic_kestrova_filled", "school_placeholder", school.logoUrl,
                localized("school_choice_enhance_by", {{"schoolName", school.name}})});
            return;
    }
}

void SchoolChoiceViewModel::didTapOnSelfTaught() {
    AppEnvironment::current().analytics->track(TrackingEvent::selfTaught());
    navigationPublisher_.send(Navigation::signUp(SignupType::selfTaught()));
    // Forgets the school and its banner, so the screen is back to no choice, with next disabled.
    schoolPatnershipViewModel.set(std::nullopt);
    state.set(SchoolChoiceState());
}

void SchoolChoiceViewModel::didTapOnNext() {
    errorBanner.set(std::nullopt);
    // A copy, so the school handed on stays valid even if an observer replaces the state
    // meanwhile. Dereferencing it below is sound because typeOf gives undefined exactly when there
    // is no school, and that case returns without touching it.
    const auto current = state.get();
    switch (current.type) {
        case Type::public_:
        case Type::ccWithoutSSO:
            navigationPublisher_.send(Navigation::signUp(SignupType::school(*current.school)));
            return;
        case Type::ccWithSSO:
        case Type::connectSSO:
            startSsoActivation(*current.school);
            return;
        case Type::undefined:
            return;
    }
}

}  // namespace kestrova
