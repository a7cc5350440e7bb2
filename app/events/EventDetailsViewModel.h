#pragma once
// The model of one event's details: the header, the information block, the organiser, the
// description, the attending companies, the bottom buttons and the share content, all derived
// from the event record. It loads the full record when the one it was given has no description,
// and again each time a registration page reports that the student interacted with an event.
#include <memory>
#include <optional>
#include <string>

#include "Analytics/ContentContext.h"
#include "app/events/AttendingCompaniesViewModel.h"
#include "app/events/EventDetailBottomButtonsViewModel.h"
#include "app/events/EventDetailInformationsViewModel.h"
#include "app/events/OrganizationSectionViewModel.h"
#include "app/ui/ActivityViewModel.h"
#include "app/ui/HTMLRenderViewModel.h"
#include "models/SharedModels/Event.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

struct EventDetailHeaderViewModel {
    struct Data {
        std::optional<foundation::URL> coverUrl;
        std::string title;
        std::string kind;
    };
    std::optional<foundation::URL> coverUrl;
    std::string title;
    std::string kind;
    explicit EventDetailHeaderViewModel(const Data& data) : coverUrl(data.coverUrl), title(data.title), kind(data.kind) {}
};

class EventDetailsViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<EventDetailsViewModel> {
public:
    enum class State { loading, error, idle };

    // Create it with make: its subscriptions hold it weakly.
    static std::shared_ptr<EventDetailsViewModel> make(const Event& event);

private:
    struct Token {};

public:
    EventDetailsViewModel(Token, const Event& event, ContentContext contentContext);

    const std::string descriptionTitle;
    const EventDetailHeaderViewModel headerViewModel;
    reactive::Published<OrganizationSectionViewModel> organizerViewModel;
    reactive::Published<std::shared_ptr<ActivityViewModel>> shareContent;
    reactive::Published<std::shared_ptr<const EventDetailInformationsViewModel>> informationsViewModel;
    // The same object for the life of the model, updated in place.
    const std::shared_ptr<EventDetailBottomButtonsViewModel> bottomButtonsViewModel;
    reactive::Published<std::shared_ptr<HTMLRenderViewModel>> htmlRenderViewModel;
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBannerViewModel;
    reactive::Published<std::optional<AttendingCompaniesViewModel>> attendingCompaniesViewModel;
    reactive::Published<State> state;
    Event event;
    const ContentContext contentContext;

    // Only the latest load delivers.
    void loadEvent(const foundation::UUID& id);
    void refreshContent(const Event& record);

private:
    reactive::AnyCancellable getEventCancellable;
    reactive::AnyCancellable notificationCancellable;
};

}  // namespace kestrova
