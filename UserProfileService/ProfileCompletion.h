#pragma once
// How complete the student's profile is: which of the four tracked pieces of information are
// still missing. Pure computation on a profile value, the one rule every screen shares.
#include <cstdint>
#include <initializer_list>

#include "UserProfileService/UserProfile.h"

namespace kestrova {

class ProfileCompletion {
public:
    struct MissingData {
        std::int64_t rawValue = 0;

        static constexpr MissingData shortlistOptin() { return {1}; }
        static constexpr MissingData resume() { return {2}; }
        static constexpr MissingData languages() { return {4}; }
        static constexpr MissingData searchCriteria() { return {8}; }

        constexpr bool isEmpty() const { return rawValue == 0; }
        // Every bit of `member` is set here.
        constexpr bool contains(MissingData member) const { return (rawValue & member.rawValue) == member.rawValue; }
        constexpr void insert(MissingData member) { rawValue |= member.rawValue; }
        constexpr void remove(MissingData member) { rawValue &= ~member.rawValue; }
        friend constexpr MissingData operator|(MissingData a, MissingData b) { return {a.rawValue | b.rawValue}; }
        friend constexpr MissingData operator&(MissingData a, MissingData b) { return {a.rawValue & b.rawValue}; }
        // The rest of a set's algebra: symmetric difference, subtraction, and the comparisons.
        friend constexpr MissingData operator^(MissingData a, MissingData b) { return {a.rawValue ^ b.rawValue}; }
        constexpr MissingData subtracting(MissingData other) const { return {rawValue & ~other.rawValue}; }
        constexpr bool isSubset(MissingData other) const { return (rawValue & ~other.rawValue) == 0; }
        constexpr bool isSuperset(MissingData other) const { return other.isSubset(*this); }
        constexpr bool isDisjoint(MissingData other) const { return (rawValue & other.rawValue) == 0; }
        // Inserts every member of `other`.
        constexpr void update(MissingData other) { rawValue |= other.rawValue; }
        static constexpr MissingData of(std::initializer_list<MissingData> members) {
            MissingData set;
            for (auto member : members) set.insert(member);
            return set;
        }
        friend constexpr bool operator==(MissingData, MissingData) = default;
    };

    enum class Case { notCompleted, completed };

    static ProfileCompletion completed() { return ProfileCompletion(MissingData{}); }
    // `missing` empty gives `completed`.
    static ProfileCompletion notCompleted(MissingData missing) { return ProfileCompletion(missing); }
    explicit ProfileCompletion(const UserProfile& userProfile);

    Case kind() const { return missing_.isEmpty() ? Case::completed : Case::notCompleted; }
    bool isCompleted() const { return kind() == Case::completed; }
    // Empty when completed.
    MissingData missingData() const { return missing_; }
    // Not completed and missing at least `member`.
    bool isMissing(MissingData member) const { return !missing_.isEmpty() && missing_.contains(member); }

    friend bool operator==(const ProfileCompletion&, const ProfileCompletion&) = default;

    // Start date, locations, contract types and position categories all given.
    static bool hasCompleteSearchCriteria(const SearchCriteria& criteria);

private:
    explicit ProfileCompletion(MissingData missing) : missing_(missing) {}
    MissingData missing_;
};

}  // namespace kestrova
