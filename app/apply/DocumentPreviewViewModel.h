#pragma once
// A document shown before it is sent (a picked file to confirm) or a stored one to look at. Its
// answer comes once on `selectionResult`, which then finishes.
#include <optional>
#include <string>

#include "app/apply/DocumentData.h"
#include "platform/foundation/URL.h"
#include "platform/reactive/AnyPublisher.h"
#include "platform/reactive/Never.h"
#include "platform/reactive/ObservableObject.h"
#include "platform/reactive/PassthroughSubject.h"

namespace kestrova {

class DocumentPreviewViewModel : public reactive::ObservableObject {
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

    explicit DocumentPreviewViewModel(DocumentType documentType);

    const DocumentType documentType;
    const std::string title;
    const std::string cancelButtonTitle;
    const std::string confirmButtonTitle;
    // What is shown of the document: the picked file's name, or the stored file's.
    const std::string documentName;
    // The confirmed document, or none when cancelled; a preview only finishes on confirm.
    reactive::AnyPublisher<std::optional<DocumentData>, reactive::Never> selectionResult;

    void confirm();
    void cancel();

private:
    reactive::PassthroughSubject<std::optional<DocumentData>, reactive::Never> subject_;
    bool answered_ = false;
};

}  // namespace kestrova
