#pragma once
// Events for the events tests, written as the gateway sends them and decoded by the app's own
// records, and a stand-in for the list call whose requests a test answers one by one.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EventService/EventRecords.h"
#include "EventService/EventService.h"
#include "models/SharedModels/Event.h"
#include "platform/coding/JSONDecoder.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/PassthroughSubject.h"

namespace eventstest {

inline std::string numberedId(int number) {
    char text[37];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", number);
    return text;
}

// An event open for registration on the platform, one day long, with a page and an organiser.
inline nlohmann::json eventJson(int number) {
    return {{"id", numberedId(number)},
            {"title", "Event " + std::to_string(number)},
            {"kind", "Conference"},
            {"start_at", {{"seconds", 1799658000}, {"nanos", 0}}},
            {"end_at", {{"seconds", 1799658000 + 7200}, {"nanos", 0}}},
            {"location_type", "address"},
            {"subscription_type", "kestrova_invite"},
            {"registration_status", 2},
            {"registration_deadline", {{"seconds", 1799658000 - 86400}, {"nanos", 0}}},
            {"qz_event_page", "http://127.0.0.1/fr/events/event-" + std::to_string(number)},
            {"organizer", {{"name", "Veltrane"}, {"type", "Company"}}}};
}

template <class T>
T decodeJson(const nlohmann::json& json) {
    coding::JSONDecoder decoder;
    decoder.keyDecodingStrategy = coding::KeyDecodingStrategy::convertFromSnakeCase();
    return decoder.decode<T>(json.dump());
}

inline kestrova::Event event(const nlohmann::json& json) { return decodeJson<kestrova::Event>(json); }
inline kestrova::Event event(int number) { return event(eventJson(number)); }

inline kestrova::ListEventsResponse page(const std::vector<nlohmann::json>& events, std::optional<std::string> token,
                                         int size, const std::vector<nlohmann::json>& pinned = {}) {
    nlohmann::json answer = {{"events", events}, {"pinned_events", pinned}, {"size", size}};
    if (token) answer["next_page_token"] = *token;
    return decodeJson<kestrova::ListEventsResponse>(answer);
}

inline std::vector<nlohmann::json> numbered(int first, int count) {
    std::vector<nlohmann::json> list;
    for (int i = 0; i < count; ++i) list.push_back(eventJson(first + i));
    return list;
}

// Each call is one request: its query and token, the subject the test answers on, and whether
// the caller cancelled it.
class ListCalls {
public:
    struct Call {
        std::string query;
        std::optional<std::string> token;
        reactive::PassthroughSubject<kestrova::ListEventsResponse, kestrova::EventServiceError> answer;
        std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);

        void succeed(const kestrova::ListEventsResponse& page) const {
            answer.send(page);
            answer.send(reactive::Completion<kestrova::EventServiceError>::finished());
        }
        void fail() const {
            answer.send(reactive::Completion<kestrova::EventServiceError>::failure(kestrova::EventServiceError::unknown()));
        }
    };

    auto closure() {
        return [this](const std::string& query, const std::optional<std::string>& token)
                   -> reactive::AnyPublisher<kestrova::ListEventsResponse, kestrova::EventServiceError> {
            Call call{query, token, {}};
            calls.push_back(call);
            reactive::EventHandlers<kestrova::ListEventsResponse, kestrova::EventServiceError> events;
            events.receiveCancel = [flag = call.cancelled] { *flag = true; };
            return call.answer.handleEvents(std::move(events));
        };
    }

    std::vector<Call> calls;
};

}  // namespace eventstest
