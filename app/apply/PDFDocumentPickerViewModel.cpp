/*
 * Turns the system picker's report into one result for the handler: a document with its Base64
 * content, or an error. Cheap checks run first and answer directly on the calling thread; only a
 * file that passes them is read on a background queue, with the answer sent to the main one.
 */
#include "app/apply/PDFDocumentPickerViewModel.h"

#include <filesystem>
#include <system_error>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/FileManager.h"

namespace kestrova {

PDFDocumentPickerViewModel::PDFDocumentPickerViewModel(foundation::UUID id, std::vector<std::string> documentTypes,
                                                       Handler handler)
    : id(id), documentTypes(std::move(documentTypes)), handler(std::move(handler)) {}

void PDFDocumentPickerViewModel::didPickDocuments(const std::vector<foundation::URL>& urls) const {
    if (!handler) return;
    // The picker allows one file; with none there is nothing to read.
    if (urls.empty()) {
        handler(PickerError::cancel);
        return;
    }
    const foundation::URL url = urls.front();
    if (!url.isFileURL()) {
        handler(PickerError::unknown);
        return;
    }
    const std::filesystem::path path = url.path();
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // The error is tested first because a failed file_size call returns a huge value, not a real
    // size. A file of 1,572,863 bytes passes, while 1,572,864 is refused.
    if (error || size >= kMaximumFileSize) {
        handler(PickerError::fileToBig);
        return;
    }
    // The block captures copies, not this object, which may be gone before the read ends.
    dispatch::DispatchQueue::global(dispatch::QoS::userInitiated).async([handler = handler, url, path] {
        Result result = PickerError::unknown;
        try {
            const auto bytes = foundation::FileManager::defaultManager().contents(path);
            result = DocumentData{url.lastPathComponent(), bytes.base64EncodedString(), url};
        } catch (const std::exception&) {
            result = PickerError::unknown;
        }
        dispatch::DispatchQueue::main().async([handler, result] { handler(result); });
    });
}

void PDFDocumentPickerViewModel::didCancel() const {
    if (handler) handler(PickerError::cancel);
}

}  // namespace kestrova
