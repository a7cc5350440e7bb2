#pragma once
// A document shown before it is sent (a picked file to confirm) or a stored one to look at, drawn
// by the in-app web view: the picked file from the device, the stored one as a remote page. Its
// answer comes once on `selectionResult`, which then finishes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/apply/DocumentData.h"
#include "app/ui/WebView.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"
#include "platform/reactive/Published.h"

namespace kestrova {

class DocumentPreviewViewModel : public reactive::ObservableObject {
private:
    // First: the publisher made from it is built in the member list.
    reactive::PassthroughSubject<std::optional<DocumentData>, reactive::Never> selectionResultSubject_;

public:
    struct PreviewType {
        enum class Kind { confirmation, preview };
        Kind kind;
        std::optional<DocumentData> document;  // confirmation
        std::optional<foundation::URL> url;    // preview
        static PreviewType confirmation(DocumentData document) { return {Kind::confirmation, std::move(document), std::nullopt}; }
        static PreviewType preview(foundation::URL url) { return {Kind::preview, std::nullopt, std::move(url)}; }
    };
    struct DocumentType {
        enum class Kind { resume, coverLetter };
        Kind kind;
        PreviewType previewType;
        static DocumentType resume(PreviewType type) { return {Kind::resume, std::move(type)}; }
        static DocumentType coverLetter(PreviewType type) { return {Kind::coverLetter, std::move(type)}; }
    };
    // How far the web view got. Its buttons answer whatever the state: a page that never comes
    // (a server that does not answer) holds nothing up, and the web view gives up after its
    // request's timeout.
    enum class LoadState { loading, loaded, failed };
    // How much of the document's text the loaded page shows (the web view's word on it).
    enum class LoadedText { whole, partial, none };

    explicit DocumentPreviewViewModel(DocumentType documentType);

    const DocumentType documentType;
    const PreviewType& type() const { return documentType.previewType; }
    const std::string title;
    const std::string cancelButtonTitle;
    const std::string confirmButtonTitle;
    // What the web view loads: the picked file (read access to that file alone), or the stored
    // document as a remote page. None when the address may not be loaded: a picked document that
    // is not a file on the device, or a stored one that is not a web page (its warning names the
    // scheme only); the preview then shows its failure at once.
    const std::shared_ptr<WebViewModel> webviewModel;
    reactive::Published<LoadState> loadState;
    const std::string loadErrorMessage;
    // Said above a loaded document whose text is not all shown: only its start could be read, or
    // none of it. The buttons still answer: the file itself is what is sent.
    reactive::Published<std::optional<std::string>> textNotice;
    // The confirmed document, or none when cancelled; a preview only finishes on confirm.
    reactive::AnyPublisher<std::optional<DocumentData>, reactive::Never> selectionResult;

    void confirm();
    // The cancel button of the confirmation: nothing selected.
    void cancel();
    // The web view's word on its load, on the main queue.
    void didFinishLoading(LoadedText text = LoadedText::whole);
    void didFailLoading();
    // Distinct for every model made, so that a sheet that shows another model makes another web
    // view (an address could be reused once a model is gone).
    std::uint64_t serial() const { return serial_; }

private:
    bool answered_ = false;
    const std::uint64_t serial_;
};

}  // namespace kestrova
