#pragma once
// The action buttons at the bottom of the event details: one per offered action, in order. A tap
// is counted for analytics and handed to the details flow through `didSelect`; a registration on
// an outside web page is first resolved (the link is asked for without following redirects, and a
// redirect's target takes its place), with a loading indicator when that takes a while.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/events/EventInteractionType.h"
#include "platform/foundation/UUID.h"
#include "platform/lumaform/Design.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"

namespace kestrova {

class EventDetailBottomButtonsViewModel : public reactive::ObservableObject,
                                          public std::enable_shared_from_this<EventDetailBottomButtonsViewModel> {
public:
    // The indicator shows only for a resolution slower than this.
    static constexpr double loadingDelay = 0.35;

    struct EventDetailButtonViewModel {
        std::string title;
        std::optional<lumaform::LumaformImage> icon;
        EventInteractionType type;

        explicit EventDetailButtonViewModel(EventInteractionType type);
        const std::string& id() const { return title; }
    };

    struct Data {
        std::vector<EventInteractionType> interactionTypes;
        foundation::UUID eventId;
    };

    explicit EventDetailBottomButtonsViewModel(const Data& data);

    reactive::Published<bool> isLoading;
    std::vector<EventDetailButtonViewModel> buttonsViewModels;
    foundation::UUID eventId;
    reactive::AnyPublisher<EventInteractionType, reactive::Never> didSelect;
    // An outside registration's link starts to be resolved: what it leads to comes later through
    // `didSelect`, and the flow notes where the student was when it was asked.
    reactive::AnyPublisher<reactive::Unit, reactive::Never> resolutionStarted;

    // New buttons for a reloaded event; the event id stays.
    void update(const Data& data);
    void didTap(const EventInteractionType& type);

    // The outside registration of a resolved link: on the platform's events site when the flag
    // says so or when the link's host is that site's host.
    static EventInteractionType externalRegistrationInteraction(const foundation::URL& url, bool isPlatformEventsSite);

private:
    void resolve(const foundation::URL& url, bool isPlatformEventsSite);
    void finishResolution(const foundation::URL& url, bool isPlatformEventsSite);

    reactive::PassthroughSubject<EventInteractionType> didSelectSubject;
    reactive::PassthroughSubject<reactive::Unit> resolutionStartedSubject;
    reactive::AnyCancellable resolution_;
    reactive::AnyCancellable loadingDelay_;
    bool resolving_ = false;
};

}  // namespace kestrova
