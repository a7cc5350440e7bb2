#pragma once
// The upload screen of the app: pick a PDF on the phone, look at it and send it as the profile's
// resume, or share the link of the web profile to upload it from another device. A successful
// upload becomes the session's profile and is told on `didFinish`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/apply/ApplicationSheet.h"
#include "app/apply/PDFDocumentPickerViewModel.h"
#include "app/ui/ActivityViewModel.h"
#include "app/ui/SupportButton.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"
#include "platform/reactive/Unit.h"
#include "platform/views/State.h"

namespace kestrova {

class CvdropViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<CvdropViewModel> {
private:
    // First: the publisher made from it is built in the member list.
    reactive::PassthroughSubject<reactive::Unit> didFinishSubject_;

public:
    // Reads the signed-in profile (an empty one after a logout meanwhile).
    static std::shared_ptr<CvdropViewModel> make();

private:
    struct Token {};

public:
    explicit CvdropViewModel(Token);

    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> bannerViewModel;
    // The picker, then the preview of the picked file.
    reactive::Published<std::optional<ApplicationSheet>> sheet;
    reactive::Published<bool> isLoading;
    std::string title;
    std::string uploadFromPhoneTitle;
    std::string uploadFromPhoneDescription;
    std::string uploadFromPhoneButtonTitle;
    std::string uploadFromPhoneFileSize;
    std::string uploadfromPhoneFileFormat;
    std::string shareLinkTitle;
    std::string shareLinkDescription;
    std::shared_ptr<ActivityViewModel> shareViewModel;
    std::shared_ptr<SupportButtonViewModel> supportViewModel;
    reactive::AnyPublisher<reactive::Unit, reactive::Never> didFinish;

    // The phone button. While an upload runs it does nothing: the button is disabled, and a second
    // pick must never drop an upload the server may already hold.
    void openDocumentPicker();
    void trackScreenViewed() const;
    // At each appearance: an upload of her resume on its way, made from another screen, is shown so until it ends.
    void followUploadOnItsWay();

private:
    void handlePicked(const PDFDocumentPickerViewModel::Result& result);
    void confirmAndUpload(const DocumentData& document);
    void showError(const char* key);

    reactive::SubscriptionBag previews_;
    // Each picker opened counts: a file read for one that another has replaced since is dropped,
    // so a late refusal never lies over the next file's upload.
    std::uint64_t pickersOpened_ = 0;
};

}  // namespace kestrova
