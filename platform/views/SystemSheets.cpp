// The system's own screens as the driver answers them: alerts, the share sheet, the browser, the
// mail composer and the document picker.
#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/extension/UTType.h"
#include "platform/foundation/FileType.h"
#include "platform/ui/SystemTexts.h"
#include "platform/views/Driver.h"
#include "platform/views/DriverSupport.h"
#include "platform/views/HostingController.h"

namespace views {

void Driver::answerAlert(const std::string& button) {
    auto alert = std::dynamic_pointer_cast<ui::UIAlertController>(topController());
    if (!alert) throw DriverError("No alert on screen");
    for (auto& action : alert->actions()) {
        if (action->title == button) {
            if (!alert->select(action)) throw DriverError("Alert button \"" + button + "\" is disabled");
            settle();
            return;
        }
    }
    throw DriverError("The alert has no button \"" + button + "\"");
}

namespace {
template <class T>
std::shared_ptr<T> topAs(const Driver& driver, const char* what) {
    auto c = std::dynamic_pointer_cast<T>(driver.topController());
    if (!c) throw DriverError(std::string("No ") + what + " on screen");
    return c;
}
}  // namespace

const std::vector<std::pair<std::string, std::string>>& detail::systemShareActivities() {
    static const std::vector<std::pair<std::string, std::string>> named = {
        {"copy", ui::UIActivityType::copyToPasteboard},
        {"mail", ui::UIActivityType::mail},
        {"message", ui::UIActivityType::message},
    };
    return named;
}

std::vector<std::string> detail::offeredShareActivities(const ui::UIActivityViewController& sheet) {
    std::vector<std::string> offered;
    const auto& excluded = sheet.excludedActivityTypes;
    for (const auto& [name, type] : systemShareActivities()) {
        if (std::find(excluded.begin(), excluded.end(), type) == excluded.end()) offered.push_back(name);
    }
    for (const auto& added : sheet.applicationActivities()) offered.push_back(added);
    return offered;
}

// The system's activities as a person names them on the share sheet ("share copy"); any other
// name is an activity the app added, passed as it is.
void Driver::completeShare(std::optional<std::string> activityType, bool completed) {
    auto sheet = topAs<ui::UIActivityViewController>(*this, "share sheet");
    if (activityType) {
        for (const auto& [name, type] : detail::systemShareActivities()) {
            if (*activityType == name) activityType = type;
        }
        const auto& excluded = sheet->excludedActivityTypes;
        if (std::find(excluded.begin(), excluded.end(), *activityType) != excluded.end())
            throw DriverError("The share sheet does not offer " + *activityType);
    }
    sheet->complete(std::move(activityType), completed);
    settle();
}

void Driver::finishBrowser() {
    topAs<ui::SFSafariViewController>(*this, "browser")->finish();
    settle();
}

void Driver::finishMail(ui::MFMailComposeResult result) {
    auto mail = std::dynamic_pointer_cast<ui::MFMailComposeViewController>(topController());
    if (auto hosting = std::dynamic_pointer_cast<UIHostingController>(topController()); !mail && hosting)
        mail = detail::representedMail(hosting);
    if (!mail) throw DriverError("No mail composer on screen");
    mail->finish(result);
    settle();
}

std::shared_ptr<ui::UIDocumentPickerViewController> Driver::documentPicker() const {
    if (auto presented = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(topController())) return presented;
    for (const auto& element : findKind("Representable")) {
        if (!element.host) continue;
        if (auto shown = std::dynamic_pointer_cast<ui::UIDocumentPickerViewController>(
                element.host->representedController(element.node.data().identity)))
            return shown;
    }
    return nullptr;
}

namespace {
std::shared_ptr<ui::UIDocumentPickerViewController> requirePicker(const Driver& driver) {
    auto picker = driver.documentPicker();
    if (!picker) throw DriverError("No document picker on screen");
    return picker;
}

// "PDF document (.pdf)": a type as a person names it, in the system's language, with the ending
// of its files; a type the system has no name for reads as its identifier.
std::string typeWithExtension(const std::string& type) {
    static const std::pair<std::string_view, std::string_view> kNames[] = {
        {extension::kUTTypePDF, "PDF document"},
        {extension::kUTTypePlainText, "plain text"},
        {extension::kUTTypeImage, "image"},
    };
    std::string name = type;
    for (const auto& [identifier, english] : kNames) {
        if (identifier == type) name = ui::systemText(english);
    }
    const auto suffix = extension::UTTypePreferredFilenameExtension(type);
    return suffix.empty() ? name : name + " (." + suffix + ")";
}

std::string acceptedTypes(const ui::UIDocumentPickerViewController& picker) {
    std::string types;
    for (const auto& type : picker.contentTypes()) types += (types.empty() ? "" : ", ") + typeWithExtension(type);
    return types;
}

// The type of a file is read as the system reads it (its extension in any case, its first bytes
// where the name says nothing or another type); a picker opened without types lists every file.
bool accepts(const ui::UIDocumentPickerViewController& picker, const foundation::URL& url) {
    if (picker.contentTypes().empty()) return true;
    const auto type = extension::UTTypeForFilenameExtension(foundation::fileTypeExtension(url));
    return std::any_of(picker.contentTypes().begin(), picker.contentTypes().end(),
                       [&](const std::string& accepted) { return extension::UTTypeConformsTo(type, accepted); });
}
}  // namespace

std::vector<std::string> Driver::documentPickerLines(const ui::UIDocumentPickerViewController& picker) {
    const std::string types = acceptedTypes(picker);
    return {"Types: " + (types.empty() ? std::string("any file") : types),
            "document <path> picks a file of these types; done closes the picker"};
}

// A picker the app shows inside one of its screens (a sheet's content) is not presented by
// itself: it tells its delegate, and the screen that shows it closes it.
void Driver::pickDocuments(std::vector<foundation::URL> urls) {
    auto picker = requirePicker(*this);
    for (const auto& url : urls) {
        if (!accepts(*picker, url))
            throw DriverError(url.lastPathComponent() + " cannot be picked: this picker takes only: " +
                              acceptedTypes(*picker));
    }
    if (picker->presentingViewController()) {
        picker->pick(std::move(urls));
    } else if (auto delegate = picker->delegate.lock()) {
        delegate->documentPickerDidPickDocumentsAt(*picker, urls);
    }
    settle();
}

void Driver::cancelDocumentPicker() {
    auto picker = requirePicker(*this);
    if (picker->presentingViewController()) {
        picker->cancel();
    } else if (auto delegate = picker->delegate.lock()) {
        delegate->documentPickerWasCancelled(*picker);
    }
    settle();
}

}  // namespace views
