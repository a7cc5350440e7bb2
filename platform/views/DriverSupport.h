#pragma once
// What the driver's files share: the node kinds a person acts on, and the mail composer a
// hosted screen wraps. Internal to the Views library; no public header includes it.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ui/SystemControllers.h"
#include "platform/views/HostingController.h"
#include "platform/views/Node.h"

namespace views {
struct Element;
}

namespace views::detail {

inline const std::vector<std::string> kControls = {"Button",      "NavigationLink", "Toggle", "TextField",
                                                   "SecureField", "TextEditor",     "Picker", "Menu"};

inline bool isOneOf(const std::string& kind, const std::vector<std::string>& kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

inline bool hasGesture(const NodeData& d) {
    return !isOneOf(d.kind, kControls) && (d.action || d.dragChanged || d.dragEnded || d.longPress);
}

inline bool takesADrag(const NodeData& d) { return d.dragChanged || d.dragEnded; }

// A drag that pulls its view down to close it (a sheet's grabber), not a swipe to the side.
inline bool pullsDownToClose(const Node& node) { return node.modifier("pullsDownToClose") != nullptr; }

// What a person calls an area that takes a gesture (a card, a swipe row): its accessibility label;
// else, when a tap opens it, its first text (a card's title); else "swipe" for a drag ("pull down
// to close" for a sheet's grabber); else its first text or identifier in words.
std::string gestureAreaName(const Node& node);

// A button drawn as a card (what it shows stands in several rows of a stack): it reads as a card
// that opens on a tap does, by its title (the text marked as its heading, else its first), with
// the rest of what it shows indented below.
bool readsAsCard(const Node& node);

// A colour, gradient or plain shape layered over its siblings that fills their space and takes the
// touches meant for them.
bool isBackdrop(const Node& node);

// Whether the layer at `index` of a ZStack lies under a backdrop among its siblings (what comes
// later, or has a higher z-index, lies on top).
bool coveredByABackdrop(const std::vector<Node>& layers, std::size_t index);

// An area whose tap other elements on screen already stand for, so it gets no number: a backdrop
// behind a sheet (the sheet's own buttons and its drag handle close it) and the background of a
// form that holds its own controls (a tap there only ends the typing). Both stay reachable by
// identifier.
bool isUnnumberedGestureArea(const Node& node);

// The words the screen reads a switch's state in ("not saved", "[x]"); "" for any other element.
std::string toggleStateWords(const Element& element);
// How many options a choice shows on screen; a longer one shows only the chosen one.
inline constexpr std::size_t kOptionsShown = 8;
// A secure field's text as the screen shows it: an asterisk for each character, not each byte.
std::string masked(std::string_view text);

// The system's share activities, as a person names them ("copy") with their types.
const std::vector<std::pair<std::string, std::string>>& systemShareActivities();
// What a share sheet offers, by those names, then the activities the app added.
std::vector<std::string> offeredShareActivities(const ui::UIActivityViewController& sheet);

// A mail's body as the composer shows it: its line ends (CRLF, as mail writes them, or a lone CR)
// are line breaks.
inline std::string mailBodyAsShown(const std::string& body) {
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\r') {
            out += body[i];
        } else {
            out += '\n';
            if (i + 1 < body.size() && body[i + 1] == '\n') ++i;
        }
    }
    return out;
}

// The mail composer among the controllers a hosted screen represents, if any.
std::shared_ptr<ui::MFMailComposeViewController> representedMail(const std::shared_ptr<UIHostingController>& hosting);

}  // namespace views::detail
