#pragma once
// The first screen of the sign-up road: four swipeable pages presenting the service, a skip button
// on the first three and a closing button on the last. Both end the tutorial; the sign-in
// coordinator then shows the school choice.
#include <memory>
#include <string>
#include <vector>

#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class SignupTutorialViewModel : public reactive::ObservableObject {
public:
    struct ExplanationViewModel {
        std::string title;
        std::string message;
        std::string imageName;
        bool operator==(const ExplanationViewModel&) const = default;
    };
    // The last page is the fourth, whatever the number of pages.
    static constexpr int kLastPage = 3;

    SignupTutorialViewModel();

    const std::string skipButtonTitle;
    const std::string letsGoButtonTitle;
    const std::vector<ExplanationViewModel> pageViewModels;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> launchSignupCredentials;
    reactive::Published<int> currentPage;
    reactive::PassthroughSubject<reactive::Unit, reactive::Never> launchSignupCredentialsSubject;

    // What the pager writes: every assignment is tracked, the same page again included.
    void setCurrentPage(int page);
    // "onboarding_1" to "onboarding_4" for the page on screen.
    void trackCurrentPage() const;
};

}  // namespace kestrova
