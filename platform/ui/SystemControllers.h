#pragma once
// The system's ready-made controllers. Each records what it was given and is finished by
// the driver (or a test) the way the user would finish it.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/ui/UIViewController.h"

namespace ui {

// The system's activity types, as the share sheet names them.
namespace UIActivityType {
inline const std::string mail = "UIActivityTypeMail";
inline const std::string message = "UIActivityTypeMessage";
inline const std::string copyToPasteboard = "UIActivityTypeCopyToPasteboard";
inline const std::string assignToContact = "UIActivityTypeAssignToContact";
inline const std::string saveToCameraRoll = "UIActivityTypeSaveToCameraRoll";
}  // namespace UIActivityType

class UIActivityViewController;

// An item that the sheet asks for its content per activity: a placeholder while the sheet is
// built, then the item and the subject for the activity the user picked.
class UIActivityItemSource {
public:
    virtual ~UIActivityItemSource() = default;
    virtual std::any activityViewControllerPlaceholderItem(UIActivityViewController&) = 0;
    virtual std::any activityViewControllerItemForActivityType(UIActivityViewController&,
                                                               const std::optional<std::string>& activityType) = 0;
    virtual std::string activityViewControllerSubjectForActivityType(UIActivityViewController&,
                                                                     const std::optional<std::string>&) {
        return "";
    }
};

// Share sheet. Items are values (a string, a URL) or a `std::shared_ptr<UIActivityItemSource>`.
class UIActivityViewController : public UIViewController {
public:
    using CompletionHandler = std::function<void(std::optional<std::string> activityType, bool completed)>;
    UIActivityViewController(std::vector<std::any> activityItems, std::vector<std::string> applicationActivities = {});
    std::string className() const override { return "UIActivityViewController"; }

    const std::vector<std::any>& activityItems() const { return items_; }
    const std::vector<std::string>& applicationActivities() const { return activities_; }
    std::vector<std::string> excludedActivityTypes;
    CompletionHandler completionWithItemsHandler;

    // The user picked an activity (completed) or closed the sheet (no type, not completed).
    void complete(std::optional<std::string> activityType, bool completed);

private:
    std::vector<std::any> items_;
    std::vector<std::string> activities_;
};

class SFSafariViewController;
class SFSafariViewControllerDelegate {
public:
    virtual ~SFSafariViewControllerDelegate() = default;
    virtual void safariViewControllerDidFinish(SFSafariViewController&) {}
};

// In-app browser.
class SFSafariViewController : public UIViewController {
public:
    explicit SFSafariViewController(foundation::URL url);
    std::string className() const override { return "SFSafariViewController"; }
    const foundation::URL& url() const { return url_; }
    std::optional<UIColor> preferredBarTintColor;
    std::optional<UIColor> preferredControlTintColor;
    enum class DismissButtonStyle { done, close, cancel };
    DismissButtonStyle dismissButtonStyle = DismissButtonStyle::done;
    std::weak_ptr<SFSafariViewControllerDelegate> delegate;

    // The user's Done button: the browser goes away, then the delegate hears of it.
    void finish();

    // The page is shown by a view the web layer makes (it installs the factory); it is added
    // to the controller's view when that loads. Without a factory only the URL is shown.
    using ContentViewFactory = std::function<std::shared_ptr<UIView>(const foundation::URL&)>;
    static void setContentViewFactory(ContentViewFactory factory);
    std::shared_ptr<UIView> contentView() const { return contentView_; }
    void viewDidLoad() override;

private:
    foundation::URL url_;
    std::shared_ptr<UIView> contentView_;
};

class MFMailComposeViewController;
enum class MFMailComposeResult { cancelled, saved, sent, failed };
class MFMailComposeViewControllerDelegate {
public:
    virtual ~MFMailComposeViewControllerDelegate() = default;
    virtual void mailComposeControllerDidFinish(MFMailComposeViewController&, MFMailComposeResult,
                                                const std::optional<std::string>& /*error*/) {}
};

// Mail composer. As on the platform, finishing only tells the delegate, which dismisses it.
class MFMailComposeViewController : public UIViewController {
public:
    MFMailComposeViewController() { modalPresentationStyle = UIModalPresentationStyle::pageSheet; }
    std::string className() const override { return "MFMailComposeViewController"; }

    // Whether the device has a mail account; tests and the driver set it.
    static bool canSendMail();
    static void setCanSendMail(bool value);

    struct Attachment {
        std::vector<unsigned char> data;
        std::string mimeType;
        std::string fileName;
    };
    std::weak_ptr<MFMailComposeViewControllerDelegate> mailComposeDelegate;
    void setToRecipients(std::vector<std::string> recipients) { toRecipients = std::move(recipients); }
    void setSubject(std::string value) { subject = std::move(value); }
    void setMessageBody(std::string body, bool isHTML) {
        messageBody = std::move(body);
        messageBodyIsHTML = isHTML;
    }
    void addAttachmentData(std::vector<unsigned char> data, std::string mimeType, std::string fileName) {
        attachments.push_back({std::move(data), std::move(mimeType), std::move(fileName)});
    }
    std::vector<std::string> toRecipients;
    std::string subject;
    std::string messageBody;
    bool messageBodyIsHTML = false;
    std::vector<Attachment> attachments;

    void finish(MFMailComposeResult result, std::optional<std::string> error = std::nullopt);
};

class UIDocumentPickerViewController;
class UIDocumentPickerDelegate {
public:
    virtual ~UIDocumentPickerDelegate() = default;
    virtual void documentPickerDidPickDocumentsAt(UIDocumentPickerViewController&, const std::vector<foundation::URL>& /*urls*/) {}
    virtual void documentPickerWasCancelled(UIDocumentPickerViewController&) {}
};

// Document picker; the picker goes away by itself before the delegate hears the outcome.
class UIDocumentPickerViewController : public UIViewController {
public:
    UIDocumentPickerViewController(std::vector<std::string> contentTypes, bool asCopy)
        : contentTypes_(std::move(contentTypes)), asCopy_(asCopy) {}
    std::string className() const override { return "UIDocumentPickerViewController"; }
    const std::vector<std::string>& contentTypes() const { return contentTypes_; }
    bool asCopy() const { return asCopy_; }
    bool allowsMultipleSelection = false;
    std::weak_ptr<UIDocumentPickerDelegate> delegate;

    void pick(std::vector<foundation::URL> urls);
    void cancel();

private:
    std::vector<std::string> contentTypes_;
    bool asCopy_;
};

}  // namespace ui
