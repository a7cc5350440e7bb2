#pragma once
// A screen as coordinators host it: its container view with the model it observes.
//
//     auto model = std::make_shared<LandingViewModel>();
//     show(*navigationController, screenContainer<LandingViewContainer>(model), ScreenHosting::stackRoot());
#include <memory>
#include <utility>

#include "app/core/Coordinator.h"
#include "platform/views/Node.h"

namespace kestrova {

template <class Container, class Model>
views::Node screenContainer(std::shared_ptr<Model> model) {
    return views::Node(Container{}).environmentObject(std::move(model));
}

}  // namespace kestrova
