#pragma once
// The experiences of the profile, one card each in the profile's order, then the add button. The
// cards follow the session, so every change made in the flow shows as soon as it lands there.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/profile/experiences/ExperienceItem.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/views/Node.h"
#include "platform/views/State.h"

namespace kestrova {

class ExperiencesListViewModel : public reactive::ObservableObject {
public:
    struct Navigation {
        // The experience to edit.
        struct Update {
            Experience experience;
            bool operator==(const Update&) const = default;
        };
        struct Add {
            bool operator==(const Add&) const = default;
        };
        std::variant<Update, Add> value;

        static Navigation update(Experience experience) { return {Update{std::move(experience)}}; }
        static Navigation add() { return {Add{}}; }
        bool operator==(const Navigation&) const = default;
    };

    ExperiencesListViewModel();

private:
    reactive::PassthroughSubject<Navigation> navigationSubject_;

public:
    reactive::Published<std::vector<ExperienceCardViewModel>> experiences;
    std::string addExperienceButtonTitle;
    reactive::AnyPublisher<Navigation, reactive::Never> navigation;

    void add() const { navigationSubject_.send(Navigation::add()); }

private:
    reactive::SubscriptionBag cancellables_;
};

struct ExperiencesListView {
    views::EnvironmentObject<ExperiencesListViewModel> viewModel;
    views::Node body() const;
};

struct ExperiencesListViewContainer {
    views::EnvironmentObject<ExperiencesListViewModel> viewModel;
    views::Node body() const;
};

}  // namespace kestrova
