// The host: resolving a tree of views into the tree on screen, keeping its state across renders,
// and settling what each render asks for (navigation, appearance, receivers, changes watched).
#include "platform/views/Host.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/HostSupport.h"
#include "platform/views/HostingController.h"
#include "platform/views/Localizer.h"
#include "platform/views/Modifiers.h"
#include "platform/views/State.h"

namespace views {

namespace {

// Both pointers are borrowed. env points at the local environment of a resolve call still in
// progress, so it must not be kept after the matching ContextScope ends.
struct RenderContext {
    Host* host;
    const EnvironmentValues* env;
};

// One stack per thread. An entry lasts only while a body or geometry closure runs, so a body that
// makes another host render nests its entry on top and finds its own again afterwards.
std::vector<RenderContext>& contexts() {
    static thread_local std::vector<RenderContext> stack;
    return stack;
}

// Popping in the destructor keeps the stack balanced even when a body throws.
struct ContextScope {
    ContextScope(Host* host, const EnvironmentValues* env) { contexts().push_back({host, env}); }
    ~ContextScope() { contexts().pop_back(); }
};

// The host whose tree is being evaluated or settled: reads of state note it.
thread_local Host* renderingHost = nullptr;

// Putting back the previous host, rather than null, lets one host render inside another: reads
// made after the inner render count for the outer host again.
struct RenderingScope {
    explicit RenderingScope(Host* host) : previous(renderingHost) { renderingHost = host; }
    ~RenderingScope() { renderingHost = previous; }
    Host* previous;
};

// Holds hosts weakly, so being listed here does not keep a host alive. Expired entries are skipped
// by liveHosts and swept out when the next host is made.
std::vector<std::weak_ptr<Host>>& registry() {
    static std::vector<std::weak_ptr<Host>> hosts;
    return hosts;
}

// Every object a host's body has read and that still lives: once drawn, an object no host on
// screen draws is off screen, not one that was never drawn.
std::vector<std::weak_ptr<const void>>& everDrawn() {
    static std::vector<std::weak_ptr<const void>> drawn;
    return drawn;
}

// Compares ownership, not addresses, which also works on expired pointers. A new object allocated
// where an old one lived is therefore not taken for the old one.
bool sameOwner(const std::weak_ptr<const void>& a, const std::weak_ptr<const void>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

// Expired entries are swept first, so the list holds at most one entry for each living object and
// does not grow with dead ones.
void noteDrawn(const std::weak_ptr<const void>& object) {
    auto& drawn = everDrawn();
    std::erase_if(drawn, [](const auto& w) { return w.expired(); });
    if (std::none_of(drawn.begin(), drawn.end(), [&](const auto& w) { return sameOwner(w, object); })) drawn.push_back(object);
}

int nextSerial() {
    static int serial = 0;
    return ++serial;
}

// Builds one step of a path, the key under which state is found again at the next render. A child
// without an id at index 2 with kind Text gives "2:Text", so moving it or changing its kind starts
// afresh. An explicit id "a" gives "#a" wherever the child stands.
std::string segment(const Node& child, size_t index) {
    const auto& d = child.data();
    if (d.explicitId) return "#" + *d.explicitId;
    if (d.component) return std::to_string(index) + ":" + d.component->typeName();
    return std::to_string(index) + ":" + d.kind;
}

}  // namespace

namespace detail {

// The broad form, for a change whose readers are not known: every live host is scheduled.
void stateDidChange() {
    for (auto& host : Host::liveHosts()) host->setNeedsRender();
}

// Ties a piece of state to the host now rendering or settling. A read outside both leaves no
// trace. The walk drops dead hosts as it goes and stops as soon as it meets this host, so a host
// is listed once however often it reads.
void noteRead(StateReaders& readers) {
    Host* host = renderingHost;
    if (!host) return;
    auto& hosts = readers.hosts;
    for (auto it = hosts.begin(); it != hosts.end();) {
        auto h = it->lock();
        if (!h) {
            it = hosts.erase(it);
            continue;
        }
        if (h.get() == host) return;
        ++it;
    }
    hosts.push_back(host->weak_from_this());
}

void stateDidChange(StateReaders& readers) {
    // No host has been noted as reading this state, so there is no telling who depends on it, and
    // all live hosts are scheduled instead.
    if (readers.hosts.empty()) {
        stateDidChange();
        return;
    }
    // Iterates over a copy, so the loop does not depend on the readers' own list staying unchanged
    // while hosts are scheduled.
    auto hosts = readers.hosts;
    for (auto& weak : hosts) {
        if (auto host = weak.lock()) host->setNeedsRender();
    }
}

// Active only in builds without NDEBUG, where a call from another thread prints what was called
// and aborts. With NDEBUG defined it does nothing.
void checkMainThread(const char* what) {
#ifndef NDEBUG
    if (!dispatch::isMainThread()) {
        std::fprintf(stderr, "%s called off the main thread: view state may only change on the main queue\n", what);
        std::abort();
    }
#else
    (void)what;
#endif
}

// Null unless a body or geometry closure is being evaluated on this thread, so callers must check.
const EnvironmentValues* currentEnvironment() {
    auto& stack = contexts();
    return stack.empty() ? nullptr : stack.back().env;
}

void noteObserved(const std::shared_ptr<reactive::ObservableObject>& object) {
    auto& stack = contexts();
    if (!stack.empty() && stack.back().host) stack.back().host->observe(object);
}

}  // namespace detail

Host::Host(Node root) : root_(std::move(root)), serial_(nextSerial()) {}

// Hosts have to be made here: scheduling and observing use weak_from_this, which needs a
// shared_ptr owner, and only a registered host is reached by the broad stateDidChange.
std::shared_ptr<Host> Host::make(Node root) {
    auto host = std::make_shared<Host>(std::move(root));
    auto& hosts = registry();
    hosts.erase(std::remove_if(hosts.begin(), hosts.end(), [](auto& w) { return w.expired(); }), hosts.end());
    hosts.push_back(host);
    return host;
}

namespace {

// Whether a controller is among a window's: its root-most ancestor is a window's root, or is
// presented by a controller that is. Covered or not: a screen under a pushed one or under the
// in-app browser is still hers to come back to; a popped or dismissed one is not.
bool inAWindow(ui::UIViewController* controller) {
    // Owns the ancestor that node points to, since parent() and presentingViewController() hand
    // back temporary owners and node is only a raw pointer.
    std::shared_ptr<ui::UIViewController> held;
    ui::UIViewController* node = controller;
    // Presentations chain a few deep at most; the bound guards a cycle a fault could make.
    for (int depth = 0; node && depth < 32; ++depth) {
        for (auto parent = node->parent(); parent; parent = parent->parent()) {
            held = parent;
            node = held.get();
        }
        // Asks whether the view is loaded before touching view(), so that a mere question about
        // position does not go through a view that is not there yet.
        if (node->isViewLoaded()) {
            if (const auto window = node->view()->window(); window && window->rootViewController().get() == node) return true;
        }
        held = node->presentingViewController();
        node = held.get();
    }
    return false;
}

}  // namespace

// Returns up when a host on screen, or one whose controller is still in a window, observes the
// object. It returns gone when the object was observed before but no such host has it now, as
// after its screen is popped, and never when it was not observed or no longer lives.
Host::Drawn Host::drawnWhere(const std::weak_ptr<const void>& object) {
    if (object.expired()) return Drawn::never;
    for (const auto& host : liveHosts()) {
        const bool up = host->onScreen_ || (host->controller_ && inAWindow(host->controller_));
        if (!up) continue;
        for (const auto& [raw, observed] : host->observedObjects_) {
            if (sameOwner(observed, object)) return Drawn::up;
        }
    }
    const auto& drawn = everDrawn();
    return std::any_of(drawn.begin(), drawn.end(), [&](const auto& w) { return sameOwner(w, object); }) ? Drawn::gone
                                                                                                      : Drawn::never;
}

// Returns owning pointers, so the hosts stay alive while the caller walks the list, and hosts made
// or destroyed meanwhile do not disturb that walk.
std::vector<std::shared_ptr<Host>> Host::liveHosts() {
    std::vector<std::shared_ptr<Host>> out;
    for (auto& w : registry()) {
        if (auto h = w.lock()) out.push_back(std::move(h));
    }
    return out;
}

// Only schedules. Until the queued render runs, tree() still gives the tree built from the
// previous root.
void Host::setRoot(Node root) {
    root_ = std::move(root);
    setNeedsRender();
}

// Renders only when there has been no successful render yet. A pending change is not forced
// through, so the tree may be older than the latest state.
const Node& Host::tree() {
    if (!rendered_) render();
    return tree_;
}

// Merges requests: ten state changes in one turn of the main queue lead to one render, because the
// flag stays set until a render starts.
void Host::setNeedsRender() {
    if (scheduled_) return;
    scheduled_ = true;
    std::weak_ptr<Host> weak = weak_from_this();
    dispatch::DispatchQueue::main().async([weak] {
        // The flag is checked again because a direct render() may have run since and cleared it,
        // in which case this block has nothing left to do. The weak pointer lets the host go away
        // while the block waits.
        if (auto host = weak.lock(); host && host->scheduled_) host->render();
    });
}

// Keyed by address, so an object read by several components in one render is noted once.
// updateObserved turns these notes into subscriptions.
void Host::observe(const std::shared_ptr<reactive::ObservableObject>& object) { seen_[object.get()] = object; }

PresentationMode Host::presentationMode() {
    PresentationMode mode;
    if (!controller_) return mode;
    auto* controller = controller_;
    // True for a controller that was presented, or that sits above the root of a navigation stack.
    // With the stack [A, B], B counts as presented and A does not.
    mode.isPresented = controller->presentingViewController() != nullptr ||
                       (controller->navigationController() &&
                        controller->navigationController()->viewControllers().size() > 1 &&
                        controller->navigationController()->viewControllers().front().get() != controller);
    std::weak_ptr<ui::UIViewController> weak = controller->weak_from_this();
    // The action can outlive the screen, as it is copied into environments and closures. It holds
    // the controller weakly and does nothing once that is gone.
    mode.dismissAction = [weak] {
        auto self = std::static_pointer_cast<UIHostingController>(weak.lock());
        if (self) self->dismissFromContent();
    };
    return mode;
}

// Resolves the root into a new tree, filling the next tables as it goes, then swaps them in and
// settles the side effects. What the walk did not visit is missing from the new tables and so
// loses its kept state.
void Host::render() {
    // A render asked for during a render is put on the main queue instead of recursing. The flag
    // is cleared first because setNeedsRender returns early while it is set.
    if (rendering_) {
        scheduled_ = false;
        setNeedsRender();
        return;
    }
    rendering_ = true;
    scheduled_ = false;
    // Keeps the host alive to the end, even if something run on the way releases its last outside
    // owner.
    auto keep = shared_from_this();
    nextComponents_.clear();
    nextControllers_.clear();
    nodeEnvironments_.clear();
    seen_.clear();
    toolbar_.clear();
    title_.reset();
    barHidden_.reset();
    backHidden_.reset();
    nextNavigationViews_.clear();
    EnvironmentValues env = environment_;
    env.presentationMode = presentationMode();
    RenderingScope scope(this);
    ++renderCount_;
    try {
        tree_ = resolve(root_, "", env);
    } catch (...) {
        // Without this reset, later calls would take the host for still rendering and only requeue
        // themselves. The previous tree and component table are untouched, since both are replaced
        // only after resolve returns.
        rendering_ = false;
        throw;
    }
    components_.swap(nextComponents_);
    nextComponents_.clear();
    controllers_.swap(nextControllers_);
    nextControllers_.clear();
    rendered_ = true;
    // Cleared before settling, so an action run by afterRender can render at once instead of being
    // put off.
    rendering_ = false;
    afterRender();
}

// Decides whether state survives. The holder from the last render is kept when the path and type
// match and assignFrom accepts the new one; otherwise the new holder starts with its own state. At
// path "/0:Row", a Row replaced by another Row can keep its holder.
std::shared_ptr<detail::ViewHolderBase> Host::adopt(const std::string& path,
                                                    const std::shared_ptr<detail::ViewHolderBase>& holder) {
    auto it = components_.find(path);
    std::shared_ptr<detail::ViewHolderBase> chosen = holder;
    if (it != components_.end() && it->second->type() == holder->type() && it->second->assignFrom(*holder)) {
        chosen = it->second;
    }
    nextComponents_[path] = chosen;
    return chosen;
}

namespace {
// Set below a node that takes no taps (`allowsHitTesting(false)`): a touch never reaches what lies
// in it, so each control there is as unusable as a disabled one. Not the views' `isEnabled`, which
// they read to look disabled.
struct TakesNoTapsKey {
    using Value = bool;
    static Value defaultValue() { return false; }
};
}  // namespace

Node Host::resolve(const Node& node, const std::string& path, const EnvironmentValues& env) {
    // Works on a copy of the data, so the node handed in can be resolved again at the next render.
    auto d = std::make_shared<NodeData>(node.data());
    EnvironmentValues local = env;
    // Runs before the flags below, so redaction and disabling set on this node win over its own
    // environment changes. Since local is a copy, siblings see none of it.
    for (auto& change : d->environment) change(local);
    if (d->redacted) local.redactionReasons.placeholder = true;
    if (d->disabled) local.isEnabled = false;
    // Passed down through the environment and not set back to false anywhere below, so a
    // descendant cannot take taps again.
    if (!d->hitTesting) local.set<TakesNoTapsKey>(true);
    d->identity = path;
    d->effectiveDisabled = !local.isEnabled || local.get<TakesNoTapsKey>();
    d->effectiveRedacted = local.redactionReasons.placeholder;
    // Written before the children are resolved, so a title set deeper or later in the tree
    // replaces this one. The two settings below follow the same rule.
    if (d->navigationTitle) title_ = d->navigationTitle;
    if (d->navigationBarHidden) barHidden_ = d->navigationBarHidden;
    if (d->backButtonHidden) backHidden_ = d->backButtonHidden;
    if (d->coordinateSpace) {
        // The count check keeps the lookup from adding an entry for a path that has not scrolled.
        auto offset = scrollOffsets.count(path) ? scrollOffsets[path] : CGPoint{};
        local.coordinateSpaceOffsets[*d->coordinateSpace] = {offset.x, offset.y};
    }
    if (!d->presentations.empty() || d->destination) {
        // local ends with this call, so nodes with presentations or a destination get a copy that
        // stays available after the walk.
        nodeEnvironments_[path] = std::make_shared<const EnvironmentValues>(local);
    }
    for (size_t i = 0; i < d->toolbar.size(); ++i) {
        // Toolbar content gets a path of its own, such as "/toolbar0", so its components keep
        // state too. The result goes to the host's list and not to the children, which is why find
        // searches that list separately.
        auto resolved = resolve(d->toolbar[i].content, path + "/toolbar" + std::to_string(i), local);
        toolbar_.push_back({d->toolbar[i].placement, resolved});
    }

    if (d->component) {
        auto holder = adopt(path, d->component);
        d->component = holder;
        Node body;
        {
            // The scope covers only the body call. Nested components are resolved after it closes
            // and push their own environment.
            ContextScope scope(this, &local);
            body = holder->body();
        }
        Node resolvedBody = resolve(body, path + "/" + segment(body, 0), local);
        // An identifier given to a custom view names what its body shows.
        if (!d->identifier.empty() && resolvedBody.data().identifier.empty()) {
            resolvedBody.dataPtr()->identifier = d->identifier;
        }
        d->children = {resolvedBody};
    } else if (d->geometry) {
        Node body;
        {
            ContextScope scope(this, &local);
            GeometryProxy proxy{screenSize, {}, safeAreaInsets};
            for (auto& [name, offset] : local.coordinateSpaceOffsets) proxy.coordinateSpaces[name] = {offset.first, offset.second};
            body = d->geometry(proxy);
        }
        d->children = {resolve(body, path + "/" + segment(body, 0), local)};
    } else if (d->kind == "NavigationView" && controller_ && !controller_->navigationController() && !d->children.empty()) {
        // Taken only when this screen has a controller outside any navigation controller.
        // Otherwise the children are resolved in place and use the navigation stack already around
        // them.
        return resolveNavigationView(d, path, local);
    } else if (d->makeController) {
        auto it = controllers_.find(path);
        // The controller is made once for a path and reused while that path stays in the tree;
        // updateController runs at every render, the first included.
        auto controller = it != controllers_.end() ? it->second : d->makeController();
        // A UIKit view just made is as wide as the layout makes every row before its first
        // update, so that what it measures there (a text's height) is measured at that width.
        if (controller && it == controllers_.end() && controller->className() == "ViewRepresentable" &&
            controller->view()->frame.width() <= 0) {
            // Leaves 32 points off the layout width: 390 gives 358, and a width under 32 gives 0
            // rather than a negative one.
            controller->view()->frame.size.width = std::max(0.0, detail::layoutWidth(*this) - 32);
        }
        if (controller && d->updateController) d->updateController(*controller);
        nextControllers_[path] = controller;
    } else {
        resolveChildren(*d, path, local);
    }
    return Node(d);
}

Node Host::resolveNavigationView(const std::shared_ptr<NodeData>& d, const std::string& path, const EnvironmentValues& env) {
    // The content is hosted by a root screen of a navigation controller of its own, a child of
    // this screen's controller, so its title, toolbar and links work as in any navigation stack.
    Node content = d->children.front();
    std::shared_ptr<ui::UINavigationController> nav;
    std::shared_ptr<UIHostingController> root;
    if (auto it = navigationViews_.find(path); it != navigationViews_.end()) {
        nav = it->second;
        auto stack = nav->viewControllers();
        // The cast gives null if the bottom screen is not a hosting controller, and the whole
        // navigation controller is then built anew.
        if (!stack.empty()) root = std::dynamic_pointer_cast<UIHostingController>(stack.front());
    }
    auto rootEnv = env;
    // The outer screen's mode would be wrong inside; the inner host works out its own from its own
    // controller whenever it renders.
    rootEnv.presentationMode = {};
    if (!nav || !root) {
        root = UIHostingController::make(content);
        root->host()->environment() = rootEnv;
        nav = ui::UINavigationController::make(root);
    } else {
        root->host()->environment() = rootEnv;
        root->setRootView(content);
    }
    // Closing from the root screen closes this screen.
    std::weak_ptr<ui::UIViewController> outer = controller_->weak_from_this();
    // Held weakly because the outer screen holds this navigation controller as a child; an owning
    // pointer here would make the two keep each other alive.
    root->dismissHandler = [outer] {
        if (auto self = std::static_pointer_cast<UIHostingController>(outer.lock())) self->dismissFromContent();
    };
    nextNavigationViews_[path] = nav;
    nextControllers_[path] = nav;
    // The content now lives in the inner host's tree, so find on this host does not reach into it.
    d->children.clear();
    return Node(d);
}

void Host::updateNavigationViews() {
    auto previous = std::move(navigationViews_);
    navigationViews_ = std::move(nextNavigationViews_);
    nextNavigationViews_.clear();
    for (auto& [path, nav] : previous) {
        // Also detaches a controller whose path remains but which was rebuilt, as the new one
        // takes its place as a child.
        auto it = navigationViews_.find(path);
        if (it == navigationViews_.end() || it->second != nav) nav->removeFromParent();
    }
    if (!controller_) return;
    auto self = controller_->shared_from_this();
    for (auto& [path, nav] : navigationViews_) {
        // Already attached in an earlier render, so addChild and didMoveToParent run once for each
        // controller.
        if (nav->parent() == self) continue;
        controller_->addChild(nav);
        nav->didMoveToParent(self);
    }
}

// At most one identity is pressed at a time. A release clears it whatever identity is passed, and
// a call that changes nothing schedules no render.
void Host::setPressed(const std::string& identity, bool pressed) {
    std::optional<std::string> next;
    if (pressed) next = identity;
    if (next == pressed_) return;
    pressed_ = next;
    setNeedsRender();
}

void Host::resolveChildren(NodeData& d, const std::string& path, const EnvironmentValues& env) {
    if (d.kind == "Button" && !d.children.empty()) {
        // A button style builds the button's look from its label and whether it is held down.
        auto style = env.get<ButtonStyleKey>();
        if (style.makeBody) {
            ButtonStyleConfiguration configuration{d.children.front(), isPressed(path)};
            auto inner = env;
            // Clears the style for what the style itself builds. A Button inside that body would
            // otherwise be styled again, without end if the style always returns one.
            inner.set<ButtonStyleKey>({});
            Node body = style.makeBody(configuration);
            d.children = {resolve(body, path + "/" + segment(body, 0), inner)};
            return;
        }
    }
    if (d.forEach) {
        std::vector<Node> rows;
        auto desc = d.forEach;
        for (size_t i = 0; i < desc->count; ++i) {
            Node row = desc->row(i);
            // Rows are keyed by id and not by position, so inserting a row on top leaves the state
            // of the others in place. Ids must be unique within the list, as two equal ones would
            // share a path.
            rows.push_back(resolve(row, path + "/#" + desc->rowId(i), env));
        }
        d.children = std::move(rows);
        return;
    }
    if (d.tabSelection) {
        // A copy, because the options are rewritten below and the original spec may be shared with
        // the node that was handed in.
        auto desc = std::make_shared<PickerSpec>(*d.tabSelection);
        desc->options.clear();
        for (size_t i = 0; i < d.children.size(); ++i) {
            const auto& page = d.children[i];
            desc->options.emplace_back(page.data().tag ? *page.data().tag : std::to_string(i), "");
        }
        d.tabSelection = desc;
        if (d.children.empty()) return;
        auto selected = desc->selected();
        // Falls back to the first page when no option matches the selection. If two pages carry
        // the same tag, the later one is shown.
        size_t index = 0;
        for (size_t i = 0; i < desc->options.size(); ++i) {
            if (desc->options[i].first == selected) index = i;
        }
        Node page = d.children[index];
        // Only the selected page is resolved. Components of the other pages are not carried into
        // the new table.
        d.children = {resolve(page, path + "/" + segment(page, index), env)};
        return;
    }
    // Lists the rows as paths with factories first, flattening forEach children among the plain
    // ones, so that only rows within the window are actually made.
    if (d.lazy) {
        struct Row {
            std::string path;
            std::function<Node()> make;
        };
        std::vector<Row> rows;
        for (size_t i = 0; i < d.children.size(); ++i) {
            const Node& child = d.children[i];
            std::string childPath = path + "/" + segment(child, i);
            if (auto desc = child.data().forEach) {
                for (size_t r = 0; r < desc->count; ++r) {
                    rows.push_back({childPath + "/#" + desc->rowId(r), [desc, r] { return desc->row(r); }});
                }
            } else {
                rows.push_back({childPath, [child] { return child; }});
            }
        }
        size_t total = rows.size();
        size_t first = lazyFirst_[path];
        // Handles the short list first because the subtraction below is unsigned and would wrap.
        // With a window of 50, 120 rows and a stored first row of 90, the start is pulled back to
        // 70 and the window ends at 120.
        if (total <= lazyWindowRows) first = 0;
        else first = std::min(first, total - lazyWindowRows);
        lazyFirst_[path] = first;
        size_t last = std::min(total, first + lazyWindowRows);
        std::vector<Node> materialised;
        for (size_t r = first; r < last; ++r) materialised.push_back(resolve(rows[r].make(), rows[r].path, env));
        d.children = std::move(materialised);
        d.lazyFirstRow = first;
        d.lazyTotalRows = total;
        return;
    }
    std::vector<Node> resolved;
    resolved.reserve(d.children.size());
    for (size_t i = 0; i < d.children.size(); ++i) {
        resolved.push_back(resolve(d.children[i], path + "/" + segment(d.children[i], i), env));
    }
    d.children = std::move(resolved);
}

// Moves the window by a number of rows, negative for upwards, and returns whether it moved. With a
// window of 50, 120 rows and first row 60, asking for 20 stops at 70; asking again returns false
// without rendering.
bool Host::scrollLazy(const std::string& containerIdentity, long rows) {
    auto node = find(containerIdentity);
    if (!node || !node->data().lazy) return false;
    const auto& d = node->data();
    // Signed, so that scrolling up past the top gives a negative number for clamp to raise to 0.
    long first = static_cast<long>(d.lazyFirstRow);
    long maxFirst = static_cast<long>(d.lazyTotalRows > lazyWindowRows ? d.lazyTotalRows - lazyWindowRows : 0);
    long next = std::clamp(first + rows, 0L, maxFirst);
    if (next == first) return false;
    lazyFirst_[containerIdentity] = static_cast<size_t>(next);
    render();
    return true;
}

void Host::afterRender() {
    auto keep = shared_from_this();
    // What the settling steps read (presentation flags, focus, links) is read by this host too.
    RenderingScope scope(this);
    updateNavigationViews();
    updateRepresentedViews();
    // Subscriptions are in place before the appearance and change actions further down run, so an
    // object changed by one of them can schedule the next render.
    updateObserved();
    applyNavigation();
    updateReceivers();
    updateAppearance();
    updateFocus();
    updateLinks();
    updatePresentations();
    updateOnChange();
    updatePreferences();
}

void Host::updatePreferences() {
    std::vector<std::pair<std::function<void(const std::any&)>, std::any>> fire;
    std::map<std::string, std::any> now;
    detail::walk(tree_, [&](const Node& n) {
        const auto& d = n.data();
        for (size_t k = 0; k < d.preferenceObservers.size(); ++k) {
            const auto& observer = d.preferenceObservers[k];
            // The value is folded anew at each render, starting from the default. With a default
            // of 0 and a reduce that takes the maximum, preferences of 12 and 30 give 30.
            std::any value = observer.defaultValue();
            detail::walk(n, [&](const Node& inner) {
                for (auto& p : inner.data().preferences) {
                    if (p.key == observer.key) observer.reduce(value, p.value);
                }
            });
            std::string key = d.identity + "#pref" + std::to_string(k);
            auto it = preferenceValues_.find(key);
            // Unlike onChange, an observer also fires the first time it is seen, even if its value
            // is just the default.
            if (it == preferenceValues_.end() || !observer.equal(it->second, value)) fire.emplace_back(observer.action, value);
            now[key] = value;
        }
    });
    // Stored before the actions run: one that renders again then compares with the new values and
    // does not fire for the same change twice.
    preferenceValues_ = std::move(now);
    for (auto& [action, value] : fire) action(value);
}

void Host::updateObserved() {
    for (auto it = observed_.begin(); it != observed_.end();) {
        // An object that no body read in this render loses its subscription, so its changes stop
        // scheduling this host.
        if (!seen_.count(it->first)) {
            observedObjects_.erase(it->first);
            it = observed_.erase(it);
        } else {
            ++it;
        }
    }
    std::weak_ptr<Host> weak = weak_from_this();
    for (auto& [raw, weakObject] : seen_) {
        if (observed_.count(raw)) continue;
        auto object = weakObject.lock();
        if (!object) continue;
        observedObjects_[raw] = object;
        noteDrawn(object);
        // The subscription holds the host weakly, so an observed object does not keep its host
        // alive. The render is queued rather than run inside the notification.
        observed_[raw] = object->objectWillChange.sink([weak](reactive::Unit) {
            if (auto host = weak.lock()) host->setNeedsRender();
        });
    }
    seen_.clear();
}

void Host::applyNavigation() {
    if (!controller_) return;
    // Only what the tree asked for is applied. If a later render sets no title, the earlier one
    // stays on the item.
    if (title_) controller_->navigationItem().title = localized(*title_);
    if (backHidden_) controller_->navigationItem().hidesBackButton = *backHidden_;
    // The bar belongs to the navigation controller and is shared by its screens, so only the
    // visible top screen may show or hide it.
    if (barHidden_ && controller_->isVisible()) {
        if (auto nav = controller_->navigationController(); nav && nav->topViewController().get() == controller_) {
            nav->setNavigationBarHidden(*barHidden_, false);
        }
    }
}

// The subscription is made once, while the slot it delivers to is refilled at every render. Events
// therefore reach the latest action without subscribing again.
void Host::updateReceivers() {
    std::set<std::string> present;
    detail::walk(tree_, [&](const Node& n) {
        const auto& d = n.data();
        for (size_t k = 0; k < d.receivers.size(); ++k) {
            std::string key = d.identity + "#r" + std::to_string(k);
            present.insert(key);
            auto& receiver = receivers_[key];
            if (!receiver.slot) receiver.slot = std::make_shared<std::function<void(const std::any&)>>();
            *receiver.slot = d.receivers[k].action;
        }
    });
    for (auto it = receivers_.begin(); it != receivers_.end();) {
        // Erasing the entry lets go of its subscription together with the slot.
        if (!present.count(it->first)) it = receivers_.erase(it);
        else ++it;
    }
    // Subscribe after the table is settled: a publisher may deliver at once.
    detail::walk(tree_, [&](const Node& n) {
        const auto& d = n.data();
        for (size_t k = 0; k < d.receivers.size(); ++k) {
            auto& receiver = receivers_[d.identity + "#r" + std::to_string(k)];
            if (!receiver.subscription) receiver.subscription = d.receivers[k].subscribe(receiver.slot);
        }
    });
}

void Host::setOnScreen(bool onScreen) {
    if (onScreen == onScreen_) return;
    onScreen_ = onScreen;
    if (onScreen) {
        // A render also settles appearance, since onScreen_ is already set by now. The direct call
        // serves a tree that is up to date.
        if (!rendered_ || scheduled_) render();
        else updateAppearance();
    } else {
        // The list is emptied before any action runs, so coming back on screen makes the views
        // appear again. Actions run in reverse of the tree walk, and an entry is empty when its
        // view has only onAppear.
        auto gone = std::move(visible_);
        visible_.clear();
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
            if (it->second) it->second();
        }
    }
}

// Compares the identities shown before with those in the new tree. A view present in both gets no
// call, but its stored onDisappear is replaced by the latest one.
void Host::updateAppearance() {
    if (!onScreen_) return;
    std::vector<std::pair<std::string, std::function<void()>>> now;
    std::vector<std::function<void()>> appearing;
    std::set<std::string> before;
    for (auto& [id, f] : visible_) before.insert(id);
    detail::walk(tree_, [&](const Node& n) {
        const auto& d = n.data();
        if (!d.onAppear && !d.onDisappear) return;
        now.emplace_back(d.identity, d.onDisappear);
        if (!before.count(d.identity) && d.onAppear) appearing.push_back(d.onAppear);
    });
    std::set<std::string> after;
    for (auto& [id, f] : now) after.insert(id);
    std::vector<std::function<void()>> disappearing;
    for (auto& [id, f] : visible_) {
        if (!after.count(id) && f) disappearing.push_back(f);
    }
    // Updated before the actions, so one that renders again does not see the same views as newly
    // appeared. Disappearances run before appearances.
    visible_ = std::move(now);
    for (auto& f : disappearing) f();
    for (auto& f : appearing) f();
}

// Gives the first match, looking in the tree before the toolbar items. It may render, since tree()
// does so on first use.
std::optional<Node> Host::find(const std::string& identity) {
    std::optional<Node> found;
    auto visit = [&](const Node& root) {
        detail::walk(root, [&](const Node& n) {
            if (!found && n.data().identity == identity) found = n;
        });
    };
    visit(tree());
    for (auto& entry : toolbar_) visit(entry.node);
    return found;
}

// Also finds the controllers made for navigation views, which are entered in the same table. Null
// when the identity has none.
std::shared_ptr<ui::UIViewController> Host::representedController(const std::string& identity) const {
    auto it = controllers_.find(identity);
    return it == controllers_.end() ? nullptr : it->second;
}

void Host::updateOnChange() {
    std::vector<std::function<void()>> fire;
    std::map<std::string, std::string> now;
    detail::walk(tree_, [&](const Node& n) {
        const auto& d = n.data();
        if (!d.onChange) return;
        now[d.identity] = d.onChange->first;
        auto it = onChangeValues_.find(d.identity);
        // The first sight of a value is only recorded. Going from "3" to "4" fires once; a view
        // that left the tree and returns counts as new and does not fire.
        if (it != onChangeValues_.end() && it->second != d.onChange->first) fire.push_back(d.onChange->second);
    });
    // Stored before firing, so an action that renders again does not set off the same change a
    // second time.
    onChangeValues_ = std::move(now);
    for (auto& f : fire) f();
}

}  // namespace views
