#pragma once
// The share extension's one screen: it checks that a student is signed in (a token in the shared
// keychain item), takes the PDF another app shared, shows it, and on the student's confirmation
// uploads it as the student's resume. The profile the server answers with is left in the app
// group for the app, which picks it up when it next becomes active; the screen says the file is
// now her resume, and a moment later the request ends.
//
// An upload whose answer was lost (a time-out, a cut connection) may have been kept by the server,
// so it is sent again, the very same body, after waits of 0.5, 1 and 2 seconds, as the app sends
// its writes again; a repeat replaces the resume with the same file, so it is safe. When no try is
// answered she is told that it may not have been sent, and may send it again.
//
// Thread: everything here runs on the main queue; the item provider calls back elsewhere and the
// model hops back; upload answers arrive through the environment's scheduler (the main queue).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/ui/WebView.h"
#include "platform/extension/NSItemProvider.h"
#include "platform/foundation/URL.h"
#include "platform/lumaform/Components.h"
#include "platform/reactive/Cancellable.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/Published.h"
#include "share-extension/ExtensionContext.h"

namespace kestrova {
struct CvdropForm;
}

namespace kestrova::cvdrop {

class CvdropViewModel : public reactive::ObservableObject, public std::enable_shared_from_this<CvdropViewModel> {
public:
    // The largest file taken is one byte under 1.5 MiB, judged from the file's size before reading it.
    static constexpr std::uintmax_t kFileSizeLimit = 0x180000;
    // The app group shared with the app, and the key under which the app looks for the new profile.
    static constexpr const char* kSharedSuiteName = "group.com.kestrova.app";
    static constexpr const char* kUserProfileKey = "com.kestrova.userProfile.key";
    static constexpr const char* kScreenName = "external_CV_upload";
    // How long the screen says the upload went through before the request ends.
    static constexpr double kUploadedShownSeconds = 1.5;

    explicit CvdropViewModel(ExtensionContext context);

    // The view calls it each time the screen comes on screen.
    void onAppear();
    // The upload button.
    void upload();

    reactive::Published<std::shared_ptr<WebViewModel>> resumePreview{*this, nullptr};
    reactive::Published<std::optional<lumaform::AlertBannerViewModel>> alertBanner{*this, std::nullopt};
    reactive::Published<bool> isLoading{*this, false};
    // Disabled until a file was accepted: the request never ends as if a resume was sent when
    // nothing was (the button would otherwise end it without uploading).
    reactive::Published<bool> isButtonDisabled{*this, true};
    std::string title;
    std::string buttonTitle;
    bool userIsLogged = false;
    ExtensionContext context;
    std::optional<foundation::URL> fileURL;
    // Whether the text of the file on show was read (a file with none is warned of).
    bool textRead() const { return textRead_; }
    // The running subscription: the token check, then the latest upload.
    reactive::AnyCancellable cancellable;

private:
    bool textRead_ = false;
    void accept(const std::optional<extension::NSSecureCoding>& item);
    void fail(const char* key, int bannerType);
    void send(const CvdropForm& form, int sentAgain);
    void uploaded();
    // After a try that waited out the request's time-out, the last send again the upload leaves:
    // one more, so a slow server ends it in about two time-outs.
    std::optional<int> lastSentAgain_;
};

// The extension's texts, from its own string tables in the language of the user.
std::string cvdropText(const char* key);

}  // namespace kestrova::cvdrop
