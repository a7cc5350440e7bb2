/*
 * Reads, writes and hashes a category together with its whole subtree, each operation reaching
 * itself again through the list of sub-categories.
 */
#include "models/SharedModels/PositionCategory.h"

#include "models/SharedModels/Hashing.h"
#include "platform/coding/Decoder.h"
#include "platform/coding/Encoder.h"

namespace kestrova {

PositionCategory PositionCategory::decode(const coding::Decoder& decoder) {
    auto c = decoder.container();
    auto id = c.decode<foundation::UUID>("positionCategoryId");
    auto name = c.decode<std::string>("name");
    // One sub-category that fails fails the whole category.
    auto subCategories = c.decodeIfPresent<std::vector<PositionCategory>>("subCategories");
    // A leaf without the key gets an empty list, which ends the recursion.
    return PositionCategory{id, std::move(name), std::move(subCategories).value_or(std::vector<PositionCategory>{})};
}

void PositionCategory::encode(coding::Encoder& encoder) const {
    auto c = encoder.container();
    c.encode("positionCategoryId", positionCategoryId);
    c.encode("name", name);
    // Written even when empty, so a leaf read without the key gains an empty list on the wire.
    c.encode("subCategories", subCategories);
}

}  // namespace kestrova

std::size_t std::hash<kestrova::PositionCategory>::operator()(const kestrova::PositionCategory& c) const noexcept {
    // The number of children goes in before the children, and each child is hashed by this same
    // operator.
    return kestrova::hashFields(c.positionCategoryId, c.name, c.subCategories);
}
