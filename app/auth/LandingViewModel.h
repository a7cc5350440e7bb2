#pragma once
// The first screen of a signed-out student: catch phrases, company logos and the two buttons.
#include <string>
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
    enum class NavigationAction { createAccount, logIn };

    LandingViewModel();

    std::string createAccountButtonTitle;
    std::string loginButtonTitle;
    std::string catchPhraseOne;
    std::string catchPhraseTwo;
    std::string catchPhraseThree;
    std::string catchPhraseFour;
    std::vector<std::string> companiesLogos;
    std::string companiesDescription;
    reactive::PassthroughSubject<NavigationAction, reactive::Never> navigationPublisher;
    reactive::AnyPublisher<NavigationAction, reactive::Never> navigation;
};

}  // namespace kestrova
