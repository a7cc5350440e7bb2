#pragma once
// The two flows of this folder for a starter that takes a closure rather than being a delegate
// (the profile's table of child flows): each is made with its delegate, not started yet. The
// starter adds it to its children and starts it; `didFinish` is called with the flow when it is
// over, and the starter removes it then.
#include <functional>
#include <memory>

#include "app/criteria/LanguagesCoordinator.h"
#include "app/criteria/SearchCriteriaCoordinator.h"

namespace kestrova {

std::shared_ptr<SearchCriteriaCoordinator> makeSearchCriteriaFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                                  std::shared_ptr<ui::UIWindow> window,
                                                                  SearchCriteriaCoordinator::NavigationType navigationType,
                                                                  SearchCriteriaCompletionSource source,
                                                                  std::function<void(Coordinator&)> didFinish);

std::shared_ptr<LanguagesCoordinator> makeLanguagesFlow(std::shared_ptr<ui::UINavigationController> navigationController,
                                                        LanguagesCoordinator::FlowType flow, std::function<void(Coordinator&)> didFinish);

}  // namespace kestrova
