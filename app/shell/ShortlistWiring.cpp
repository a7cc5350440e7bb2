/*
 * Joins the shortlist opt-in to the features that start it, by handing them closures that make its
 * screens and flows. The first function fills one table for the criteria flow and one for the
 * shortlist onboarding and installs both; the second sets three factories on the profile hub it is
 * given. Neither builds a screen or a flow at that moment: a view model or coordinator comes into
 * being when a closure is called. The flow closures pass on the navigation controller and the end
 * callback they receive, so the caller decides where a flow runs and what follows it.
 */
#include "app/shell/ShortlistWiring.h"

#include "app/core/ScreenHosting.h"
#include "app/criteria/CriteriaFlows.h"
#include "app/criteria/ShortlistFlows.h"
#include "app/profile/ProfileHub.h"
#include "app/resume/ResumeCoordinator.h"
#include "app/shortlist/JobAlertShortlistSubscriptionView.h"
#include "app/shortlist/OnBoardingShortlistCoordinator.h"
#include "app/shortlist/ShortListDescriptionView.h"
#include "app/shortlist/ShortlistEnabledCoordinator.h"
#include "app/shortlist/ShortlistOptionView.h"
#include "platform/views/Node.h"

namespace kestrova {

void installShortlistOptinFromFeatures() {
    ShortlistFlows flows;
    flows.makeSubscriptionStep = [](reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlistPublisher) {
        auto model = JobAlertShortlistSubscriptionViewModel::make(std::move(optinShortlistPublisher));
        // Screen and publisher come from the same model: the caller shows the first and listens to
        // the second to learn where the step leads. Taken from two models, the taps on the screen
        // would never reach the listener.
        return ShortlistFlows::SubscriptionStep{screenContainer<JobAlertShortlistSubscriptionContainer>(model), model->navigation};
    };
    flows.makeShortlistEnabled = [](std::shared_ptr<ui::UINavigationController> navigation, std::shared_ptr<ui::UIWindow> window,
                                    std::function<void(Coordinator&)> didFinish) -> std::shared_ptr<Coordinator> {
        return makeShortlistEnabledFlow(std::move(navigation), std::move(window), std::move(didFinish));
    };
    flows.makeOnBoardingShortlist = [](std::shared_ptr<ui::UINavigationController> navigation, std::shared_ptr<ui::UIWindow> window,
                                       SearchCriteriaCompletionSource source,
                                       std::function<void(Coordinator&, bool)> didFinish) -> std::shared_ptr<Coordinator> {
        // The source is the caller's own here, whereas the profile hub below fixes it to
        // optinShortlist.
        return makeOnBoardingShortlistFlow(std::move(navigation), std::move(window), source, std::move(didFinish));
    };
    installShortlistFlows(std::move(flows));

    // The onboarding looks these up when an item is tapped, so they must be installed by then; a
    // factory left empty there opens nothing and logs a wiring fault.
    OnBoardingShortlistChildFlows children;
    children.resume = [](OnBoardingShortlistChildFlows::Navigation navigation,
                         OnBoardingShortlistChildFlows::FlowEnd end) -> std::shared_ptr<Coordinator> {
        return makeResumeFlow(ResumeCoordinator::Flow::onboardingShortlist, std::move(navigation), std::move(end));
    };
    children.languages = [](OnBoardingShortlistChildFlows::Navigation navigation,
                            OnBoardingShortlistChildFlows::FlowEnd end) -> std::shared_ptr<Coordinator> {
        return makeLanguagesFlow(std::move(navigation), LanguagesCoordinator::FlowType::onboarding, std::move(end));
    };
    children.searchCriteria = [](OnBoardingShortlistChildFlows::Navigation navigation, std::shared_ptr<ui::UIWindow> window,
                                 OnBoardingShortlistChildFlows::FlowEnd end) -> std::shared_ptr<Coordinator> {
        // The opt-in form leaves out the subscription step. With it, the criteria flow could reach
        // the switch whose confirm button starts this same onboarding again.
        return makeSearchCriteriaFlow(std::move(navigation), std::move(window), SearchCriteriaCoordinator::NavigationType::optinShortlist,
                                      SearchCriteriaCompletionSource::optinShortlist, std::move(end));
    };
    installOnBoardingShortlistChildFlows(std::move(children));
}

void addShortlistOptinToProfileHub(ProfileHub& hub) {
    hub.shortlistCard = [](reactive::AnyPublisher<UserProfile, reactive::Never> profiles,
                           reactive::PassthroughSubject<ProfileNavigationAction> navigation,
                           reactive::AnyPublisher<reactive::Unit, reactive::Never> optinShortlist) {
        auto model = ShortlistOptionViewModel::make(std::move(profiles), std::move(navigation), std::move(optinShortlist));
        auto card = std::make_shared<ProfileHub::ShortlistCard>();
        // The closure shares ownership of the model, so each view it makes shows the same state,
        // however often the card is drawn.
        card->card = ProfileCard{model, [model] { return views::Node(ShortlistOptionView{model}); }};
        card->presentExplanation = model->presentShortlistExplanation;
        // Unlike the card, the explanation keeps nothing between two showings: each call makes a
        // fresh view model.
        card->explanationScreen = [] {
            return screenContainer<ShortListDescriptionView>(std::make_shared<ShortListDescriptionViewModel>());
        };
        return card;
    };
    // Its end tells whether the profile now holds all a shortlist needs; the profile then asks its
    // card to opt in.
    hub.onboardingShortlistFlow = [](ProfileHub::Navigation navigation, ProfileHub::Window window,
                                     std::function<void(Coordinator&, bool)> end) -> std::shared_ptr<Coordinator> {
        return makeOnBoardingShortlistFlow(std::move(navigation), std::move(window), SearchCriteriaCompletionSource::optinShortlist,
                                           std::move(end));
    };
    hub.shortlistEnabledFlow = [](ProfileHub::Navigation navigation, ProfileHub::Window window,
                                  ProfileHub::FlowEnd end) -> std::shared_ptr<Coordinator> {
        return makeShortlistEnabledFlow(std::move(navigation), std::move(window), std::move(end));
    };
}

}  // namespace kestrova
