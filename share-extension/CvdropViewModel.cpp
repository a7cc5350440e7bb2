#include "share-extension/CvdropViewModel.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "Analytics/TrackingEvent.h"
#include "UserProfileService/ProfileForms.h"
#include "UserProfileService/ProfileHandOver.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/extension/UTType.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PDFContent.h"
#include "platform/foundation/SharedNotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/http/Request.h"
#include "platform/reactive/Just.h"
#include "platform/reactive/Result.h"
#include "platform/webkit/PDFText.h"
#include "share-extension/CvdropEnvironment.h"
#include "share-extension/DocumentData.h"

namespace kestrova::cvdrop {

std::string cvdropText(const char* key) { return foundation::NSLocalizedString(key, foundation::Bundle::main()); }

namespace {

std::optional<foundation::Data> readFile(const foundation::URL& url) {
    if (!url.isFileURL()) return std::nullopt;
    std::ifstream file(url.path(), std::ios::binary);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) return std::nullopt;
    return foundation::Data(std::move(bytes));
}

// The message that refuses a shared file holding no PDF; nothing for a PDF.
const char* refusalKey(foundation::PDFContent content) {
    switch (content) {
        case foundation::PDFContent::pdf: return nullptr;
        case foundation::PDFContent::empty: return "update_resume_view_empty_file_error_message";
        case foundation::PDFContent::notPDF: return "update_resume_view_not_pdf_error_message";
    }
    return nullptr;
}

}  // namespace

CvdropViewModel::CvdropViewModel(ExtensionContext context) : context(std::move(context)) {
    buttonTitle = cvdropText("share_extension_resume_upload_button_title");
    title = cvdropText("share_extension_resume_upload_view_title");
    auto& environment = extensionEnvironment();
    environment.analytics->sceneDidBecomeActive();

    using TokenCheck = reactive::Result<TokenData, KeychainAccessorError>;
    // The keychain answers during the subscription: the outcome is known before the first frame.
    cancellable = environment.tokenAccessor.getToken()
                      .map([](const TokenData& token) { return TokenCheck::success(token); })
                      .catchError([](const KeychainAccessorError& error) {
                          return reactive::Just<TokenCheck>(TokenCheck::failure(error)).eraseToAnyPublisher();
                      })
                      .sink([this](const TokenCheck& result) {
                          if (result.isSuccess()) {
                              userIsLogged = true;
                              return;
                          }
                          userIsLogged = false;
                          isButtonDisabled.set(true);
                          alertBanner.set(lumaform::AlertBannerViewModel(
                              cvdropText("share_extension_resume_upload_not_logged_in"), 1));
                      });
}

void CvdropViewModel::onAppear() {
    extensionEnvironment().analytics->track(TrackingEvent::screenViewed(kScreenName, std::nullopt, std::nullopt));
    if (!userIsLogged) return;
    const auto item = context.retreiveItem ? context.retreiveItem() : nullptr;
    if (!item || !item->hasItemConformingToTypeIdentifier(extension::kUTTypePDF)) {
        context.completeRequest();
        return;
    }
    const std::string typeIdentifier = item->hasItemConformingToTypeIdentifier(extension::kUTTypeFileURL)
                                           ? extension::kUTTypeFileURL
                                           : extension::kUTTypePDF;
    std::weak_ptr<CvdropViewModel> weak = weak_from_this();
    item->loadItem(typeIdentifier, {},
                   [weak](std::optional<extension::NSSecureCoding> loaded, std::optional<foundation::NSError>) {
                       dispatch::DispatchQueue::main().async([weak, loaded = std::move(loaded)] {
                           if (auto self = weak.lock()) self->accept(loaded);
                       });
                   });
}

void CvdropViewModel::accept(const std::optional<extension::NSSecureCoding>& item) {
    const auto* url = item ? std::get_if<foundation::URL>(&*item) : nullptr;
    if (!url) {
        // Raw bytes or a text are not a file this screen can show or send.
        context.completeRequest();
        return;
    }
    std::error_code error;
    const auto size = url->isFileURL() ? std::filesystem::file_size(url->path(), error) : std::uintmax_t(0);
    if (!url->isFileURL() || error || size >= kFileSizeLimit) {
        isButtonDisabled.set(true);
        fail("update_resume_view_file_too_big_error_message", 0);
        return;
    }
    // The type comes from the name: an empty file, or another one renamed ".pdf", is said so and
    // never offered for upload, so it cannot replace the stored resume.
    if (const char* refusal = refusalKey(foundation::pdfContentOfFile(url->path()))) {
        isButtonDisabled.set(true);
        fail(refusal, 0);
        return;
    }
    fileURL = *url;
    resumePreview.set(std::make_shared<WebViewModel>(WebViewModel::RequestType::localeFile(*url)));
    isButtonDisabled.set(false);
    // A PDF of which no page's text can be read may be a scan, or a damaged file: she is warned
    // before it replaces her resume, as the app's preview warns, and may still send it.
    // Read away from the main queue: a long document takes the reader its whole processor time.
    std::weak_ptr<CvdropViewModel> weak = weak_from_this();
    textRead_ = false;
    dispatch::DispatchQueue::global().async([weak, shown = *url] {
        const auto bytes = readFile(shown);
        const std::string_view text = bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : std::string_view();
        const bool none = bytes && webkit::pdfTextLines(text).empty();
        dispatch::DispatchQueue::main().async([weak, shown, none] {
            auto self = weak.lock();
            if (!self || self->fileURL != shown) return;
            self->textRead_ = true;
            // Only while no upload of it has begun, and nothing else is said.
            if (none && !self->isLoading.get() && !self->alertBanner.get()) self->fail("document_preview_no_text_message", 1);
        });
    });
}

void CvdropViewModel::upload() {
    // Nothing to send (the button is disabled then), or a send already on its way.
    if (!fileURL || isLoading.get()) return;
    isLoading.set(true);
    alertBanner.set(std::nullopt);
    const std::string filename = fileURL->lastPathComponent();
    const auto bytes = readFile(*fileURL);
    if (!bytes) {
        // The file went away or became unreadable since it was shown: say so and keep the request open.
        fail("technical_error_message", 0);
        isLoading.set(false);
        return;
    }
    // What is sent is what was read now, which may no longer be what was shown.
    if (const char* refusal = refusalKey(foundation::pdfContent(*bytes))) {
        fail(refusal, 0);
        isLoading.set(false);
        return;
    }
    const DocumentData document{filename, bytes->base64EncodedString(), *fileURL};
    send(CvdropForm{document.filename, document.data}, 0);
}

namespace {

// How long the nth send again of an upload whose answer was lost waits (1-based); none: no more
// tries. The app's waits for its writes: a connection that dropped a moment has come back, and
// the spinner is not left turning.
std::optional<double> waitBeforeSendingAgain(int sentAgain) {
    constexpr double kWaits[] = {0.5, 1.0, 2.0};
    if (sentAgain < 1 || sentAgain > static_cast<int>(std::size(kWaits))) return std::nullopt;
    return kWaits[sentAgain - 1];
}

// A try lost after most of the request's time-out waited for a server that answers late (another
// would wait as long); a dropped connection loses its answer within a moment.
bool waitedOutTheTimeOut(double sentAt) {
    return extensionEnvironment().scheduleur.now() - sentAt >= 0.75 * http::kDefaultTimeoutInterval;
}

}  // namespace

void CvdropViewModel::send(const CvdropForm& form, int sentAgain) {
    auto& environment = extensionEnvironment();
    std::weak_ptr<CvdropViewModel> weak = weak_from_this();
    if (sentAgain == 0) lastSentAgain_.reset();
    const double sentAt = environment.scheduleur.now();
    cancellable =
        environment.service
            .cvdrop(form)
            // The record tells the app that the profile changed here: it reads the profile back from
            // the server, whose order the moment written with it cannot give.
            .tryMap(
                [](const UserProfile& profile) { return ProfileHandOver::encode(profile, foundation::Date::now()); },
                [](std::exception_ptr) { return UserProfileServiceError::unknown(); })
            .receiveOn(environment.scheduleur)
            .sink(
                [weak, form, sentAgain, sentAt](const reactive::Completion<UserProfileServiceError>& completion) {
                    const auto self = weak.lock();
                    if (!self) return;
                    if (completion.isFinished()) {
                        self->uploaded();
                        return;
                    }
                    // Once a try lost its answer, only an answer about the upload settles it: a later
                    // try the server said nothing about (not reached, 5xx, 429, a refresh that found
                    // no answer) leaves it as open.
                    const auto& error = completion.error();
                    if (error.isUnknownOutcome() || (sentAgain > 0 && error.isUnanswered())) {
                        if (!self->lastSentAgain_ && waitedOutTheTimeOut(sentAt)) self->lastSentAgain_ = sentAgain + 1;
                        const bool triesLeft = !self->lastSentAgain_ || sentAgain < *self->lastSentAgain_;
                        if (const auto wait = triesLeft ? waitBeforeSendingAgain(sentAgain + 1) : std::nullopt) {
                            extensionEnvironment().scheduleur.scheduleAfter(*wait, [weak, form, sentAgain] {
                                if (const auto again = weak.lock()) again->send(form, sentAgain + 1);
                            });
                            return;
                        }
                        // No try was answered: the server may hold the file all the same.
                        self->fail("share_extension_resume_upload_may_not_be_sent_message", 1);
                    } else {
                        self->fail("technical_error_message", 0);
                    }
                    self->isLoading.set(false);
                },
                [](const foundation::Data& profile) {
                    // Without the app group the upload still counts: the app just hears nothing of it.
                    if (auto shared = foundation::UserDefaults::suite(kSharedSuiteName)) {
                        shared->set(foundation::PropertyList(profile), kUserProfileKey);
                        // An app already in the foreground reads it now.
                        foundation::SharedNotificationCenter::post(kProfileHandOverNotification);
                    }
                });
}

void CvdropViewModel::uploaded() {
    // She hears what became of her file before the screen goes; nothing is left to send.
    alertBanner.set(lumaform::AlertBannerViewModel(cvdropText("share_extension_resume_uploaded_message"),
                                                   lumaform::AlertBannerType::success));
    fileURL.reset();
    isButtonDisabled.set(true);
    isLoading.set(false);
    std::weak_ptr<CvdropViewModel> weak = weak_from_this();
    extensionEnvironment().scheduleur.scheduleAfter(kUploadedShownSeconds, [weak] {
        if (const auto self = weak.lock()) self->context.completeRequest();
    });
}

void CvdropViewModel::fail(const char* key, int bannerType) {
    alertBanner.set(lumaform::AlertBannerViewModel(cvdropText(key), bannerType));
}

}  // namespace kestrova::cvdrop
