// The driver itself: finding what is on the screen on top, and acting on it as a person does
// (touches, typing, scrolling and navigation), the main queue settled after each act.
#include "platform/views/Driver.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <set>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/MainQueueMarks.h"
#include "platform/foundation/TextCase.h"
#include "platform/ui/TerminationSignals.h"
#include "platform/ui/UIApplication.h"
#include "platform/views/DriverSupport.h"
#include "platform/views/HostingController.h"
#include "platform/views/Localizer.h"
#include "platform/views/UIKitElements.h"

namespace views {

namespace {
std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

Driver::Driver(std::shared_ptr<ui::UIWindow> window) : window_(window) {}

std::shared_ptr<ui::UIWindow> Driver::window() const {
    if (auto w = window_.lock()) return w;
    return ui::UIApplication::shared().keyWindow();
}

std::shared_ptr<ui::UIViewController> Driver::topController() const {
    auto w = window();
    return w ? w->topViewController() : nullptr;
}

Layer Driver::topLayer() const {
    auto all = layers();
    if (all.empty()) throw DriverError("No window on screen");
    return all.back();
}

std::vector<Element> Driver::elements() const {
    auto layer = topLayer();
    std::vector<Element> out = layer.bar;
    out.insert(out.end(), layer.titleView.begin(), layer.titleView.end());
    out.insert(out.end(), layer.content.begin(), layer.content.end());
    out.insert(out.end(), layer.tabs.begin(), layer.tabs.end());
    out.insert(out.end(), layer.texts.begin(), layer.texts.end());
    return out;
}

std::vector<Element> Driver::interactiveElements() const {
    std::vector<Element> out;
    for (auto& e : elements()) {
        // A loading placeholder (drawn redacted) is one "loading" line on screen, not controls.
        if (!e.isInteractive() || e.isRedacted()) continue;
        if (e.source == Element::Source::node && detail::isUnnumberedGestureArea(e.node)) continue;
        out.push_back(e);
    }
    return out;
}

namespace {
// A switch found by the line it reads as ("Save the offer: not saved"): the part found lies in
// its name, or takes in its state's words whole from their start, so that "saved" is not found in
// "not saved".
bool readsInItsState(const Element& e, const std::string& target) {
    const std::string state = detail::toggleStateWords(e);
    if (state.empty() || target.empty()) return false;
    const std::string name = e.name() + ": ";
    const std::string line = name + state;
    for (auto at = line.find(target); at != std::string::npos; at = line.find(target, at + 1)) {
        const auto end = at + target.size();
        if (end <= name.size() || (at <= name.size() && end == line.size())) return true;
    }
    return false;
}

// A container named by an identifier stands for the control inside it, as a custom field or
// button named as a whole is used through its own control.
Element promote(const Element& e) {
    if (e.source != Element::Source::node || e.isInteractive()) return e;
    std::optional<Node> found;
    std::function<void(const Node&)> visit = [&](const Node& n) {
        if (found || n.data().hidden) return;
        if (detail::isOneOf(n.data().kind, detail::kControls) || detail::hasGesture(n.data())) {
            found = n;
            return;
        }
        for (auto& c : n.children()) visit(c);
    };
    for (auto& c : e.node.children()) visit(c);
    if (!found) return e;
    Element inner = e;
    inner.node = *found;
    return inner;
}
}  // namespace

std::optional<Element> Driver::find(const std::string& identifier) const {
    for (auto& e : elements()) {
        if (!identifier.empty() && e.identifier() == identifier) return promote(e);
    }
    return std::nullopt;
}

std::optional<Element> Driver::findText(const std::string& text) const {
    auto all = elements();
    // Exact text first, interactive elements before plain texts; then the label; then a part.
    for (auto& e : all) {
        if (e.isInteractive() && e.text() == text) return e;
    }
    // What the screen shows a control as (a card by its title) before the text it repeats.
    for (auto& e : all) {
        if (e.isInteractive() && !text.empty() && e.name() == text) return e;
    }
    for (auto& e : all) {
        if (e.text() == text) return e;
    }
    for (auto& e : all) {
        if (e.source == Element::Source::node &&
            (e.node.data().label == text || (e.node.data().kind == "Text" && e.node.text() == text)))
            return e;
    }
    for (auto& e : all) {
        if (e.isInteractive() && e.name() == text) return e;
    }
    // The identifier in words, as a control without words of its own used to read.
    for (auto& e : all) {
        if (e.isInteractive() && !text.empty() && inWords(e.identifier()) == text) return e;
    }
    for (auto& e : all) {
        if (!text.empty() && e.text().find(text) != std::string::npos) return e;
    }
    return std::nullopt;
}

std::vector<Element> Driver::findKind(const std::string& kind) const {
    std::vector<Element> out;
    for (auto& e : elements()) {
        if (e.kind() == kind) out.push_back(e);
    }
    return out;
}

namespace {
// Whether a node lies inside another node of the same hosted view.
bool liesInside(const Element& inner, const Element& outer) {
    if (inner.source != Element::Source::node || outer.source != Element::Source::node || inner.host != outer.host)
        return false;
    const auto& identity = inner.node.data().identity;
    const auto& around = outer.node.data().identity;
    return identity.size() > around.size() && identity.compare(0, around.size(), around) == 0 &&
           identity[around.size()] == '/';
}

// The innermost numbered element of the same hosted view that holds a node on screen.
std::optional<Element> holderOf(const Element& e, const std::vector<Element>& numbered) {
    std::optional<Element> holder;
    for (const auto& n : numbered) {
        if (liesInside(e, n) && (!holder || liesInside(n, *holder))) holder = n;
    }
    return holder;
}

bool opensOnATap(const Element& e) {
    if (e.source != Element::Source::node) return true;
    const auto& d = e.node.data();
    return !detail::hasGesture(d) || d.action != nullptr;
}

// What a text inside cards and rows stands for: the innermost numbered element around it that acts
// on a tap (a card inside the row that is swiped), else the text itself (a tap on it then says
// what it lies on).
Element standingFor(const Element& e, const std::vector<Element>& numbered) {
    std::vector<Element> around;
    for (const auto& n : numbered) {
        if (liesInside(e, n)) around.push_back(n);
    }
    std::sort(around.begin(), around.end(), [](const Element& a, const Element& b) {
        return a.node.data().identity.size() > b.node.data().identity.size();
    });
    for (const auto& n : around) {
        if (opensOnATap(n)) return n;
    }
    return e;
}

// Of numbered elements that each hold what a person named, the ones she means: in a card nested in
// a row, the innermost that acts on a tap.
std::vector<Element> meantAmong(const std::vector<Element>& holders) {
    std::vector<Element> out;
    for (const auto& h : holders) {
        const bool passedOver = std::any_of(holders.begin(), holders.end(), [&](const Element& g) {
            if (g.sameAs(h)) return false;
            if (liesInside(g, h)) return opensOnATap(g) || !opensOnATap(h);
            return liesInside(h, g) && opensOnATap(g) && !opensOnATap(h);
        });
        if (!passedOver) out.push_back(h);
    }
    return out;
}

// Whether a text inside a control reads as `reads` says (exactly so, or beginning so).
bool holdsTextWhere(const Node& node, const std::function<bool(const std::string&)>& reads) {
    for (const auto& c : node.children()) {
        const auto& d = c.data();
        if (d.hidden || d.accessibilityHidden) continue;
        if (detail::isOneOf(d.kind, {"Text", "TextConcat", "Label"})) {
            Element inner;
            inner.node = c;
            if (reads(inner.text())) return true;
        } else if (holdsTextWhere(c, reads)) {
            return true;
        }
    }
    return false;
}

bool holdsText(const Node& node, const std::string& text) {
    return holdsTextWhere(node, [&text](const std::string& shown) { return shown == text; });
}

// Whether a choice shows the option among its own (My jobs' "<Saved> | Applied"): the option
// names the choice, as a text inside a card names the card.
bool showsOption(const Element& e, const std::string& target) {
    const auto& picker = e.node.data().picker;
    if (!picker || picker->options.size() > detail::kOptionsShown) return false;
    return std::any_of(picker->options.begin(), picker->options.end(),
                       [&](const auto& option) { return localized(option.second) == target; });
}

bool isNumbered(const Element& e, const std::vector<Element>& numbered) {
    return std::any_of(numbered.begin(), numbered.end(), [&](const Element& n) { return n.sameAs(e); });
}

void addOnce(std::vector<Element>& list, const Element& e) {
    if (std::none_of(list.begin(), list.end(), [&](const Element& x) { return x.sameAs(e); })) list.push_back(e);
}

// The numbered elements a name fits, listed for the person to choose one.
[[noreturn]] void throwAmbiguous(const std::string& how, const std::string& target, const std::vector<Element>& fits,
                                 const std::vector<Element>& numbered) {
    std::string message = "Several elements on screen " + how + " \"" + target + "\":";
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        if (isNumbered(numbered[i], fits)) message += " [" + std::to_string(i + 1) + "] \"" + numbered[i].name() + "\"";
    }
    throw AmbiguousName(message + "; name one by its number or its whole name");
}
}  // namespace

Element Driver::get(const std::string& target) const {
    if (!target.empty() && std::all_of(target.begin(), target.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
        auto numbered = interactiveElements();
        size_t index = std::stoul(target);
        if (index == 0 || index > numbered.size()) {
            throw DriverError("No element numbered " + target + " on screen (" + std::to_string(numbered.size()) +
                              " numbered)");
        }
        return numbered[index - 1];
    }
    if (auto e = find(target)) return *e;
    if (target.empty()) throw DriverError("Nothing on screen is named \"\"");
    const auto all = elements();
    const auto numbered = interactiveElements();
    // An exact name: a numbered element first. Two that read the same are the person's to tell apart.
    std::vector<Element> exact;
    for (const auto& e : numbered) {
        if (e.text() == target || e.name() == target) exact.push_back(e);
    }
    exact = meantAmong(exact);
    if (exact.size() == 1) return exact.front();
    if (exact.size() > 1) throwAmbiguous("are named", target, exact, numbered);
    for (const auto& e : numbered) {
        if (inWords(e.identifier()) == target) return e;
    }
    // Then a text inside a numbered control (a card drawn as a button), or one that is not
    // numbered, standing for the card or row that holds it.
    std::vector<Element> holding;
    std::optional<Element> plainText;
    for (const auto& e : numbered) {
        if (e.source == Element::Source::node && detail::isOneOf(e.node.kind(), detail::kControls) &&
            (holdsText(e.node, target) || showsOption(e, target)))
            holding.push_back(e);
    }
    for (const auto& e : all) {
        if (isNumbered(e, numbered)) continue;
        const bool named =
            e.text() == target ||
            (e.source == Element::Source::node &&
             (e.node.data().label == target || (e.node.data().kind == "Text" && e.node.text() == target)));
        if (!named) continue;
        const auto meant = standingFor(e, numbered);
        if (isNumbered(meant, numbered))
            addOnce(holding, meant);
        else if (!plainText)
            plainText = meant;
    }
    holding = meantAmong(holding);
    if (holding.size() == 1) return holding.front();
    if (holding.size() > 1) throwAmbiguous("show", target, holding, numbered);
    if (plainText) return *plainText;
    // A name typed short ("Filters" for "Filters (1)"): the one numbered element whose name
    // begins with it, whatever the case, as the app compares text; several are listed for the
    // person to choose.
    std::vector<Element> beginning;
    for (const auto& e : numbered) {
        if (foundation::localizedCaseInsensitiveHasPrefix(e.name(), target)) beginning.push_back(e);
    }
    if (beginning.size() == 1) return beginning.front();
    if (!beginning.empty()) throwAmbiguous("are named", target, beginning, numbered);
    // The same rule for every text of a card or row: one that begins with the name, whatever the
    // case, stands for the card that holds it ("rivage partners" for the card of Rivage Partners).
    const auto begins = [&target](const std::string& text) {
        return foundation::localizedCaseInsensitiveHasPrefix(text, target);
    };
    std::vector<Element> holdingBeginning;
    for (const auto& e : numbered) {
        if (e.source == Element::Source::node && detail::isOneOf(e.node.kind(), detail::kControls) &&
            holdsTextWhere(e.node, begins))
            holdingBeginning.push_back(e);
    }
    for (const auto& e : all) {
        if (isNumbered(e, numbered) || !begins(e.text())) continue;
        if (const auto meant = standingFor(e, numbered); isNumbered(meant, numbered)) addOnce(holdingBeginning, meant);
    }
    holdingBeginning = meantAmong(holdingBeginning);
    if (holdingBeginning.size() == 1) return holdingBeginning.front();
    if (holdingBeginning.size() > 1) throwAmbiguous("show", target, holdingBeginning, numbered);
    // A part of the text of one numbered element, else of a text, to be read (what a script waits
    // for), the innermost text first; that text stands for the card that holds it.
    std::vector<Element> partly;
    for (const auto& e : numbered) {
        if (e.text().find(target) != std::string::npos || readsInItsState(e, target)) partly.push_back(e);
    }
    partly = meantAmong(partly);
    if (partly.size() == 1) return partly.front();
    if (!partly.empty()) throwAmbiguous("hold", target, partly, numbered);
    for (const bool leaf : {true, false}) {
        for (const auto& e : all) {
            if (isNumbered(e, numbered) || e.text().find(target) == std::string::npos) continue;
            if (leaf &&
                !(e.source == Element::Source::node && detail::isOneOf(e.node.kind(), {"Text", "TextConcat", "Label"})))
                continue;
            return standingFor(e, numbered);
        }
    }
    throw DriverError("Nothing on screen is named \"" + target + "\"");
}

bool Driver::exists(const std::string& target) const {
    try {
        get(target);
        return true;
    } catch (const AmbiguousName&) {
        return true;
    } catch (const DriverError&) {
        return false;
    }
}

void Driver::settle() {
    for (int round = 0; round < 1000; ++round) {
        if (dispatch::MainQueue::runUntilIdle() == 0) return;
    }
}

void Driver::advance(double seconds) {
    if (seconds < 0) throw DriverError("Cannot wait a negative time");
    settle();
    if (dispatch::MainQueue::isVirtualClock()) {
        // The time passes for what is on its way too, as at a terminal: an answer that comes within
        // the wait is taken in before the clock moves on, and the timers it starts run when due
        // within it. What is still on its way once the wait's length has passed in real time too
        // (a call a test holds) stays on its way.
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (double left = seconds;;) {
            const std::chrono::duration<double> realLeft = realEnd - std::chrono::steady_clock::now();
            if (dispatch::offMainWorkUnderWay() != 0 && realLeft.count() > 0) {
                dispatch::MainQueue::runUntil(
                    [this] {
                        settle();
                        return dispatch::offMainWorkUnderWay() == 0 || ui::terminationSignal() != 0;
                    },
                    realLeft.count());
            }
            stopIfTheProgramEnds();
            settle();
            if (left <= 0) break;
            const auto next = dispatch::MainQueue::nextItemDueIn();
            const double step = next && *next > 0 && *next < left ? *next : left;
            dispatch::MainQueue::advance(step);
            left -= step;
        }
    } else {
        // In real time, waiting means pumping the main queue for that long.
        dispatch::MainQueue::runUntil([] { return ui::terminationSignal() != 0; }, seconds);
        stopIfTheProgramEnds();
    }
    settle();
}

void Driver::stopIfTheProgramEnds() {
    // A signal asked the program to end: the command that waits gives way to the program's end,
    // which runs once the run loop has returned.
    if (const int signal = ui::terminationSignal())
        throw DriverError("stopped: signal " + std::to_string(signal) + " ends the program as quit does");
}

namespace {
Driver::VirtualClockWaits virtualClockWaits = Driver::VirtualClockWaits::toTheNextTimerWhenIdle;
}  // namespace

void Driver::setVirtualClockWaits(VirtualClockWaits waits) { virtualClockWaits = waits; }

bool Driver::waitUntil(const std::function<bool()>& condition, double seconds) {
    constexpr double kFurthestTimer = 3600;
    settle();
    if (dispatch::MainQueue::isVirtualClock() && virtualClockWaits == VirtualClockWaits::asRealTimePasses) {
        // The time the wait takes passes for the app as at a terminal: timers that come due
        // meanwhile fire then, whatever is on its way, none sooner and none past the deadline.
        const auto start = std::chrono::steady_clock::now();
        double moved = 0;
        // Moves the clock up to the real time spent, one timer at a time, looking after each: what
        // the screen showed between two of them showed for a while at a terminal too, however long
        // the machine took to get there (the feed's tabs before the pre-prompt that a moment later
        // covers them).
        const auto catchUp = [&] {
            const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
            const double target = std::min(spent.count(), seconds);
            while (moved < target) {
                double step = target - moved;
                if (const auto next = dispatch::MainQueue::nextItemDueIn(); next && *next > 0 && *next < step) step = *next;
                dispatch::MainQueue::advance(step);
                moved += step;
                settle();
                if (condition()) return true;
            }
            return false;
        };
        const bool met = dispatch::MainQueue::runUntil(
            [&] {
                // What the work just done shows is looked at before the clock moves on.
                settle();
                if (condition() || ui::terminationSignal() != 0) return true;
                // Caught up again before the queue waits for work from elsewhere: an answer that
                // comes meanwhile runs on a clock no more than a moment behind, and the timer it
                // starts is not due sooner than it would be at a terminal.
                return catchUp();
            },
            seconds);
        stopIfTheProgramEnds();
        return met;
    }
    const bool met = dispatch::MainQueue::runUntil(
        [&] {
            settle();
            if (condition() || ui::terminationSignal() != 0) return true;
            if (!dispatch::MainQueue::isVirtualClock() || dispatch::offMainWorkUnderWay() != 0) return false;
            const auto next = dispatch::MainQueue::nextItemDueIn();
            // Work off the main queue posts its result before it stops counting: looked at in this
            // order, a result on its way is either still counted or already due here.
            if (!next || *next <= 0 || *next > kFurthestTimer) return false;
            dispatch::MainQueue::advance(*next);
            settle();
            return condition();
        },
        seconds);
    stopIfTheProgramEnds();
    return met;
}

namespace {
void requireUsable(const Element& e, const std::string& what) {
    if (e.isHidden()) throw DriverError("\"" + e.text() + "\" is hidden");
    if (e.covered) throw DriverError("\"" + e.text() + "\" is covered by a backdrop and cannot be " + what);
    if (e.source == Element::Source::node && !e.node.data().hitTesting)
        throw DriverError("\"" + e.text() + "\" does not take touches");
    // Inside a part of the screen that takes no touches it counts as disabled too (the host's rule).
    if (!e.isEnabled()) throw DriverError("\"" + e.text() + "\" is disabled and cannot be " + what);
}
}  // namespace

// Why a tap on something does nothing, in a person's words: what it is, and what it takes instead.
std::string Driver::whyNotTapped(const Element& e) const {
    constexpr std::size_t kLongest = 60;
    std::string name = e.name().empty() ? e.text() : e.name();
    if (name.size() > kLongest) {
        std::size_t cut = kLongest;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name = name.substr(0, cut) + "…";
    }
    const auto numbered = interactiveElements();
    std::string number;
    for (std::size_t i = 0; i < numbered.size(); ++i) {
        if (numbered[i].sameAs(e)) number = std::to_string(i + 1);
    }
    const std::string called = number.empty() ? "\"" + name + "\"" : "[" + number + "] (" + name + ")";
    if (e.source == Element::Source::node) {
        const auto& d = e.node.data();
        const std::string target = number.empty() ? "it" : number;
        if (detail::takesADrag(d) && detail::pullsDownToClose(e.node))
            return called + " is pulled down to close the sheet, not tapped (swipe " + target + " down, or dismiss)";
        if (detail::takesADrag(d)) return called + " is swiped, not tapped (swipe " + target + " left or right)";
        if (d.longPress) return called + " is pressed and held, not tapped (long-press " + target + ")";
        if (!e.isInteractive()) {
            const bool text = detail::isOneOf(d.kind, {"Text", "TextConcat", "Label"});
            std::string message =
                called + (text ? " is text" : " is only shown") + " on the screen: tapping it does nothing";
            if (auto holder = holderOf(e, numbered)) {
                for (std::size_t i = 0; i < numbered.size(); ++i) {
                    if (numbered[i].sameAs(*holder))
                        message += "; it lies on [" + std::to_string(i + 1) + "] (" + holder->name() + ")" +
                                   (!detail::takesADrag(holder->node.data()) ? ""
                                    : detail::pullsDownToClose(holder->node)
                                        ? ", which is pulled down to close the sheet (swipe " + std::to_string(i + 1) +
                                              " down)"
                                        : ", which is swiped (swipe " + std::to_string(i + 1) + " left or right)");
                }
            }
            return message;
        }
    }
    return called + " does nothing when tapped";
}

void Driver::tap(const Element& e) {
    requireUsable(e, "tapped");
    switch (e.source) {
        case Element::Source::node: {
            const auto& d = e.node.data();
            if (d.kind == "Toggle") {
                d.toggle->set(!d.toggle->get());
            } else if (d.field) {
                e.host->focusField(d.identity);
            } else if (d.kind == "NavigationLink") {
                e.host->activateLink(d.identity);
            } else if (d.action) {
                d.action();
            } else if (d.kind == "Menu") {
                // Opening a menu shows its items, which are already listed.
            } else {
                throw DriverError(whyNotTapped(e));
            }
            break;
        }
        case Element::Source::barButton:
            if (e.barItem->action) e.barItem->action();
            break;
        case Element::Source::backButton: e.navigation->tapBackButton(); break;
        case Element::Source::tabItem: e.tabBar->userSelect(e.tabItem); break;
        case Element::Source::alertAction: e.alert->select(e.alertAction); break;
        case Element::Source::systemButton: {
            const auto& c = e.controller;
            if (auto share = std::dynamic_pointer_cast<ui::UIActivityViewController>(c)) {
                if (e.systemButton != "Close") return completeShare(e.systemButton, true);
                share->complete(std::nullopt, false);
            } else if (auto browser = std::dynamic_pointer_cast<ui::SFSafariViewController>(c)) browser->finish();
            else if (auto mail = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(c))
                mail->finish(e.systemButton == "Send" ? ui::MFMailComposeResult::sent : ui::MFMailComposeResult::cancelled);
            else if (auto picker = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(c)) picker->cancel();
            break;
        }
        case Element::Source::label: throw DriverError(whyNotTapped(e));
        case Element::Source::uikit: uikitTap(e); break;
    }
    settle();
}

void Driver::longPress(const Element& e) {
    requireUsable(e, "pressed");
    if (e.source != Element::Source::node || !e.node.data().longPress)
        throw DriverError("\"" + e.text() + "\" has no long-press action");
    e.node.data().longPress();
    settle();
}

void Driver::touchDown(const Element& e) {
    requireUsable(e, "pressed");
    if (e.source != Element::Source::node || e.node.kind() != "Button") throw DriverError("\"" + e.text() + "\" is not a button");
    e.host->setPressed(e.node.data().identity, true);
    settle();
}

void Driver::touchUp(const Element& e) {
    if (e.source != Element::Source::node || e.node.kind() != "Button") throw DriverError("\"" + e.text() + "\" is not a button");
    if (!e.host->isPressed(e.node.data().identity)) throw DriverError("\"" + e.text() + "\" is not held down");
    e.host->setPressed(e.node.data().identity, false);
    if (e.node.data().action) e.node.data().action();
    settle();
}

namespace {
const NodeData& fieldData(const Element& e) {
    if (e.source != Element::Source::node || !e.node.data().field)
        throw DriverError("\"" + e.text() + "\" is not a text field");
    return e.node.data();
}
}  // namespace

void Driver::type(const Element& e, const std::string& text) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "edited");
        uikitType(e, text);
        settle();
        return;
    }
    const auto& d = fieldData(e);
    requireUsable(e, "edited");
    e.host->focusField(d.identity);
    settle();
    // Each character is one edit, as from the keyboard.
    std::string current = d.field->text.get();
    for (char c : text) {
        current += c;
        d.field->text.set(current);
    }
    settle();
}

void Driver::clear(const Element& e) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "edited");
        uikitClear(e);
        settle();
        return;
    }
    const auto& d = fieldData(e);
    requireUsable(e, "edited");
    e.host->focusField(d.identity);
    d.field->text.set("");
    settle();
}

void Driver::submit(const Element& e) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "submitted");
        uikitSubmit(e);
        settle();
        return;
    }
    const auto& d = fieldData(e);
    requireUsable(e, "submitted");
    if (d.field->onCommit) d.field->onCommit();
    if (d.submit) d.submit();
    // The return key ends editing.
    e.host->endEditing(d.identity);
    settle();
}

void Driver::sendToBackground() {
    auto& application = ui::UIApplication::shared();
    if (application.applicationState() == ui::UIApplicationState::background) {
        throw DriverError("The app is already in the background");
    }
    application.enterBackground();
    settle();
}

void Driver::bringToForeground() {
    auto& application = ui::UIApplication::shared();
    if (application.applicationState() == ui::UIApplicationState::active) {
        throw DriverError("The app is already in the foreground");
    }
    application.enterForeground();
    application.becomeActive();
    settle();
}

void Driver::endEditing() {
    ui::UIApplication::shared().resignFirstResponder();
    settle();
}

void Driver::toggle(const Element& e) {
    if (e.source != Element::Source::node || !e.node.data().toggle) throw DriverError("\"" + e.text() + "\" is not a toggle");
    tap(e);
}

void Driver::pick(const Element& e, const std::string& option) {
    if (e.source == Element::Source::uikit) {
        requireUsable(e, "changed");
        uikitPick(e, option);
        settle();
        return;
    }
    if (e.source != Element::Source::node || !e.node.data().picker) throw DriverError("\"" + e.text() + "\" is not a picker");
    requireUsable(e, "changed");
    const auto& desc = *e.node.data().picker;
    for (auto& [tag, label] : desc.options) {
        if (tag == option || localized(label) == option || label == option) {
            desc.select(tag);
            settle();
            return;
        }
    }
    std::string options;
    for (auto& [tag, label] : desc.options) options += (options.empty() ? "" : ", ") + localized(label);
    throw DriverError("Picker \"" + e.text() + "\" has no option \"" + option + "\" (options: " + options + ")");
}

void Driver::drag(const Element& e, double dx, double dy) {
    requireUsable(e, "dragged");
    if (e.source != Element::Source::node || (!e.node.data().dragChanged && !e.node.data().dragEnded))
        throw DriverError("\"" + e.text() + "\" cannot be dragged");
    const auto& d = e.node.data();
    // The gesture starts only once the finger has moved its minimum distance; a shorter drag
    // reports nothing at all.
    double minimum = 10;
    if (auto m = e.node.modifier("dragGesture")) minimum = m->number("minimumDistance").value_or(10);
    if (std::hypot(dx, dy) < minimum) {
        settle();
        return;
    }
    CGPoint start{ui::kDefaultScreenSize.width / 2, ui::kDefaultScreenSize.height / 2};
    const int steps = 3;
    for (int i = 1; i <= steps; ++i) {
        double f = static_cast<double>(i) / steps;
        if (std::hypot(dx * f, dy * f) < minimum) continue;
        DragValue v{{dx * f, dy * f}, start, {start.x + dx * f, start.y + dy * f}, {dx * f, dy * f}};
        if (d.dragChanged) d.dragChanged(v);
        settle();
    }
    DragValue end{{dx, dy}, start, {start.x + dx, start.y + dy}, {dx, dy}};
    if (d.dragEnded) d.dragEnded(end);
    settle();
}

void Driver::swipe(const Element& named, const std::string& direction) {
    // A card or a text inside a row that is swiped stands for the row.
    Element e = named;
    if (e.source == Element::Source::node && !detail::takesADrag(e.node.data()) && !e.node.data().tabSelection) {
        std::optional<Element> row;
        for (const auto& n : interactiveElements()) {
            if (liesInside(e, n) && detail::takesADrag(n.node.data()) && (!row || liesInside(n, *row))) row = n;
        }
        if (row) e = *row;
    }
    const double distance = 300;
    double dx = 0, dy = 0;
    auto dir = lower(direction);
    if (dir == "left") dx = -distance;
    else if (dir == "right") dx = distance;
    else if (dir == "up") dy = -distance;
    else if (dir == "down") dy = distance;
    else throw DriverError("Unknown direction \"" + direction + "\" (left, right, up or down)");
    if (e.source == Element::Source::node && (e.node.data().dragChanged || e.node.data().dragEnded)) {
        drag(e, dx, dy);
        return;
    }
    if (e.source == Element::Source::node && e.node.data().tabSelection) {
        const auto& desc = *e.node.data().tabSelection;
        auto selected = desc.selected();
        long index = 0;
        for (size_t i = 0; i < desc.options.size(); ++i) {
            if (desc.options[i].first == selected) index = static_cast<long>(i);
        }
        long next = index + (dx < 0 ? 1 : dx > 0 ? -1 : 0);
        if (next < 0 || next >= static_cast<long>(desc.options.size())) throw DriverError("No page that way");
        desc.select(desc.options[static_cast<size_t>(next)].first);
        settle();
        return;
    }
    throw DriverError("\"" + e.text() + "\" does not respond to a swipe");
}

void Driver::pullToRefresh() {
    auto layer = topLayer();
    // The refresh action sits on a container, which is not an element: search the trees.
    std::function<bool(const Node&)> visit = [&](const Node& n) {
        if (n.data().hidden) return false;
        if (n.data().refresh) {
            n.data().refresh();
            return true;
        }
        for (auto& c : n.children()) {
            if (visit(c)) return true;
        }
        return false;
    };
    // The first hosted screen on show whose tree can refresh, nested screens included.
    std::function<bool(const std::shared_ptr<ui::UIViewController>&)> refreshIn =
        [&](const std::shared_ptr<ui::UIViewController>& c) -> bool {
        if (!c) return false;
        if (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(c)) return refreshIn(nav->topViewController());
        if (auto h = std::dynamic_pointer_cast<UIHostingController>(c); h && visit(h->host()->tree())) return true;
        for (auto& child : c->children()) {
            if (child->isVisible() && refreshIn(child)) return true;
        }
        return false;
    };
    if (!refreshIn(layer.controller)) throw DriverError("Nothing on screen can be pulled to refresh");
    settle();
}

namespace {
// A scroll of the node ends editing when the node or one above it asks so; the nearest ask wins.
void endEditingIfScrollDismisses(const std::shared_ptr<Host>& host, const std::string& identity) {
    bool found = false, dismisses = false;
    std::function<void(const Node&, bool)> visit = [&](const Node& n, bool inherited) {
        if (found) return;
        bool here = inherited;
        // The first record is the innermost application, the one the view itself sees.
        if (auto asks = n.modifiersNamed("scrollDismissesKeyboard"); !asks.empty()) {
            const auto mode = asks.front()->arg("mode");
            here = mode == "immediately" || mode == "interactively";
        }
        if (n.data().identity == identity) {
            found = true;
            dismisses = here;
            return;
        }
        for (const auto& child : n.children()) visit(child, here);
    };
    visit(host->tree(), false);
    if (dismisses) ui::UIApplication::shared().resignFirstResponder();
}
}  // namespace

void Driver::scroll(const std::string& direction, const std::optional<Element>& within) {
    auto dir = lower(direction);
    if (dir != "down" && dir != "up") throw DriverError("Scroll up or down");
    const bool down = dir == "down";
    auto layer = topLayer();
    std::vector<std::pair<Node, std::shared_ptr<Host>>> roots;
    if (within && within->source == Element::Source::node) {
        roots.emplace_back(within->node, within->host);
    } else {
        std::set<Host*> seen;
        for (auto& e : layer.content) {
            if (e.source == Element::Source::node && !seen.count(e.host.get())) {
                seen.insert(e.host.get());
                roots.emplace_back(e.host->tree(), e.host);
            }
        }
    }
    for (auto& [root, host] : roots) {
        std::vector<Node> lazies;
        std::optional<Node> scrolling;
        std::function<void(const Node&)> visit = [&](const Node& n) {
            if (n.data().hidden) return;
            if (n.data().lazy) lazies.push_back(n);
            if (n.data().scrolls && !scrolling) scrolling = n;
            for (auto& c : n.children()) visit(c);
        };
        visit(root);
        if (!lazies.empty()) {
            // Lazy stacks nest (a scroll view's own stack around a list's rows): the outer one
            // holds a single row and cannot move, so the first that can move is the one scrolled.
            long rows = static_cast<long>(host->lazyWindowRows);
            for (const auto& lazy : lazies) {
                if (host->scrollLazy(lazy.data().identity, down ? rows : -rows)) {
                    endEditingIfScrollDismisses(host, lazy.data().identity);
                    settle();
                    return;
                }
            }
            throw DriverError(down ? "Already at the bottom" : "Already at the top");
        }
        if (scrolling) {
            auto& offset = host->scrollOffsets[scrolling->data().identity];
            offset.y = std::max(0.0, offset.y + (down ? host->screenSize.height / 2 : -host->screenSize.height / 2));
            endEditingIfScrollDismisses(host, scrolling->data().identity);
            host->setNeedsRender();
            settle();
            return;
        }
    }
    throw DriverError("Nothing on screen scrolls");
}

void Driver::back() {
    for (auto& e : topLayer().bar) {
        if (e.source == Element::Source::backButton) {
            tap(e);
            return;
        }
    }
    throw DriverError("There is no back button on screen");
}

void Driver::swipeBack() {
    std::function<std::shared_ptr<ui::UINavigationController>(const std::shared_ptr<ui::UIViewController>&)> navOf =
        [&](const std::shared_ptr<ui::UIViewController>& c) -> std::shared_ptr<ui::UINavigationController> {
        if (!c) return nullptr;
        if (auto nav = std::dynamic_pointer_cast<ui::UINavigationController>(c)) return nav;
        for (auto& child : c->children()) {
            if (!child->isVisible()) continue;
            if (auto nav = navOf(child)) return nav;
        }
        return nullptr;
    };
    auto nav = navOf(topLayer().controller);
    if (!nav || !nav->performBackGesture()) throw DriverError("Nothing to go back to");
    settle();
}

void Driver::dismissSheet() {
    // A sheet drawn inside the screen on top lies over what is presented: its grabber is pulled first.
    const auto numbered = interactiveElements();
    for (auto it = numbered.rbegin(); it != numbered.rend(); ++it) {
        if (it->source == Element::Source::node && detail::takesADrag(it->node.data()) &&
            detail::pullsDownToClose(it->node)) {
            drag(*it, 0, 300);
            return;
        }
    }
    auto top = topController();
    if (!top || !top->presentingViewController()) throw DriverError("No sheet on screen");
    if (!top->userSwipeToDismiss()) throw DriverError("The screen on top cannot be swiped away");
    settle();
}

void Driver::performWindowGesture(ui::UIGestureRecognizer::Kind kind, int touches) {
    auto w = window();
    if (!w) throw DriverError("No window on screen");
    for (auto& r : w->gestureRecognizers()) {
        if (r->kind() == kind && r->numberOfTouchesRequired == touches && r->isEnabled) {
            r->fire();
            settle();
            return;
        }
    }
    throw DriverError("The window has no such gesture");
}

}  // namespace views
