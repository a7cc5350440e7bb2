#pragma once
// A document the student picked: its name, its whole content in Base64 (standard alphabet, no line
// breaks) and where it was picked from.
#include <string>

#include "platform/foundation/PDFContent.h"
#include "platform/foundation/URL.h"

namespace kestrova {

struct DocumentData {
    std::string filename;
    std::string data;
    foundation::URL fileURL;
    bool operator==(const DocumentData&) const = default;
};

// The message key that refuses a picked document holding no PDF: an empty file, or other content
// under a ".pdf" name. Nothing for a PDF. Every screen that takes a PDF asks before it shows or
// sends one, so a stored resume is never replaced by what is not one.
inline const char* refusedDocumentMessageKey(const DocumentData& document) {
    switch (foundation::pdfContentOfBase64(document.data)) {
        case foundation::PDFContent::pdf: return nullptr;
        case foundation::PDFContent::empty: return "update_resume_view_empty_file_error_message";
        case foundation::PDFContent::notPDF: return "update_resume_view_not_pdf_error_message";
    }
    return nullptr;
}

}  // namespace kestrova
