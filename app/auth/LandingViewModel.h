/*
 * Holds what the landing screen draws and carries its button taps outward. The view sends an
 * action into the subject, and subscribers receive it through the erased publisher, which offers
 * no way to send. The texts are ordinary members set by the constructor, so assigning one later
 * announces no change to the view.
 */
#pragma once
// The first screen of a signed-out student: catch phrases, company logos and the two buttons.
#include <string>
#include <variant>
#include <vector>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class LandingViewModel : public reactive::ObservableObject {
public:
    // Where the landing leads: one case per button.
    struct NavigationAction {
        struct CreateAccount {
            bool operator==(const CreateAccount&) const = default;
        };
        struct LogIn {
            bool operator==(const LogIn&) const = default;
        };
        // The alternatives are empty, so comparing two actions comes down to which alternative
        // each one holds.
        std::variant<CreateAccount, LogIn> value;

        static NavigationAction createAccount() { return {CreateAccount{}}; }
        static NavigationAction logIn() { return {LogIn{}}; }
        bool operator==(const NavigationAction&) const = default;
    };

    LandingViewModel();

    std::string createAccountButtonTitle;
    std::string loginButtonTitle;
    std::string catchPhraseOne;
    std::string catchPhraseTwo;
    std::string catchPhraseThree;
    std::string catchPhraseFour;
    std::vector<std::string> companiesLogos;
    std::string companiesDescription;
    // Must stay declared before the erased publisher: members are initialized in declaration
    // order, and the constructor builds that one from this subject. A passthrough subject stores
    // nothing, so an action sent while nobody is subscribed is lost.
    reactive::PassthroughSubject<NavigationAction, reactive::Never> navigationPublisher;
    reactive::AnyPublisher<NavigationAction, reactive::Never> navigation;
};

}  // namespace kestrova
