#pragma once
// A screen as coordinators host it: its container view with the model it observes.
//
//     auto model = std::make_shared<LandingViewModel>();
//     show(*navigationController, screenContainer<LandingViewContainer>(model), ScreenHosting::stackRoot());
//
// The model's own shape: what its view observes (`Published` state, the streams a coordinator
// hears) and the actions its view calls are public; what it keeps for its own work (subjects it
// sends on, flags, requests, helpers) is private. What a test must reach of what is private goes
// through members named `...ForTesting`, gathered after the other public members under one
// "For tests only." line, so that a reader sees at once what tests reach; app code calls none of
// them (the test AppLayers checks it):
//
//     class SavedJobAdsViewModel : public reactive::ObservableObject {
//     public:
//         reactive::Published<State> state;
//         void reloadIfNeeded();
//
//         // For tests only.
//         void setShouldReloadForTesting(bool value) { shouldReload = value; }
//
//     private:
//         bool shouldReload = false;
//     };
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
