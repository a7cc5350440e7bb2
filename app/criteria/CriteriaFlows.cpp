/*
 * Makes each coordinator through its own factory and hands the caller's end handler to
 * Coordinator::whenFlowEnds before returning it, storing nothing in between.
 */
#include "app/criteria/CriteriaFlows.h"

namespace kestrova {

std::shared_ptr<SearchCriteriaCoordinator> makeSearchCriteriaFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                  std::shared_ptr<ui::UIWindow> window,
                                                                  SearchCriteriaCoordinator::NavigationType navigationType,
                                                                  SearchCriteriaCompletionSource source,
                                                                  SearchCriteriaCoordinatorDelegate didFinish) {
    // The handler is attached before the caller gets the flow, so it is in place by the time the
    // caller can start it.
    auto flow = SearchCriteriaCoordinator::make(std::move(navigationController), std::move(window), navigationType, source);
    Coordinator::whenFlowEnds(*flow, std::move(didFinish));
    return flow;
}

std::shared_ptr<LanguagesCoordinator> makeLanguagesFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                        LanguagesCoordinator::FlowType flowType, LanguagesCoordinatorDelegate didFinish) {
    // This local pointer keeps the coordinator alive while whenFlowEnds takes it by reference;
    // after the return, the caller's copy must do so.
    auto flow = LanguagesCoordinator::make(std::move(navigationController), flowType);
    Coordinator::whenFlowEnds(*flow, std::move(didFinish));
    return flow;
}

}  // namespace kestrova
