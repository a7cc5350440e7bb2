/*
 * Carries the outcome of the system's screens (share sheet, browser, mail composer, document
 * picker) back to whoever showed them. The share sheet, browser and picker dismiss themselves
 * first and report from the dismissal's completion; the mail composer reports at once and leaves
 * its dismissal to others. Activity performers, the browser's content factory and the mail flag
 * are shared by the whole process, and only the performers are guarded by a mutex.
 */
#include "platform/ui/SystemControllers.h"
#include "platform/ui/SystemActivities.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace ui {

UIActivityViewController::UIActivityViewController(std::vector<std::any> activityItems,
                                                   std::vector<std::string> applicationActivities)
    : items_(std::move(activityItems)), activities_(std::move(applicationActivities)) {
    modalPresentationStyle = UIModalPresentationStyle::pageSheet;
}

namespace {
std::mutex systemActivitiesMutex;
std::map<std::string, SystemActivityPerformer>& systemActivities() {
    static std::map<std::string, SystemActivityPerformer> performers;
    return performers;
}
}  // namespace

void setSystemActivity(const std::string& activityType, SystemActivityPerformer performer) {
    std::lock_guard lock(systemActivitiesMutex);
    // An empty function counts as false and removes the entry; removing a type that was never
    // installed does nothing.
    if (performer)
        systemActivities()[activityType] = std::move(performer);
    else
        systemActivities().erase(activityType);
}

void UIActivityViewController::complete(std::optional<std::string> activityType, bool completed) {
    // Keeps the sheet alive to the end of this call, even if a performer or item source drops the
    // last other reference.
    auto keep = shared_from_this();
    SystemActivityPerformer perform;
    // An excluded activity is not carried out, yet the handler below still receives its type and
    // the completed flag unchanged.
    if (completed && activityType &&
        std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), *activityType) ==
            excludedActivityTypes.end()) {
        std::lock_guard lock(systemActivitiesMutex);
        // The performer is copied out and runs after the lock is released; the mutex is not
        // recursive, so a performer calling setSystemActivity under it would deadlock.
        if (auto found = systemActivities().find(*activityType); found != systemActivities().end())
            perform = found->second;
    }
    if (perform) {
        std::vector<std::any> items;
        for (const auto& item : items_) {
            // The pointer form of any_cast gives null on a mismatch instead of throwing. The match
            // is on the exact type: a shared_ptr to a derived source is passed on as a plain item,
            // as is a null source.
            if (auto source = std::any_cast<std::shared_ptr<UIActivityItemSource>>(&item); source && *source) {
                items.push_back((*source)->activityViewControllerItemForActivityType(*this, activityType));
            } else {
                items.push_back(item);
            }
        }
        perform(items);
    }
    // Copied so that the completion needs nothing from the sheet, which may be gone by then.
    auto handler = completionWithItemsHandler;
    dismiss(true, [handler, activityType, completed] {
        if (handler) handler(activityType, completed);
    });
}

SFSafariViewController::SFSafariViewController(foundation::URL url) : url_(std::move(url)) {
    modalPresentationStyle = UIModalPresentationStyle::pageSheet;
}

void SFSafariViewController::finish() {
    auto keep = std::static_pointer_cast<SFSafariViewController>(shared_from_this());
    // The closure owns the browser until it has run, and looks up the delegate only then; a
    // delegate gone by that time hears nothing.
    dismiss(true, [keep] {
        if (auto d = keep->delegate.lock()) d->safariViewControllerDidFinish(*keep);
    });
}

namespace {
SFSafariViewController::ContentViewFactory& safariContentFactory() {
    static SFSafariViewController::ContentViewFactory factory;
    return factory;
}
}  // namespace

void SFSafariViewController::setContentViewFactory(ContentViewFactory factory) {
    safariContentFactory() = std::move(factory);
}

void SFSafariViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The factory is read once the view loads, so it must be set before that. Without one, or when
    // it returns null, no content view is added.
    if (!safariContentFactory()) return;
    contentView_ = safariContentFactory()(url_);
    if (contentView_) view()->addSubview(contentView_);
}

namespace {
bool& canSendMailFlag() {
    static bool value = true;
    return value;
}
}  // namespace

bool MFMailComposeViewController::canSendMail() { return canSendMailFlag(); }
void MFMailComposeViewController::setCanSendMail(bool value) { canSendMailFlag() = value; }

void MFMailComposeViewController::finish(MFMailComposeResult result, std::optional<std::string> error) {
    auto keep = shared_from_this();
    if (auto d = mailComposeDelegate.lock()) d->mailComposeControllerDidFinish(*this, result, error);
}

void UIDocumentPickerViewController::pick(std::vector<foundation::URL> urls) {
    auto keep = std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    // The URLs move into the closure because the parameter ends with this call, while the
    // completion may run later.
    dismiss(true, [keep, urls = std::move(urls)] {
        if (auto d = keep->delegate.lock()) d->documentPickerDidPickDocumentsAt(*keep, urls);
    });
}

void UIDocumentPickerViewController::cancel() {
    auto keep = std::static_pointer_cast<UIDocumentPickerViewController>(shared_from_this());
    dismiss(true, [keep] {
        if (auto d = keep->delegate.lock()) d->documentPickerWasCancelled(*keep);
    });
}

}  // namespace ui
