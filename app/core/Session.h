#pragma once
// Who is signed in, and what produced that answer.
#include <optional>

#include "UserProfileService/UserProfile.h"

namespace kestrova {

struct Session {
    class State {
    public:
        enum class Kind { updated, notDetermined, loggedOut };

        // A user is signed in; the payload is their complete current profile.
        static State updated(UserProfile profile) { return State(Kind::updated, std::move(profile)); }
        static State notDetermined() { return State(Kind::notDetermined, std::nullopt); }
        static State loggedOut() { return State(Kind::loggedOut, std::nullopt); }

        Kind kind() const { return kind_; }
        // The profile of an `updated` state; none otherwise.
        const std::optional<UserProfile>& profile() const { return profile_; }

        bool operator==(const State&) const = default;

    private:
        State(Kind kind, std::optional<UserProfile> profile) : kind_(kind), profile_(std::move(profile)) {}
        Kind kind_;
        std::optional<UserProfile> profile_;
    };

    // `forceLogout` belongs to the vocabulary; nothing sends it.
    enum class Event { initialisation, login, logout, forceLogout, profileUpdated };

    State state;
    Event event;

    bool operator==(const Session&) const = default;
};

}  // namespace kestrova
