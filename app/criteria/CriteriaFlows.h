#pragma once
// The two flows of this folder for a starter that makes them through a seam (the profile's table
// of child flows): each is made with its end given, not started yet. The starter adds it to its
// children and starts it; `didFinish` is called with the flow when it is over, and the starter
// removes it then.
#include <functional>
#include <memory>

#include "app/criteria/LanguagesCoordinator.h"
#include "app/criteria/SearchCriteriaCoordinator.h"

namespace kestrova {

std::shared_ptr<SearchCriteriaCoordinator> makeSearchCriteriaFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                  std::shared_ptr<ui::UIWindow> window,
                                                                  SearchCriteriaCoordinator::NavigationType navigationType,
                                                                  SearchCriteriaCompletionSource source,
                                                                  SearchCriteriaCoordinatorDelegate didFinish);

std::shared_ptr<LanguagesCoordinator> makeLanguagesFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                        LanguagesCoordinator::FlowType flow, LanguagesCoordinatorDelegate didFinish);

}  // namespace kestrova
