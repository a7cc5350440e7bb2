/*
 * Declares a plain aggregate for an offer, the raw-value tables of its three enumerations and the
 * Codable specialisations that use them. Decoding an offer calls the enumeration decoders, each of
 * which reads an integer and looks it up in its own table. The specialisations stand after the
 * struct because they need its nested types and tables to be complete.
 */
#pragma once
// One job offer as the mobile API returns it. Decoded only, never encoded.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/ProtobufTimestamp/ProtobufTimestamp.h"
#include "models/SharedModels/Location.h"
#include "models/SharedModels/Status.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"
#include "platform/coding/Codable.h"
#include "platform/coding/RawValue.h"

namespace kestrova {

// Has no constructor of its own, so a field added in the middle shifts the positional arguments in
// JobAd::decode and Mock::build, and both have to change with it.
struct JobAd {
    // Decoding goes by the table below, not by an enumerator's position, so a new case needs a row
    // there as well.
    enum class MatchedCriteria { unspecified, positionCategories, locations, contractTypes, startDate, languages };
    enum class ApplyType { unspecified, twoClicksApply, fastApply, external };
    enum class ApplyFormat { unspecified, text, coverLetter };

    // Pairs each wire integer with its case: raw 2 becomes locations, while 6 has no row. The
    // array's length is deduced from the rows.
    static constexpr std::array kMatchedCriteriaCases{
        coding::RawCase<MatchedCriteria>{0, MatchedCriteria::unspecified},
        coding::RawCase<MatchedCriteria>{1, MatchedCriteria::positionCategories},
        coding::RawCase<MatchedCriteria>{2, MatchedCriteria::locations},
        coding::RawCase<MatchedCriteria>{3, MatchedCriteria::contractTypes},
        coding::RawCase<MatchedCriteria>{4, MatchedCriteria::startDate},
        coding::RawCase<MatchedCriteria>{5, MatchedCriteria::languages},
    };
    // Only raw 0 decodes to unspecified; an absent applyType does not, because JobAd::decode
    // requires the key.
    static constexpr std::array kApplyTypeCases{
        coding::RawCase<ApplyType>{0, ApplyType::unspecified},
        coding::RawCase<ApplyType>{1, ApplyType::twoClicksApply},
        coding::RawCase<ApplyType>{2, ApplyType::fastApply},
        coding::RawCase<ApplyType>{3, ApplyType::external},
    };
    // Here unspecified has two sources: raw 0, and an absent key, for which JobAd::decode puts in
    // the same case.
    static constexpr std::array kApplyFormatCases{
        coding::RawCase<ApplyFormat>{0, ApplyFormat::unspecified},
        coding::RawCase<ApplyFormat>{1, ApplyFormat::text},
        coding::RawCase<ApplyFormat>{2, ApplyFormat::coverLetter},
    };

    // Sample content for placeholders; takes the arguments in the order of the record's
    // constructor (start date before contract duration) and stores them unchanged.
    struct Mock {
        // No parameter has a default, so a caller spells out each one, even the empty optionals.
        static JobAd build(std::string companyName, std::string contractType, ProtobufTimestamp firstActivatedAt,
                           std::string locationInfo, std::optional<foundation::URL> offerUrl, std::string title,
                           foundation::UUID id, std::string workExperience, bool privateOffer,
                           std::optional<ProtobufTimestamp> startDate, std::optional<std::int64_t> contractDuration,
                           std::optional<std::string> positionCategory, std::optional<std::string> employmentType,
                           std::optional<foundation::URL> companyUrl, std::optional<std::string> companyBusinessType,
                           std::optional<foundation::URL> companyLogo, std::optional<foundation::UUID> companyId,
                           std::vector<MatchedCriteria> matchedCriteria,
                           std::optional<foundation::URL> qzWebsiteOfferUrl, std::optional<std::string> description,
                           std::vector<Location> locationObjects, ApplyType applyType, ApplyFormat applyFormat,
                           bool isArchived, Status status, std::optional<ProtobufTimestamp> stateUpdateTime,
                           bool isPartner, std::optional<std::string> remoteType);
    };

    // Declared in the order of the record's constructor (start date before contract duration),
    // so that aggregate initialisation takes the arguments as that constructor does.
    std::string companyName;
    // Kept as plain text, like employmentType and remoteType, so a value unknown to this code
    // still decodes.
    std::string contractType;
    ProtobufTimestamp firstActivatedAt;
    std::string locationInfo;
    std::optional<foundation::URL> offerUrl;
    std::string title;
    foundation::UUID id;
    std::string workExperience;
    // An initialiser like this one serves a default-constructed offer. JobAd::decode passes its
    // own fallback, so a new default has to be set there too.
    bool privateOffer = false;
    std::optional<ProtobufTimestamp> startDate;
    std::optional<std::int64_t> contractDuration;
    std::optional<std::string> positionCategory;
    std::optional<std::string> employmentType;
    std::optional<foundation::URL> companyUrl;
    std::optional<std::string> companyBusinessType;
    std::optional<foundation::URL> companyLogo;
    std::optional<foundation::UUID> companyId;
    // Empty both when the key was absent and when the list was empty; the two cannot be told apart
    // afterwards.
    std::vector<MatchedCriteria> matchedCriteria;
    // Read from the wire key "qz_offer_page".
    std::optional<foundation::URL> qzWebsiteOfferUrl;
    std::optional<std::string> description;
    // May hold fewer entries than the wire list, as unreadable ones are dropped.
    std::vector<Location> locationObjects;
    ApplyType applyType = ApplyType::unspecified;
    ApplyFormat applyFormat = ApplyFormat::unspecified;
    bool isArchived = false;
    Status status = Status::unspecified;
    std::optional<ProtobufTimestamp> stateUpdateTime;
    bool isPartner = false;
    std::optional<std::string> remoteType;

    static JobAd decode(const coding::Decoder& decoder);

    // Compares lists in order: the same two criteria the other way round make two offers unequal.
    bool operator==(const JobAd&) const = default;
};

}  // namespace kestrova

// The three enumerations decode from their integer raw values; they are never encoded.
template <>
struct coding::Codable<kestrova::JobAd::MatchedCriteria> {
    // decodeRawValue works with an int, and the lambda maps that number through the table, so raw
    // 4 gives startDate.
    static kestrova::JobAd::MatchedCriteria decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::JobAd::MatchedCriteria, int>(
            decoder, [](int raw) { return coding::caseForRawValue(kestrova::JobAd::kMatchedCriteriaCases, raw); });
    }
};

// An explicit specialisation has to be declared before the first use that would instantiate it;
// code that includes this header before decoding an offer meets that rule.
template <>
struct coding::Codable<kestrova::JobAd::ApplyType> {
    static kestrova::JobAd::ApplyType decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::JobAd::ApplyType, int>(
            decoder, [](int raw) { return coding::caseForRawValue(kestrova::JobAd::kApplyTypeCases, raw); });
    }
};

// Deals only with a value that is there; the fallback for an absent one belongs to JobAd::decode.
template <>
struct coding::Codable<kestrova::JobAd::ApplyFormat> {
    static kestrova::JobAd::ApplyFormat decode(const coding::Decoder& decoder) {
        return coding::decodeRawValue<kestrova::JobAd::ApplyFormat, int>(
            decoder, [](int raw) { return coding::caseForRawValue(kestrova::JobAd::kApplyFormatCases, raw); });
    }
};
