// What a person does inside a hosted screen: the field being edited, with its keyboard and the
// editing notifications, and the links that push their destinations.
#include <algorithm>
#include <set>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITextField.h"
#include "platform/views/Host.h"
#include "platform/views/HostSupport.h"
#include "platform/views/HostingController.h"

namespace views {

// The keyboard is shared by all hosts, while an identity only names a node within one tree, so the
// host's serial goes in front: the root, whose identity is empty, gives "host3:" in host 3. Taking
// and resigning the keyboard must both use this text.
std::string Host::responderId(const std::string& identity) const {
    return "host" + std::to_string(serial_) + ":" + identity;
}

// Does nothing for an unknown identity, a node without a field, or the field already focused. The
// callbacks hold the host weakly, so a pending one cannot keep it alive. The first ends editing,
// the second posts the begin notification.
void Host::focusField(const std::string& identity) {
    auto node = find(identity);
    if (!node || !node->data().field) return;
    if (focused_ == identity) return;
    std::weak_ptr<Host> weak = weak_from_this();
    ui::Keyboard::shared().becomeFirstResponder(
        responderId(identity),
        [weak, identity] {
            if (auto host = weak.lock()) host->endEditing(identity);
        },
        [weak, identity] {
            if (auto host = weak.lock()) host->postEditing(identity, true);
        });
    // Set only after the keyboard call: if the keyboard ends this host's previous field during it,
    // endEditing still finds that field in focused_ and gets past its guard.
    focused_ = identity;
    const auto& d = node->data();
    if (d.field->onEditingChanged) d.field->onEditingChanged(true);
    // Written only when it differs, so focus that came from the binding through updateFocus is not
    // written back.
    if (d.focus && !d.focus->get()) d.focus->set(true);
}

void Host::endEditing(const std::string& identity) {
    if (focused_ != identity) return;
    // Cleared first, so a second call for this field, such as from the keyboard's own callback
    // while resigning, stops at the guard above.
    focused_.reset();
    // The field ends editing before the keyboard goes, as a resigning responder does.
    postEditing(identity, false);
    ui::Keyboard::shared().resign(responderId(identity));
    auto node = find(identity);
    // A field that has left the tree still gets its end notification and gives up the keyboard;
    // only its own handler and binding are skipped.
    if (!node) return;
    const auto& d = node->data();
    if (d.field && d.field->onEditingChanged) d.field->onEditingChanged(false);
    if (d.focus && d.focus->get()) d.focus->set(false);
}

bool Host::isFocused(const std::string& identity) const { return focused_ == identity; }

void Host::postEditing(const std::string& identity, bool begins) {
    if (begins) {
        auto field = std::make_shared<ui::UITextField>();
        field->isHidden = true;  // a stand-in: the screen text shows the declarative field
        field->accessibilityIdentifier = identity;
        if (auto frame = estimatedFrame(identity)) field->frame = *frame;
        if (controller_) controller_->view()->addSubview(field);
        editingField_ = field;
        foundation::NotificationCenter::defaultCenter().post(ui::UITextFieldTextDidBeginEditingNotification, field, {});
        return;
    }
    auto field = std::move(editingField_);
    editingField_.reset();
    if (!field) return;
    foundation::NotificationCenter::defaultCenter().post(ui::UITextFieldTextDidEndEditingNotification, field, {});
    field->removeFromSuperview();
}

void Host::updateFocus() {
    bool focusedStillThere = false;
    // Changes are collected during the walk and applied after it, since handlers and bindings run
    // arbitrary code. A leading "-" marks a field to release.
    std::vector<std::string> toFocus;
    detail::walk(tree_, [&](const Node& n) {
        const auto& d = n.data();
        if (!d.field) return;
        if (d.identity == focused_) focusedStillThere = true;
        if (!d.focus) return;
        bool wants = d.focus->get();
        if (wants && focused_ != d.identity) toFocus.push_back(d.identity);
        if (!wants && focused_ == d.identity) toFocus.push_back("-" + d.identity);
    });
    if (focused_ && !focusedStillThere) {
        auto gone = *focused_;
        endEditing(gone);
    }
    for (auto& id : toFocus) {
        // The root's empty identity is handled too: wanting focus it is "", whose id[0] is the
        // null character, and releasing it is "-", which substr(1) turns back into "".
        if (id[0] == '-') endEditing(id.substr(1));
        else focusField(id);
    }
}

void Host::activateLink(const std::string& identity) {
    auto node = find(identity);
    if (!node || !node->data().destination || !controller_) return;
    auto nav = controller_->navigationController();
    if (!nav) return;
    if (auto existing = pushed_[identity].lock()) {
        auto stack = nav->viewControllers();
        // A destination still on the stack is not pushed twice.
        if (std::find(stack.begin(), stack.end(), existing) != stack.end()) return;
    }
    auto destination = UIHostingController::make(node->data().destination());
    if (auto it = nodeEnvironments_.find(identity); it != nodeEnvironments_.end()) {
        auto env = *it->second;
        // The destination must not inherit the presentation mode of the screen that pushed it; the
        // rest of the link's environment is passed on as a copy.
        env.presentationMode = {};
        destination->host()->environment() = env;
    }
    pushed_[identity] = destination;
    if (node->data().linkActive && !node->data().linkActive->get()) node->data().linkActive->set(true);
    nav->pushViewController(destination, true);
}

// Brings the navigation stack in line with the links' active flags. Links without a flag are
// pushed only by activateLink and are left alone here.
void Host::updateLinks() {
    if (!controller_) return;
    auto nav = controller_->navigationController();
    std::vector<std::string> activate;
    std::set<std::string> present;
    bool popBack = false;
    // Pushing and popping make the screens below render again, which replaces this host's tree:
    // both wait until the walk is over, and the walk holds the tree it walks.
    const Node tree = tree_;
    detail::walk(tree, [&](const Node& n) {
        const auto& d = n.data();
        if (!d.destination) return;
        present.insert(d.identity);
        auto pushedController = pushed_.count(d.identity) ? pushed_[d.identity].lock() : nullptr;
        bool onStack = false;
        if (pushedController && nav) {
            auto stack = nav->viewControllers();
            onStack = std::find(stack.begin(), stack.end(), pushedController) != stack.end();
        }
        if (!d.linkActive) return;
        if (d.linkActive->get() && !onStack) {
            if (pushedController) {
                // The user went back: the link is no longer active.
                pushed_.erase(d.identity);
                d.linkActive->set(false);
            } else {
                activate.push_back(d.identity);
            }
        } else if (!d.linkActive->get() && onStack && nav) {
            pushed_.erase(d.identity);
            popBack = true;
        }
    });
    // Pops everything above this screen, not just the link's destination. It runs before the
    // pushes, so when one link turns off and another on in the same update, the new destination
    // lands directly on this screen and stays.
    if (popBack && nav) nav->popToViewController(controller_->shared_from_this(), true);
    for (auto& id : activate) activateLink(id);
}

}  // namespace views
