#include "app/criteria/CriteriaFlows.h"

namespace kestrova {

namespace {

// The delegate of one flow, kept by that flow: it hands the end to the starter's closure.
class ClosureDelegate : public SearchCriteriaCoordinatorDelegate, public LanguagesCoordinatorDelegate {
public:
    explicit ClosureDelegate(std::function<void(Coordinator&)> didFinish) : didFinish_(std::move(didFinish)) {}
    void searchCriteriaCoordinatorDidFinish(SearchCriteriaCoordinator& coordinator) override { finish(coordinator); }
    void languagesCoordinatorDidFinish(LanguagesCoordinator& coordinator) override { finish(coordinator); }

private:
    void finish(Coordinator& coordinator) {
        if (didFinish_) didFinish_(coordinator);
    }
    std::function<void(Coordinator&)> didFinish_;
};

}  // namespace

std::shared_ptr<SearchCriteriaCoordinator> makeSearchCriteriaFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                  std::shared_ptr<ui::UIWindow> window,
                                                                  SearchCriteriaCoordinator::NavigationType navigationType,
                                                                  SearchCriteriaCompletionSource source,
                                                                  std::function<void(Coordinator&)> didFinish) {
    auto flow = SearchCriteriaCoordinator::make(std::move(navigationController), std::move(window), navigationType, source);
    auto delegate = std::make_shared<ClosureDelegate>(std::move(didFinish));
    flow->delegate = delegate;
    flow->retainedDelegate = delegate;
    return flow;
}

std::shared_ptr<LanguagesCoordinator> makeLanguagesFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                        LanguagesCoordinator::FlowType flowType, std::function<void(Coordinator&)> didFinish) {
    auto flow = LanguagesCoordinator::make(std::move(navigationController), flowType);
    auto delegate = std::make_shared<ClosureDelegate>(std::move(didFinish));
    flow->delegate = delegate;
    flow->retainedDelegate = delegate;
    return flow;
}

}  // namespace kestrova
