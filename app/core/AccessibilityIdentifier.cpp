/*
 * Resolves the carried element to its string and hands that string to the view framework.
 */
#include "app/core/AccessibilityIdentifier.h"

#include "platform/views/Node.h"

namespace kestrova {

std::string AccessibilityIdentifier::identifier() const {
    // The qualified name is required: inside this member, plain identifier would find the member
    // itself and hide the free template.
    return std::visit([](auto element) { return kestrova::identifier(element); }, element_);
}

views::Node accessibilityIdentifier(const views::Node& view, const AccessibilityIdentifier& identifier) {
    return view.accessibilityIdentifier(identifier.identifier());
}

}  // namespace kestrova
