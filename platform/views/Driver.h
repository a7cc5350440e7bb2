#pragma once
// One inspection API for tests and for a person: finds what is on the screen on top (the
// window's content, then presented controllers, alerts last), reads it, acts on it like a
// user, advances the main clock, and renders the screen as text.
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/SystemControllers.h"
#include "platform/ui/UIAlertController.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UITabBar.h"
#include "platform/ui/UIWindow.h"
#include "platform/views/Host.h"

namespace views {

class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A name that several numbered elements begin with: something is named so, but which one is the
// person's to say (the message lists them with their numbers).
class AmbiguousName : public DriverError {
public:
    using DriverError::DriverError;
};

// Something on screen: a node of a hosted view, or a platform element (bar button, back
// button, tab item, alert action, the button of a system controller).
struct Element {
    enum class Source { node, barButton, backButton, tabItem, alertAction, systemButton, label, uikit };
    Source source = Source::node;
    Node node;
    std::shared_ptr<Host> host;
    std::shared_ptr<ui::UIBarButtonItem> barItem;
    std::shared_ptr<ui::UINavigationController> navigation;
    std::shared_ptr<ui::UITabBar> tabBar;
    std::shared_ptr<ui::UITabBarItem> tabItem;
    std::shared_ptr<ui::UIAlertController> alert;
    std::shared_ptr<ui::UIAlertAction> alertAction;
    std::shared_ptr<ui::UIViewController> controller;  // system controller of a system button
    std::shared_ptr<ui::UIView> view;                   // platform label, UIKit view
    // Of a UIKit view: the item it lists at this index (a search bar: its cancel button).
    std::optional<size_t> item;
    // Of a system button: which one, by its English text ("Done", "Send", "copy"), as the driver
    // acts on it; it shows in the person's language.
    std::string systemButton;
    // In the navigation bar (title view and items): rendered in the bar, not the content.
    bool inBar = false;
    // Under something that takes the touches (a backdrop over the screen): seen, not usable.
    bool covered = false;

    std::string kind() const;
    // What the user reads on it (texts localized).
    std::string text() const;
    // What a person calls it: its text; for a control that shows only an image, its accessibility
    // label, else its identifier in words ("avatar_button" reads "avatar button"), else its
    // image's name in words.
    std::string name() const;
    std::string identifier() const;
    // A field's text, a toggle's "on"/"off", a picker's chosen option, a progress fraction.
    std::string value() const;
    bool isEnabled() const;
    bool isHidden() const;
    bool isSelected() const;
    bool isInteractive() const;
    bool isFocused() const;
    bool isRedacted() const;
    bool sameAs(const Element& other) const;
};

// How the screen text words a toggle's state; a program may say "saved" / "not saved" for its
// save buttons. Returns nothing to keep the default ("[x]" / "[ ]").
using ToggleStateText = std::function<std::optional<std::string>(const Element& toggle, bool isOn)>;
void setToggleStateText(ToggleStateText describe);

// Words for an identifier or an image name: "save_job-button" reads "save job button".
std::string inWords(const std::string& identifier);

// One presentation layer: the window's content or a controller presented over it.
struct Layer {
    std::shared_ptr<ui::UIViewController> controller;
    std::string heading;  // "", "sheet", "full screen", "alert", "share sheet", ...
    std::optional<std::string> title;
    bool barShown = false;
    std::vector<Element> bar;      // back button and bar items, in reading order
    // What the top item's title view shows (a flow's step caption and its progress bar), read in
    // the title's place.
    std::vector<Element> titleView;
    std::vector<Element> content;  // reading order
    std::vector<Element> tabs;
    std::string message;  // an alert's message
    // What the layer prints beside its elements, as texts to find and wait for (an alert's title
    // and message).
    std::vector<Element> texts;
};

class Driver {
public:
    // Drives the given window, or the application's key window.
    explicit Driver(std::shared_ptr<ui::UIWindow> window = nullptr);

    std::shared_ptr<ui::UIWindow> window() const;
    std::shared_ptr<ui::UIViewController> topController() const;
    std::vector<Layer> layers() const;
    Layer topLayer() const;

    // ---- Finding, on the screen on top
    std::vector<Element> elements() const;
    // The numbered elements: those a user can act on, in reading order.
    std::vector<Element> interactiveElements() const;
    std::optional<Element> find(const std::string& identifier) const;
    std::optional<Element> findText(const std::string& text) const;
    std::vector<Element> findKind(const std::string& kind) const;
    // What a person names, by one rule: a number; else an exact identifier or name (a numbered
    // element's text, name or identifier in words first; a text that is not numbered stands for
    // the innermost numbered element around it that opens on a tap, a card inside a swiped row;
    // two numbered elements of that name: AmbiguousName, listing them); else the one numbered
    // element whose name begins with it, letter case set aside as the app compares text (several:
    // AmbiguousName, listing them with their numbers); else a text that holds it, an alert's title
    // and message included, to be read. Throws DriverError otherwise.
    Element get(const std::string& target) const;
    // Whether something is named so: several elements whose names begin with it count.
    bool exists(const std::string& target) const;

    // ---- Acting like a user; each settles the main queue afterwards.
    void tap(const Element& element);
    void longPress(const Element& element);
    // A finger held on a button and lifted: a button style shows the pressed look in between;
    // lifting it runs the button's action.
    void touchDown(const Element& element);
    void touchUp(const Element& element);
    void type(const Element& element, const std::string& text);
    void clear(const Element& element);
    void submit(const Element& element);
    void toggle(const Element& element);
    void pick(const Element& element, const std::string& option);
    void drag(const Element& element, double dx, double dy);
    // A card or a text inside a row that is swiped stands for the row.
    void swipe(const Element& element, const std::string& direction);
    void pullToRefresh();
    void scroll(const std::string& direction, const std::optional<Element>& within = std::nullopt);
    void back();
    void swipeBack();
    // Pulls down the sheet on top: one drawn in the screen by its grabber, else the presented one.
    void dismissSheet();
    void answerAlert(const std::string& button);
    void endEditing();

    // System controllers.
    void completeShare(std::optional<std::string> activityType, bool completed);
    void finishBrowser();
    void finishMail(ui::MFMailComposeResult result);
    // The document picker on screen: presented on top, or shown inside the screen on top (the
    // content of a sheet); null when there is none.
    std::shared_ptr<ui::UIDocumentPickerViewController> documentPicker() const;
    // Only files of the types the picker was opened with can be picked, as the system picker lists
    // no other: another one throws, naming the types it takes.
    void pickDocuments(std::vector<foundation::URL> urls);
    void cancelDocumentPicker();
    // What a document picker's screen says: the types it takes, and how to pick a file.
    static std::vector<std::string> documentPickerLines(const ui::UIDocumentPickerViewController& picker);

    // Window gestures (for example a two-finger long press).
    void performWindowGesture(ui::UIGestureRecognizer::Kind kind, int touches);

    // ---- The app's life, as the system drives it: to the background (the scene resigns active,
    // then leaves the foreground) and back (it enters the foreground, then becomes active).
    // Each throws DriverError when the app is already there.
    void sendToBackground();
    void bringToForeground();

    // ---- Time
    void advance(double seconds);
    // Runs the main queue until nothing is due and every host has rendered.
    void settle();
    // Pumps the main queue until the condition holds or `seconds` of real time have passed; true
    // when it holds. On the virtual clock it moves the clock as `setVirtualClockWaits` says.
    // A signal that asks the program to end (ui::terminationSignal) stops either wait with a
    // DriverError, so that the run loop returns and the program ends as after quit.
    bool waitUntil(const std::function<bool()>& condition, double seconds);
    // How a wait moves the virtual clock, for the whole process.
    // toTheNextTimerWhenIdle (tests of screens, the default): whenever the main queue has nothing
    //   due and no work is under way off it (no queue's work ready or running, no request on its
    //   way), nothing but a timer can change the screen: the clock then runs to the earliest timer
    //   (an hour ahead at most), one at a time, looking again after each. So a timer started after
    //   the clock was moved still fires, whatever the machine's speed; one that is not due yet
    //   while the condition can still come from elsewhere does not.
    // asRealTimePasses (a program's script, which is to show what a person sees): the clock moves
    //   with the real time the wait takes, so the timers that come due meanwhile run when they
    //   would at a terminal, whatever is on its way (a write sent again after its lost try, a
    //   logout's wait that runs out), none sooner and none past the wait's deadline. The clock
    //   moves one timer at a time and the condition is looked at after each, so a screen that
    //   stood between two timers is seen however slowly the machine got through them.
    enum class VirtualClockWaits { toTheNextTimerWhenIdle, asRealTimePasses };
    static void setVirtualClockWaits(VirtualClockWaits waits);

    // ---- Text
    // Every layer on screen, the one on top numbered.
    std::string screenText() const;
    // What a command prints: the layer on top whole, and what lies under it as one line naming it.
    std::string topScreenText() const;
    std::string dump() const;

private:
    // Throws when a signal asked the program to end (the waits give way to its end).
    static void stopIfTheProgramEnds();
    std::string whyNotTapped(const Element& element) const;
    std::string renderLayers(bool topOnly) const;

    std::weak_ptr<ui::UIWindow> window_;
};

}  // namespace views
