#pragma once
// Whole-form settings of the profile: spoken languages, job-search criteria, shortlist opt-in.
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UserProfileService/SearchCriteria.h"
#include "UserProfileService/SpeakLanguage.h"
#include "models/SharedModels/GooglePlaceLocation.h"
#include "platform/coding/Codable.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

struct SetLanguagesForm {
    std::vector<SpeakLanguage> languages;
    static SetLanguagesForm decode(const coding::Decoder& decoder);
    void encode(coding::Encoder& encoder) const;
};

class SetSearchCriteriaForm {
public:
    SetSearchCriteriaForm(std::vector<foundation::UUID> positionCategories, std::vector<std::string> contractTypes,
                          std::vector<GooglePlaceLocation> locations, bool abroadOnly,
                          std::optional<foundation::Date> startAt, std::vector<foundation::UUID> companyCategories,
                          std::optional<ContractDuration> contractDuration, std::vector<std::string> experienceLevels);
    // The saved criteria as they stand: ids and keys, never names or search keys.
    explicit SetSearchCriteriaForm(const SearchCriteria& searchCriteria);

    // The fields the criteria steps edit.
    std::vector<foundation::UUID> positionCategories;
    std::vector<std::string> contractTypes;
    std::vector<GooglePlaceLocation> locations;
    std::optional<foundation::Date> startAt;

    bool abroadOnly() const { return abroadOnly_; }
    const std::vector<foundation::UUID>& companyCategories() const { return companyCategories_; }
    const std::optional<ContractDuration>& contractDuration() const { return contractDuration_; }
    const std::vector<std::string>& experienceLevels() const { return experienceLevels_; }

    void encode(coding::Encoder& encoder) const;

private:
    bool abroadOnly_;
    std::vector<foundation::UUID> companyCategories_;
    std::optional<ContractDuration> contractDuration_;
    std::vector<std::string> experienceLevels_;
};

struct SetTalentStatusForm {
    bool isShortlistOptin = false;
    foundation::UUID studentProfileId;
    void encode(coding::Encoder& encoder) const;
};

class NetworkError;

class SetTalentStatusError : public std::exception {
public:
    enum class Kind { unknown, shortlistDisabled };
    static SetTalentStatusError unknown() { return SetTalentStatusError(Kind::unknown); }
    static SetTalentStatusError shortlistDisabled() { return SetTalentStatusError(Kind::shortlistDisabled); }
    // Sent and never answered (a time-out, a lost connection): the platform may have carried it out.
    static SetTalentStatusError unknownOutcome() {
        SetTalentStatusError error(Kind::unknown);
        error.unknownOutcome_ = true;
        return error;
    }
    // 403 shortlistDisabled, anything else unknown; what the server said nothing about says so.
    static SetTalentStatusError of(const NetworkError& error);
    Kind kind() const { return kind_; }
    bool isUnknownOutcome() const { return unknownOutcome_; }
    // The server said nothing about the call: not reached, cut, timed out, 5xx or 429.
    bool isUnanswered() const { return unanswered_ || unknownOutcome_; }
    bool operator==(const SetTalentStatusError& other) const { return kind_ == other.kind_; }
    const char* what() const noexcept override {
        return kind_ == Kind::unknown ? "SetTalentStatusError.unknown" : "SetTalentStatusError.shortlistDisabled";
    }

private:
    explicit SetTalentStatusError(Kind kind) : kind_(kind) {}
    Kind kind_;
    bool unknownOutcome_ = false;
    bool unanswered_ = false;
};

}  // namespace kestrova

template <>
struct std::hash<kestrova::SetTalentStatusError> {
    std::size_t operator()(const kestrova::SetTalentStatusError& e) const noexcept { return static_cast<std::size_t>(e.kind()); }
};
