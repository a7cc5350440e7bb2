#pragma once
// Evaluates a view tree: expands custom views (keeping one instance, and so its state, per
// identity), materialises a window of rows in lazy stacks, fires appear and disappear by
// identity, subscribes to the observed objects a body read and renders again on the main
// queue after they change, and carries out presentations, focus and navigation links.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/views/Node.h"

namespace ui {
class UINavigationController;
class UIView;
}

namespace views {

class UIHostingController;

// A phone's safe area, as geometry readers report it.
inline constexpr EdgeInsets kDefaultSafeAreaInsets{47, 0, 34, 0};

class Host : public std::enable_shared_from_this<Host> {
public:
    explicit Host(Node root);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    static std::shared_ptr<Host> make(Node root);

    void setRoot(Node root);
    const Node& root() const { return root_; }
    // The environment the root sees; environment objects and values go here.
    EnvironmentValues& environment() { return environment_; }

    void setController(UIHostingController* controller) { controller_ = controller; }
    UIHostingController* controller() const { return controller_; }

    // Evaluates now.
    void render();
    // Asks for a render on the main queue; several requests make one render.
    void setNeedsRender();
    bool needsRender() const { return scheduled_ || !rendered_; }
    // How many times the tree was evaluated.
    size_t renderCount() const { return renderCount_; }
    // The evaluated tree (custom views expanded, identities set).
    const Node& tree();

    // On screen, appear handlers fire; leaving the screen fires the disappear handlers.
    void setOnScreen(bool onScreen);
    bool isOnScreen() const { return onScreen_; }

    // ---- Scrolling
    size_t lazyWindowRows = 10;
    CGSize screenSize = ui::kDefaultScreenSize;
    EdgeInsets safeAreaInsets = kDefaultSafeAreaInsets;
    // Moves a lazy container's window by rows (negative: up); false if it cannot move.
    bool scrollLazy(const std::string& containerIdentity, long rows);
    std::map<std::string, CGPoint> scrollOffsets;

    // ---- Navigation bar content from the views
    struct ToolbarEntry {
        ToolbarPlacement::Value placement;
        Node node;
    };
    const std::vector<ToolbarEntry>& toolbar() const { return toolbar_; }
    const std::optional<std::string>& navigationTitle() const { return title_; }
    const std::optional<bool>& navigationBarHidden() const { return barHidden_; }
    const std::optional<bool>& backButtonHidden() const { return backHidden_; }

    // ---- Interaction (used by the driver)
    // Gives a text field focus: editing begins and the keyboard shows. Like the platform's own
    // fields, a focused field posts the text-field editing notifications; their object is a
    // hidden UIKit field standing in for it in the hosting controller's view, placed where a
    // simple top-to-bottom layout of the tree puts the field (see estimatedFrame).
    void focusField(const std::string& identity);
    void endEditing(const std::string& identity);
    bool isFocused(const std::string& identity) const;
    // A finger held on a button: its style renders pressed until released.
    void setPressed(const std::string& identity, bool pressed);
    bool isPressed(const std::string& identity) const { return pressed_ == identity; }
    // Pushes a navigation link's destination.
    void activateLink(const std::string& identity);
    // Where a top-to-bottom layout of the evaluated tree puts the node, in the hosting view's
    // coordinates: stacks add up their rows (texts 20 points, fields 34, buttons 44, paddings
    // and fixed heights as recorded), horizontal and layered stacks take their tallest child.
    std::optional<CGRect> estimatedFrame(const std::string& identity);
    // The node with that identity in the evaluated tree.
    std::optional<Node> find(const std::string& identity);
    // The controller made for a representable node.
    std::shared_ptr<ui::UIViewController> representedController(const std::string& identity) const;

    static std::vector<std::shared_ptr<Host>> liveHosts();
    // Where an object a body reads (a screen's model) is drawn: by a host whose screen is up, on
    // screen or still in a window's controllers (on a navigation stack or presented, however
    // covered: by a pushed screen, the in-app browser, a sheet); by hosts none of which is up any
    // more (its screen was popped or dismissed while the object lives on); or never by any host
    // (a model no view has read). Compared by ownership, whatever type the pointer was cast to.
    enum class Drawn { up, gone, never };
    static Drawn drawnWhere(const std::weak_ptr<const void>& object);
    // Called while a body runs: the object's changes will render this host again.
    void observe(const std::shared_ptr<reactive::ObservableObject>& object);

private:
    struct Presented;
    struct LinkPush;
    Node resolve(const Node& node, const std::string& path, const EnvironmentValues& env);
    void resolveChildren(NodeData& d, const std::string& path, const EnvironmentValues& env);
    std::shared_ptr<detail::ViewHolderBase> adopt(const std::string& path,
                                                  const std::shared_ptr<detail::ViewHolderBase>& holder);
    void afterRender();
    void updateObserved();
    void updateAppearance();
    void updateReceivers();
    void updatePresentations();
    void updateLinks();
    void updateFocus();
    void updateOnChange();
    void updatePreferences();
    void updateNavigationViews();
    void updateRepresentedViews();
    void estimateLayout(const std::function<void(const NodeData&, CGRect)>& place);
    Node resolveNavigationView(const std::shared_ptr<NodeData>& d, const std::string& path, const EnvironmentValues& env);
    void applyNavigation();
    void present(const std::string& key, const PresentationSpec& desc, const EnvironmentValues& env);
    void closePresentation(const std::string& key, bool dismissController);
    std::string responderId(const std::string& identity) const;
    PresentationMode presentationMode();

    Node root_;
    Node tree_;
    EnvironmentValues environment_;
    UIHostingController* controller_ = nullptr;
    bool rendered_ = false;
    bool rendering_ = false;
    bool scheduled_ = false;
    bool onScreen_ = false;
    int serial_;

    std::map<std::string, std::shared_ptr<detail::ViewHolderBase>> components_, nextComponents_;
    std::map<const reactive::ObservableObject*, std::weak_ptr<reactive::ObservableObject>> seen_;
    std::map<const reactive::ObservableObject*, reactive::AnyCancellable> observed_;
    std::map<const reactive::ObservableObject*, std::weak_ptr<reactive::ObservableObject>> observedObjects_;
    std::vector<std::pair<std::string, std::function<void()>>> visible_;  // identity, disappear handler
    struct Receiver {
        ReceiveSpec::Slot slot;
        std::shared_ptr<void> subscription;
    };
    std::map<std::string, Receiver> receivers_;
    std::map<std::string, std::shared_ptr<Presented>> presented_;
    std::map<std::string, std::weak_ptr<ui::UIViewController>> pushed_;
    std::map<std::string, std::string> onChangeValues_;
    std::map<std::string, std::any> preferenceValues_;
    std::map<std::string, std::shared_ptr<ui::UIViewController>> controllers_, nextControllers_;
    std::map<std::string, size_t> lazyFirst_;
    std::map<std::string, std::shared_ptr<const EnvironmentValues>> nodeEnvironments_;
    std::vector<ToolbarEntry> toolbar_;
    std::optional<std::string> title_;
    std::optional<bool> barHidden_;
    std::optional<bool> backHidden_;
    // Identities; the root's is the empty text, so "none" is kept apart.
    std::optional<std::string> focused_;
    // The UIKit stand-in of the focused field, posted with its editing notifications.
    std::shared_ptr<ui::UIView> editingField_;
    void postEditing(const std::string& identity, bool begins);
    std::optional<std::string> pressed_;
    size_t renderCount_ = 0;
    // A navigation view in a screen outside any navigation controller gets its own.
    std::map<std::string, std::shared_ptr<ui::UINavigationController>> navigationViews_, nextNavigationViews_;

};

}  // namespace views
