/*
 * Derives everything the event details screen shows from one event record, and derives it again
 * when a fuller or newer record arrives. The make function builds the model, starts a load if the
 * record has no description, and subscribes to the interaction notification. A load moves the
 * state from loading to idle or error, and on success passes the record to refreshContent. The
 * constructor and refreshContent share the helpers below, so a first and a reloaded record are
 * turned into content by the same rules.
 */
#include "app/events/EventDetailsViewModel.h"

#include "EventService/EventService.h"
#include "app/core/AppEnvironment.h"
#include "app/core/SessionManager.h"
#include "app/core/ShellLog.h"
#include "app/core/Localized.h"
#include "app/ui/ErrorBanner.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/views/Style.h"
#include "services/Services/Services.h"

namespace kestrova {

namespace {

constexpr const char* kDidInteractEvent = "kestrova.notifications.did.interact.event";

// Describes the event for analytics and for the child models. An organiser that is not a company
// is recorded as a school, whatever its type.
ContentContext eventContentContext(const Event& event) {
    ContentContext context;
    context.content = ContentContext::Content::event(event.id);
    context.owner = event.organizer.type == Event::OrganizerType::company ? ContentContext::Owner::company(event.organizer.id)
                                                                          : ContentContext::Owner::school(event.organizer.id);
    const auto& manager = AppEnvironment::current().sessionManager;
    const Session session = manager->sessionSubject.value();
    // The school id is filled in only when the session is in its updated state and carries a
    // profile; otherwise the context goes without one.
    if (session.state.kind() == Session::State::Kind::updated && session.state.profile()) {
        context.schoolId = session.state.profile()->school.uuid;
    }
    context.isPublic = !event.isPrivate;
    return context;
}

// The result is const and shared, so a reload swaps in a new object instead of changing one a view
// may be reading.
std::shared_ptr<const EventDetailInformationsViewModel> informations(const Event& event) {
    return std::make_shared<const EventDetailInformationsViewModel>(EventDetailInformationsViewModel::Data{
        event.startAt.date(), event.endAt.date(), event.location, event.room, EventState(event)});
}

// The final false marks the interactions as not coming from the platform events site. The event id
// travels with them so that the buttons model knows which event they act on.
EventDetailBottomButtonsViewModel::Data buttonsData(const Event& event) {
    return {EventInteractionType::interactions(EventState(event), event.subscriptionType, event.qzEventPage,
                                               event.subscriptionWebsiteUrl, event.withSubEvents, event.isOngoing,
                                               event.videoconferenceUrl, false),
            event.id};
}

// No partners gives nullopt rather than an empty model, which removes the whole section from the
// screen.
std::optional<AttendingCompaniesViewModel> attending(const Event& event, const ContentContext& context) {
    if (event.partners.empty()) return std::nullopt;
    return AttendingCompaniesViewModel(event.partners, context);
}

// Returns null when the event cannot supply the share data, and the view then leaves out the share
// button.
std::shared_ptr<ActivityViewModel> share(const Event& event) {
    auto data = ActivityViewModel::EventData::make(event);
    if (!data) return nullptr;
    return std::make_shared<ActivityViewModel>(ActivityViewModel::Activity::event(*data));
}

}  // namespace

// The load and the subscription happen here and not in the constructor because weak_from_this
// yields an empty pointer until a shared_ptr owns the object. A load started from the constructor
// would have its results dropped by the failed lock.
std::shared_ptr<EventDetailsViewModel> EventDetailsViewModel::make(const Event& event) {
    auto model = std::make_shared<EventDetailsViewModel>(Token{}, event, eventContentContext(event));
    std::weak_ptr<EventDetailsViewModel> weak = model;
    const auto id = event.id;
    if (!event.description) model->loadEvent(id);
    // Every live details model reloads its own event, whichever event the student interacted with.
    model->notificationCancellable = foundation::NotificationCenter::defaultCenter()
                                         .publisher(std::string(kDidInteractEvent))
                                         .sink([weak, id](const foundation::Notification&) {
                                             // The model owns this subscription, so a strong
                                             // capture would form a cycle and the model would
                                             // never be destroyed.
                                             if (auto self = weak.lock()) self->loadEvent(id);
                                         });
    return model;
}

// Members are initialised in the order the class declares them. The context is moved into
// contentContext, which must stay last, because the organiser, description and attending models
// read it before that. The initial state matches what make does next: a record without a
// description starts as loading, one with a description as idle and with no request.
EventDetailsViewModel::EventDetailsViewModel(Token, const Event& record, ContentContext context)
    : descriptionTitle(localized("event_detail_description_section_title")),
      headerViewModel(EventDetailHeaderViewModel::Data{record.coverUrl, record.title, record.kind}),
      organizerViewModel(*this, OrganizationSectionViewModel(record.organizer, context)),
      shareContent(*this, share(record)),
      informationsViewModel(*this, informations(record)),
      bottomButtonsViewModel(std::make_shared<EventDetailBottomButtonsViewModel>(buttonsData(record))),
      htmlRenderViewModel(*this, std::make_shared<HTMLRenderViewModel>(record.description.value_or(""), context)),
      alertBannerViewModel(*this, std::nullopt),
      attendingCompaniesViewModel(*this, attending(record, context)),
      state(*this, record.description ? State::idle : State::loading),
      event(record),
      contentContext(std::move(context)) {}

// Clears the banner and enters loading before the request starts, so a retry at once hides the old
// error. The previous content stays in place until a new record arrives.
void EventDetailsViewModel::loadEvent(const foundation::UUID& id) {
    alertBannerViewModel.set(std::nullopt);
    state.set(State::loading);
    const auto& env = AppEnvironment::current();
    std::weak_ptr<EventDetailsViewModel> weak = weak_from_this();
    // Replacing the subscription cancels a load still in flight.
    getEventCancellable = env.services->event.getEvent(id)
                              .receiveOn(env.scheduler)
                              .sink(
                                  [weak](reactive::Completion<EventServiceError> completion) {
                                      // A normal completion needs no work here, as the value
                                      // callback has already set the state. A failure keeps the
                                      // last record and its sections and adds the banner above
                                      // them.
                                      auto self = weak.lock();
                                      if (!self || !completion.isFailure()) return;
                                      views::withAnimation([&] {
                                          self->state.set(State::error);
                                          self->alertBannerViewModel.set(technicalErrorBanner());
                                      });
                                  },
                                  [weak](const Event& loaded) {
                                      auto self = weak.lock();
                                      if (!self) return;
                                      // The state and the sections a finished load changes are animated.
                                      views::withAnimation([&] {
                                          self->event = loaded;
                                          self->state.set(State::idle);
                                          self->refreshContent(loaded);
                                      });
                                  });
}

// Rebuilds the sections from a loaded record but reuses the context computed at creation, so
// owner, school and visibility in analytics stay those of the first record.
void EventDetailsViewModel::refreshContent(const Event& record) {
    // A loaded record without a description keeps the text already shown and logs the event id;
    // the other sections are still refreshed.
    if (record.description) {
        htmlRenderViewModel.set(std::make_shared<HTMLRenderViewModel>(*record.description, contentContext));
    } else if (auto logger = shell_detail::labelledLogger("EventDetailsViewModel")) {
        logger->error("event description nil", {{"event_id", record.id.uuidString()}});
    }
    informationsViewModel.set(informations(record));
    // Updated in place because the bottom buttons view observes this very object; the other
    // sections are published as new values.
    bottomButtonsViewModel->update(buttonsData(record));
    attendingCompaniesViewModel.set(attending(record, contentContext));
    shareContent.set(share(record));
    organizerViewModel.set(OrganizationSectionViewModel(record.organizer, contentContext));
}

}  // namespace kestrova
