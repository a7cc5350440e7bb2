#pragma once
// The model behind the system document picker: it takes the first picked file, refuses one that is
// too big (or whose size cannot be read) at once, and otherwise reads and encodes it off the main
// thread, answering on the main queue.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "app/apply/DocumentData.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UUID.h"

namespace kestrova {

class PDFDocumentPickerViewModel {
public:
    enum class PickerError { fileToBig, unknown, cancel };
    using Result = std::variant<DocumentData, PickerError>;
    using Handler = std::function<void(const Result&)>;

    // A file of this many bytes or more is refused.
    static constexpr std::uintmax_t kMaximumFileSize = 1'572'864;
    // The content type of PDF documents, as the picker filters on it.
    static constexpr const char* kPDFContentType = "com.adobe.pdf";

    PDFDocumentPickerViewModel(foundation::UUID id, std::vector<std::string> documentTypes, Handler handler);

    const foundation::UUID id;
    const std::vector<std::string> documentTypes;
    const Handler handler;

    // What the system picker reports.
    void didPickDocuments(const std::vector<foundation::URL>& urls) const;
    void didCancel() const;
};

}  // namespace kestrova
