/*
 * Reads and writes the criteria and the small option types nested in them, each through a keyed
 * container. The option types require all their fields, while SearchCriteria::decode accepts gaps
 * at its own level by falling back to empty lists and false. Writing does not mirror those gaps:
 * lists and the flag are encoded even when empty or false, and only the duration and start go
 * through encodeIfPresent. The hash at the end folds the three texts of a ContractType into one
 * value.
 */
#include "UserProfileService/SearchCriteria.h"

#include <exception>
#include <functional>
#include <new>

#include "models/SharedModels/Safe.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

namespace {

// An absent list becomes an empty one, so callers need not tell the two apart. An exception thrown
// while reading a list that is present is not caught here, so one category without an id fails the
// whole criteria.
template <class T>
std::vector<T> listOrEmpty(const coding::KeyedDecodingContainer& c, std::string_view key) {
    return c.decodeIfPresent<std::vector<T>>(key).value_or(std::vector<T>{});
}

}  // namespace

// Both bounds are required, so an object with just a minimum does not decode as a duration.
ContractDuration ContractDuration::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto min = c.decode<std::int64_t>("contractDurationMin");
    auto max = c.decode<std::int64_t>("contractDurationMax");
    return ContractDuration{min, max};
}

void ContractDuration::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("contractDurationMin", contractDurationMin);
    c.encode("contractDurationMax", contractDurationMax);
}

SearchCriteria::PositionCategory SearchCriteria::PositionCategory::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("id");
    return PositionCategory{id, c.decode<std::string>("name")};
}

void SearchCriteria::PositionCategory::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("name", name);
}

SearchCriteria::CompanyCategorie SearchCriteria::CompanyCategorie::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("id");
    auto key = c.decode<std::string>("key");
    // Braces evaluate from left to right, so the name is read last, after the key has been moved
    // into place. Fields are therefore read in the order id, key, name, and the first one to fail
    // is the one the caller hears about.
    return CompanyCategorie{id, std::move(key), c.decode<std::string>("name")};
}

void SearchCriteria::CompanyCategorie::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("id", id);
    c.encode("key", key);
    c.encode("name", name);
}

SearchCriteria::ContractType SearchCriteria::ContractType::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto key = c.decode<std::string>("key");
    auto searchKey = c.decode<std::string>("searchKey");
    return ContractType{std::move(key), std::move(searchKey), c.decode<std::string>("name")};
}

void SearchCriteria::ContractType::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("key", key);
    c.encode("searchKey", searchKey);
    c.encode("name", name);
}

SearchCriteria::ExperienceLevel SearchCriteria::ExperienceLevel::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto key = c.decode<std::string>("key");
    return ExperienceLevel{std::move(key), c.decode<std::string>("name")};
}

void SearchCriteria::ExperienceLevel::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("key", key);
    c.encode("name", name);
}

SearchCriteria::SearchCriteria(std::vector<PositionCategory> positionCategories,
                               std::vector<CompanyCategorie> companyCategories,
                               std::optional<ContractDuration> contractDuration, bool abroadOnly,
                               std::vector<ContractType> contractTypes, std::vector<ExperienceLevel> experienceLevels,
                               std::vector<GooglePlaceLocation> locations, std::optional<foundation::Date> startAt)
    : positionCategories(std::move(positionCategories)),
      companyCategories(std::move(companyCategories)),
      contractDuration(contractDuration),
      abroadOnly(abroadOnly),
      contractTypes(std::move(contractTypes)),
      experienceLevels(std::move(experienceLevels)),
      locations(std::move(locations)) {
    // The member is missing from the initialiser list and so starts empty, then is set only when a
    // date was given. The this-> is needed because the parameter has the same name and hides the
    // member.
    if (startAt) this->startAt = ProtobufTimestamp(*startAt);
}

SearchCriteria SearchCriteria::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    // Starts from the defaults and replaces them field by field. An empty JSON object thus gives
    // five empty lists and abroadOnly false.
    SearchCriteria criteria;
    criteria.positionCategories = listOrEmpty<PositionCategory>(c, "positionCategories");
    criteria.companyCategories = listOrEmpty<CompanyCategorie>(c, "companyCategories");
    criteria.contractDuration = decodeLeniently<ContractDuration>(c, "contractDuration");
    criteria.abroadOnly = c.decodeIfPresent<bool>("abroadOnly").value_or(false);
    criteria.contractTypes = listOrEmpty<ContractType>(c, "contractTypes");
    criteria.experienceLevels = listOrEmpty<ExperienceLevel>(c, "experienceLevels");
    criteria.locations = listOrEmpty<GooglePlaceLocation>(c, "locations");
    criteria.startAt = decodeLeniently<ProtobufTimestamp>(c, "startAt");
    return criteria;
}

void SearchCriteria::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("positionCategories", positionCategories);
    c.encode("companyCategories", companyCategories);
    c.encodeIfPresent("contractDuration", contractDuration);
    c.encode("abroadOnly", abroadOnly);
    c.encode("contractTypes", contractTypes);
    c.encode("experienceLevels", experienceLevels);
    c.encode("locations", locations);
    c.encodeIfPresent("startAt", startAt);
}

}  // namespace kestrova

// Covers the same three fields as the defaulted ==, so equal values hash equally, as unordered
// containers require. Hashing a field that == ignores would break that rule; leaving one out would
// only cause more collisions.
std::size_t std::hash<kestrova::SearchCriteria::ContractType>::operator()(
    const kestrova::SearchCriteria::ContractType& c) const noexcept {
    std::size_t seed = 0;
    // Listing pointers avoids copying the three strings into the braced list.
    for (const auto* part : {&c.key, &c.searchKey, &c.name}) {
        // The whole sum is worked out before the xor. On the first turn seed is 0, so both shifts
        // give 0 and seed becomes the key's hash plus the constant. Later turns shift in what came
        // before, so the same texts in another order normally hash differently. Overflow is
        // harmless, as unsigned arithmetic wraps.
        seed ^= std::hash<std::string>{}(*part) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    }
    return seed;
}
